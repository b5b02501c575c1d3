// The delivery-note list on a dossier of 200,000 notes beside one of 2,000:
// its first screen at opening, after a filter over the whole year and after a
// sort, and the re-reading on the kind's event keeping the row, each beside
// the list's own statement run bare on the same connection with the same
// values, its first screen of rows read (target: within 1.3 times); then the
// year's opening and filter against the same on 2,000 notes.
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
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

#include "BenchUtil.h"
#include "core/UDM.h"
#include "core/USchema.h"
#include "core/USession.h"
#include "core/WorkingContext.h"
#include "fb/Connection.h"
#include "fb/Error.h"
#include "fb/Query.h"
#include "salesdocs/UDocList.h"
#include "ui/UQueryModel.h"

using namespace bench;

namespace {


// n notes spread evenly over the year, 100 customers.
void fill(fb::Connection& c, int n, int year) {
    c.ExecuteImmediate(
        QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= 100) DO BEGIN "
                       "INSERT INTO FCL (ID_CLIENT, NOM) VALUES (:I, 'CLIENT ' || LPAD(:I, 3, '0')); "
                       "I = I + 1; END END"));
    c.ExecuteImmediate(
        QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= %1) DO BEGIN "
                       "INSERT INTO FENT_L (ID_FACT, NOFACT, DFACT, ID_CLIENT, MTHT, MTTVA, MT_TH) "
                       "VALUES (:I, LPAD(:I, 6, '0'), DATEADD(DAY, (:I - 1) * 365 / %1, DATE '%2-01-01'), "
                       "1 + MOD(:I * 37, 100), 10 + MOD(:I, 997), 1.9, 0); I = I + 1; END END")
            .arg(n)
            .arg(year));
    c.Commit();
}

struct Figures {
    double open, openBare, filter, filterBare, sort, sortBare, event, eventBare, readEnd;
};

// The list's statement now, bound with its values, its first screen read.
double bare(TfrmDocList& w) {
    const QString sql = w.List->currentSql();
    const auto terms = w.List->filter();
    const int batch = w.List->model()->firstBatch();
    return timeMs([&] {
        fb::Query q(DM()->NARDEX, sql);
        for (const auto& t : terms)
            for (const auto& [name, value] : t.binds) q.ParamByName(name).AsVariant(value);
        q.Open();
        for (int i = 0; i < batch && !q.Eof(); ++i, q.Next())
            for (int f = 0; f < q.FieldCount(); ++f) q.FieldByIndex(f).AsVariant();
    });
}

Figures measure(const QString& path, int runs) {
    auto dm = std::make_unique<TDM>(nullptr, false);
    dm->NARDEX.Open(path, WC().DbUser, WC().DbPassword);
    SetDM(dm.get());
    std::vector<double> open, openBare, filter, filterBare, sort, sortBare, event, eventBare, readEnd;
    for (int r = 0; r < runs; ++r) {
        TfrmListBL w;
        open.push_back(timeMs([&] { w.show(); }));
        openBare.push_back(bare(w));
        readEnd.push_back(timeMs([&] { w.List->model()->fetchAll(); }));
        w.ListFilter.DateD = QDate(WC().ExerciseYear, 1, 1);
        w.ListFilter.DateF = QDate(WC().ExerciseYear, 12, 31);
        filter.push_back(timeMs([&] { w.ApplyFilter(); }));
        filterBare.push_back(bare(w));
        sort.push_back(timeMs([&] { w.SortBy(QStringLiteral("TOT")); }));
        sortBare.push_back(bare(w));
        w.SortBy(QStringLiteral("TOT"));
        w.List->setCurrentRow(5);
        event.push_back(timeMs([&] { w.EventReread(); }));
        eventBare.push_back(bare(w));
        w.close();
    }
    SetDM(nullptr);
    return {median(open),     median(openBare), median(filter),    median(filterBare), median(sort),
            median(sortBare), median(event),    median(eventBare), median(readEnd)};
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
        std::vector<Figures> sizes;
        for (int n : {2000, 200000}) {
            const QString path = dir.path() + QStringLiteral("/BL%1.FDB").arg(n);
            {
                fb::Connection c;
                c.Create(path, WC().DbUser, WC().DbPassword, 4096, QStringLiteral("WIN1252"));
                CreateDossierSchema(c);
                fill(c, n, WC().ExerciseYear);
                WC().WorkstationDayOffset = lastDayOffset(c, QStringLiteral("FENT_L"));
                if (n == 2000) std::printf("today %s\n", qPrintable(SessionToday().toString(Qt::ISODate)));
                c.Close();
            }
            const Figures f = measure(path, runs);
            auto line = [](const char* what, double list, double b) {
                std::printf("  %-28s list %8.2f ms, bare SQL %8.2f ms (ratio %.2f)\n", what, list, b,
                            b > 0 ? list / b : 0.0);
            };
            std::printf("%6d delivery notes:\n", n);
            line("opening (first screen)", f.open, f.openBare);
            line("filter over the year", f.filter, f.filterBare);
            line("sort by total", f.sort, f.sortBare);
            line("event re-read on its row", f.event, f.eventBare);
            std::printf("  %-28s list %8.2f ms\n", "opening read to its end", f.readEnd);
            sizes.push_back(f);
        }
        // The year's figures against the same on 2,000 notes (target: within
        // 1.2 times for the opening and the filter).
        const Figures& s = sizes.front();
        const Figures& y = sizes.back();
        auto grown = [](const char* what, double big, double little, double target) {
            std::printf("  %-28s 200,000 against 2,000: x%.2f%s\n", what, little > 0 ? big / little : 0.0,
                        target > 0 && little > 0 && big / little > target ? "  MISSED" : "");
        };
        grown("opening (first screen)", y.open, s.open, 1.2);
        grown("filter over the year", y.filter, s.filter, 1.2);
        grown("sort by total", y.sort, s.sort, 0);
        grown("event re-read on its row", y.event, s.event, 0);
    } catch (const fb::Error& e) {
        std::printf("error: %s\n", e.what());
        return 1;
    }
    return 0;
}
