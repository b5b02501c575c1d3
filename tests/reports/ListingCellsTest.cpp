// A listing's text cells print their value as text without its surrounding
// blanks, whatever the row gives (a text, a whole number, a decimal, a date),
// and a blank value prints no item.
#include <QDate>
#include <gtest/gtest.h>
#include "printing/QueryRows.h"
#include "report/PageModel.h"
#include "reports/Listing.h"
#include "support/ListingRun.h"
#include "support/SessionFixture.h"

namespace {

// A listing cut down to one text column, fed from memory instead of the database. The test fills
// rows before the run, and the column's field V comes out as items named "dbV".
class CellProbe : public TRptListing {
public:
    ListRows rows{{QStringLiteral("V")}};

protected:
    // Only a valid one-row query to open: RDB$DATABASE is Firebird's system table with a single
    // row. The values printed come from OwnRows.
    void Open(QueryRows& q) override { q.query().SetSQL(QStringLiteral("SELECT 1 AS X FROM RDB$DATABASE")); }
    // Hands out the address of a member, so the probe keeps ownership and has to outlive the run.
    report::RowSource* OwnRows() override { return &rows; }
    ListingShape Shape() override {
        ListingShape s;
        s.title = QStringLiteral("Sonde");
        s.columns = {{.field = QStringLiteral("V"), .title = QStringLiteral("Valeur"), .x = 0, .width = 300}};
        return s;
    }
};

class ListingCellsTest : public SessionFixture {
protected:
    void SetUp() override {
        SessionFixture::SetUp();
        openDataModule(true);
    }
};

} // namespace

TEST_F(ListingCellsTest, ATextCellPrintsItsValueTrimmed) {
    // Three of the eleven values are blank: the three spaces, the empty QString and the invalid
    // QVariant. The large number does not fit in 32 bits.
    const std::vector<QVariant> values = {QStringLiteral("Quincaillerie Nour"),
                                          QStringLiteral("  Sarl Atlas  "),
                                          QStringLiteral("\tCafé\n"),
                                          QStringLiteral("   "),
                                          QString(),
                                          QVariant(42),
                                          QVariant(-7),
                                          QVariant(qlonglong(12345678901)),
                                          QVariant(1.5),
                                          QVariant(QDate(2024, 3, 1)),
                                          QVariant()};
    CellProbe p;
    for (const QVariant& v : values) p.rows.append({v});
    auto pages = RunListingHeadless(p);
    ASSERT_TRUE(pages.has_value());
    QStringList printed;
    for (const report::Page& page : pages->pages)
        for (const report::Item* i : page.allNamed(QStringLiteral("dbV"))) printed << i->text;
    QStringList expected;
    // The expected text is Qt's own conversion, so the date is awaited as 2024-03-01, not in the
    // day/month/year form of date columns.
    for (const QVariant& v : values)
        if (!v.toString().trimmed().isEmpty()) expected << v.toString().trimmed();
    EXPECT_EQ(printed, expected);
    // Guards the computed list: 11 values less 3 blank ones.
    EXPECT_EQ(expected.size(), 8);
}
