// The stock statement's window ("Inventaire général") over the year's dossier
// (bench/YearDossier.h: 100,000 articles): the resident memory's peak of the
// process once the window shows every article's row and the view went to its
// last row (target: under 250 MB), and the time of the statement beside the
// same rows put together bare (bench/StockSql.h: the opening and the year's
// sums as grouped statements, the articles in designation order, each row's
// texts), checked to be the rows the window shows; then, once, the window's print (Imprimer) written to PDF: its time and the
// resident memory's peak (target: under 250 MB).
//
//   bench_stock_window [runs]     (default 3)
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QTableView>
#include <QTemporaryDir>
#include <cstdio>

#include "BenchUtil.h"
#include "StockSql.h"
#include "YearDossier.h"
#include "core/UDM.h"
#include "core/WorkingContext.h"
#include "fb/Connection.h"
#include "platform/Format.h"
#include "printing/RptLayout.h"
#include "printing/RunLayout.h"
#include "reports/Register.h"
#include "reports/StockStatement.h"
#include "reports/UInvent.h"
#include "ui/UMsgBox.h"

using namespace bench;

namespace {

qint64 statusKb(const char* key) { return processStatusKb(key); }
void resetPeak() { resetPeakMemory(); }

double loadAverage() { return machineLoad().section(QLatin1Char(' '), 0, 0).toDouble(); }

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int runs = runsArg(argc, argv, 3);
    SetLocaleFormats();
    QTemporaryDir dir;
    // the window writes nothing, but an attachment moves the header's counters
    const QString path = yearDossierCopy(dir.path());
    managerSession();
    WC().ExerciseYear = 2026;
    TDM dm(nullptr, false);
    dm.NARDEX.Open(path, WC().DbUser, WC().DbPassword);
    SetDM(&dm);
    fb::Connection& c = dm.NARDEX;

    StockStatementRequest r;
    r.from = QDate(2026, 1, 1);
    r.to = QDate(2026, 12, 31);
    r.exerciseYear = 2026;
    std::printf("bench_stock_window: load %.2f\n", loadAverage());

    double rowsMs = 0, windowMs = 0;
    int rows = 0, shown = 0;
    qint64 before = 0, peak = 0;
    Fingerprint bareRows, windowRows;
    const PairTimes t = timeAlternating(
        runs,
        [&] {
            // the statement's rows and their texts, bare, nothing shown; the
            // rows' fingerprint taken at the first (warming) run only
            const bool keep = bareRows.rows() == 0;
            Fingerprint f;
            int kept = 0;
            for (const BareStockLine& b : bareStockLines(c, r.from, r.to, r.exerciseYear)) {
                StockStatementLine l;
                l.idArt = b.idArt;
                l.desig = b.desig;
                l.cond = b.cond;
                l.pack = b.pack;
                l.initial = b.initial;
                l.in = b.in;
                l.out = b.out;
                l.final = b.final;
                const QStringList texts = StatementTexts(l);
                if (!StatementRowKept(texts, -1)) continue;
                ++kept;
                if (keep)
                    f.addRow(QVariantList{QString::number(kept), QString::number(b.idArt), b.desig} +
                             QVariantList(texts.cbegin(), texts.cend()));
            }
            c.Commit();
            rows = kept;
            if (keep) bareRows = f;
        },
        [&] {
            app.processEvents();
            before = statusKb("VmRSS:");
            resetPeak();
            TfrmInvent w;
            w.show();
            w.DateDeb->setText(FormatDate(r.from));
            w.DateFin->setText(FormatDate(r.to));
            w.btnOkClick();
            shown = w.gridRows->rowCount();
            w.grdInvent->scrollToBottom();
            app.processEvents();
            peak = qMax(peak, statusKb("VmHWM:"));
            if (windowRows.rows() == 0)
                for (int i = 0; i < shown; ++i) {
                    QVariantList row;
                    for (int col = 0; col < StockStatementGrid::kColumns; ++col) row << w.gridRows->text(i, col);
                    windowRows.addRow(row);
                }
            w.close();
            c.Commit();
        });
    // The print of the rows shown, to PDF page by page, null values left out.
    RegisterReportsListings();
    qint64 printPeak = 0;
    double printMs = 0;
    bool written = false;
    {
        app.processEvents();
        resetPeak();
        TfrmInvent w;
        w.show();
        w.DateDeb->setText(FormatDate(r.from));
        w.DateFin->setText(FormatDate(r.to));
        w.btnOkClick();
        SetLayoutRunner([&](TRptLayout& l, QWidget*) { written = l.WritePdf(dir.path() + "/statement.pdf"); });
        SetMsgBoxResponder([](const MsgBoxCall&) { return mrNo; });
        QElapsedTimer clock;
        clock.start();
        w.btnPrintClick();
        printMs = double(clock.nsecsElapsed()) / 1e6;
        printPeak = statusKb("VmHWM:");
        SetMsgBoxResponder(nullptr);
        SetLayoutRunner(nullptr);
        w.close();
        c.Commit();
    }
    rowsMs = t.a;
    windowMs = t.b;
    std::printf("  %d rows, %d shown by the window; resident before the window %.0f MB\n", rows, shown,
                before / 1024.0);
    sameRows(QStringLiteral("the window's rows against the same rows put together bare"), windowRows, bareRows);
    std::printf("  the same rows put together bare     %9.1f ms\n", rowsMs);
    std::printf("  the window's statement shown        %9.1f ms\n", windowMs);
    bool met = verdict("the window's time / the same rows bare", windowMs / rowsMs, 1.5);
    met = verdict("resident memory's peak with the window (MB)", peak / 1024.0, 250, " MB") && met;
    std::printf("  the window's print to PDF           %9.1f ms (once)\n", printMs);
    met = verdict("resident memory's peak with its print to PDF (MB)", printPeak / 1024.0, 250, " MB") && met;
    check(QStringLiteral("the print wrote its PDF"), written);
    SetDM(nullptr);
    return bench::exitCode(met);
}
