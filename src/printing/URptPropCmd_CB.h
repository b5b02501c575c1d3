#pragma once
// The printed order proposal (FENT_PC / FDET_PC): the company's letterhead, the
// customer's box, the number and the date, then each line's barcode number,
// designation, quantity and unit, never a price. Pages before the last carry
// the proposal's number and the page number at their foot.
#include <QImage>
#include <memory>
#include "printing/QueryRows.h"
#include "printing/RptLayout.h"

// The customer name's point size in the box: from 12 pt down until the name,
// wrapped to the box's width, fits the name area (74 high without M.F, A.I
// and R.C, 42 with one of them).
int ProposalNameFontSize(const QString& name, bool withIdentifiers);

class TfrmRptPropCmd_CB : public TRptLayout {
    Q_OBJECT
public:
    explicit TfrmRptPropCmd_CB(QObject* owner = nullptr);
    ~TfrmRptPropCmd_CB() override;

    qint64 IdFact = 0;
    QString HeaderTable = QStringLiteral("FENT_PC");
    QString DetailTable = QStringLiteral("FDET_PC");

    report::Band* pgHeader = nullptr;
    report::Band* bdTitle = nullptr;
    report::Band* DetailBand = nullptr;
    report::Band* bdSummary = nullptr;
    report::Band* pgFooter = nullptr;

    bool DocumentExists() override;

    int LineCount() const { return m_lineCount; }

private:
    void buildPageHeader();
    void buildTitle();
    void buildDetail();
    void buildSummary();
    void buildFooter();
    void reportStart();
    void titleBeforePrint(report::Band& b);
    void detailBeforePrint(report::Band& b);
    void summaryBeforePrint(report::Band& b);
    void footerBeforePrint(report::Band& b);
    void sizeRules(int height);

    std::unique_ptr<QueryRows> qEnt;
    std::unique_ptr<QueryRows> qDet;
    QImage m_logo;
    int m_lineCounter = 0;
    int m_lineCount = 0;
    int m_rowHeight = 22;
    int m_ruleHeight = 572;
};

// Registers the proposal's layout under its class name for `nardex --pdf`.
void RegisterProposalLayout();
