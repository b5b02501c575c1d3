// The purchase orders and the pro-forma request, read through their page models.
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include "printing/URptBC.h"
#include "printing/URptDProf.h"
#include "support/PdfFiles.h"
#include "test_purchase_layouts_fixture.h"

using namespace report;

namespace {
// Builds the layout by class name through CreateLayout() and narrows it to TOrderLayout, then sets
// the document id. A layout of another class gives a null pointer, so callers assert the result
// before using it.
std::unique_ptr<TOrderLayout> makeOrder(const char* name, qint64 id) {
    auto l = CreateLayout(QString::fromLatin1(name));
    // Cast before giving up ownership: if the cast fails, l still owns the layout and deletes it
    // on return.
    auto* o = dynamic_cast<TOrderLayout*>(l.get());
    if (!o) return nullptr;
    l.release();
    o->IdFact = id;
    return std::unique_ptr<TOrderLayout>(o);
}
std::vector<const Item*> rowsOf(const Page& p, const char* name) { return p.allNamed(QString::fromLatin1(name)); }
} // namespace

using OrderLayoutTest = PurchaseDbTest;

TEST_F(OrderLayoutTest, OrderPrintsSupplierCatalogueDesignationsAndLineKinds) {
    // Supplier 40 and four lines, one of each kind plus a second article. The first line carries a
    // designation of its own that differs from the catalogue's, so the dbDesig check below shows
    // which one is printed.
    addOrder("FENT_C", 12, 40,
             {ArtLine(9001, "3", "Huile modifiée sur la ligne"), PurchaseTextLine("Livraison avant vendredi"),
              SubTotalLine(), ArtLine(9002, "12.5")},
             "Merci de confirmer");
    TfrmRptBC frm;
    frm.IdFact = 12;
    ASSERT_TRUE(frm.DocumentExists());
    const ReportPages pages = frm.Pages();
    ASSERT_EQ(pages.count(), 1);
    const Page& p = pages.pages[0];
    EXPECT_EQ(pages.title, QStringLiteral("Bon de Commande"));
    EXPECT_EQ(TextOf(p, "lTitre"), QStringLiteral("BON  DE  COMMANDE"));
    EXPECT_EQ(TextOf(p, "vNo"), QStringLiteral("00012/24"));
    EXPECT_EQ(TextOf(p, "vDate"), QStringLiteral("20/03/2024"));
    EXPECT_EQ(TextOf(p, "lNomFour"), QStringLiteral("SARL FOURNISSEUR NORD"));
    EXPECT_EQ(TextOf(p, "lAdrFour"), QStringLiteral("3 rue du Port BLIDA"));
    EXPECT_FALSE(Named(p, "lNIS")); // no N.I.S on the order's letterhead
    EXPECT_FALSE(p.findText(QStringLiteral("Px Unit. H.T"))); // no price at all
    // article lines print the catalogue's designation; the text line only its text, the
    // sub-total neither text nor number (an empty text prints nothing)
    EXPECT_EQ(TextsOf(p, "dbNo"), (QStringList{"1", "2"}));
    // Codes, quantities and units come from the two article lines alone; the text line and the
    // sub-total add no entry, so each list has two values for four rows.
    EXPECT_EQ(TextsOf(p, "dbCode"), (QStringList{"9001", "9002"}));
    EXPECT_EQ(TextsOf(p, "dbDesig"), (QStringList{"Huile de table 5L", "Livraison avant vendredi", "Sucre 1kg"}));
    EXPECT_EQ(TextsOf(p, "dbQte"), (QStringList{"3.00", "12.50"}));
    EXPECT_EQ(TextsOf(p, "dbUM"), (QStringList{"U", "KG"}));
    const auto row = rowsOf(p, "dRule0"); // one left rule per row
    ASSERT_EQ(row.size(), 4u);
    // The distance between the tops of two left rules is the height of the upper row: 22 for the
    // first article line, and below, row 3 minus row 2 measures the sub-total.
    EXPECT_DOUBLE_EQ(row[1]->rect.top() - row[0]->rect.top(), 22);
    EXPECT_DOUBLE_EQ(row[3]->rect.top() - row[2]->rect.top(), 30); // the sub-total row is 30 high
    EXPECT_EQ(TextOf(p, "lNB"), QStringLiteral("Merci de confirmer"));
    EXPECT_FALSE(Named(p, "lPage")); // a one-page order has no page footer
    // the column rules take the whole frame depth from each row, never decreased
    const auto rules = rowsOf(p, "dRule35");
    ASSERT_EQ(rules.size(), 4u);
    EXPECT_DOUBLE_EQ(rules[0]->rect.height(), 572);
    // The second row starts lower, yet its rule must still reach at least as far down as the first
    // one's, or the column line would stop short of the frame.
    EXPECT_GE(rules[1]->rect.bottom(), rules[0]->rect.bottom());
}

TEST_F(OrderLayoutTest, RowHeightAndFrameDepthFollowTheLineCount) {
    // The row height does not grow or shrink steadily with the line count: TfrmRptBC goes 22, 19,
    // 25 for 23, 26 and 30 lines, and its depth is 704 only for the middle case. TfrmRptDProf
    // keeps 23 and 722 for its three counts.
    struct Case {
        const char* layout;
        int lines, rowHeight;
        double depth;
    } cases[] = {{"TfrmRptBC", 23, 22, 572},     {"TfrmRptBC", 26, 19, 704},     {"TfrmRptBC", 30, 25, 572},
                 {"TfrmRptBC_Ref", 23, 22, 572}, {"TfrmRptBC_Ref", 26, 19, 704}, {"TfrmRptBC_Ref", 40, 22, 722},
                 {"TfrmRptDProf", 10, 23, 722},  {"TfrmRptDProf", 26, 23, 722},  {"TfrmRptDProf", 30, 23, 722}};
    qint64 id = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.layout) + " " + std::to_string(c.lines));
        // A fresh id for each case, since several cases add their order to the same table.
        ++id;
        // The request reads its header from FENT_DP, the order layouts from FENT_C; an order added
        // to the other table would not be found.
        addOrder(QLatin1String(c.layout) == QLatin1String("TfrmRptDProf") ? "FENT_DP" : "FENT_C", id, 40,
                 ArtLines(c.lines));
        auto frm = makeOrder(c.layout, id);
        ASSERT_TRUE(frm);
        frm->Report().onStart(); // the report start alone: row height and first frame depth
        EXPECT_EQ(frm->RowHeight(), c.rowHeight);
        // Read before Pages(), because printing moves the depth on: after a two-page document it
        // stands at 966.
        EXPECT_DOUBLE_EQ(frm->FrameDepth(), c.depth);
        const ReportPages pages = frm->Pages();
        const auto no = rowsOf(pages.pages[0], "dbNo");
        // Two numbered rows are needed on the first page to measure the printed pitch against
        // RowHeight().
        ASSERT_GE(no.size(), 2u);
        EXPECT_DOUBLE_EQ(no[1]->rect.top() - no[0]->rect.top(), c.rowHeight);
        // the first row's rules are as deep as the frame, or stop at the page's end
        const auto r = rowsOf(pages.pages[0], "dRule35");
        ASSERT_FALSE(r.empty());
        EXPECT_LE(r[0]->rect.height(), c.depth);
        // line numbers run on across pages
        EXPECT_EQ(NamedTexts(pages, "dbNo").size(), c.lines);
        // The last number equals the line count, for example 40 for the 40-line case, so numbering
        // neither restarts on a new page nor skips a line.
        EXPECT_EQ(NamedTexts(pages, "dbNo").last(), QString::number(c.lines));
    }
}

TEST_F(OrderLayoutTest, LaterPagesPrintTheFooterAndDeeperFrames) {
    addOrder("FENT_C", 1, 40, ArtLines(45));
    addOrder("FENT_DP", 2, 40, ArtLines(45));
    for (const char* layout : {"TfrmRptBC", "TfrmRptDProf"}) {
        SCOPED_TRACE(layout);
        auto frm = makeOrder(layout, QLatin1String(layout) == QLatin1String("TfrmRptBC") ? 1 : 2);
        const ReportPages pages = frm->Pages();
        ASSERT_EQ(pages.count(), 2);
        EXPECT_FALSE(Named(pages.pages[0], "lPage"));
        EXPECT_EQ(TextOf(pages.pages[1], "lPage"), QStringLiteral("2"));
        // After Pages() the depth is the one left by the last page, 966 for both layouts and
        // deeper than the first depths expected in RowHeightAndFrameDepthFollowTheLineCount.
        EXPECT_DOUBLE_EQ(frm->FrameDepth(), 966);
        // a second generation (a print from the preview) gives the same pages
        const ReportPages again = frm->Pages();
        // The same form object runs twice, so line numbers, page numbers and the first page's
        // missing footer must start afresh and not carry on from the first run. Only texts are
        // compared, not positions.
        EXPECT_EQ(again.allTexts(), pages.allTexts());
    }
}

TEST_F(OrderLayoutTest, QuantityFollowsTheIntegerSetting) {
    addOrder("FENT_C", 1, 40, {ArtLine(9001, "12.5")});
    for (auto [integer, text] : {std::pair{true, "12"}, std::pair{false, "12.50"}}) {
        // Set before the form is created and printed. With the setting on, 12.5 prints as 12 and
        // not 13; with it off, two decimals are kept.
        WC().PrintIntegerQty = integer;
        TfrmRptBC frm;
        frm.IdFact = 1;
        EXPECT_EQ(TextOf(frm.Pages().pages[0], "dbQte"), QString::fromLatin1(text)) << integer;
    }
}

TEST_F(OrderLayoutTest, ADeletedArticlePrintsItsCodeAndAnUnknownSupplierNoName) {
    // Neither supplier 99 nor article 9999 is on file, while the line does hold a designation of
    // its own.
    addOrder("FENT_C", 1, 99, {ArtLine(9999, "1", "Article disparu")});
    TfrmRptBC frm;
    frm.IdFact = 1;
    const Page p = frm.Pages().pages[0];
    EXPECT_EQ(TextOf(p, "dbCode"), QStringLiteral("9999"));
    // The line's "Article disparu" is not used as a fallback: without a catalogue entry the
    // designation is left out, and the code is what still identifies the article.
    EXPECT_FALSE(Named(p, "dbDesig"));
    EXPECT_FALSE(Named(p, "lNomFour"));
    EXPECT_FALSE(Named(p, "lAdrFour"));
}

TEST_F(OrderLayoutTest, ReferenceOrderPrintsReferencesInTheCodeColumn) {
    addOrder("FENT_C", 1, 40, {ArtLine(9001, "1"), PurchaseTextLine("Note"), ArtLine(9002, "2")});
    TfrmRptBC_Ref frm;
    frm.IdFact = 1;
    const Page p = frm.Pages().pages[0];
    EXPECT_TRUE(p.findText(QStringLiteral("Référence")));
    // The text line between the two articles leaves the code column empty, so two references are
    // found for three lines.
    EXPECT_EQ(TextsOf(p, "dbCode"), (QStringList{"HT-5L", "SUC-1"}));
}

TEST_F(OrderLayoutTest, PickUpOrderRepeatsDriverAndTruckAndPrintsTheStamp) {
    // The pick-up order's dbFormat column prints the article's REF, so the test gives it a
    // recognisable value and commits it before the layout reads.
    exec("UPDATE FART SET REF = '50 kg' WHERE ID_ART = 9001");
    conn().Commit();
    addOrder("FENT_C", 7, 40, {ArtLine(9001, "2.5"), PurchaseTextLine("Quai 3"), SubTotalLine(), ArtLine(9001, "4")},
             "", 3, "12345-116-09");
    WC().PrintVertLines = false; // the pick-up order prints its rules whatever the setting
    const QString stamp = TOrderLayout::StampFile();
    // A stamp file left from an earlier run would make the first half fail, which expects no
    // picture.
    QFile::remove(stamp);
    {
        TfrmRptBC_Osmerkande frm;
        frm.IdFact = 7;
        const Page p = frm.Pages().pages[0];
        EXPECT_EQ(TextOf(p, "vNo"), QStringLiteral("00007/2024"));
        EXPECT_EQ(TextOf(p, "vCodeClient"), QStringLiteral("C-118"));
        EXPECT_EQ(TextOf(p, "vDate"), QStringLiteral("20/03/2024"));
        // driver and truck on both article lines, none on the text line
        EXPECT_EQ(TextsOf(p, "dbNo"), (QStringList{"1", "2"}));
        EXPECT_EQ(TextsOf(p, "dbChauf"), (QStringList{"BENALI Karim", "BENALI Karim"}));
        EXPECT_EQ(TextsOf(p, "dbMatricule"), (QStringList{"12345-116-09", "12345-116-09"}));
        EXPECT_EQ(TextsOf(p, "dbFormat"), (QStringList{"50 kg", "50 kg"}));
        // Quantities drop trailing zeros here, 2.5 and 4, where TfrmRptBC would print two
        // decimals.
        EXPECT_EQ(TextsOf(p, "dbQte"), (QStringList{"2.5", "4"}));
        EXPECT_EQ(TextsOf(p, "dbDesig"), (QStringList{"Huile de table 5L", "Quai 3", "Huile de table 5L"}));
        const auto row = rowsOf(p, "dRule0");
        ASSERT_EQ(row.size(), 4u);
        EXPECT_DOUBLE_EQ(row[1]->rect.top() - row[0]->rect.top(), 24);
        EXPECT_DOUBLE_EQ(row[3]->rect.top() - row[2]->rect.top(), 30);
        // PrintVertLines is off at this point, so finding this rule shows that the setting is
        // ignored.
        EXPECT_FALSE(rowsOf(p, "dRule227").empty());
        EXPECT_DOUBLE_EQ(frm.FrameDepth(), 600);
        EXPECT_EQ(TextOf(p, "lVisa"), QStringLiteral("Visa du client"));
        EXPECT_FALSE(Named(p, "imgCachet")); // no file: no picture, no message
    }
    QImage img(40, 20, QImage::Format_RGB32);
    img.fill(Qt::blue);
    ASSERT_TRUE(img.save(stamp, "JPG"));
    // A new form, created once the stamp file exists. Only the picture's presence is checked, so a
    // plain blue image is enough.
    TfrmRptBC_Osmerkande frm;
    frm.IdFact = 7;
    EXPECT_TRUE(Named(frm.Pages().pages[0], "imgCachet"));
    // The stamp sits at a path shared with other runs of this layout, so it is removed again.
    QFile::remove(stamp);
}

// An order without a driver, or whose driver was deleted since, prints no
// driver's name (never the missing name's "????").
TEST_F(OrderLayoutTest, PickUpOrderWithoutItsDriverPrintsNone) {
    // Order 8 has driver id 0, meaning none; order 9 names driver 777, who is not on file. Both
    // keep a truck number.
    addOrder("FENT_C", 8, 40, {ArtLine(9001, "2")}, "", 0, "12345-116-09");
    addOrder("FENT_C", 9, 40, {ArtLine(9001, "2")}, "", 777, "12345-116-09");
    for (const qint64 id : {8, 9}) {
        TfrmRptBC_Osmerkande frm;
        frm.IdFact = id;
        const Page p = frm.Pages().pages[0];
        // Joining the texts accepts both outcomes, no dbChauf item at all or items with an empty
        // text.
        EXPECT_EQ(TextsOf(p, "dbChauf").join(QString()), QString()) << id;
        EXPECT_FALSE(p.findText(QStringLiteral("????"))) << id;
    }
}

TEST_F(OrderLayoutTest, RequestPrintsEmptyPriceBoxesOnArticleLinesOnly) {
    addOrder("FENT_DP", 3, 41, {ArtLine(9001, "1"), PurchaseTextLine("Texte"), SubTotalLine(), ArtLine(9002, "5")});
    TfrmRptDProf frm;
    frm.IdFact = 3;
    ASSERT_TRUE(frm.DocumentExists());
    const ReportPages pages = frm.Pages();
    const Page& p = pages.pages[0];
    EXPECT_EQ(pages.title, QStringLiteral("Demande de Profoma"));
    EXPECT_EQ(TextOf(p, "lTitre"), QStringLiteral("DEMANDE DE PROFORMA"));
    EXPECT_EQ(TextOf(p, "lNomFour"), QStringLiteral("ETS SANS REGISTRE"));
    EXPECT_TRUE(p.findText(QStringLiteral("Px Unit. TTC ")));
    // Four rows but only two article lines, hence two unit price boxes and two total boxes for the
    // supplier to fill in.
    EXPECT_EQ(rowsOf(p, "shpPU").size(), 2u);
    EXPECT_EQ(rowsOf(p, "shpTotal").size(), 2u);
    // the sub-total line of a request is an empty row of the normal height
    const auto row = rowsOf(p, "dRule0");
    ASSERT_EQ(row.size(), 4u);
    EXPECT_DOUBLE_EQ(row[3]->rect.top() - row[2]->rect.top(), 23);
    EXPECT_FALSE(Named(p, "lNB"));
}

TEST_F(OrderLayoutTest, EveryLayoutRendersToPdfFromTheCommandLine) {
    // Both documents take id 1, each in its own table, so the same command arguments suit the four
    // layouts.
    addOrder("FENT_C", 1, 40, {ArtLine(9001, "2")});
    addOrder("FENT_DP", 1, 40, {ArtLine(9002, "3")});
    QTemporaryDir dir;
    for (const char* layout : {"TfrmRptBC", "TfrmRptBC_Ref", "TfrmRptBC_Osmerkande", "TfrmRptDProf"}) {
        SCOPED_TRACE(layout);
        const QString file = dir.filePath(QString::fromLatin1(layout) + ".pdf");
        QString msg;
        ASSERT_EQ(RunPdfCommand({QString::fromLatin1(layout), "1", file}, &msg), 0) << msg.toStdString();
        EXPECT_TRUE(PdfText(file).contains(QStringLiteral("SARL FOURNISSEUR NORD")));
        const QString none = dir.filePath(QStringLiteral("none.pdf"));
        // Id 77 exists in neither table: the command must return 1, give a message and leave no
        // file behind.
        EXPECT_EQ(RunPdfCommand({QString::fromLatin1(layout), "77", none}, &msg), 1);
        EXPECT_FALSE(msg.isEmpty());
        EXPECT_FALSE(QFile::exists(none));
    }
}
