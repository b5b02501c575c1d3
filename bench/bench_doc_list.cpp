// The delivery-note list on a dossier of 200,000 notes beside one of 2,000:
// its first screen at opening, after a filter over the whole year (given
// through the filter dialog, timed from its "Appliquer") and after a sort,
// and the re-reading on the kind's event keeping the row, each beside the
// statement a careful engineer would write for the same screen (the notes
// with their customers and totals, written here, not the list's), run bare on
// the same connection, its first screen of rows read and checked against the
// list's; then the year's opening and filter against the same on 2,000
// notes. Then June down the numbers (the default order), June and December
// up them, each with the bound on the numbers and without it (the daily
// numbers turn it off), in turns; each bounded one beside the notes of the
// period read bare through the (date, number) index, so that the growth of
// the engine's part shows beside the list's.
//
// The list is a window: shown, laid out, its grid filled, work that no
// statement changes and that on these dossiers outweighs the statements
// (about 2 ms against 1). That work is measured on a third dossier of one
// screen of notes dated today (the same window, the bare statements' time on
// those notes taken off) and printed as the window's own work; the opening
// and the filter are then to take within 1.3 times the bare statements beyond
// it. The three dossiers are measured in turns.
//
// The notes run through the calendar year of the day the program runs, and
// "today" is the dossier's last day: a shop's dossier after a year is seen at
// the year's end, with no note dated after today (the list opens on the
// current month up to today). NARDEX_BENCH_CALENDAR_TODAY=1 keeps the
// calendar's day instead (notes dated after today then fill the rest of the
// year).
//
//   bench_doc_list [runs]      (default 15 runs of each measure; medians)
#include <QApplication>
#include <QDate>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QPushButton>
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
#include "documents/UFilterFact.h"
#include "fb/Connection.h"
#include "fb/Error.h"
#include "fb/Query.h"
#include "salesdocs/UDocList.h"
#include "ui/Modal.h"
#include "ui/UQueryModel.h"

using namespace bench;

namespace {


// n notes spread evenly over the year (or all dated today), 100 customers.
void fill(fb::Connection& c, int n, int year, bool today = false) {
    c.ExecuteImmediate(
        QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= 100) DO BEGIN "
                       "INSERT INTO FCL (ID_CLIENT, NOM) VALUES (:I, 'CLIENT ' || LPAD(:I, 3, '0')); "
                       "I = I + 1; END END"));
    c.ExecuteImmediate(
        QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= %1) DO BEGIN "
                       "INSERT INTO FENT_L (ID_FACT, NOFACT, DFACT, ID_CLIENT, MTHT, MTTVA, MT_TH) "
                       "VALUES (:I, LPAD(:I, 6, '0'), %2, "
                       "1 + MOD(:I * 37, 100), 10 + MOD(:I, 997), 1.9, 0); I = I + 1; END END")
            .arg(n)
            .arg(today ? QStringLiteral("CURRENT_DATE")
                       : QStringLiteral("DATEADD(DAY, (:I - 1) * 365 / %1, DATE '%2-01-01')").arg(n).arg(year)));
    c.Commit();
}

// A period's cases: June in the default order (down the numbers), June then
// December sorted up on the numbers; `bounded` or read as without the bound
// on the numbers (the numbers' daily format turns it off).
struct PeriodFigures {
    double juneDown, juneUp, decemberUp;
    double juneDownBare, juneUpBare, decemberUpBare; // bounded only
};

struct Figures {
    double open, openBare, filter, filterBare, sort, sortBare, event, eventBare, readEnd;
    PeriodFigures bounded, plain;
};

// What a careful engineer would write for the list's first screen, independent
// of the list's statement: the notes of the period with their customers' names
// and totals, in the order asked, the first `batch` read. The first row's key
// into `firstId`, the rows read into `rows`.
double bareScreen(const QDate& from, const QDate& to, const QString& order, int batch, qint64* firstId = nullptr,
                  int* rows = nullptr) {
    return timeMs([&] {
        fb::Query q(DM()->NARDEX,
                    QStringLiteral("SELECT FIRST %1 E.ID_FACT, E.NOFACT, E.DFACT, E.ID_CLIENT, C.NOM, "
                                   "E.MTHT + E.MTTVA AS TOT FROM FENT_L E LEFT JOIN "
                                   "FCL C ON C.ID_CLIENT = E.ID_CLIENT WHERE E.DFACT BETWEEN :D AND :F ORDER BY %2")
                        .arg(batch)
                        .arg(order));
        q.ParamByName(QStringLiteral("D")).AsDate(from);
        q.ParamByName(QStringLiteral("F")).AsDate(to);
        q.Open();
        int n = 0;
        if (firstId) *firstId = q.Eof() ? -1 : q.FieldByIndex(0).AsInteger();
        for (; n < batch && !q.Eof(); ++n, q.Next())
            for (int f = 0; f < q.FieldCount(); ++f) q.FieldByIndex(f).AsVariant();
        if (rows) *rows = n;
    });
}

// The first screen bare, in `order`, for the period the list shows; with
// `checked`, its first row and its count set against the list's.
double bare(TfrmDocList& w, const QString& order, bool checked = false) {
    qint64 first = -1;
    int rows = 0;
    const int batch = w.List->model()->firstBatch();
    const double t = bareScreen(w.ListFilter.DateD, w.ListFilter.DateF, order, batch, &first, &rows);
    if (checked) {
        sameCount(QStringLiteral("the list's first screen"), std::min(w.List->rowCount(), batch), rows);
        check(QStringLiteral("the list's first row"), w.List->value(0, QStringLiteral("ID_FACT")).toLongLong() == first,
              QStringLiteral("the list %1, bare %2")
                  .arg(w.List->value(0, QStringLiteral("ID_FACT")).toLongLong())
                  .arg(first));
    }
    return t;
}

// One note re-read bare, with its customer's name and total.
double bareRow(qint64 id) {
    return timeMs([&] {
        fb::Query q(DM()->NARDEX,
                    QStringLiteral("SELECT E.ID_FACT, E.NOFACT, E.DFACT, E.ID_CLIENT, C.NOM, "
                                   "E.MTHT + E.MTTVA AS TOT FROM FENT_L E LEFT JOIN "
                                   "FCL C ON C.ID_CLIENT = E.ID_CLIENT WHERE E.ID_FACT = :ID"));
        q.ParamByName(QStringLiteral("ID")).AsInteger(id);
        for (q.Open(); !q.Eof(); q.Next())
            for (int f = 0; f < q.FieldCount(); ++f) q.FieldByIndex(f).AsVariant();
    });
}

const QString kDown = QStringLiteral("E.NOFACT DESC");
const QString kUp = QStringLiteral("E.NOFACT");
// A period's notes in the numbers' order, as a careful engineer reads them
// through the (date, number) index (the numbers follow the dates): from the
// period's end (down) or its start (up), a screen of index entries whatever
// the year holds.
const QString kPeriodDown = QStringLiteral("E.DFACT DESC, E.NOFACT DESC");
const QString kPeriodUp = QStringLiteral("E.DFACT, E.NOFACT");

// The measures of each run, on one dossier.
struct PeriodSamples {
    std::vector<double> juneDown, juneUp, decemberUp;
    std::vector<double> juneDownBare, juneUpBare, decemberUpBare;
    PeriodFigures medians() const {
        return {median(juneDown),     median(juneUp),     median(decemberUp),
                median(juneDownBare), median(juneUpBare), median(decemberUpBare)};
    }
};

struct Samples {
    std::vector<double> open, openBare, filter, filterBare, sort, sortBare, event, eventBare, readEnd;
    PeriodSamples bounded, plain;
    Figures medians() const {
        return {median(open),  median(openBare),  median(filter),  median(filterBare), median(sort),   median(sortBare),
                median(event), median(eventBare), median(readEnd), bounded.medians(),  plain.medians()};
    }
};

// The period's cases once, on a list of their own.
void measurePeriods(PeriodSamples& s, bool bounded) {
    const int format = WC().DocNumberFormat;
    WC().DocNumberFormat = bounded ? 0 : 1;
    TfrmListBL w;
    w.show();
    w.ListFilter.DateD = QDate(WC().ExerciseYear, 6, 1);
    w.ListFilter.DateF = QDate(WC().ExerciseYear, 6, 30);
    s.juneDown.push_back(timeMs([&] { w.ApplyFilter(); }));
    if (bounded) s.juneDownBare.push_back(bare(w, kPeriodDown, true));
    s.juneUp.push_back(timeMs([&] { w.SortBy(QStringLiteral("NOFACT")); }));
    if (bounded) s.juneUpBare.push_back(bare(w, kPeriodUp, true));
    w.ListFilter.DateD = QDate(WC().ExerciseYear, 12, 1);
    w.ListFilter.DateF = QDate(WC().ExerciseYear, 12, 31);
    s.decemberUp.push_back(timeMs([&] { w.ApplyFilter(); }));
    if (bounded) s.decemberUpBare.push_back(bare(w, kPeriodUp, true));
    w.close();
    WC().DocNumberFormat = format;
}

// The filter over the whole year as the user gives it: the filter dialog
// shown (its turn of the event loop runs what the previous step left pending,
// as it does for the user), the year's first and last days typed, then
// "Appliquer"; timed from that click until the list shows its first screen.
// Timed without the dialog, the step ran straight after the reading to the
// end, on the caches that reading left: warm after the 2,000 notes' 170 rows
// of December, cold after the year's 17,000, for the same work.
double filterOverTheYear(TfrmListBL& w) {
    QElapsedTimer clicked;
    SetModalResponder([&clicked](QDialog* d) {
        auto* f = static_cast<TfrmFilterFact*>(d);
        f->edDateD->setDate(QDate(WC().ExerciseYear, 1, 1));
        f->edDateF->setDate(QDate(WC().ExerciseYear, 12, 31));
        f->btnApply->click();
        clicked.start();
        return -1;
    });
    w.btnFilterClick();
    const double t = ms(clicked);
    SetModalResponder(nullptr);
    return t;
}

// One run of every measure on the dossier of the data module in use.
void measureOnce(Samples& s) {
    TfrmListBL w;
    s.open.push_back(timeMs([&] { w.show(); }));
    s.openBare.push_back(bare(w, kDown, true));
    s.readEnd.push_back(timeMs([&] { w.List->model()->fetchAll(); }));
    s.filter.push_back(filterOverTheYear(w));
    s.filterBare.push_back(bare(w, kDown, true));
    s.sort.push_back(timeMs([&] { w.SortBy(QStringLiteral("TOT")); }));
    s.sortBare.push_back(bare(w, QStringLiteral("TOT")));
    w.SortBy(QStringLiteral("TOT"));
    w.List->setCurrentRow(5);
    s.event.push_back(timeMs([&] { w.EventReread(); }));
    s.eventBare.push_back(bareRow(w.List->currentKey().toLongLong()));
    w.close();
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int runs = runsArg(argc, argv, 15);
    QTemporaryDir dir;
    WC().ExerciseYear = QDate::currentDate().year();
    WC().CurrentUserName = QStringLiteral("MANAGER");
    WC().DossierSettingsDir = dir.path() + QStringLiteral("/");
    WC().AppDir = dir.path() + QStringLiteral("/");
    try {
        // The dossiers made first, then measured in turns (each first in its
        // turn), so that a change of the machine's load falls on all. The
        // first holds one screen of notes dated today: the window's own work
        // (shown, laid out, its grid filled), which no statement changes.
        const int screen = 100; // the list's first screen
        const int sizes[] = {screen, sized(2000, 20), sized(200000, 2000)};
        std::vector<std::unique_ptr<TDM>> dms;
        std::vector<int> dayOffsets;
        for (int n : sizes) {
            const QString path = dir.path() + QStringLiteral("/BL%1.FDB").arg(n);
            {
                fb::Connection c;
                // filled with forced writes off, then set on as the program's dossiers
                bench::createBenchDossier(c, path, false);
                fill(c, n, WC().ExerciseYear, n == screen);
                bench::finishFill(c, path);
                bench::check(QStringLiteral("forced writes"), bench::forcedWritesOn(c));
                dayOffsets.push_back(lastDayOffset(c, QStringLiteral("FENT_L")));
                c.Close();
            }
            dms.push_back(std::make_unique<TDM>(nullptr, false));
            dms.back()->NARDEX.Open(path, WC().DbUser, WC().DbPassword);
            // As the session at its start: the lists' workers keep their connections.
            fb::BackgroundWork::KeepWhileOpen(dms.back()->NARDEX);
        }
        std::vector<Samples> samples(3);
        for (int r = 0; r < runs; ++r)
            for (int k = 0; k < 3; ++k) {
                const size_t i = size_t((r + k) % 3);
                WC().WorkstationDayOffset = dayOffsets[i];
                if (r == 0 && i == 1) std::printf("today %s\n", qPrintable(SessionToday().toString(Qt::ISODate)));
                SetDM(dms[i].get());
                measureOnce(samples[i]);
                if (i > 0) {
                    measurePeriods(r % 2 == 0 ? samples[i].bounded : samples[i].plain, r % 2 == 0);
                    measurePeriods(r % 2 == 0 ? samples[i].plain : samples[i].bounded, r % 2 != 0);
                }
                SetDM(nullptr);
            }
        std::printf("machine load %s\n", qPrintable(machineLoad()));
        // The window's own work: its times over one screen of notes, the bare
        // statements' time on them taken off.
        const Figures w = samples[0].medians();
        const double ownOpen = std::max(0.0, w.open - w.openBare), ownFilter = std::max(0.0, w.filter - w.filterBare);
        std::printf(
            "the window's own work over one screen of notes: opening %.2f ms (list %.2f, bare %.2f), filter "
            "%.2f ms (list %.2f, bare %.2f)\n",
            ownOpen, w.open, w.openBare, ownFilter, w.filter, w.filterBare);
        std::vector<Figures> figures;
        for (size_t i = 1; i < 3; ++i) {
            const Figures f = samples[i].medians();
            // target > 0: the ratio the list promises against its bare
            // statement, beyond the window's own work `own`.
            auto line = [](const char* what, double list, double b, double target = 0, double own = 0) {
                const double ratio = b > 0 ? list / b : 0.0;
                std::printf("  %-28s list %8.2f ms, bare SQL %8.2f ms (ratio %.2f)\n", what, list, b, ratio);
                if (target > 0)
                    verdict(qPrintable(QString::fromUtf8(what) + QStringLiteral(", beyond the window's own")),
                            b > 0 ? std::max(list - own, 0.001) / b : 0.0, target);
            };
            std::printf("%6d delivery notes:\n", sizes[i]);
            line("opening (first screen)", f.open, f.openBare, 1.3, ownOpen);
            line("filter over the year", f.filter, f.filterBare, 1.3, ownFilter);
            line("sort by total", f.sort, f.sortBare);
            line("event re-read on its row", f.event, f.eventBare);
            std::printf("  %-28s list %8.2f ms\n", "opening read to its end", f.readEnd);
            auto period = [](const char* what, double b, double p) {
                std::printf("  %-28s bounded %8.2f ms, without the bound %8.2f ms\n", what, b, p);
            };
            period("June, down the numbers", f.bounded.juneDown, f.plain.juneDown);
            period("June, up the numbers", f.bounded.juneUp, f.plain.juneUp);
            period("December, up the numbers", f.bounded.decemberUp, f.plain.decemberUp);
            auto periodBare = [](const char* what, double list, double b) {
                std::printf("  %-28s bounded %8.2f ms, its statement bare %8.2f ms\n", what, list, b);
            };
            periodBare("June down, bare beside", f.bounded.juneDown, f.bounded.juneDownBare);
            periodBare("June up, bare beside", f.bounded.juneUp, f.bounded.juneUpBare);
            periodBare("December up, bare beside", f.bounded.decemberUp, f.bounded.decemberUpBare);
            figures.push_back(f);
        }
        // The year's figures against the same on 2,000 notes (target: within
        // 1.2 times for the opening and the filter).
        const Figures& s = figures.front();
        const Figures& y = figures.back();
        auto grown = [](const char* what, double big, double little, double target) {
            std::printf("  %-28s 200,000 against 2,000: x%.2f\n", what, little > 0 ? big / little : 0.0);
            if (target > 0)
                verdict(qPrintable(QString::fromUtf8(what) + QStringLiteral(", the year / 2,000")),
                        little > 0 ? big / little : 0.0, target);
        };
        grown("opening (first screen)", y.open, s.open, 1.2);
        grown("filter over the year", y.filter, s.filter, 1.2);
        grown("sort by total", y.sort, s.sort, 0);
        grown("event re-read on its row", y.event, s.event, 0);
        grown("June, down the numbers", y.bounded.juneDown, s.bounded.juneDown, 1.2);
        grown("June, up the numbers", y.bounded.juneUp, s.bounded.juneUp, 1.2);
        grown("December, up the numbers", y.bounded.decemberUp, s.bounded.decemberUp, 1.2);
        grown("June down, without the bound", y.plain.juneDown, s.plain.juneDown, 1.2);
        // The bounded statements' own growth, bare: the engine's share of the
        // periods' growth (printed for comparison, no target of its own).
        grown("June down, statement bare", y.bounded.juneDownBare, s.bounded.juneDownBare, 0);
        grown("June up, statement bare", y.bounded.juneUpBare, s.bounded.juneUpBare, 0);
        grown("December up, statement bare", y.bounded.decemberUpBare, s.bounded.decemberUpBare, 0);
    } catch (const fb::Error& e) {
        std::printf("error: %s\n", e.what());
        return 1;
    }
    return bench::exitCode();
}
