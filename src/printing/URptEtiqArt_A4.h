#pragma once
// Barcode labels on an A4 sheet: LabelCount copies of one label in as many
// columns as whole label widths fit in 200 mm, filled across then down, each
// label with its barcode centred across it and the designation above.
#include "printing/URptEtiqArt.h"

class TfrmRptEtiqArt_A4 : public TRptBarcodeLabel {
    Q_OBJECT
public:
    explicit TfrmRptEtiqArt_A4(QObject* owner = nullptr);

    // Columns of the sheet for a label width: Trunc(200 / width), 0 when none fits.
    static int ColumnsFor(double labelWidthMm);

protected:
    QString SizeError() const override;
    void ReportStart() override;
};
