/*
 * Runs the modal entry of one article line, from the caller's values to the stored row. The
 * constructor builds and connects the widgets with the change handlers muted; the first showing
 * copies the public fields into them and then turns the handlers on. From there an edit passes
 * through its handler, which may correct a linked field or the price, and ends in ComputeTotal.
 * OkAction runs the checks and the write in runOk and closes the dialog once the row is written;
 * closing itself goes through done, which has its own checks. The flag m_handlers is shared by
 * these steps: a handler that writes into another watched field must lower it first.
 */
#include "sales/UQte.h"

#include <algorithm>
#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QRegularExpressionValidator>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>

#include "core/StampDuty.h"
#include "core/UCalendar.h"
#include "core/UDM.h"
#include "core/UStartup.h"
#include "core/WorkingContext.h"
#include "core/global.h"
#include "money/ExpiryBatches.h"
#include "fb/Query.h"
#include "masterdata/UPV.h"
#include "masterdata/UPvClient_Det.h"
#include "platform/Busy.h"
#include "platform/Colors.h"
#include "platform/Format.h"
#include "platform/IniFile.h"
#include "documents/DocKinds.h"
#include "documents/DocValues.h"
#include "sales/LastPriceHook.h"
#include "documents/LineChecks.h"
#include "documents/LineWriter.h"
#include "documents/SalesLine.h"
#include "sales/UQte_Fields.h"
#include "ui/DateField.h"
#include "ui/Modal.h"
#include "ui/UEditHelpers.h"
#include "ui/UFormHelpers.h"
#include "ui/UMsgBox.h"
#include "ui/UQueryModel.h"

namespace {

// Both values are in the form that ColorFromWin converts, so they cannot be handed to QColor
// directly.
constexpr int32_t kQteFocusColor = 6217213;
constexpr int32_t kBlinkColor = 11590647;

void qtePaint(QWidget* w, const QColor& c) { qtefields::PaintBase(w, c); }

} // namespace

// Builds and connects without reading the public fields, because the caller sets them between
// construction and ShowModal. Work that depends on them belongs in prepareShow.
TfrmQte::TfrmQte(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmQte"));
    setWindowTitle(QStringLiteral("Quantité"));
    const WorkingContext& wc = WC();

    auto* lay = new QVBoxLayout(this);
    lDesig = new QLabel(this);
    lDesig->setObjectName(QStringLiteral("lDesig"));
    QFont bold = lDesig->font();
    bold.setBold(true);
    lDesig->setFont(bold);
    // A long designation wraps within the window rather than widening it.
    WrapWithinWindow(lDesig);
    edDesig = new QLineEdit(this);
    edDesig->setObjectName(QStringLiteral("edDesig"));
    edDesig->setMaxLength(200);
    lay->addWidget(lDesig);
    lay->addWidget(edDesig);

    auto* grid = new QGridLayout;
    int row = 0;
    auto label = [&](const QString& text, const char* name) {
        auto* l = new QLabel(text, this);
        l->setObjectName(QLatin1String(name));
        return l;
    };

    // The helpers set the member pointers passed to them. These start as nullptr and are
    // dereferenced by the connections and event filters further down, so the helpers have to run
    // before those.
    qtefields::AddPackAndQuantity(this, grid, row, lEmballage, edNbPack, edQte);
    btnPV = FormButton(this, "btnPV", QStringLiteral("F9"));
    btnPV->setToolTip(QStringLiteral("Afficher les autres prix de ventes (F9)"));
    qtefields::AddPrice(this, grid, row, cmbPrix, btnGetLastPrices, btnPxVente, btnPV);
    qtefields::AddSalePrice(this, grid, row, m_lPVente, edPVente);
    qtefields::AddTvaAndRemise(this, grid, row, m_lTva, edTva, chkHideTva, m_lRemise, edRemise, chkHideRemise);

    m_lTxHuile = label(QStringLiteral("Tx/Huiles : "), "lTxHuile");
    edTxHuile = NumericEdit(this, "edTxHuile", PriceFormat(QStringLiteral("Tx/Huiles")));
    grid->addWidget(m_lTxHuile, row, 0);
    grid->addWidget(edTxHuile, row++, 1);

    qtefields::AddDepot(this, grid, row, m_lDepot, cmbDepot);
    qtefields::AddDlc(this, grid, row, edDlc, btnDLC);
    lay->addLayout(grid);

    lDlcList = new QLabel(this);
    lDlcList->setObjectName(QStringLiteral("lDlcList"));
    lDlcList->setWordWrap(true);
    lDlcList->hide();
    lay->addWidget(lDlcList);

    auto* totalRow = new QHBoxLayout;
    totalRow->addWidget(label(QStringLiteral("Total TTC : "), "lTotalCaption"));
    lTotal = new QLabel(QStringLiteral("0.00"), this);
    lTotal->setObjectName(QStringLiteral("lTotal"));
    lTotal->setFont(bold);
    totalRow->addWidget(lTotal, 1);
    lay->addLayout(totalRow);

    // Calculator strip.
    auto* calcRow = new QHBoxLayout;
    calcRow->addWidget(label(QStringLiteral("Calculer"), "lCalc"));
    edCalc = new QLineEdit(this);
    edCalc->setObjectName(QStringLiteral("edCalc"));
    // Filters characters, not syntax: "2*(3" can be typed. A malformed expression is dealt with
    // when evaluateCalc looks at the result.
    edCalc->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9()*+\\-/.]*")), edCalc));
    btnCalc = FormButton(this, "btnCalc", QStringLiteral("="));
    lCalcResult = new QLabel(this);
    lCalcResult->setObjectName(QStringLiteral("lCalcResult"));
    // The flashing in evaluateCalc changes the Window colour of this label's palette, which a
    // QLabel does not paint unless it fills its own background.
    lCalcResult->setAutoFillBackground(true);
    btnOkPu = FormButton(this, "btnOkPu", QStringLiteral("P.U."));
    btnOkPu->setToolTip(QStringLiteral("Passer le résultat dans le prix unitaire"));
    // Stays off until evaluateCalc has produced a number, so useCalcResult has no empty or
    // "Erreur" text to take.
    btnOkPu->setEnabled(false);
    calcRow->addWidget(edCalc, 1);
    calcRow->addWidget(btnCalc);
    calcRow->addWidget(lCalcResult, 1);
    calcRow->addWidget(btnOkPu);
    lay->addLayout(calcRow);

    lay->addLayout(OkCancelRow(this, btnOk, btnCancel, EnterKey::None));

    m_blink = new QTimer(this);
    // The timer restarts itself with the length of the phase just begun: 800 ms coloured, then
    // 1000 ms in the plain colour. It is idle until prepareShow starts it, and done stops it.
    connect(m_blink, &QTimer::timeout, this, [this] {
        m_blinkOn = !m_blinkOn;
        qtePaint(edDlc, m_blinkOn ? ColorFromWin(kBlinkColor) : palette().color(QPalette::Base));
        m_blink->start(m_blinkOn ? 800 : 1000);
    });

    // OkAction closes the dialog itself after a successful write, so OK is not connected to
    // accept.
    connect(btnOk, &QPushButton::clicked, this, [this] { OkAction(); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnGetLastPrices, &QPushButton::clicked, this, [this] { RunAction([this] { openLastPrices(); }); });
    connect(btnPxVente, &QPushButton::clicked, this, [this] { RunAction([this] { openClientPrices(); }); });
    connect(btnPV, &QPushButton::clicked, this, [this] { RunAction([this] { openOtherPrices(); }); });
    connect(btnDLC, &QPushButton::clicked, this, [this] { RunAction([this] { openCalendar(); }); });
    connect(btnCalc, &QPushButton::clicked, this, [this] { evaluateCalc(); });
    connect(btnOkPu, &QPushButton::clicked, this, [this] { useCalcResult(); });
    // Hiding a box greys the field but leaves its value in the total: ComputeTotal reads the VAT
    // and the discount whether or not they are enabled. That is why no new total is asked for
    // here.
    connect(chkHideTva, &QCheckBox::toggled, this, [this] { applyHideBoxes(); });
    connect(chkHideRemise, &QCheckBox::toggled, this, [this] { applyHideBoxes(); });
    // This handler and those below do nothing while m_handlers is false, that is during the first
    // filling and while one field is being derived from another.
    connect(edRemise, &QLineEdit::textChanged, this, [this] {
        if (m_handlers) ComputeTotal();
    });
    connect(edTxHuile, &QLineEdit::textChanged, this, [this] {
        if (m_handlers) ComputeTotal();
    });
    connect(edNbPack, &QSpinBox::valueChanged, this, [this] {
        if (m_handlers) onPackChanged();
    });
    connect(edQte, &QLineEdit::textChanged, this, [this] {
        if (m_handlers) onQteChanged();
    });
    connect(cmbPrix, &QComboBox::editTextChanged, this, [this] {
        if (m_handlers) onPriceChanged();
    });
    connect(edTva, &QLineEdit::textChanged, this, [this] {
        if (m_handlers) onTvaChanged();
    });

    // The filter gives these fields their focus colour, their Enter key and the new total when the
    // focus leaves. A field added to the dialog gets none of this unless it is listed here.
    for (QWidget* w : std::initializer_list<QWidget*>{edDesig, edNbPack, edQte, cmbPrix, edPVente, edTva, edRemise,
                                                      edTxHuile, cmbDepot, edDlc, edCalc})
        w->installEventFilter(this);
    // lineEdit() returns null for a combo box that is not editable, hence the test.
    if (cmbPrix->lineEdit()) cmbPrix->lineEdit()->installEventFilter(this);
    // The up-down part of the pack box gives it the focus as well.
    edNbPack->findChild<QLineEdit*>()->installEventFilter(this);

    // Counterpart of SaveFormPosition in done.
    RestoreFormPosition(this);
    // Fields filled before the showing fire nothing.
    m_handlers = false;
    // Without packs the count is greyed, onPackChanged returns at once, and the focus goes to the
    // quantity instead (see packOrQuantity).
    const bool packs = wc.UsePack;
    lEmballage->setEnabled(packs);
    edNbPack->setEnabled(packs);
}

TfrmQte::~TfrmQte() = default;

// The field that gets the focus on opening and after a refusal by the credit check. The cast gives
// both branches of the conditional a common type, since QSpinBox and QLineEdit pointers do not
// convert to each other.
QWidget* TfrmQte::packOrQuantity() const { return WC().UsePack ? static_cast<QWidget*>(edNbPack) : edQte; }

// A window can receive several show events, for instance when it is hidden and shown again. The
// flag is raised before the preparation runs, so later ones do not overwrite what the user has
// typed.
void TfrmQte::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    if (!m_prepared) {
        m_prepared = true;
        RunAction([this] { prepareShow(); });
    }
}

// The order matters: sign, pack size and price kind are settled first, the fields are filled with
// the handlers muted, the first total is computed, and then the handlers go live. The focus is set
// last, when the enabled states are final.
void TfrmQte::prepareShow() {
    const WorkingContext& wc = WC();
    // A counter sale's lines keep the label's tax-inclusive price: the total
    // shown is then the line's own amount, as the grid and the ticket show it.
    m_prices = DM() ? doc::LinePricesOfDocument(DM()->NARDEX, DetailTable, IdFact) : LinePrices::PreTax;
    // Oil tax and designation.
    m_lTxHuile->setVisible(true);
    edTxHuile->setVisible(true);
    edDesig->setVisible(wc.EditDesignation);
    lDesig->setVisible(!wc.EditDesignation);
    edDesig->setText(Desig);
    // Sign, sale price, pack size.
    Avoir = doc::NormalizedSign(Avoir);
    const bool purchase = DocKind == doc::KindPurchase;
    m_lPVente->setVisible(purchase);
    edPVente->setVisible(purchase);
    // Written as a negated comparison so that zero and negative sizes both become 1 before the
    // pack conversions use the value.
    if (!(Cond > Money(0))) Cond = Money(1);
    // The values.
    lEmballage->setText(Emballage);
    // With live handlers, a change of the pack count here would run onPackChanged and replace the
    // caller's Qte with a quantity worked out from the packs.
    edNbPack->setValue(NbPack);
    // The number of decimals is kept between 0 and 4: a setting of 6 shows 4, a setting of -1
    // shows none.
    edQte->setText(Qte.toString(std::clamp(wc.AmountDecimals, 0, 4)));
    edPVente->setText(PVente.toString(2));
    edRemise->setText(Remise.toString(2));
    edTva->setText(Tva.toString(2));
    edTxHuile->setText(TxHuile.toString(2));
    qtefields::SetLinePrices(cmbPrix, DetailTable);
    if (auto p = qtefields::PriceOf(cmbPrix)) m_price = *p;
    // Asks the rule what it would give for the opening quantity and remembers the answer without
    // showing it. If the line already holds another price, the two differ and followPriceRule
    // leaves that price alone.
    if (PriceRule) {
        doc::PriceQuery q = *PriceRule;
        q.quantity = Qte;
        q.prices = m_prices;
        m_rulePrice = doc::ProposeSalePrice(DM()->NARDEX, q).price;
    }
    // Customer price windows.
    btnPxVente->setEnabled(!doc::IsPurchaseSide(DocKind));
    btnPV->setEnabled(!doc::IsPurchaseSide(DocKind));
    // Expiry date.
    edDlc->clear();
    // The expiry date is entered for a perishable article on a purchase. In the other cases the
    // field stays empty and greyed, and the timer is not started.
    const bool dlcOn = purchase && IsPerissable;
    edDlc->setEnabled(dlcOn);
    btnDLC->setEnabled(dlcOn);
    if (dlcOn) {
        edDlc->setText(FormatDate(Dlc));
        m_blink->start(800);
    }
    // Hidden boxes and the first total.
    if (DocKind != doc::KindQuoteRequest) {
        // The boxes are loaded before applyHideBoxes, which reads their state to grey the fields.
        // A quote request skips this branch, so TotalComputed is not raised at this point.
        qtefields::LoadHideBoxes(QStringLiteral("QTE"), chkHideTva, chkHideRemise);
        applyHideBoxes();
        ComputeTotal();
    } else {
        // A quote request carries no prices, so its price, VAT and discount fields are shut.
        // applyHideBoxes returns early for this kind so that ticking a box cannot open them again.
        for (QWidget* w :
             std::initializer_list<QWidget*>{cmbPrix, btnGetLastPrices, btnPxVente, edTva, m_lTva, edRemise, m_lRemise})
            w->setEnabled(false);
        m_blink->stop();
    }
    // Change handlers.
    m_handlers = true;
    // Depots.
    const int depots = qtefields::FillDepots(cmbDepot);
    // Two conditions: there must be a choice of depots, and the document kind must be one that
    // chooses. The result is kept because TakeChosenDepot needs it again at OK.
    m_depotVisible = depots > 1 && doc::ChoosesDepot(DocKind);
    m_lDepot->setVisible(m_depotVisible);
    cmbDepot->setVisible(m_depotVisible);
    if (depots > 1) {
        // findData gives -1 for a depot that is not in the list, which leaves the box without a
        // selection.
        cmbDepot->setCurrentIndex(cmbDepot->findData(IdDepot));
    } else if (depots == 1) {
        // A single depot replaces whatever IdDepot the caller passed. With no depot in the list,
        // IdDepot keeps the caller's value.
        IdDepot = cmbDepot->itemData(0).toInt();
    }
    if (depots <= 1) {
        m_lDepot->hide();
        cmbDepot->hide();
    }
    // Expiry dates of the stock.
    if (IsPerissable && Avoir == 1 && (DocKind == doc::KindSale || DocKind == doc::KindProForma)) {
        // The sign was normalized earlier in this method, so comparing Avoir with 1 also covers
        // callers that passed something other than 1 or -1.
        const QString dates = StockExpiryDates();
        lDlcList->setText(QStringLiteral("Dates de péremption en stock : ") + dates);
        lDlcList->show();
    }
    packOrQuantity()->setFocus();
}

// Gathers the valid expiry dates of the batches in stock, sorts them and joins them. Equal dates
// are repeated, and each date is followed by a separator: two dates A and B give "A - B - ". No
// stock, or no dated batch, gives an empty string.
QString TfrmQte::StockExpiryDates() {
    // The batches the stock holds, the opening stock's included, by the
    // rule the list of expired articles follows.
    std::vector<QDate> held;
    // With a stock of zero or below the batches are not read at all.
    if (QtSt > Money(0)) {
        const auto batches = ExpiryBatchesAt(DM()->NARDEX, QDate(), IdArt);
        if (const auto it = batches.find(IdArt); it != batches.end())
            for (const ExpiryBatch& b : BatchesInStock(it->second, QtSt))
                if (b.expiry.isValid()) held.push_back(b.expiry);
    }
    // Sorted as dates, before formatting, so the order is by calendar whatever the text form looks
    // like.
    std::sort(held.begin(), held.end());
    QStringList dates;
    for (const QDate& d : held) dates << FormatDate(d);
    QString out;
    for (const QString& d : dates) out += d + QStringLiteral(" - ");
    return out;
}

// Greys each field and its caption according to its box. Runs once during preparation and again at
// each toggle.
void TfrmQte::applyHideBoxes() {
    if (DocKind == doc::KindQuoteRequest) return;
    const bool tva = !chkHideTva->isChecked();
    const bool remise = !chkHideRemise->isChecked();
    edTva->setEnabled(tva);
    m_lTva->setEnabled(tva);
    edRemise->setEnabled(remise);
    m_lRemise->setEnabled(remise);
}

// The quantity follows the pack count. Handlers are muted around the conversion because it writes
// into edQte, and onQteChanged would otherwise convert that quantity back into packs. Qte is taken
// from the return value for the same reason.
void TfrmQte::onPackChanged() {
    if (!WC().UsePack) return;
    m_handlers = false;
    Qte = qtefields::QuantityOfPacks(edNbPack, edQte, Cond);
    m_handlers = true;
    followPriceRule();
    ComputeTotal();
}

// The reverse direction: the pack count follows the typed quantity, with onPackChanged muted
// meanwhile. Qte must be updated before followPriceRule, which asks for the price of that
// quantity.
void TfrmQte::onQteChanged() {
    if (WC().UsePack) {
        m_handlers = false;
        qtefields::PacksOfQuantity(edNbPack, edQte, Cond);
        m_handlers = true;
    }
    Qte = NumericAmount(edQte);
    followPriceRule();
    ComputeTotal();
}

// Say the rule gave 10.00 for 1 and gives 9.00 for 12. Typing 12 finds 10.00 still shown, so the
// field becomes 9.00; going back to 5 brings 10.00 again if that is the rule's price there. Had
// the user typed 9.50, it would match neither and stay.
void TfrmQte::followPriceRule() {
    // Nothing is asked while the quantity is zero, as it may be for a moment while it is being
    // retyped.
    if (!PriceRule || !m_rulePrice || !(Qte > Money(0))) return;
    const auto shown = qtefields::PriceOf(cmbPrix);
    if (!shown || *shown != *m_rulePrice) return; // a price the user chose stays
    doc::PriceQuery q = *PriceRule;
    q.quantity = Qte;
    q.prices = m_prices;
    const Money price = doc::ProposeSalePrice(DM()->NARDEX, q).price;
    // Stored before the field is changed, so the next call compares with the price now shown. It
    // is stored even when the price stays the same.
    m_rulePrice = price;
    if (price == *shown) return;
    // Changing the text fires onPriceChanged while the handlers are live, so the total may be
    // computed here and again by the calling handler; both read the same fields.
    cmbPrix->setEditText(FormatCurrency(price).trimmed());
    m_price = price;
}

// Text that is not yet a price is ignored: m_price and the displayed total keep their last values
// until the entry can be read.
void TfrmQte::onPriceChanged() {
    const auto p = qtefields::TypedPrice(cmbPrix);
    if (!p) return;
    m_price = *p;
    ComputeTotal();
}

// Works like the price: a rate that is not valid leaves Tva and the total as they were.
void TfrmQte::onTvaChanged() {
    if (!qtefields::TypedTvaValid(edTva)) return;
    Tva = NumericAmount(edTva);
    ComputeTotal();
}

// Works from the texts of the fields, not from the members, so it shows what is typed at that
// moment. An unreadable price counts as zero. Since it runs on keystrokes and focus changes, an
// exception is turned into a total of 0.00 instead of interrupting the typing.
void TfrmQte::ComputeTotal() {
    try {
        // The line as it will be stored: the price and quantity fields take
        // no more decimals than their columns keep.
        const Money price = qtefields::PriceOf(cmbPrix).value_or(Money());
        const Money qte = NumericAmount(edQte);
        LineTotalValue = doc::LineTotal(price, qte, NumericAmount(edRemise), NumericAmount(edTva),
                                        NumericAmount(edTxHuile), m_prices);
        lTotal->setText(FormatCurrency(LineTotalValue).trimmed());
    } catch (...) {
        LineTotalValue = Money();
        lTotal->setText(QStringLiteral("0.00"));
    }
    // Raised on both paths, so a total that fell back to 0.00 also counts as computed for the
    // caller.
    TotalComputed = true;
}

// Uses the stamp-duty formula evaluator with an empty set of document amounts, so the typed
// expression is the only meaningful input. An empty result, "E" or text that does not parse as an
// amount shows "Erreur" and locks the P.U. button.
void TfrmQte::evaluateCalc() {
    DocAmounts none;
    const QString r = EvalStampFormula(edCalc->text(), none);
    const auto value = Money::parse(r);
    if (!r.isEmpty() && r != QLatin1String("E") && value) {
        lCalcResult->setText(FormatCurrency(*value).trimmed());
        btnOkPu->setEnabled(true);
    } else {
        lCalcResult->setText(QStringLiteral("Erreur"));
        btnOkPu->setEnabled(false);
    }
    // The result frame flashes four times.
    for (int i = 0; i < 4; ++i) {
        // The highlight comes on at 0, 150, 300 and 450 ms and goes off 50 ms later each time, so
        // the flashing ends after half a second without blocking input. Passing the label as
        // context cancels pending shots if it is destroyed.
        QTimer::singleShot(i * 150, lCalcResult, [this] {
            QPalette p = lCalcResult->palette();
            p.setColor(QPalette::Window, palette().color(QPalette::Highlight));
            lCalcResult->setPalette(p);
        });
        QTimer::singleShot(i * 150 + 50, lCalcResult, [this] {
            QPalette p = lCalcResult->palette();
            p.setColor(QPalette::Window, ColorFromWin(15395820));
            lCalcResult->setPalette(p);
        });
    }
}

// Takes the displayed result, not the expression, so later edits of edCalc have no effect until it
// is evaluated again. The direct call to onPriceChanged covers a result equal to the text already
// in the price box, for which no change signal comes.
void TfrmQte::useCalcResult() {
    cmbPrix->setEditText(KeepNumericChars(lCalcResult->text()));
    onPriceChanged();
}

// The button is off while the choice is open. The local destructor turns it back on when the
// function is left, by an exception too.
void TfrmQte::openLastPrices() {
    btnGetLastPrices->setEnabled(false);
    struct Enable {
        QPushButton* b;
        ~Enable() { b->setEnabled(true); }
    } enable{btnGetLastPrices};
    qtefields::ChooseLastPrice(DocKind, IdParty, IdArt, PartyName, lDesig->text(), cmbPrix);
}

void TfrmQte::openClientPrices() { qtefields::ShowClientPrices(this, IdParty, PartyName); }

void TfrmQte::openOtherPrices() {
    TfrmPV w(this);
    w.IdArt = int(IdArt);
    // A negative ChosenPrice counts as no choice, while 0 is accepted. The new text reaches the
    // total through onPriceChanged.
    if (ShowModal(&w) == QDialog::Accepted && !(w.ChosenPrice < Money(0)))
        cmbPrix->setEditText(FormatCurrency(w.ChosenPrice).trimmed());
}

void TfrmQte::openCalendar() { qtefields::ChooseDate(this, edDlc); }

// accept is called after RunAction has returned, and only if runOk reported a written line. A call
// that arrives while a write is running is turned away.
bool TfrmQte::OkAction() {
    if (m_writing) return false;
    bool written = false;
    RunAction([&] { written = runOk(); });
    if (written) accept();
    return written;
}

// Checks run from rights to typed values to business rules, and the first refusal returns false
// before anything is written. Two steps feed later ones: the chosen depot sets IdDepot for the
// stock check, and ComputeTotal sets LineTotalValue for the credit check.
bool TfrmQte::runOk() {
    doc::CheckedLineTable(DetailTable); // an unknown table stops here, before any statement
    doc::CheckLineRight(RightObject);
    Avoir = doc::NormalizedSign(Avoir);
    const QString title = lDesig->text();
    const auto typed = qtefields::TypedQuantity(edQte);
    if (!typed) return false;
    const Money quantity = *typed;
    if (!qtefields::TakeChosenDepot(m_depotVisible, cmbDepot, IdDepot)) return false;
    const auto typedPrice = qtefields::TypedLinePrice(DocKind, cmbPrix);
    if (!typedPrice) return false;
    const Money price = *typedPrice;
    // Greyed fields are passed over, so a VAT or discount shut by its "Cacher" box cannot block
    // the line.
    for (QLineEdit* e : {edTva, edRemise, edTxHuile, edPVente})
        if (e->isEnabled() && !CheckedNumber(e)) return false;
    TxHuile = NumericAmount(edTxHuile);
    if (!qtefields::LineAmountAllowed(quantity, price, packOrQuantity())) return false;
    ComputeTotal();
    // Sales invoice.
    doc::CreditCheck credit;
    if (DocKind == doc::KindSale) {
        if (!qtefields::SaleStockAllows(Avoir, IdArt, IdDepot, quantity, OldQte, title, edQte, OldDepot, QtSt))
            return false;
        Money oldTotal;
        // On an edit the credit check gets just the difference. If the stored line is worth
        // 1200.00 and the new one 1500.00, 300.00 is checked; a new line counts in full because
        // oldTotal stays zero.
        if (Mode != QLatin1String("I")) oldTotal = storedLineTotal();
        if (!doc::CreditAllows(MP, Avoir, CreditMax, PartyBalance, LineTotalValue - oldTotal, credit)) {
            packOrQuantity()->setFocus();
            return false;
        }
        if (!qtefields::SaleQuotaAllows(Avoir, IdParty, IdArt, quantity, OldQte, title, edQte)) return false;
    }
    // Purchase invoice.
    QDate dlc;
    if (DocKind == doc::KindPurchase) {
        // Zero is accepted, a negative price is not. PVente starts at -1, so a purchase opened
        // without setting it is stopped here until a price is typed.
        if (NumericAmount(edPVente) < Money(0)) {
            InfoBox(QStringLiteral("Le prix de vente est inférieur à zéro !"));
            edPVente->setFocus();
            return false;
        }
        // Fills dlc. For the other document kinds dlc stays a null date and goes into the entry
        // like that.
        if (!qtefields::TypedExpiry(edDlc, dlc)) return false;
    }
    // A price below cost is asked about once.
    if (!doc::BelowCostAllows(DM()->NARDEX, DocKind, IdArt, price, m_prices, NumericAmount(edTva), PHa)) {
        cmbPrix->setFocus();
        return false;
    }

    // Writing.
    qtefields::LineEntry e = qtefields::EntryOf(*this, quantity, price, dlc);
    e.isNew = Mode == QLatin1String("I");
    e.num = Num;
    // Read from the field even when it is hidden: prepareShow put Desig there, so the caller's
    // text comes back unchanged.
    e.desig = edDesig->text().trimmed();
    const doc::LineWrite w = qtefields::LineWriteOf(e);
    m_writing = true;
    // Restores the flag and refreshes the caller's list on success, failure and exception alike.
    // Locals are destroyed in reverse order, so the busy cursor ends before the refresh starts.
    struct Reset {
        TfrmQte* f;
        ~Reset() {
            f->m_writing = false;
            if (f->DetailQuery) f->DetailQuery->refresh();
        }
    } reset{this};
    BusyCursor busy;
    const doc::LineWriteResult r = doc::WriteLine(w);
    if (!r.ok) return false;
    Num = r.num;
    // The running total is shared outside this dialog, so it is changed after the write has
    // succeeded, not when the credit check works it out.
    if (credit.applies) DocRunningTotal = credit.runningTotal;
    return true;
}

// Recomputes the total of the row as it is stored, to be subtracted in the credit check. It uses
// the same m_prices as ComputeTotal, otherwise the two totals could not be compared. A table
// without P_UNIT or a row that is gone gives zero, and the whole new total is then checked.
Money TfrmQte::storedLineTotal() {
    const doc::LineTable& t = doc::CheckedLineTable(DetailTable);
    if (!t.has(QStringLiteral("P_UNIT"))) return Money();
    fb::Query q(DM()->NARDEX,
                QStringLiteral("SELECT * FROM ") + t.name +
                    QStringLiteral(" WHERE ID_FACT=:ID_FACT AND NUM=:NUM AND ID_ART=:ID_ART"));
    q.ParamByName(QStringLiteral("ID_FACT")).AsInteger(IdFact);
    q.ParamByName(QStringLiteral("NUM")).AsInteger(Num);
    q.ParamByName(QStringLiteral("ID_ART")).AsInteger(IdArt);
    q.Open();
    if (q.Eof()) return Money();
    // Line tables do not share the same columns; one that is missing counts as zero.
    auto value = [&](const char* c) {
        return t.has(QLatin1String(c)) ? q.FieldByName(QLatin1String(c)).AsDecimal() : Money();
    };
    // The stored quantity carries the credit-note sign while the dialog works unsigned: a stored
    // -3 is taken as 3.
    return doc::LineTotal(value("P_UNIT"), value("QTE").abs(), value("REMISE"), value("TVA"), value("TX_HUILE"),
                          m_prices);
}

// Applied when the dialog closes as accepted. Quote requests and order proposals are exempt from
// the price test.
bool TfrmQte::closingChecksPass() {
    if (DocKind != doc::KindQuoteRequest && DocKind != doc::KindOrderProposal && !qtefields::PriceOf(cmbPrix)) {
        ErrorBox(QStringLiteral("Le Prix Unitaire doit être Numérique !"));
        return false;
    }
    if (DocKind == doc::KindPurchase && IsPerissable && !ReadTypedDate(edDlc->text()).isValid()) {
        InfoBox(
            QStringLiteral("Article marqué comme périssable\rLa Date Limite de Consommation est manquante ou "
                           "incorrecte !"));
        return false;
    }
    return true;
}

// Accepting, cancelling and closing the window all pass here. Returning before QDialog::done keeps
// the dialog open. Position and box states are saved on a cancel as well.
void TfrmQte::done(int r) {
    if (r == QDialog::Accepted && !closingChecksPass()) return;
    m_blink->stop();
    SaveFormPosition(this);
    qtefields::SaveHideBoxes(QStringLiteral("QTE"), chkHideTva, chkHideRemise);
    QDialog::done(r);
}

// F9 goes through the button so that it obeys the button's enabled state. Keys that DialogKey does
// not take are left to QDialog, which handles Esc.
void TfrmQte::keyPressEvent(QKeyEvent* e) {
    switch (e->key()) {
    case Qt::Key_F9:
        if (btnPV->isEnabled()) btnPV->click();
        return;
    case Qt::Key_F10: OkAction(); return;
    default:
        if (!qtefields::DialogKey(this, e->key(), btnGetLastPrices, btnPxVente)) QDialog::keyPressEvent(e);
    }
}

// Enter is consumed here, so it moves through the fields, evaluates the calculator or validates
// from the expiry date. Focus events are coloured and then passed on, since the widgets need them
// too.
bool TfrmQte::eventFilter(QObject* o, QEvent* e) {
    auto* w = qobject_cast<QWidget*>(o);
    if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            if (o == edDlc) {
                // Enter in the expiry date validates the line like OK.
                OkAction();
            } else if (o == edCalc) {
                evaluateCalc();
            } else {
                focusNextChild();
            }
            return true;
        }
    } else if (e->type() == QEvent::FocusIn && w) {
        qtePaint(w, ColorFromWin(kQteFocusColor));
    } else if (e->type() == QEvent::FocusOut && w) {
        qtePaint(w, QApplication::palette().color(QPalette::Base));
        // Leaving a field recomputes the total, which also picks up text its change handler had
        // ignored as incomplete. The calculator is left out because it does not take part in the
        // total.
        if (m_prepared && o != edCalc) ComputeTotal();
    }
    return QDialog::eventFilter(o, e);
}
