#pragma once
// What every label layout shares: label stock as one page per label (a custom
// page as large as the label, 1 mm margins, one column), A4 sheets in columns
// filled across then down, copies of a label through the "more data?"
// callback, the barcode symbology of article codes, the checks made before the
// first page, and the settings of the labels.
//
// A label that cannot print (a code zint refuses, a label size that leaves no
// column or no band) stops the generation before its first page with a French
// sentence: the preview shows it in place of the pages, the command line
// writes it and no file. Callers may ask CheckBeforePrint() first.
#include <QFont>
#include <QHash>
#include <QString>
#include <memory>
#include <stdexcept>
#include "printing/RptLayout.h"
#include "report/Barcode.h"

// The generation of a label stopped before its first page.
class LabelError : public std::runtime_error {
public:
    explicit LabelError(const QString& message) : std::runtime_error(message.toStdString()) {}
};

// An article code on a label: 13 digits print as EAN-13 (its check digit
// checked); any other code of fewer than 14 characters (a shop's own 7-digit
// code, a code with letters) as Code 128, which holds it as it is, so that the
// label scans back to the article's code; longer ones as EAN-128 in code set C
// with the code from its second character on. The code is trimmed first.
struct LabelBarcode {
    report::BarcodeKind kind = report::BarcodeKind::Ean13;
    QString data;
};
LabelBarcode ArticleBarcode(const QString& code);
// Why a code of 13 digits is not an EAN-13 (its check digit, in French); empty
// for any other code and for a right check digit.
QString Ean13CheckDigitError(const QString& code);

// Label stock whose content area (the page less 1 mm margins) holds a band of
// height (label height - bandLessMm): the French sentence when the size leaves
// no room, empty when it prints.
QString LabelStockSizeError(double widthMm, double heightMm, double bandLessMm = 2.5);

// The fields a label takes from an article, as the article window hands them over.
struct ArticleLabelData {
    bool found = false;
    QString barcode, designation;
    QString priceWithOilTax; // selling price with VAT and oil tax, cut to 2 decimals, as money text
    QString priceWithoutOilTax; // the same without the oil tax
};
ArticleLabelData LoadArticleLabel(qint64 idArt);

// A setting of [INSTALLATION] in the program's NARDEX.INI (empty by default).
QString InstallationText(const QString& key);

// Wrapped-text fitting for labels. Texts are measured word by word with the
// report layer's 96-dpi metrics and every word's width is kept: the fitting
// loops try several sizes of thousands of designations made of a few hundred
// words. Lines break between words as the report layer's wrapping does (a word
// wider than the box breaks inside itself, its last piece starting a line).
class TextFitter {
public:
    // Height of the text wrapped to width with the font (as ReportTextHeight).
    double wrappedHeight(const QFont& font, const QString& text, double width);
    // Lines of a single-line text cut into boxes of width, rounded up, times the
    // line height: the estimate the label designs use.
    double estimatedHeight(const QFont& font, const QString& text, double width);
    // Lines of the text wrapped to width.
    int wrappedLines(const QFont& font, const QString& text, double width);

private:
    struct FontData {
        double space = 0, firstLine = 0, nextLine = 0, lineHeight = 0;
        QHash<QString, double> words;
    };
    FontData& data(const QFont& font);
    double wordWidth(FontData& d, const QFont& font, const QString& word);
    QHash<QString, FontData> m_fonts; // by font key
};

class TRptLabel : public TRptLayout {
    Q_OBJECT
public:
    explicit TRptLabel(QObject* owner = nullptr);
    ~TRptLabel() override;

    int LabelCount = 1; // copies of a caller-text label

    // Why the label cannot print (French), empty when it can. Runs again at the
    // start of every generation.
    virtual QString CheckBeforePrint() { return QString(); }

    // Copies printed so far in the running generation.
    int CopiesPrinted() const { return m_copy; }

protected:
    // The layout's report start (after the check and the reset of the copy counter).
    virtual void ReportStart() {}
    // Caller-text labels: the detail band prints LabelCount times (copies > 0).
    void printCopies(report::Band* detail, const std::function<int()>& copies);
    // A custom page as large as the label, 1 mm margins, one column.
    void useLabelStock(double widthMm, double heightMm);

    int m_copy = 0;
};

// Shelf labels: one label per article row, the rows being those the caller
// hands over (a row source with CODE_B, DESIG, REF, P_VENTE), the article
// basket (Basket), an ordered list of article ids (Ids) or one article (Id).
class TRptShelfLabels : public TRptLabel {
    Q_OBJECT
public:
    explicit TRptShelfLabels(QObject* owner = nullptr);
    ~TRptShelfLabels() override;

    report::RowSource* Rows = nullptr; // the caller's rows, printed in their order
    bool Basket = false; // the basket query
    QList<qint64> Ids; // these articles, in this order

    bool DocumentExists() override;

    // The basket query.
    static QString BasketSql();

protected:
    report::RowSource& rows();
    QString field(const QString& name) const;
    Money price() const;
    void bindRows();

    TextFitter m_fit;

private:
    std::unique_ptr<report::RowSource> m_loaded; // the basket's or the ids' rows
    report::RowSource* m_bound = nullptr;
};

// The shelf price: "### ### ##0.00", trimmed.
QString ShelfPriceText(Money price);
