/*
 * Computes a stock statement over a period and turns its figures into text. Construction runs the
 * queries: opening stock and period movements go into hashes by article id, the articles into a
 * vector in designation order. Each line is then worked out from those three in memory when asked
 * for. The texts made from a line also decide whether it gets a row, so an empty text has to keep
 * meaning a zero quantity.
 */
#include "reports/StockStatement.h"

#include "core/WorkingContext.h"
#include "core/global.h"
#include "fb/Query.h"
#include "reports/ListingFormat.h"

namespace {

// Whole packs of a quantity, cut toward zero (a pack of 0 counts as 1).
qint64 wholePacks(Money quantity, Money cond) {
    // Both raw values carry the same scale, so their quotient is a plain count: 25.5 in packs of
    // 12 gives 2, and -25 gives -2.
    const int64_t per = cond.isZero() ? Money(1).raw() : cond.raw();
    return quantity.raw() / per;
}

} // namespace

StockStatement::StockStatement(fb::Connection& c, const StockStatementRequest& request) : m_request(request) {
    // The day before is used because the movements below include the first day itself; taking the
    // stock at that day's end would count it twice.
    m_opening =
        OpeningIsYearStart() ? OpeningStocks(c, request.depot) : StocksAt(c, request.from.addDays(-1), request.depot);
    m_sums = PeriodStockSums(c, StockSumsRule::Statement, request.from, request.to, request.depot);
    fb::Query q(c, StatementArticlesSql(request.family));
    if (request.family != -1) q.ParamByName(QStringLiteral("ID_FAM")).AsInteger(request.family);
    q.Open();
    for (; !q.Eof(); q.Next()) {
        StockStatementLine l;
        l.idArt = q.FieldByName(QStringLiteral("ID_ART")).AsInteger();
        l.desig = q.FieldByName(QStringLiteral("DESIG")).AsString();
        l.cond = q.FieldByName(QStringLiteral("COND")).AsDecimal();
        l.pack = q.FieldByName(QStringLiteral("EMBALLAGE")).AsString();
        m_articles.push_back(std::move(l));
    }
    q.Close();
}

bool StockStatement::OpeningIsYearStart() const { return m_request.from == QDate(m_request.exerciseYear, 1, 1); }

QString StockStatement::OpeningTitle() const {
    return OpeningIsYearStart() ? QStringLiteral("Stock Initial")
                                : QStringLiteral("Stk au ") + listing::DateText(m_request.from.addDays(-1));
}

StockStatementLine StockStatement::line(int i) const {
    StockStatementLine l = m_articles[size_t(i)];
    // An article absent from a hash gets a default value, so one without stock or movement still
    // yields a line. With 10 at the start, 5 in and 3 out, the final stock is 12.
    l.initial = m_opening.value(l.idArt);
    const StockInOut s = m_sums.value(l.idArt);
    l.in = s.in;
    l.out = s.out;
    l.final = l.initial + l.in - l.out;
    return l;
}

QString StatementArticlesSql(qint64 family) {
    return family == -1 ? QStringLiteral("SELECT ID_ART, DESIG, COND, EMBALLAGE FROM FART ORDER BY DESIG, ID_ART")
                        : QStringLiteral(
                              "SELECT ID_ART, DESIG, COND, EMBALLAGE FROM FART WHERE ID_FAM = :ID_FAM "
                              "ORDER BY DESIG, ID_ART");
}

QString StatementQuantityText(Money quantity, const StockStatementLine& line, bool finalColumn) {
    // Tested on the quantity, not on the printed number: 5 units in packs of 12 print "0", which
    // is not empty and so keeps the row.
    if (quantity.isZero()) return QString();
    const WorkingContext& wc = WC();
    if (wc.InventoryInPacks) {
        const QString t = QString::number(wholePacks(quantity, line.cond));
        return finalColumn ? t + QStringLiteral("  ") + line.pack : t;
    }
    if (wc.PrintIntegerQty) return QString::number(quantity.integerPart());
    // Every decimal the quantity holds, two at least (25.458, never 25.46).
    return FormatQuantity(quantity).trimmed();
}

QStringList StatementTexts(const StockStatementLine& line) {
    return {StatementQuantityText(line.initial, line, false), StatementQuantityText(line.in, line, false),
            StatementQuantityText(line.out, line, false), StatementQuantityText(line.final, line, true)};
}

bool StatementRowKept(const QStringList& texts, qint64 depot) {
    // Without a single depot, articles without any figure are listed too.
    if (depot == -1) return true;
    for (const QString& t : texts)
        if (!t.isEmpty()) return true;
    return false;
}
