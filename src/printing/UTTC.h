#pragma once
// The confirmation of the totals split out of a tax-inclusive amount: the
// program's figures (editable) beside the exact ones, a button that copies the
// exact figures over, OK and Cancel.
#include <QDialog>
#include <optional>
#include "platform/Money.h"

class QLineEdit;
class QPushButton;

class TfrmTTC : public QDialog {
    Q_OBJECT
public:
    explicit TfrmTTC(QWidget* parent = nullptr);

    QLineEdit* edTotHt;
    QLineEdit* edTotTva;
    QLineEdit* edTotTmb;
    QLineEdit* edTotTTC;
    QLineEdit* edTotHT_Arr;
    QLineEdit* edTotTva_Arr;
    QPushButton* btnOk;
    QPushButton* BitBtn2; // Cancel
    QPushButton* BitBtn1; // copies the exact figures

    static Money value(QLineEdit* e);
    static void setValue(QLineEdit* e, Money v, int decimals = 2);

    void edTotTmbChange();
    void BitBtn1Click();
};


// The figures a tax-inclusive paper prints, to the cent, from what the dialog
// holds (or the split it proposed): the total rounded as the totals are, the HT
// and the stamp rounded, and the VAT what the total leaves, so that the printed
// parts add up to the printed total.
struct TtcPrinted {
    Money ht, vat, stamp, total;
};
TtcPrinted PrintedTaxInclusive(Money ht, Money vat, Money stamp = Money());

// The tax-inclusive papers' figures: the document's own net pre-tax amount,
// VAT and stamp duty as its header holds them (its lines counted by the sales
// lines' one rule, a counter sale's tax-inclusive prices included), so that
// the paper's total to pay is the document's.
struct TtcFigures {
    Money ht, vat, stamp;
    Money total() const { return ht + vat + stamp; }
};
// The figures of the document `idFact` of `headerTable` (FENT, FENT_L,
// FENT_P ...): MTHT less MTREMISE, MTTVA and MTTMB, each where the table has
// it; zeros for a document that is not found.
TtcFigures DocumentTtcFigures(const QString& headerTable, qint64 idFact);
// Shows TfrmTTC over the figures (the stamp duty read-only unless
// `stampEditable`) and gives what it holds after OK, the figures unchanged
// after Cancel; then to the cent, their parts adding up to their total.
TtcFigures ConfirmTtcFigures(const TtcFigures& figures, bool stampEditable);
// The figures to the cent as ConfirmTtcFigures gives them, without the dialog.
TtcFigures PrintedTtcFigures(const TtcFigures& figures);
