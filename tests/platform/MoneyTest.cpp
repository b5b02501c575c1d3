/*
 * Checks an exact decimal amount kept as a 64-bit count of ten-thousandths: text goes in through a
 * parser that can refuse it, is worked on by arithmetic and rounding, and comes out as text or is
 * compared with a literal. The cases fix which operations cut and which round, and that results
 * outside the 64-bit range raise an exception. Each test builds its own values, so they share no
 * state and can run in any order.
 */
#include <gtest/gtest.h>
#include "platform/Money.h"

// Parsing drops blanks between digits, takes a comma for the decimal point and cuts decimals past
// the fourth: 7.123456 gives 7.1234. Printing drops trailing zeros, so 1 234.50 comes back as
// 1234.5.
TEST(Money, ParsesAndPrintsExactly) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"0.0001", "0.0001"},   {"12.3456", "12.3456"}, {"-9999999999999.99", "-9999999999999.99"},
        {"1 234.50", "1234.5"}, {"12,5", "12.5"},       {"+3", "3"},
        {"-0.5", "-0.5"},       {"7.123456", "7.1234"},
    };
    for (const auto& c : cases) {
        auto m = Money::parse(QString::fromLatin1(c.in));
        ASSERT_TRUE(m.has_value()) << c.in;
        EXPECT_EQ(m->toString().toStdString(), c.out) << c.in;
    }
    // A sign or a point without a digit is not a zero, and a letter after valid digits spoils the
    // whole text.
    for (const char* bad : {"", "-", ".", "1.2.3", "12a", "abc"})
        EXPECT_FALSE(Money::parse(QString::fromLatin1(bad)).has_value()) << bad;
}

TEST(Money, TruncCutsTowardZeroAndRoundRoundsHalfAway) {
    EXPECT_EQ(Money::fromString("12.349").truncDecimals(2), Money::fromString("12.34"));
    // Rounding down would give -1.24 here; cutting toward zero gives -1.23.
    EXPECT_EQ(Money::fromString("-1.239").truncDecimals(2), Money::fromString("-1.23"));
    EXPECT_EQ(Money::fromString("9.9999").truncDecimals(0), Money(9));
    EXPECT_EQ(Money::fromString("2.345").roundDecimals(2), Money::fromString("2.35"));
    // The half goes away from zero on both sides, so -2.345 becomes -2.35 and not -2.34.
    EXPECT_EQ(Money::fromString("-2.345").roundDecimals(2), Money::fromString("-2.35"));
    EXPECT_EQ(Money::fromString("1.5").toString(0), QStringLiteral("2"));
    EXPECT_EQ(Money::fromString("3").toString(2), QStringLiteral("3.00"));
}

TEST(Money, ArithmeticKeepsFourDecimals) {
    Money a = Money::fromString("19.99"), b = Money::fromString("3");
    EXPECT_EQ(a * b, Money::fromString("59.97"));
    EXPECT_EQ(Money(10) / Money(3), Money::fromString("3.3333"));
    // Division rounds its fourth decimal: -0.66666... ends as -0.6667, where cutting would leave
    // -0.6666.
    EXPECT_EQ(Money(-2) / Money(3), Money::fromString("-0.6667"));
    EXPECT_EQ(Money::fromString("0.1") + Money::fromString("0.2"), Money::fromString("0.3"));
    EXPECT_THROW(Money(1) / Money(0), std::domain_error);
    EXPECT_EQ(Money::fromScaled(123456, 2), Money::fromString("1234.56"));
    // fromScaled cuts instead: -123.456789 keeps -123.4567, where rounding would give -123.4568.
    EXPECT_EQ(Money::fromScaled(-123456789, 6), Money::fromString("-123.4567"));
}

TEST(Money, MulRoundAndDivRoundRoundOnceFromTheExactValue) {
    const Money m = Money::fromString("0.005"), n = Money::fromString("0.9999");
    // 0.0049995: rounded to four decimals first it would become 0.01.
    EXPECT_EQ(Money::mulRound(m, n, 2), Money());
    EXPECT_EQ(Money::mulRound(m, n, 4), m * n);
    // Rounded to four decimals first, 0.004995 would become 0.0050 and then 0.01.
    EXPECT_EQ(Money::divRound(Money::fromString("0.0999"), Money(20), 2), Money()); // 0.004995
    EXPECT_EQ(Money::divRound(Money(-2), Money(3), 2), Money::fromString("-0.67"));
    EXPECT_EQ(Money::divRound(Money(10), Money(-3), 4), Money(10) / Money(-3));
    EXPECT_EQ(Money::mulRound(Money::fromString("2.5"), Money(1), 0), Money(3));
    EXPECT_EQ(Money::mulRound(Money::fromString("-2.5"), Money(1), 0), Money(-3));
    EXPECT_THROW(Money::divRound(Money(1), Money(), 2), std::domain_error);
    EXPECT_THROW(Money::mulRound(Money::fromRaw(INT64_MAX), Money(2), 2), std::overflow_error);
}

TEST(Money, SumsAndDifferencesBeyondTheRangeRaiseInsteadOfWrapping) {
    const Money most = Money::fromRaw(INT64_MAX);
    const Money least = Money::fromRaw(INT64_MIN);
    // 922 337 203 685 477.58 HT plus as much VAT: an error, never 0.00 or a negative sum.
    const Money ht = *Money::parse(QStringLiteral("922337203685477.58"));
    // The raw sum is 18446744073709551600; wrapped to 64 bits it would be -16, that is -0.0016,
    // which shows as zero at two decimals.
    EXPECT_THROW(ht + ht, std::overflow_error);
    EXPECT_THROW(most + Money::fromRaw(1), std::overflow_error);
    EXPECT_THROW(least - Money::fromRaw(1), std::overflow_error);
    // INT64_MIN has no positive counterpart in 64 bits, so neither its negation nor its absolute
    // value can be represented.
    EXPECT_THROW(-least, std::overflow_error);
    EXPECT_THROW(least.abs(), std::overflow_error);
    Money acc = most;
    EXPECT_THROW(acc += Money(1), std::overflow_error);
    EXPECT_EQ(acc, most); // a refused sum leaves the value as it was
    acc = least;
    EXPECT_THROW(acc -= Money(1), std::overflow_error);
    EXPECT_EQ(acc, least);
    // The edges themselves are reached.
    EXPECT_EQ(most - most + least, least);
    EXPECT_EQ(Money::fromRaw(INT64_MAX - 1) + Money::fromRaw(1), most);
    EXPECT_EQ(-most, Money::fromRaw(-INT64_MAX));
    try {
        (void)(ht + ht);
    } catch (const std::overflow_error& e) {
        EXPECT_STREQ(e.what(), "Dépassement de capacité numérique");
    }
    // Parsing a text whose decimals carry it beyond the range refuses it.
    EXPECT_FALSE(Money::parse(QStringLiteral("922337203685477.9999")).has_value());
    EXPECT_EQ(Money::parse(QStringLiteral("922337203685477.5807")), most);
    EXPECT_EQ(Money::parse(QStringLiteral("-922337203685477.5807")), -most);
}
