#pragma once
// Barcode labels of an article: the label on label stock (TfrmRptEtiqArt) and
// the base the A4 sheet and the 45 x 35 label share. The caller hands over the
// texts of one label and the number of copies; the command line's id is an
// article, whose fields are then filled as the article window fills them.
#include "printing/URptLabel.h"

class TRptBarcodeLabel : public TRptLabel {
    Q_OBJECT
public:
    explicit TRptBarcodeLabel(QObject* owner = nullptr);
    ~TRptBarcodeLabel() override;

    QString Barcode; // the article's CODE_B
    QString Designation;
    QString PriceText; // money text, without currency

    report::Band* bdDetail = nullptr;

    // Barcode, Designation, PriceText, LabelCount; Id: an article.
    bool DocumentExists() override;
    QString CheckBeforePrint() override;

    // The symbology and data printed for Barcode.
    LabelBarcode Symbol() const { return ArticleBarcode(Barcode); }

protected:
    // Why the label size cannot print (empty when it can).
    virtual QString SizeError() const { return QString(); }
    // The price the article window hands to this label: with the oil tax or not.
    virtual bool PriceWithOilTax() const { return false; }
    // Puts the barcode element to the label's symbology; returns its width.
    double setBarcode(report::Element& cb);
    // Places the barcode of setBarcode on a band `width` wide, inside margins of
    // `margin`, with quiet zones of at least 10 modules to the label's edges on
    // both sides (narrower modules only when needed).
    static void keepQuietZones(report::Element& cb, double width, double margin);

    bool m_articleFound = true;
};

class TfrmRptEtiqArt : public TRptBarcodeLabel {
    Q_OBJECT
public:
    explicit TfrmRptEtiqArt(QObject* owner = nullptr);

protected:
    QString SizeError() const override;
    bool PriceWithOilTax() const override { return true; }
    void ReportStart() override;
};
