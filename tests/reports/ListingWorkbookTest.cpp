// A listing's workbook, read back from its file and summed as an accountant
// would: whole quantities and their total are numbers, dates are dates, codes
// stay texts, and the heading and the page foot of a listing of several pages
// are written once.
#include <QDate>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include "core/WorkingContext.h"
#include "printing/QueryRows.h"
#include "report/Outputs.h"
#include "report/PageModel.h"
#include "reports/Listing.h"
#include "support/ListingRun.h"
#include "support/SavedWorkingContext.h"
#include "support/SessionFixture.h"
#include "support/XlsxSheet.h"

namespace {

// Feeds the listing from memory instead of the database, so the test knows each code, date and
// quantity it must find again in the workbook.
class QuantityListing : public TRptListing {
public:
    // The names give the order of the values in each appended row, and the columns in Shape() find
    // their values by these same names.
    ListRows rows{{QStringLiteral("CODE"), QStringLiteral("DATE"), QStringLiteral("QTE")}};

protected:
    void Open(QueryRows& q) override { q.query().SetSQL(QStringLiteral("SELECT 1 AS X FROM RDB$DATABASE")); }
    // The listing keeps ownership: the pointer is to its own member, so the listing must outlive
    // the run that reads it.
    report::RowSource* OwnRows() override { return &rows; }
    ListingShape Shape() override {
        ListingShape s;
        s.title = QStringLiteral("Sorties par article");
        s.columns = {{.field = QStringLiteral("CODE"), .title = QStringLiteral("Code"), .x = 0, .width = 100},
                     {.field = QStringLiteral("DATE"),
                      .title = QStringLiteral("Date"),
                      .x = 100,
                      .width = 100,
                      .format = ColumnFormat::Date},
                     {.field = QStringLiteral("QTE"),
                      .title = QStringLiteral("Quantité"),
                      .x = 300,
                      .width = 100,
                      .format = ColumnFormat::Quantity,
                      .total = true}};
        return s;
    }
};

class ListingWorkbookTest : public SessionFixture {
protected:
    void SetUp() override {
        SessionFixture::SetUp();
        openDataModule(true);
    }
    SavedWorkingContext saved;
};

} // namespace

TEST_F(ListingWorkbookTest, WholeQuantitiesAndDatesAreFiguresTheHeadingOnce) {
    WC().PrintIntegerQty = true; // quantities print as whole units ("24")
    QuantityListing listing;
    const QDate first(2026, 3, 2);
    // The three repeat over the rows: 150 rows make 50 rounds of 45, a total of 2250.
    const int quantities[] = {24, 11, 10};
    constexpr int kRows = 150; // several pages
    int expectedSum = 0;
    for (int i = 0; i < kRows; ++i) {
        const int q = quantities[i % 3];
        expectedSum += q;
        // Codes run from 000001 to 000150 and dates from 02/03/2026 to 29/07/2026, one day a row.
        listing.rows.append({QStringLiteral("%1").arg(i + 1, 6, 10, QLatin1Char('0')), first.addDays(i),
                             QVariant::fromValue(Money(q))});
    }
    const auto pages = RunListingHeadless(listing);
    ASSERT_TRUE(pages.has_value());
    // On a single page, a heading found once would prove nothing about repeated ones being
    // dropped.
    ASSERT_GE(pages->count(), 3);
    QTemporaryDir dir;
    const QString file = dir.filePath("sorties.xlsx");
    ASSERT_TRUE(report::WriteXlsx(*pages, file));
    const SheetRead sheet = ReadSheet(file);

    int titles = 0, pageFeet = 0, codes = 0, dates = 0, quantityCells = 0;
    // No sum of the quantities is negative, so a total that is never found fails the last check.
    double sum = 0, printedTotal = -1;
    for (const auto& [ref, value] : sheet.cells) {
        const CellStyle& st = sheet.styles.at(ref);
        if (value == QLatin1String("Sorties par article")) ++titles;
        if (value.startsWith(QLatin1String("Page"))) ++pageFeet;
        // Recognises the codes by their padding, which holds up to 000999; from 1000 rows on, some
        // would go uncounted.
        if (value.size() == 6 && value.startsWith(QLatin1String("000"))) {
            ++codes;
            EXPECT_FALSE(st.number) << ref.toStdString(); // a code keeps its zeros
        }
        // A date cell holds a count of days from 30/12/1899: 46083 is 02/03/2026, the first row's
        // date.
        if (st.number && st.numFmt == QLatin1String("dd/mm/yyyy")) {
            // the rows' dates (the heading's print date is a date too)
            const QDate d = QDate(1899, 12, 30).addDays(value.toInt());
            if (d >= first && d < first.addDays(kRows)) ++dates;
        }
        if (st.number && st.numFmt == QLatin1String("#,##0")) {
            // Bold tells the total's cell from the rows' cells; adding it to the sum would double
            // the result to 4500.
            if (st.bold) {
                printedTotal = value.toDouble();
            } else {
                sum += value.toDouble();
                ++quantityCells;
            }
        }
    }
    EXPECT_EQ(titles, 1);
    EXPECT_EQ(pageFeet, 1);
    EXPECT_EQ(codes, kRows);
    EXPECT_EQ(dates, kRows);
    EXPECT_EQ(quantityCells, kRows);
    // Exact equality is sound on these doubles because whole numbers of this size have no
    // rounding.
    EXPECT_EQ(sum, expectedSum);
    EXPECT_EQ(printedTotal, expectedSum);
}
