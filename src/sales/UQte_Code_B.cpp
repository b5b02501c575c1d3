/*
 * Enters article lines one after another from a scanned or typed code, staying open between them.
 * LookUp turns the code into an article, loadArticle fills the fields, and OkAction checks and
 * writes the line, then empties the entry and returns to the code. IdArt tells whether an article
 * is loaded (-1 when none), and the entry fields are enabled accordingly. m_packPending marks pack
 * data changed in a transaction that is still open: it is settled by writing the line, or rolled
 * back when the entry is abandoned.
 */
#include "sales/UQte_Code_B.h"
#include "documents/LinePrice.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "core/UCalendar.h"
#include "core/UDM.h"
#include "core/UStartup.h"
#include "documents/UTotFact.h"
#include "core/WorkingContext.h"
#include "core/global.h"
#include "fb/Query.h"
#include "masterdata/UArticle.h"
#include "masterdata/UListArticle.h"
#include "masterdata/UPvClient_Det.h"
#include "masterdata/UUpdatePack.h"
#include "platform/Busy.h"
#include "platform/Colors.h"
#include "platform/Format.h"
#include "platform/IniFile.h"
#include "documents/DocKinds.h"
#include "documents/DocValues.h"
#include "sales/LastPriceHook.h"
#include "documents/LineChecks.h"
#include "documents/LineWriter.h"
#include "documents/SerialRules.h"
#include "sales/UQte_Fields.h"
#include "ui/Modal.h"
#include "ui/UEditHelpers.h"
#include "ui/UFormHelpers.h"
#include "ui/UMsgBox.h"
#include "ui/UQueryModel.h"

namespace {

// Values in the form that ColorFromWin converts: the focused field, a disabled field, and a price
// that comes from the customer's own price.
constexpr int32_t kCodeBFocusColor = 6217213;
constexpr int32_t kEmptyColor = 15921906;
constexpr int32_t kClientPriceColor = 11206093;


void codeBPaint(QWidget* w, const QColor& c) { qtefields::PaintBase(w, c); }

// Runs a query with one text parameter and returns the given field of the first row, or -1 when
// there is none, which callers test with id < 0. A type may be passed only if the statement has a
// TYPE_ID parameter.
qint64 firstId(const QString& sql, const QString& param, const QString& value, const QString& field,
               std::optional<int> type = std::nullopt) {
    fb::Query q(DM()->NARDEX, sql);
    q.ParamByName(param).AsString(value);
    if (type) q.ParamByName(QStringLiteral("TYPE_ID")).AsInteger(*type);
    q.Open();
    return q.Eof() ? -1 : q.FieldByName(field).AsInteger();
}

} // namespace

// Builds and connects the widgets; what depends on the caller's fields waits for prepareShow. OK
// adds a line without closing, "Annuler" drops the current entry, and "Fermer" leaves the dialog.
TfrmQte_Code_B::TfrmQte_Code_B(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmQte_Code_B"));
    setWindowTitle(QStringLiteral("Quantité"));
    auto* lay = new QVBoxLayout(this);

    auto label = [&](const QString& text, const char* name) {
        auto* l = new QLabel(text, this);
        l->setObjectName(QLatin1String(name));
        return l;
    };

    auto* codeRow = new QHBoxLayout;
    edCode = UpperEdit(this, "edCode", 30);
    btnShowArt = FormButton(this, "btnShowArt", QStringLiteral("Afficher l'article"));
    btnListArt = FormButton(this, "btnListArt", QStringLiteral("Afficher les articles"));
    codeRow->addWidget(label(QStringLiteral("Code à barre : "), "lCode"));
    codeRow->addWidget(edCode, 1);
    codeRow->addWidget(btnShowArt);
    codeRow->addWidget(btnListArt);
    lay->addLayout(codeRow);

    lDesig = label(QString(), "lDesig");
    QFont bold = lDesig->font();
    bold.setBold(true);
    lDesig->setFont(bold);
    lay->addWidget(lDesig);
    auto* stockRow = new QHBoxLayout;
    stockRow->addWidget(label(QStringLiteral("En stocks"), "lStockCaption"));
    lStock = label(QString(), "lStock");
    stockRow->addWidget(lStock, 1);
    lay->addLayout(stockRow);

    auto* grid = new QGridLayout;
    int row = 0;
    qtefields::AddPackAndQuantity(this, grid, row, lEmballage, edNbPack, edQte);
    qtefields::AddDepot(this, grid, row, m_lDepot, cmbDepot);
    qtefields::AddPrice(this, grid, row, cmbPrix, btnGetLastPrices, btnPxVente);
    qtefields::AddSalePrice(this, grid, row, m_lPVente, edPVente);
    qtefields::AddTvaAndRemise(this, grid, row, m_lTva, edTva, chkHideTva, m_lRemise, edRemise, chkHideRemise);
    qtefields::AddDlc(this, grid, row, edDlc, btnDLC);
    lay->addLayout(grid);

    auto* totalRow = new QHBoxLayout;
    totalRow->addWidget(label(QStringLiteral("Total TTC : "), "lTotalCaption"));
    lTotal = label(QStringLiteral("0.00"), "lTotal");
    lTotal->setFont(bold);
    totalRow->addWidget(lTotal, 1);
    lay->addLayout(totalRow);

    btnOk = FormButton(this, "btnOk", QStringLiteral("OK"));
    btnCancel = FormButton(this, "btnCancel", QStringLiteral("Annuler"));
    btnClose = FormButton(this, "btnClose", QStringLiteral("Fermer"));
    lay->addLayout(ButtonRow({btnClose}, {btnOk, btnCancel}));

    connect(btnOk, &QPushButton::clicked, this, [this] { OkAction(); });
    // ResetEntry leaves the typed code in place, so it can be corrected and looked up again. It
    // also undoes a pending pack change.
    connect(btnCancel, &QPushButton::clicked, this, [this] {
        ResetEntry();
        edCode->setFocus();
    });
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    // LookUp wraps itself in RunAction, as OkAction does, so both are connected without another
    // wrapper.
    connect(btnShowArt, &QPushButton::clicked, this, [this] { LookUp(); });
    connect(btnListArt, &QPushButton::clicked, this, [this] { RunAction([this] { pickArticle(); }); });
    connect(btnGetLastPrices, &QPushButton::clicked, this, [this] { RunAction([this] { openLastPrices(); }); });
    connect(btnPxVente, &QPushButton::clicked, this, [this] { RunAction([this] { openClientPrices(); }); });
    connect(btnDLC, &QPushButton::clicked, this, [this] { RunAction([this] { openCalendar(); }); });
    connect(edCode, &QLineEdit::textChanged, this,
            [this] { btnShowArt->setEnabled(!edCode->text().trimmed().isEmpty()); });
    // Ticking a box while no article is loaded must not open the fields, hence the test. With an
    // article, setEntryEnabled works the states out again from the boxes.
    auto hide = [this] {
        if (IdArt >= 0) setEntryEnabled(true);
    };
    connect(chkHideTva, &QCheckBox::toggled, this, hide);
    connect(chkHideRemise, &QCheckBox::toggled, this, hide);
    // Pack count and quantity drive each other, so each handler mutes the other one while it
    // converts. The price rule comes after the conversion because it reads the new quantity from
    // edQte.
    connect(edNbPack, &QSpinBox::valueChanged, this, [this] {
        if (!m_handlers || !WC().UsePack) return;
        m_handlers = false;
        qtefields::QuantityOfPacks(edNbPack, edQte, Cond);
        m_handlers = true;
        followPriceRule();
        ComputeTotal();
    });
    connect(edQte, &QLineEdit::textChanged, this, [this] {
        if (!m_handlers) return;
        if (WC().UsePack) {
            m_handlers = false;
            qtefields::PacksOfQuantity(edNbPack, edQte, Cond);
            m_handlers = true;
        }
        followPriceRule();
        ComputeTotal();
    });
    connect(cmbPrix, &QComboBox::editTextChanged, this, [this](const QString& text) {
        if (!m_handlers) return;
        // An emptied price counts as zero at once, while text that is not yet a price keeps the
        // last total.
        if (qtefields::TypedPrice(cmbPrix) || text.trimmed().isEmpty()) ComputeTotal();
    });
    connect(edTva, &QLineEdit::textChanged, this, [this] {
        if (m_handlers && qtefields::TypedTvaValid(edTva)) ComputeTotal();
    });
    connect(edRemise, &QLineEdit::textChanged, this, [this] {
        if (m_handlers) ComputeTotal();
    });

    // These fields get the focus colour and the Enter handling from eventFilter.
    for (QWidget* w :
         std::initializer_list<QWidget*>{edCode, edNbPack, edQte, cmbDepot, cmbPrix, edPVente, edTva, edRemise, edDlc})
        w->installEventFilter(this);
    // The editor inside the combo box is a widget of its own and is watched separately.
    if (cmbPrix->lineEdit()) cmbPrix->lineEdit()->installEventFilter(this);
    RestoreFormPosition(this);
}

TfrmQte_Code_B::~TfrmQte_Code_B() = default;

// Where the focus goes once an article is loaded and when the credit check refuses the line.
QWidget* TfrmQte_Code_B::packOrQuantity() const { return WC().UsePack ? static_cast<QWidget*>(edNbPack) : edQte; }

// Prepares on the first show event alone; a later one would empty the entry in progress.
void TfrmQte_Code_B::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    if (!m_prepared) {
        m_prepared = true;
        RunAction([this] { prepareShow(); });
    }
}

// Prepares the document-wide part: sign, visible fields, running total, hide boxes and depots.
// ResetEntry comes after these because it reads m_depotVisible and the box states. No article is
// loaded yet, so the focus goes to the code.
void TfrmQte_Code_B::prepareShow() {
    qtefields::SetLinePrices(cmbPrix, DetailTable);
    Avoir = doc::NormalizedSign(Avoir);
    const bool purchase = DocKind == doc::KindPurchase;
    m_lPVente->setVisible(purchase);
    edPVente->setVisible(purchase);
    showRunningTotal();
    // Quote requests and order proposals carry no prices. Their hide boxes are disabled instead of
    // loaded, as there is nothing to hide.
    const bool pricesOff = DocKind == doc::KindQuoteRequest || DocKind == doc::KindOrderProposal;
    if (!pricesOff) {
        qtefields::LoadHideBoxes(QStringLiteral("QTE_CB"), chkHideTva, chkHideRemise);
    } else {
        chkHideTva->setEnabled(false);
        chkHideRemise->setEnabled(false);
    }
    // Depots: the box with several depots for a sale or a purchase; the line
    // takes the only depot, or the default one.
    qtefields::FillDepots(cmbDepot);
    // The box is shown when there are several depots, the kind chooses one, and the document
    // carries prices.
    m_depotVisible = cmbDepot->count() > 1 && doc::ChoosesDepot(DocKind) && !pricesOff;
    m_lDepot->setVisible(m_depotVisible);
    cmbDepot->setVisible(m_depotVisible);
    // A single depot is taken at once. With several, IdDepot is settled in runOk by
    // TakeChosenDepot.
    if (cmbDepot->count() == 1) IdDepot = cmbDepot->itemData(0).toInt();
    ResetEntry();
    m_handlers = true;
    edCode->setFocus();
}

// Does nothing for kinds without a running total. Called on opening and after each line written
// with prices. The window and its label may both be absent, so each is tested before use.
void TfrmQte_Code_B::showRunningTotal() {
    if (!doc::ShowsRunningTotal(DocKind)) return;
    ShowRunningTotal(DocTotal);
    if (TfrmTotFact* w = RunningTotalWindow()) {
        if (w->lNbArt) w->lNbArt->setText(QString::number(LineCount));
    }
}

// Returns to the state without an article: values cleared, fields disabled, total zero. Used on
// opening, by "Annuler" and after a written line.
void TfrmQte_Code_B::ResetEntry() {
    if (m_packPending) {
        // The pack completed for an article that was not entered is undone.
        m_packPending = false;
        // The flag is lowered first, and the rollback is skipped if the transaction has already
        // ended.
        if (DM()->NARDEX.InTransaction()) DM()->NARDEX.Rollback();
    }
    // The previous state is kept and put back at the end rather than set to true, because the
    // first call comes from prepareShow before the handlers are live.
    const bool was = m_handlers;
    m_handlers = false;
    IdArt = -1;
    lDesig->clear();
    lStock->clear();
    lEmballage->clear();
    edNbPack->setValue(1);
    // The same limit of 0 to 4 decimals as when an article is loaded. The quantity is zero here,
    // and becomes one pack in loadArticle.
    edQte->setText(Money().toString(std::clamp(WC().AmountDecimals, 0, 4)));
    cmbPrix->clear();
    cmbPrix->setEditText(QStringLiteral("0.00"));
    edTva->setText(QStringLiteral("0"));
    edRemise->setText(QStringLiteral("0"));
    edDlc->clear();
    if (m_depotVisible) cmbDepot->setCurrentIndex(-1);
    LineTotalValue = Money();
    lTotal->setText(QStringLiteral("0.00"));
    setEntryEnabled(false);
    m_handlers = was;
}

// Single place that decides which fields are open, from three inputs: whether an article is
// loaded, the document kind and the hide boxes. It changes states and colours but not values, so a
// field that is shut keeps its content.
void TfrmQte_Code_B::setEntryEnabled(bool on) {
    const bool pricesOff = DocKind == doc::KindQuoteRequest || DocKind == doc::KindOrderProposal;
    const WorkingContext& wc = WC();
    // Input fields are repainted along with their state; buttons and other widgets keep their own
    // look.
    auto set = [&](QWidget* w, bool enabled) {
        w->setEnabled(enabled);
        if (qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w) || qobject_cast<QSpinBox*>(w))
            codeBPaint(w, enabled ? QApplication::palette().color(QPalette::Base) : ColorFromWin(kEmptyColor));
    };
    set(edNbPack, on && wc.UsePack);
    set(edQte, on);
    set(cmbDepot, on && !pricesOff);
    set(cmbPrix, on && !pricesOff);
    set(edPVente, on);
    set(edTva, on && !pricesOff && !chkHideTva->isChecked());
    // Captions copy the state just given to their field, so this has to follow the set call.
    m_lTva->setEnabled(edTva->isEnabled());
    set(edRemise,
        on && !pricesOff && DocKind != doc::KindPurchaseOrder && DocKind != doc::KindDelivery &&
            !chkHideRemise->isChecked());
    m_lRemise->setEnabled(edRemise->isEnabled());
    set(edDlc, on && DocKind == doc::KindPurchase && IsPerissable);
    btnDLC->setEnabled(edDlc->isEnabled());
    btnGetLastPrices->setEnabled(on && !pricesOff);
    btnPxVente->setEnabled(on && !pricesOff && !doc::IsPurchaseSide(DocKind));
    btnOk->setEnabled(on);
    btnCancel->setEnabled(on);
    // Depends on the typed code and not on the article: with an empty entry, looking up a code is
    // the one way forward.
    btnShowArt->setEnabled(!edCode->text().trimmed().isEmpty());
}

// Tries the code as the article's main barcode, then as one of the codes in table CODE_B, then as
// a serial number, and finally offers to create the article. Returns true once an article is
// loaded; refusals, a cancelled pack window and a creation give false.
bool TfrmQte_Code_B::LookUp() {
    bool found = false;
    RunAction([&] {
        if (m_packPending) {
            // A pack completed for the article left without its line is undone.
            m_packPending = false;
            if (DM()->NARDEX.InTransaction()) DM()->NARDEX.Rollback();
        }
        const QString code = edCode->text();
        // An id below zero means "not found yet" and lets the next attempt run.
        qint64 id = firstId(QStringLiteral("SELECT ID_ART FROM FART WHERE CODE_B=:CODE_B"), QStringLiteral("CODE_B"),
                            code, QStringLiteral("ID_ART"));
        if (id < 0)
            id = firstId(QStringLiteral("SELECT ID_ART, CODE_B FROM CODE_B WHERE CODE_B=:CODE_B"),
                         QStringLiteral("CODE_B"), code, QStringLiteral("ID_ART"));
        // Forgotten at each look-up, so the serial of an earlier scan cannot be recorded with a
        // later article.
        m_serial.clear();
        m_serialArticle = -1;
        if (id < 0) {
            // A serial number: the article of its purchase, refused when the
            // unit is not there to be sold (or, on a credit note, to come back).
            const QString serial = code.trimmed();
            const serials::SerialState state = serials::StateOf(DM()->NARDEX, serial);
            // A serial with no purchase on record is not an article, and the code goes on to the
            // creation question.
            if (state.purchaseArticle >= 0) {
                id = state.purchaseArticle;
                const bool sale = DocKind == doc::KindSale;
                // On a sale the type depends on the sign, so the unit is tested as going out on an
                // ordinary invoice and as coming back on a credit note.
                const int type = serials::TypeFor(!sale, doc::NormalizedSign(Avoir));
                // A unit already sold gets its own message with the invoice and the date. The
                // other reasons come from serials::Refusal, which returns an empty text when there
                // are none.
                if (sale && type == serials::kSold && state.sold > 0) {
                    InfoBox(QStringLiteral("Cet article a déjà été vendu ! \rFacture n° : ") + state.saleNo +
                            QStringLiteral("\rDate : ") + FormatDate(state.saleDate));
                    edCode->setFocus();
                    // Selecting the whole code lets the next scan replace it instead of being
                    // appended.
                    edCode->selectAll();
                    return;
                }
                if (sale) {
                    const QString refusal = serials::Refusal(DM()->NARDEX, serial, type);
                    if (!refusal.isEmpty()) {
                        InfoBox(refusal);
                        edCode->setFocus();
                        edCode->selectAll();
                        return;
                    }
                    // Kept for sales alone. On other documents the serial merely serves to find
                    // the article and is not recorded.
                    m_serial = serial;
                    m_serialArticle = id;
                }
            }
        }
        if (id < 0) {
            if (MsgBox(QStringLiteral("L'article est introuvable ! Voulez-vous le créer ?"), mtConfirmation, mbYesNo) ==
                mrYes) {
                if (!DM()->CanWrite(QStringLiteral("mnListArt"), WC().CurrentUserId)) DenyWrite();
                // The new article starts with the code that was not found. It is not loaded
                // afterwards: the code stays selected and has to be looked up again.
                TfrmArticle art(this);
                art.IdArt = -5;
                art.PresetCode = code.trimmed();
                ShowModal(&art);
            }
            edCode->setFocus();
            edCode->selectAll();
            return;
        }
        found = loadArticle(id);
    });
    return found;
}

// Reads the article and fills the whole entry with one pack at the proposed price. Returns false,
// leaving the entry as it was, when the row is missing or the pack window is not accepted.
bool TfrmQte_Code_B::loadArticle(qint64 id) {
    // Used twice on the same query: before the pack window, and after it to pick up what was
    // completed there.
    auto read = [&](fb::Query& q) {
        q.ParamByName(QStringLiteral("ID_ART")).AsInteger(id);
        q.Open();
    };
    fb::Query q(DM()->NARDEX, QStringLiteral("SELECT * FROM FART WHERE ID_ART=:ID_ART"));
    read(q);
    if (q.Eof()) return false;
    // Packs need both a size and a label. A size that is NULL or a blank label opens the pack
    // window; a stored size of zero does not, and is taken as 1 further down.
    if (WC().UsePack &&
        (q.FieldByName(QStringLiteral("COND")).IsNull() ||
         q.FieldByName(QStringLiteral("EMBALLAGE")).AsString().trimmed().isEmpty())) {
        TfrmUpdatePack pack(this);
        pack.IdArt = id;
        pack.lCode->setText(QString::number(id));
        pack.lDesig->setText(q.FieldByName(QStringLiteral("DESIG")).AsString().trimmed());
        pack.edCond->setText(QStringLiteral("1.00"));
        const QString emb = q.FieldByName(QStringLiteral("EMBALLAGE")).AsString().trimmed();
        pack.edEmb->setText(emb.isEmpty() ? QStringLiteral("PACK") : emb);
        // Closed before the window opens, since the same query is run again afterwards. The texts
        // needed by the window have been copied by then.
        q.Close();
        if (ShowModal(&pack) != QDialog::Accepted) return false;
        // From here the completed pack depends on the line being written: "Annuler", another
        // look-up or closing the dialog rolls it back.
        m_packPending = true;
        read(q);
    }
    const bool was = m_handlers;
    // The fields are filled in no particular order of dependence, so the handlers stay muted and
    // one ComputeTotal at the end covers them.
    m_handlers = false;
    // Set before the price list is built, because priceQuery reads it.
    IdArt = id;
    Desig = q.FieldByName(QStringLiteral("DESIG")).AsString().trimmed();
    lDesig->setText(QString::number(id) + QStringLiteral(" - ") + Desig);
    lEmballage->setText(q.FieldByName(QStringLiteral("EMBALLAGE")).AsString().trimmed());
    QtSt = q.FieldByName(QStringLiteral("QT_ST")).AsDecimal();
    // FormatCurrency is replaced when quantities are kept with more than two decimals.
    lStock->setText(WC().AmountDecimals > 2 ? FormatAmount(1, QtSt) : FormatCurrency(QtSt).trimmed());
    IsPerissable = q.FieldByName(QStringLiteral("IS_PERISSABLE")).AsInteger() == 1;
    Cond = q.FieldByName(QStringLiteral("COND")).AsDecimal();
    if (!(Cond > Money(0))) Cond = Money(1);
    m_articleTva = q.FieldByName(QStringLiteral("TVA")).AsDecimal();
    TxHuile = q.FieldByName(QStringLiteral("TX_HUILE")).AsDecimal();
    const Money pv = q.FieldByName(QStringLiteral("P_VENTE")).AsDecimal();
    const Money pha = q.FieldByName(QStringLiteral("P_HA")).AsDecimal();
    q.Close();

    // Price list.
    cmbPrix->clear();
    codeBPaint(cmbPrix, QApplication::palette().color(QPalette::Base));
    // Cleared for each article, so kinds that use no price rule leave it empty and followPriceRule
    // then does nothing.
    m_rulePrice.reset();
    if (DocKind == doc::KindSale || DocKind == doc::KindDelivery || DocKind == doc::KindProForma) {
        // The one price rule: the customer's own price, the quantity's
        // bracket, the customer's category, the sale price; then the levels.
        const doc::PriceProposal p = doc::ProposeSalePrice(DM()->NARDEX, priceQuery(Cond));
        for (const Money& m : p.choices) cmbPrix->addItem(FormatCurrency(m).trimmed());
        if (p.source == doc::PriceProposal::Source::ClientPrice) codeBPaint(cmbPrix, ColorFromWin(kClientPriceColor));
        // Remembered so that followPriceRule can tell this price from one the user enters.
        m_rulePrice = p.price;
    } else if (doc::IsPurchaseSide(DocKind)) {
        // The buying side is offered the article's purchase price, and its sale price goes into
        // the field that a purchase can edit.
        cmbPrix->addItem(FormatCurrency(pha).trimmed());
        edPVente->setText(pv.toString(2));
    }
    cmbPrix->setCurrentIndex(cmbPrix->count() ? 0 : -1);
    // No proposal leaves the box empty, so a zero price is shown to be typed over.
    if (!cmbPrix->count()) cmbPrix->setEditText(QStringLiteral("0.00"));
    edQte->setText(Cond.toString(std::clamp(WC().AmountDecimals, 0, 4)));
    edNbPack->setValue(1);
    edTva->setText(m_articleTva.toString(2));
    edRemise->setText(QStringLiteral("0"));
    // Proposes a date 30 days from today. The field is open for a perishable article on a
    // purchase, where it can be corrected.
    edDlc->setText(FormatDate(QDate::currentDate().addDays(30)));
    // A depot missing from the list gives index -1, an empty box.
    if (m_depotVisible) cmbDepot->setCurrentIndex(cmbDepot->findData(doc::CounterDepotOf(DM()->NARDEX)));
    // Must come before setFocus below: a disabled widget cannot take the focus. It also needs
    // IsPerissable, read above, for the expiry date.
    setEntryEnabled(true);
    m_handlers = was;
    ComputeTotal();
    packOrQuantity()->setFocus();
    return true;
}

// Describes the current article, customer and document for the price rule. Only the quantity
// varies between callers: the pack size on loading, the typed quantity afterwards.
doc::PriceQuery TfrmQte_Code_B::priceQuery(Money quantity) const {
    doc::PriceQuery q;
    q.kind = DocKind;
    q.idArt = IdArt;
    q.idClient = IdParty;
    q.category = ClientCategory;
    q.quantity = quantity;
    q.prices = doc::LinePricesOfDocument(DM()->NARDEX, DetailTable, IdFact);
    return q;
}

// Example with a pack of 6: the rule gave 10.00 for 6, and two packs make it ask again for 12. If
// it answers 9.50 the field changes, provided 10.00 was still shown. A price of 9.80 typed
// meanwhile differs from the remembered one and is kept.
void TfrmQte_Code_B::followPriceRule() {
    if (!m_rulePrice || IdArt < 0) return;
    const Money qte = NumericAmount(edQte);
    const auto shown = qtefields::PriceOf(cmbPrix);
    if (!(qte > Money(0)) || !shown || *shown != *m_rulePrice) return; // a price the user chose stays
    const Money price = doc::ProposeSalePrice(DM()->NARDEX, priceQuery(qte)).price;
    m_rulePrice = price;
    // The text is rewritten just when the price differs, to avoid a needless change signal.
    if (price != *shown) cmbPrix->setEditText(FormatCurrency(price).trimmed());
}

// Computes from what the fields show; a price that cannot be read counts as zero. LineTotalValue
// also serves beyond the display: runOk gives it to the credit check and adds it to DocTotal.
void TfrmQte_Code_B::ComputeTotal() {
    const Money price = qtefields::PriceOf(cmbPrix).value_or(Money());
    LineTotalValue =
        doc::LineTotal(price, NumericAmount(edQte), NumericAmount(edRemise), NumericAmount(edTva), Money());
    lTotal->setText(FormatCurrency(LineTotalValue).trimmed());
}

// F10 and Enter in the expiry date lead here as well as the button, so the conditions are tested
// again: an article is loaded, no write is running and OK is enabled.
bool TfrmQte_Code_B::OkAction() {
    if (IdArt < 0 || m_writing || !btnOk->isEnabled()) return false;
    bool written = false;
    RunAction([&] { written = runOk(); });
    return written;
}

// Checks the entry, writes it and makes the dialog ready for the next code. A refusal leaves the
// entry as typed, and a pending pack stays pending, so the user can correct the line and try
// again.
bool TfrmQte_Code_B::runOk() {
    doc::CheckedLineTable(DetailTable);
    doc::CheckLineRight(RightObject);
    Avoir = doc::NormalizedSign(Avoir);
    const QString title = lDesig->text();
    const auto typed = qtefields::TypedQuantity(edQte);
    if (!typed) return false;
    const Money quantity = *typed;
    const bool pricesOff = DocKind == doc::KindQuoteRequest || DocKind == doc::KindOrderProposal;
    const auto typedPrice = qtefields::TypedLinePrice(DocKind, cmbPrix);
    if (!typedPrice) return false;
    const Money price = *typedPrice;
    // Only enabled fields must hold a number; hidden VAT or discount boxes are passed over.
    for (QLineEdit* e : {edTva, edRemise, edPVente})
        if (e->isEnabled() && !CheckedNumber(e)) return false;
    if (!qtefields::LineAmountAllowed(quantity, price, packOrQuantity())) return false;
    // Sets IdDepot, so it comes before the stock check that uses it.
    if (!qtefields::TakeChosenDepot(m_depotVisible, cmbDepot, IdDepot)) return false;
    // Brings LineTotalValue up to date for the credit check, in case the last edit was one the
    // handlers ignored.
    ComputeTotal();
    doc::CreditCheck credit;
    if (DocKind == doc::KindSale) {
        if (!qtefields::SaleStockAllows(Avoir, IdArt, IdDepot, quantity, OldQte, title, edQte)) return false;
        // The line is added to the document rather than replacing one, so its full total is set
        // against the credit.
        if (!doc::CreditAllows(MPIndex, Avoir, CreditMax, PartyBalance, LineTotalValue, credit)) {
            packOrQuantity()->setFocus();
            return false;
        }
        if (!qtefields::SaleQuotaAllows(Avoir, IdParty, IdArt, quantity, OldQte, title, edQte)) return false;
    }
    QDate dlc;
    if (DocKind == doc::KindPurchase) {
        if (!qtefields::TypedExpiry(edDlc, dlc)) return false;
        const Money sale = NumericAmount(edPVente);
        // A negative sale price is refused outright. Zero may be intended, so the user is asked
        // and can go on.
        if (sale < Money(0)) {
            InfoBox(QStringLiteral("Le prix de vente est inférieur à zéro !"));
            edPVente->setFocus();
            return false;
        }
        if (sale.isZero() &&
            MsgBox(QStringLiteral("Le prix de vente est égal à zéro !\rContinuer ?"), mtConfirmation, mbYesNo) !=
                mrYes) {
            edPVente->setFocus();
            return false;
        }
    }

    // A price below cost is asked about, as on every road.
    if (!doc::BelowCostAllows(DM()->NARDEX, DocKind, IdArt, price,
                              doc::LinePricesOfDocument(DM()->NARDEX, DetailTable, IdFact), NumericAmount(edTva))) {
        cmbPrix->setFocus();
        return false;
    }
    qtefields::LineEntry e = qtefields::EntryOf(*this, quantity, price, dlc);
    // This dialog has no designation field; the article's own text from loadArticle is used.
    e.desig = Desig;
    doc::LineWrite w = qtefields::LineWriteOf(e);
    // The columns depend on the document kind: a purchase adds the expiry date, a sale the
    // designation, and both add the depot and oil tax, while an order proposal has neither price
    // nor VAT. The names must be separated by exactly one space, because split would turn a double
    // space into an empty name.
    const char* cols = "ID_FACT NUM ID_ART QTE P_UNIT TVA REMISE AVOIR CTL";
    if (DocKind == doc::KindPurchase)
        cols = "ID_FACT NUM ID_ART QTE DLC P_UNIT TVA REMISE AVOIR CTL ID_DEPOT TX_HUILE";
    else if (DocKind == doc::KindSale)
        cols = "ID_FACT NUM ID_ART QTE P_UNIT TVA REMISE AVOIR CTL DESIG ID_DEPOT TX_HUILE";
    else if (DocKind == doc::KindProForma)
        cols = "ID_FACT NUM ID_ART QTE P_UNIT TVA REMISE AVOIR CTL DESIG TX_HUILE";
    else if (DocKind == doc::KindOrderProposal)
        cols = "ID_FACT NUM ID_ART QTE CTL";
    w.columns = QString::fromLatin1(cols).split(QLatin1Char(' '));
    // Scanning an article again can add to its existing line. Price and VAT have to match for
    // that, except on an order proposal, whose lines have neither.
    w.merge =
        DocKind == doc::KindOrderProposal ? doc::LineWrite::Merge::SameArticle : doc::LineWrite::Merge::SamePriceAndVat;
    // A unit scanned by its serial: the serial is recorded with its line, as
    // the line's serial window records it.
    if (!m_serial.isEmpty() && m_serialArticle == IdArt && DocKind == doc::KindSale) {
        // Copied into locals and captured by value, so the callback does not depend on the
        // dialog's members when WriteLine runs it.
        const QString serial = m_serial;
        const qint64 idFact = IdFact, idArt = IdArt;
        // Gives the same type as in LookUp, where a sale also passes false, so the unit is
        // recorded the way it was checked.
        const int type = serials::TypeFor(false, Avoir);
        w.alsoWrite = [serial, idFact, idArt, type](int) {
            serials::Record(DM()->NARDEX, false, idFact, type, idArt, serial);
        };
    }

    m_writing = true;
    BusyCursor busy;
    doc::LineWriteResult r;
    // An exception goes on to RunAction, but the flags have to be put right first: with m_writing
    // left true, OkAction would refuse each later attempt.
    try {
        r = doc::WriteLine(w);
    } catch (...) {
        m_writing = false;
        m_packPending = false; // rolled back with the step
        if (DetailQuery) DetailQuery->refresh();
        throw;
    }
    m_writing = false;
    // After WriteLine has returned, the pack change is no longer this dialog's to undo. Lowered
    // before ResetEntry, which would otherwise roll back.
    m_packPending = false;
    // Done before the result is tested, so the caller's list is current after a failed write too.
    if (DetailQuery) DetailQuery->refresh();
    if (!r.ok) return false;
    // A serial belongs to one unit and is used for one line.
    m_serial.clear();
    m_serialArticle = -1;
    // A merged scan is reported as an edit of the existing line, and Num then names that line.
    Mode = r.merged ? QStringLiteral("E") : QStringLiteral("I");
    Num = r.num;
    // Merging adds value but no row: with 4 lines, a merged scan leaves the count at 4 while
    // DocTotal still grows by the line's total.
    if (!r.merged) ++LineCount;
    DocTotal += LineTotalValue;
    if (credit.applies) DocRunningTotal = credit.runningTotal;
    // Shows the values updated just above, so it has to come after them.
    if (!pricesOff) showRunningTotal();
    // Sets LineTotalValue back to zero, so it must follow the addition to DocTotal.
    ResetEntry();
    edCode->clear();
    edCode->setFocus();
    return true;
}

// The picked article's code goes through LookUp like a typed one, so it meets the same pack and
// price steps.
void TfrmQte_Code_B::pickArticle() {
    TfrmListArticle list(this);
    list.IdArt = -1;
    list.PickMode = true;
    if (ShowModal(&list) != QDialog::Accepted) return;
    edCode->setText(list.CodeB);
    LookUp();
}

// The chosen price lands in cmbPrix and follows the same route as a typed one. If it differs from
// the rule's price, later quantity changes leave it alone.
void TfrmQte_Code_B::openLastPrices() {
    qtefields::ChooseLastPrice(DocKind, IdParty, IdArt, PartyName, lDesig->text(), cmbPrix);
}

void TfrmQte_Code_B::openClientPrices() { qtefields::ShowClientPrices(this, IdParty, PartyName); }

void TfrmQte_Code_B::openCalendar() { qtefields::ChooseDate(this, edDlc); }

// Closing drops the entry in progress and undoes its pending pack. Lines already added are stored
// and are not affected. The box states are kept under "QTE_CB", apart from those of the
// single-line dialog, which uses "QTE".
void TfrmQte_Code_B::done(int r) {
    if (m_packPending) {
        m_packPending = false;
        if (DM()->NARDEX.InTransaction()) DM()->NARDEX.Rollback();
    }
    SaveFormPosition(this);
    FreeRunningTotal();
    qtefields::SaveHideBoxes(QStringLiteral("QTE_CB"), chkHideTva, chkHideRemise);
    QDialog::done(r);
}

// F10 adds the line when OK is enabled and is swallowed otherwise. Other keys are offered to
// DialogKey first, then to QDialog.
void TfrmQte_Code_B::keyPressEvent(QKeyEvent* e) {
    switch (e->key()) {
    case Qt::Key_F10:
        if (btnOk->isEnabled()) OkAction();
        return;
    default:
        if (!qtefields::DialogKey(this, e->key(), btnGetLastPrices, btnPxVente)) QDialog::keyPressEvent(e);
    }
}

// Enter on the code looks it up, which suits barcode readers that end a scan with Enter. It is
// consumed in each case, so it does not reach a default button.
bool TfrmQte_Code_B::eventFilter(QObject* o, QEvent* e) {
    auto* w = qobject_cast<QWidget*>(o);
    if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            if (o == edCode)
                LookUp();
            else if (o == edDlc)
                OkAction(); // the entry in progress is added, never dropped
            else
                focusNextChild();
            return true;
        }
    } else if (e->type() == QEvent::FocusIn && w && w->isEnabled()) {
        codeBPaint(w, ColorFromWin(kCodeBFocusColor));
    } else if (e->type() == QEvent::FocusOut && w) {
        // ResetEntry can disable the field that has the focus, which then loses it. Testing the
        // state here keeps the disabled colour from being painted over with the normal one.
        codeBPaint(w, w->isEnabled() ? QApplication::palette().color(QPalette::Base) : ColorFromWin(kEmptyColor));
    }
    return QDialog::eventFilter(o, e);
}
