// The header's discount by the document's own type and sign: an amount typed
// on a credit note lowers what it gives back as it lowers what an invoice
// asks, a percentage follows the bases' sign, and a saved type is read as it
// was saved, whatever the setting.
#include <gtest/gtest.h>
#include "documents/DocTotals.h"

namespace {
Money M(const char* s) { return Money::fromString(QString::fromLatin1(s)); }
} // namespace

TEST(DiscountSign, AnInvoiceAndItsFullCreditNoteCancelOut) {
    struct Case {
        const char* name;
        bool asAmount;
        const char* discount;
        const char* invoice; // total to pay of the invoice; its credit note gives the opposite
    };
    const Case cases[] = {
        {"100.00 off as an amount", true, "100", "900"},
        {"10 % off", false, "10", "900"},
        {"no discount", true, "0", "1000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (int sign : {1, -1}) {
            TotalsInput in;
            in.lines = {TotalsLine{Money(sign), M("1000"), Money(), Money(), Money()}};
            in.discount = M(c.discount);
            in.discountAsAmount = c.asAmount;
            in.sign = sign;
            in.paymentMode = 2;
            EXPECT_EQ(DocTotals(in).totalToPay(), M(c.invoice) * Money(sign)) << sign;
            // The road copy of the document counts it the same way.
            const DocTotalsValue road = ReRatedTotals({ReRatedLine{in.lines.front(), false, Money()}}, in);
            EXPECT_EQ(road.totalToPay(), M(c.invoice) * Money(sign)) << sign;
        }
    }
    // The VAT of an amount discount stays on the undiscounted bases.
    TotalsInput in;
    in.lines = {TotalsLine{Money(-1), M("1200"), Money(), M("19"), Money()},
                TotalsLine{Money(-1), M("500"), Money(), M("9"), Money()}};
    in.discount = M("150");
    in.discountAsAmount = true;
    in.sign = -1;
    const DocTotalsValue t = DocTotals(in);
    EXPECT_EQ(t.amountTVA, M("-273"));
    EXPECT_EQ(t.discount, M("-150"));
    EXPECT_EQ(t.totalToPay(), M("-1823"));
}

TEST(DiscountSign, ASavedTypeIsReadAsSavedAndANewDocumentTakesTheSetting) {
    for (bool setting : {false, true}) {
        EXPECT_TRUE(DiscountIsAmount(QStringLiteral("G"))) << setting;
        EXPECT_FALSE(DiscountIsAmount(QStringLiteral("T"))) << setting;
        EXPECT_TRUE(DiscountIsAmount(QStringLiteral("G"), setting));
        EXPECT_FALSE(DiscountIsAmount(QStringLiteral("T"), setting));
        EXPECT_EQ(DiscountIsAmount(QString(), setting), setting); // not saved yet
        EXPECT_EQ(DiscountKindOf(setting), setting ? QStringLiteral("G") : QStringLiteral("T"));
    }
    // A header that keeps no type gives a percentage.
    EXPECT_FALSE(DiscountIsAmount(QString()));
    EXPECT_TRUE(HeaderKeepsDiscountKind(QStringLiteral("FENT_P")));
    EXPECT_FALSE(HeaderKeepsDiscountKind(QStringLiteral("FENT_H")));
}
