#pragma once
// Shelf labels: on A4, three across (TfrmRptGondole), and one per label on
// label stock (TfrmRptGondole_Etiq). One label per article row.
#include "printing/URptLabel.h"

class TfrmRptGondole : public TRptShelfLabels {
    Q_OBJECT
public:
    explicit TfrmRptGondole(QObject* owner = nullptr);

    report::Band* bdDetail = nullptr;

    // The shelf price's size in points by its value.
    static int PriceFontSize(Money price);
    // The designation's size: 14 points, one less while the wrapped text is 48
    // units high or more.
    int DesignationFontSize(const QString& designation);

protected:
    void ReportStart() override;
};

class TfrmRptGondole_Etiq : public TRptShelfLabels {
    Q_OBJECT
public:
    explicit TfrmRptGondole_Etiq(QObject* owner = nullptr);

    // The label's size in mm; the settings' label size at creation. A label 20 mm
    // high prints the designed 39.95 x 20 mm label, whatever its width.
    double LabelHeightMM = 20;
    double LabelWidthMM = 39.95;

    report::Band* bdDetail = nullptr;

    QString CheckBeforePrint() override;

    // The designation's size: from 8 points, grown while the estimated wrapped
    // height fits the box, then one point back.
    int DesignationFontSize(const QString& designation, double boxWidth, double boxHeight);

protected:
    void ReportStart() override;
};
