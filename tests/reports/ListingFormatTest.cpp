// The pure parts every listing shares: month captions and bounds in the
// exercise year, the period caption, the paper rule and the cell formats.
#include <gtest/gtest.h>
#include "core/WorkingContext.h"
#include "platform/Format.h"
#include "reports/ListingFormat.h"

using namespace listing;

// Only February differs between the two years. The captions also cover the elision before a vowel:
// "Mois d'Avril", "Mois d'Août" and "Mois d'Octobre", against "Mois de" elsewhere.
TEST(ListingMonths, EveryMonthOfALeapAndACommonYear) {
    struct Case {
        int month;
        const char* caption; // in 2024
        int lastDay2024;
        int lastDay2023;
    } cases[] = {
        {1, "Mois de Janvier 2024", 31, 31},   {2, "Mois de Février 2024", 29, 28},
        {3, "Mois de Mars 2024", 31, 31},      {4, "Mois d'Avril 2024", 30, 30},
        {5, "Mois de Mai 2024", 31, 31},       {6, "Mois de Juin 2024", 30, 30},
        {7, "Mois de Juillet 2024", 31, 31},   {8, "Mois d'Août 2024", 31, 31},
        {9, "Mois de Septembre 2024", 30, 30}, {10, "Mois d'Octobre 2024", 31, 31},
        {11, "Mois de Novembre 2024", 30, 30}, {12, "Mois de Décembre 2024", 31, 31},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.month);
        EXPECT_EQ(MonthCaption(c.month, 2024), QString::fromUtf8(c.caption));
        // the exercise year is the caption's year, whatever the month
        EXPECT_TRUE(MonthCaption(c.month, 2023).endsWith(QStringLiteral(" 2023")));
        for (auto [year, last] : {std::pair{2024, c.lastDay2024}, std::pair{2023, c.lastDay2023}}) {
            const auto b = MonthBounds(c.month, year);
            // Stops the test before the optional is dereferenced below.
            ASSERT_TRUE(b.has_value());
            EXPECT_EQ(b->first, QDate(year, c.month, 1));
            EXPECT_EQ(b->second, QDate(year, c.month, last));
        }
    }
    // the combo's empty item and anything outside the year's months
    for (int m : {0, 13, -1}) {
        EXPECT_EQ(MonthCaption(m, 2024), QString());
        EXPECT_FALSE(MonthBounds(m, 2024).has_value());
    }
    // a century year that is not leap
    EXPECT_EQ(MonthBounds(2, 2100)->second, QDate(2100, 2, 28));
    EXPECT_EQ(YearBounds(2024), std::make_pair(QDate(2024, 1, 1), QDate(2024, 12, 31)));
}

TEST(ListingHeading, PeriodCaptionHasTwoBlanksBeforeAu) {
    EXPECT_EQ(PeriodCaption(QDate(2024, 2, 1), QDate(2024, 2, 29)),
              QStringLiteral("Période du 01/02/2024  au 29/02/2024"));
}

// Choice 0 means A4 and 1 means Letter; the other values tried leave the layout's own paper, A5
// here, in place.
TEST(ListingPaper, CatalogueChoiceOrTheLayoutsOwnPaper) {
    // A5, landscape and four different margins: unlike the paper choices 0 and 1, so a value that
    // was replaced or swapped shows up.
    report::PageSetup own = report::PageSetup::A5().margins(7, 6, 5, 4);
    own.landscape = true;
    struct Case {
        int choice;
        report::Paper paper;
    } cases[] = {{0, report::Paper::A4},
                 {1, report::Paper::Letter},
                 {255, report::Paper::A5},
                 {2, report::Paper::A5},
                 {-1, report::Paper::A5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.choice);
        const report::PageSetup p = PaperFor(c.choice, own);
        EXPECT_EQ(p.paper, c.paper);
        // the layout's orientation and margins stay
        EXPECT_TRUE(p.landscape);
        EXPECT_EQ(p.marginsMm, own.marginsMm);
    }
    // The size stays 215.9 by 279.4, width before height, although the setup is landscape:
    // orientation is held apart from the paper size.
    EXPECT_EQ(PaperFor(1, own).sizeMm, QSizeF(215.9, 279.4));
}

TEST(ListingCells, AmountsQuantitiesAndDates) {
    // The expected texts depend on the process-wide formats, so they are set before the first
    // amount is written.
    SetLocaleFormats();
    const Money m = Money::fromString(QStringLiteral("1234567.505"));
    // The half cent is rounded up: 1234567.505 becomes 1 234 567.51.
    EXPECT_EQ(MoneyText(m), QStringLiteral("1 234 567.51"));
    EXPECT_EQ(MoneyText(Money::fromString(QStringLiteral("-200"))), QStringLiteral("-200.00"));
    EXPECT_EQ(MoneyText(Money(0)), QStringLiteral("0.00"));
    EXPECT_EQ(MoneyOrBlank(Money(0)), QString());
    // Blank is decided on the exact value, not on the printed text: 0.001 is not zero, so it
    // prints as 0.00 where a true 0 prints nothing.
    EXPECT_EQ(MoneyOrBlank(Money::fromString(QStringLiteral("0.001"))), QStringLiteral("0.00"));
    // a quantity's fraction is dropped, never rounded, under whole-number printing
    const Money q = Money::fromString(QStringLiteral("12.99"));
    EXPECT_EQ(QuantityText(q, true), QStringLiteral("12"));
    // The cut goes towards zero: -3.7 gives -3, where rounding down would give -4.
    EXPECT_EQ(QuantityText(Money::fromString(QStringLiteral("-3.7")), true), QStringLiteral("-3"));
    EXPECT_EQ(QuantityText(q, false), QStringLiteral("12.99"));
    EXPECT_EQ(QuantityOrBlank(Money(0), true), QString());
    EXPECT_EQ(DateText(QDate(2024, 2, 29)), QStringLiteral("29/02/2024"));
    // An invalid date prints as an empty text.
    EXPECT_EQ(DateText(QDate()), QString());
}

// A listing writes its amounts itself, one buffer each: the text must stay the
// currency format's, for every grouping, rounding, sign and decimals setting.
TEST(ListingCells, AmountsWrittenAsTheCurrencyFormatWritesThem) {
    SetLocaleFormats();
    // A reference to the formats the whole process shares, so the assignments in the loop take
    // effect for MoneyText and FormatCurrency alike.
    LocaleFormats& f = ProcessFormats();
    // A copy, not a reference, taken before the loop changes anything; it is put back at the end
    // so later tests find the formats they expect.
    const LocaleFormats saved = f;
    // Chosen around the hard spots: tiny negatives that may round to zero, halves on both sides of
    // zero, and carries that lengthen the number, such as 9999999.999, which becomes 10 000 000.00
    // with two decimals.
    const char* amounts[] = {"0",
                             "0.004",
                             "-0.004",
                             "0.005",
                             "-0.005",
                             "1",
                             "-1",
                             "12.5",
                             "999.995",
                             "-999.995",
                             "1000",
                             "-1000",
                             "123456.7891",
                             "1234567.505",
                             "-1234567.505",
                             "100000000",
                             "9999999.999",
                             "0.9999",
                             "-0.0001",
                             "922337203685.4775",
                             "-922337203685.4775"};
    // The settings run from 0 to 4 decimals, and one of them groups thousands with a no-break
    // space (0xA0) instead of a plain blank.
    struct Format {
        int decimals;
        QChar thousands, point;
    } formats[] = {{2, QLatin1Char(' '), QLatin1Char('.')},
                   {0, QLatin1Char('.'), QLatin1Char(',')},
                   {3, QChar(0xA0), QLatin1Char(',')},
                   {4, QLatin1Char(','), QLatin1Char('.')},
                   {1, QLatin1Char(' '), QLatin1Char('.')}};
    for (const Format& fmt : formats) {
        f.CurrencyDecimals = fmt.decimals;
        f.ThousandSeparator = fmt.thousands;
        f.DecimalSeparator = fmt.point;
        for (const char* a : amounts) {
            SCOPED_TRACE(std::string(a) + " with " + std::to_string(fmt.decimals) + " decimals");
            const Money m = Money::fromString(QString::fromLatin1(a));
            // FormatCurrency is the reference and is trimmed because a cell's text carries no
            // surrounding blanks. EXPECT rather than ASSERT lets the loop go on after a mismatch,
            // so the restore below is still reached.
            EXPECT_EQ(MoneyText(m), FormatCurrency(m).trimmed());
        }
    }
    f = saved;
}
