#pragma once
// The confirmation of the totals split out of a tax-inclusive amount: the
// program's figures (editable) beside the exact ones, a button that copies the
// exact figures over, OK and Cancel.
#include <QDialog>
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

// The figures of a tax-inclusive total t at the VAT rate (0: 19 %).
struct TtcSplit {
    Money ht, vat, exactHt, exactVat;
};
TtcSplit SplitTaxInclusive(Money t, Money defaultTva);

// The figures a tax-inclusive paper prints, to the cent, from what the dialog
// holds (or the split it proposed): the total rounded as the totals are, the HT
// and the stamp rounded, and the VAT what the total leaves, so that the printed
// parts add up to the printed total.
struct TtcPrinted {
    Money ht, vat, stamp, total;
};
TtcPrinted PrintedTaxInclusive(Money ht, Money vat, Money stamp = Money());
