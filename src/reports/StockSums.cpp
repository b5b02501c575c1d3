/*
 * Builds and runs the grouped queries behind the stock listings, returning hashes keyed by article
 * id. Period movements come from several tables brought to one shape (article, in, out), joined by
 * UNION ALL and summed per article by the database. Stock at a date and opening stock are simple
 * two-column results read by a shared helper. A depot of -1 drops the depot condition from the
 * SQL, and its parameter is then not bound either; text and binding must change together.
 */
#include "reports/StockSums.h"

#include <QStringList>
#include "fb/Query.h"
#include "money/Figures.h"

namespace {

// The cast gives the constant 0 and the computed quantities one type, so the branches of the union
// match column by column.
QString sumsNum(const char* expr) { return QStringLiteral("CAST(%1 AS NUMERIC(18,4))").arg(QLatin1String(expr)); }

// One source row: article, quantity in, quantity out.
QString sumsSource(const char* inExpr, const char* outExpr, const QString& from) {
    // The document line tables, whose names all begin with FDET, are joined under the alias L and
    // need the prefix; MVT_STK is read without an alias.
    return QStringLiteral("SELECT %1, %2 AS QIN, %3 AS QOUT FROM %4")
        .arg(from.startsWith(QLatin1String("FDET")) ? QStringLiteral("L.ID_ART") : QStringLiteral("ID_ART"),
             sumsNum(inExpr), sumsNum(outExpr), from);
}

// Expects the id first and the quantity second, one row per article: insert replaces an earlier
// value instead of adding to it.
QHash<qint64, Money> readQuantities(fb::Query& q) {
    QHash<qint64, Money> m;
    q.Open();
    for (; !q.Eof(); q.Next()) m.insert(q.FieldByIndex(0).AsInteger(), q.FieldByIndex(1).AsDecimal());
    q.Close();
    return m;
}

} // namespace

QHash<qint64, StockInOut> PeriodStockSums(fb::Connection& c, StockSumsRule rule, const QDate& from, const QDate& to,
                                          qint64 depot) {
    const bool oneDepot = depot != -1;
    const QString lineDepot = oneDepot ? QStringLiteral(" AND L.ID_DEPOT = :DEP") : QString();
    const QString moveDepot = oneDepot ? QStringLiteral(" AND ID_DEPOT = :DEP") : QString();
    // Follows the line table's name, with %1 as its header table. It ends inside the WHERE clause,
    // so that depot conditions can be appended with AND.
    const QString docs = QStringLiteral(" L JOIN %1 E ON E.ID_FACT = L.ID_FACT WHERE E.DFACT BETWEEN :DD AND :DF");
    QStringList parts;
    // The sign stays on its own side: a purchase of 5 with AVOIR -1 gives -5 in, not 5 out.
    parts << sumsSource("L.QTE * L.AVOIR", "0",
                        QStringLiteral("FDET_H") + docs.arg(QStringLiteral("FENT_H")) + lineDepot)
          << sumsSource("0", "L.QTE * L.AVOIR", QStringLiteral("FDET") + docs.arg(QStringLiteral("FENT")) + lineDepot)
          << sumsSource("0", "L.QTE", QStringLiteral("FDET_CS") + docs.arg(QStringLiteral("FENT_CS")) + lineDepot);
    const QString moves = QStringLiteral("MVT_STK WHERE DATE_MVT BETWEEN :DD AND :DF") + moveDepot;
    // The rules part where sign and SENS disagree: a move of -3 with SENS 1 is 3 out for the
    // statement but 3 in for the other rule.
    if (rule == StockSumsRule::Statement)
        parts << sumsSource("CASE WHEN QTE > 0 THEN QTE ELSE 0 END", "CASE WHEN QTE < 0 THEN -QTE ELSE 0 END", moves);
    else
        parts << sumsSource("CASE WHEN SENS < 0 THEN 0 ELSE ABS(QTE) END",
                            "CASE WHEN SENS < 0 THEN ABS(QTE) ELSE 0 END", moves);
    // A depot's figures count its transfers, in and out, as its stock does.
    if (oneDepot) {
        // Over all depots a transfer would add the same quantity to both in and out, so these
        // branches are added for one depot alone.
        const QString tr = QStringLiteral("FDET_TR") + docs.arg(QStringLiteral("FENT_TR"));
        parts << sumsSource("L.QTE", "0", tr + QStringLiteral(" AND E.ID_DEPOT_DST = :DEP"))
              << sumsSource("0", "L.QTE", tr + QStringLiteral(" AND E.ID_DEPOT_SRC = :DEP"));
    }
    // UNION ALL matters here: a plain UNION would merge identical rows, and two sales of the same
    // quantity of an article would count once.
    fb::Query q(c,
                QStringLiteral("SELECT ID_ART, SUM(QIN), SUM(QOUT) FROM (") +
                    parts.join(QStringLiteral(" UNION ALL ")) + QStringLiteral(") T GROUP BY ID_ART"));
    q.ParamByName(QStringLiteral("DD")).AsDate(from);
    q.ParamByName(QStringLiteral("DF")).AsDate(to);
    // The name DEP exists in the SQL under this same condition.
    if (oneDepot) q.ParamByName(QStringLiteral("DEP")).AsInteger(depot);
    QHash<qint64, StockInOut> m;
    q.Open();
    for (; !q.Eof(); q.Next())
        m.insert(q.FieldByIndex(0).AsInteger(),
                 StockInOut{q.FieldByIndex(1).AsDecimal(), q.FieldByIndex(2).AsDecimal()});
    q.Close();
    return m;
}

QHash<qint64, Money> StocksAt(fb::Connection& c, const QDate& date, qint64 depot) {
    // The flag asks for the depot form of the query, and the binding below must follow the same
    // test.
    fb::Query q(c, ArticleStocksSql(depot != -1));
    q.ParamByName(QStringLiteral("D")).AsDate(date);
    if (depot != -1) q.ParamByName(QStringLiteral("DEP")).AsInteger(depot);
    return readQuantities(q);
}

QHash<qint64, Money> OpeningStocks(fb::Connection& c, qint64 depot) {
    fb::Query q(c,
                depot == -1 ? QStringLiteral("SELECT ID_ART, SUM(QTE) FROM T_STK_INIT GROUP BY ID_ART")
                            : QStringLiteral("SELECT ID_ART, SUM(QTE) FROM T_STK_INIT WHERE ID_DEPOT = :DEP "
                                             "GROUP BY ID_ART"));
    if (depot != -1) q.ParamByName(QStringLiteral("DEP")).AsInteger(depot);
    return readQuantities(q);
}
