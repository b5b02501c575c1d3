#pragma once
// The batch label: batch number, manufacture and expiry dates on label stock,
// LabelCount copies.
#include "printing/URptLabel.h"

class TfrmRptEtiq_Lot : public TRptLabel {
    Q_OBJECT
public:
    explicit TfrmRptEtiq_Lot(QObject* owner = nullptr);

    QString BatchNumber;
    QString ManufactureDate; // "DD/MM/YYYY"
    QString ExpiryDate;

    report::Band* bdDetail = nullptr;

    // BatchNumber, ManufactureDate, ExpiryDate, LabelCount; the command line's
    // Id is not used (the batch window prints what is typed).
    QString CheckBeforePrint() override;

protected:
    void ReportStart() override;
};
