/*
 * Checks how money amounts become text, as cut or rounded figures and as French words, and that
 * the calculator is started from the program's settings file. The formatting tests run tables of
 * cases through a loop and set the decimals before each call, because the functions read them from
 * the working context or the process formats and not from a parameter. Both are shared by the
 * whole process, so tests that change them hold a guard or reset the formats at the end. The
 * calculator test works on real files in the test home and puts back the settings file it moved
 * aside.
 */
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <gtest/gtest.h>
#include "core/global.h"
#include "core/WorkingContext.h"
#include "support/TestEnv.h"
#include "support/SavedWorkingContext.h"

namespace {

// Amounts are written as text so that a value such as 1234.565 never passes through a binary
// double, which could tip a rounding case the wrong way.
Money M(const char* text) { return Money::fromString(QString::fromUtf8(text)); }

} // namespace

TEST(FormatAmount, GroupsDigitsAndCutsToTheDossierDecimals) {
    SavedWorkingContext guard;
    struct Case {
        int amountDecimals;
        // Above zero the decimals are shown. At zero or below they are cut off: 1234.56 gives "1
        // 234".
        int flag;
        const char* amount;
        const char* expected;
    };
    // The amount is cut to the dossier's decimals, then shown with at least two digits after the
    // point. With one decimal, 1.25 is cut to 1.2 and shown as "1.20". With three, 1.5 gives
    // "1.50" and not "1.500", while 1.2345 gives "1.234".
    const Case cases[] = {
        {2, 1, "0", "0.00"},
        {2, 1, "-1234.5", "-1 234.50"},
        {2, 1, "999", "999.00"},
        {2, 1, "1000", "1 000.00"},
        {2, 1, "1234567.891", "1 234 567.89"},
        {2, 1, "12.349", "12.34"}, // cut, never rounded
        {2, 1, "-12.999", "-12.99"},
        {2, 1, "100000", "100 000.00"},
        {2, 1, "12345", "12 345.00"},
        {2, 0, "1234.56", "1 234"},
        {2, -1, "-1234.56", "-1 234"},
        {0, 1, "12.75", "12.00"}, // no dossier decimals: still two zeros when shown
        {0, 0, "12.75", "12"},
        {1, 1, "1.25", "1.20"},
        {1, 1, "-1.25", "-1.20"},
        {3, 1, "1.5", "1.50"},
        {3, 1, "1.2345", "1.234"},
        {3, 1, "1234", "1 234.00"},
        {3, 0, "1234.5678", "1 234"},
        {4, 1, "1.2345", "1.2345"},
        {4, 1, "-0.0001", "-0.0001"},
        {4, 1, "987654321.1", "987 654 321.10"},
        {4, 0, "-987654321.1", "-987 654 321"},
    };
    for (const Case& c : cases) {
        WC().AmountDecimals = c.amountDecimals;
        EXPECT_EQ(FormatAmount(c.flag, M(c.amount)), QString::fromUtf8(c.expected))
            << "decimals " << c.amountDecimals << " flag " << c.flag << " amount " << c.amount;
    }
}

// The returned text is ignored on purpose. Only a side effect is looked for: formatting with four
// decimals must not leave four in the formats that other code shares.
TEST(FormatAmount, LeavesTheProcessFormatsAlone) {
    SavedWorkingContext guard;
    SetLocaleFormats();
    WC().AmountDecimals = 4;
    FormatAmount(1, M("1.5"));
    EXPECT_EQ(ProcessFormats().CurrencyDecimals, 2);
    EXPECT_EQ(ProcessFormats().DecimalSeparator, QLatin1Char('.'));
}

TEST(FormatCurrency, RoundsToTheCurrencyDecimalsAndGroupsDigits) {
    SavedWorkingContext guard;
    SetLocaleFormats();
    WC().AmountDecimals = 4; // the dossier's decimals play no part
    struct Case {
        int decimals;
        const char* amount;
        const char* expected;
    };
    // Rounding comes before grouping and before the sign is chosen. 999.995 becomes 1000.00 and so
    // gains a separator, and -0.004 becomes zero and loses its minus.
    const Case cases[] = {
        {2, "100.125", "100.13"}, // rounded, not cut
        {2, "1234567.5", "1 234 567.50"},
        {2, "-1234.565", "-1 234.57"}, // half away from zero
        {2, "-0.004", "0.00"}, // rounded to nothing: no sign
        {2, "0", "0.00"},
        {2, "999.995", "1 000.00"},
        {2, "123456", "123 456.00"},
        {0, "1234.5", "1 235"},
        {3, "12.3456", "12.346"},
        {4, "-1000000.0001", "-1 000 000.0001"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.amount);
        ProcessFormats().CurrencyDecimals = c.decimals;
        EXPECT_EQ(FormatCurrency(M(c.amount)), QString::fromUtf8(c.expected));
    }
    // The last case leaves four currency decimals in the process formats, so the defaults are set
    // again for the tests that follow.
    SetLocaleFormats();
}

// The calculator setting is read from the program's settings file even when its
// name is spelled in lower case.
TEST(RunCalculator, ReadsTheProgramSettingsFileAsStartUpFindsIt) {
    SavedWorkingContext guard;
    WC().AppDir = testHome();
    const QString upper = testHome() + QStringLiteral("NARDEX.INI");
    const QString lower = testHome() + QStringLiteral("nardex.ini");
    const QString saved = testHome() + QStringLiteral("NARDEX.INI.saved");
    // A copy left by an interrupted run would make the rename below fail, since QFile::rename does
    // not overwrite an existing file.
    QFile::remove(saved);
    if (QFile::exists(upper)) {
        ASSERT_TRUE(QFile::rename(upper, saved));
    }
    const QString marker = testHome() + QStringLiteral("calculator-started");
    const QString script = testHome() + QStringLiteral("calculator.sh");
    // A marker from an earlier run would let the test pass without the script having run.
    QFile::remove(marker);
    {
        // The inner block closes the file, and so writes it out, before the script is started.
        QFile f(script);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\ntouch \"" + QFile::encodeName(marker) + "\"\n");
    }
    // A newly written file is not executable, so the owner's right to run it is added.
    QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    {
        QFile f(lower);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[INSTALLATION]\r\nCALCULATOR=" + QFile::encodeName(script) + "\r\n");
    }

    MsgBoxScript box;
    RunCalculator();
    EXPECT_TRUE(box.calls.empty());
    // The script runs in a process of its own, so its marker may appear after RunCalculator has
    // returned. The wait polls every 20 ms and gives up after 10 seconds.
    QElapsedTimer t;
    t.start();
    while (!QFile::exists(marker) && t.elapsed() < 10000) QThread::msleep(20);
    EXPECT_TRUE(QFile::exists(marker));
    // The lower-case file must be read where it is, without an upper-case one being created beside
    // it.
    EXPECT_FALSE(QFile::exists(upper));

    QFile::remove(lower);
    QFile::remove(script);
    QFile::remove(marker);
    if (QFile::exists(saved)) QFile::rename(saved, upper);
}

TEST(AmountInWords, WritesFrenchWords) {
    struct Case {
        const char* amount;
        const char* expected;
    };
    // The amount is worded in groups of three digits: 1234567 splits into 1, 234 and 567. A single
    // thousand or hundred has no "Un" in front, "de" appears only when nothing follows the
    // millions or billions, and the sign is dropped. Cents are cut to two digits and stand alone
    // when there are no dinars, so zero gives an empty text.
    const Case cases[] = {
        {"1", "Un Dinars"},
        {"7", "Sept Dinars"},
        {"10", "Dix Dinars"},
        {"16", "Seize Dinars"},
        {"17", "Dix Sept Dinars"},
        {"19", "Dix Neuf Dinars"},
        {"20", "Vingt Dinars"},
        {"21", "Vingt et Un Dinars"},
        {"32", "Trente Deux Dinars"},
        {"61", "Soixante et Un Dinars"},
        {"70", "Soixante Dix Dinars"},
        {"71", "Soixante et Onze Dinars"},
        {"72", "Soixante Douze Dinars"},
        {"77", "Soixante Dix Sept Dinars"},
        {"80", "Quatre Vingt Dinars"},
        {"81", "Quatre Vingt ET Un Dinars"},
        {"89", "Quatre Vingt Neuf Dinars"},
        {"90", "Quatre Vingt Dix Dinars"},
        {"91", "Quatre Vingt et Onze Dinars"},
        {"96", "Quatre Vingt Seize Dinars"},
        {"99", "Quatre Vingt Dix Neuf Dinars"},
        {"100", "Cent Dinars"},
        {"101", "Cent Un Dinars"},
        {"234", "Deux Cent Trente Quatre Dinars"},
        {"300", "Trois Cent Dinars"},
        {"1000", "Mille Dinars"},
        {"1100", "Mille Cent Dinars"},
        {"2000", "Deux Mille Dinars"},
        {"21000", "Vingt et Un Mille Dinars"},
        {"100000", "Cent Mille Dinars"},
        {"1000000", "Un Million de Dinars"},
        {"2000000", "Deux Millions de Dinars"},
        {"2000001", "Deux Millions Un Dinars"},
        {"1001000", "Un Million  Mille Dinars"}, // two blanks, as printed on documents
        {"1234567", "Un Million Deux Cent Trente Quatre Mille Cinq Cent Soixante Sept Dinars"},
        {"1234.50", "Mille Deux Cent Trente Quatre Dinars et 50 Cts"},
        {"3000000.25", "Trois Millions de Dinars et 25 Cts"},
        {"12.5", "Douze Dinars et 50 Cts"},
        {"12.05", "Douze Dinars et 05 Cts"},
        {"12.999", "Douze Dinars et 99 Cts"}, // cents cut, not rounded
        {"0.75", "75 Cts"},
        {"0", ""},
        {"-1234.5", "Mille Deux Cent Trente Quatre Dinars et 50 Cts"},
        {"-0.5", "50 Cts"},
        {"999999999",
         "Neuf Cent Quatre Vingt Dix Neuf Millions Neuf Cent Quatre Vingt Dix Neuf Mille "
         "Neuf Cent Quatre Vingt Dix Neuf Dinars"},
        // Beyond nine digits the billions come in front.
        {"1000000000", "Un Milliard de Dinars"},
        {"2500000000", "Deux Milliards Cinq Cent Millions de Dinars"},
        {"1000000001", "Un Milliard Un Dinars"},
    };
    for (const Case& c : cases) EXPECT_EQ(AmountInWords(M(c.amount)), QString::fromUtf8(c.expected)) << c.amount;
}

// Words for one group of up to three digits, passed as text. Leading zeros are skipped, and a zero
// or empty group gives nothing, which is how an empty group disappears from a longer amount.
TEST(AmountInWords, GroupWords) {
    EXPECT_EQ(NumberToWords999("0"), "");
    EXPECT_EQ(NumberToWords999(""), "");
    EXPECT_EQ(NumberToWords999("012"), "Douze");
    EXPECT_EQ(NumberToWords999("100"), "Cent");
    EXPECT_EQ(NumberToWords999("300"), "Trois Cent");
    // The capital "ET" belongs to 81 alone, while 21, 61, 71 and 91 take a small "et". The
    // comparison is exact, so evening out the spelling would break these cases.
    EXPECT_EQ(NumberToWords999("981"), "Neuf Cent Quatre Vingt ET Un");
}
