// The resident peak of the year's longest listing, "Détail des Ventes" of the
// whole year on a year's dossier (bench/YearDossier.h: 1,000,000 invoice
// lines, some 22,000 pages), printed as a user prints it: the program itself
// (`nardex --pdf`) in a program folder of its own, its peak resident size
// taken from the system when it ends. A listing keeps its rows and pages
// within a fixed budget whatever their number: the peak is held to 250 MB.
//
//   bench_listing_memory             the program next to this bench
//   NARDEX_PROGRAM=/path/nardex bench_listing_memory    another build of it
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>

#include "BenchUtil.h"
#include "ProgramRun.h"
#include "YearDossier.h"
#include "core/WorkingContext.h"
#include "fb/Connection.h"

using namespace bench;

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    constexpr qint64 kBudgetMb = 250;
    const QString program = programPath();
    if (!check(QStringLiteral("the program"), QFileInfo(program).isExecutable(), program + QStringLiteral(" absent")))
        return exitCode();

    const QString tmp = qEnvironmentVariable("BENCH_TMPDIR", QDir::tempPath());
    QDir().mkpath(tmp);
    QTemporaryDir dir(tmp + QStringLiteral("/nardex-bench-XXXXXX"));
    const QString home = dir.filePath(QStringLiteral("home"));
    QDir().mkpath(home + QStringLiteral("/D01"));
    const QString copy = yearDossierCopy(home + QStringLiteral("/D01"));

    // The year the dossier holds and its lines, read beside the program.
    int year = 0;
    qint64 lines = 0;
    {
        fb::Connection c;
        c.Open(copy, WC().DbUser, WC().DbPassword);
        year = int(countOf(c, QStringLiteral("SELECT EXTRACT(YEAR FROM MIN(DFACT)) FROM FENT")));
        lines = countOf(c,
                        QStringLiteral("SELECT COUNT(*) FROM FDET B JOIN FENT A ON A.ID_FACT = B.ID_FACT "
                                       "WHERE A.DFACT BETWEEN '%1-01-01' AND '%1-12-31'")
                            .arg(year));
        c.Close();
    }
    if (!check(QStringLiteral("the program folder"), !programFolder(home, copy, year).isEmpty(), home))
        return exitCode();

    const QString pdf = dir.filePath(QStringLiteral("detail.pdf"));
    const ChildRun run =
        runProgram(program,
                   {QStringLiteral("--pdf"), QStringLiteral("TfrmRptDetailVente"), QStringLiteral("0"), pdf,
                    QStringLiteral("DateD=01/01/%1").arg(year), QStringLiteral("DateF=31/12/%1").arg(year)},
                   {QStringLiteral("NARDEX_HOME=") + home, QStringLiteral("QT_QPA_PLATFORM=offscreen")});
    check(QStringLiteral("the program printed the listing"), run.status == 0 && QFileInfo(pdf).size() > 0,
          QStringLiteral("exit %1, %2 bytes").arg(run.status).arg(QFileInfo(pdf).size()));
    measuredRows(QStringLiteral("the year's sale lines"), lines);

    std::printf("load %s\n", qPrintable(machineLoad()));
    std::printf("Détail des Ventes %d: %lld lines, PDF %lld bytes, %.1f s\n", year, lines, QFileInfo(pdf).size(),
                run.ms / 1000);
    std::printf("  peak resident size            %9.1f MB\n", run.peakKb / 1024.0);
    // Memory, unlike time, does not vary with the machine: over the budget
    // fails in the quick run too.
    const double peakMb = run.peakKb / 1024.0;
    verdict("listing's peak resident size", peakMb, double(kBudgetMb), " MB");
    check(QStringLiteral("the listing within its memory budget"), peakMb <= kBudgetMb,
          QStringLiteral("%1 MB over %2 MB").arg(peakMb, 0, 'f', 1).arg(kBudgetMb));
    return exitCode();
}
