#pragma once
// The goods receipt note of a purchase document: every line with its article
// name and quantity, and an empty "Observations" column; numbered across pages.
#include <memory>
#include "printing/QueryRows.h"
#include "printing/RptLayout.h"

class TfrmRptBR : public TRptLayout {
    Q_OBJECT
public:
    explicit TfrmRptBR(QObject* owner = nullptr);
    ~TfrmRptBR() override;

    qint64 IdFact = 0;

    report::Band* bdEntete = nullptr; // page header
    report::Band* bdDetail = nullptr;
    report::Band* pgFooter = nullptr;

    bool DocumentExists() override;
    int LineCounter() const { return m_lineCounter; }

private:
    void RptBRBeforePrint();
    void bdEnteteBeforePrint(report::Band& b);
    void bdDetailBeforePrint(report::Band& b);

    std::unique_ptr<QueryRows> qEnt;
    int m_lineCounter = 0;
};
