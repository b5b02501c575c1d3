#pragma once
// The returnable-packaging note "Bons de Consigne - Rendue" (A5): the note of a
// customer (Side "C") or of a supplier (any other Side), its party and the
// packaging returned.
#include <memory>
#include "printing/QueryRows.h"
#include "printing/RptLayout.h"

class TfrmRptBonEmbCL : public TRptLayout {
    Q_OBJECT
public:
    explicit TfrmRptBonEmbCL(QObject* owner = nullptr);
    ~TfrmRptBonEmbCL() override;

    QString Side = QStringLiteral("C");
    qint64 IdFact = 0;

    report::Band* bdTitle = nullptr;
    report::Band* bdDetail = nullptr;
    report::Band* bdSummary = nullptr;

    // Side, IdFact (or the command line's Id).
    bool DocumentExists() override;

    bool CustomerSide() const { return Side.trimmed() == QLatin1String("C"); }

private:
    void RptBonEmbCLBeforePrint();
    QString headerSql() const;

    std::unique_ptr<QueryRows> qEnt;
    std::unique_ptr<QueryRows> qDet;
};
