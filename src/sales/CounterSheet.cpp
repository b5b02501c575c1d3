// The counter sheet (.xlsx): the sale's own cells between the sheets' shared
// letterhead, grid copy and foot.
#include "sales/CounterSheet.h"

#include <QLabel>

#include "core/USession.h"
#include "core/UStartup.h"
#include "platform/Busy.h"
#include "platform/Format.h"
#include "sales/SheetWriter.h"
#include "sales/UFact_V_Comptoir.h"
#include "ui/UMsgBox.h"

namespace {

constexpr int B = 1, E = 4;

} // namespace

int CounterSheetTotalsRow(int lineCount) {
    const int after = 16 + lineCount; // the row after the last line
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

    const int h = 15;
    StyleSheetTitleRow(m, h);
    PutSheetGrid(m, h, s.columns, s.rows, QStringLiteral(" "), QString());
    PutSheetFoot(m, CounterSheetTotalsRow(int(s.rows.size())), s, true, SheetTotalLines::All);

    QString why;
    if (!WriteSheetCells(m, fileName, &why)) {
        if (error)
            *error = QStringLiteral("La vente n'a pas pu être exportée vers le fichier %1 :\r%2").arg(fileName, why);
        return false;
    }
    return true;
}

CounterSheet CounterSheetFromWindow(TfrmFact_V_Comptoir& w) {
    CounterSheet s;
    static_cast<SheetCompany&>(s) = SheetCompanyNow();
    s.number = w.ShownNumber();
    s.date = FormatDate(SessionToday());
    ReadShownGrid(w.grdFact_V_Cpt, s.columns, s.rows);
    static_cast<SheetTotals&>(s) = SheetTotalsOf(w.Totals, w.lTot->text());
    return s;
}

QString ExportCounterSheet(TfrmFact_V_Comptoir& w, const QString& dir, bool open) {
    BusyCursor busy;
    const QString file = NewSheetFileName(dir.isEmpty() ? UserTempDir() : dir, QStringLiteral("Vente"));
    QString error;
    if (!WriteCounterSheet(CounterSheetFromWindow(w), file, &error)) {
        MsgBox(error, mtError, MsgButtons(mbOK));
        return QString();
    }
    if (open) OpenSheetFile(file);
    return file;
}
