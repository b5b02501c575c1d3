#pragma once
// Shelf labels with the article's reference, four across an A4 sheet: under the
// company name (TfrmRptGondole_Ref), or under the customer's own mark and
// picture (TfrmRptGondole_Ref_Pelm; the mark is the [INSTALLATION] SHELF_MARK
// setting of the program's NARDEX.INI, empty by default).
#include <QImage>
#include "printing/URptLabel.h"

class TfrmRptGondole_Ref : public TRptShelfLabels {
    Q_OBJECT
public:
    explicit TfrmRptGondole_Ref(QObject* owner = nullptr);

    report::Band* bdDetail = nullptr;

protected:
    void ReportStart() override;
};

class TfrmRptGondole_Ref_Pelm : public TfrmRptGondole_Ref {
    Q_OBJECT
public:
    explicit TfrmRptGondole_Ref_Pelm(QObject* owner = nullptr);

    // The picture printed beside the mark (the program's resources).
    static QImage MarkPicture();

protected:
    void ReportStart() override;
};
