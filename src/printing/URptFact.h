#pragma once
// The A4 sales invoice and credit note: letterhead, document box, client block,
// lines with the frame fill and the carry-forward, totals, VAT breakdown and the
// amount in words.
#include <QImage>
#include <memory>
#include <vector>
#include "documents/DocTotals.h"
#include "printing/DocBlocks.h"
#include "printing/QueryRows.h"
#include "printing/RptLayout.h"

class TfrmRptFact : public TRptLayout {
    Q_OBJECT
public:
    explicit TfrmRptFact(QObject* owner = nullptr);
    ~TfrmRptFact() override;

    qint64 IdFact = 0;
    QString HeaderTable = QStringLiteral("FENT");
    QString DetailTable = QStringLiteral("FDET");

    report::Band* QRBand1; // page header
    report::Band* bdTitle;
    report::Band* DetailBand;
    report::Band* bdSummary;
    report::Band* pgFooter;

    bool DocumentExists() override;

    // running state of a generation (read by tests)
    int LineCounter() const { return m_lineCounter; }
    int RowHeight() const { return m_rowHeight; }
    double FrameHeight() const { return m_frameHeight; }
    const VatTable& Vat() const { return m_vat; }

private:
    void buildPageHeader();
    void buildTitle();
    void buildDetail();
    void buildSummary();
    void buildPageFooter();
    void rptFactBeforePrint();
    void bdTitleBeforePrint(report::Band& b);
    void DetailBandBeforePrint(report::Band& b);
    void pgFooterBeforePrint(report::Band& b);
    void bdSummaryBeforePrint(report::Band& b);
    void clipFrameAtSummary(report::ReportPages& pages);
    void sizeRules(double height);
    void checkTables() const;
    // What the current article line prints as its amount.
    Money lineAmount() const;
    void printVatRows(report::Band& s);

    std::unique_ptr<QueryRows> qEnt;
    std::unique_ptr<QueryRows> qDet;
    ClientData m_client;
    QImage m_logo;
    bool m_packColumn = false;
    int m_lineCounter = 0;
    int m_rowHeight = 22;
    double m_frameHeight = 0;
    VatTable m_vat;
    // The prices the lines hold (a counter sale's are tax-inclusive: the lines
    // print their tax-inclusive amounts, the VAT table the rule's split).
    LinePrices m_prices = LinePrices::PreTax;
    // The road invoice's copy (FENT_XT): its lines as its window counts them,
    // and the amount each prints, so that they add up to the copy's totals.
    bool m_road = false;
    std::vector<ReRatedLine> m_roadLines;
    std::vector<Money> m_roadAmounts;
    Money m_oilTax;
    Money m_subTotal; // the printed line amounts since the last sub-total line
    Money m_printedLines; // what the article lines printed in their amount column
    Money m_weight;
    QString m_headerLeftText;
};
