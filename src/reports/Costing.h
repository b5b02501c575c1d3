#pragma once
// The cost of goods sold: first-in, first-out cost layers and the weighted
// average purchase costs. The figures are pure functions over the year's cost
// data, read once per listing (one query per source, LoadCostData) and then
// looked up per article; the listings print what these functions return.
//
//   CostData data = LoadCostData(conn, CostSource::Invoices, dateD);
//   for (each sale line)
//       LineCost c = CostInvoiceLine(data.of(idArt), qty, NetSalePrice(...));
//
// Every amount and quantity is four-decimal fixed point (Money); products are
// rounded to the ten-thousandth, costs and averages cut to two decimals.
#include <QDate>
#include <QString>
#include <functional>
#include <optional>
#include <unordered_map>
#include <vector>
#include "money/AverageCost.h"
#include "platform/Money.h"

namespace fb {
class Connection;
}

namespace costing {

// One cost layer of an article; the quantity may be negative when its source
// row is (a negative opening stock, a purchase credit-note line).
struct Layer {
    Money qty;
    Money unitCost;
    bool operator==(const Layer&) const = default;
};

// A purchase line or a group of stock moves of one date.
struct DatedCost {
    QDate date;
    Money qty;
    Money unitCost;
};

// What the costing knows of one article for the whole year.
struct ArticleCosts {
    std::optional<Layer> opening; // the article's opening-stock rows, as one layer
    std::vector<DatedCost> purchases; // by date (same-date rows in the database's order)
    std::vector<DatedCost> positiveMoves; // groups by date and price, by date
    // The earliest group of negative stock moves (its total, negative), whatever its date.
    std::optional<Money> earliestNegativeMove;
    Money soldBefore; // quantity sold before the period
    std::optional<Money> purchasePrice; // FART.P_HA; nullopt: the article is no longer there
};

// Which sales and purchases the costing reads.
enum class CostSource {
    // Sales invoices: purchases of QTE > 0 outside credit notes; invoices before the period.
    Invoices,
    // Till tickets: every purchase line (credit-note lines as negative layers);
    // tickets up to the day before the period.
    Till,
};

class CostData {
public:
    // The article's costs; an article without any row has an empty record.
    const ArticleCosts& of(qint64 idArt) const;
    ArticleCosts& edit(qint64 idArt) { return m_articles[idArt]; }
    std::size_t size() const { return m_articles.size(); }

private:
    std::unordered_map<qint64, ArticleCosts> m_articles;
};

// An article as a listing prints it: its family (nullopt: none) and its
// designation, trimmed.
struct ArticleRow {
    qint64 id = 0;
    std::optional<qint64> family;
    QString desig;
};

// Reads the year's cost data: opening stock, purchase lines at the database's
// net price, positive and negative move groups, sales before `periodStart`,
// the articles' purchase prices. A listing that prints the articles' names
// takes them from the same read of the articles (`eachArticle`, once per
// article) rather than reading the articles again.
CostData LoadCostData(fb::Connection& conn, CostSource source, const QDate& periodStart,
                      const std::function<void(ArticleRow&&)>& eachArticle = {});

// ---- the pure functions ----

// The layer list of an article: its opening stock, then purchases and positive
// moves in date order, a purchase before a move of the same date.
std::vector<Layer> BuildLayers(const ArticleCosts& a);
// Quantity that left the stock before the period: the sales before it and the
// earliest negative move group.
Money EarlierOutflow(const ArticleCosts& a);
// Takes the outflow from the oldest layers; a negative layer is set to 0 and
// its size added to what remains to take.
void RemoveOutflow(std::vector<Layer>& layers, Money outflow);
// cut(sum of qty x cost / sum of qty) over all layers; 0 when the quantities sum to 0.
Money LayerAverage(const std::vector<Layer>& layers);

// The net unit price of an invoice line: its amount after its own discount
// by the sales lines' rule (documents/SalesLine.h), less its share of the
// header's own discount (the header's discount amount MTREMISE less what its
// lines' discounts hold), shared in proportion to the lines' amounts after
// their discounts (`linesAmount`, the whole invoice's), per unit. The two
// discounts are thus compounded as the invoice compounds them. No lines'
// amount gives no share.
Money NetSalePrice(Money unitPrice, Money qty, Money lineDiscountPct, Money headerDiscount, Money linesAmount);

// The pre-tax unit price of a line holding tax-inclusive prices (a counter
// sale's, a till ticket's): the line's pre-tax amount by the sales lines' rule
// (documents/SalesLine.h), per unit; a line of no quantity gives its unit's.
Money PreTaxUnitPrice(Money qty, Money pUnit, Money lineDiscountPct, Money rate);

// Taking a quantity from the layers: the margin of what the layers served,
// the costs met in order, and what is left to serve.
struct Taking {
    Money margin;
    std::vector<Money> costs;
    Money unserved;
    bool metLayer = false; // some layer (even an empty one) was reached
};
Taking TakeFromLayers(std::vector<Layer>& layers, Money qty, Money price);

// One invoice line costed from the article's opening position (every line
// starts again from the same layers): the margin, the costs used (the
// fallback of an unserved rest last).
struct LineCost {
    Money margin;
    std::vector<Money> costs;
    bool fallback = false; // an unserved rest was costed at the list's average or P_HA
};

// An article's opening position, built once for all its invoice lines: its
// layers with the earlier outflow taken off, and the cost of a rest they do
// not serve (the average of what a line that takes every layer leaves, which
// is only the negative layers, else P_HA, else 0).
struct OpeningPosition {
    std::vector<Layer> layers;
    Money restCost;
};
OpeningPosition PrepareOpening(const ArticleCosts& a);
// The line taken from the position, which it leaves as it is.
LineCost CostInvoiceLine(const OpeningPosition& p, Money qty, Money netPrice);
// The same, the position built for this one line.
LineCost CostInvoiceLine(const ArticleCosts& a, Money qty, Money netPrice);

// The till's consumption: the lines of one article take in turn from what the
// earlier lines left.
class RunningArticle {
public:
    explicit RunningArticle(const ArticleCosts& a);
    // The line's margin: the layers it was served from, nothing for a rest
    // beyond them; a line that met no layer at all is costed at the average
    // of the article's layers before any outflow, else at P_HA (0 when the
    // article is gone).
    Money take(Money qty, Money price);
    const std::vector<Layer>& layers() const { return m_layers; }
    Money averageOfAll() const { return m_average; }

private:
    const ArticleCosts* m_article;
    std::vector<Layer> m_layers;
    Money m_average;
};

// ---- weighted average costs ----
// The purchase cost's average is the money layer's (money/AverageCost.h);
// these give it and the average sale price under one kind.

enum class AverageKind {
    // The weighted average purchase cost (CUMP), the one every reader of a
    // "CUMP" takes: PurchaseAverageCosts.
    Purchase,
    // The average pre-tax sale price (the valued list's sale basis): the sale
    // lines sold (QTE > 0, a price), gross; cut to two decimals.
    Sale,
};

// The average of one article from its line sums and (for the purchase cost)
// its opening-stock sums; nullopt when no quantity above 0 enters it (the
// reader then falls back as it says: P_HA, the ticket's price, 0).
std::optional<Money> AverageCost(AverageKind kind, const std::optional<AverageSums>& lines,
                                 const std::optional<AverageSums>& opening = std::nullopt);

// The grouped statement of the kind's admitted lines: rows ID_ART, TOT_VAL,
// TOT_QTE; parameter :DATE_F when `dated` (lines dated on or before it).
QString AverageLinesSql(AverageKind kind, bool dated);
// The opening-stock sums the kind counts (rows ID_ART, TOT_VAL, TOT_QTE);
// empty for the kinds that do not count it.
QString AverageOpeningSql(AverageKind kind);

// The kind's average of every article that has one, its lines dated on or
// before `dateF` (every line of the year when nullopt).
std::unordered_map<qint64, Money> AverageCosts(fb::Connection& conn, AverageKind kind,
                                               const std::optional<QDate>& dateF);

} // namespace costing
