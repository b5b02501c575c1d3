// The document totals as one pure function: cutting at each step, the five VAT
// slots, line and document discounts, the discount as an amount, oil tax, the
// stamp duty and its amounts, a sixth rate, a credit note, and the simpler
// strategy of the kinds without discounts.
#include <gtest/gtest.h>
#include "documents/DocTotals.h"

namespace {

// Figures are kept as text until Money parses them, so 33.33 never passes through a binary double
// here and each expected cent is compared exactly.
Money totalsMoney(const char* s) { return Money::fromString(QString::fromLatin1(s)); }

// Builds one document line from text figures. A call names only what matters to its case: left
// out, the rate is 19, and the line discount and oil tax are 0.
TotalsLine totalsLine(const char* qte, const char* pu, const char* tva = "19", const char* remise = "0",
                      const char* huile = "0") {
    // The braces fill TotalsLine by position, and there the discount stands before the VAT rate
    // although the parameters take the rate first. All five values have the same type, so a swap
    // would compile and only show as wrong amounts.
    return TotalsLine{totalsMoney(qte), totalsMoney(pu), totalsMoney(remise), totalsMoney(tva), totalsMoney(huile)};
}

// One table row, filled by position. The expected figures come after the members with defaults, so
// each row has to write out the discount, the flag and the mode even where the default would do.
struct Case {
    const char* name;
    std::vector<TotalsLine> lines;
    // A percentage of the document, or a plain sum of money when asAmount is true: "10" takes 10
    // %, "50" with the flag takes 50.00.
    const char* discount = "0";
    bool asAmount = false;
    int mode = 2; // "Terme": no stamp duty
    const char* ht;
    const char* remise;
    const char* tva;
    const char* huile;
    const char* stamp;
    const char* toPay;
};

} // namespace

TEST(DocTotals, InvoiceFiguresAreCutAtEachStep) {
    // Two rows traced. With 10 % off two rates, 3.33 and 1.11 come off 33.33 and 11.11; the bases
    // 30.00 and 10.00 give 5.70 + 0.90 = 6.60 of VAT. With both discounts, 15.00 on the line and
    // 10 % of 84.90 (8.49) make 23.49, and 19 % of the remaining 76.41 is 14.5179, cut to 14.51.
    const Case cases[] = {
        {"1.5 x 33.33: 49.995 cut",
         {totalsLine("1.5", "33.33")},
         "0",
         false,
         2,
         "49.99",
         "0",
         "9.49",
         "0",
         "0",
         "59.48"},
        {"10 x 9.99 at 15 %: net price 8.49, base 84.90",
         {totalsLine("10", "9.99", "19", "15")},
         "0",
         false,
         2,
         "99.90",
         "15.00",
         "16.13",
         "0",
         "0",
         "101.03"},
        {"two rates with 10 % off the document: VAT per rate on the reduced base",
         {totalsLine("1", "33.33", "19"), totalsLine("1", "11.11", "9")},
         "10",
         false,
         2,
         "44.44",
         "4.44",
         "6.60",
         "0",
         "0",
         "46.60"},
        {"a line discount and a document discount add up",
         {totalsLine("10", "9.99", "19", "15")},
         "10",
         false,
         2,
         "99.90",
         "23.49",
         "14.51",
         "0",
         "0",
         "90.92"},
        {"discount as an amount: added to the discount, VAT base untouched",
         {totalsLine("1", "1000", "19")},
         "50",
         true,
         2,
         "1000",
         "50",
         "190",
         "0",
         "0",
         "1140"},
        {"oil tax cut per line",
         {totalsLine("2.5", "10", "0", "0", "1.25"), totalsLine("1", "10", "0", "0", "1.25")},
         "0",
         false,
         2,
         "35",
         "0",
         "0",
         "4.37",
         "0",
         "39.37"},
        {"rates repeated in any order fill their own slots",
         {totalsLine("2.99", "3.35", "19"), totalsLine("1", "10", "9"), totalsLine("2.99", "3.35", "19")},
         "0",
         false,
         2,
         "30.02",
         "0",
         "4.70",
         "0",
         "0",
         "34.72"},
    };
    for (const Case& c : cases) {
        TotalsInput in;
        in.lines = c.lines;
        in.discount = totalsMoney(c.discount);
        in.discountAsAmount = c.asAmount;
        // No stamp rule is set in this loop; the mode of every row is 2, so the expected duty is 0
        // throughout.
        in.paymentMode = c.mode;
        const DocTotalsValue t = DocTotals(in);
        EXPECT_EQ(t.amountHT, totalsMoney(c.ht)) << c.name;
        EXPECT_EQ(t.discount, totalsMoney(c.remise)) << c.name;
        EXPECT_EQ(t.amountTVA, totalsMoney(c.tva)) << c.name;
        EXPECT_EQ(t.oilTax, totalsMoney(c.huile)) << c.name;
        EXPECT_EQ(t.stampDuty, totalsMoney(c.stamp)) << c.name;
        // Compared with a figure of its own rather than a sum of the fields above, so a wrong sign
        // in the final addition shows even when each part is right.
        EXPECT_EQ(t.totalToPay(), totalsMoney(c.toPay)) << c.name;
        EXPECT_FALSE(t.vatOverflow) << c.name;
    }
}

TEST(DocTotals, StampDutyOnlyForCashWithItsCeilingDecimalsAndNeverNegative) {
    struct StampCase {
        const char* name;
        std::vector<TotalsLine> lines;
        int mode;
        const char* formula;
        int decimals;
        // 0 means no ceiling: the row for HT and TVA has 0 here and still gets its full 238.
        int ceiling;
        const char* discount;
        const char* expected;
    };
    // The first row traced: 10 % off 1000 leaves a base of 900 and VAT of 171, so TTC is 1000 +
    // 171 - 100 = 1071 and 1 % of it is 10.71. In the ceiling row 1 % of 119000 would be 1190,
    // held to 500. HT/3 is 333.33..., cut to one decimal.
    const StampCase cases[] = {
        {"cash: 1 % of TTC (HT + TVA - discount)",
         {totalsLine("1", "1000", "19")},
         0,
         "TTC*1/100",
         2,
         0,
         "10",
         "10.71"},
        {"cheque: none", {totalsLine("1", "1000", "19")}, 1, "TTC*1/100", 2, 0, "0", "0"},
        {"no mode chosen: none", {totalsLine("1", "1000", "19")}, -1, "TTC*1/100", 2, 0, "0", "0"},
        {"ceiling", {totalsLine("1", "100000", "19")}, 0, "TTC*1/100", 2, 500, "0", "500"},
        {"decimals cut", {totalsLine("1", "1000", "0")}, 0, "HT/3", 1, 0, "0", "333.3"},
        {"the formula sees HT and TVA", {totalsLine("1", "200", "19")}, 0, "HT+TVA", 2, 0, "0", "238"},
        {"credit note: never negative", {totalsLine("-3", "100", "19")}, 0, "TTC*1/100", 2, 0, "0", "0"},
    };
    for (const StampCase& c : cases) {
        TotalsInput in;
        in.lines = c.lines;
        in.paymentMode = c.mode;
        in.discount = totalsMoney(c.discount);
        in.stamp = StampRule{QString::fromLatin1(c.formula), c.decimals, Money(c.ceiling)};
        const DocTotalsValue t = DocTotals(in);
        EXPECT_EQ(t.stampDuty, totalsMoney(c.expected)) << c.name;
        // The duty is added on top of TTC and is not part of it; otherwise a formula on TTC would
        // depend on its own result.
        EXPECT_EQ(t.totalToPay(), t.ttc() + t.stampDuty) << c.name;
        EXPECT_TRUE(t.stampError.isEmpty()) << c.name;
    }
    TotalsInput bad;
    bad.lines = {totalsLine("1", "10")};
    // The mode must be cash, or no duty would be due and the broken formula would prove nothing.
    bad.paymentMode = 0;
    bad.stamp = StampRule{QStringLiteral("HT*"), 2, Money(0)};
    const DocTotalsValue t = DocTotals(bad);
    // A formula that cannot be read gives no duty and a message; the totals are still returned, so
    // a caller has to look at stampError to tell this from a duty of zero.
    EXPECT_EQ(t.stampDuty, Money(0));
    EXPECT_FALSE(t.stampError.isEmpty());
}

TEST(DocTotals, ASixthRateIsLeftOutOfTheVatAndTheDiscountBaseAndReported) {
    TotalsInput in;
    // Five different rates take up the five slots, so the next new rate finds none free.
    for (const char* rate : {"19", "9", "7", "17", "21"}) in.lines.push_back(totalsLine("1", "100", rate));
    in.lines.push_back(totalsLine("0", "0", "0")); // a text line files its rate 0: a sixth rate
    in.lines.push_back(totalsLine("1", "100", "0"));
    in.discount = totalsMoney("10");
    const DocTotalsValue t = DocTotals(in);
    EXPECT_TRUE(t.vatOverflow);
    // The count stays at the number of slots; the refused rate shows only in vatOverflow.
    EXPECT_EQ(t.slotCount, 5);
    EXPECT_EQ(t.amountHT, totalsMoney("600")); // the other amounts are complete
    // 10 % of each of the five bases only.
    EXPECT_EQ(t.discount, totalsMoney("50"));
    EXPECT_EQ(t.amountTVA, totalsMoney("65.70")); // 90 x (19 + 9 + 7 + 17 + 21) %
    EXPECT_FALSE(kVatOverflowMessage.isEmpty());

    TotalsInput five;
    // Six lines but four different rates: it is the number of rates that overflows, not the number
    // of lines.
    for (const char* rate : {"19", "9", "7", "17", "19", "9"}) five.lines.push_back(totalsLine("1", "100", rate));
    EXPECT_FALSE(DocTotals(five).vatOverflow);
}

TEST(DocTotals, CreditNoteAmountsAreNegative) {
    TotalsInput in;
    // The empty second line has the same rate as the first and adds nothing to its slot.
    in.lines = {totalsLine("-3", "100", "19"), totalsLine("0", "0", "19")};
    in.paymentMode = 0;
    in.stamp = StampRule{QStringLiteral("TTC*1/100"), 2, Money(0)};
    const DocTotalsValue t = DocTotals(in);
    EXPECT_EQ(t.amountHT, totalsMoney("-300"));
    EXPECT_EQ(t.amountTVA, totalsMoney("-57"));
    // 1 % of -357 would be -3.57; the duty stops at 0, so the total stays HT plus VAT.
    EXPECT_EQ(t.stampDuty, Money(0));
    EXPECT_EQ(t.totalToPay(), totalsMoney("-357"));
}

TEST(DocTotals, KindsWithoutDiscountsCountLinesBeforeTheirDiscount) {
    TotalsInput in;
    // With the three switches off, the first line counts 10 x 9.99 = 99.90 in spite of its 15 %,
    // and the two others 10.01 each (10.0165 cut): 119.92.
    in.strategy = TotalsStrategy{false, false, false};
    in.lines = {totalsLine("10", "9.99", "19", "15"), totalsLine("2.99", "3.35", "19"),
                totalsLine("2.99", "3.35", "19")};
    in.discount = totalsMoney("10"); // ignored by such a kind
    // Cash and a formula of plain HT would give a duty of 119.92, so the zero expected below can
    // only come from the strategy.
    in.paymentMode = 0;
    in.stamp = StampRule{QStringLiteral("HT"), 2, Money(0)};
    const DocTotalsValue t = DocTotals(in);
    EXPECT_EQ(t.amountHT, totalsMoney("119.92"));
    EXPECT_EQ(t.discount, Money(0));
    EXPECT_EQ(t.amountTVA, totalsMoney("22.78")); // 119.92 x 19 % = 22.7848, cut
    EXPECT_EQ(t.stampDuty, Money(0));
}
