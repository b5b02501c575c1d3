#pragma once
// The customer order form (FENT_C_CLT / FDET_C_CLT): the customer's letterhead,
// the company in the "Fournisseur" box, the number and the date, and the
// ordered articles with their quantities, never a price. Filled (1) prints the
// order's number, date and lines; empty (0) the same form without them, for
// the customer to fill in.
#include <QImage>
#include <memory>
#include "printing/QueryRows.h"
#include "printing/RptLayout.h"

// The column rules' height and the rows' height for an order of n lines.
struct OrderFormFit {
    int ruleHeight;
    int rowHeight;
};
OrderFormFit OrderFormFitFor(int lineCount);

class TfrmRptBC_Client : public TRptLayout {
    Q_OBJECT
public:
    explicit TfrmRptBC_Client(QObject* owner = nullptr);
    ~TfrmRptBC_Client() override;

    qint64 IdFact = 0;
    int Filled = 1; // 1 the filled form, 0 the empty one

    report::Band* bdTitle = nullptr;
    report::Band* DetailBand = nullptr;
    report::Band* bdSummary = nullptr;
    report::Band* pgFooter = nullptr;

    bool DocumentExists() override;

    int LineCounter() const { return m_lineCounter; }
    int RowHeight() const { return m_rowHeight; }
    int RuleHeight() const { return m_ruleHeight; }
    int LineCount() const { return m_lineCount; }

private:
    void buildTitle();
    void buildDetail();
    void buildSummary();
    void buildFooter();
    void reportStart();
    void titleBeforePrint(report::Band& b);
    void detailBeforePrint(report::Band& b);
    void summaryBeforePrint(report::Band& b);
    void footerBeforePrint(bool& print);
    void sizeRules(int height);

    std::unique_ptr<QueryRows> qEnt;
    std::unique_ptr<QueryRows> qDet;
    QImage m_logo;
    struct Customer {
        bool found = false;
        QString name, activity, rc, mf, ai, address, phone;
    } m_customer;
    int m_lineCounter = 0;
    int m_lineCount = 0;
    int m_rowHeight = 22;
    int m_ruleHeight = 572;
};

// Registers the order form under its class name for `nardex --pdf`.
void RegisterOrderFormLayout();
