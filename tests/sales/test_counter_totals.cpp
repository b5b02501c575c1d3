// The counter totals over tax-inclusive lines: the customer pays the label
// price whatever the quantities and rates, the VAT is the part of each rate's
// base, every rate counts however many, discounts and stamp duty.
#include <gtest/gtest.h>
#include "sales/CounterSale.h"
#include "documents/DocTotals.h"

namespace {

Money m(const char* s) { return Money::fromString(QString::fromLatin1(s)); }

TotalsInput counterInput(std::vector<TotalsLine> lines, const char* stamp = "") {
    TotalsInput in;
    in.lines = std::move(lines);
    in.strategy = CounterTotalsStrategy();
    in.paymentMode = 0;
    in.stamp = StampRule{QString::fromLatin1(stamp), 2, Money()};
    return in;
}

TotalsLine line(const char* qte, const char* pu, const char* tva, const char* remise = "0") {
    return TotalsLine{m(qte), m(pu), m(remise), m(tva), Money()};
}

} // namespace

// Every label price of a grid of pre-tax prices and quantities: the amount to
// pay is the quantity times the label price, and HT + VAT - discount is it too.
TEST(CounterTotals, CustomerPaysTheLabelPriceForEveryPriceQuantityAndRate) {
    for (const char* rate : {"0", "7", "9", "19"})
        for (int cents = 1; cents <= 2000; cents += 37)
            for (const char* qte : {"1", "3", "10", "2.5"}) {
                const Money label = TaxInclusivePrice(Money(cents) / Money(100), m(rate));
                TotalsInput in = counterInput({TotalsLine{m(qte), label, Money(), m(rate), Money()}});
                const DocTotalsValue v = DocTotals(in);
                const Money expected = TruncDecimals(2, m(qte) * label);
                ASSERT_EQ(v.totalToPay(), expected) << rate << " " << cents << " " << qte;
                ASSERT_EQ(v.amountHT + v.amountTVA - v.discount, expected);
            }
}

TEST(CounterTotals, FiguresOfTaxInclusiveLines) {
    struct Case {
        const char* name;
        std::vector<TotalsLine> lines;
        const char* stamp;
        const char* ht;
        const char* remise;
        const char* tva;
        const char* timbre;
        const char* toPay;
    } cases[] = {
        {"one rate: 11.90 holds 1.90 of 19 %", {line("1", "11.90", "19")}, "", "10.00", "0", "1.90", "0", "11.90"},
        {"VAT per rate is cut, not rounded: 1.17 x 10 holds 1.868 of 19 %",
         {line("10", "1.17", "19")},
         "",
         "9.84",
         "0",
         "1.86",
         "0",
         "11.70"},
        {"three rates, one at 0 %",
         {line("1", "10.70", "7"), line("2", "11.90", "19"), line("1", "5.00", "0")},
         "",
         "35.00",
         "0",
         "4.50",
         "0",
         "39.50"},
        {"a 10 % line discount on 10.05 x 3: net price 9.04, 27.12 paid",
         {line("3", "10.05", "0", "10")},
         "",
         "30.15",
         "3.03",
         "0",
         "0",
         "27.12"},
        {"stamp duty on the amount paid, with the discount taken off",
         {line("3", "10.05", "0", "10")},
         "TTC*1/100",
         "30.15",
         "3.03",
         "0",
         "0.27",
         "27.39"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const DocTotalsValue t = DocTotals(counterInput(c.lines, c.stamp));
        EXPECT_EQ(t.amountHT, m(c.ht));
        EXPECT_EQ(t.discount, m(c.remise));
        EXPECT_EQ(t.amountTVA, m(c.tva));
        EXPECT_EQ(t.stampDuty, m(c.timbre));
        EXPECT_EQ(t.totalToPay(), m(c.toPay));
        EXPECT_FALSE(t.vatOverflow);
    }
}

// Six and seven rates: the VAT of each one is counted, no message is raised.
TEST(CounterTotals, EveryRateCountsPastTheFifth) {
    for (int rates : {6, 7}) {
        std::vector<TotalsLine> lines;
        Money vat;
        for (int i = 1; i <= rates; ++i) {
            const Money rate(i);
            const Money pu = Money(100) + rate; // 100 pre-tax at i %
            lines.push_back(TotalsLine{Money(1), pu, Money(), rate, Money()});
            vat += rate;
        }
        const DocTotalsValue t = DocTotals(counterInput(lines));
        EXPECT_FALSE(t.vatOverflow) << rates;
        EXPECT_EQ(t.amountTVA, vat) << rates;
        EXPECT_EQ(t.amountHT, Money(100 * rates)) << rates;
        EXPECT_EQ(int(t.extraSlots.size()), rates - 5);
    }
    // The invoice keeps its five slots unless it asks for every rate.
    std::vector<TotalsLine> six;
    for (int i = 1; i <= 6; ++i) six.push_back(TotalsLine{Money(1), Money(100), Money(), Money(i), Money()});
    TotalsInput in;
    in.lines = six;
    EXPECT_TRUE(DocTotals(in).vatOverflow);
    in.strategy.everyRate = true;
    const DocTotalsValue all = DocTotals(in);
    EXPECT_FALSE(all.vatOverflow);
    EXPECT_EQ(all.amountTVA, Money(21));
}

// The oil tax is counted as the invoice counts it, on top of the lines.
TEST(CounterTotals, OilTaxIsAddedAsOnTheInvoice) {
    TotalsInput in = counterInput({TotalsLine{Money(2), m("11.90"), Money(), Money(19), m("0.50")}});
    const DocTotalsValue t = DocTotals(in);
    EXPECT_EQ(t.oilTax, Money(1));
    EXPECT_EQ(t.totalToPay(), m("24.80"));
}
