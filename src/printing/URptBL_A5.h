#pragma once
// The A5 delivery note built from the caller's fields: article lines only, the
// totals question asked once in the prepare step.
#include <QDate>
#include <QTime>
#include <optional>
#include "documents/SalesLine.h"
#include "printing/QueryRows.h"
#include "printing/RptLayout.h"

class TfrmRptBL_A5 : public TRptLayout {
    Q_OBJECT
public:
    explicit TfrmRptBL_A5(QObject* owner = nullptr);
    ~TfrmRptBL_A5() override;

    qint64 IdFact = 0;
    // Fields of the header; those the caller does not hand over are read from FENT.
    std::optional<QString> NoFact;
    std::optional<QDate> DFact;
    std::optional<QTime> HFact;
    std::optional<qint64> IdClient;
    std::optional<QString> ClientName;
    std::optional<Money> MtHT, MtTVA, MtRemise, MtTmb, MtTH;
    std::optional<bool> PrintTotals;

    bool DocumentExists() override;
    int RowHeight() const { return m_rowHeight; }

    report::Band* bdTitle;
    report::Band* DetailBand;
    report::Band* bdSummary;
    report::Band* pgFooter;

private:
    void fillFromDocument();
    void buildTitle();
    void titleBeforePrint(report::Band& b);
    void buildDetail();
    void detailBeforePrint(report::Band& b);
    void buildSummary();
    void summaryBeforePrint(report::Band& s);
    void reportStart();
    std::unique_ptr<QueryRows> qDet;
    int m_rowHeight = 20;
    int m_lineCounter = 0;
    Money m_lineSum; // what the lines printed in their amount column
    int m_creditSign = 0; // a credit note (see ToPayOnPaper)
    LinePrices m_prices = LinePrices::PreTax; // a counter sale's lines hold tax-inclusive prices
    // what its pre-tax lines printed with their VAT lack of its amount (TaxInclusiveRounding)
    Money m_rounding;
    bool m_pack = false;
};
