// Shelf labels and the shelf board read through their page model.
#include <QStandardItemModel>
#include "printing/URptGondole.h"
#include "printing/URptGondole_Ref.h"
#include "printing/URptSmall_Gondole.h"
#include "test_label_fixture.h"

using namespace report;
using namespace labeltest;

// Two ways of choosing a size are tested. The price's size depends on its value alone, by fixed
// steps, while the designation's size depends on how tall its wrapped text comes out.
TEST_F(LabelDbTest, ShelfPriceSizeFollowsItsValueAndTheDesignationShrinksUntilItFits) {
    struct Case {
        const char* price;
        int points;
    } cases[] = {{"0", 40},      {"9999.99", 40},   {"10000", 36},  {"99999.99", 36},
                 {"100000", 32}, {"999999.99", 32}, {"1000000", 28}};
    // The cases sit on both sides of each step: 9999.99 still gives 40 points and 10000 gives 36,
    // 999999.99 gives 32 and 1000000 gives 28.
    for (const Case& c : cases)
        EXPECT_EQ(TfrmRptGondole::PriceFontSize(Money::fromString(QString::fromLatin1(c.price))), c.points) << c.price;

    // The same steps are read again from a printed page, which shows that the layout applies
    // PriceFontSize to its price items.
    TfrmRptGondole frm;
    frm.Ids = {2, 3, 4}; // 9 999.99, 10 000.00, 1 000 000.00
    ReportPages pages = frm.Pages();
    ASSERT_EQ(pages.count(), 1);
    const Page& p = pages.pages[0];
    auto prices = p.allNamed(QStringLiteral("dbP_Vente"));
    ASSERT_EQ(prices.size(), 3u);
    EXPECT_EQ(prices[0]->text, QStringLiteral("9 999.99"));
    EXPECT_EQ(prices[0]->font.pointSizeF(), 40);
    EXPECT_EQ(prices[1]->text, QStringLiteral("10 000.00"));
    EXPECT_EQ(prices[1]->font.pointSizeF(), 36);
    EXPECT_EQ(prices[2]->text, QStringLiteral("1 000 000.00"));
    EXPECT_EQ(prices[2]->font.pointSizeF(), 28);

    auto desigs = p.allNamed(QStringLiteral("dbDesig"));
    ASSERT_EQ(desigs.size(), 3u);
    EXPECT_EQ(desigs[0]->font.pointSizeF(), 14); // short: the designed size
    // The designation's box is 220 units wide and its text must stay under 48 units high. The
    // chosen size is proved from both sides: it fits, and one point more reaches 48 or goes over.
    const Item* longOne = desigs[1];
    EXPECT_LT(longOne->font.pointSizeF(), 14);
    EXPECT_LT(ReportTextHeight(longOne->font, longOne->text, 220), 48);
    QFont bigger = longOne->font;
    bigger.setPointSizeF(longOne->font.pointSizeF() + 1);
    EXPECT_GE(ReportTextHeight(bigger, longOne->text, 220), 48); // the largest that fits
}

TEST_F(LabelDbTest, ShelfLabelsPrintTheHandedRowsInTheirOrderThreeAcross) {
    // the caller's rows (the article list's grid), in the list's order
    QStandardItemModel m(4, 3);
    m.setHorizontalHeaderLabels({"CODE_B", "DESIG", "P_VENTE"});
    // No column of these rows is sorted, so a layout that ordered them by code, designation or
    // price would change the sequence and fail.
    const char* rows[4][3] = {{"C4", "Quatre", "4"}, {"C1", "Un", "1"}, {"C3", "Trois", "3"}, {"C2", "Deux", "2"}};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c) m.setItem(r, c, new QStandardItem(QString::fromLatin1(rows[r][c])));
    ModelRows source(&m);
    TfrmRptGondole frm;
    // The form holds only the address of the rows, so source and the model behind it must live as
    // long as the form prints from them.
    frm.Rows = &source;
    // The page is copied out of the result, so the Item pointers taken from it below stay valid
    // for the rest of the test.
    const Page p = frm.Pages().pages[0];
    EXPECT_EQ(TextsOf(p, "dbCodeB"), QStringList({"C4", "C1", "C3", "C2"}));
    EXPECT_EQ(TextsOf(p, "dbP_Vente"), QStringList({"4.00", "1.00", "3.00", "2.00"}));
    auto frames = p.allNamed(QStringLiteral("shpFrame"));
    ASSERT_EQ(frames.size(), 4u);
    EXPECT_EQ(frames[0]->rect.top(), frames[2]->rect.top()); // three across
    EXPECT_LT(frames[0]->rect.left(), frames[1]->rect.left());
    EXPECT_GT(frames[3]->rect.top(), frames[0]->rect.top()); // the fourth starts row 2
    EXPECT_EQ(frames[3]->rect.left(), frames[0]->rect.left());

    // the basket: articles marked for export, by designation
    TfrmRptGondole basket;
    // Neither Ids nor Rows is set on this form: with the Basket field alone, it has to find its
    // articles itself.
    ASSERT_TRUE(basket.SetField(QStringLiteral("Basket"), QStringLiteral("1")));
    EXPECT_EQ(TextsOf(basket.Pages().pages[0], "dbDesig"),
              QStringList({"Café moulu 250g", "Chambre froide", "Huile de table 5L"}));
}

TEST_F(LabelDbTest, ShelfLabelOnLabelStockKeepsTheDesignedLabelForTwentyMillimetres) {
    WC().LabelWidth = 60;
    WC().LabelHeight = 20;
    TfrmRptGondole_Etiq designed; // takes the settings' size
    designed.Ids = {1};
    ReportPages pages = designed.Pages();
    ASSERT_EQ(pages.count(), 1);
    // The width setting of 60 has no effect here: with a height of 20 mm the page is expected to
    // be 39.95 mm wide.
    EXPECT_NEAR(pages.pages[0].size.width(), MmToUnits(39.95), 0.01);
    EXPECT_NEAR(pages.pages[0].size.height(), MmToUnits(20), 0.01);
    const Item* pv = Named(pages.pages[0], "dbP_Vente");
    ASSERT_TRUE(pv);
    // Items are placed from the page's edge, so the 1 mm margin is taken off before comparing with
    // the designed rectangle.
    EXPECT_EQ(pv->rect.translated(-MmToUnits(1), -MmToUnits(1)), QRectF(2, 37, 138, 33));
    EXPECT_EQ(pv->text, QStringLiteral("100.00"));

    TfrmRptGondole_Etiq sized;
    sized.LabelWidthMM = 50;
    sized.LabelHeightMM = 30;
    sized.Ids = {1, 3, 4};
    pages = sized.Pages();
    ASSERT_EQ(pages.count(), 3); // one label a page
    // The layout works from the label's size rounded to whole units, so the expected positions
    // must be rounded the same way.
    const double h = std::round(MmToUnits(30)), w = std::round(MmToUnits(50));
    const Page& p = pages.pages[1];
    EXPECT_NEAR(p.size.width(), MmToUnits(50), 0.01);
    const Item* d = Named(p, "dbDesig");
    const Item* price = Named(p, "dbP_Vente");
    const Item* rule = Named(p, "shpRule");
    ASSERT_TRUE(d && price && rule);
    const QPointF o(MmToUnits(1), MmToUnits(1));
    // The boxes stack without touching: the designation starts at 1 and ends at h - 44, the rule
    // lies at h - 42 and the price starts at h - 38.
    EXPECT_EQ(d->rect.translated(-o), QRectF(1, 1, w - 10, h - 45));
    EXPECT_EQ(price->rect.top() - o.y(), h - 33 - 5);
    EXPECT_EQ(rule->rect.top() - o.y(), h - 33 - 5 - 4);
    // the long designation: the largest size whose estimate still fits the box
    TextFitter fit;
    const QFont f = d->font;
    // A height equal to the box counts as fitting here, unlike the strict limit of 48 on the shelf
    // sheet. The measure is the fitter's own estimate, not ReportTextHeight.
    EXPECT_LE(fit.estimatedHeight(f, d->text, w - 10), h - 45);
    QFont bigger = f;
    bigger.setPointSizeF(f.pointSizeF() + 1);
    EXPECT_GT(fit.estimatedHeight(bigger, d->text, w - 10), h - 45);

    // The form has already printed at 30 mm, so the check must look at the size as it stands now.
    sized.LabelHeightMM = 2;
    EXPECT_TRUE(sized.CheckBeforePrint().startsWith(QStringLiteral("La taille de l'étiquette")));
}

TEST_F(LabelDbTest, ShelfLabelsWithReferenceShowTheCompanyOrTheCustomerMark) {
    TfrmRptGondole_Ref ref;
    // Article 1 is listed twice and must give two labels. The fifth label is also the one that
    // shows where the second row starts.
    ref.Ids = {1, 2, 3, 4, 1};
    Page p = ref.Pages().pages[0];
    EXPECT_EQ(TextsOf(p, "dbRef"), QStringList({"HT-5", "CM-250", "RF-2P", "CF-1", "HT-5"}));
    EXPECT_EQ(TextsOf(p, "lStatut").size(), 5);
    EXPECT_EQ(TextOf(p, "lStatut"), QStringLiteral("SARL NARDEX TEST"));
    auto frames = p.allNamed(QStringLiteral("shpFrame"));
    EXPECT_EQ(frames[0]->rect.top(), frames[3]->rect.top()); // four across
    EXPECT_GT(frames[4]->rect.top(), frames[0]->rect.top());

    setInstallation(QStringLiteral("SHELF_MARK"), QStringLiteral("pelm"));
    TfrmRptGondole_Ref_Pelm mark;
    mark.Ids = {1};
    // Assigning p replaces the items that frames points to, so frames must not be used after this
    // line.
    p = mark.Pages().pages[0];
    EXPECT_FALSE(Named(p, "lStatut"));
    // The setting is written in small letters and prints in capitals, one text item per letter.
    EXPECT_EQ(TextOf(p, "lMark1") + TextOf(p, "lMark2") + TextOf(p, "lMark3") + TextOf(p, "lMark4"),
              QStringLiteral("PELM"));
    EXPECT_FALSE(Named(p, "lMark5"));
    const Item* pic = Named(p, "imgMark");
    ASSERT_TRUE(pic);
    EXPECT_EQ(pic->picture().size(), QSize(61, 21));
    // Both tops include the page margin, which cancels out: the designation starts 47 units below
    // the top of its frame.
    EXPECT_EQ(Named(p, "dbDesig")->rect.top() - Named(p, "shpFrame")->rect.top(), 51 - 4);

    // The form that has just printed the mark prints again, so the setting must be read at each
    // print and not kept from the first.
    setInstallation(QStringLiteral("SHELF_MARK"), QString()); // the default: no mark
    EXPECT_FALSE(Named(mark.Pages().pages[0], "lMark1"));
}

TEST_F(LabelDbTest, ShelfBoardPrintsItsFiftySixCellsWithTheArticlesCentred) {
    TfrmRptSmall_Gondole frm;
    ASSERT_TRUE(frm.SetField(QStringLiteral("IdGond"), QStringLiteral("30")));
    ASSERT_TRUE(frm.DocumentExists());
    ReportPages pages = frm.Pages();
    ASSERT_EQ(pages.count(), 1);
    const Page& p = pages.pages[0];
    EXPECT_GT(p.size.width(), p.size.height()); // landscape
    int frames = 0;
    // Frames are counted by the start of their name, since each cell has its own numbered item
    // whether or not it holds an article.
    for (const Item& i : p.items) frames += i.name.startsWith(QLatin1String("shpCell")) ? 1 : 0;
    EXPECT_EQ(frames, 56);
    // CellFrame gives positions inside the margins, while page items include them, so 10 mm is
    // added on both axes.
    const QPointF o(MmToUnits(10), MmToUnits(10));
    // cell 1: row 1 column 1; cell 9: row 2 column 2; cell 20: an article that no longer exists
    struct Cell {
        const char* name;
        int n;
        const char* text;
    } cells[] = {{"lCell1", 1, "Huile de table 5L"},
                 {"lCell9", 9, "Réfrigérateur combiné deux portes très grande capacité avec distributeur d'eau"},
                 {"lCell20", 20, "????"}};
    for (const Cell& c : cells) {
        SCOPED_TRACE(c.name);
        const Item* t = Named(p, c.name);
        ASSERT_TRUE(t);
        EXPECT_EQ(t->text, QString::fromUtf8(c.text));
        const QRectF frame = TfrmRptSmall_Gondole::CellFrame(c.n).translated(o);
        EXPECT_LE(t->rect.height(), 77); // fitted to the frame
        // The text box is only as high as its text and is centred in 77 units, plus 2. For a text
        // 40 high, floor(37 / 2) + 2 puts it 20 units below the frame's top.
        EXPECT_NEAR(t->rect.top(), frame.top() + std::floor((77 - t->rect.height()) / 2) + 2, 1e-6);
        EXPECT_GE(t->rect.left(), frame.left());
    }
    // Cells run in sevens: (9 - 1) / 7 = 1 and (9 - 1) % 7 = 1, which puts cell 9 in the second
    // row and second column.
    EXPECT_EQ(TfrmRptSmall_Gondole::CellFrame(9).topLeft(), QPointF(156, 100));
    EXPECT_LT(Named(p, "lCell9")->font.pointSizeF(), Named(p, "lCell1")->font.pointSizeF());
    int texts = 0;
    for (const Item& i : p.items) texts += i.name.startsWith(QLatin1String("lCell")) ? 1 : 0;
    // A cell without an article gets no text item at all, so only the three filled cells count.
    EXPECT_EQ(texts, 3);

    frm.IdGond = 31;
    EXPECT_FALSE(frm.DocumentExists());
}

// The fitting measures word by word; it must wrap as the report layer does.
TEST(LabelTextFitter, WrapsAsTheReportLayerDoes) {
    const char* texts[] = {"Huile",
                           "Huile de table 5L",
                           "Café moulu arabica 250g en grains torréfiés",
                           "Réfrigérateur combiné deux portes très grande capacité avec distributeur d'eau",
                           "Mot_tres_long_sans_espace_qui_deborde_de_la_boite et la suite",
                           "Prix Mot_tres_long_sans_espace_qui_deborde_de_la_boite",
                           "Deux  blancs   ici"};
    // One fitter serves all 140 combinations of text, size and width, so whatever it keeps between
    // calls must not carry over from one font or width to another.
    TextFitter fit;
    for (const char* t : texts)
        for (int pt : {8, 12, 14, 20, 24})
            for (double width : {60.0, 134.0, 183.0, 220.0}) {
                const QFont f = ReportFont(QStringLiteral("Arial"), pt, Bold);
                const QString text = QString::fromUtf8(t);
                // Wrapping at a different word would change the height by a whole line, far more
                // than the half unit allowed for rounding.
                EXPECT_NEAR(fit.wrappedHeight(f, text, width), ReportTextHeight(f, text, width), 0.5)
                    << t << " " << pt << " pt in " << width;
            }
}

TEST_F(LabelDbTest, ShelfBoardKeepsEveryWordOfAWrappedDesignation) {
    // Words that move down whole need more lines than the text's length says.
    const char* desigs[] = {"Cafe moulu 250g", "Lait entier UHT 1L", "Savon liquide 500ml", "Eau minerale 1.5L x6"};
    // The number is both the cell on the board and the source of the article's id: cell 1 holds
    // article 4711, cell 4 holds 4714.
    int num = 1;
    for (const char* d : desigs) {
        const int id = 4710 + num;
        exec(QStringLiteral("INSERT INTO FART (ID_ART, DESIG) VALUES (%1, '%2')")
                 .arg(id)
                 .arg(QLatin1String(d))
                 .toUtf8()
                 .constData());
        // The number moves on only here, after the id has been made from it. It ends at 5, one
        // past the last cell, which is the limit of the checking loop below.
        exec(QStringLiteral("INSERT INTO T_SMALL_GOND (ID_GOND, NUM, ID_ART) VALUES (32, %1, %2)")
                 .arg(num++)
                 .arg(id)
                 .toUtf8()
                 .constData());
    }
    // Other connections cannot see uncommitted rows, so the inserts are committed before the form
    // reads the board.
    conn().Commit();
    TfrmRptSmall_Gondole frm;
    frm.IdGond = 32;
    const Page p = frm.Pages().pages[0];
    for (int n = 1; n < num; ++n) {
        const Item* t = Named(p, QStringLiteral("lCell%1").arg(n).toLatin1().constData());
        // This must come before the trace, which already reads the item's text.
        ASSERT_TRUE(t);
        SCOPED_TRACE(t->text.toStdString());
        // The text is wrapped again at the width it was given. Its full height must fit its box,
        // and the box the 77 units of the frame, or a last line would be cut off.
        EXPECT_LE(ReportTextHeight(t->font, t->text, t->rect.width()), t->rect.height() + 0.5);
        EXPECT_LE(t->rect.height(), 77);
    }
}
