// A listing reads its rows as its pages are laid out, one row at a time: every
// row prints once and in the query's order, also when the connection commits
// while the cursor is open (the cursor is opened again past the rows printed),
// and group footers and totals see the same rows as when the rows were read
// whole; a listing that orders its rows itself still gets them all sorted.
#include <QStringList>
#include <gtest/gtest.h>
#include "fb/Connection.h"
#include "printing/QueryRows.h"
#include "report/PageModel.h"
#include "reports/Listing.h"
#include "support/ListingRun.h"
#include "support/SessionFixture.h"

namespace {

// Rows 1..count with a group of ten (N / 10) and an amount of N.
class StreamProbe : public TRptListing {
public:
    int count = 300;
    int commitAtRow = 0; // the listing's connection commits on that row (0: never)
    bool ownOrder = false; // the rows read backwards, put in order by the listing

protected:
    void Open(QueryRows& q) override {
        q.query().SetSQL(QStringLiteral("WITH RECURSIVE R(N) AS (SELECT 1 FROM RDB$DATABASE UNION ALL "
                                        "SELECT N + 1 FROM R WHERE N < %1) "
                                        "SELECT N, CAST(N / 10 AS INTEGER) AS G, CAST(N AS NUMERIC(15, 2)) AS MT "
                                        "FROM R ORDER BY N %2")
                             .arg(count)
                             .arg(ownOrder ? QStringLiteral("DESC") : QString()));
        q.setOrderField(ownOrder ? QStringLiteral("N") : QString());
    }
    ListingShape Shape() override {
        ListingShape s;
        s.title = QStringLiteral("Sonde");
        s.columns = {{.field = QStringLiteral("N"), .title = QStringLiteral("N"), .x = 0, .width = 60},
                     {.field = QStringLiteral("MT"),
                      .title = QStringLiteral("Montant"),
                      .x = 100,
                      .width = 110,
                      .format = ColumnFormat::Money,
                      .total = true}};
        s.group = ListingGroup{.key = [this] { return Rows().field(QStringLiteral("G")); },
                               .title = [this] { return QStringLiteral("Groupe ") + Rows().str(QStringLiteral("G")); },
                               .totalLabel = QStringLiteral("Total groupe : ")};
        s.onRow = [this] {
            if (commitAtRow > 0 && RowNumber() == commitAtRow && Connection().InTransaction()) Connection().Commit();
        };
        return s;
    }
};

QStringList streamedTexts(const report::ReportPages& pages, const char* name) {
    QStringList out;
    for (const report::Page& p : pages.pages)
        for (const report::Item* i : p.allNamed(QString::fromLatin1(name))) out << i->text;
    return out;
}

QStringList streamedNumbers(int count) {
    QStringList out;
    for (int n = 1; n <= count; ++n) out << QString::number(n);
    return out;
}

class ListingStreamTest : public SessionFixture {
protected:
    void SetUp() override {
        SessionFixture::SetUp();
        openDataModule(true);
    }
};

} // namespace

TEST_F(ListingStreamTest, EveryRowPrintsOnceInOrderWithItsGroupsAndTotals) {
    struct Case {
        const char* what;
        int commitAtRow;
        bool ownOrder;
    };
    for (const Case& c : {Case{"read as the pages go", 0, false}, Case{"a commit on row 137", 137, false},
                          Case{"ordered by the listing", 0, true}}) {
        SCOPED_TRACE(c.what);
        StreamProbe p;
        p.commitAtRow = c.commitAtRow;
        p.ownOrder = c.ownOrder;
        const auto pages = RunListingHeadless(p);
        ASSERT_TRUE(pages.has_value());
        EXPECT_EQ(streamedTexts(*pages, "dbN"), streamedNumbers(300));
        EXPECT_EQ(p.RowsRead(), 300);
        // groups 0..30: 1-9, 10-19, ..., 300 alone
        EXPECT_EQ(streamedTexts(*pages, "lGroup").size(), 31);
        EXPECT_EQ(streamedTexts(*pages, "lGroup").value(30), QStringLiteral("Groupe 30"));
        EXPECT_EQ(p.Total(QStringLiteral("MT")), Money::fromString(QStringLiteral("45150.00")));
        // A second output reads the rows again from the start.
        EXPECT_EQ(streamedTexts(p.Pages(), "dbN"), streamedNumbers(300));
    }
}
