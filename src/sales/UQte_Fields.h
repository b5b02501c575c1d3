#pragma once
// The entry rows the quantity dialog (TfrmQte) and the barcode entry
// (TfrmQte_Code_B) share, built the same way for both: packs and quantity,
// the unit price with its price buttons, the sale price, the VAT and the
// discount with their hide boxes, the depot and the expiry date. Each adds
// its rows to `grid` from `row` on (advanced past them) and hands the
// controls back through the references, under their object names.
#include <QDate>
#include <QString>
#include <optional>
#include "platform/Money.h"
#include "documents/LineChecks.h"
#include "documents/LineWriter.h"
#include "ui/UEditHelpers.h"

class QCheckBox;
class QColor;
class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QWidget;

namespace qtefields {

// The quantity typed on a document's line (doc::LineQuantityFormat).
NumericFormat DocumentQuantityFormat(bool negative);
// "Colis : " (the pack box and the packaging's label) and "Quantité : ".
void AddPackAndQuantity(QWidget* owner, QGridLayout* grid, int& row, QLabel*& lEmballage, QSpinBox*& edNbPack,
                        QLineEdit*& edQte);
// "Prix Unitaire : ": the editable price list, F7 (last prices), F8 (the
// customer's prices) and `extra` after them when given.
void AddPrice(QWidget* owner, QGridLayout* grid, int& row, QComboBox*& cmbPrix, QPushButton*& btnGetLastPrices,
              QPushButton*& btnPxVente, QPushButton* extra = nullptr);
// "Prix Vente : " (the purchase side's sale price).
void AddSalePrice(QWidget* owner, QGridLayout* grid, int& row, QLabel*& lPVente, QLineEdit*& edPVente);
// "T.V.A : " and "Remise % : ", each with its hide box.
void AddTvaAndRemise(QWidget* owner, QGridLayout* grid, int& row, QLabel*& lTva, QLineEdit*& edTva,
                     QCheckBox*& chkHideTva, QLabel*& lRemise, QLineEdit*& edRemise, QCheckBox*& chkHideRemise);
// "Dépôt : ".
void AddDepot(QWidget* owner, QGridLayout* grid, int& row, QLabel*& lDepot, QComboBox*& cmbDepot);
// "D.L.C : " with its calendar button.
void AddDlc(QWidget* owner, QGridLayout* grid, int& row, QLineEdit*& edDlc, QPushButton*& btnDLC);

// The price list takes as many decimals as the P_UNIT column of the line
// table keeps (doc::LinePriceFormat): a price is stored as it was typed.
void SetLinePrices(QComboBox* cmbPrix, const QString& detailTable);
// The value of the price typed in the list, read as every typed number is
// (ReadTypedNumber, the list's format); none when that is not a price.
std::optional<Money> PriceOf(const QComboBox* cmbPrix);

// A typed price: its value, or none (the price list has told, as it was
// typed, why its text is not a price; the line checks refuse it).
std::optional<Money> TypedPrice(QComboBox* cmbPrix);
// A typed VAT rate below zero is told ("La T.V.A est incorrecte !") and
// keeps the focus: false then.
bool TypedTvaValid(QLineEdit* edTva);
// Packs and quantity kept in step (`cond`, the pack size, taken as 1 when not
// above 0): the quantity of the packs typed, written into edQte and returned;
// the whole packs of the quantity typed, set into edNbPack.
Money QuantityOfPacks(QSpinBox* edNbPack, QLineEdit* edQte, Money cond);
void PacksOfQuantity(QSpinBox* edNbPack, QLineEdit* edQte, Money cond);

// The hide boxes as the user left them, kept in the dossier's INI file under
// `section` ("QTE" for the quantity dialog, "QTE_CB" for the barcode entry).
void LoadHideBoxes(const QString& section, QCheckBox* chkHideTva, QCheckBox* chkHideRemise);
void SaveHideBoxes(const QString& section, QCheckBox* chkHideTva, QCheckBox* chkHideRemise);
// Escape closes, F7 and F8 press their enabled buttons, Enter is left to the
// fields: true when `key` was one of those.
bool DialogKey(QWidget* dialog, int key, QPushButton* btnGetLastPrices, QPushButton* btnPxVente);

// ---- the checks both dialogs run on their boxes before a line is written;
// each refusal is told and puts the focus back on its box ----
// The quantity typed; none when empty, zero or below zero ("La Valeur de la
// quantité est incorrecte !": a line of nothing is never stored) or when it is no number or beyond the column's
// limit (the field's own message).
std::optional<Money> TypedQuantity(QLineEdit* edQte);
// The largest line amount (quantity × unit price) a line may carry.
inline constexpr Money kLineAmountLimit = doc::kLineAmountLimit;
// Whether quantity × price stays within kLineAmountLimit; told and `focus`
// focused when not.
bool LineAmountAllowed(Money quantity, Money price, QWidget* focus);
// The unit price typed ("Le Prix Unitaire est incorrect !"); 0 for the kinds
// whose lines carry no price.
std::optional<Money> TypedLinePrice(const QString& docKind, QComboBox* cmbPrix);
// The depot chosen in a shown depot box ("Le Dépôt concerné est manquant !");
// `idDepot` is left as it is when the box is not shown.
bool TakeChosenDepot(bool boxShown, QComboBox* cmbDepot, int& idDepot);
// A sale's stock, by depot (doc::SaleStockAllows): a shortage is told or
// asked as StockShortageAction says. Not checked for a credit note.
// `oldDepot`: the depot the old quantity was taken from (-2: the same).
// `edQte` (may be null: a road without a quantity field) takes the focus on a
// refusal.
bool SaleStockAllows(int avoir, qint64 idArt, int idDepot, Money quantity, Money oldQte, const QString& title,
                     QLineEdit* edQte, int oldDepot = -2, std::optional<Money> articleStock = std::nullopt);
// The customer's quota on a sale (not a credit note).
bool SaleQuotaAllows(int avoir, qint64 idParty, qint64 idArt, Money quantity, Money oldQte, const QString& title,
                     QLineEdit* edQte);
// The expiry date typed in an enabled date box ("La date de péremption est
// incorrecte !"); a null date when the box is disabled.
bool TypedExpiry(QLineEdit* edDlc, QDate& dlc);
// The depots, by name, into the box; their number.
int FillDepots(QComboBox* cmbDepot);

// A line as both dialogs hand it to the line writer: quantities as typed,
// the sign applied here; the quote request's lines carry no price, VAT nor
// discount; the depot's stock row follows the kinds that choose a depot; a
// purchase sets the article's sale price (and its purchase price on a new
// line with EditPurchasePrice); a sale moves the customer's quota.
struct LineEntry {
    QString kind, table, rightObject;
    bool isNew = true;
    int num = -1;
    qint64 idFact = -1, idArt = -1, idParty = -1;
    Money quantity, oldQuantity;
    int avoir = 1;
    Money price, tva, remise, txHuile, salePrice;
    QString desig;
    int idDepot = -1;
    QDate dlc;
};
doc::LineWrite LineWriteOf(const LineEntry& e);
// The entry of a new line as either dialog holds it (its fields and boxes of
// the same names), with the checked quantity, price and expiry date.
template <class Dialog>
LineEntry EntryOf(const Dialog& d, Money quantity, Money price, const QDate& dlc) {
    LineEntry e;
    e.kind = d.DocKind;
    e.table = d.DetailTable;
    e.rightObject = d.RightObject;
    e.idFact = d.IdFact;
    e.idArt = d.IdArt;
    e.idParty = d.IdParty;
    e.quantity = quantity;
    e.oldQuantity = d.OldQte;
    e.avoir = d.Avoir;
    e.price = price;
    e.tva = NumericAmount(d.edTva);
    e.remise = NumericAmount(d.edRemise);
    e.txHuile = d.TxHuile;
    e.salePrice = NumericAmount(d.edPVente);
    e.idDepot = d.IdDepot;
    e.dlc = dlc;
    return e;
}

// The buttons beside the fields, as both dialogs run them:
// F7: the last prices of the article for the party; a chosen one goes into
// the price list's text.
void ChooseLastPrice(const QString& docKind, qint64 idParty, qint64 idArt, const QString& partyName,
                     const QString& articleTitle, QComboBox* cmbPrix);
// F8: the customer's own prices, to look at.
void ShowClientPrices(QWidget* parent, qint64 idParty, const QString& partyName);
// "...": a date from the calendar into the expiry date.
void ChooseDate(QWidget* parent, QLineEdit* edDlc);
// The base colour of an edit (the focus frame, an empty or tinted field).
void PaintBase(QWidget* w, const QColor& c);

} // namespace qtefields
