#pragma once
// One shelf board (T_SMALL_GOND) as a landscape A4 page of 56 small tags, 8 rows
// of 7 cells numbered across then down; each cell holding an article shows its
// designation, sized to fit its frame and centred in it.
#include <QMap>
#include "printing/URptLabel.h"

class TfrmRptSmall_Gondole : public TRptLabel {
    Q_OBJECT
public:
    explicit TfrmRptSmall_Gondole(QObject* owner = nullptr);

    qint64 IdGond = -1; // the board

    report::Band* QRBand1 = nullptr;

    static constexpr int Cells = 56;
    static constexpr int Columns = 7;
    // Frame of cell n (1..56) in the band.
    static QRectF CellFrame(int n);

    // IdGond (or the command line's Id).
    bool DocumentExists() override;

protected:
    void ReportStart() override;

private:
    void QRBand1BeforePrint(report::Band& b);
    QMap<int, qint64> m_cells; // NUM -> ID_ART of the board
};
