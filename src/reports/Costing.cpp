/*
 * Works out what sold articles cost and the margin they leave, by using up stock layers from the
 * oldest to the newest. LoadCostData reads opening stock, purchases, stock moves, earlier sales
 * and purchase prices into one record per article, and BuildLayers turns a record into layers,
 * from which the earlier outflow is then taken. From there two paths part: PrepareOpening with
 * CostInvoiceLine starts each line from the same layers, while RunningArticle keeps consuming its
 * own, so its sales must come in the order they should draw on stock. The average costs at the end
 * are separate and come from summed document lines, not from layers.
 */
#include "reports/Costing.h"

#include <map>

#include "documents/SalesLine.h"
#include "fb/Query.h"

namespace costing {

namespace {

// One shared constant record, so that a lookup without a result can still return a reference that
// stays valid.
const ArticleCosts& emptyArticle() {
    static const ArticleCosts none;
    return none;
}

} // namespace

// An unknown article gives the shared empty record, so callers need no test for a missing one. The
// lookup adds no entry.
const ArticleCosts& CostData::of(qint64 idArt) const {
    const auto it = m_articles.find(idArt);
    return it == m_articles.end() ? emptyArticle() : it->second;
}

// Merges two lists that must each be sorted by date, behind the opening stock. Purchases of 3 and
// 10 January with moves of 3 and 5 January give: purchase 3, move 3, move 5, purchase 10. The
// layers carry no date, so their position alone keeps the age order.
std::vector<Layer> BuildLayers(const ArticleCosts& a) {
    std::vector<Layer> layers;
    layers.reserve(a.purchases.size() + a.positiveMoves.size() + 1);
    if (a.opening) layers.push_back(*a.opening);
    auto p = a.purchases.begin();
    auto m = a.positiveMoves.begin();
    while (p != a.purchases.end() && m != a.positiveMoves.end()) {
        // A purchase goes before a move of the same date.
        if (m->date >= p->date) {
            layers.push_back({p->qty, p->unitCost});
            ++p;
        } else {
            layers.push_back({m->qty, m->unitCost});
            ++m;
        }
    }
    for (; p != a.purchases.end(); ++p) layers.push_back({p->qty, p->unitCost});
    for (; m != a.positiveMoves.end(); ++m) layers.push_back({m->qty, m->unitCost});
    return layers;
}

// The move is stored negative, hence abs(): 10 sold before and an earliest move of -3 make an
// outflow of 13.
Money EarlierOutflow(const ArticleCosts& a) {
    return a.soldBefore + (a.earliestNegativeMove ? a.earliestNegativeMove->abs() : Money());
}

// Drained layers stay in the list at zero. A negative layer met on the way adds to the outflow: 6
// out of layers 5, -2 and 10 leaves 0, 0 and 7. Negative layers after the point where the outflow
// is used up are left as they are, and an outflow beyond the last layer is dropped.
void RemoveOutflow(std::vector<Layer>& layers, Money outflow) {
    for (std::size_t i = 0; outflow > Money() && i < layers.size(); ++i) {
        Layer& l = layers[i];
        if (l.qty <= outflow) {
            outflow -= l.qty;
            l.qty = Money();
        } else {
            l.qty -= outflow;
            outflow = Money();
        }
    }
}

// Weighted by quantity: 10 at 5 and 30 at 9 give 320 / 40 = 8. Drained layers weigh nothing, so
// the result depends on whether an outflow was removed first.
Money LayerAverage(const std::vector<Layer>& layers) {
    Money value, qty;
    for (const Layer& l : layers) {
        value += l.qty * l.unitCost;
        qty += l.qty;
    }
    return CutQuotient(value, qty);
}

// Example: 2 at 100 less 10 % make 180; a header discount of 30 on lines of 600 takes 9 of it, so
// the net price is 171 / 2 = 85.5.
Money NetSalePrice(Money unitPrice, Money qty, Money lineDiscountPct, Money headerDiscount, Money linesAmount) {
    // The line's amount after its own discount, as the invoice counts it.
    const Money amount = SalesLineAmount(qty, unitPrice, lineDiscountPct);
    // Must return before the division by the quantity below; the price of one unit then carries no
    // share of the header discount.
    if (qty.isZero()) return SalesLineAmount(Money(1), unitPrice, lineDiscountPct);
    // Its share of the header's own discount: discount / lines x amount, cut.
    Money share;
    if (!headerDiscount.isZero() && !amount.isZero() && !linesAmount.isZero())
        share = CutProductQuotient(headerDiscount, amount, linesAmount);
    return (amount - share) / qty;
}

// A zero quantity is priced as one unit, which keeps the division defined. Without a discount, 2
// at 120 with 20 % tax included give 200 / 2 = 100.
Money PreTaxUnitPrice(Money qty, Money pUnit, Money lineDiscountPct, Money rate) {
    if (qty.isZero()) qty = Money(1);
    return SalesLineOf(LinePrices::TaxInclusive, qty, pUnit, lineDiscountPct, rate).ht / qty;
}

// Changes the caller's layers. Taking 6 at price 15 from 4 at 10 and 10 at 12 gives a margin of 4
// x 5 + 2 x 3 = 26, notes the costs 10 and 12 and leaves 0 and 8. A quantity of zero or less takes
// nothing and leaves nothing unserved.
Taking TakeFromLayers(std::vector<Layer>& layers, Money qty, Money price) {
    Taking t;
    for (std::size_t j = 0; qty > Money() && j < layers.size(); ++j) {
        Layer& l = layers[j];
        // Set before the test for an empty layer, so a drained layer counts as met too.
        t.metLayer = true;
        if (l.qty <= Money()) continue;
        t.costs.push_back(l.unitCost);
        if (l.qty <= qty) {
            t.margin += (price - l.unitCost) * l.qty;
            qty -= l.qty;
            l.qty = Money();
        } else {
            t.margin += (price - l.unitCost) * qty;
            l.qty -= qty;
            qty = Money();
        }
    }
    t.unserved = qty > Money() ? qty : Money();
    return t;
}

// The outflow has to be removed before the rest cost is worked out, since only layers still
// negative afterwards enter it. Left with -2 at 10 and -3 at 15, the rest costs -65 / -5 = 13.
OpeningPosition PrepareOpening(const ArticleCosts& a) {
    OpeningPosition p{BuildLayers(a), Money()};
    RemoveOutflow(p.layers, EarlierOutflow(a));
    // A line left with a rest has emptied every layer that held stock; what
    // remains for the average are the layers at or below zero.
    Money value, qty;
    for (const Layer& l : p.layers)
        if (l.qty < Money()) {
            value += l.qty * l.unitCost;
            qty += l.qty;
        }
    p.restCost = CutQuotient(value, qty);
    // An average that is not above zero gives way to the article's purchase price, or to zero when
    // it has none.
    if (p.restCost <= Money()) p.restCost = a.purchasePrice.value_or(Money());
    return p;
}

// With a single layer of 4 at 10 and a rest cost of 9, a line of 6 at 15 earns 4 x 5 + 2 x 6 = 32,
// lists the costs 10 and 9 and sets fallback. A second line would find the same 4 again. A
// quantity of zero or less gives no margin and no costs.
LineCost CostInvoiceLine(const OpeningPosition& p, Money qty, Money netPrice) {
    // TakeFromLayers without touching the layers: each line starts afresh.
    LineCost c;
    for (const Layer& l : p.layers) {
        if (qty <= Money()) break;
        if (l.qty <= Money()) continue;
        c.costs.push_back(l.unitCost);
        const Money taken = l.qty <= qty ? l.qty : qty;
        c.margin += (netPrice - l.unitCost) * taken;
        qty -= taken;
    }
    if (qty > Money()) {
        c.margin += (netPrice - p.restCost) * qty;
        c.costs.push_back(p.restCost);
        c.fallback = true;
    }
    return c;
}

// Rebuilds the layers at each call; for several lines of one article, prepare the opening once and
// use the other overload.
LineCost CostInvoiceLine(const ArticleCosts& a, Money qty, Money netPrice) {
    return CostInvoiceLine(PrepareOpening(a), qty, netPrice);
}

// The average is taken before the outflow is removed, so it covers all the layers at their full
// quantities; the other order would leave out what was sold earlier. Only a pointer to the record
// is kept, so the record must outlive this object.
RunningArticle::RunningArticle(const ArticleCosts& a) : m_article(&a), m_layers(BuildLayers(a)) {
    m_average = LayerAverage(m_layers);
    RemoveOutflow(m_layers, EarlierOutflow(a));
}

Money RunningArticle::take(Money qty, Money price) {
    // TakeFromLayers without noting the costs, which the till does not print.
    const bool metLayer = qty > Money() && !m_layers.empty();
    Money margin;
    for (std::size_t j = 0; qty > Money() && j < m_layers.size(); ++j) {
        Layer& l = m_layers[j];
        if (l.qty <= Money()) continue;
        const Money taken = l.qty <= qty ? l.qty : qty;
        margin += (price - l.unitCost) * taken;
        l.qty -= taken;
        qty -= taken;
    }
    if (metLayer) return margin; // a rest beyond the layers adds nothing
    // Reached with qty unchanged, either because the article has no layers or because the quantity
    // is not positive. A return of -2 at 15 with a cost of 10 gives -10, and puts nothing back
    // into the layers. Without an average above zero or a purchase price the margin is zero.
    Money cost;
    if (m_average > Money())
        cost = m_average;
    else if (m_article->purchasePrice)
        cost = *m_article->purchasePrice;
    else
        return Money();
    return qty * (price - cost);
}

// The opening sums count for the purchase average alone. The test on the quantity keeps the sale
// average from dividing by zero; no value means no average, which differs from an average of zero.
std::optional<Money> AverageCost(AverageKind kind, const std::optional<AverageSums>& lines,
                                 const std::optional<AverageSums>& opening) {
    if (kind == AverageKind::Purchase) return PurchaseAverage(lines, opening);
    if (!lines || lines->qty <= Money()) return std::nullopt;
    return CutQuotient(lines->value, lines->qty);
}

QString AverageLinesSql(AverageKind kind, bool dated) {
    switch (kind) {
    case AverageKind::Purchase: return PurchaseAverageLinesSql(dated);
    case AverageKind::Sale: {
        // The lines' gross amounts, pre-tax: a tax-inclusive line (a counter
        // sale's) gives the pre-tax part of its amount by the sales lines' rule.
        namespace sql = sales_line_sql;
        const QString b = QStringLiteral("B");
        const QString value =
            QStringLiteral("IIF(%1, %2, B.QTE * B.P_UNIT)")
                .arg(sql::TaxInclusive(QStringLiteral("A")),
                     sql::HtOf(sql::Amount(b, false), QStringLiteral("B.TVA"), QStringLiteral("TRUE")));
        // Without a date bound the left join keeps lines that have no header. The dated text can
        // use an inner join, because its test on DFACT would drop them anyway.
        if (!dated)
            return QStringLiteral(
                       "SELECT B.ID_ART, SUM(%1) AS TOT_VAL, SUM(B.QTE) AS TOT_QTE FROM FDET B "
                       "LEFT JOIN FENT A ON A.ID_FACT = B.ID_FACT "
                       "WHERE (B.QTE > 0) AND (B.P_UNIT <> 0) GROUP BY B.ID_ART")
                .arg(value);
        return QStringLiteral(
                   "SELECT B.ID_ART, SUM(%1) AS TOT_VAL, SUM(B.QTE) AS TOT_QTE "
                   "FROM FENT A JOIN FDET B ON A.ID_FACT = B.ID_FACT "
                   "WHERE (B.QTE > 0) AND (B.P_UNIT <> 0) AND (A.DFACT <= :DATE_F) GROUP BY B.ID_ART")
            .arg(value);
    }
    }
    return QString();
}

QString AverageOpeningSql(AverageKind kind) {
    return kind == AverageKind::Purchase ? PurchaseAverageOpeningSql() : QString();
}

// Articles without an average are absent from the map, so look them up with find: operator[] would
// add them at a default amount.
std::unordered_map<qint64, Money> AverageCosts(fb::Connection& conn, AverageKind kind,
                                               const std::optional<QDate>& dateF) {
    if (kind == AverageKind::Purchase) return PurchaseAverageCosts(conn, dateF);
    std::unordered_map<qint64, Money> averages;
    for (const auto& [id, s] : LoadAverageSums(conn, AverageLinesSql(kind, dateF.has_value()), dateF))
        if (const auto a = AverageCost(kind, s)) averages.emplace(id, *a);
    return averages;
}

CostData LoadCostData(fb::Connection& conn, CostSource source, const QDate& periodStart,
                      const std::function<void(ArticleRow&&)>& eachArticle) {
    CostData data;
    // The rows of one source come mostly article after article: the last
    // article's record serves its next row without looking it up again.
    qint64 lastId = 0;
    ArticleCosts* last = nullptr;
    const auto article = [&](qint64 id) -> ArticleCosts& {
        // The null test matters because lastId starts at 0 and could match an article of that
        // number before any record was fetched.
        if (!last || id != lastId) {
            last = &data.edit(id);
            lastId = id;
        }
        return *last;
    };
    {
        // Opening stock: the article's rows (one per depot and expiry date)
        // make one layer, their quantities summed at their price (the
        // closing writes one price an article; rows of several prices at
        // their average, cut to two decimals).
        struct Opening {
            Money qty, value, price;
            bool onePrice = true;
        };
        std::map<qint64, Opening> openings;
        fb::Query q(conn, QStringLiteral("SELECT ID_ART, P_UNIT, QTE FROM T_STK_INIT ORDER BY ID_ART"));
        q.Open();
        for (; !q.Eof(); q.Next()) {
            const auto [it, first] = openings.try_emplace(q.FieldByIndex(0).AsInteger());
            Opening& o = it->second;
            const Money price = q.FieldByIndex(1).AsDecimal(), qty = q.FieldByIndex(2).AsDecimal();
            if (first)
                o.price = price;
            else if (price != o.price)
                o.onePrice = false;
            o.qty += qty;
            o.value += qty * price;
        }
        // A single price is used as it stands, without a division. Otherwise 10 at 5 and 30 at 6
        // become one layer of 40 at 230 / 40 = 5.75.
        for (const auto& [id, o] : openings)
            article(id).opening = Layer{o.qty, o.onePrice ? o.price : CutQuotient(o.value, o.qty)};
    }
    {
        // Purchase lines at the database's net price. The till counts every
        // line, a credit note's as a negative layer.
        const QString net = NetPurchasePriceSql(QStringLiteral("A"), QStringLiteral("B"));
        // The order by article and date is what BuildLayers relies on for its merge; invoice and
        // line number settle purchases of the same day. The fields are read as date, quantity,
        // price, which is not the order of the columns.
        const QString sql = source == CostSource::Invoices
            ? QStringLiteral(
                  "SELECT A.ID_ART, B.DFACT, %1 AS P_UNIT, A.QTE FROM FDET_H A "
                  "JOIN FENT_H B ON A.ID_FACT = B.ID_FACT "
                  "WHERE (A.QTE > 0) AND (A.AVOIR = 1) AND (B.AVOIR = 1) ORDER BY A.ID_ART, B.DFACT, A.ID_FACT, A.NUM")
                  .arg(net)
            : QStringLiteral(
                  "SELECT A.ID_ART, B.DFACT, %1 AS P_UNIT, A.QTE * A.AVOIR AS QTE FROM FDET_H A "
                  "LEFT JOIN FENT_H B ON A.ID_FACT = B.ID_FACT ORDER BY A.ID_ART, B.DFACT, A.ID_FACT, A.NUM")
                  .arg(net);
        fb::Query q(conn, sql);
        q.Open();
        for (; !q.Eof(); q.Next())
            article(q.FieldByIndex(0).AsInteger())
                .purchases.push_back(
                    {q.FieldByIndex(1).AsDate(), q.FieldByIndex(3).AsDecimal(), q.FieldByIndex(2).AsDecimal()});
    }
    {
        // Moves of one day at one price become a single layer: 5 and 7 give 12. BuildLayers needs
        // the date order here as well.
        fb::Query q(conn,
                    QStringLiteral("SELECT ID_ART, DATE_MVT, P_UNIT, SUM(QTE) AS TOT_MVT FROM MVT_STK "
                                   "WHERE QTE > 0 GROUP BY ID_ART, DATE_MVT, P_UNIT "
                                   "ORDER BY ID_ART, DATE_MVT, P_UNIT"));
        q.Open();
        for (; !q.Eof(); q.Next())
            article(q.FieldByIndex(0).AsInteger())
                .positiveMoves.push_back(
                    {q.FieldByIndex(1).AsDate(), q.FieldByIndex(3).AsDecimal(), q.FieldByIndex(2).AsDecimal()});
    }
    {
        // The earliest negative group of each article, whatever its date.
        fb::Query q(conn,
                    QStringLiteral("SELECT ID_ART, DATE_MVT, P_UNIT, SUM(QTE) AS TOT_MVT FROM MVT_STK "
                                   "WHERE QTE < 0 GROUP BY ID_ART, DATE_MVT, P_UNIT "
                                   "ORDER BY ID_ART, DATE_MVT, P_UNIT"));
        q.Open();
        for (; !q.Eof(); q.Next()) {
            ArticleCosts& a = article(q.FieldByIndex(0).AsInteger());
            // The query's order makes the first row of an article its earliest group; the later
            // ones are ignored.
            if (!a.earliestNegativeMove) a.earliestNegativeMove = q.FieldByIndex(3).AsDecimal();
        }
    }
    {
        // Inner joins: the date bound leaves out a line without its header
        // anyway, and the engine may then start from the dates' index.
        const QString sql = source == CostSource::Invoices
            ? QStringLiteral(
                  "SELECT A.ID_ART, SUM(A.QTE) AS TOT_VENDU FROM FDET A JOIN FENT B ON A.ID_FACT = B.ID_FACT "
                  "WHERE (B.DFACT < :DATE_D) AND (A.QTE > 0) AND (A.AVOIR = 1) AND (B.AVOIR = 1) GROUP BY A.ID_ART")
            : QStringLiteral(
                  "SELECT A.ID_ART, SUM(A.QTE) AS TOT_VENDU FROM FDET_CS A JOIN FENT_CS B "
                  "ON A.ID_FACT = B.ID_FACT WHERE (B.DFACT < :DATE_D) GROUP BY A.ID_ART");
        fb::Query q(conn, sql);
        // The bound is strict, so sales on the first day of the period are not counted as earlier
        // outflow.
        q.ParamByName(QStringLiteral("DATE_D")).AsDate(periodStart);
        q.Open();
        for (; !q.Eof(); q.Next()) article(q.FieldByIndex(0).AsInteger()).soldBefore = q.FieldByIndex(1).AsDecimal();
    }
    {
        // The family and designation columns exist only when a callback is given, so the loop must
        // not read them without one.
        fb::Query q(conn,
                    eachArticle ? QStringLiteral("SELECT ID_ART, P_HA, ID_FAM, DESIG FROM FART")
                                : QStringLiteral("SELECT ID_ART, P_HA FROM FART"));
        q.Open();
        for (; !q.Eof(); q.Next()) {
            const qint64 id = q.FieldByIndex(0).AsInteger();
            article(id).purchasePrice = q.FieldByIndex(1).AsDecimal();
            if (!eachArticle) continue;
            ArticleRow a{.id = id, .family = std::nullopt, .desig = q.FieldByIndex(3).AsString().trimmed()};
            // A null family stays without a value, distinct from a family numbered 0.
            if (!q.FieldByIndex(2).IsNull()) a.family = q.FieldByIndex(2).AsInteger();
            eachArticle(std::move(a));
        }
    }
    return data;
}

} // namespace costing
