// The till ticket list and the till recap on a year of 300,000 tickets against
// one of 3,000: their first screen (it must not grow with the year) and their
// totals beside the bare SUM over the same condition (target: within 1.3
// times). Beside the list's first screen, the same rows read under the
// period's conditions through the date index (the total's), in turns with it;
// the window's whole opening up to its first screen shown, and up to its
// count and total shown (read in the background); and the period's lowest
// number, which bounds the list's reading.
//
// The tickets run through the calendar year of the day the program runs, and
// "today" is the dossier's last day: a shop's dossier after a year is seen at
// the year's end, with no ticket dated after today (the list opens on the
// current month up to today). NARDEX_BENCH_CALENDAR_TODAY=1 keeps the
// calendar's day instead (tickets dated after today then fill the rest of the
// year).
//
//   bench_tickets [runs]      (default 20 runs of each measure; medians)
#include <QApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

#include "BenchUtil.h"
#include "core/UDM.h"
#include "core/USchema.h"
#include "core/USession.h"
#include "core/WorkingContext.h"
#include "fb/Background.h"
#include "fb/Connection.h"
#include "fb/Error.h"
#include "fb/Query.h"
#include "sales/UListFact_CS.h"
#include "sales/URecap_Caisse.h"
#include "ui/UListFrame.h"

using namespace bench;

namespace {


// n tickets spread evenly over the year, numbered in date order, as the
// counter program writes them.
void fill(fb::Connection& c, int n, int year) {
    c.ExecuteImmediate(QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 1; DECLARE D DATE; BEGIN "
                                      "WHILE (I <= %1) DO BEGIN "
                                      "D = DATEADD(CAST(((I - 1) * 365) / %1 AS INTEGER) DAY TO DATE '%2-01-01'); "
                                      "INSERT INTO FENT_CS (ID_FACT, ID_CLIENT, DFACT, HFACT, ID_VENDOR, ID_CAISSE, "
                                      "NO_CHQ, MT_CHQ, MT_ESP, ORIGINE, MTREMISE, MT_REM) VALUES (:I, MOD(:I, 50), :D, "
                                      "DATEADD(MOD(:I * 37, 50400) SECOND TO TIME '07:00:00'), MOD(:I, 4) + 1, "
                                      "'CAISSE01', '', IIF(MOD(:I, 5) = 0, 150, 0), 100 + MOD(:I, 900) + 0.25, 'C', 0, "
                                      "MOD(:I, 3)); I = I + 1; END END")
                           .arg(n)
                           .arg(year));
    c.Commit();
}

Money bareSum(TDM& dm, const std::vector<TListFrame::FilterTerm>& terms) {
    QStringList cond;
    for (const auto& t : terms) cond << QStringLiteral("(") + t.fragment + QStringLiteral(")");
    fb::Query q(dm.NARDEX,
                QStringLiteral("SELECT SUM(MT_CHQ + MT_ESP - MT_REM) FROM FENT_CS WHERE ") +
                    cond.join(QStringLiteral(" AND ")));
    for (const auto& t : terms)
        for (const auto& [name, value] : t.binds) q.ParamByName(name).AsVariant(value);
    q.Open();
    return q.FieldByIndex(0).AsDecimal();
}

void run(const QString& folder, int n, int runs) {
    const int year = QDate::currentDate().year();
    WC().ExerciseYear = year;
    const QString path = folder + QStringLiteral("/T%1.FDB").arg(n);
    {
        fb::Connection c;
        // the schema written with forced writes off, then on as the program's dossiers
        bench::createBenchDossier(c, path);
        fill(c, n, year);
        WC().WorkstationDayOffset = lastDayOffset(c, QStringLiteral("FENT_CS"));
        c.Close();
    }
    auto dm = std::make_unique<TDM>(nullptr, false);
    dm->NARDEX.Open(path, WC().DbUser, WC().DbPassword);
    dm->MenuLookup = [](const QString&) { return true; };
    SetDM(dm.get());
    {
        std::vector<double> listOpen, listShown, listFirst, listFormer, listLowest, listTotal, listBare, recapFirst,
            recapTotal, recapBare;
        TfrmListFact_CS list;
        const auto listTerms = list.List->filter();
        const auto totalTerms = list.TotalTerms();
        TfrmRecap_Caisse recap;
        // A user with the right: the whole year.
        recap.edDateD->setText(QStringLiteral("01/01/%1").arg(year));
        recap.edDateF->setText(QStringLiteral("31/12/%1").arg(year));
        recap.Display();
        const auto recapTerms = recap.List->filter();
        const auto idle = [] {
            while (fb::BackgroundWork::Pending() > 0) QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        };
        idle();
        for (int r = 0; r < runs; ++r) {
            // The window as the user opens it: its first screen painted, then
            // its count and total arriving from the background.
            std::unique_ptr<TfrmListFact_CS> w;
            const double open = timeMs([&] {
                w = std::make_unique<TfrmListFact_CS>();
                w->show();
                QCoreApplication::processEvents();
            });
            listOpen.push_back(open);
            listShown.push_back(open + timeMs(idle));
            w.reset();
            // The two forms in turns, each first every other run.
            for (int k = 0; k < 2; ++k) {
                if ((r + k) % 2 == 0)
                    listFirst.push_back(timeMs([&] { list.List->setFilter(listTerms); }));
                else
                    listFormer.push_back(timeMs([&] { list.List->setFilter(totalTerms); }));
            }
            listLowest.push_back(timeMs([&] { ReadLowestTicketId(list.DateD, list.DateF); }));
            listTotal.push_back(timeMs([&] { ReadTicketTotals(totalTerms); }));
            listBare.push_back(timeMs([&] { bareSum(*dm, totalTerms); }));
            recapFirst.push_back(timeMs([&] { recap.List->setFilter(recapTerms); }));
            recapTotal.push_back(timeMs([&] { ReadTicketTotals(recapTerms); }));
            recapBare.push_back(timeMs([&] { bareSum(*dm, recapTerms); }));
        }
        if (n == 3000)
            std::printf("today %s; the list's period %s to %s\n", qPrintable(SessionToday().toString(Qt::ISODate)),
                        qPrintable(list.DateD.toString(Qt::ISODate)), qPrintable(list.DateF.toString(Qt::ISODate)));
        const auto ratio = [](double a, double b) { return b > 0 ? a / b : 0.0; };
        std::printf("%7d tickets: list   window opening: first screen shown %7.2f ms, count and total shown %7.2f ms\n",
                    n, median(listOpen), median(listShown));
        std::printf(
            "%7d tickets: list   first screen %7.2f ms (through the date index %7.2f ms); lowest number "
            "%6.2f ms; total %7.2f ms, bare SUM %7.2f ms (ratio %.2f)\n",
            n, median(listFirst), median(listFormer), median(listLowest), median(listTotal), median(listBare),
            ratio(median(listTotal), median(listBare)));
        std::printf("%7d tickets: recap  first screen %7.2f ms; total %7.2f ms, bare SUM %7.2f ms (ratio %.2f)\n", n,
                    median(recapFirst), median(recapTotal), median(recapBare),
                    ratio(median(recapTotal), median(recapBare)));
        verdict(qPrintable(QStringLiteral("%1 tickets: list total / bare SUM").arg(n)),
                ratio(median(listTotal), median(listBare)), 1.3);
        verdict(qPrintable(QStringLiteral("%1 tickets: recap total / bare SUM").arg(n)),
                ratio(median(recapTotal), median(recapBare)), 1.3);
    }
    SetDM(nullptr);
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int runs = runsArg(argc, argv, 20);
    QTemporaryDir dir;
    WC().CurrentUserName = QStringLiteral("MANAGER");
    WC().DossierSettingsDir = dir.path() + QStringLiteral("/");
    WC().IsSupervisor = true;
    try {
        for (int n : {sized(3000, 30), sized(300000, 3000)}) run(dir.path(), n, runs);
    } catch (const fb::Error& e) {
        std::printf("error: %s\n", e.what());
        return 1;
    }
    return bench::exitCode();
}
