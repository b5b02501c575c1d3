/*
 * Runs fast line entry for an invoice: typing narrows the article grid, the selected row fills the
 * quantity and price boxes, and OK checks and writes one line. The caller fills the public fields
 * before showing the dialog; the first showing then opens the list through prepareShow. From there
 * a row change goes through currentChanged, which asks the price rule, and edits in the boxes go
 * through followPriceRule and computeTotal. The flag m_handlers ties these together: it is lowered
 * while code writes into the boxes, so that their signals are not taken for typing. OkAction wraps
 * runOk, then refreshes the caller's lines and empties the filter.
 */
#include "sales/UAddArt_Quick.h"
#include "documents/LineChecks.h"
#include "documents/LinePrice.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QVBoxLayout>

#include "core/UDM.h"
#include "core/WorkingContext.h"
#include "core/global.h"
#include "fb/Query.h"
#include "platform/Busy.h"
#include "platform/Colors.h"
#include "platform/Format.h"
#include "documents/DocKinds.h"
#include "documents/DocValues.h"
#include "documents/LineChecks.h"
#include "documents/LineWriter.h"
#include "ui/UDBGrid.h"
#include "sales/UQte_Fields.h"
#include "ui/UEditHelpers.h"
#include "ui/UFormHelpers.h"
#include "ui/UMsgBox.h"
#include "ui/UQueryModel.h"

namespace {

constexpr int32_t kQuickFocusColor = 16706010;

// The first three columns are the ones displayed; prepareShow hides those from index 3 on, so a
// new column belongs at the end. The text stops before WHERE and ORDER BY because each user of it
// appends its own.
const QString kSelect = QStringLiteral(
    "SELECT ID_ART, DESIG, P_VENTE, PV1, PV2, PV3, PV4, COND, EMBALLAGE, QT_ST, "
    "TVA, TX_HUILE FROM FART");

// Builds a "begins with" pattern for LIKE. The wildcards and the backslash itself get a backslash,
// which the query in applyFilter declares as its ESCAPE character: "50%" becomes "50\%%", so the
// typed percent sign is matched literally and the last one stands for the rest.
QString likePattern(const QString& text) {
    QString out;
    for (QChar ch : text) {
        if (ch == QLatin1Char('\\') || ch == QLatin1Char('%') || ch == QLatin1Char('_')) out += QLatin1Char('\\');
        out += ch;
    }
    return out + QLatin1Char('%');
}

// A value that cannot be turned into Money, such as the invalid one current() returns without a
// row, gives a default Money, so callers need no test of their own.
Money quickMoneyOf(const QVariant& v) { return v.canConvert<Money>() ? v.value<Money>() : Money(); }

void quickPaint(QWidget* w, const QColor& c) {
    QPalette p = w->palette();
    p.setColor(QPalette::Base, c);
    w->setPalette(p);
}

} // namespace

// Builds the controls and their connections but reads no article. m_handlers is still false, so
// the box signals raised before prepareShow has finished do nothing.
TfrmAddArt_Quick::TfrmAddArt_Quick(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmAddArt_Quick"));
    setWindowTitle(QStringLiteral("Ajout d'Articles"));
    auto* lay = new QVBoxLayout(this);

    grid = new TDBGrid(this);
    grid->setObjectName(QStringLiteral("grid"));
    articles = new UQueryModel(this);
    lay->addWidget(grid, 1);

    lDesig = new QLabel(this);
    lDesig->setObjectName(QStringLiteral("lDesig"));
    QFont bold = lDesig->font();
    bold.setBold(true);
    lDesig->setFont(bold);
    lay->addWidget(lDesig);

    auto* boxes = new QGridLayout;
    edNbPack = new QSpinBox(this);
    edNbPack->setObjectName(QStringLiteral("edNbPack"));
    edNbPack->setRange(0, 999999);
    lEmballage = new QLabel(this);
    lEmballage->setObjectName(QStringLiteral("lEmballage"));
    edQte = NumericEdit(this, "edQte", qtefields::DocumentQuantityFormat(false));
    edPrix = NumericEdit(this, "edPrix", PriceFormat(QStringLiteral("Prix"), 2));
    lTotal = new QLabel(QStringLiteral("0.00"), this);
    lTotal->setObjectName(QStringLiteral("lTotal"));
    lTotal->setFont(bold);
    m_lPack = new QLabel(QStringLiteral("Colis : "), this);
    boxes->addWidget(m_lPack, 0, 0);
    boxes->addWidget(edNbPack, 0, 1);
    boxes->addWidget(lEmballage, 0, 2);
    boxes->addWidget(new QLabel(QStringLiteral("Quantité : "), this), 1, 0);
    boxes->addWidget(edQte, 1, 1);
    boxes->addWidget(new QLabel(QStringLiteral("Prix Unitaire : "), this), 2, 0);
    boxes->addWidget(edPrix, 2, 1);
    boxes->addWidget(new QLabel(QStringLiteral("Total : "), this), 3, 0);
    boxes->addWidget(lTotal, 3, 1);
    lay->addLayout(boxes);

    btnOk = FormButton(this, "btnOk", QStringLiteral("OK"));
    btnCancelFilter = FormButton(this, "btnCancelFilter", QStringLiteral("Annuler le filtre"));
    auto* close = FormButton(this, "btnClose", QStringLiteral("Fermer"));
    lay->addLayout(ButtonRow({btnCancelFilter}, {btnOk, close}));
    status = FormStatusBar(this);
    // The third panel takes the spare width because showCount puts the filter text there.
    for (int i = 0; i < 4; ++i) {
        auto* p = new QLabel(status);
        p->setObjectName(QStringLiteral("panel%1").arg(i + 1));
        m_panels[i] = p;
        status->addWidget(p, i == 2 ? 1 : 0);
    }
    lay->addWidget(status);

    connect(btnOk, &QPushButton::clicked, this, [this] { OkAction(); });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnCancelFilter, &QPushButton::clicked, this, [this] {
        SetFilter(QString());
        grid->setFocus();
    });
    // Packs drive the quantity: 3 packs of 12 write 36. The flag is down during setText, otherwise
    // the quantity's own handler would compute the packs back; the price and total are then
    // brought up to date once, here.
    connect(edNbPack, &QSpinBox::valueChanged, this, [this] {
        if (!m_handlers) return;
        m_handlers = false;
        edQte->setText((Money(edNbPack->value()) * m_cond).toString(std::clamp(WC().AmountDecimals, 0, 4)));
        m_handlers = true;
        followPriceRule();
        computeTotal();
    });
    // Quantity drives the packs, keeping whole ones only: 30 with packs of 12 shows 2 packs, and
    // the 30 stays as typed because the pack handler is muted meanwhile. The division relies on
    // m_cond being above zero, which currentChanged ensures.
    connect(edQte, &QLineEdit::textChanged, this, [this] {
        if (!m_handlers) return;
        if (edNbPack->isEnabled()) {
            m_handlers = false;
            edNbPack->setValue(int((NumericAmount(edQte) / m_cond).integerPart()));
            m_handlers = true;
        }
        followPriceRule();
        computeTotal();
    });
    // A typed price leaves m_rulePrice alone; the difference between the two is what tells
    // followPriceRule that the user has chosen a price.
    connect(edPrix, &QLineEdit::textChanged, this, [this] {
        if (m_handlers) computeTotal();
    });
    connect(grid, &QAbstractItemView::doubleClicked, this,
            [this] { (edNbPack->isEnabled() ? static_cast<QWidget*>(edNbPack) : edQte)->setFocus(); });
    grid->installEventFilter(this);
    for (QWidget* w : std::initializer_list<QWidget*>{edNbPack, edQte, edPrix}) w->installEventFilter(this);
    RestoreFormPosition(this);
}

TfrmAddArt_Quick::~TfrmAddArt_Quick() = default;

// The list is prepared on the first showing only, so hiding and showing the window again does not
// reset the boxes or connect the selection twice.
void TfrmAddArt_Quick::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    if (!m_prepared) {
        m_prepared = true;
        RunAction([this] { prepareShow(); });
    }
}

// The order matters. The boxes are emptied while m_handlers is down, and the model is set before
// the selection is connected, because setting a model gives the view a new selection model.
// Selecting row 0 is still ignored at that point, so currentChanged is called by hand once the
// handlers are on.
void TfrmAddArt_Quick::prepareShow() {
    Avoir = doc::NormalizedSign(Avoir);
    const bool packs = WC().UsePack;
    edNbPack->setEnabled(packs);
    m_lPack->setEnabled(packs);
    lEmballage->setVisible(packs);
    lDesig->clear();
    edNbPack->setValue(0);
    edQte->setText(QStringLiteral("0"));
    edPrix->setText(QStringLiteral("0"));
    lTotal->setText(QStringLiteral("0.00"));
    FilterText.clear();
    articles->setQuery(DM()->NARDEX, kSelect + QStringLiteral(" ORDER BY SUBSTRING(DESIG FROM 1 FOR 20)"));
    articles->setKeyField(QStringLiteral("ID_ART"));
    articles->open();
    grid->setModel(articles);
    articles->setTitle(QStringLiteral("ID_ART"), QStringLiteral("Code"));
    articles->setTitle(QStringLiteral("DESIG"), QStringLiteral("Désignation"));
    articles->setTitle(QStringLiteral("P_VENTE"), QStringLiteral("Prix Vente"));
    // Hidden columns stay in the model: current() still reads COND, TVA and the others from them.
    for (int c = 3; c < articles->columnCount(); ++c) grid->setColumnHidden(c, true);
    connect(grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] { currentChanged(); });
    if (articles->rowCount() > 0) grid->setCurrentRowIndex(0);
    m_handlers = true;
    currentChanged();
    showCount();
    grid->setFocus();
}

int TfrmAddArt_Quick::currentRow() const { return grid->currentRowIndex(); }

// Without a current row the result is an invalid QVariant, which converts to an empty string or 0.
QVariant TfrmAddArt_Quick::current(const char* field) const {
    const int row = currentRow();
    return row < 0 ? QVariant() : articles->fieldValue(row, QLatin1String(field));
}

// Loads the boxes from the current row as one pack: with COND 12 the boxes show 1 pack and
// quantity 12, and the price rule is asked for 12. Rows hidden by a "*" filter are passed over.
// The handlers are off until the boxes are filled, so the total is computed once at the end.
void TfrmAddArt_Quick::currentChanged() {
    if (!m_handlers || currentRow() < 0 || grid->isRowHidden(currentRow())) return;
    m_handlers = false;
    lDesig->setText(current("DESIG").toString().trimmed());
    m_cond = quickMoneyOf(current("COND"));
    // A pack size of zero or less counts as 1, since the quantity handler divides by it.
    if (!(m_cond > Money(0))) m_cond = Money(1);
    edNbPack->setValue(1);
    edQte->setText(quickMoneyOf(current("COND")).toString(std::clamp(WC().AmountDecimals, 0, 4)));
    lEmballage->setText(current("EMBALLAGE").toString().trimmed());
    // The one price rule, read now (a price changed in the article record
    // since the list was read holds): the customer's own price, the
    // quantity's bracket, the customer's category, the sale price.
    const Money price = doc::ProposeSalePrice(DM()->NARDEX, priceQuery(m_cond)).price;
    // Kept so that followPriceRule can tell the rule's price from one the user typed.
    m_rulePrice = price;
    edPrix->setText(price.toString(2));
    m_handlers = true;
    computeTotal();
}

doc::PriceQuery TfrmAddArt_Quick::priceQuery(Money quantity) const {
    doc::PriceQuery q;
    q.kind = DocKind;
    q.idArt = current("ID_ART").toLongLong();
    q.idClient = IdParty;
    q.category = ClientCategory;
    q.quantity = quantity;
    q.prices = doc::LinePricesOfDocument(DM()->NARDEX, DetailTable, IdFact);
    return q;
}

// The comparison with m_rulePrice is the only mark of a user's price. If the rule gives 100 for 1
// and 90 from 10, typing 10 turns 100 into 90, but a typed 95 stays; typing 100 again puts the
// line back under the rule. An empty or zero quantity leaves the price as it is.
void TfrmAddArt_Quick::followPriceRule() {
    if (!m_rulePrice || currentRow() < 0) return;
    const Money qte = NumericAmount(edQte);
    if (!(qte > Money(0)) || NumericAmount(edPrix) != *m_rulePrice) return; // a price the user chose stays
    const Money price = doc::ProposeSalePrice(DM()->NARDEX, priceQuery(qte)).price;
    m_rulePrice = price;
    if (price == NumericAmount(edPrix)) return;
    // The former state is restored instead of a plain true, so a call made with the handlers off
    // would not switch them on.
    const bool was = m_handlers;
    m_handlers = false;
    edPrix->setText(price.toString(2));
    m_handlers = was;
}

// For display only: price times quantity, without the taxes and the document sign that runOk puts
// into its line total.
void TfrmAddArt_Quick::computeTotal() {
    lTotal->setText(FormatCurrency(NumericAmount(edPrix) * NumericAmount(edQte)).trimmed());
}

void TfrmAddArt_Quick::showCount() {
    m_panels[0]->setText(QString::number(VisibleRowCount()) + QStringLiteral(" Articles"));
    m_panels[1]->setText(FilterText.isEmpty() ? QString() : QStringLiteral("Filtre ..."));
    m_panels[2]->setText(FilterText);
}

int TfrmAddArt_Quick::VisibleRowCount() const {
    int n = 0;
    for (int r = 0; r < articles->rowCount(); ++r)
        if (!grid->isRowHidden(r)) ++n;
    return n;
}

// The text is stored first because both applyFilter and showCount read it from FilterText.
void TfrmAddArt_Quick::SetFilter(const QString& text) {
    FilterText = text;
    RunAction([this] { applyFilter(); });
    showCount();
}

// Filters in two ways. Text with a "*" hides rows of the list already loaded; other text runs a
// new "begins with" query. So once "VIS" has been typed, going on to "VIS*10" searches only among
// the articles beginning with VIS. Rows are unhidden first because the hidden marks belong to row
// numbers and would otherwise fall on other articles.
void TfrmAddArt_Quick::applyFilter() {
    for (int r = 0; r < articles->rowCount(); ++r) grid->setRowHidden(r, false);
    if (FilterText.contains(QLatin1Char('*'))) {
        // Local filtering over every row of the current query.
        articles->fetchAll();
        const QString pattern = FilterText.toUpper();
        int first = -1;
        for (int r = 0; r < articles->rowCount(); ++r) {
            const bool match = MatchesSearch(pattern, articles->fieldValue(r, QStringLiteral("DESIG")).toString());
            grid->setRowHidden(r, !match);
            if (match && first < 0) first = r;
        }
        if (first >= 0) grid->setCurrentRowIndex(first);
        // Called by hand because the selection signal does not come when the first match has the
        // row number that was already current.
        currentChanged();
        return;
    }
    if (FilterText.isEmpty()) {
        articles->setQuery(DM()->NARDEX, kSelect + QStringLiteral(" ORDER BY DESIG"));
    } else {
        auto q = std::make_unique<fb::Query>(
            DM()->NARDEX,
            kSelect +
                QStringLiteral(" WHERE (DESIG LIKE CAST(:PATTERN AS VARCHAR(250) CHARACTER SET UTF8) "
                               "ESCAPE '\\') ORDER BY DESIG"));
        // The text is put in capitals before the query: "vis 1" asks for "VIS 1%".
        q->ParamByName(QStringLiteral("PATTERN")).AsString(likePattern(FilterText.toUpper()));
        articles->setQuery(std::move(q));
    }
    articles->open();
    if (articles->rowCount() > 0) grid->setCurrentRowIndex(0);
    currentChanged();
}

// The result stays false unless runOk reaches a successful write. Emptying a filter afterwards
// reopens the list and reloads the boxes; with no filter the article and the boxes stay as they
// are.
bool TfrmAddArt_Quick::OkAction() {
    bool written = false;
    RunAction([&] { written = runOk(); });
    // In every case: the line query refreshed, the grid focused, the filter emptied.
    if (DetailQuery) DetailQuery->refresh();
    grid->setFocus();
    if (!FilterText.isEmpty()) SetFilter(QString());
    return written;
}

// Runs its checks from the typed values through stock, cost, credit and quota to the duplicate
// question. Each refusal returns before the write, so nothing is half done; the caller's totals
// are touched last.
bool TfrmAddArt_Quick::runOk() {
    if (currentRow() < 0 || DocKind != doc::KindSale) return false;
    doc::CheckedLineTable(DetailTable);
    doc::CheckLineRight(RightObject);
    const qint64 idArt = current("ID_ART").toLongLong();
    const auto typedQuantity = CheckedNumber(edQte);
    if (!typedQuantity) return false;
    const auto typedPrice = CheckedNumber(edPrix);
    if (!typedPrice) return false;
    const Money quantity = *typedQuantity;
    const Money price = *typedPrice;
    if (!qtefields::LineAmountAllowed(quantity, price, edQte)) return false;
    const Money vat = quickMoneyOf(current("TVA"));
    const Money oil = quickMoneyOf(current("TX_HUILE"));
    const QString desig = current("DESIG").toString().trimmed();
    const QString title = QString::number(idArt) + QStringLiteral(" - ") + desig;
    // The line as the invoice counts it: with VAT and oil tax, signed.
    const Money lineTotal = doc::LineTotal(price, quantity, Money(), vat, oil) * Money(Avoir);

    // The line: the only depot, else the default one, as the dossier holds it now.
    const int depot = doc::CounterDepotOf(DM()->NARDEX);
    // Stock, of the depot the line leaves.
    if (CheckStock) {
        doc::StockQuery stock;
        stock.idArt = idArt;
        stock.idDepot = depot;
        stock.quantity = quantity;
        // The quantity goes in unsigned as typed; the direction travels apart, in the sign.
        stock.sign = Avoir == 1 ? 1 : -1;
        stock.title = title;
        if (!doc::SaleStockAllows(DM()->NARDEX, stock)) {
            edQte->setFocus();
            return false;
        }
    }
    // A price below cost is asked about, as on every road.
    if (!doc::BelowCostAllows(DM()->NARDEX, DocKind, idArt, price,
                              doc::LinePricesOfDocument(DM()->NARDEX, DetailTable, IdFact), vat)) {
        edPrix->setFocus();
        return false;
    }
    // Credit ceiling.
    doc::CreditCheck credit;
    if (!doc::CreditAllows(MP, Avoir, CreditMax, PartyBalance, lineTotal, credit)) {
        (edNbPack->isEnabled() ? static_cast<QWidget*>(edNbPack) : edQte)->setFocus();
        return false;
    }
    // Quota.
    if (Avoir == 1 && !doc::QuotaAllows(IdParty, idArt, quantity, Money(), title)) {
        edQte->setFocus();
        return false;
    }
    // Already in the invoice.
    {
        // The name joined into the SQL text is the one of the checked table entry, not the
        // caller's string, because a table name cannot be passed as a parameter.
        const doc::LineTable& t = doc::CheckedLineTable(DetailTable);
        fb::Query q(DM()->NARDEX,
                    QStringLiteral("SELECT COUNT(*) AS NB FROM ") + t.name +
                        QStringLiteral(" WHERE ID_FACT=:ID_FACT AND ID_ART=:ID_ART"));
        q.ParamByName(QStringLiteral("ID_FACT")).AsInteger(IdFact);
        q.ParamByName(QStringLiteral("ID_ART")).AsInteger(idArt);
        q.Open();
        const bool already = q.FieldByName(QStringLiteral("NB")).AsInteger() > 0;
        // Closed before the question, so the query is not left open while the box waits for an
        // answer.
        q.Close();
        if (already && MsgBox(doc::AlreadyOnInvoiceQuestion(Avoir), mtConfirmation, mbYesNo) != mrYes) {
            grid->setFocus();
            return false;
        }
    }
    doc::LineWrite w;
    w.kind = DocKind;
    w.table = DetailTable;
    w.rightObject = RightObject;
    w.idFact = IdFact;
    w.idArt = idArt;
    // Only the quantity carries the sign: 3 on a credit note is written as -3, at a positive unit
    // price.
    w.qte = quantity * Money(Avoir);
    w.pUnit = price;
    w.tva = vat;
    w.txHuile = oil;
    w.idDepot = depot;
    w.ensureDepotRow = depot > 0;
    w.columns =
        QStringLiteral("ID_FACT NUM ID_ART QTE P_UNIT TVA REMISE AVOIR CTL ID_DEPOT TX_HUILE").split(QLatin1Char(' '));
    BusyCursor busy;
    if (!doc::WriteLine(w).ok) return false;
    // Reached only after a successful write, so a refused or failed line changes neither the
    // totals nor the caller's label. DocRunningTotal takes the figure the credit check worked out
    // earlier, and only where that check applied.
    RunningTotal += lineTotal;
    if (TotalLabel) TotalLabel->setText(FormatCurrency(RunningTotal).trimmed());
    if (credit.applies) DocRunningTotal = credit.runningTotal;
    return true;
}

// Accepting and rejecting both end here, so the position is saved and the list closed either way.
void TfrmAddArt_Quick::done(int r) {
    SaveFormPosition(this);
    articles->close();
    QDialog::done(r);
}

// Escape works in two steps: with a filter it empties the filter, without one it closes the
// dialog.
void TfrmAddArt_Quick::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Escape) {
        if (!FilterText.isEmpty()) {
            SetFilter(QString());
            grid->setFocus();
        } else {
            reject();
        }
        return;
    }
    if (e->key() == Qt::Key_F10) {
        grid->setFocus();
        return;
    }
    // Swallowed so that QDialog does not press its default button; Enter's own path is in
    // eventFilter.
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) return;
    QDialog::keyPressEvent(e);
}

// Sees the keys of the grid and the three boxes before they do. Enter goes from the grid to packs
// or quantity, from there to the price, and from the price to OkAction; returning true keeps the
// key from the widget and the dialog. In the grid, printable keys extend the filter and Backspace
// shortens it by one character.
bool TfrmAddArt_Quick::eventFilter(QObject* o, QEvent* e) {
    if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        const bool enter = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
        if (o == grid) {
            if (enter) {
                (edNbPack->isEnabled() ? static_cast<QWidget*>(edNbPack) : edQte)->setFocus();
                return true;
            }
            if (k->key() == Qt::Key_Backspace) {
                if (!FilterText.isEmpty()) SetFilter(FilterText.chopped(1));
                return true;
            }
            const QString t = k->text();
            if (!t.isEmpty() && t.at(0).isPrint()) {
                SetFilter(FilterText + t);
                return true;
            }
        } else if (enter) {
            if (o == edPrix)
                OkAction();
            else
                edPrix->setFocus();
            return true;
        }
    } else if (e->type() == QEvent::FocusIn && o != grid) {
        quickPaint(static_cast<QWidget*>(o), ColorFromWin(kQuickFocusColor));
    } else if (e->type() == QEvent::FocusOut && o != grid) {
        // The application's own base colour is put back, so no colour has to be remembered per
        // box.
        quickPaint(static_cast<QWidget*>(o), QApplication::palette().color(QPalette::Base));
    }
    return QDialog::eventFilter(o, e);
}
