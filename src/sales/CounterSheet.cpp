// The counter sheet (.xlsx): the sale's own cells between the sheets' shared
// letterhead, grid copy and foot.
#include "sales/CounterSheet.h"

#include "sales/SheetWriter.h"

namespace {

constexpr int B = 1, E = 4;

} // namespace

int CounterSheetTotalsRow(int lineCount) {
    const int after = 16 + lineCount; // the row after the last line
    // With 23 lines, the last is on row 38, so after is 39 and the totals stay on row 40. With 24,
    // after is 40 and they move to row 42.
    return after < 40 ? 40 : after + 2;
}

bool WriteCounterSheet(const CounterSheet& s, const QString& fileName, QString* error) {
    if (error) error->clear();
    SheetCells m;
    PutSheetLetterhead(m, s);
    m.text(11, B, QStringLiteral("FACTURE N°  : ") + s.number);
    m.at(11, B).style.bold = true;
    m.at(11, B).style.size = 14;
    m.text(11, E, QStringLiteral("Client"));
    m.at(11, E).style.bold = true;
    m.text(12, B, QStringLiteral("DATE  : ") + s.date);
    m.text(12, E, QStringLiteral("VENTE AU COMPTOIR"));
    m.text(13, B, QStringLiteral("REGLEMENT  : ESEPCES"));

    // CounterSheetTotalsRow counts from 16, the row below this one; change both together or the
    // totals can land on the lines.
    const int h = 15;
    StyleSheetTitleRow(m, h);
    PutSheetGrid(m, h, s.columns, s.rows);
    PutSheetFoot(m, CounterSheetTotalsRow(int(s.rows.size())), s, true, SheetTotalLines::All);

    QString why;
    // Everything above only fills m, so this call is the one step whose failure is reported.
    if (!WriteSheetCells(m, fileName, &why)) {
        if (error)
            *error = QStringLiteral("La vente n'a pas pu être exportée vers le fichier %1 :\r%2").arg(fileName, why);
        return false;
    }
    return true;
}
