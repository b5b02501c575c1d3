// Timings of the figures (customer balance, article stock) and of the article
// grid's first screen on a dossier of 100,000 articles, 5,000 customers and
// 200,000 sales lines, each beside its own statement run bare on the same
// connection: the statement texts are the production ones.
//
//   bench_data_module [runs]      (default 200 runs of each measure; medians)
//
// Targets: each service within 1.3 times its bare SQL; the first screen of the
// article grid under 100 ms whatever the number of articles.
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <firebird/Interface.h>
#include <ibase.h>
#include <functional>
#include <vector>

#include "BenchUtil.h"
#include "core/USchema.h"
#include "core/WorkingContext.h"
#include "fb/Connection.h"
#include "fb/Error.h"
#include "fb/Query.h"
#include "money/Figures.h"
#include "ui/UQueryModel.h"

using namespace bench;

namespace {

const int kArticles = bench::sized(100000, 1000);
const int kCustomers = bench::sized(5000, 50);
const int kInvoices = bench::sized(20000, 200); // 10 lines each: 200,000 sales lines
constexpr int kLinesPerInvoice = 10;
constexpr int kScreenRows = 40;


// The engine's plan of a statement (named parameters replaced by "?").
QString planOf(fb::Connection& c, const QString& sql) {
    QStringList names;
    const QByteArray text = c.encode(fb::Query::parseParams(sql, names));
    Firebird::ThrowStatusWrapper st(fb::Connection::master()->getStatus());
    QString plan;
    try {
        Firebird::IStatement* stmt = c.attachment()->prepare(&st, c.transaction(), text.size(), text.constData(), 3, 0);
        const char* p = stmt->getPlan(&st, false);
        plan = p ? QString::fromUtf8(p).trimmed() : QString();
        stmt->free(&st);
    } catch (const Firebird::FbException& e) {
        char buf[512];
        fb::Connection::util()->formatStatus(buf, sizeof buf, e.getStatus());
        plan = QString::fromUtf8(buf);
    }
    st.dispose();
    return plan;
}


void fill(fb::Connection& c) {
    QElapsedTimer t;
    t.start();
    c.ExecuteImmediate(
        QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN "
                       "WHILE (I <= 100000) DO BEGIN "
                       "INSERT INTO FART (ID_ART, CODE_B, DESIG, P_VENTE, P_HA, TVA, ID_FAM, VISIBLE) VALUES (:I, "
                       "'613' || LPAD(:I, 9, '0'), 'ARTICLE ' || LPAD(MOD(:I * 7919, 100003), 6, '0'), "
                       "100 + MOD(:I, 900) + 0.25, 80 + MOD(:I, 700), 19, MOD(:I, 50), 1); "
                       "I = I + 1; END END"));
    c.ExecuteImmediate(QStringLiteral(
        "EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN "
        "WHILE (I <= 5000) DO BEGIN "
        "INSERT INTO FCL (ID_CLIENT, NOM, OLDSOLDE, ID_CAT) VALUES (:I, 'CLIENT ' || :I, MOD(:I, 100) * 10, 0); "
        "I = I + 1; END END"));
    c.Commit();
    std::printf("  articles and customers: %.0f ms\n", ms(t));
    t.restart();
    // Invoices spread over the year, ten lines each, and one payment per invoice.
    c.ExecuteImmediate(
        QStringLiteral(
            "EXECUTE BLOCK AS DECLARE I INTEGER = 1; DECLARE N INTEGER; DECLARE D DATE; BEGIN "
            "WHILE (I <= %1) DO BEGIN "
            "D = DATEADD(MOD(:I, 360) DAY TO DATE '2026-01-01'); "
            "INSERT INTO FENT (ID_FACT, NOFACT, DFACT, HFACT, ID_CLIENT, MP, AVOIR, MTHT, MTTVA, MTREMISE, MTTMB, "
            "MT_TH) "
            "VALUES (:I, LPAD(:I, 6, '0'), :D, DATEADD(MOD(:I, 600) MINUTE TO TIME '08:00:00'), MOD(:I, 5000) + 1, 0, "
            "1, "
            "1000 + MOD(:I, 500), 190, 0, 10, 0); "
            "N = 1; "
            "WHILE (N <= %2) DO BEGIN "
            "INSERT INTO FDET (ID_FACT, NUM, ID_ART, DESIG, QTE, P_UNIT, TVA, REMISE, AVOIR, CTL, ID_DEPOT) VALUES "
            "(:I, :N, MOD(:I * 37 + :N * 7919, 100000) + 1, 'L', 1 + MOD(:N, 5), 100, 19, 0, 1, '1', 1); "
            "N = N + 1; END "
            "INSERT INTO FVCR (ID_VCR, ID_CLIENT, DATE_VCR, TIME_VCR, MONTANT, CHQ, ID) "
            "VALUES (:I, MOD(:I, 5000) + 1, :D, '18:00:00', 500, 0, 'F' || LPAD(:I, 6, '0')); "
            "I = I + 1; END END")
            .arg(kInvoices)
            .arg(kLinesPerInvoice));
    c.Commit();
    std::printf("  %d invoices, %d sales lines, %d payments: %.0f ms\n", kInvoices, kInvoices * kLinesPerInvoice,
                kInvoices, ms(t));
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int runs = runsArg(argc, argv, 200);
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/BENCH_NARDEX_2026.FDB");
    WC().ExerciseYear = 2026;

    try {
        std::printf("Dossier: %d articles, %d customers, %d sales lines\n", kArticles, kCustomers,
                    kInvoices * kLinesPerInvoice);
        {
            // filled with forced writes off, then set on as the program's dossiers
            fb::Connection c;
            createBenchDossier(c, path, false);
            fill(c);
            finishFill(c, path);
            check(QStringLiteral("forced writes"), forcedWritesOn(c));
            c.Close();
        }

        fb::Connection c;
        c.Open(path, WC().DbUser, WC().DbPassword);
        Figures figures(c, WC().ExerciseYear);
        const qint64 client = 1234;
        // The article with the most sales lines.
        qint64 article = 1;
        {
            fb::Query q(c, QStringLiteral("SELECT FIRST 1 ID_ART FROM FDET GROUP BY ID_ART ORDER BY COUNT(*) DESC"));
            q.Open();
            if (!q.Eof()) article = q.FieldByIndex(0).AsInteger();
            c.Commit();
        }
        const QDate date(2026, 6, 30);
        const QTime time(12, 0);

        // --- customer balance ---
        const QString balanceSql = PartyBalanceSql(PartySide::Customer, false);
        Money viaService, viaSql;
        const double tService =
            timeIt(runs, [&] { viaService = figures.PartyBalanceAt(PartySide::Customer, client, date, time); });
        auto bareBalance = [&](fb::Query& q) {
            q.ParamByName(QStringLiteral("ID")).AsInteger(client);
            q.ParamByName(QStringLiteral("ID_TEXT")).AsString(QString::number(client));
            q.ParamByName(QStringLiteral("D")).AsDate(date);
            q.ParamByName(QStringLiteral("T")).AsTime(time);
            q.Open();
            viaSql = q.FieldByName(QStringLiteral("OPENING")).AsDecimal() +
                q.FieldByName(QStringLiteral("DOCS")).AsDecimal() +
                q.FieldByName(QStringLiteral("TICKETS")).AsDecimal() -
                q.FieldByName(QStringLiteral("PAID")).AsDecimal();
            q.Close();
        };
        const double tBare = timeIt(runs, [&] {
            fb::Query q(c, balanceSql);
            bareBalance(q);
        });
        fb::Query prepared(c, balanceSql);
        const double tPrepared = timeIt(runs, [&] { bareBalance(prepared); });
        std::printf("\nPartyBalanceAt(customer %lld, %s 12:00) = %s (bare SQL %s)\n", client,
                    qPrintable(date.toString(QStringLiteral("dd/MM/yyyy"))), qPrintable(viaService.toString(2)),
                    qPrintable(viaSql.toString(2)));
        std::printf(
            "  service %.3f ms; bare SQL prepared at each call %.3f ms: ratio %.2f; bare SQL prepared once "
            "%.3f ms: ratio %.2f\n",
            tService, tBare, tService / tBare, tPrepared, tService / tPrepared);
        std::printf("  plan: %s\n", qPrintable(planOf(c, balanceSql).replace(QLatin1Char('\n'), QLatin1String(" / "))));

        // --- article stock ---
        const QString stockSql = ArticleStockSql();
        Money stockService, stockSqlValue;
        const double sService = timeIt(runs, [&] { stockService = figures.ArticleStockAt(article, date); });
        auto bareStock = [&](fb::Query& q) {
            q.ParamByName(QStringLiteral("ART")).AsInteger(article);
            q.ParamByName(QStringLiteral("D")).AsDate(date);
            q.Open();
            stockSqlValue = q.FieldByName(QStringLiteral("OPENING")).AsDecimal() +
                q.FieldByName(QStringLiteral("PURCHASES")).AsDecimal() +
                q.FieldByName(QStringLiteral("MOVES")).AsDecimal() -
                q.FieldByName(QStringLiteral("SALES")).AsDecimal() -
                q.FieldByName(QStringLiteral("TICKETS")).AsDecimal();
            q.Close();
        };
        const double sBare = timeIt(runs, [&] {
            fb::Query q(c, stockSql);
            bareStock(q);
        });
        fb::Query preparedStock(c, stockSql);
        const double sPrepared = timeIt(runs, [&] { bareStock(preparedStock); });
        std::printf("\nArticleStockAt(%lld, %s) = %s (bare SQL %s)\n", article,
                    qPrintable(date.toString(QStringLiteral("dd/MM/yyyy"))), qPrintable(stockService.toString()),
                    qPrintable(stockSqlValue.toString()));
        std::printf(
            "  service %.3f ms; bare SQL prepared at each call %.3f ms: ratio %.2f; bare SQL prepared once "
            "%.3f ms: ratio %.2f\n",
            sService, sBare, sService / sBare, sPrepared, sService / sPrepared);
        std::printf("  plan: %s\n", qPrintable(planOf(c, stockSql).replace(QLatin1Char('\n'), QLatin1String(" / "))));

        // --- the article grid's first screen ---
        const QString gridSql =
            QStringLiteral("SELECT ID_ART, CODE_B, DESIG, P_VENTE, P_HA, TVA, QT_ST, ID_FAM FROM FART ORDER BY DESIG");
        int cells = 0;
        const double gModel = timeIt(qMin(runs, 50), [&] {
            UQueryModel model(c, gridSql);
            model.open();
            for (int r = 0; r < kScreenRows && r < model.rowCount(); ++r)
                for (int col = 0; col < model.columnCount(); ++col)
                    cells += model.data(model.index(r, col)).toString().size() > 0;
            c.Commit(); // let the cursor go, as a window's commit would
        });
        auto bareGrid = [&](int rows) {
            fb::Query q(c, gridSql);
            q.Open();
            for (int r = 0; r < rows && !q.Eof(); ++r, q.Next())
                for (int col = 0; col < q.FieldCount(); ++col) cells += q.FieldByIndex(col).AsString().size() > 0;
            q.Close();
            c.Commit();
        };
        const double gBare = timeIt(qMin(runs, 50), [&] { bareGrid(kScreenRows); });
        const int firstBatch = UQueryModel().firstBatch();
        const double gBareBatch = timeIt(qMin(runs, 50), [&] { bareGrid(firstBatch); });
        // The same query without an index to follow: the engine sorts everything.
        const QString unindexedSql = QStringLiteral(
            "SELECT ID_ART, CODE_B, DESIG, P_VENTE, P_HA, TVA, QT_ST, ID_FAM FROM FART ORDER BY P_HA, ID_ART");
        const double gSorted = timeIt(qMin(runs, 10), [&] {
            UQueryModel model(c, unindexedSql);
            model.open();
            for (int r = 0; r < kScreenRows && r < model.rowCount(); ++r)
                for (int col = 0; col < model.columnCount(); ++col)
                    cells += model.data(model.index(r, col)).toString().size() > 0;
            c.Commit();
        });
        std::printf("\nArticle grid, first screen (%d rows of %d articles, model reads its first %d):\n", kScreenRows,
                    kArticles, UQueryModel().firstBatch());
        std::printf(
            "  model %.3f ms; bare SQL open + %d rows %.3f ms (ratio %.2f), open + %d rows %.3f ms (ratio %.2f)\n",
            gModel, kScreenRows, gBare, gModel / gBare, firstBatch, gBareBatch, gModel / gBareBatch);
        std::printf("  plan: %s\n", qPrintable(planOf(c, gridSql)));
        std::printf("  (ordered by a column without index, %s: %.3f ms)\n", qPrintable(planOf(c, unindexedSql)),
                    gSorted);
        // What the missing index on the customer payments costs.
        c.ExecuteImmediate(QStringLiteral("CREATE INDEX BENCH_FVCR_CLIENT ON FVCR (ID_CLIENT)"));
        c.Commit();
        // (a statement prepared before the index keeps its plan: a fresh one is timed)
        const double tIndexed = timeIt(runs, [&] {
            fb::Query q(c, balanceSql);
            bareBalance(q);
        });
        std::printf("\nCustomer balance statement with an index on FVCR (ID_CLIENT): %.3f ms (%s)\n", tIndexed,
                    qPrintable(planOf(c, balanceSql).section(QLatin1Char('\n'), 0, 0)));
        const double rb = tService / qMin(tBare, tPrepared), rs = sService / qMin(sBare, sPrepared);
        std::printf("\nTargets (against the faster bare form):\n");
        bench::check(QStringLiteral("PartyBalanceAt against its bare SQL"),
                     viaService.toString(2) == viaSql.toString(2));
        bench::check(QStringLiteral("ArticleStockAt against its bare SQL"),
                     stockService.toString() == stockSqlValue.toString());
        bench::verdict("balance service / bare SQL", rb, 1.3);
        bench::verdict("stock service / bare SQL", rs, 1.3);
        bench::verdict("article grid, first screen", gModel, 100, " ms");
        if (cells < 0) std::printf("%d\n", cells);
        c.Close();
    } catch (const fb::Error& e) {
        std::fprintf(stderr, "Erreur : %s\n", qPrintable(e.message()));
        return 1;
    }
    return bench::exitCode();
}
