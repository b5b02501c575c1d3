#pragma once
// One label with a customer's name, centred on label stock.
#include "printing/URptLabel.h"

class TfrmRptEtiqNomClt : public TRptLabel {
    Q_OBJECT
public:
    explicit TfrmRptEtiqNomClt(QObject* owner = nullptr);

    QString ClientName;

    report::Band* bdDetail = nullptr;

    // ClientName; the command line's Id: a customer, whose NOM is printed.
    bool DocumentExists() override { return m_found; }
    QString CheckBeforePrint() override;

protected:
    void ReportStart() override;

private:
    bool m_found = true;
};
