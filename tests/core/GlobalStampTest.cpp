#include <gtest/gtest.h>
#include "core/StampDuty.h"
#include "support/TestEnv.h"

namespace {

const QString kBadFormula = QStringLiteral("La formule de calcul du timbre est incorrecte ! \rVeuillez la revoir SVP");

} // namespace

TEST(StampFormula, FormulaEvaluationKeepsItsOrderAndRounding) {
    const DocAmounts doc{Money(2500), Money(425), Money(100)};
    struct Case {
        const char* formula;
        const char* expected;
    };
    const Case cases[] = {
        {"HT", "2500.00"},
        {"TVA", "425.00"},
        {"TTC", "2825.00"}, // HT + TVA - discount
        {"ttc * 1 / 100", "28.25"}, // upper-cased, blanks removed
        {"HT*1/100", "25.00"},
        {"HT/100*2", "12.50"}, // every multiplication before any division
        {"10/3*3", "1.11"},
        {"2+3*4", "14.00"},
        {"5-3", "2.00"},
        {"3-5", "-2.00"},
        {"2*-3", "-6.00"},
        {"-5", "-5"}, // a lone value is returned as written
        {"5", "5"},
        {"1/8", "0.13"}, // 0.125: half away from zero
        {"-1/8", "-0.13"},
        {"0.125*1", "0.13"},
        {"1.005*1", "1.01"},
        {"2/3", "0.67"},
        {"(HT)", "2500.00"},
        {"((HT))", "2500.00"},
        {"2*(3+4)", "14.00"},
        {"(2+3)*(4-1)", "15.00"},
        {"HT()", "2500.00"}, // empty parentheses are removed
        {"()", ""},
        {"   ", ""},
        {"XYZ+HT", "2500.00"}, // an unknown word is worth 0
        {"HT*", "E"},
        {"*HT", "E"},
        {"5--3", "E"},
        {"+5", "E"},
        {"5-", "E"},
        {"HT/0", "E"},
        {"HT/(5-5)", "E"},
        {"5.5.5", "E"},
        {"12,5", "E"},
        {")HT(", "E"},
        {"2*(HT*)", "E"}, // the failing group goes, "2*" remains
        {"99999999999*99999999999", "E"}, // beyond the money range
    };
    for (const Case& c : cases)
        EXPECT_EQ(EvalStampFormula(QString::fromUtf8(c.formula), doc), QString::fromUtf8(c.expected)) << c.formula;
}

TEST(StampFormula, FlatExpression) {
    EXPECT_EQ(EvalFlatExpression("100*2"), "200.00");
    EXPECT_EQ(EvalFlatExpression("5-3"), "2.00");
    EXPECT_EQ(EvalFlatExpression("5--3"), "E");
    EXPECT_EQ(EvalFlatExpression(""), "");
}

TEST(StampFormula, StampDutyIsCutCappedAndNeverNegativeAndABadFormulaIsAnError) {
    struct Case {
        const char* formula;
        const char* ht;
        int decimals;
        int ceiling;
        const char* expected;
        bool message;
    };
    const Case cases[] = {
        {"", "2500", 2, 0, "0", false}, // no formula, no duty
        {"HT*1/100", "2500", 2, 0, "25", false},
        {"HT*1/100", "2500", 2, 20, "20", false}, // capped
        {"HT", "3000", 2, 2500, "2500", false},
        {"HT", "2400", 2, 2500, "2400", false},
        {"HT/3", "1000", 2, 0, "333.33", false},
        {"HT/3", "1000", 1, 0, "333.3", false}, // cut, not rounded
        {"HT*2/3", "1000", 0, 0, "666", false}, // 666.67 cut to a whole number
        {"-5", "2500", 2, 0, "0", false}, // never negative
        {"HT-3000", "2500", 2, 0, "0", false},
        {"HT*", "2500", 2, 0, "0", true},
        {"5--3", "2500", 2, 0, "0", true},
        {"()", "2500", 2, 0, "0", false}, // reduces to nothing: no duty, no message
        {"   ", "2500", 2, 0, "0", false},
    };
    for (const Case& c : cases) {
        MsgBoxScript boxes;
        const StampRule rule{QString::fromUtf8(c.formula), c.decimals, Money(c.ceiling)};
        const DocAmounts doc{Money::fromString(c.ht), Money(425), Money(0)};
        const StampResult r = StampDuty(rule, doc);
        EXPECT_EQ(r.amount, Money::fromString(c.expected)) << c.formula << " HT " << c.ht;
        if (c.message) {
            EXPECT_FALSE(r.ok()) << c.formula;
            EXPECT_EQ(r.error, kBadFormula);
            EXPECT_EQ(kStampFormulaError, kBadFormula);
        } else {
            EXPECT_TRUE(r.ok()) << c.formula;
        }
        // The caller shows the message: the computation never does.
        EXPECT_TRUE(boxes.calls.empty()) << c.formula;
    }
}
