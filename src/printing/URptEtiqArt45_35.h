#pragma once
// The 45 x 35 mm barcode label: barcode without text, the code in large
// letters, the designation and the price, whatever the label settings.
#include "printing/URptEtiqArt.h"

class TfrmRptEtiqArt45_35 : public TRptBarcodeLabel {
    Q_OBJECT
public:
    explicit TfrmRptEtiqArt45_35(QObject* owner = nullptr);

protected:
    void ReportStart() override;
};
