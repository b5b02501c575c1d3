// The banded report engine, read through its page model.
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <algorithm>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include "platform/Format.h"
#include "report/Report.h"
#include "ReportTestUtil.h"

using namespace report;

namespace {

// A small listing: page header with a title, detail with code and designation,
// page footer with the page number.
struct Listing {
    // The model is declared before the rows that take its address, and both before the report, so
    // each exists when the next one needs it. The field callbacks capture `this`, so a Listing has
    // to stay where it was built. The model is a QObject, which already rules out copying it.
    QStandardItemModel model;
    ModelRows rows{&model};
    Report r;
    // Handles to the bands returned by addBand. They let a test change a band or hang hooks on it
    // between building the report and generating it.
    Band* header;
    Band* detail;
    Band* footer;
    // Fills n rows. The tests below rely on their pattern: codes A001, A002 and so on, "Article 1"
    // onwards, a price equal to the row's number, and a family that changes every ten rows.
    explicit Listing(int n) {
        FillArticles(model, n);
        r.title = QStringLiteral("Liste");
        header = r.addBand(BandKind::PageHeader, 40, QStringLiteral("pgHeader"));
        header->addText(QStringLiteral("lTitle"), {0, 10, 700, 20}, QStringLiteral("Liste des articles"),
                        ReportFont(QStringLiteral("Arial"), 12, Bold));
        detail = r.addBand(BandKind::Detail, 20, QStringLiteral("detail"));
        detail->addField(QStringLiteral("CODE"), {0, 2, 80, 16}, [this] { return rows.field(QStringLiteral("CODE")); });
        detail->addField(QStringLiteral("DESIG"), {90, 2, 300, 16},
                         [this] { return rows.field(QStringLiteral("DESIG")); });
        footer = r.addBand(BandKind::PageFooter, 30, QStringLiteral("pgFooter"));
        footer->addSystem(QStringLiteral("page"), {300, 5, 0, 16}, SystemData::PageNumber, QStringLiteral("Page "));
        // The count can't be known while the early pages are laid out. This element is what shows
        // whether it gets filled in on them afterwards.
        footer->addSystem(QStringLiteral("count"), {400, 5, 0, 16}, SystemData::PageCount, QStringLiteral("/"));
        r.source = &rows;
    }
};

} // namespace

// Pins the basic geometry that many later tests count on: a body of 976.9 units between header and
// footer, filled by rows of 20.
TEST(ReportLayout, DetailRowsFillPagesBetweenHeaderAndFooter) {
    Listing l(100);
    ReportPages pages = l.r.generate();
    // A4 297 mm, margins 10 mm: 1047 units; 40 header + 30 footer leave 977 => 48 rows a page
    ASSERT_EQ(pages.count(), 3);
    // 48 rows take 960 of the 976.9 units, and a 49th would need 980. So 100 rows split as 48, 48
    // and 4.
    EXPECT_EQ(CountTexts(pages.pages[0], QStringLiteral("Article ")), 48);
    EXPECT_EQ(CountTexts(pages.pages[1], QStringLiteral("Article ")), 48);
    EXPECT_EQ(CountTexts(pages.pages[2], QStringLiteral("Article ")), 4);
    for (int i = 0; i < 3; ++i) {
        const Page& p = pages.pages[i];
        EXPECT_TRUE(p.findText(QStringLiteral("Liste des articles")));
        // findNamed returns null for an item that isn't on the page, so the lookup is asserted
        // before its text is read.
        ASSERT_TRUE(p.findNamed(QStringLiteral("page")));
        EXPECT_EQ(p.findNamed(QStringLiteral("page"))->text, QStringLiteral("Page %1").arg(i + 1));
        // Every page shows the total of 3, including the first, which was laid out before the
        // total was known.
        EXPECT_EQ(p.findNamed(QStringLiteral("count"))->text, QStringLiteral("/3"));
    }
    // positions: left margin 10 mm, first detail under the header
    const Item* first = pages.pages[0].findText(QStringLiteral("A001"));
    ASSERT_TRUE(first);
    // 10 mm is about 37.8 units. The field sits at x = 0 in its band, so its left edge is the
    // margin itself.
    EXPECT_NEAR(first->rect.left(), MmToUnits(10), 0.01);
    // The top adds up the margin, the 40 units of page header and the field's own offset of 2
    // inside the detail band, about 79.8.
    EXPECT_NEAR(first->rect.top(), MmToUnits(10) + 40 + 2, 0.01);
    const Item* second = pages.pages[0].findText(QStringLiteral("A002"));
    EXPECT_NEAR(second->rect.top() - first->rect.top(), 20, 0.01);
    // footer at the foot of the printable area
    EXPECT_NEAR(pages.pages[0].findNamed(QStringLiteral("page"))->rect.top(), MmToUnits(287) - 30 + 5, 0.01);
    // The field was given no font. The item on the page carries the mapped family, not the name of
    // the font asked for.
    EXPECT_EQ(pages.pages[0].findText(QStringLiteral("Article 1"))->font.family(), QStringLiteral("Liberation Sans"));
}

// Generates twice from one report whose field counts its own calls. The results match only if the
// counter restarts each time and the field is evaluated once per row.
TEST(ReportLayout, EveryGenerationGivesTheSamePagesAfterReportStart) {
    Listing l(60);
    int line = 0;
    // Without this reset the second generation would carry on from 61, and the two lists of texts
    // would differ.
    l.r.onStart = [&] { line = 0; };
    l.detail->addField(QStringLiteral("no"), {400, 2, 30, 16}, [&] { return ++line; });
    int prepared = 0;
    // onPrepare runs once for the report's two generations, unlike onStart, so work that must be
    // redone for each generation belongs in onStart.
    l.r.onPrepare = [&] { ++prepared; };
    ReportPages a = l.r.generate();
    ReportPages b = l.r.generate();
    EXPECT_EQ(a.allTexts(), b.allTexts());
    EXPECT_EQ(prepared, 1);
    // Page 1 holds rows 1 to 48, so page 2 opens with 49. A counter that kept running would show
    // 109 there in the second generation.
    EXPECT_TRUE(b.pages[1].findText(QStringLiteral("49")));
}

// Hooks run while the pages are being made, so they can ask the report for its current page and
// the rows for their current record.
TEST(ReportLayout, HooksSkipBandsChangeTextsAndSuppressFirstPageHeader) {
    Listing l(60);
    // The `print` flag is passed by reference, and setting it to false drops the band. Page
    // numbers start at 1, so only the first page loses its header.
    l.header->beforePrint = [&](Band&, bool& print) { print = l.r.pageNumber() > 1; };
    l.detail->beforePrint = [&](Band& b, bool& print) {
        print = l.rows.recNo() != 1; // skip the second row
        // recNo counts from 0, so this is the first row. The font is set both ways on every row,
        // so that bold put on for row 1 doesn't stay on for row 3.
        b["DESIG"].font.setBold(l.rows.recNo() == 0);
    };
    // onPrint edits the text after the field has supplied it. The page keeps the edited text,
    // which is why the lookups below search for "<A001>" and not "A001".
    l.detail->find(QStringLiteral("CODE"))->onPrint = [](QString& t) {
        t = QStringLiteral("<") + t + QStringLiteral(">");
    };
    ReportPages pages = l.r.generate();
    EXPECT_FALSE(pages.pages[0].findText(QStringLiteral("Liste des articles")));
    EXPECT_TRUE(pages.pages[1].findText(QStringLiteral("Liste des articles")));
    // This needs findText to match a whole text: "Article 20" is on the page too and would satisfy
    // a search by prefix.
    EXPECT_FALSE(pages.pages[0].findText(QStringLiteral("Article 2")));
    EXPECT_TRUE(pages.pages[0].findText(QStringLiteral("<A001>")));
    EXPECT_TRUE(pages.pages[0].findText(QStringLiteral("Article 1"))->font.bold());
    EXPECT_FALSE(pages.pages[0].findText(QStringLiteral("Article 3"))->font.bold());
    // without the header, the first row starts at the top margin
    EXPECT_NEAR(pages.pages[0].findText(QStringLiteral("<A001>"))->rect.top(), MmToUnits(10) + 2, 0.01);
}

// Follows a running sum through page footers and a closing summary. A price equals its row's
// number, so after n rows the sum is n(n+1)/2.
TEST(ReportLayout, CarryForwardSumsPrintedRowsAndLastPageHasNoFooterAfterSummary) {
    Listing l(100);
    // Evaluated for the printed detail rows and added to the value that carry() returns, so a
    // footer reads the sum of everything printed up to the foot of its page.
    l.r.carryExpression = [&] { return Money::fromString(l.rows.text(QStringLiteral("PRIX"))); };
    l.footer->addField(
        QStringLiteral("carry"), {500, 5, 100, 16}, [&] { return QVariant::fromValue(l.r.carry()); }, ReportFont(),
        Qt::AlignRight, QStringLiteral("### ### ##0.00"));
    Band* summary = l.r.addBand(BandKind::Summary, 50, QStringLiteral("summary"));
    summary->addField(
        QStringLiteral("total"), {500, 5, 100, 16}, [&] { return QVariant::fromValue(l.r.carry()); }, ReportFont(),
        Qt::AlignRight, QStringLiteral("### ### ##0.00"));
    summary->alignToBottom = true;
    // On the last page the summary prints before the footer does, so switching the footer off here
    // is in time to keep it off that page.
    summary->afterPrint = [&](Band&) { l.footer->enabled = false; };
    // `enabled` stays as the previous generation left it. Without this line a second generation
    // would have no footers at all.
    l.r.onStart = [&] { l.footer->enabled = true; };
    ReportPages pages = l.r.generate();
    ASSERT_EQ(pages.count(), 3);
    // page 1 holds 48 rows: 1..48 = 1176; page 2: 1..96 = 4656
    EXPECT_EQ(pages.pages[0].findNamed(QStringLiteral("carry"))->text, QStringLiteral("1 176.00"));
    EXPECT_EQ(pages.pages[1].findNamed(QStringLiteral("carry"))->text, QStringLiteral("4 656.00"));
    // The footer's page number stands in for the whole band: if it is missing, the footer didn't
    // print.
    EXPECT_FALSE(pages.pages[2].findNamed(QStringLiteral("page")));
    const Item* total = pages.pages[2].findNamed(QStringLiteral("total"));
    ASSERT_TRUE(total);
    // 100 rows give 100 x 101 / 2 = 5050, so the summary sees the sum after the last row.
    EXPECT_EQ(total->text, QStringLiteral("5 050.00"));
    // the summary stands at the foot of the page, above the footer's place
    EXPECT_NEAR(total->rect.top(), MmToUnits(287) - 30 - 50 + 5, 0.01);
    // a second generation starts again with the footer on
    EXPECT_EQ(l.r.generate().allTexts(), pages.allTexts());
}

// 25 rows form families of 10, 10 and 5, which gives three groups, the last one closed by the end
// of the data and not by a change of value.
TEST(ReportLayout, GroupsPrintHeadersAndFootersAndMayStartNewPages) {
    Listing l(25);
    Band* gh = l.r.addBand(BandKind::GroupHeader, 20, QStringLiteral("gh"));
    Band* gf = l.r.addBand(BandKind::GroupFooter, 20, QStringLiteral("gf"));
    // A new group starts when this value differs from the one before, so the rows have to arrive
    // already ordered by family.
    gh->groupExpression = [&] { return l.rows.field(QStringLiteral("FAM")); };
    gh->groupFooter = gf;
    gh->addField(QStringLiteral("fam"), {0, 2, 100, 16},
                 [&] { return QStringLiteral("Famille ") + l.rows.text("FAM"); });
    int count = 0;
    // The order of the hooks matters: a group's footer reads the count before the next group's
    // header sets it back to zero. Resetting in the detail or before the footer would print a
    // wrong count.
    gh->afterPrint = [&](Band&) { count = 0; };
    l.detail->afterPrint = [&](Band&) { ++count; };
    gf->addField(QStringLiteral("n"), {0, 2, 100, 16}, [&] { return QStringLiteral("%1 articles").arg(count); });
    ReportPages one = l.r.generate();
    // Everything fits on one page: 25 rows of 20 plus three headers and three footers of 20 make
    // 620 of the 976.9 units.
    ASSERT_EQ(one.count(), 1);
    EXPECT_EQ(one.pages[0].texts().filter(QStringLiteral("Famille")),
              QStringList({"Famille F0", "Famille F1", "Famille F2"}));
    // The anchored pattern keeps the page title "Liste des articles" out of the result, which a
    // plain search for "articles" would let in.
    EXPECT_EQ(one.pages[0].texts().filter(QRegularExpression(QStringLiteral("^\\d+ articles$"))),
              QStringList({"10 articles", "10 articles", "5 articles"}));
    // F0's footer stands before F1's header
    EXPECT_LT(one.pages[0].findText(QStringLiteral("10 articles"))->rect.top(),
              one.pages[0].findText(QStringLiteral("Famille F1"))->rect.top());

    // The same report is generated again with one option changed. Three groups must give three
    // pages, with no blank page ahead of the first group.
    gh->newPageOnGroup = true;
    ReportPages paged = l.r.generate();
    ASSERT_EQ(paged.count(), 3);
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(paged.pages[i].findText(QStringLiteral("Famille F%1").arg(i)));
    EXPECT_TRUE(paged.pages[2].findText(QStringLiteral("5 articles")));
}

// Prints a second list under each master row, with a row source of its own that is loaded again
// whenever the master moves on.
TEST(ReportLayout, SubDetailReopensForEveryMasterRow) {
    Listing l(3);
    QStandardItemModel lines;
    ModelRows lineRows(&lines);
    Band* sub = l.r.addBand(BandKind::SubDetail, 16, QStringLiteral("sub"));
    sub->source = &lineRows;
    // Runs for each master row before its lines are read. The refill replaces the earlier lines,
    // so A003 gets A001 to A003 and nothing left over from A002.
    sub->openForMaster = [&] {
        FillArticles(lines, l.rows.recNo() + 1); // master row n has n+1 lines
    };
    // The line's field reads both sources at once, so each text shows which master was current
    // when the line printed.
    sub->addField(QStringLiteral("line"), {40, 0, 200, 14},
                  [&] { return l.rows.text("CODE") + QStringLiteral("/") + lineRows.text("CODE"); });
    ReportPages pages = l.r.generate();
    QStringList t = pages.pages[0].texts();
    // The final "/1" is the page count in the footer, which also contains a slash.
    EXPECT_EQ(t.filter(QStringLiteral("/")),
              QStringList({"A001/A001", "A002/A001", "A002/A002", "A003/A001", "A003/A002", "A003/A003", "/1"}));
    // The first master's line must come before the second master's row, not after all the masters.
    EXPECT_LT(t.indexOf(QStringLiteral("A001/A001")), t.indexOf(QStringLiteral("A002")));
}

// A sub-detail's heading prints over the lines of a master that has any, stays
// with their first line and comes again at the top of a page they go on to.
TEST(ReportLayout, SubDetailHeadingPrintsOverEachMastersLinesAndOnPagesTheyContinueOn) {
    struct Case {
        const char* name;
        int masters;
        int linesOf; // the master row whose lines print
        int lines;
        double headingHeight;
        // One entry for each expected page, so its size is also the expected page count.
        std::vector<int> headingsPerPage;
    };
    // A body of 977 units a page: master rows of 20, lines of 16.
    const std::vector<Case> cases = {
        // the second master's 60 lines leave page 1 after 57 of them (40 + 18 + 57 x 16 = 970)
        {"continued", 2, 1, 60, 18, {1, 1}},
        // 48 masters end at 960: a heading of 10 fits there but not with its first line
        {"kept with its first line", 48, 47, 2, 10, {0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Listing l(c.masters);
        QStandardItemModel lines;
        ModelRows lineRows(&lines);
        Band* sub = l.r.addBand(BandKind::SubDetail, 16, QStringLiteral("sub"));
        sub->source = &lineRows;
        // The other masters get no lines. They must print no heading either, or the counts per
        // page below would be too high.
        sub->openForMaster = [&] { FillArticles(lines, l.rows.recNo() == c.linesOf ? c.lines : 0); };
        sub->addField(QStringLiteral("line"), {40, 0, 200, 14},
                      [&] { return QStringLiteral("L-") + lineRows.text("CODE"); });
        Band* heading = l.r.addBand(BandKind::Child, c.headingHeight, QStringLiteral("subHeading"));
        heading->addText(QStringLiteral("hd"), {40, 0, 200, 10}, QStringLiteral("Lignes"));
        // Linking the band here is what makes it the heading of the lines.
        sub->header = heading;
        ReportPages pages = l.r.generate();
        ASSERT_EQ(pages.count(), int(c.headingsPerPage.size()));
        for (int p = 0; p < pages.count(); ++p) {
            SCOPED_TRACE(p + 1);
            const Page& page = pages.pages[size_t(p)];
            EXPECT_EQ(CountTexts(page, QStringLiteral("Lignes")), c.headingsPerPage[size_t(p)]);
            // A page without a heading has no lines in these cases, so there is no first line to
            // look for.
            if (c.headingsPerPage[size_t(p)] == 0) continue;
            // the heading comes right before the page's first line
            const QStringList t = page.texts();
            const int first = int(
                std::find_if(t.begin(), t.end(), [](const QString& x) { return x.startsWith(QLatin1String("L-")); }) -
                t.begin());
            // If no text starts with "L-", the search ends at size(), and the comparison that
            // follows would mean nothing.
            ASSERT_LT(first, t.size());
            EXPECT_EQ(t.indexOf(QStringLiteral("Lignes")), first - 1);
            if (p > 0) { // under the page header, before anything else
                EXPECT_NEAR(page.findText(QStringLiteral("Lignes"))->rect.top(), MmToUnits(10) + 40, 0.01);
            }
        }
        // Adding up the lines over all pages shows that the break neither loses nor repeats one:
        // 57 + 3 = 60 in the first case.
        int printed = 0;
        for (const Page& page : pages.pages) printed += CountTexts(page, QStringLiteral("L-"));
        EXPECT_EQ(printed, c.lines);
    }
}

// The same 100 rows in two columns, filled row by row and then column by column. Both give the
// same number of pages, so only the positions tell the two orders apart.
TEST(ReportLayout, TwoColumnsFillAcrossOrDown) {
    for (bool across : {true, false}) {
        SCOPED_TRACE(across ? "across" : "down");
        Listing l(100);
        l.r.columns = 2;
        l.r.columnSpacing = 10;
        l.r.columnsAcross = across;
        ReportPages pages = l.r.generate();
        ASSERT_EQ(pages.count(), 2); // 48 rows a column, 96 a page
        const double w = l.r.bandWidth();
        // 190 mm is the A4 width less two margins of 10 mm. Take off the gap of 10 units and halve
        // the rest: about 354 units a column.
        EXPECT_NEAR(w, (MmToUnits(190) - 10) / 2, 0.01);
        const Item* a1 = pages.pages[0].findText(QStringLiteral("A001"));
        const Item* a2 = pages.pages[0].findText(QStringLiteral("A002"));
        // Row 49 tells the orders apart. Going across, it is an odd row and falls in the left
        // column; going down, 48 rows fill the left column and it opens the right one at the top.
        const Item* a49 = pages.pages[0].findText(QStringLiteral("A049"));
        ASSERT_TRUE(a1 && a2 && a49);
        if (across) {
            EXPECT_NEAR(a2->rect.left() - a1->rect.left(), w + 10, 0.01);
            EXPECT_NEAR(a2->rect.top(), a1->rect.top(), 0.01);
            EXPECT_NEAR(a49->rect.left(), a1->rect.left(), 0.01);
        } else {
            EXPECT_NEAR(a2->rect.left(), a1->rect.left(), 0.01);
            EXPECT_NEAR(a2->rect.top() - a1->rect.top(), 20, 0.01);
            EXPECT_NEAR(a49->rect.left() - a1->rect.left(), w + 10, 0.01);
            EXPECT_NEAR(a49->rect.top(), a1->rect.top(), 0.01);
        }
        // Two columns of 48 hold 96 rows, which leaves 4 for the second page.
        EXPECT_EQ(CountTexts(pages.pages[1], QStringLiteral("Article ")), 4);
    }
}

// With no row source, moreData is asked before each detail whether another one is due. The report
// must also survive having neither.
TEST(ReportLayout, ReportWithoutDataAsksForMoreRows) {
    Report r;
    Band* title = r.addBand(BandKind::Title, 50);
    title->addText(QStringLiteral("t"), {0, 0, 300, 20}, QStringLiteral("Page vierge"));
    Band* detail = r.addBand(BandKind::Detail, 640);
    detail->addText(QStringLiteral("d"), {0, 0, 300, 20}, QStringLiteral("ligne"));
    int left = 0;
    // moreData leaves `left` at -1 when it ends. Without setting it back to 1 at each start, the
    // second pass of the loop would print no detail.
    r.onStart = [&] { left = 1; };
    // The test comes before the decrement: with left = 1 it answers true once, then false.
    r.moreData = [&] { return left-- > 0; };
    for (int i = 0; i < 2; ++i) {
        ReportPages p = r.generate();
        ASSERT_EQ(p.count(), 1);
        EXPECT_EQ(p.pages[0].texts(), QStringList({"Page vierge", "ligne"}));
    }
    r.moreData = nullptr; // nothing at all: the title alone
    EXPECT_EQ(r.generate().pages[0].texts(), QStringList({"Page vierge"}));
}

// A narrowed field is allowed to wrap and stretch, and the rows below it must move down by the
// same amount.
TEST(ReportLayout, StretchingTextGrowsItsBand) {
    Listing l(3);
    Element* e = l.detail->find(QStringLiteral("DESIG"));
    e->stretch = true;
    e->wrap = true;
    e->rect.setWidth(30);
    ReportPages pages = l.r.generate();
    const Item* a1 = pages.pages[0].findText(QStringLiteral("A001"));
    const Item* a2 = pages.pages[0].findText(QStringLiteral("A002"));
    const Item* d1 = pages.pages[0].findText(QStringLiteral("Article 1"));
    EXPECT_GT(d1->rect.height(), 20);
    // The second row follows the stretched text directly: the field's offset of 2 plus its new
    // height replaces the band's fixed 20 units.
    EXPECT_NEAR(a2->rect.top() - a1->rect.top(), 2 + d1->rect.height(), 0.01);
    // More than one and a half line heights means at least two lines, so the width of 30 really
    // did force a wrap.
    EXPECT_GT(ReportTextHeight(e->font, QStringLiteral("Article 1"), 30), ReportLineHeight(e->font) * 1.5);
}

// A wrapped text breaks between words; a word wider than its box breaks
// inside itself, and a text whose words all fit is laid out as it is.
TEST(ReportLayout, WrappedWordWiderThanItsBoxBreaksInsideIt) {
    const QFont f = ReportFont(QStringLiteral("Arial"), 9);
    const QString word40 = QStringLiteral("REFERENCEHUILETOURNESOLRAFFINEE5LCARTON4");
    ASSERT_EQ(word40.size(), 40);
    struct Case {
        QString text;
        double width;
        // True when a break has to be put inside a word. Plain wrapping between words leaves this
        // false even if the text takes several lines.
        bool breaksInside;
    } cases[] = {
        {QStringLiteral("Huile de tournesol"), 300, false},
        {QStringLiteral("Huile de tournesol raffinee bouteille PET 5 litres"), 60, false},
        {word40, 60, true},
        {QStringLiteral("Ref : ") + word40 + QStringLiteral(" x4"), 80, true},
        {QStringLiteral("W"), 2, false}, // one character cannot break
    };
    for (const Case& c : cases) {
        // ReportWrappedText returns the text unchanged unless a word has to be split, so comparing
        // it with the input is enough to detect a split.
        const QString laidOut = ReportWrappedText(f, c.text, c.width);
        EXPECT_EQ(laidOut != c.text, c.breaksInside) << c.text.toStdString();
        const QStringList lines = ReportWrappedLines(f, c.text, c.width);
        // Joined again, the lines must hold every character of the text in order. Spaces are left
        // out of the comparison because a break may fall on one.
        EXPECT_EQ(lines.join(QString()).remove(QLatin1Char(' ')), QString(c.text).remove(QLatin1Char(' ')))
            << c.text.toStdString();
        // The single "W" can't fit in 2 units however it is laid out, so the width check applies
        // only to longer texts.
        if (c.text.size() > 1) {
            for (const QString& line : lines)
                EXPECT_LE(ReportTextWidth(f, line.trimmed()), c.width + 0.5) << c.text.toStdString();
        }
        // the height measured is that of the lines printed
        EXPECT_NEAR(ReportTextHeight(f, c.text, c.width), ReportTextHeight(f, lines.join(QLatin1Char('\n')), 1e6), 0.5)
            << c.text.toStdString();
    }
    EXPECT_GE(ReportWrappedLines(f, word40, 60).size(), 4);

    // In a stretched column the row grows to the word's lines, and the page
    // painted holds its ink inside the column.
    Listing l(1);
    // Column 1 feeds DESIG. The model takes ownership of the new item, so nothing here deletes it.
    l.model.setItem(0, 1, new QStandardItem(word40));
    Element* e = l.detail->find(QStringLiteral("DESIG"));
    e->stretch = e->wrap = true;
    e->rect.setWidth(60);
    e->font = f;
    e->designPointSize = f.pointSizeF();
    const ReportPages pages = l.r.generate();
    // Found by the unbroken word: the breaks used for printing don't get into the item's text.
    const Item* d = pages.pages[0].findText(word40);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->fittedFrom(), 0); // it wraps at its size, not smaller
    EXPECT_NEAR(d->rect.height(), ReportTextHeight(f, word40, 60), 0.01);
    // More than 3.5 line heights means at least four lines, in step with the line count checked
    // above.
    EXPECT_GT(d->rect.height(), 3.5 * ReportLineHeight(f));
    // The item is painted on a page by itself, so that any ink found in the image can only come
    // from it.
    Page alone;
    alone.size = pages.pages[0].size;
    alone.items.push_back(*d);
    QImage img(int(alone.size.width()), int(alone.size.height()), QImage::Format_ARGB32);
    img.fill(Qt::white);
    {
        // The inner scope ends the painter before the image's pixels are read.
        QPainter p(&img);
        BeginDesignUnits(p, 1.0);
        PaintPage(alone, p);
    }
    // The limits start inside out, so the first dark pixel replaces all of them. If inkRight is
    // still -1 afterwards, nothing was painted and the checks on the edges would prove nothing.
    int inkLeft = img.width(), inkRight = -1, inkBottom = -1;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (qGray(img.pixel(x, y)) < 160) {
                inkLeft = std::min(inkLeft, x);
                inkRight = std::max(inkRight, x);
                inkBottom = std::max(inkBottom, y);
            }
    ASSERT_GE(inkRight, 0);
    // Item rectangles are in design units and the ink is in pixels. The image's own resolution
    // converts between them, horizontally here and vertically in the last check.
    const double scale = img.logicalDpiX() / UnitsPerInch;
    // One pixel of slack on each side allows for rounding and smoothed glyph edges.
    EXPECT_GE(inkLeft, int(d->rect.left() * scale) - 1);
    EXPECT_LE(inkRight, int(d->rect.right() * scale) + 1);
    EXPECT_LE(inkBottom, int(d->rect.bottom() * img.logicalDpiY() / UnitsPerInch) + 1);
}

// Checks that shapes arrive on the page with their properties, and that a band's background
// becomes an item of its own, named after the band with ".color" added.
TEST(ReportLayout, BandColourAndShapesReachThePage) {
    Listing l(1);
    l.detail->color = QColor(230, 230, 230);
    l.detail->addRect(QStringLiteral("box"), {0, 0, 100, 20}, 2, Qt::lightGray, 6, Qt::DashLine);
    l.detail->addCircle(QStringLiteral("dot"), {200, 2, 10, 10});
    l.detail->addLine(QStringLiteral("rule"), {0, 19, 700, 1});
    QImage img(10, 10, QImage::Format_RGB32);
    img.fill(Qt::red);
    l.detail->addPicture(QStringLiteral("pic"), {300, 0, 20, 20}, img);
    // A null image adds no item to the page, not even an empty one.
    l.detail->addPicture(QStringLiteral("nopic"), {330, 0, 20, 20}, QImage());
    ReportPages pages = l.r.generate();
    const Page& p = pages.pages[0];
    ASSERT_TRUE(p.findNamed(QStringLiteral("detail.color")));
    EXPECT_EQ(p.findNamed(QStringLiteral("detail.color"))->fill, QColor(230, 230, 230));
    const Item* box = p.findNamed(QStringLiteral("box"));
    EXPECT_EQ(box->radius, 6);
    EXPECT_EQ(box->penStyle, Qt::DashLine);
    EXPECT_EQ(p.findNamed(QStringLiteral("dot"))->kind, ItemKind::Ellipse);
    EXPECT_EQ(p.findNamed(QStringLiteral("rule"))->kind, ItemKind::Line);
    EXPECT_TRUE(p.findNamed(QStringLiteral("pic")));
    EXPECT_FALSE(p.findNamed(QStringLiteral("nopic")));
}

// Invalid data must leave no item at all, so no misleading bars are printed.
TEST(ReportLayout, BarcodesDrawBarsOnlyForValidData) {
    // For 613000000001 the EAN-13 sum is 9 + 3 x 2 = 15, so the check digit is 5: the code ending
    // in 15 is valid and the one ending in 16 is not. The other refusals are a letter among the
    // digits and an empty string.
    struct Case {
        BarcodeKind kind;
        const char* data;
        bool valid;
    } cases[] = {
        {BarcodeKind::Ean13, "6130000000015", true},   {BarcodeKind::Ean13, "6130000000016", false},
        {BarcodeKind::Ean13, "61300A0000015", false},  {BarcodeKind::Ean13, "", false},
        {BarcodeKind::Ean128, "06130000000015", true}, {BarcodeKind::Code128, "ABC-123", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.data);
        Report r;
        Band* d = r.addBand(BandKind::Title, 80);
        d->addBarcode(QStringLiteral("cb"), {10, 10, 150, 60}, c.kind, QString::fromLatin1(c.data));
        ReportPages p = r.generate();
        const Item* it = p.pages[0].findNamed(QStringLiteral("cb"));
        EXPECT_EQ(it != nullptr, c.valid);
        if (it) {
            EXPECT_GT(it->bars().size(), 10u);
            // The bars are in page coordinates. The title band starts at the top and left margins,
            // so the element's box is moved by 10 mm both ways, with a hair of tolerance for
            // rounding.
            for (const QRectF& b : it->bars())
                EXPECT_TRUE(QRectF(10, 10, 150, 60)
                                .translated(MmToUnits(10), MmToUnits(10))
                                .adjusted(-0.01, -0.01, 0.01, 0.01)
                                .contains(b));
        }
    }
}

// A picture, a barcode and a text printed smaller keep their extras; plain
// texts and shapes carry none; a copied page is a value: changing the copy's
// extras leaves the original's alone.
TEST(ReportLayout, ExtrasOnlyWhereNeededAndCopiedPagesStandAlone) {
    Report r;
    Band* t = r.addBand(BandKind::Title, 100);
    t->addText(QStringLiteral("plain"), {0, 0, 200, 14}, QStringLiteral("Court"));
    // Far too long for 40 units and not allowed to wrap, so it prints smaller and fittedFrom keeps
    // a size above zero.
    t->addText(QStringLiteral("long"), {0, 16, 40, 14}, QStringLiteral("Une raison sociale bien trop longue"));
    t->addLine(QStringLiteral("rule"), {0, 32, 200, 1});
    QImage img(4, 4, QImage::Format_RGB32);
    img.fill(Qt::red);
    t->addPicture(QStringLiteral("pic"), {210, 0, 20, 20}, img);
    t->addBarcode(QStringLiteral("cb"), {0, 40, 150, 50}, BarcodeKind::Ean13, QStringLiteral("6130000000015"));
    const ReportPages pages = r.generate();
    const Page& p = pages.pages[0];
    EXPECT_FALSE(p.findNamed(QStringLiteral("plain"))->extras);
    EXPECT_FALSE(p.findNamed(QStringLiteral("rule"))->extras);
    EXPECT_EQ(p.findNamed(QStringLiteral("plain"))->fittedFrom(), 0);
    EXPECT_GT(p.findNamed(QStringLiteral("long"))->fittedFrom(), 0);
    EXPECT_EQ(p.findNamed(QStringLiteral("pic"))->picture().pixelColor(0, 0), QColor(Qt::red));
    const Item* cb = p.findNamed(QStringLiteral("cb"));
    ASSERT_TRUE(cb);
    EXPECT_EQ(cb->barcodeText(), QStringLiteral("6130000000015"));

    Page copy = p;
    // The end of the range isn't checked here: the barcode was just found on the original page,
    // and the copy holds the same items.
    Item& c = *std::find_if(copy.items.begin(), copy.items.end(),
                            [](const Item& i) { return i.name == QLatin1String("cb"); });
    // editExtras must give the copy extras of its own before the change. `cb` still points into
    // the first page and is read again below to prove that.
    c.editExtras().barcodeText = QStringLiteral("autre");
    c.editExtras().bars.clear();
    EXPECT_EQ(cb->barcodeText(), QStringLiteral("6130000000015"));
    EXPECT_GT(cb->bars().size(), 10u);
    EXPECT_EQ(c.barcodeText(), QStringLiteral("autre"));
}

// Page sizes other than A4: fixed labels, a roll whose length is worked out from its content, and
// a sheet turned on its side.
TEST(ReportLayout, LabelStockGivesOnePagePerLabelAndRollLengthIsComputed) {
    QStandardItemModel m;
    FillArticles(m, 3);
    ModelRows rows(&m);
    Report r;
    r.page = PageSetup::Label(45, 35);
    // At 33 mm of a 35 mm label, a second row can't fit, so every row gets its own label.
    Band* d = r.addBand(BandKind::Detail, MmToUnits(33));
    d->addField(QStringLiteral("c"), {0, 0, 150, 16}, [&] { return rows.field("CODE"); });
    r.source = &rows;
    ReportPages p = r.generate();
    ASSERT_EQ(p.count(), 3);
    EXPECT_NEAR(p.pages[0].size.width(), MmToUnits(45), 0.01);
    EXPECT_EQ(p.pages[2].texts(), QStringList({"A003"}));

    // roll: 10 rows of 20 units + 100 of header: 300 units = 79.375 mm + 4 mm margins
    EXPECT_DOUBLE_EQ(RollLengthMm(300, 2, 2), 83.4);
    PageSetup roll = PageSetup::Roll58(RollLengthMm(300, 2, 2));
    EXPECT_DOUBLE_EQ(roll.sizeMm.width(), 57.94);
    Report t;
    t.page = roll;
    t.addBand(BandKind::Title, 100)->addText("h", {0, 0, 100, 16}, QStringLiteral("TICKET"));
    Band* td = t.addBand(BandKind::Detail, 20);
    int n = 0;
    // Ten details of 20 under a title of 100 use exactly the 300 units the roll was sized for, so
    // a length even slightly too short would spill onto a second page.
    t.onStart = [&] { n = 10; };
    t.moreData = [&] { return n-- > 0; };
    td->addText("l", {0, 0, 100, 16}, QStringLiteral("ligne"));
    EXPECT_EQ(t.generate().count(), 1);
    // landscape swaps the sides
    PageSetup a4 = PageSetup::A4();
    a4.landscape = true;
    // sizeMm isn't changed: the landscape flag is applied when the width is asked for, so the 297
    // mm side becomes the width.
    EXPECT_NEAR(a4.pageWidth(), MmToUnits(297), 0.001);
}

// Shows how the kind of value and the mask work together: spaces group the thousands, "0" forces a
// digit and "#" drops it. That is why a zero amount is "0.00" under one mask and empty under
// "#.##".
TEST(ReportLayout, MasksFormatAmountsAndDates) {
    struct Case {
        QVariant v;
        const char* mask;
        const char* out;
    } cases[] = {
        {QVariant::fromValue(Money::fromString("1234567.456")), "### ### ##0.00", "1 234 567.46"},
        {QVariant::fromValue(Money::fromString("-1234.5")), "### ### ##0.00", "-1 234.50"},
        {QVariant::fromValue(Money()), "### ### ##0.00", "0.00"},
        {QVariant::fromValue(Money()), "#.##", ""},
        {QVariant::fromValue(Money::fromString("12.5")), "0.000", "12.500"},
        // "#" decimals are optional digits: no trailing zeros
        {QVariant::fromValue(Money(1)), "### ##0.####", "1"},
        {QVariant::fromValue(Money::fromString("1.5")), "### ##0.####", "1.5"},
        {QVariant::fromValue(Money::fromString("1234.125")), "### ##0.####", "1 234.125"},
        {QVariant::fromValue(Money::fromString("2.5")), "0.0#", "2.5"},
        {QVariant::fromValue(Money(2)), "0.0#", "2.0"},
        {QVariant(42), "### ##0", "42"},
        {QVariant(QDate(2024, 3, 5)), "dd/mm/yyyy", "05/03/2024"},
        {QVariant(QDate(2024, 3, 5)), "", "05/03/2024"},
        {QVariant(QStringLiteral("texte")), "", "texte"},
        {QVariant(), "### ##0.00", ""},
    };
    // An empty mask falls back on the value's own form, day first for a date, and an unset value
    // stays empty whatever the mask, where a zero amount would print "0.00".
    for (const Case& c : cases)
        EXPECT_EQ(FormatMask(c.v, QString::fromLatin1(c.mask)), QString::fromUtf8(c.out)) << c.mask;
}

// Page layouts depend on text widths, so the replacement families must keep the widths of the
// fonts they stand for.
TEST(ReportLayout, FontsMapToMetricCompatibleFamiliesAndMeasureAt96Dpi) {
    EXPECT_EQ(MappedFamily(QStringLiteral("Arial")), QStringLiteral("Liberation Sans"));
    EXPECT_EQ(MappedFamily(QStringLiteral("Times New Roman")), QStringLiteral("Liberation Serif"));
    EXPECT_EQ(MappedFamily(QStringLiteral("Courier New")), QStringLiteral("Liberation Mono"));
    EXPECT_EQ(MappedFamily(QStringLiteral("Verdana")), QStringLiteral("DejaVu Sans"));
    // Liberation Mono at 10 pt: each glyph 0.6 em = 8 units at 96 dpi
    QFont mono = ReportFont(QStringLiteral("Courier New"), 10);
    // Ten digits of 8 units each make 80. A measurement at any resolution other than 96 dpi would
    // miss this by far more than the tolerance.
    EXPECT_NEAR(ReportTextWidth(mono, QStringLiteral("0123456789")), 80.0, 1.0);
    QFont big = ReportFont(QStringLiteral("Arial"), 20, Bold);
    EXPECT_GT(ReportTextWidth(big, QStringLiteral("FACTURE")),
              ReportTextWidth(ReportFont(), QStringLiteral("FACTURE")));
}

// The quick bound that spares a cell its shaping never says a text fits a box
// narrower than the text measures (kerned pairs, accents, bold, each family),
// and gives up on what it cannot bound (control characters, beyond Latin-1).
TEST(ReportLayout, SureFitNeverPassesATextWiderThanItsBox) {
    const QStringList texts = {"AVAVAVAV",
                               "LTLTYoTeWaWA",
                               "ffifflfi",
                               "Café CRÈME brûlée",
                               "123 456 789.00",
                               "-0.50",
                               "W",
                               "i",
                               "  x  ",
                               "Vue sur l'Yonne, \"Tél.\" : 01/02"};
    for (const QFont& f : {ReportFont(QStringLiteral("Arial"), 9), ReportFont(QStringLiteral("Arial"), 13, Bold),
                           ReportFont(QStringLiteral("Times New Roman"), 11, Italic),
                           ReportFont(QStringLiteral("Courier New"), 8), ReportFont(QStringLiteral("Verdana"), 10)})
        for (const QString& t : texts) {
            const double w = ReportTextWidth(f, t);
            // The direction that matters: a "fits" for a box even 0.01 too narrow would let a text
            // run over its edge.
            EXPECT_FALSE(ReportTextSurelyFits(f, t, w - 0.01)) << t.toStdString() << " " << f.family().toStdString();
            // Without this half, a function that answered "no" to everything would pass. The extra
            // 40 units leave enough room for very short texts such as "i", where doubling the
            // width adds little.
            EXPECT_TRUE(ReportTextSurelyFits(f, t, w * 2 + 40)) << t.toStdString();
        }
    const QFont f = ReportFont();
    // The box of 1000 units is ample, so a refusal here comes from the characters and not from the
    // width.
    EXPECT_FALSE(ReportTextSurelyFits(f, QStringLiteral("a\tb"), 1000));
    EXPECT_FALSE(ReportTextSurelyFits(f, QStringLiteral("prix \u20ac"), 1000));
}

// Numbers, amounts, dates and price lists are measured without shaping them:
// their width must be the shaped text's to the last bit, or a cell at the
// edge of its box would print at another size (kerned digit pairs such as
// "11", bold, each family, several sizes).
TEST(ReportLayout, NumericTextsMeasureAsTheShapedText) {
    // 3780 dots a metre is about 96 dpi. Measuring at twenty times that and dividing by 20 keeps
    // the rounding of glyph positions small.
    QImage device(1, 1, QImage::Format_ARGB32);
    device.setDotsPerMeterX(3780 * 20); // the measuring device: 20 x 96 dpi
    device.setDotsPerMeterY(3780 * 20);
    QStringList texts = {"111 111,11", "-0.50", "1 234 567,89", "20,00; 5,00; 6,25", "(12/05/2026)", "+7%",
                         "0",          " ",     "1-1:1/1"};
    // Steps of 1237 from 9990 give numbers of four to six digits with varied digit pairs, each
    // tried alone and with two decimals.
    for (int n = 9990; n < 200000; n += 1237) texts << QString::number(n) << QString::number(n) + QStringLiteral(",71");
    for (const QFont& f :
         {ReportFont(QStringLiteral("Arial"), 9), ReportFont(QStringLiteral("Arial"), 8.5),
          ReportFont(QStringLiteral("Arial"), 13, Bold), ReportFont(QStringLiteral("Times New Roman"), 11, Italic),
          ReportFont(QStringLiteral("Courier New"), 8), ReportFont(QStringLiteral("Verdana"), 10)}) {
        const QFontMetricsF shaped(f, &device);
        // The comparison is exact on purpose, with no tolerance, because a difference in the last
        // bit can tip a cell that just fits.
        for (const QString& t : texts)
            EXPECT_EQ(ReportTextWidth(f, t), shaped.horizontalAdvance(t) / 20)
                << t.toStdString() << " " << f.family().toStdString() << " " << f.pointSizeF();
    }
}

// A band that fits on no page still has to be printed and passed over. Moving it to a fresh page
// again and again would never end.
TEST(ReportLayout, BandTallerThanAPagePrintsOncePerPageWithoutLooping) {
    Listing l(3);
    l.detail->height = 2000;
    ReportPages pages = l.r.generate();
    ASSERT_EQ(pages.count(), 3);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(CountTexts(pages.pages[i], QStringLiteral("Article ")), 1);
    // a group that starts on a fresh page does not leave an empty one
    Listing g(20);
    g.detail->height = 97; // ten rows fill a page (976.9 units between header and footer)
    // The header has no height, so the ten rows of a family use 970 units and fill the page
    // exactly as they would without it.
    Band* gh = g.r.addBand(BandKind::GroupHeader, 0, QStringLiteral("gh"));
    gh->groupExpression = [&] { return g.rows.field(QStringLiteral("FAM")); };
    gh->newPageOnGroup = true;
    // The second family starts just where page 1 is full. The break asked for by the group and the
    // one forced by the full page must count as one, giving 2 pages and not 3.
    EXPECT_EQ(g.r.generate().count(), 2);
}

// Combines three options that all move the first row: no page header on page 1, column captions on
// both pages, and a band that follows some of the rows.
TEST(ReportLayout, ColumnHeaderOnEveryPageChildFollowsItsBandAndFirstPageHeaderOption) {
    Listing l(60);
    l.r.firstPageHeader = false;
    Band* ch = l.r.addBand(BandKind::ColumnHeader, 20, QStringLiteral("cols"));
    ch->addText(QStringLiteral("cap"), {0, 2, 80, 16}, QStringLiteral("Code"));
    Band* child = l.r.addBand(BandKind::Child, 14, QStringLiteral("child"));
    child->addField(QStringLiteral("note"), {20, 0, 200, 12},
                    [&] { return QStringLiteral("suite ") + l.rows.text("CODE"); });
    // Records 0, 10, 20, 30, 40 and 50 get a child line, which makes the six counted at the end.
    child->beforePrint = [&](Band&, bool& print) { print = l.rows.recNo() % 10 == 0; };
    l.detail->child = child;
    ReportPages pages = l.r.generate();
    ASSERT_EQ(pages.count(), 2);
    EXPECT_FALSE(pages.pages[0].findText(QStringLiteral("Liste des articles")));
    EXPECT_TRUE(pages.pages[1].findText(QStringLiteral("Liste des articles")));
    for (const Page& p : pages.pages) EXPECT_EQ(CountTexts(p, QStringLiteral("Code")), 1);
    const Item* a1 = pages.pages[0].findText(QStringLiteral("A001"));
    const Item* s1 = pages.pages[0].findText(QStringLiteral("suite A001"));
    const Item* a2 = pages.pages[0].findText(QStringLiteral("A002"));
    ASSERT_TRUE(a1 && s1 && a2);
    // The child starts 20 units below the top of its detail, and the code it is compared with
    // already sits 2 units down: 20 - 2 = 18.
    EXPECT_NEAR(s1->rect.top() - a1->rect.top(), 18, 0.01); // right under its detail row
    // The next row comes after both bands: 20 + 14.
    EXPECT_NEAR(a2->rect.top() - a1->rect.top(), 34, 0.01);
    EXPECT_EQ(pages.allTexts().filter(QStringLiteral("suite ")).size(), 6);
}

// The clock is replaced by a fixed one, so the printed date and time can be compared exactly.
TEST(ReportLayout, DateElementsPrintTheReportsClock) {
    Report r;
    Band* t = r.addBand(BandKind::Title, 30);
    t->addSystem(QStringLiteral("d"), {0, 0, 100, 16}, SystemData::Date, QStringLiteral("Le "));
    t->addSystem(QStringLiteral("dt"), {200, 0, 200, 16}, SystemData::DateTime);
    r.clock = [] { return QDateTime(QDate(2024, 12, 31), QTime(23, 59, 59)); };
    // The page is copied out because the result of generate() is gone at the end of the statement,
    // and findNamed returns pointers into the page.
    const Page p = r.generate().pages[0];
    EXPECT_EQ(p.findNamed(QStringLiteral("d"))->text, QStringLiteral("Le 31/12/2024"));
    EXPECT_EQ(p.findNamed(QStringLiteral("dt"))->text, QStringLiteral("31/12/2024 23:59:59"));
}

// A number, an amount or a date the quick bound cannot tell is told exactly:
// it fits a box of its own measured width, not one a hair narrower.
TEST(ReportLayout, SureFitTellsANumberAtItsOwnWidth) {
    // Unlike the test with a generous box, this asks for a yes at exactly the measured width,
    // which a cautious estimate alone can't give.
    for (const QFont& f : {ReportFont(QStringLiteral("Arial"), 9), ReportFont(QStringLiteral("Arial"), 9, Bold),
                           ReportFont(QStringLiteral("Times New Roman"), 11)})
        for (const char* t : {"1 234 567.89", "-0.50", "31/12/2024", "172024", "12,50; 13,00", "(7)", "1"}) {
            const QString text = QString::fromLatin1(t);
            const double w = ReportTextWidth(f, text);
            EXPECT_TRUE(ReportTextSurelyFits(f, text, w)) << t << " " << f.family().toStdString();
            EXPECT_FALSE(ReportTextSurelyFits(f, text, w - 0.01)) << t << " " << f.family().toStdString();
        }
}

// Each page prints the date its report's clock gives: a day that turns while
// the pages are made shows from the next page on, and a generation made just
// after another with a new clock prints the new date on every page.
TEST(ReportLayout, EachPagePrintsTheClocksDate) {
    Report r;
    Band* head = r.addBand(BandKind::PageHeader, 20);
    head->addSystem(QStringLiteral("d"), {0, 0, 100, 16}, SystemData::Date);
    // Two rows of 400 fit under the header of 20 in the 1046.9 units of a page, so the six rows
    // make three pages.
    Band* det = r.addBand(BandKind::Detail, 400);
    det->addText(QStringLiteral("x"), {0, 0, 100, 16}, QStringLiteral("ligne"));
    int left = 0;
    r.moreData = [&] { return left-- > 0; };
    const auto dates = [&] {
        // Set here because the report has no onStart hook: each call of the lambda is one
        // generation and needs its own six rows.
        left = 6;
        QStringList out;
        for (const Page& p : r.generate().pages) out << p.findNamed(QStringLiteral("d"))->text;
        return out;
    };
    int reads = 0;
    r.clock = [&] {
        // Only the first reading falls on the old day. Page 1 must therefore print from that
        // reading, and later pages must read the clock again.
        return ++reads == 1 ? QDateTime(QDate(2024, 12, 31), QTime(23, 59, 59))
                            : QDateTime(QDate(2025, 1, 1), QTime(0, 0, 1));
    };
    const QStringList turning = dates();
    ASSERT_GE(turning.size(), 3);
    EXPECT_EQ(turning.front(), QStringLiteral("31/12/2024"));
    for (int i = 1; i < turning.size(); ++i) EXPECT_EQ(turning[i], QStringLiteral("01/01/2025")) << i;

    // Two generations one after the other, a day apart. A date text kept from the previous one
    // would show up as the wrong day.
    for (const QDate day : {QDate(2025, 3, 10), QDate(2025, 3, 11)}) {
        r.clock = [day] { return QDateTime(day, QTime(12, 0)); };
        const QStringList noon = dates();
        EXPECT_EQ(noon, QStringList(noon.size(), FormatDate(day)));
    }
}

// A band's texts wait while a page break prints the next page's heading, and
// while its child band prints: each lands on its own item.
TEST(ReportLayout, ABandsTextsSurviveThePageHeadingAndItsChild) {
    // The heading, the detail and the child all hold different texts, so a text that lands on
    // another band's item shows up in the final comparison.
    Report r;
    Band* head = r.addBand(BandKind::PageHeader, 20);
    head->addSystem(QStringLiteral("p"), {0, 0, 100, 16}, SystemData::PageNumber, QStringLiteral("Page "));
    head->addText(QStringLiteral("h"), {120, 0, 100, 16}, QStringLiteral("En-tête"));
    int row = 0, left = 0;
    // Detail and child take 300 units together. Three such pairs fit in the 1026.9 units under the
    // heading, so nine rows cross two page breaks.
    Band* det = r.addBand(BandKind::Detail, 150);
    det->addField(QStringLiteral("a"), {0, 0, 100, 16}, [&] { return QVariant(QStringLiteral("ligne %1").arg(row)); });
    det->addField(QStringLiteral("b"), {120, 0, 100, 16}, [&] { return QVariant(row * 10); });
    // The row number moves on once per detail, before its fields are read. Calling this hook again
    // after a page break would skip a number.
    det->beforePrint = [&](Band&, bool&) { ++row; };
    Band* child = r.addBand(BandKind::Child, 150);
    child->addField(QStringLiteral("c"), {0, 0, 100, 16},
                    [&] { return QVariant(QStringLiteral("suite %1").arg(row)); });
    det->child = child;
    r.moreData = [&] { return left-- > 0; };
    left = 9;
    const ReportPages pages = r.generate();
    ASSERT_GE(pages.count(), 3);
    QStringList expected, got;
    for (int i = 1; i <= 9; ++i)
        expected << QStringLiteral("ligne %1").arg(i) << QString::number(i * 10) << QStringLiteral("suite %1").arg(i);
    for (int p = 0; p < pages.count(); ++p) {
        const QStringList texts = pages.pages[size_t(p)].texts();
        ASSERT_GE(texts.size(), 2);
        EXPECT_EQ(texts[0], QStringLiteral("Page %1").arg(p + 1));
        EXPECT_EQ(texts[1], QStringLiteral("En-tête"));
        // The first two texts on a page are its heading. What remains is gathered over all the
        // pages, so the breaks don't show in the comparison.
        got << texts.mid(2);
    }
    // Equal lists mean that no text was lost, repeated or swapped between a row and its child, in
    // any of the nine rows.
    EXPECT_EQ(got, expected);
}
