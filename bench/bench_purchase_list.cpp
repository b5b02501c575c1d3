// The purchase list on a dossier of 200,000 purchases beside one of 2,000: its
// first screen at opening (rows and the running total of the period), the
// rows, count and running total after a filter over the whole year (the count of rows is
// read with the total, in the background: each measure waits for both, and the
// count the window shows is checked against the bare COUNT), each beside the same statements run bare on the
// same connection with the same values (target: the same on both dossiers and
// within 1.3 times the bare SQL).
//
//   bench_purchase_list [runs]      (default 15 runs of each measure; medians)
#include <QApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QLabel>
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
#include "purchasing/UPurchaseLists.h"
#include "ui/UQueryModel.h"

using namespace bench;

namespace {


// n purchases spread evenly over the year, 100 suppliers, one in ten a credit note.
void fill(fb::Connection& c, int n, int year) {
    c.ExecuteImmediate(
        QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= 100) DO BEGIN "
                       "INSERT INTO FFR (ID_FOUR, NOM) VALUES (:I, 'FOURNISSEUR ' || LPAD(:I, 3, '0')); "
                       "I = I + 1; END END"));
    c.ExecuteImmediate(
        QStringLiteral(
            "EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= %1) DO BEGIN "
            "INSERT INTO FENT_H (ID_FACT, NOFACT, DFACT, ID_FOUR, MP, AVOIR, MTHT, MTTVA, MT_TH, MTREMISE, MTTMB) "
            "VALUES (:I, LPAD(:I, 6, '0'), DATEADD(DAY, (:I - 1) * 365 / %1, DATE '%2-01-01'), "
            "1 + MOD(:I * 37, 100), MOD(:I, 4), IIF(MOD(:I, 10) = 0, -1, 1), 10 + MOD(:I, 997), 1.9, 0, 0, 0); "
            "I = I + 1; END END")
            .arg(n)
            .arg(year));
    c.Commit();
}

void bind(fb::Query& q, const std::vector<TListFrame::FilterTerm>& terms) {
    for (const auto& t : terms)
        for (const auto& [name, value] : t.binds) q.ParamByName(name).AsVariant(value);
}

QString where(const std::vector<TListFrame::FilterTerm>& terms) {
    QStringList cond;
    for (const auto& t : terms) cond << QStringLiteral("(") + t.fragment + QStringLiteral(")");
    return QStringLiteral(" WHERE ") + cond.join(QStringLiteral(" AND "));
}

// The list's statement now, bound, its first screen read.
double bareScreen(TfrmDocList& w) {
    const QString sql = w.List->currentSql();
    const auto terms = w.List->filter();
    const int batch = w.List->model()->firstBatch();
    return timeMs([&] {
        fb::Query q(DM()->NARDEX, sql);
        bind(q, terms);
        q.Open();
        for (int i = 0; i < batch && !q.Eof(); ++i, q.Next())
            for (int f = 0; f < q.FieldCount(); ++f) q.FieldByIndex(f).AsVariant();
    });
}

// The count and the sum of the rows the list's filter keeps, read bare; the
// count into `rows` when given.
double bareAggregate(TfrmDocList& w, const QString& what, qint64* rows = nullptr) {
    const auto terms = w.FilterTerms();
    return timeMs([&] {
        fb::Query q(DM()->NARDEX,
                    QStringLiteral("SELECT COUNT(*), ") + what + QStringLiteral(" FROM FENT_H") + where(terms));
        bind(q, terms);
        q.Open();
        const qint64 n = q.FieldByIndex(0).AsInteger();
        q.FieldByIndex(1).AsVariant();
        if (rows) *rows = n;
    });
}

// Until the running total, read in the background, shows.
void waitTotal(TfrmDocList& w) {
    while (w.TotalPending()) QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
}

struct Figures {
    double open, openBare, total, totalBare;
};

Figures measure(const QString& path, int runs) {
    auto dm = std::make_unique<TDM>(nullptr, false);
    dm->NARDEX.Open(path, WC().DbUser, WC().DbPassword);
    SetDM(dm.get());
    const QString sum = QStringLiteral("SUM(MTHT+MTTVA+MTTMB-MTREMISE)");
    std::vector<double> open, openBare, total, totalBare;
    for (int r = 0; r < runs; ++r) {
        TfrmListHa w;
        open.push_back(timeMs([&] {
            w.show();
            waitTotal(w);
        }));
        qint64 rows = 0;
        openBare.push_back(bareScreen(w) + bareAggregate(w, sum, &rows));
        w.FinishCount(); // nothing left to count when the total brought it
        sameCount(QStringLiteral("the opening's count"), w.RowCount(), rows);
        // The whole year, the credit notes only: the running total over them.
        w.ListFilter.DateD = QDate(WC().ExerciseYear, 1, 1);
        w.ListFilter.DateF = QDate(WC().ExerciseYear, 12, 31);
        w.ListFilter.MPIndex = 4;
        const double withRows = timeMs([&] {
            w.ApplyFilter();
            waitTotal(w);
        });
        const double rowsBare = bareScreen(w);
        total.push_back(withRows);
        totalBare.push_back(rowsBare + bareAggregate(w, sum, &rows));
        w.FinishCount();
        sameCount(QStringLiteral("the credit notes' count"), w.RowCount(), rows);
        w.close();
    }
    SetDM(nullptr);
    return {median(open), median(openBare), median(total), median(totalBare)};
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int runs = runsArg(argc, argv, 15);
    QTemporaryDir dir;
    WC().ExerciseYear = SessionToday().year();
    WC().CurrentUserName = QStringLiteral("MANAGER");
    WC().IsSupervisor = true;
    WC().DossierSettingsDir = dir.path() + QStringLiteral("/");
    WC().AppDir = dir.path() + QStringLiteral("/");
    try {
        for (int n : {sized(2000), sized(200000)}) {
            const QString path = dir.path() + QStringLiteral("/HA%1.FDB").arg(n);
            {
                fb::Connection c;
                // filled with forced writes off, then set on as the program's dossiers
                bench::createBenchDossier(c, path, false);
                fill(c, n, WC().ExerciseYear);
                bench::finishFill(c, path);
                bench::check(QStringLiteral("forced writes"), bench::forcedWritesOn(c));
                c.Close();
            }
            const Figures f = measure(path, runs);
            auto line = [](const char* what, double list, double b) {
                std::printf("  %-34s list %8.2f ms, bare SQL %8.2f ms\n", what, list, b);
                verdict(what, b > 0 ? list / b : 0.0, 1.3);
            };
            std::printf("%6d purchases (forced writes on):\n", n);
            line("opening (first screen, count and total)", f.open, f.openBare);
            line("the year's credit notes (rows, count, total)", f.total, f.totalBare);
        }
    } catch (const fb::Error& e) {
        std::printf("error: %s\n", e.what());
        return 1;
    }
    return bench::exitCode();
}
