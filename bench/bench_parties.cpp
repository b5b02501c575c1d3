// Customers' loyalty points and the global client-price grid on a large dossier.
//
//   bench_parties [runs]      (default 3 runs; medians)
//
// The recomputation of every customer's points (5,000 customers, 200,000
//    till-ticket lines over 100,000 articles) through the window's routine,
//    beside the bare SQL aggregates it needs (ticket turnover, bonuses, the
//    customers) and one statement writing every customer's row: the routine
//    should stay within 1.5 times them.
// The global client-price grid: the first screen after a move to another
//    customer, on 1,000 and on 100,000 articles (the same time is expected).
#include <QApplication>
#include <QElapsedTimer>
#include <QMap>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

#include "BenchUtil.h"
#include "core/UDM.h"
#include "core/USchema.h"
#include "core/WorkingContext.h"
#include "fb/Connection.h"
#include "fb/Error.h"
#include "fb/Query.h"
#include "masterdata/UClient.h"
#include "masterdata/UPvClient_G.h"
#include "ui/UDBGrid.h"
#include "ui/UMsgBox.h"

using namespace bench;

namespace {


// Inserts `count` rows server-side; `values` maps columns to expressions of the
// loop counter I; every other required column gets 0 or today.
void fillTable(fb::Connection& c, const QString& table, int count, const QMap<QString, QString>& values) {
    // QMap hands out keys() and values() in the same key order, which is what keeps the column
    // list and the value list of the INSERT below paired.
    QMap<QString, QString> cols;
    // Inside the block the counter is the variable :I.
    static const QRegularExpression counter(QStringLiteral("\\bI\\b"));
    for (auto it = values.begin(); it != values.end(); ++it)
        cols[it.key()] = QString(it.value()).replace(counter, QStringLiteral(":I"));
    {
        // A column can be required by its own flag or by its domain's, so both are tested. TRIM
        // removes the padding of the system table's names, without which they would not match the
        // keys of `cols`.
        fb::Query q(c,
                    QStringLiteral("SELECT TRIM(RF.RDB$FIELD_NAME), F.RDB$FIELD_TYPE FROM RDB$RELATION_FIELDS RF "
                                   "JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE "
                                   "WHERE RF.RDB$RELATION_NAME = :T AND (COALESCE(RF.RDB$NULL_FLAG, 0) = 1 OR "
                                   "COALESCE(F.RDB$NULL_FLAG, 0) = 1)"));
        q.ParamByName(QStringLiteral("T")).AsString(table);
        for (q.Open(); !q.Eof(); q.Next()) {
            const QString col = q.FieldByIndex(0).AsString();
            // The caller's expression wins over the filler.
            if (cols.contains(col)) continue;
            const int type = int(q.FieldByIndex(1).AsInteger());
            // The filler is the same on each row, so a column that must be unique has to come from
            // the caller, as the ID columns do.
            cols[col] = type == 12 ? QStringLiteral("CURRENT_DATE")
                : type == 13       ? QStringLiteral("CURRENT_TIME")
                : type == 35       ? QStringLiteral("CURRENT_TIMESTAMP")
                                   : QStringLiteral("0");
        }
    }
    const QString sql = QStringLiteral(
                            "EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= %1) DO BEGIN "
                            "INSERT INTO %2 (%3) VALUES (%4); I = I + 1; END END")
                            .arg(count)
                            .arg(table, QStringList(cols.keys()).join(QLatin1Char(',')),
                                 QStringList(cols.values()).join(QLatin1Char(',')));
    c.ExecuteImmediate(sql);
    c.Commit();
}

// Customers and articles are numbered from 1 without gaps, so the MOD(...) + 1 expressions of the
// tickets and their lines land on existing rows. With `tickets` at 0 there are no tickets, lines
// or bonuses, and `linesPerTicket`, a divisor below, is not used.
void makeDossier(const QString& path, int customers, int articles, int tickets, int linesPerTicket) {
    fb::Connection c;
    // filled with forced writes off, then set on as the program's dossiers
    bench::createBenchDossier(c, path, false);
    c.Commit();
    fillTable(
        c, QStringLiteral("T_PARAMS"), 1,
        {{QStringLiteral("CA_POINT"), QStringLiteral("100")}, {QStringLiteral("VAL_POINT"), QStringLiteral("2")}});
    // Zero-padded numbers make the order by NOM the order of the ids. OLD_NB_POINT cycles through
    // 1, 2, 0.
    fillTable(c, QStringLiteral("FCL"), customers,
              {{QStringLiteral("ID_CLIENT"), QStringLiteral("I")},
               {QStringLiteral("NOM"), QStringLiteral("'CLIENT ' || LPAD(I, 6, '0')")},
               {QStringLiteral("OLD_NB_POINT"), QStringLiteral("MOD(I, 3)")}});
    // Every tenth article has NOT_FIDEL at 1, so the filter of the bare turnover query in main has
    // lines to leave out.
    fillTable(c, QStringLiteral("FART"), articles,
              {{QStringLiteral("ID_ART"), QStringLiteral("I")},
               {QStringLiteral("DESIG"), QStringLiteral("'ARTICLE ' || LPAD(I, 7, '0')")},
               {QStringLiteral("P_VENTE"), QStringLiteral("100 + MOD(I, 50)")},
               {QStringLiteral("NOT_FIDEL"), QStringLiteral("IIF(MOD(I, 10) = 0, 1, 0)")}});
    if (tickets > 0) {
        // Tickets go round the customers: with 5,000 of them, ticket 1 goes to customer 2, ticket
        // 4,999 to customer 5,000 and ticket 5,000 to customer 1. 40,000 tickets give each
        // customer 8.
        fillTable(c, QStringLiteral("FENT_CS"), tickets,
                  {{QStringLiteral("ID_FACT"), QStringLiteral("I")},
                   {QStringLiteral("ID_CLIENT"), QStringLiteral("CAST(MOD(I, %1) + 1 AS VARCHAR(20))").arg(customers)},
                   {QStringLiteral("MT_ESP"), QStringLiteral("500")}});
        fillTable(c, QStringLiteral("FDET_CS"), tickets * linesPerTicket,
                  {{QStringLiteral("ID_FACT"), QStringLiteral("(I - 1) / %1 + 1").arg(linesPerTicket)},
                   {QStringLiteral("NUM"), QStringLiteral("MOD(I - 1, %1) + 1").arg(linesPerTicket)},
                   {QStringLiteral("ID_ART"), QStringLiteral("MOD(I * 7, %1) + 1").arg(articles)},
                   {QStringLiteral("QTE"), QStringLiteral("1 + MOD(I, 4)")},
                   {QStringLiteral("P_UNIT"), QStringLiteral("12.35 + MOD(I, 90)")}});
        // One customer in five gets a bonus: row 1 is for customer 5, row 2 for customer 10. As
        // the count is customers / 5, I * 5 cannot pass the last customer.
        fillTable(c, QStringLiteral("T_BONUS"), customers / 5,
                  {{QStringLiteral("ID_BONUS"), QStringLiteral("I")},
                   {QStringLiteral("ID_FACT"), QStringLiteral("I")},
                   {QStringLiteral("ID_CLIENT"), QStringLiteral("I * 5")},
                   {QStringLiteral("MONTANT"), QStringLiteral("4")}});
    }
    // Odd rows go to customer 2 and even rows to customer 1, 100 each on different articles. Both
    // dossiers get the same 200 rows, so the grid's two timings differ by the number of articles
    // and not by the number of client prices.
    fillTable(c, QStringLiteral("PV_CLT"), 200,
              {{QStringLiteral("ID_CLIENT"), QStringLiteral("MOD(I, 2) + 1")},
               {QStringLiteral("ID_ART"), QStringLiteral("I")},
               {QStringLiteral("P_VENTE"), QStringLiteral("90")}});
    bench::finishFill(c, path);
    bench::check(QStringLiteral("forced writes"), bench::forcedWritesOn(c));
    c.Close();
}

// The first screen of the grid after a move to the other customer.
double gridMove(int runs) {
    // A new form for each call, created once main has opened the dossier to measure.
    TfrmPvClient_G g;
    g.resize(1000, 700);
    g.show();
    // Handles the events of the first showing here, so that they are not counted in the first
    // timed run.
    QApplication::processEvents();
    int next = 1;
    return timeIt(runs, [&] {
        // Starting from 1, the runs go to customer 2, 1, 2 and so on, so each one is a real change
        // of customer.
        next = next == 1 ? 2 : 1;
        g.setCurrentClient(next);
        // Inside the timed part, so that the work the move leaves in the event queue is counted
        // too.
        QApplication::processEvents();
        check(QStringLiteral("client-price grid: rows of the customer"), g.grdArticle->model()->rowCount() > 0);
    });
}

} // namespace

int main(int argc, char** argv) {
    // Must come before QApplication, which reads the platform when it is constructed. A value
    // already set is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int runs = runsArg(argc, argv, 3);
    // Declared outside the try block, so the directory outlives the data module and its connection
    // to the files in it.
    QTemporaryDir dir;
    WC().ExerciseYear = 2026;
    WC().CurrentUserId = -1;
    // Answers message boxes in code, since nobody is there to click during a run.
    SetMsgBoxResponder([](const MsgBoxCall&) { return mrYes; });
    try {
        const QString big = dir.path() + QStringLiteral("/BIG.FDB");
        const QString small = dir.path() + QStringLiteral("/SMALL.FDB");
        QElapsedTimer t;
        t.start();
        const int customers = sized(5000, 10);
        makeDossier(big, customers, sized(100000, 100), sized(40000, 40), 5);
        makeDossier(small, 50, 1000, 0, 0);
        std::printf(
            "Dossiers filled in %.0f ms (5,000 customers, 100,000 articles, 200,000 ticket lines; "
            "and 1,000 articles)\n",
            ms(t));

        TDM dm(nullptr, false);
        SetDM(&dm);
        dm.NARDEX.Open(big, WC().DbUser, WC().DbPassword);
        const double tRoutine = timeIt(runs, [] { RecalcAllLoyaltyPoints(nullptr); });
        fb::Connection& c = dm.NARDEX;
        const double tBare = timeIt(runs, [&] {
            for (const char* sql :
                 {"SELECT E.ID_CLIENT, SUM(L.QTE * L.P_UNIT) FROM FDET_CS L JOIN FENT_CS E ON E.ID_FACT = L.ID_FACT "
                  "WHERE L.ID_ART IN (SELECT ID_ART FROM FART WHERE NOT_FIDEL=0) GROUP BY E.ID_CLIENT, L.ID_FACT",
                  "SELECT ID_CLIENT, SUM(MONTANT) FROM T_BONUS GROUP BY ID_CLIENT",
                  "SELECT ID_CLIENT, OLD_NB_POINT FROM FCL ORDER BY NOM"}) {
                fb::Query q(c, QString::fromLatin1(sql));
                // Fetches to the end: rows left unread would leave part of the engine's work out
                // of the time.
                for (q.Open(); !q.Eof(); q.Next()) {}
            }
            c.Commit();
        });
        // The routine also writes every customer's points: the engine's floor
        // for that, one statement writing as many rows (the points' figures
        // aside), forced writes on as the routine's.
        const double tWrite = timeIt(runs, [&] {
            c.ExecuteImmediate(QStringLiteral("UPDATE FCL SET NB_POINT = OLD_NB_POINT"));
            c.Commit();
        });
        // The routine wrote the customers' points: from none, some.
        c.ExecuteImmediate(QStringLiteral("UPDATE FCL SET NB_POINT = 0"));
        // The timed write above left NB_POINT equal to OLD_NB_POINT, non-zero for two customers in
        // three. Without this reset the count below could be met without the routine writing
        // anything.
        c.Commit();
        RecalcAllLoyaltyPoints(nullptr);
        measuredRows(QStringLiteral("customers given loyalty points"),
                     countOf(c, QStringLiteral("SELECT COUNT(*) FROM FCL WHERE NB_POINT <> 0")));
        std::printf(
            "Loyalty points of %d customers: %.0f ms; the bare aggregates: %.0f ms, the customers' rows "
            "written in one statement: %.0f ms\n",
            customers, tRoutine, tBare, tWrite);
        // For example 300 ms against 150 + 100 gives 1.2, within the limit of 1.5. A sum of zero
        // gives 0 instead of a division by zero.
        verdict("loyalty points / (bare aggregates + one write of every customer)",
                tBare + tWrite > 0 ? tRoutine / (tBare + tWrite) : 0, 1.5);
        const double gBig = gridMove(runs * 3);
        // The same data module is reopened on the other file, so the pointer given to SetDM stays
        // valid for the second grid.
        dm.NARDEX.Close();
        dm.NARDEX.Open(small, WC().DbUser, WC().DbPassword);
        const double gSmall = gridMove(runs * 3);
        std::printf(
            "Global client-price grid, first screen after a customer move: %.1f ms on 1,000 articles, "
            "%.1f ms on 100,000 articles\n",
            gSmall, gBig);
        dm.NARDEX.Close();
        // Cleared before `dm` is destroyed at the end of the block, so the global pointer is not
        // left dangling.
        SetDM(nullptr);
    } catch (const fb::Error& e) {
        std::printf("Database error: %s\n", e.what());
        return 1;
    }
    return bench::exitCode();
}
