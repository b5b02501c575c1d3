#pragma once
// The weighted average purchase cost (CUMP) of the articles: the one average
// every reader that values stock at its purchase cost takes (the closing's
// final stock, the valued article list, the sales at average cost, the till
// profit, the global situation). The purchase lines bought (QTE > 0, a price)
// count at their net price (line and document discounts compounded, cast to
// two decimals), with the opening stock at the price it was carried at (rows
// QTE > 0 with a price); the average is cut to two decimals.
#include <QDate>
#include <QString>
#include <optional>
#include <unordered_map>
#include "platform/Money.h"

namespace fb {
class Connection;
}

namespace costing {

// Sums of the admitted lines of one article: SUM(QTE x price), SUM(QTE).
struct AverageSums {
    Money value;
    Money qty;
};

// The exact quotient a / b cut to two decimals (0 when b is 0).
Money CutQuotient(Money a, Money b);
// The exact product a x b cut to two decimals.
Money CutProduct(Money a, Money b);
// The exact a x b / c cut to two decimals (0 when c is 0).
Money CutProductQuotient(Money a, Money b, Money c);

// The net unit cost of a purchase line as the costing counts it: its price
// less the line's discount and the document's discount (percentages), cast to
// two decimals. `line` and `header` are the aliases of FDET_H and FENT_H (a
// missing header counts no discount).
QString NetPurchasePriceSql(const QString& line, const QString& header);

// The purchase lines' grouped sums: rows ID_ART, TOT_VAL, TOT_QTE; parameter
// :DATE_F when `dated` (lines dated on or before it). The sums (and the
// opening-stock sums below) come in hundredths: a 4-decimal quantity times a
// price in cents has 6 decimals, which Money's 4 would cut, so that stock
// carried at 350.49 averaged 350.48 the next day; their quotient, the only
// figure read from them, is the same.
QString PurchaseAverageLinesSql(bool dated);
// The opening stock the average counts (rows ID_ART, TOT_VAL, TOT_QTE).
QString PurchaseAverageOpeningSql();
// Every opening-stock row with a quantity and a price, summed per article
// (rows ID_ART, TOT_VAL, TOT_QTE): the price the stock was carried at.
QString CarriedOpeningSql();

// The last purchase price of an article: the unit price of its latest
// purchase line that bought stock (quantity x AVOIR above 0: a purchase credit
// note gives stock back, it buys none), latest by the purchase's date, then
// its hour, then the purchase and the line entered last, so that a purchase
// typed late for an earlier day does not pass for the last one.
// Every article's (none for one never bought).
std::unordered_map<qint64, Money> LastPurchasePrices(fb::Connection& conn);
// One article's; 0 when it was never bought.
Money LastPurchasePrice(fb::Connection& conn, qint64 idArt);

// Per-article sums read from one of those statements.
std::unordered_map<qint64, AverageSums> LoadAverageSums(fb::Connection& conn, const QString& sql,
                                                        const std::optional<QDate>& dateF = std::nullopt);

// The average of one article from its purchase sums and its opening-stock
// sums; nullopt when no quantity above 0 enters it (the reader then falls back
// as it says: P_HA, the ticket's price, 0).
std::optional<Money> PurchaseAverage(const std::optional<AverageSums>& lines,
                                     const std::optional<AverageSums>& opening);

// The average purchase cost of every article that has one, its purchase lines
// dated on or before `dateF` (every line of the year when nullopt). An article
// whose only opening stock is below zero and that bought nothing since keeps
// the price that stock was carried at.
std::unordered_map<qint64, Money> PurchaseAverageCosts(fb::Connection& conn, const std::optional<QDate>& dateF);

} // namespace costing
