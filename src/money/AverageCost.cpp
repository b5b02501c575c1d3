/*
 * Computes average and last purchase costs from the purchase lines and the opening stock. SQL
 * builders supply grouped sums per article, LoadAverageSums reads them into maps, and
 * PurchaseAverage merges both sources into one quotient. Value and quantity are both scaled by 100
 * in the SQL, so they must be scaled alike for the quotient to hold. Last prices take a separate
 * path: they rank single lines instead of summing them.
 */
#include "money/AverageCost.h"

#include "fb/Query.h"

namespace costing {

namespace {

using Wide = __int128;

// n / d in Money's raw units, cut to two decimals (toward zero).
Money cutRaw(Wide n, Wide d) {
    if (d == 0) return Money();
    // One cent is 100 raw units, so dividing by a further 100 drops the last two decimals. For 10
    // / 3, n is 1000000000 and d is 30000: 333 cents, returned as raw 33300, or 3.33. Minus 10 / 3
    // gives -3.33.
    const Wide cents = n / (d * 100);
    return Money::fromRaw(int64_t(cents * 100));
}

} // namespace

Money CutQuotient(Money a, Money b) { return cutRaw(Wide(a.raw()) * Money::Scale, Wide(b.raw())); }

// The product of two raw values carries the scale twice, so one scale is divided out: 1.5 x 2.35 =
// 3.525 gives 3.52. The 128-bit type holds the product before that division.
Money CutProduct(Money a, Money b) { return cutRaw(Wide(a.raw()) * b.raw(), Wide(Money::Scale)); }

// Multiplying first means a single cut at the end: 10 x 3 / 7 gives 4.28, whereas cutting 10 / 7
// to 1.42 first would give 4.26.
Money CutProductQuotient(Money a, Money b, Money c) { return cutRaw(Wide(a.raw()) * b.raw(), Wide(c.raw())); }

QString NetPurchasePriceSql(const QString& line, const QString& header) {
    return QStringLiteral(
               "CAST((%1.P_UNIT * (1 - COALESCE(%2.REMISE, 0)/100) * (1 - COALESCE(%1.REMISE, 0)/100)) "
               "AS NUMERIC(18, 2))")
        .arg(line, header);
}

// With a date, a line lacking its header drops out, because the comparison with a null DFACT is
// not true; undated, the left join keeps it.
QString PurchaseAverageLinesSql(bool dated) {
    // The lines that bought stock, by the stock triggers' sign (quantity x
    // AVOIR): a purchase credit note's lines give stock back.
    return QStringLiteral(
               "SELECT B.ID_ART, SUM(B.QTE * %1 * 100) AS TOT_VAL, SUM(B.QTE) * 100 AS TOT_QTE "
               "FROM FDET_H B LEFT JOIN FENT_H A ON A.ID_FACT = B.ID_FACT "
               "WHERE (B.QTE * COALESCE(B.AVOIR, 1) > 0) AND (B.P_UNIT <> 0)%2 GROUP BY B.ID_ART "
               "HAVING SUM(B.QTE) <> 0")
        .arg(NetPurchasePriceSql(QStringLiteral("B"), QStringLiteral("A")),
             dated ? QStringLiteral(" AND (A.DFACT <= :DATE_F)") : QString());
}

QString PurchaseAverageOpeningSql() {
    return QStringLiteral(
        "SELECT ID_ART, SUM(QTE * P_UNIT * 100) AS TOT_VAL, SUM(QTE) * 100 AS TOT_QTE FROM T_STK_INIT "
        "WHERE (QTE > 0) AND (P_UNIT <> 0) GROUP BY ID_ART HAVING SUM(QTE) <> 0");
}

// Rows below zero count here, unlike in the average's opening stock. Minus 5 at 12.00 sums to
// -6000 and -500, whose quotient is again 12.00.
QString CarriedOpeningSql() {
    return QStringLiteral(
        "SELECT ID_ART, SUM(QTE * P_UNIT * 100) AS TOT_VAL, SUM(QTE) * 100 AS TOT_QTE FROM T_STK_INIT "
        "WHERE (QTE <> 0) AND (P_UNIT <> 0) GROUP BY ID_ART HAVING SUM(QTE) <> 0");
}

namespace {
// The purchase lines that bought stock and their order, latest first (aliases
// L for FDET_H, E for FENT_H).
const char* const kBoughtLines =
    "FDET_H L JOIN FENT_H E ON E.ID_FACT = L.ID_FACT WHERE L.QTE * COALESCE(L.AVOIR, 1) > 0";
// Without NULLS LAST, the order would not guarantee that a purchase with no hour ranks behind the
// timed ones of its day.
const char* const kLatestFirst = "E.DFACT DESC, E.HFACT DESC NULLS LAST, L.ID_FACT DESC, L.NUM DESC";
} // namespace

std::unordered_map<qint64, Money> LastPurchasePrices(fb::Connection& conn) {
    std::unordered_map<qint64, Money> prices;
    fb::Query q(conn,
                QStringLiteral("SELECT ID_ART, P_UNIT FROM (SELECT L.ID_ART, L.P_UNIT, ROW_NUMBER() OVER "
                               "(PARTITION BY L.ID_ART ORDER BY %1) AS RN FROM %2) WHERE RN = 1")
                    .arg(QLatin1String(kLatestFirst), QLatin1String(kBoughtLines)));
    for (q.Open(); !q.Eof(); q.Next()) prices[q.FieldByIndex(0).AsInteger()] = q.FieldByIndex(1).AsDecimal();
    return prices;
}

// The shared text already ends in a WHERE clause, which is why the article is added with AND. A
// last line priced at 0 also returns 0, the same as no purchase.
Money LastPurchasePrice(fb::Connection& conn, qint64 idArt) {
    fb::Query q(conn,
                QStringLiteral("SELECT FIRST 1 L.P_UNIT FROM %1 AND L.ID_ART = :ID_ART ORDER BY %2")
                    .arg(QLatin1String(kBoughtLines), QLatin1String(kLatestFirst)));
    q.ParamByName(QStringLiteral("ID_ART")).AsInteger(idArt);
    q.Open();
    return q.Eof() ? Money() : q.FieldByIndex(0).AsDecimal();
}

// Columns are read by position: article, value, quantity. A date may be passed only with a
// statement that contains :DATE_F.
std::unordered_map<qint64, AverageSums> LoadAverageSums(fb::Connection& conn, const QString& sql,
                                                        const std::optional<QDate>& dateF) {
    std::unordered_map<qint64, AverageSums> sums;
    if (sql.isEmpty()) return sums;
    fb::Query q(conn, sql);
    if (dateF) q.ParamByName(QStringLiteral("DATE_F")).AsDate(*dateF);
    q.Open();
    for (; !q.Eof(); q.Next())
        sums[q.FieldByIndex(0).AsInteger()] = {q.FieldByIndex(1).AsDecimal(), q.FieldByIndex(2).AsDecimal()};
    return sums;
}

std::optional<Money> PurchaseAverage(const std::optional<AverageSums>& lines,
                                     const std::optional<AverageSums>& opening) {
    Money v, n;
    if (lines) v += lines->value, n += lines->qty;
    if (opening) v += opening->value, n += opening->qty;
    // This also keeps a zero divisor out of the quotient. Sums of 100000 / 1000 and 50000 / 400
    // merge to 150000 / 1400, an average of 107.14.
    if (n <= Money()) return std::nullopt;
    return CutQuotient(v, n);
}

std::unordered_map<qint64, Money> PurchaseAverageCosts(fb::Connection& conn, const std::optional<QDate>& dateF) {
    const auto lines = LoadAverageSums(conn, PurchaseAverageLinesSql(dateF.has_value()), dateF);
    const auto opening = LoadAverageSums(conn, PurchaseAverageOpeningSql());
    std::unordered_map<qint64, Money> averages;
    auto add = [&](qint64 id) {
        // An article present in both maps is visited twice; its first visit already merged both
        // sums.
        if (averages.contains(id)) return;
        const auto l = lines.find(id);
        const auto o = opening.find(id);
        if (const auto a = PurchaseAverage(l == lines.end() ? std::nullopt : std::optional(l->second),
                                           o == opening.end() ? std::nullopt : std::optional(o->second)))
            averages.emplace(id, *a);
    };
    for (const auto& [id, s] : lines) add(id);
    for (const auto& [id, s] : opening) add(id);
    // An article that opened below zero and bought nothing since keeps the
    // price its stock was carried at.
    const auto carried = LoadAverageSums(conn, CarriedOpeningSql());
    for (const auto& [id, s] : carried)
        if (!averages.contains(id)) averages.emplace(id, CutQuotient(s.value, s.qty));
    return averages;
}

} // namespace costing
