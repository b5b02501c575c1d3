// The costing engine without a database: FIFO layers, the earlier outflow,
// both consumption modes and their fallbacks, the net sale price, the
// averages, roundings and cuts.
#include <gtest/gtest.h>
#include "reports/Costing.h"

using namespace costing;

namespace {

Money M(const char* s) { return Money::fromString(QString::fromLatin1(s)); }
QDate D(int month, int day) { return QDate(2024, month, day); }

std::vector<Layer> L(std::initializer_list<std::pair<const char*, const char*>> rows) {
    std::vector<Layer> v;
    for (auto [q, c] : rows) v.push_back({M(q), M(c)});
    return v;
}

} // namespace

TEST(CostingLayers, OpeningThenPurchasesAndMovesByDatePurchaseFirstOnTheSameDay) {
    ArticleCosts a;
    a.opening = Layer{M("4"), M("7.00")};
    a.purchases = {{D(1, 10), M("10"), M("8.00")}, {D(3, 1), M("5"), M("9.00")}, {D(3, 1), M("2"), M("9.50")}};
    a.positiveMoves = {{D(1, 5), M("1"), M("6.00")}, {D(3, 1), M("3"), M("5.00")}, {D(6, 1), M("6"), M("4.00")}};
    EXPECT_EQ(
        BuildLayers(a),
        L({{"4", "7.00"}, {"1", "6.00"}, {"10", "8.00"}, {"5", "9.00"}, {"2", "9.50"}, {"3", "5.00"}, {"6", "4.00"}}));
    // no source at all: an empty list; one source alone keeps its order
    EXPECT_TRUE(BuildLayers(ArticleCosts{}).empty());
    ArticleCosts movesOnly;
    movesOnly.positiveMoves = {{D(2, 1), M("1"), M("1")}, {D(2, 2), M("2"), M("2")}};
    EXPECT_EQ(BuildLayers(movesOnly), L({{"1", "1"}, {"2", "2"}}));
}

TEST(CostingLayers, EarlierOutflowTakesTheEarliestNegativeGroupOnly) {
    ArticleCosts a;
    a.soldBefore = M("3");
    EXPECT_EQ(EarlierOutflow(a), M("3"));
    // the loader keeps the earliest group whatever its date, even after the period
    a.earliestNegativeMove = M("-2.5");
    EXPECT_EQ(EarlierOutflow(a), M("5.5"));
}

TEST(CostingLayers, RemovingTheOutflow) {
    struct Case {
        const char* name;
        std::vector<Layer> layers;
        const char* outflow;
        std::vector<Layer> left;
    } cases[] = {
        {"within the first layer", L({{"10", "1"}, {"5", "2"}}), "4", L({{"6", "1"}, {"5", "2"}})},
        {"exactly the first layer", L({{"10", "1"}, {"5", "2"}}), "10", L({{"0", "1"}, {"5", "2"}})},
        {"over two layers", L({{"10", "1"}, {"5", "2"}}), "12", L({{"0", "1"}, {"3", "2"}})},
        {"more than everything", L({{"10", "1"}, {"5", "2"}}), "20", L({{"0", "1"}, {"0", "2"}})},
        {"nothing", L({{"10", "1"}}), "0", L({{"10", "1"}})},
        // a negative layer is set to 0 and its size added to what remains
        {"negative layer met", L({{"-3", "1"}, {"5", "2"}, {"4", "3"}}), "2", L({{"0", "1"}, {"0", "2"}, {"4", "3"}})},
        // with no outflow a negative opening layer stays as it is
        {"negative layer, no outflow", L({{"-3", "1"}, {"5", "2"}}), "0", L({{"-3", "1"}, {"5", "2"}})},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        RemoveOutflow(c.layers, M(c.outflow));
        EXPECT_EQ(c.layers, c.left);
    }
}

TEST(CostingLayers, TakingFromTheLayers) {
    struct Case {
        const char* name;
        std::vector<Layer> layers;
        const char* qty;
        const char* price;
        const char* margin;
        std::vector<const char*> costs;
        const char* unserved;
        bool met;
    } cases[] = {
        {"one layer partly", L({{"10", "8.00"}}), "4", "10.00", "8.0000", {"8.00"}, "0", true},
        // a layer equal to what remains serves the line: nothing is left for the fallback
        {"exactly one layer", L({{"4", "8.00"}, {"5", "9.00"}}), "4", "10.00", "8.0000", {"8.00"}, "0", true},
        {"two layers", L({{"2", "10.00"}, {"5", "12.50"}}), "3", "15.00", "12.5000", {"10.00", "12.50"}, "0", true},
        {"beyond the last layer", L({{"3", "8.00"}}), "5", "10.00", "6.0000", {"8.00"}, "2", true},
        {"empty and negative layers passed over",
         L({{"0", "1.00"}, {"-2", "2.00"}, {"3", "5.00"}}),
         "1",
         "6.00",
         "1.0000",
         {"5.00"},
         "0",
         true},
        {"only empty layers: met, nothing served", L({{"0", "1.00"}}), "2", "6.00", "0", {}, "2", true},
        {"no layer", {}, "2", "6.00", "0", {}, "2", false},
        {"no positive quantity meets nothing", L({{"3", "1.00"}}), "-1", "6.00", "0", {}, "0", false},
        // products rounded to the ten-thousandth
        {"four-decimal products", L({{"0.333", "1.0001"}}), "0.333", "2.0000", "0.3330", {"1.0001"}, "0", true},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Taking t = TakeFromLayers(c.layers, M(c.qty), M(c.price));
        EXPECT_EQ(t.margin, M(c.margin));
        std::vector<Money> costs;
        for (const char* s : c.costs) costs.push_back(M(s));
        EXPECT_EQ(t.costs, costs);
        EXPECT_EQ(t.unserved, M(c.unserved));
        EXPECT_EQ(t.metLayer, c.met);
    }
}

TEST(CostingLayers, AverageOfTheListIsCutAndZeroWithoutQuantity) {
    EXPECT_EQ(LayerAverage(L({{"1", "10.00"}, {"2", "10.01"}})), M("10.00")); // 10.00666.. cut
    EXPECT_EQ(LayerAverage(L({{"3", "9.999"}})), M("9.99")); // cut, never rounded up
    EXPECT_EQ(LayerAverage(L({{"2", "5.00"}, {"-2", "3.00"}})), Money()); // quantities sum to 0
    EXPECT_EQ(LayerAverage({}), Money());
    // a negative layer enters the average: (-2 x 3 + 0 x 5) / -2
    EXPECT_EQ(LayerAverage(L({{"-2", "3.00"}, {"0", "5.00"}})), M("3.00"));
}

TEST(CostingNetPrice, LineDiscountThenHeaderShare) {
    struct Case {
        const char* name;
        const char* pu;
        const char* qty;
        const char* remise;
        const char* headerDiscount; // the header's own, its lines' discounts left out
        const char* lines; // the invoice's lines' amounts after their discounts
        const char* net;
    } cases[] = {
        {"no discount", "10.00", "3", "0", "0", "100.00", "10.00"},
        // the net unit price cut to the cent as the invoice cuts it: 9.4905
        {"line discount cut", "9.99", "1", "5", "0", "100.00", "9.49"},
        {"header share", "100.00", "2", "0", "30.00", "600.00", "95.00"}, // share 30/600 x 200 = 10, /2
        // the share is cut from the exact value: 10 / 300 x 300 = 10.00, not 9.99
        {"exact share", "100.00", "3", "0", "10.00", "300.00", "96.6667"},
        {"both", "50.00", "4", "10", "9.00", "180.00", "42.75"}, // 180.00 less 9.00, /4
        // 3 000.00 less 10 % on the line and 5 % on the header: 2 565.00, not
        // the line discount taken twice (2 308.50)
        {"compounded", "3000.00", "1", "10", "135.00", "2700.00", "2565.00"},
        // a header discount on an invoice whose lines amount to 0: no share
        {"zero lines", "10.00", "2", "0", "5.00", "0", "10.00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(NetSalePrice(M(c.pu), M(c.qty), M(c.remise), M(c.headerDiscount), M(c.lines)), M(c.net));
    }
}

TEST(CostingInvoiceLine, RestartedFromTheOpeningPositionForEveryLine) {
    ArticleCosts a;
    a.opening = Layer{M("2"), M("10.00")};
    a.purchases = {{D(2, 1), M("5"), M("12.50")}};
    a.soldBefore = M("1");
    a.purchasePrice = M("9.00");
    // two lines of the period: each starts from the same layers after the outflow
    for (int i = 0; i < 2; ++i) {
        const LineCost c = CostInvoiceLine(a, M("3"), M("15.00"));
        EXPECT_EQ(c.margin, M("5.00") + M("5.00")); // 1 x 5.00 + 2 x 2.50
        EXPECT_EQ(c.costs, (std::vector<Money>{M("10.00"), M("12.50")}));
        EXPECT_FALSE(c.fallback);
    }
}

TEST(CostingInvoiceLine, UnservedRestCostedAtTheListAverageElsePurchasePrice) {
    struct Case {
        const char* name;
        ArticleCosts a;
        const char* qty;
        const char* price;
        const char* margin;
        std::vector<const char*> costs;
    };
    ArticleCosts threeLeft;
    threeLeft.purchases = {{D(1, 1), M("3"), M("8.00")}};
    threeLeft.purchasePrice = M("9.00");
    ArticleCosts gone = threeLeft;
    gone.purchasePrice.reset();
    ArticleCosts negativeLeft;
    negativeLeft.opening = Layer{M("-4"), M("6.00")};
    negativeLeft.purchases = {{D(1, 1), M("1"), M("8.00")}};
    negativeLeft.purchasePrice = M("9.00");
    ArticleCosts nothing;
    nothing.purchasePrice = M("7.00");
    Case cases[] = {
        // 3 from the layer, the 2 extra units at P_HA
        {"rest at P_HA", threeLeft, "5", "10.00", "8.00", {"8.00", "9.00"}},
        {"article gone: P_HA 0", gone, "5", "10.00", "26.00", {"8.00", "0"}},
        // a negative layer left gives a non-zero average: (-4 x 6 + 0) / -4
        {"rest at the list's average", negativeLeft, "3", "10.00", "10.00", {"8.00", "6.00"}},
        {"no layer at all", nothing, "2", "10.00", "6.00", {"7.00"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const LineCost lc = CostInvoiceLine(c.a, M(c.qty), M(c.price));
        EXPECT_EQ(lc.margin, M(c.margin));
        std::vector<Money> costs;
        for (const char* s : c.costs) costs.push_back(M(s));
        EXPECT_EQ(lc.costs, costs);
        EXPECT_TRUE(lc.fallback);
    }
}

TEST(CostingTill, LinesOfAnArticleTakeInTurn) {
    ArticleCosts a;
    a.opening = Layer{M("2"), M("10.00")};
    a.purchases = {{D(2, 1), M("3"), M("12.00")}};
    a.soldBefore = M("1");
    a.purchasePrice = M("20.00");
    RunningArticle r(a);
    EXPECT_EQ(r.averageOfAll(), M("11.20")); // (20 + 36) / 5, before the outflow
    EXPECT_EQ(r.take(M("2"), M("15.00")), M("5.00") + M("3.00")); // 1 at 10, 1 at 12
    // the second line starts where the first stopped; its rest beyond the layers adds nothing
    EXPECT_EQ(r.take(M("4"), M("15.00")), M("6.00"));
    // layers met (all empty now): the line adds nothing
    EXPECT_EQ(r.take(M("1"), M("15.00")), Money());
    // a returned item meets no layer: at the average of all, with its own sign
    EXPECT_EQ(r.take(M("-1"), M("15.00")), M("-3.80"));
}

TEST(CostingTill, LineThatMeetsNoLayerFallsBack) {
    ArticleCosts bare;
    bare.purchasePrice = M("4.00");
    EXPECT_EQ(RunningArticle(bare).take(M("2"), M("5.00")), M("2.00")); // at P_HA
    ArticleCosts gone;
    EXPECT_EQ(RunningArticle(gone).take(M("2"), M("5.00")), Money()); // not in FART: no margin
    ArticleCosts zeroAverage;
    zeroAverage.opening = Layer{M("2"), M("0")};
    zeroAverage.purchasePrice = M("1.50");
    EXPECT_EQ(RunningArticle(zeroAverage).take(M("-2"), M("2.00")), M("-1.00")); // average 0: P_HA
}

TEST(CostingAverage, PurchaseAndSaleAverages) {
    const AverageSums odd{M("100.00"), M("3")};
    const AverageSums noQty{M("5.00"), M("0")};
    struct Case {
        const char* name;
        AverageKind kind;
        std::optional<AverageSums> lines, opening;
        std::optional<Money> expected;
    } cases[] = {
        {"purchase cut", AverageKind::Purchase, odd, std::nullopt, M("33.33")},
        // 10 bought at 90.00 net and 10 opening at 80.00: (900 + 800) / 20
        {"purchase with opening", AverageKind::Purchase, AverageSums{M("900.00"), M("10")},
         AverageSums{M("800.00"), M("10")}, M("85.00")},
        {"purchase: opening only, its carried price", AverageKind::Purchase, std::nullopt,
         AverageSums{M("1007.40"), M("12")}, M("83.95")},
        {"purchase: nothing", AverageKind::Purchase, std::nullopt, std::nullopt, std::nullopt},
        {"purchase: no quantity", AverageKind::Purchase, noQty, std::nullopt, std::nullopt},
        {"sale cut", AverageKind::Sale, odd, std::nullopt, M("33.33")},
        {"sale ignores opening", AverageKind::Sale, odd, AverageSums{M("800.00"), M("10")}, M("33.33")},
        {"sale: nothing", AverageKind::Sale, std::nullopt, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(AverageCost(c.kind, c.lines, c.opening), c.expected);
    }
    EXPECT_EQ(CutQuotient(M("1800.00"), M("23")), M("78.26"));
    EXPECT_EQ(CutQuotient(M("-10"), M("3")), M("-3.33")); // toward zero
    EXPECT_EQ(CutQuotient(M("1"), Money()), Money());
}
