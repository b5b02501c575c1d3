/*
 * Builds the entry rows of a document line, reads and checks what was typed in them, and turns the
 * accepted values into the record to be written. The Add functions create widgets under the given
 * owner, hand them back through pointer references and advance the caller's grid row, so rows
 * appear in call order. A numeric field gets its format when it is created, and the readers fetch
 * that same format back from the widget, so build and read must stay paired. Nothing is remembered
 * here between calls: the calling dialog holds the widgets and the values.
 */
#include "sales/UQte_Fields.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <algorithm>

#include "core/UCalendar.h"
#include "core/UDM.h"
#include "core/UStartup.h"
#include "core/WorkingContext.h"
#include "fb/Query.h"
#include "masterdata/UPvClient_Det.h"
#include "platform/Format.h"
#include "platform/IniFile.h"
#include "documents/DocKinds.h"
#include "sales/LastPriceHook.h"
#include "documents/LineChecks.h"
#include "ui/DateField.h"
#include "ui/Modal.h"
#include "ui/UEditHelpers.h"
#include "ui/UFormHelpers.h"
#include "ui/UMsgBox.h"

namespace qtefields {

namespace {

QLabel* label(QWidget* owner, const QString& text, const char* name) {
    auto* l = new QLabel(text, owner);
    l->setObjectName(QLatin1String(name));
    return l;
}

// A caption, then an edit and an optional box beside it.
void addRow(QGridLayout* grid, int& row, QLabel* caption, QWidget* field, QWidget* beside = nullptr) {
    grid->addWidget(caption, row, 0);
    grid->addWidget(field, row, 1);
    // Column 2 stays free when there is no box beside the field; the price row spreads over it.
    if (beside) grid->addWidget(beside, row, 2);
    ++row;
}

QCheckBox* hideBox(QWidget* owner, const QString& text, const char* name) {
    auto* c = new QCheckBox(text, owner);
    c->setObjectName(QLatin1String(name));
    return c;
}

} // namespace

NumericFormat DocumentQuantityFormat(bool negative) { return doc::LineQuantityFormat(negative); }

void AddPackAndQuantity(QWidget* owner, QGridLayout* grid, int& row, QLabel*& lEmballage, QSpinBox*& edNbPack,
                        QLineEdit*& edQte) {
    lEmballage = label(owner, QString(), "lEmballage");
    edNbPack = new QSpinBox(owner);
    edNbPack->setObjectName(QStringLiteral("edNbPack"));
    // QSpinBox clamps setValue to this range, so PacksOfQuantity shows 0 packs for a negative
    // quantity and 999999 at most.
    edNbPack->setRange(0, 999999);
    addRow(grid, row, label(owner, QStringLiteral("Colis : "), "lNbPack"), edNbPack, lEmballage);
    // a negative quantity is told by the line checks
    edQte = NumericEdit(owner, "edQte", DocumentQuantityFormat(true));
    addRow(grid, row, label(owner, QStringLiteral("Quantité : "), "lQte"), edQte);
}

void AddPrice(QWidget* owner, QGridLayout* grid, int& row, QComboBox*& cmbPrix, QPushButton*& btnGetLastPrices,
              QPushButton*& btnPxVente, QPushButton* extra) {
    cmbPrix = new QComboBox(owner);
    cmbPrix->setObjectName(QStringLiteral("cmbPrix"));
    // Editable, so a price outside the list can be typed. NoInsert keeps Enter from adding that
    // text to the list as a new choice.
    cmbPrix->setEditable(true);
    cmbPrix->setInsertPolicy(QComboBox::NoInsert);
    // The dialog sets the decimals of its line table's prices once it knows it (SetLinePrices).
    NumericCombo(cmbPrix, PriceFormat(QStringLiteral("Prix Unitaire"), 2));
    btnGetLastPrices = FormButton(owner, "btnGetLastPrices", QStringLiteral("F7"));
    btnGetLastPrices->setToolTip(QStringLiteral("Afficher les derniers prix appliqués à cet article (F7)"));
    btnPxVente = FormButton(owner, "btnPxVente", QStringLiteral("F8"));
    btnPxVente->setToolTip(QStringLiteral("Afficher les prix de vente du client (F8)"));
    // The function keys reach these buttons: Enter and Tab go from the
    // quantity to the price, never onto a button (a price typed next would
    // be lost).
    for (QPushButton* b : {btnGetLastPrices, btnPxVente, extra})
        if (b) b->setFocusPolicy(Qt::NoFocus);
    auto* priceRow = new QHBoxLayout;
    priceRow->addWidget(cmbPrix, 1);
    priceRow->addWidget(btnGetLastPrices);
    priceRow->addWidget(btnPxVente);
    if (extra) priceRow->addWidget(extra);
    grid->addWidget(label(owner, QStringLiteral("Prix Unitaire : "), "lPrix"), row, 0);
    // The price and its buttons share one layout over columns 1 and 2. The caption above must be
    // placed first, because row moves on here.
    grid->addLayout(priceRow, row++, 1, 1, 2);
}

void AddSalePrice(QWidget* owner, QGridLayout* grid, int& row, QLabel*& lPVente, QLineEdit*& edPVente) {
    lPVente = label(owner, QStringLiteral("Prix Vente : "), "lPVente");
    NumericFormat sale = PriceFormat(QStringLiteral("Prix Vente"));
    sale.negative = true; // a negative sale price is told by the purchase checks
    edPVente = NumericEdit(owner, "edPVente", sale);
    addRow(grid, row, lPVente, edPVente);
}

void AddTvaAndRemise(QWidget* owner, QGridLayout* grid, int& row, QLabel*& lTva, QLineEdit*& edTva,
                     QCheckBox*& chkHideTva, QLabel*& lRemise, QLineEdit*& edRemise, QCheckBox*& chkHideRemise) {
    lTva = label(owner, QStringLiteral("T.V.A : "), "lTva");
    NumericFormat tva = RateFormat(QStringLiteral("T.V.A"));
    tva.negative = true; // told by TypedTvaValid
    edTva = NumericEdit(owner, "edTva", tva);
    chkHideTva = hideBox(owner, QStringLiteral("Cacher la TVA"), "chkHideTva");
    addRow(grid, row, lTva, edTva, chkHideTva);
    lRemise = label(owner, QStringLiteral("Remise % : "), "lRemise");
    edRemise = NumericEdit(owner, "edRemise", RateFormat(QStringLiteral("Remise %")));
    chkHideRemise = hideBox(owner, QStringLiteral("Cacher la Remise"), "chkHideRemise");
    addRow(grid, row, lRemise, edRemise, chkHideRemise);
}

void AddDepot(QWidget* owner, QGridLayout* grid, int& row, QLabel*& lDepot, QComboBox*& cmbDepot) {
    lDepot = label(owner, QStringLiteral("Dépôt : "), "lDepot");
    cmbDepot = new QComboBox(owner);
    cmbDepot->setObjectName(QStringLiteral("cmbDepot"));
    addRow(grid, row, lDepot, cmbDepot);
}

void AddDlc(QWidget* owner, QGridLayout* grid, int& row, QLineEdit*& edDlc, QPushButton*& btnDLC) {
    edDlc = new QLineEdit(owner);
    edDlc->setObjectName(QStringLiteral("edDlc"));
    // The mask takes digits only, around fixed slashes. Blank positions are left out of text(), so
    // an untouched field reads "//" and not an empty string; TypedExpiry relies on this.
    edDlc->setInputMask(QStringLiteral("99/99/9999;_"));
    btnDLC = FormButton(owner, "btnDLC", QStringLiteral("..."));
    auto* dlcRow = new QHBoxLayout;
    dlcRow->addWidget(edDlc);
    dlcRow->addWidget(btnDLC);
    grid->addWidget(label(owner, QStringLiteral("D.L.C : "), "lDlc"), row, 0);
    grid->addLayout(dlcRow, row++, 1);
}

// A name that is not a line table changes nothing, and the box keeps the two decimals given by
// AddPrice.
void SetLinePrices(QComboBox* cmbPrix, const QString& detailTable) {
    if (doc::IsLineTable(detailTable)) SetNumericFormat(cmbPrix, doc::LinePriceFormat(detailTable));
}

// Reads the edit text and not the selected item, so a typed price counts as much as a chosen one.
// Shows no message.
std::optional<Money> PriceOf(const QComboBox* cmbPrix) {
    return ReadTypedNumber(cmbPrix->currentText(), NumericFormatOf(cmbPrix)).value;
}

std::optional<Money> TypedPrice(QComboBox* cmbPrix) {
    // The price list tells a text that is no price as it is typed (NumericCombo)
    // and the line checks refuse it; here it only gives no price.
    return PriceOf(cmbPrix);
}

bool TypedTvaValid(QLineEdit* edTva) {
    const TypedNumber t = ReadTypedNumber(edTva->text(), NumericFormatOf(edTva));
    // An empty field gives no value, counts as the default amount and passes; only a number below
    // zero is refused, so 0 is a valid rate.
    if (!(t.value.value_or(Money()) < Money(0))) return true;
    ErrorBox(QStringLiteral("La T.V.A est incorrecte !"));
    edTva->setFocus();
    return false;
}

namespace {
// A pack size of zero or less counts as 1. This keeps the division in PacksOfQuantity defined and
// lets 3 packs give a quantity of 3 instead of 0.
Money packSize(Money cond) { return cond > Money(0) ? cond : Money(1); }
} // namespace

// Packs drive the quantity: 3 packs of 12 write 36 in the field and return 36. The text is written
// with the configured number of decimals, held between 0 and 4, while the returned amount is the
// product itself.
Money QuantityOfPacks(QSpinBox* edNbPack, QLineEdit* edQte, Money cond) {
    const Money q = Money(edNbPack->value()) * packSize(cond);
    edQte->setText(q.toString(std::clamp(WC().AmountDecimals, 0, 4)));
    return q;
}

// The quantity drives the packs, keeping whole packs only: 30 in packs of 12 is 2.5 and shows 2.
// setValue emits valueChanged when the number changes, so a handler that calls QuantityOfPacks
// must be held off meanwhile, or the typed 30 would be rewritten as 24.
void PacksOfQuantity(QSpinBox* edNbPack, QLineEdit* edQte, Money cond) {
    edNbPack->setValue(int((NumericAmount(edQte) / packSize(cond)).integerPart()));
}

// Gives a quantity strictly above zero, or nothing after a message. A refused text shows its own
// reason; an empty field, zero or a negative number shares the general message. The text is then
// selected so that the next typing replaces it.
std::optional<Money> TypedQuantity(QLineEdit* edQte) {
    const TypedNumber t = ReadTypedNumber(edQte->text(), NumericFormatOf(edQte));
    if (t.refused()) {
        ErrorBox(t.refusal);
    } else if (t.value && *t.value > Money(0)) {
        return *t.value;
    } else {
        ErrorBox(QStringLiteral("La Valeur de la quantité est incorrecte !"));
    }
    edQte->setFocus();
    edQte->selectAll();
    return std::nullopt;
}

std::optional<Money> TypedLinePrice(const QString& docKind, QComboBox* cmbPrix) {
    // These two kinds take no price from the box, so whatever it holds is neither read nor
    // refused.
    if (docKind == doc::KindQuoteRequest || docKind == doc::KindOrderProposal) return Money();
    const QString text = cmbPrix->currentText();
    const TypedNumber t = ReadTypedNumber(text, NumericFormatOf(cmbPrix));
    if (t.value) return t.value;
    // Letters or an empty price keep the dialog's own message; a grouping, a
    // "-0", more decimals than the column keeps or a price beyond its limit
    // say what is wrong.
    const bool plain = t.empty() || (!t.tooLarge && !NumericRefusal(text, PriceFormat(QString(), 4)).isEmpty());
    // The text is tried again with four decimals to choose the message. Three decimals in a
    // two-decimal column pass that second try, so the specific refusal is shown; letters fail both
    // and get the general message. A price that is too large keeps its specific refusal.
    InfoBox(plain ? QStringLiteral("Le Prix Unitaire est incorrect !") : t.refusal);
    cmbPrix->setFocus();
    return std::nullopt;
}

// Quantity and price are judged together, so call this once both have been read. The focus widget
// may be null; the message is still shown.
bool LineAmountAllowed(Money quantity, Money price, QWidget* focus) {
    if (doc::LineAmountWithinLimit(quantity, price)) return true;
    ErrorBox(doc::LineAmountLimitMessage());
    if (focus) focus->setFocus();
    return false;
}

bool TakeChosenDepot(bool boxShown, QComboBox* cmbDepot, int& idDepot) {
    // With the box hidden, idDepot keeps the value the caller already set. It is also left
    // untouched on refusal.
    if (!boxShown) return true;
    const QVariant d = cmbDepot->currentData();
    // Refuses an empty list, an item without data and an item whose data is -1, the value that
    // stands for no depot.
    if (cmbDepot->currentIndex() < 0 || !d.isValid() || d.toInt() == -1) {
        InfoBox(QStringLiteral("Le Dépôt concerné est manquant !"));
        cmbDepot->setFocus();
        return false;
    }
    idDepot = d.toInt();
    return true;
}

bool SaleStockAllows(int avoir, qint64 idArt, int idDepot, Money quantity, Money oldQte, const QString& title,
                     QLineEdit* edQte, int oldDepot, std::optional<Money> articleStock) {
    doc::StockQuery s;
    s.articleStock = articleStock;
    s.idArt = idArt;
    s.idDepot = idDepot;
    s.quantity = quantity;
    s.oldQuantity = oldQte;
    s.oldDepot = oldDepot;
    // Only the direction is passed on: 1 stays 1 and any other value becomes -1. LineWriteOf, by
    // contrast, multiplies by the value as given.
    s.sign = avoir == 1 ? 1 : -1;
    s.title = title;
    if (doc::SaleStockAllows(DM()->NARDEX, s)) return true;
    if (edQte) edQte->setFocus();
    return false;
}

bool SaleQuotaAllows(int avoir, qint64 idParty, qint64 idArt, Money quantity, Money oldQte, const QString& title,
                     QLineEdit* edQte) {
    // The quota is consulted only when avoir is 1; otherwise the line passes at once. Unlike in
    // SaleStockAllows, edQte must not be null here.
    if (avoir != 1 || doc::QuotaAllows(idParty, idArt, quantity, oldQte, title)) return true;
    edQte->setFocus();
    return false;
}

bool TypedExpiry(QLineEdit* edDlc, QDate& dlc) {
    // Cleared first, so a disabled field succeeds with a null date and a failure never leaves an
    // earlier date behind. Callers must accept a null date together with true.
    dlc = QDate();
    if (!edDlc->isEnabled()) return true;
    // The field's mask shows its separators even while no digit is typed.
    if (edDlc->text().remove(QLatin1Char('/')).trimmed().isEmpty()) {
        InfoBox(QStringLiteral("La date de péremption est incorrecte !"));
        edDlc->setFocus();
        return false;
    }
    const auto typed = CheckedDate(edDlc);
    if (!typed) return false;
    dlc = *typed;
    return true;
}

// Each item carries its depot id as data, which TakeChosenDepot reads back. Qt makes the first
// item added to an empty box current, so a default depot has to be selected after this call.
int FillDepots(QComboBox* cmbDepot) {
    cmbDepot->clear();
    fb::Query q(DM()->NARDEX, QStringLiteral("SELECT * FROM FDEPOT ORDER BY LIBELLE"));
    for (q.Open(); !q.Eof(); q.Next())
        cmbDepot->addItem(q.FieldByName(QStringLiteral("LIBELLE")).AsString().trimmed(),
                          int(q.FieldByName(QStringLiteral("ID_DEPOT")).AsInteger()));
    return cmbDepot->count();
}

doc::LineWrite LineWriteOf(const LineEntry& e) {
    doc::LineWrite w;
    w.kind = e.kind;
    w.table = e.table;
    w.rightObject = e.rightObject;
    w.isNew = e.isNew;
    w.num = e.num;
    w.idFact = e.idFact;
    w.idArt = e.idArt;
    // The entry holds the quantity as typed and the record holds it signed: 5 with avoir -1 is
    // written as -5.
    w.qte = e.quantity * Money(e.avoir);
    // A quote request is written with no price, tax or discount, whatever the entry still holds.
    const bool request = e.kind == doc::KindQuoteRequest;
    w.pUnit = request ? Money() : e.price;
    w.tva = request ? Money() : e.tva;
    w.remise = request ? Money() : e.remise;
    w.txHuile = e.txHuile;
    w.desig = e.desig;
    w.idDepot = e.idDepot;
    w.dlc = e.dlc;
    // The stock row is asked for only when this kind of document chooses a depot and one is really
    // set; -1 and 0 do not count.
    w.ensureDepotRow = doc::ChoosesDepot(e.kind) && e.idDepot > 0;
    if (e.kind == doc::KindPurchase) {
        w.salePrice = e.salePrice;
        // Set only for a new purchase line with the option on. Editing an existing line therefore
        // leaves this field of the record as it was constructed.
        if (e.isNew && WC().EditPurchasePrice) w.purchasePrice = e.price;
    }
    return w;
}

// The section keeps one dialog's choices apart from another's. Both boxes start unchecked when
// nothing is stored, and the two key names must match those in SaveHideBoxes.
void LoadHideBoxes(const QString& section, QCheckBox* chkHideTva, QCheckBox* chkHideRemise) {
    const IniFile ini(DossierIniFile());
    chkHideTva->setChecked(ini.ReadBool(section, QStringLiteral("TVA"), false));
    chkHideRemise->setChecked(ini.ReadBool(section, QStringLiteral("REMISE"), false));
}

void SaveHideBoxes(const QString& section, QCheckBox* chkHideTva, QCheckBox* chkHideRemise) {
    IniFile ini(DossierIniFile());
    ini.WriteBool(section, QStringLiteral("TVA"), chkHideTva->isChecked());
    ini.WriteBool(section, QStringLiteral("REMISE"), chkHideRemise->isChecked());
}

// Returns true when the key is dealt with, and the caller should then not pass it on. F7 and F8
// count as dealt with even while their button is disabled.
bool DialogKey(QWidget* dialog, int key, QPushButton* btnGetLastPrices, QPushButton* btnPxVente) {
    switch (key) {
    case Qt::Key_Escape:
        if (auto* d = qobject_cast<QDialog*>(dialog)) d->reject();
        return true;
    case Qt::Key_F7:
        if (btnGetLastPrices->isEnabled()) btnGetLastPrices->click();
        return true;
    case Qt::Key_F8:
        if (btnPxVente->isEnabled()) btnPxVente->click();
        return true;
    case Qt::Key_Return:
    // Swallowed, because QDialog's own handling of Enter would click the default button.
    case Qt::Key_Enter: return true;
    default: return false;
    }
}

void ChooseLastPrice(const QString& docKind, qint64 idParty, qint64 idArt, const QString& partyName,
                     const QString& articleTitle, QComboBox* cmbPrix) {
    LastPriceRequest r;
    r.side = doc::LastPriceSide(docKind);
    r.idParty = idParty;
    r.idArt = idArt;
    r.partyName = partyName;
    r.articleTitle = articleTitle;
    // The price box changes only if a price was chosen. setEditText needs the editable box made by
    // AddPrice and leaves the selected list item as it is.
    if (OpenLastPrices(r)) cmbPrix->setEditText(FormatCurrency(r.price).trimmed());
}

void ShowClientPrices(QWidget* parent, qint64 idParty, const QString& partyName) {
    TfrmPvClient_Det w(parent);
    w.IdClient = int(idParty);
    w.ClientName = partyName;
    ShowModal(&w);
}

void ChooseDate(QWidget* parent, QLineEdit* edDlc) {
    TfrmCalendar w(parent);
    // Closing the calendar without accepting keeps the date already typed.
    if (ShowModal(&w) == QDialog::Accepted) edDlc->setText(FormatDate(w.myCalend->selectedDate()));
}

// Changes the background role alone, on a copy of the widget's palette, so its other colours stay.
// A null widget is allowed.
void PaintBase(QWidget* w, const QColor& c) {
    if (!w) return;
    QPalette p = w->palette();
    p.setColor(QPalette::Base, c);
    w->setPalette(p);
}

} // namespace qtefields
