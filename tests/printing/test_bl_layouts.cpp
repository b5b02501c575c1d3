// The A4 delivery note: the totals question, line kinds, packs, serial numbers,
// the driver line, row heights, page breaks and the document tables it accepts.
#include <gtest/gtest.h>
#include "core/UStartup.h"
#include "platform/IniFile.h"
#include "printing/URptBL.h"
#include "support/TestEnv.h"
#include "test_bl_fixture.h"

using namespace report;

TEST_F(PapersDbTest, TotalsQuestionIsAskedOnceAndItsAnswerHoldsForEveryGeneration) {
    addNote(1, {Art("Huile", "2", "150"), SubTotal("Sous-total")}, "300", "57", "12");
    // The form keeps the answer it was given, so each answer needs a new form and a new script.
    // The script holds a single reply although Pages() runs twice: a second question would show up
    // in texts().
    for (int answer : {mrYes, mrNo}) {
        MsgBoxScript script({answer});
        TfrmRptBL frm;
        frm.IdFact = 1;
        const ReportPages first = frm.Pages();
        const ReportPages again = frm.Pages(); // a print from the preview
        ASSERT_EQ(script.texts(), QStringList{QStringLiteral("Voulez-vous imprimer les totaux ?")});
        EXPECT_EQ(first.allTexts(), again.allTexts());
        // The totals block closes the document, hence the last page. Answering no takes away the
        // price and amount columns too, not just the block.
        const Page& p = first.pages.back();
        const bool yes = answer == mrYes;
        EXPECT_EQ(Has(p, "cPU"), yes);
        EXPECT_EQ(Has(p, "dbTotal"), yes);
        EXPECT_EQ(Has(p, "vAPayer"), yes);
        EXPECT_EQ(Has(p, "shpTotal"), yes);
        EXPECT_EQ(Has(p, "dRule623"), yes); // the rule between price and amount
        // the oil tax prints whatever the answer
        EXPECT_EQ(TextOf(p, "vHuiles"), QStringLiteral("12.00"));
        // a sub-total keeps its caption without prices
        EXPECT_TRUE(p.findText(QStringLiteral("Sous-total")));
        // 300 net + 57 VAT + 12 oil tax = 369.00.
        if (yes) {
            EXPECT_EQ(TextOf(p, "vAPayer"), QStringLiteral("369.00"));
        }
    }
}

TEST_F(PapersDbTest, LineKindsPacksAndNumbering) {
    WC().UsePack = true;
    WC().PrintIntegerQty = false;
    // Art's default price is 100, so the sub-total expected below is 24 x 100 + 3 x 20 + 10 x 20 +
    // 10 x 30 = 2 960. The text and blank lines add nothing to it and take no number.
    addNote(1,
            {Art("Huile 5L", "24"), TextLine("Livraison du matin"), Blank(), Art("Sucre", "3", "20", 9002),
             Art("Sucre bis", "10", "20", 9002), Art("Farine", "10", "30", 9003), SubTotal("Sous-total")});
    TfrmRptBL frm;
    // Setting this before Pages() settles the totals question in advance, which is why no message
    // box is scripted here or in the tests below that do the same.
    frm.PrintTotals = true;
    frm.IdFact = 1;
    const Page p = frm.Pages().pages[0];
    // article lines only are numbered; the blank line prints an empty row
    EXPECT_EQ(AllNamed(frm.Pages(), "dbNo"), (QStringList{"1", "2", "3", "4"}));
    // COND 12, 4, 4 and 0 (counts as 1): QTE 24 -> 2x12, 3 < 4 -> "--", 10 -> 2.5x4, 10 -> 10x1
    EXPECT_EQ(AllNamed(frm.Pages(), "dbColis"), (QStringList{"2x12", "--", "2.5x4", "10x1"}));
    EXPECT_TRUE(p.findText(QStringLiteral("Livraison du matin")));
    // the sub-total sums the article lines above it
    EXPECT_EQ(AllNamed(frm.Pages(), "dbTotal").last(), QStringLiteral("2 960.00"));
    EXPECT_TRUE(Has(p, "dRule352"));
    WC().PrintVertLines = false;
    EXPECT_FALSE(Has(frm.Pages().pages[0], "dRule352"));
    // Vertical lines go back on before packs go off, so that the missing rule in the next check
    // can be put down to the pack column alone.
    WC().PrintVertLines = true;
    WC().UsePack = false;
    const Page noPack = frm.Pages().pages[0];
    EXPECT_FALSE(Has(noPack, "dRule352"));
    EXPECT_FALSE(Has(noPack, "dbColis"));
    // Without the pack column the designation has a width of 395; a change to the column layout
    // has to keep this figure in step.
    EXPECT_EQ(Named(noPack, "dbDesig")->rect.width(), 395);
}

TEST_F(PapersDbTest, RowHeightByLineCountAndNumbersContinueAcrossPages) {
    struct Case {
        // The height does not simply shrink as lines are added: 24 lines give 20, 29 give 25. The
        // counts cover a short note, two in between and one that runs over several pages.
        int lines, height;
    } cases[] = {{10, 22}, {24, 20}, {29, 25}, {75, 23}};
    for (const Case& c : cases) {
        // Each pass stores its note under id 1 again, so the header and lines of the previous pass
        // have to go first.
        SessionFixture::exec(QStringLiteral("DELETE FROM FDET_L"));
        SessionFixture::exec(QStringLiteral("DELETE FROM FENT_L"));
        conn().Commit();
        addNote(1, ArticleLines(c.lines));
        TfrmRptBL frm;
        frm.PrintTotals = true;
        frm.IdFact = 1;
        const ReportPages pages = frm.Pages();
        // Read after Pages(), when the form has loaded the note and knows its number of lines.
        EXPECT_EQ(frm.RowHeight(), c.height) << c.lines;
        const QStringList numbers = AllNamed(pages, "dbNo");
        // Stops the test here if numbers are missing, because last() must not be called on an
        // empty list.
        ASSERT_EQ(numbers.size(), c.lines);
        EXPECT_EQ(numbers.last(), QString::number(c.lines));
        if (c.lines == 75) {
            // Guards the access to pages[1] below.
            ASSERT_GT(pages.count(), 1);
            // continuation pages: the reference in the footer, no column header row
            EXPECT_EQ(TextOf(pages.pages[0], "lRef"), QStringLiteral("BL No : 000001/24  du 15/03/2024"));
            EXPECT_FALSE(Has(pages.pages[1], "cDesig"));
            EXPECT_FALSE(Has(pages.pages.back(), "lRef")); // the last page has no footer
        }
    }
}

TEST_F(PapersDbTest, InvoiceAsDeliveryNoteHasDriverAndSerialsANoteHasNeither) {
    WC().UseSerialNumbers = true;
    InvoiceHeader h;
    h.mtht = "250";
    // The first and third lines share article 9001. addSerial records a serial number by document
    // and article, without a line number, so both lines show the same list.
    addInvoice(1, h, {Art("Moteur", "1", "100"), Art("Sucre", "1", "50", 9002), Art("Moteur (2)", "1", "100")});
    setDriver(1);
    addSerial(1, 9001, QStringLiteral("SN-001"));
    addSerial(1, 9001, QStringLiteral("SN-002"));
    {
        TfrmRptBL frm;
        frm.PrintTotals = true;
        frm.IdFact = 1;
        // The form prints from FENT_L/FDET_L unless told otherwise, as the note at the end of this
        // test relies on; an invoice needs both names set.
        frm.HeaderTable = QStringLiteral("FENT");
        frm.DetailTable = QStringLiteral("FDET");
        frm.WithSerials = true;
        const ReportPages pages = frm.Pages();
        EXPECT_EQ(TextOf(pages.pages[0], "lChauffeur"), QStringLiteral("Chauffeur : Karim Belaid"));
        // the article sold twice lists all its serial numbers under both lines; the other has none
        const QStringList serials = AllNamed(pages, "lNoSerie");
        // Two lists for three lines: article 9002 has no serial number and gets no item at all,
        // not an empty one.
        ASSERT_EQ(serials.size(), 2);
        for (const QString& s : serials) {
            EXPECT_TRUE(s.contains(QStringLiteral("SN-001 - ")));
            EXPECT_TRUE(s.endsWith(QStringLiteral("SN-002 - ")));
        }
    }
    {
        // The setting UseSerialNumbers is still on here, so the setting by itself does not print
        // serial numbers: WithSerials has to be set on the form as well.
        TfrmRptBL frm; // without serials asked
        frm.PrintTotals = true;
        frm.IdFact = 1;
        frm.HeaderTable = QStringLiteral("FENT");
        frm.DetailTable = QStringLiteral("FDET");
        EXPECT_TRUE(AllNamed(frm.Pages(), "lNoSerie").isEmpty());
    }
    addNote(2, {Art("Huile")});
    TfrmRptBL note;
    note.PrintTotals = true;
    note.IdFact = 2;
    note.WithSerials = true;
    const Page p = note.Pages().pages[0];
    EXPECT_FALSE(Has(p, "lChauffeur"));
    EXPECT_FALSE(Has(p, "lNoSerie"));
    EXPECT_EQ(TextOf(p, "lCode"), QStringLiteral("CODE : 500"));
    EXPECT_EQ(TextOf(p, "lNom"), QStringLiteral("SARL CLIENT UN"));
}

TEST_F(PapersDbTest, DocumentWithoutLinesPrintsTitleFrameAndSummary) {
    // No lines still make one page with the title and the amount due, so a caller may rely on
    // pages[0] being there.
    addNote(1, {}, "0", "0");
    TfrmRptBL frm;
    frm.PrintTotals = true;
    frm.IdFact = 1;
    const ReportPages pages = frm.Pages();
    ASSERT_EQ(pages.count(), 1);
    EXPECT_TRUE(Has(pages.pages[0], "lTitre"));
    EXPECT_TRUE(Has(pages.pages[0], "vAPayer"));
    EXPECT_FALSE(Has(pages.pages[0], "dbNo"));
}

TEST_F(PapersDbTest, NumberSuffixInTheBoxAndPlainReferenceInTheFooter) {
    WC().DocNumberSuffix = QStringLiteral("A");
    // The reference is printed in the footer, which the last page lacks. Sixty lines make the note
    // long enough for page one to have a footer.
    addNote(123, ArticleLines(60));
    TfrmRptBL frm;
    frm.PrintTotals = true;
    frm.IdFact = 123;
    const ReportPages pages = frm.Pages();
    // The setting is put in front of the number with a dash, A-000123, while the footer shows the
    // bare number and the last two digits of the year.
    EXPECT_EQ(TextOf(pages.pages[0], "vNo"), QStringLiteral("A-000123"));
    EXPECT_EQ(TextOf(pages.pages[0], "lRef"), QStringLiteral("BL No : 000123/24  du 15/03/2024"));
}

TEST_F(PapersDbTest, OnlyTheDocumentTablePairsAreAccepted) {
    addNote(1, {Art("Huile")});
    struct Case {
        const char *h, *d;
        bool ok;
    } cases[] = {{"FENT_L", "FDET_L", true}, {"FENT", "FDET", true},      {"FENT", "FDET_L", false},
                 {"FCL", "FDET", false},     {"FENT_P", "FDET_P", false}, {"FENT_L; DROP", "FDET_L", false}};
    // A name that is valid in one pair is refused in a mixed one, as FENT with FDET_L shows. The
    // fields can be set to any text; it is Pages() that throws.
    for (const Case& c : cases) {
        TfrmRptBL frm;
        frm.PrintTotals = true;
        frm.IdFact = 1;
        frm.SetField(QStringLiteral("HeaderTable"), QString::fromLatin1(c.h));
        frm.SetField(QStringLiteral("DetailTable"), QString::fromLatin1(c.d));
        if (c.ok)
            EXPECT_NO_THROW(frm.Pages()) << c.h;
        else
            EXPECT_THROW(frm.Pages(), std::invalid_argument) << c.h;
    }
}

TEST_F(PapersDbTest, DiscountedInvoiceNoteAddsUp) {
    // line discount 10 % and a document discount of 10 %, stored as the invoice
    // editor stores them: the line prints its amount after its discount, the
    // total under it is that amount and the discount row the document's own
    InvoiceHeader h;
    // The line is 2 x 100 = 200, less 10 % = 180. The document's own 10 % takes 18 more, so the
    // stored discount is 20 + 18 = 38. VAT is 19 % of the remaining 162 = 30.78, and the amount
    // due 162 + 30.78 = 192.78.
    h.mtht = "200";
    h.mtremise = "38";
    h.mttva = "30.78";
    InvoiceLine l = Art("Huile", "2", "100");
    l.remise = "10";
    addInvoice(1, h, {l});
    TfrmRptBL frm;
    frm.PrintTotals = true;
    frm.IdFact = 1;
    frm.HeaderTable = QStringLiteral("FENT");
    frm.DetailTable = QStringLiteral("FDET");
    const Page p = frm.Pages().pages[0];
    EXPECT_EQ(TextOf(p, "dbTotal"), QStringLiteral("180.00"));
    EXPECT_EQ(TextOf(p, "vHT"), QStringLiteral("180.00"));
    // 18 and not the stored 38: the 20 taken off on the line is already out of the 180 above, and
    // showing it again would count it twice.
    EXPECT_EQ(TextOf(p, "vRemise"), QStringLiteral("-18.00"));
    EXPECT_EQ(TextOf(p, "vTVA"), QStringLiteral("30.78"));
    EXPECT_EQ(TextOf(p, "vAPayer"), QStringLiteral("192.78"));
}

TEST_F(PapersDbTest, NameAndCompanyFittingStopsAtSixPoints) {
    QString longName;
    // Makes 420 characters. The customer's name is cut to 300 of them, while the company text
    // further down takes the whole string.
    for (int i = 0; i < 30; ++i) longName += QStringLiteral("ETABLISSEMENT ");
    sql(QStringLiteral("UPDATE FCL SET NOM='%1', RC='', MF='', AI='' WHERE ID_CLIENT=500")
            .arg(longName.left(300).trimmed()));
    IniFile ini(DossierIniFile());
    QImage img(92, 80, QImage::Format_RGB32);
    img.fill(Qt::blue);
    // The image has to be on disk before the pages are built, as the LOGO entry holds just its
    // file name.
    ASSERT_TRUE(img.save(WC().DossierSettingsDir + "logo.png"));
    ini.WriteString("INFORMATIONS", "LOGO", QStringLiteral("logo.png"));
    WC().CompanyStatut = longName;
    addNote(1, {Art("Huile")});
    TfrmRptBL frm;
    frm.PrintTotals = true;
    frm.IdFact = 1;
    const Page p = frm.Pages().pages[0];
    // a name of 300 characters would need less than 6 points: it stops there
    EXPECT_EQ(Named(p, "lNom")->font.pointSizeF(), 6);
    EXPECT_EQ(Named(p, "lNom")->rect.height(), 75); // no registration numbers: the tall box
    EXPECT_EQ(Named(p, "lStatut")->font.pointSizeF(), 6);
    // a short name keeps 12 points
    sql(QStringLiteral("UPDATE FCL SET NOM='SARL COURT' WHERE ID_CLIENT=500"));
    // The same form is used again, so the customer's name is read and fitted anew at each
    // generation, unlike the answer to the totals question.
    EXPECT_EQ(Named(frm.Pages().pages[0], "lNom")->font.pointSizeF(), 12);
    ini.WriteString("INFORMATIONS", "LOGO", QString());
}
