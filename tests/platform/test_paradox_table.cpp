// Paradox table files: a table written with its field kinds reads back with
// the same values (accents through the code page, dates, currency, flags,
// empty fields), and file names are found whatever their case.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <paradox.h>
#include "platform/ParadoxTable.h"

namespace {

// Two rows over eight fields, given in the order of the field list: the first fills each field,
// the second leaves the designation and the date null to follow empty fields through the file.
ParadoxTable voucherLines() {
    ParadoxTable t;
    // Each entry is name, kind and length; the reading test expects the length 60 of Desig back
    // from the file.
    t.fields = {{"NoFact", pxfAlpha, 4}, {"No", pxfAlpha, 2},        {"Code", pxfAlpha, 30},   {"Desig", pxfAlpha, 60},
                {"Qte", pxfCurrency, 8}, {"P_Unit", pxfCurrency, 8}, {"Servi", pxfLogical, 1}, {"DServi", pxfDate, 4}};
    t.rows.push_back({"0001", "01", "12", "Café moulu élite", 2.5, 120.75, true, QDate(2026, 3, 9)});
    t.rows.push_back({"0001", "02", "13", QVariant(), 1.0, 0.0, false, QVariant()});
    return t;
}

TEST(ParadoxTableFile, WrittenTablesReadBackWithTheirValues) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("FDETA.DB"));
    QString error;
    ASSERT_TRUE(WriteParadoxTable(path, voucherLines(), &error)) << error.toStdString();
    ParadoxTable back;
    ASSERT_TRUE(ReadParadoxTable(path, back, &error)) << error.toStdString();
    // Asserted before indexing, since a shorter vector would make the accesses below undefined.
    ASSERT_EQ(back.fields.size(), 8u);
    EXPECT_EQ(back.fields[3].name, QStringLiteral("Desig"));
    EXPECT_EQ(back.fields[3].length, 60);
    ASSERT_EQ(back.rows.size(), 2u);
    EXPECT_EQ(back.rows[0][3].toString(), QStringLiteral("Café moulu élite"));
    EXPECT_DOUBLE_EQ(back.rows[0][4].toDouble(), 2.5);
    EXPECT_DOUBLE_EQ(back.rows[0][5].toDouble(), 120.75);
    EXPECT_TRUE(back.rows[0][6].toBool());
    EXPECT_EQ(back.rows[0][7].toDate(), QDate(2026, 3, 9));
    // A null must come back as null, not as an empty text or a default date, whereas the false
    // flag beside it is a real value.
    EXPECT_TRUE(back.rows[1][3].isNull());
    EXPECT_FALSE(back.rows[1][6].toBool());
    EXPECT_TRUE(back.rows[1][7].isNull());
    // Field lookup ignores case: "servi" finds "Servi", at index 6 counted from zero.
    EXPECT_EQ(back.fieldIndex(QStringLiteral("servi")), 6);
}

TEST(ParadoxTableFile, NamesAreFoundWhateverTheirCaseAndMissingFilesSayWhy) {
    QTemporaryDir dir;
    // Creates a file of zero bytes: enough to be found by name, but without a table header to
    // read.
    QFile f(dir.filePath(QStringLiteral("FDETA.DB")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    EXPECT_EQ(FindFileNoCase(dir.path(), QStringLiteral("fdeta.db")), dir.filePath(QStringLiteral("FDETA.DB")));
    EXPECT_TRUE(FindFileNoCase(dir.path(), QStringLiteral("FENTA.db")).isEmpty());
    ParadoxTable t;
    QString error;
    // Finding the file is no proof that it is a table: the read fails and must fill in the error
    // text.
    EXPECT_FALSE(ReadParadoxTable(dir.filePath(QStringLiteral("FDETA.DB")), t, &error));
    EXPECT_FALSE(error.isEmpty());
}

} // namespace
