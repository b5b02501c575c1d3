// A listing's wrapping column: a name too long for its cell prints whole at
// the cells' size on as many lines as it needs, its row growing to hold them
// and the page breaking before a row that no longer fits; a name that holds
// on one line prints as before, and the totals do not depend on it.
#include <QDate>
#include <gtest/gtest.h>
#include "printing/QueryRows.h"
#include "printing/TextFit.h"
#include "report/PageModel.h"
#include "reports/Listing.h"
#include "support/ListingRun.h"
#include "support/SessionFixture.h"

namespace {

const QString kLong = QStringLiteral("ETABLISSEMENTS COMMERCIAUX BENALI ET FRERES IMPORT EXPORT SARL");

// Rows of (name, amount) in a name column of 120 units that wraps.
class WrapProbe : public TRptListing {
public:
    ListRows rows{{QStringLiteral("NOM"), QStringLiteral("MONTANT")}};
    bool wrap = true;

protected:
    void Open(QueryRows& q) override { q.query().SetSQL(QStringLiteral("SELECT 1 AS X FROM RDB$DATABASE")); }
    report::RowSource* OwnRows() override { return &rows; }
    ListingShape Shape() override {
        ListingShape s;
        s.title = QStringLiteral("Sonde");
        s.rowRule = true;
        s.columns = {
            {.field = QStringLiteral("NO"),
             .title = QStringLiteral("No"),
             .x = 0,
             .width = 30,
             .format = ColumnFormat::RowNumber},
            {.field = QStringLiteral("NOM"), .title = QStringLiteral("Nom"), .x = 30, .width = 120, .wrap = wrap},
            {.field = QStringLiteral("MONTANT"),
             .title = QStringLiteral("Montant"),
             .x = 150,
             .width = 110,
             .format = ColumnFormat::Money,
             .total = true}};
        return s;
    }
};

std::vector<const report::Item*> named(const report::ReportPages& pages, const char* name) {
    std::vector<const report::Item*> out;
    for (const report::Page& p : pages.pages)
        for (const report::Item* i : p.allNamed(QString::fromLatin1(name))) out.push_back(i);
    return out;
}

class ListingWrapTest : public SessionFixture {
protected:
    void SetUp() override {
        SessionFixture::SetUp();
        openDataModule(true);
    }
};

} // namespace

TEST_F(ListingWrapTest, ALongTextGrowsItsRowAndANormalOneKeepsItsLine) {
    WrapProbe p;
    p.rows.append({QStringLiteral("Quincaillerie Nour"), QStringLiteral("100.00")});
    p.rows.append({kLong, QStringLiteral("250.50")});
    p.rows.append({QStringLiteral("Sarl Atlas"), QStringLiteral("1000.00")});
    auto pages = RunListingHeadless(p);
    ASSERT_TRUE(pages.has_value());
    const auto names = named(*pages, "dbNOM");
    const auto amounts = named(*pages, "dbMONTANT");
    ASSERT_EQ(names.size(), 3u);
    ASSERT_EQ(amounts.size(), 3u);

    // A normal row: one line, as a column without the option prints it, 17 units high.
    EXPECT_FALSE(names[0]->wrap);
    EXPECT_DOUBLE_EQ(names[0]->rect.height(), 15);
    EXPECT_DOUBLE_EQ(names[1]->rect.top() - names[0]->rect.top(), 17);

    // The long name: whole, at 9 pt, on three lines or more within the column.
    const report::Item& longName = *names[1];
    EXPECT_EQ(longName.text, kLong);
    EXPECT_TRUE(longName.wrap);
    EXPECT_DOUBLE_EQ(longName.font.pointSizeF(), 9);
    EXPECT_EQ(longName.fittedFrom(), 0);
    EXPECT_DOUBLE_EQ(longName.rect.width(), 116);
    EXPECT_GE(longName.rect.height(), 3 * report::ReportLineHeight(longName.font) - 0.5);
    EXPECT_TRUE(TextMisfits(*pages).isEmpty()) << TextMisfits(*pages).join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(TextOverlaps(*pages).isEmpty()) << TextOverlaps(*pages).join(QLatin1Char('\n')).toStdString();
    // Its amount stays on the row's first line; the next row starts under the name.
    EXPECT_DOUBLE_EQ(amounts[1]->rect.top(), longName.rect.top());
    EXPECT_DOUBLE_EQ(amounts[1]->rect.height(), 15);
    EXPECT_GE(names[2]->rect.top(), longName.rect.bottom());
    EXPECT_LT(names[2]->rect.top(), longName.rect.bottom() + 2);
    EXPECT_FALSE(names[2]->wrap);

    // The totals are the rows' whatever their height.
    EXPECT_EQ(p.Total(QStringLiteral("MONTANT")), Money::fromString(QStringLiteral("1350.50")));
    ASSERT_EQ(named(*pages, "totMONTANT").size(), 1u);
    EXPECT_EQ(named(*pages, "totMONTANT")[0]->text, QStringLiteral("1 350.50"));

    // Without the option the same name shrinks to its one line, as before.
    WrapProbe plain;
    plain.wrap = false;
    plain.rows.append({kLong, QStringLiteral("250.50")});
    pages = RunListingHeadless(plain);
    ASSERT_TRUE(pages.has_value());
    ASSERT_EQ(named(*pages, "dbNOM").size(), 1u);
    EXPECT_FALSE(named(*pages, "dbNOM")[0]->wrap);
    EXPECT_LT(named(*pages, "dbNOM")[0]->font.pointSizeF(), 9);
}

TEST_F(ListingWrapTest, PagesBreakBeforeAWrappedRowThatNoLongerFits) {
    // Rows of three lines and more, enough for several pages, and the same
    // rows with short names: the tall rows need more pages, none is cut by a
    // page's foot, and each page's rows follow one another without a gap.
    WrapProbe tall, flat;
    const int n = 90;
    for (int i = 1; i <= n; ++i) {
        tall.rows.append({kLong + QStringLiteral(" %1").arg(i), QStringLiteral("%1.25").arg(i)});
        flat.rows.append({QStringLiteral("Client %1").arg(i), QStringLiteral("%1.25").arg(i)});
    }
    auto tallPages = RunListingHeadless(tall);
    auto flatPages = RunListingHeadless(flat);
    ASSERT_TRUE(tallPages.has_value() && flatPages.has_value());
    EXPECT_EQ(tall.RowsPrinted(), n);
    EXPECT_GT(tallPages->count(), flatPages->count());

    int seen = 0;
    for (const report::Page& page : tallPages->pages) {
        const auto rules = page.allNamed(QStringLiteral("shpFooterRule"));
        ASSERT_EQ(rules.size(), 1u);
        const double foot = rules[0]->rect.top();
        const auto names = page.allNamed(QStringLiteral("dbNOM"));
        ASSERT_FALSE(names.empty());
        for (size_t i = 0; i < names.size(); ++i) {
            EXPECT_TRUE(names[i]->wrap);
            EXPECT_LE(names[i]->rect.bottom(), foot) << "row " << seen + int(i) + 1;
            if (i > 0) {
                EXPECT_NEAR(names[i]->rect.top(), names[i - 1]->rect.bottom() + 1, 0.01);
            }
        }
        // a page that breaks had no room left for its next row
        if (&page != &tallPages->pages.back()) {
            EXPECT_GT(names.back()->rect.bottom() + 1 + names.back()->rect.height(), foot);
        }
        seen += int(names.size());
    }
    EXPECT_EQ(seen, n);
    // Same rows, same totals, whatever the pages.
    EXPECT_EQ(tall.Total(QStringLiteral("MONTANT")), flat.Total(QStringLiteral("MONTANT")));
    EXPECT_EQ(tall.Total(QStringLiteral("MONTANT")), Money::fromString(QStringLiteral("4117.50")));
}
