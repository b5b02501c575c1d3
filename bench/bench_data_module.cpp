// Timings of the figures (a customer's balance at a moment, an article's
// stock at a date) and of the article grid's first screen on the year's
// dossier (bench/YearDossier.h: 100,000 articles, 5,000 customers, 1,000,000
// sales lines, 200,000 payments, 100,000 till tickets). Each figure of the
// program's service (money/Figures) beside the best statements a careful
// engineer would write for it, written here, independent of the program's:
// each source summed through its index (the subqueries of one row, or one
// UNION ALL summed; each prepared at each call and prepared once: the fastest
// of the four the reference), in turns, medians; the figures compared, and
// the rows behind them counted (never none). The balances of a customer of
// the year (40 invoices, 40 payments) and of the shop's account customer (1:
// 10,000 till tickets besides); the stock of the article with the most
// sales lines.
//
//   bench_data_module [runs]      (default 200 runs of each measure; medians)
//
// Targets: each service within 1.3 times the best statements; the first
// screen of the article grid under 100 ms whatever the number of articles.
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <firebird/Interface.h>
#include <ibase.h>
#include <functional>
#include <memory>
#include <vector>

#include "BenchUtil.h"
#include "YearDossier.h"
#include "core/USchema.h"
#include "core/WorkingContext.h"
#include "fb/Connection.h"
#include "fb/Error.h"
#include "fb/Query.h"
#include "money/Figures.h"
#include "ui/UQueryModel.h"

using namespace bench;

namespace {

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
    return plan.replace(QLatin1Char('\n'), QLatin1String(" / "));
}

// The moment rule written out: dated before the day, or on the day before
// the time (a row without a time made at midnight). The date is compared on
// each of the party's rows ("+ 0"): through its own index the engine would
// also mark every row of the year up to the day (its plan shows it), where
// the party has a few.
QString beforeMoment(const QString& date, const QString& time) {
    return QStringLiteral("(%1 + 0 < :D OR (%1 + 0 = :D AND COALESCE(%2, TIME '00:00') < :T))").arg(date, time);
}

// A customer's balance at a moment: his opening balance, plus his documents'
// totals (every part of the header, a missing part 0), less his payments,
// each through his index (a till ticket is paid when it is made: no term).
// Fields: the balance, then the rows behind it.
QString balanceSubqueries() {
    return QStringLiteral(
               "SELECT COALESCE(C.OLDSOLDE, 0) + COALESCE((SELECT SUM(COALESCE(F.MTHT, 0) + COALESCE(F.MTTVA, 0) + "
               "COALESCE(F.MT_TH, 0) + COALESCE(F.MTTMB, 0) - COALESCE(F.MTREMISE, 0)) FROM FENT F WHERE "
               "F.ID_CLIENT = :ID AND %1), 0) - COALESCE((SELECT SUM(V.MONTANT) FROM FVCR V "
               "WHERE V.ID_CLIENT = :ID AND %2), 0) FROM FCL C WHERE C.ID_CLIENT = :ID")
        .arg(beforeMoment(QStringLiteral("F.DFACT"), QStringLiteral("F.HFACT")),
             beforeMoment(QStringLiteral("V.DATE_VCR"), QStringLiteral("V.TIME_VCR")));
}

QString balanceUnion() {
    return QStringLiteral(
               "SELECT SUM(A) FROM (SELECT OLDSOLDE AS A FROM FCL WHERE ID_CLIENT = :ID UNION ALL "
               "SELECT COALESCE(F.MTHT, 0) + COALESCE(F.MTTVA, 0) + COALESCE(F.MT_TH, 0) + COALESCE(F.MTTMB, 0) - "
               "COALESCE(F.MTREMISE, 0) FROM FENT F WHERE F.ID_CLIENT = :ID AND %1 UNION ALL "
               "SELECT -V.MONTANT FROM FVCR V WHERE V.ID_CLIENT = :ID AND %2)")
        .arg(beforeMoment(QStringLiteral("F.DFACT"), QStringLiteral("F.HFACT")),
             beforeMoment(QStringLiteral("V.DATE_VCR"), QStringLiteral("V.TIME_VCR")));
}

// The rows behind a customer's balance at the moment.
QString balanceRows() {
    return QStringLiteral(
               "SELECT (SELECT COUNT(*) FROM FENT F WHERE F.ID_CLIENT = :ID AND %1) + (SELECT COUNT(*) FROM FVCR V "
               "WHERE V.ID_CLIENT = :ID AND %2) FROM RDB$DATABASE")
        .arg(beforeMoment(QStringLiteral("F.DFACT"), QStringLiteral("F.HFACT")),
             beforeMoment(QStringLiteral("V.DATE_VCR"), QStringLiteral("V.TIME_VCR")));
}

// An article's stock at the end of a day, by the stock triggers' rule: the
// opening stock, plus the purchase lines (QTE x AVOIR) and the stock moves,
// less the sales lines (QTE x AVOIR) and the till tickets' lines, each
// through the article's index, the document's date from its header.
QString stockSubqueries() {
    return QStringLiteral(
        "SELECT COALESCE((SELECT SUM(QTE) FROM T_STK_INIT WHERE ID_ART = :A), 0) "
        "+ COALESCE((SELECT SUM(L.QTE * L.AVOIR) FROM FDET_H L JOIN FENT_H E ON E.ID_FACT = L.ID_FACT "
        "WHERE L.ID_ART = :A AND E.DFACT <= :D), 0) "
        "+ COALESCE((SELECT SUM(QTE) FROM MVT_STK WHERE ID_ART = :A AND DATE_MVT <= :D), 0) "
        "- COALESCE((SELECT SUM(L.QTE * L.AVOIR) FROM FDET L JOIN FENT E ON E.ID_FACT = L.ID_FACT "
        "WHERE L.ID_ART = :A AND E.DFACT <= :D), 0) "
        "- COALESCE((SELECT SUM(L.QTE) FROM FDET_CS L JOIN FENT_CS E ON E.ID_FACT = L.ID_FACT "
        "WHERE L.ID_ART = :A AND E.DFACT <= :D), 0) FROM RDB$DATABASE");
}

QString stockUnion() {
    return QStringLiteral(
        "SELECT SUM(Q) FROM (SELECT QTE AS Q FROM T_STK_INIT WHERE ID_ART = :A UNION ALL "
        "SELECT L.QTE * L.AVOIR FROM FDET_H L JOIN FENT_H E ON E.ID_FACT = L.ID_FACT "
        "WHERE L.ID_ART = :A AND E.DFACT <= :D UNION ALL "
        "SELECT QTE FROM MVT_STK WHERE ID_ART = :A AND DATE_MVT <= :D UNION ALL "
        "SELECT -L.QTE * L.AVOIR FROM FDET L JOIN FENT E ON E.ID_FACT = L.ID_FACT "
        "WHERE L.ID_ART = :A AND E.DFACT <= :D UNION ALL "
        "SELECT -L.QTE FROM FDET_CS L JOIN FENT_CS E ON E.ID_FACT = L.ID_FACT "
        "WHERE L.ID_ART = :A AND E.DFACT <= :D)");
}

QString stockRows() {
    return QStringLiteral(
        "SELECT (SELECT COUNT(*) FROM T_STK_INIT WHERE ID_ART = :A) "
        "+ (SELECT COUNT(*) FROM FDET_H L JOIN FENT_H E ON E.ID_FACT = L.ID_FACT WHERE L.ID_ART = :A AND "
        "E.DFACT <= :D) + (SELECT COUNT(*) FROM MVT_STK WHERE ID_ART = :A AND DATE_MVT <= :D) "
        "+ (SELECT COUNT(*) FROM FDET L JOIN FENT E ON E.ID_FACT = L.ID_FACT WHERE L.ID_ART = :A AND "
        "E.DFACT <= :D) + (SELECT COUNT(*) FROM FDET_CS L JOIN FENT_CS E ON E.ID_FACT = L.ID_FACT "
        "WHERE L.ID_ART = :A AND E.DFACT <= :D) FROM RDB$DATABASE");
}

// The first field of the one row of `q`, bound by `bind`, as an amount.
Money firstAmount(fb::Query& q, const std::function<void(fb::Query&)>& bind) {
    bind(q);
    q.Open();
    const Money v = q.FieldByIndex(0).AsDecimal();
    q.Close();
    return v;
}

// The program's figure (`service`) beside the forms of the best statements
// (each prepared at each call and prepared once), in turns: the figures
// compared, the rows behind them counted; the ratio to the fastest form
// printed and judged against 1.3.
void figureAgainst(const char* what, fb::Connection& c, int runs, const std::function<Money()>& service,
                   const QStringList& forms, const QString& rowsSql, const std::function<void(fb::Query&)>& bind) {
    const Money program = service();
    fb::Query rows(c, rowsSql);
    bind(rows);
    rows.Open();
    const qint64 behind = rows.FieldByIndex(0).AsInteger();
    rows.Close();
    measuredRows(QStringLiteral("%1: the rows behind the figure").arg(QLatin1String(what)), behind);
    std::vector<std::unique_ptr<fb::Query>> kept;
    std::vector<std::function<void()>> sides{[&] { service(); }};
    for (const QString& sql : forms) {
        fb::Query q(c, sql);
        const Money best = firstAmount(q, bind);
        check(QStringLiteral("%1: the program's figure against the best statements").arg(QLatin1String(what)),
              program == best,
              QStringLiteral("the program %1, the best statements %2").arg(program.toString(), best.toString()));
        sides.push_back([&c, &bind, sql] {
            fb::Query each(c, sql);
            firstAmount(each, bind);
        });
        kept.push_back(std::make_unique<fb::Query>(c, sql));
        fb::Query* once = kept.back().get();
        sides.push_back([once, &bind] { firstAmount(*once, bind); });
    }
    const std::vector<double> t = timeInTurns(runs, sides);
    std::printf("\n%s = %s (%lld rows behind it; load %s)\n", what, qPrintable(program.toString()), behind,
                qPrintable(machineLoad()));
    std::printf("  service %.3f ms", t[0]);
    for (int i = 0; i < forms.size(); ++i)
        std::printf("; form %d prepared at each call %.3f ms, prepared once %.3f ms", i + 1, t[size_t(2 * i + 1)],
                    t[size_t(2 * i + 2)]);
    std::printf("\n");
    for (int i = 0; i < forms.size(); ++i)
        std::printf("  plan of form %d: %s\n", i + 1, qPrintable(planOf(c, forms[i])));
    verdict(qPrintable(QStringLiteral("%1: service / best statements").arg(QLatin1String(what))),
            fastestFrom(t) > 0 ? t[0] / fastestFrom(t) : 0, 1.3);
    c.Commit();
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int runs = runsArg(argc, argv, 200);
    QTemporaryDir dir;
    WC().ExerciseYear = 2026;

    try {
        // the year's dossier, read only: a copy of its own all the same
        const QString path = yearDossierCopy(dir.path());
        fb::Connection c;
        c.Open(path, WC().DbUser, WC().DbPassword);
        requireForcedWrites(c, QStringLiteral("the year's dossier"));
        const qint64 articles = countOf(c, QStringLiteral("SELECT COUNT(*) FROM FART"));
        std::printf("Dossier: %lld articles, %lld customers, %lld sales lines (load %s)\n", articles,
                    countOf(c, QStringLiteral("SELECT COUNT(*) FROM FCL")),
                    countOf(c, QStringLiteral("SELECT COUNT(*) FROM FDET")), qPrintable(machineLoad()));
        Figures figures(c, WC().ExerciseYear);
        const QDate date(2026, 6, 30);
        const QTime time(12, 0);

        // --- customer balances: a customer of the year, and the shop's account customer ---
        const qint64 customer =
            countOf(c, QStringLiteral("SELECT MAX(ID_CLIENT) FROM FCL WHERE ID_CLIENT <= 1234 AND ID_CLIENT > 1"));
        for (const qint64 client : {customer, qint64(1)}) {
            const auto bind = [client, date, time](fb::Query& q) {
                q.ParamByName(QStringLiteral("ID")).AsInteger(client);
                q.ParamByName(QStringLiteral("D")).AsDate(date);
                q.ParamByName(QStringLiteral("T")).AsTime(time);
            };
            figureAgainst(
                qPrintable(QStringLiteral("balance of customer %1 at %2 12:00")
                               .arg(client)
                               .arg(date.toString(QStringLiteral("dd/MM/yyyy")))),
                c, runs, [&] { return figures.PartyBalanceAt(PartySide::Customer, client, date, time); },
                {balanceSubqueries(), balanceUnion()}, balanceRows(), bind);
        }

        // --- the stock of the article with the most sales lines ---
        const qint64 article = countOf(
            c, QStringLiteral("SELECT FIRST 1 ID_ART FROM FDET GROUP BY ID_ART ORDER BY COUNT(*) DESC, ID_ART"));
        c.Commit();
        figureAgainst(
            qPrintable(QStringLiteral("stock of article %1 at %2")
                           .arg(article)
                           .arg(date.toString(QStringLiteral("dd/MM/yyyy")))),
            c, runs, [&] { return figures.ArticleStockAt(article, date); }, {stockSubqueries(), stockUnion()},
            stockRows(),
            [article, date](fb::Query& q) {
                q.ParamByName(QStringLiteral("A")).AsInteger(article);
                q.ParamByName(QStringLiteral("D")).AsDate(date);
            });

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
        measuredRows(QStringLiteral("article grid: cells shown"), cells);
        std::printf("\nArticle grid, first screen (%d rows of %lld articles, model reads its first %d):\n", kScreenRows,
                    articles, firstBatch);
        std::printf(
            "  model %.3f ms; bare SQL open + %d rows %.3f ms (ratio %.2f), open + %d rows %.3f ms (ratio %.2f)\n",
            gModel, kScreenRows, gBare, gModel / gBare, firstBatch, gBareBatch, gModel / gBareBatch);
        std::printf("  plan: %s\n", qPrintable(planOf(c, gridSql)));
        verdict("article grid, first screen", gModel, 100, " ms");
        c.Close();
    } catch (const fb::Error& e) {
        std::fprintf(stderr, "Erreur : %s\n", qPrintable(e.message()));
        return 1;
    }
    return bench::exitCode();
}
