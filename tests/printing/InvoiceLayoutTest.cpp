// The A4 sales invoice on real dossier databases, read through its page model.
#include <QComboBox>
#include <algorithm>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPrintDialog>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include "platform/Format.h"
#include "platform/IniFile.h"
#include "core/UStartup.h"
#include "printing/DocBlocks.h"
#include "printing/RptLayout.h"
#include "printing/UPreview.h"
#include "printing/URptFact.h"
#include "support/TestEnv.h"
#include "InvoiceTestUtil.h"
#include "support/PdfFiles.h"
#include "TextFit.h"

using namespace report;

namespace {
// Chooses the document and its pair of tables before laying it out. The form belongs to the
// caller, who can then ask it for its row height or for the pages again.
ReportPages printInvoice(TfrmRptFact& frm, qint64 id) {
    frm.IdFact = id;
    frm.HeaderTable = QStringLiteral("FENT");
    frm.DetailTable = QStringLiteral("FDET");
    return frm.Pages();
}

// top of an item relative to the summary band
double inSummary(const Page& p, const char* name) {
    const Item* top = p.findNamed(QStringLiteral("ruleSummary"));
    const Item* i = Named(p, name);
    // The answer is -1 when either item is missing, which lets a table of expected positions use
    // -1 for a row that must not print.
    return (top && i) ? i->rect.top() - top->rect.top() : -1;
}
} // namespace

TEST_F(InvoiceDbTest, InvoicePrintsEachLineKind) {
    // The first field is the kind of line: "1" an article, "2" a text, "5" a sub-total, and empty
    // a blank row. The next ones are designation, quantity, price, VAT rate and discount, then the
    // article's id.
    InvoiceLine art1{"1", "Huile de table 5L", "2", "150", "19", "10"};
    InvoiceLine art2{"1", "", "3", "20", "9", "0", 9002}; // empty designation: the catalogue's
    InvoiceLine text{"2", "Livraison du matin"};
    InvoiceLine sub{"5", "Sous-total"};
    InvoiceLine blank{"", ""};
    InvoiceLine art3{"1", "Article après sous-total", "1", "10"};
    InvoiceHeader h;
    // The lines come to 270 + 60 + 10 = 340. With the VAT of 56.70 the invoice ends at the 396.70
    // checked at the bottom of the page.
    h.mtht = "340";
    h.mttva = "56.70";
    addInvoice(1, h, {art1, art2, text, sub, blank, art3});
    TfrmRptFact frm;
    ReportPages pages = printInvoice(frm, 1);
    ASSERT_EQ(pages.count(), 1);
    const Page& p = pages.pages[0];
    EXPECT_EQ(pages.title, QStringLiteral("Facture de vente"));
    EXPECT_EQ(TextOf(p, "lTitre"), QStringLiteral("F A C T U R E"));
    EXPECT_EQ(TextOf(p, "vNo"), QStringLiteral("000123/24"));
    EXPECT_EQ(TextOf(p, "vDate"), QStringLiteral("15/03/2024"));
    EXPECT_EQ(TextOf(p, "lNom"), QStringLiteral("SARL CLIENT UN"));
    EXPECT_EQ(TextOf(p, "lAdrClient"), QStringLiteral("5 avenue de l'ALN BLIDA"));
    EXPECT_EQ(TextOf(p, "vRC"), QStringLiteral("09/00-1234567B11"));
    EXPECT_FALSE(Named(p, "capNIS")); // empty: neither caption nor value
    EXPECT_FALSE(Named(p, "vNIS"));

    auto numbers = p.allNamed(QStringLiteral("dbNo"));
    ASSERT_EQ(numbers.size(), 3u); // article lines only
    EXPECT_EQ(numbers[2]->text, QStringLiteral("3"));
    auto desig = p.allNamed(QStringLiteral("dbDesig"));
    // Three articles, the text and the sub-total have a designation; the blank line has none.
    ASSERT_EQ(desig.size(), 5u);
    EXPECT_EQ(desig[0]->text, QStringLiteral("Huile de table 5L"));
    EXPECT_EQ(desig[0]->font.pointSizeF(), 9);
    EXPECT_EQ(desig[1]->text, QStringLiteral("Sucre 1kg"));
    EXPECT_EQ(desig[2]->text, QStringLiteral("Livraison du matin"));
    EXPECT_TRUE(desig[2]->font.bold());
    EXPECT_EQ(desig[3]->text, QStringLiteral("Sous-total"));
    EXPECT_TRUE(desig[3]->font.bold() && desig[3]->font.underline());
    EXPECT_TRUE(desig[3]->align & Qt::AlignRight);
    auto totals = p.allNamed(QStringLiteral("dbTotal"));
    // Three articles and the sub-total carry an amount, the text and the blank line do not.
    ASSERT_EQ(totals.size(), 4u);
    EXPECT_EQ(totals[0]->text, QStringLiteral("270.00")); // 150 - 10 % = 135 x 2
    EXPECT_EQ(totals[1]->text, QStringLiteral("60.00"));
    // The sub-total is 270.00 + 60.00; the article after it is not included.
    EXPECT_EQ(totals[2]->text, QStringLiteral("330.00")); // sub-total: the printed amounts above it
    auto rems = p.allNamed(QStringLiteral("dbRem"));
    EXPECT_EQ(rems[0]->text, QStringLiteral("10.00"));
    // A line without discount prints a dash, not 0.00.
    EXPECT_EQ(rems[1]->text, QStringLiteral("-"));
    // row heights: 22 for six lines, 30 for the sub-total, blank line an empty row
    auto rules = p.allNamed(QStringLiteral("dRule0"));
    // One rule per row, the blank line included, so an index here is the row's place in the
    // invoice.
    ASSERT_EQ(rules.size(), 6u);
    EXPECT_NEAR(rules[1]->rect.top() - rules[0]->rect.top(), 22, 0.01);
    // Row 3 is the sub-total: the distance from its top to that of row 4 is its height of 30.
    EXPECT_NEAR(rules[4]->rect.top() - rules[3]->rect.top(), 30, 0.01);
    EXPECT_NEAR(rules[5]->rect.top() - rules[4]->rect.top(), 22, 0.01);
    // frame fill: the rules of every row end at the same place (or at the summary)
    EXPECT_NEAR(rules[0]->rect.bottom(), rules[5]->rect.bottom(), 0.01);
    // the one-page invoice has neither page header nor footer
    EXPECT_FALSE(p.findText(QStringLiteral("Report  : ")));
    EXPECT_FALSE(p.findText(QStringLiteral("A reporter  : ")));
    EXPECT_EQ(TextOf(p, "vAPayer"), QStringLiteral("396.70"));
    // The words are compared with those of the amount in figures, so the two cannot differ on
    // paper.
    EXPECT_EQ(TextOf(p, "lLettres"), AmountInWords(Money::fromString("396.70")));
}

TEST_F(InvoiceDbTest, CreditNoteAndPaymentModes) {
    struct Case {
        int avoir, mp;
        const char* title;
        const char* noCaption;
        const char* mode;
        bool reference;
    } cases[] = {
        {1, 0, "F A C T U R E", "N°", "Espèce", false},
        {1, 1, "F A C T U R E", "N°", "Chèque", true},
        {1, 2, "F A C T U R E", "N°", "Terme", false},
        {1, 3, "F A C T U R E", "N°", "Virement", true},
        {1, 4, "F A C T U R E", "N°", "Versement", false},
        {1, 7, "F A C T U R E", "N°", "??????", false},
        {-1, 0, "FACTURE D'AVOIR", "Avoir N° :", "Espèce", false},
    };
    // The id is raised before each insert, so the cases are invoices 11 to 17 in the same
    // database.
    qint64 id = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mp);
        InvoiceHeader h;
        h.avoir = c.avoir;
        h.mp = c.mp;
        // Bank and cheque number are filled in for every case, so it is the payment mode alone
        // that decides whether the reference prints.
        h.bnq = "BNA";
        h.chq = "1234567";
        h.mtht = "100";
        addInvoice(++id, h, ArticleLines(1));
        TfrmRptFact frm;
        const Page p = printInvoice(frm, id).pages[0];
        EXPECT_EQ(TextOf(p, "lTitre"), QString::fromUtf8(c.title));
        EXPECT_EQ(TextOf(p, "lNo"), QString::fromUtf8(c.noCaption));
        // A mode outside the known ones prints question marks rather than an empty box.
        EXPECT_EQ(TextOf(p, "vReglement"), QString::fromUtf8(c.mode));
        // The reference is expected for modes 1 and 3, cheque and transfer.
        EXPECT_EQ(Named(p, "lRefPaiement") != nullptr, c.reference);
        if (c.reference) {
            EXPECT_EQ(TextOf(p, "lRefPaiement"), QStringLiteral("BNA  -  N° : 1234567"));
        }
    }
}

TEST_F(InvoiceDbTest, MissingCustomerPrintsQuestionMarksOnly) {
    InvoiceHeader h;
    // A customer number that the test database does not hold; the invoice must print all the same.
    h.client = 777;
    addInvoice(1, h, ArticleLines(1));
    TfrmRptFact frm;
    const Page p = printInvoice(frm, 1).pages[0];
    EXPECT_EQ(TextOf(p, "lNom"), QStringLiteral("???"));
    // Captions go along with their values: an address or registration number that is not known
    // leaves no caption alone on the page.
    for (const char* n : {"lAdrClient", "lActClient", "capRC", "capMF", "capAI", "capNIS"})
        EXPECT_FALSE(Named(p, n)) << n;
}

TEST_F(InvoiceDbTest, RowHeightFollowsTheLineCount) {
    // Up to 28 lines the rows shrink as lines are added, and at the last count of each step they
    // fill much the same height: 23 x 22 = 506, 25 x 20 = 500, 27 x 19 = 513, 28 x 18 = 504. At 29
    // lines the height jumps back to 25 and a new series starts; another jump comes at 75.
    const std::pair<int, int> cases[] = {{1, 22},  {23, 22}, {24, 20}, {25, 20}, {26, 19}, {27, 19},
                                         {28, 18}, {29, 25}, {30, 25}, {31, 23}, {32, 23}, {33, 23},
                                         {35, 23}, {36, 22}, {69, 21}, {71, 20}, {74, 20}, {75, 23}};
    for (auto [n, h] : cases) EXPECT_EQ(InvoiceRowHeight(n), h) << n;
    addInvoice(1, InvoiceHeader(), ArticleLines(24));
    TfrmRptFact frm;
    // The row height is worked out while the pages are generated, so it is read after this call.
    printInvoice(frm, 1);
    // Ties the table above to a real invoice: 24 lines must give the 20 that the function returns
    // for 24.
    EXPECT_EQ(frm.RowHeight(), 20);
}

TEST_F(InvoiceDbTest, CarryForwardOnSeveralPagesAndLastPageWithoutFooter) {
    std::vector<InvoiceLine> lines = ArticleLines(80);
    lines[0].remise = "50"; // the running sum is of the printed amounts, net of line discounts: 50 + 79 x 100
    InvoiceHeader h;
    h.mtht = "8000";
    h.mtremise = "50";
    addInvoice(1, h, lines);
    TfrmRptFact frm;
    ReportPages pages = printInvoice(frm, 1);
    // The 80 lines split as 31 + 45 + 4, the last four sharing page 3 with the summary.
    ASSERT_EQ(pages.count(), 3);
    // page 1: 31 rows of 22 (40 lines: no, 80 lines -> row height 22)
    const int onPage1 = int(pages.pages[0].allNamed(QStringLiteral("dbNo")).size());
    const int onPage2 = int(pages.pages[1].allNamed(QStringLiteral("dbNo")).size());
    EXPECT_EQ(onPage1, 31);
    EXPECT_EQ(onPage2, 45);
    // The discounted first line counts 50 and each of the others 100: 50 + 30 x 100 = 3050 after
    // page 1, and 50 + 75 x 100 = 7550 after page 2.
    const QString carry1 = FormatAmount(1, Money(50 + (onPage1 - 1) * 100), 2);
    const QString carry2 = FormatAmount(1, Money(50 + (onPage1 + onPage2 - 1) * 100), 2);
    EXPECT_EQ(TextOf(pages.pages[0], "exReporter"), carry1);
    EXPECT_TRUE(pages.pages[0].findText(QStringLiteral("A reporter  : ")));
    // The first page has nothing brought forward, so it shows the amount carried out at its foot
    // but none at its head.
    EXPECT_FALSE(Named(pages.pages[0], "exReport"));
    // What one page carries out is what the next one brings in; the two figures must be the same
    // text.
    EXPECT_EQ(TextOf(pages.pages[1], "exReport"), carry1);
    EXPECT_EQ(TextOf(pages.pages[1], "exReporter"), carry2);
    EXPECT_EQ(TextOf(pages.pages[2], "exReport"), carry2);
    EXPECT_EQ(TextOf(pages.pages[1], "lHeaderRef"), QStringLiteral("Fact. no : 000123/24  du 15/03/2024"));
    // the last page carries the summary and no footer
    EXPECT_FALSE(Named(pages.pages[2], "exReporter"));
    EXPECT_FALSE(Named(pages.pages[2], "lPage"));
    EXPECT_TRUE(Named(pages.pages[2], "vAPayer"));
    EXPECT_EQ(TextOf(pages.pages[0], "lPage"), QStringLiteral("1"));
    // line numbers run across pages
    EXPECT_EQ(pages.pages[2].allNamed(QStringLiteral("dbNo")).back()->text, QStringLiteral("80"));
    // a second generation (print, export) gives the same pages
    EXPECT_EQ(frm.Pages().allTexts(), pages.allTexts());
    // the frame stops at the summary on the last page
    const double summaryTop = Named(pages.pages[2], "ruleSummary")->rect.top();
    // Rules are drawn from row to frame bottom, so one that ran too far would cross the totals.
    for (const Item* r : pages.pages[2].allNamed(QStringLiteral("dRule0")))
        EXPECT_LE(r->rect.bottom(), summaryTop + 0.01);
}

// Designations as long as their column holds: each wraps in its column, its
// row grows, the pages still break above the footer and carry the running sum
// of what they print, and the summary is that of the whole invoice.
TEST_F(InvoiceDbTest, LongDesignationsWrapAndThePagesStillBreakAndCarry) {
    // Far wider than the column, so it needs several lines of print at any usual type size.
    const QString longest = QStringLiteral(
        "HUILE DE TABLE RAFFINEE BIDON 5 LITRES CARTON DE 4 - QUALITE SUPERIEURE POUR FRITURE ET ASSAISONNEMENT - "
        "CONDITIONNEE EN ALGERIE - A CONSERVER A L'ABRI DE LA LUMIERE ET DE LA CHALEUR - LOT 2026/12 DLC");
    // All the amounts stay at 100 per line; only the height of the rows changes, and with it the
    // place of the page breaks.
    std::vector<InvoiceLine> lines = ArticleLines(30);
    for (InvoiceLine& l : lines) l.desig = longest;
    InvoiceHeader h;
    h.mtht = "3000";
    addInvoice(1, h, lines);
    TfrmRptFact frm;
    const ReportPages pages = printInvoice(frm, 1);
    ASSERT_GE(pages.count(), 2); // 30 rows of four lines do not hold on one page
    // The two checks list what they object to, one entry per text, and the list becomes the
    // failure message.
    EXPECT_TRUE(TextMisfits(pages).isEmpty()) << TextMisfits(pages).join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(TextOverlaps(pages).isEmpty()) << TextOverlaps(pages).join(QLatin1Char('\n')).toStdString();
    int printed = 0;
    for (int n = 0; n < pages.count(); ++n) {
        const Page& p = pages.pages[n];
        const auto desigs = p.allNamed(QStringLiteral("dbDesig"));
        printed += int(desigs.size());
        for (const Item* d : desigs) {
            EXPECT_EQ(d->text, longest); // whole, at its designed size
            EXPECT_TRUE(d->wrap);
            // The short designations of the first test print in 9 points, these in 8: wrapping
            // comes with a smaller size but the text is not shrunk any further to fit.
            EXPECT_EQ(d->font.pointSizeF(), 8);
        }
        // every row above the page's foot (its footer, or the summary on the last page)
        const Item* foot = n + 1 < pages.count() ? Named(p, "ruleTop") : Named(p, "ruleSummary");
        // Asserted because the rectangle is read on the next line; a page without its foot would
        // otherwise dereference null.
        ASSERT_TRUE(foot) << n;
        for (const Item* d : desigs) EXPECT_LE(d->rect.bottom(), foot->rect.top() + 0.01) << n;
        if (n + 1 < pages.count()) { // the page carries 100 per row it printed
            // The counter runs over all pages so far: after a page ending with row 12, for
            // instance, the carry would be 1200.
            EXPECT_EQ(TextOf(p, "exReporter"), FormatAmount(1, Money(100 * printed), 2)) << n;
        }
    }
    // Counted across the pages, so a row lost or printed twice at a page break shows up here.
    EXPECT_EQ(printed, 30);
    EXPECT_EQ(pages.pages.back().allNamed(QStringLiteral("dbNo")).back()->text, QStringLiteral("30"));
    EXPECT_TRUE(Named(pages.pages.back(), "vAPayer"));
    EXPECT_EQ(frm.Pages().allTexts(), pages.allTexts()); // the same pages again
}

TEST_F(InvoiceDbTest, VatBreakdownSortedWithTheDocumentDiscount) {
    // Lines are gathered by rate: 2 x 100 and 100 less 10 % make 290 at 19 %, and 50 is at 9 %.
    // Together they are the 340 of the header.
    InvoiceLine a{"1", "A", "2", "100", "19"};
    InvoiceLine b{"1", "B", "1", "50", "9", "0", 9002};
    InvoiceLine c{"1", "C", "1", "100", "19", "10"};
    InvoiceHeader h;
    // The document discount of 10 % is taken from each rate's base in proportion: 5 from the 50
    // and 29 from the 290, together the 34 of mtremise.
    h.remise = "10";
    h.mtht = "340";
    h.mtremise = "34";
    h.mttva = "56.16";
    addInvoice(1, h, {a, b, c});
    TfrmRptFact frm;
    const Page p = printInvoice(frm, 1).pages[0];
    // 9 % first: base 50 - 5 = 45, VAT 4.05; 19 %: base 290 - 29 = 261, VAT 49.59
    EXPECT_EQ(TextOf(p, "vVat1_0"), QStringLiteral("45.00"));
    EXPECT_EQ(TextOf(p, "vVat1_1"), QStringLiteral("9.00"));
    EXPECT_EQ(TextOf(p, "vVat1_2"), QStringLiteral("4.05"));
    EXPECT_EQ(TextOf(p, "vVat2_0"), QStringLiteral("261.00"));
    EXPECT_EQ(TextOf(p, "vVat2_1"), QStringLiteral("19.00"));
    EXPECT_EQ(TextOf(p, "vVat2_2"), QStringLiteral("49.59"));
    // Two rates fill two rows; a row without a rate prints neither its figures nor its frame.
    EXPECT_FALSE(Named(p, "vVat3_0"));
    EXPECT_FALSE(Named(p, "shpVat3_0"));
    EXPECT_TRUE(Named(p, "lVatH0")); // header cells always
}

TEST_F(InvoiceDbTest, SummaryRowsWithAndWithoutDiscountOilTaxAndStamp) {
    struct Case {
        const char* mtremise;
        const char* mttmb;
        const char* txHuile;
        // Positions are measured from the top of the summary band, and -1 marks a row that must be
        // absent. Rows that do print push the total down: from 113 without options to 138 with
        // discount, oil tax and stamp together.
        double ht, tva, huiles, timbre, total;
        const char* toPay;
    } cases[] = {
        {"0", "0", "0", 16, 36, -1, -1, 113, "119.00"},      {"10", "0", "0", 11, 75, -1, -1, 113, "109.00"},
        {"-10", "0", "0", 11, 75, -1, -1, 113, "129.00"}, // a credit note's negative discount still prints
        {"0", "1.50", "0", 16, 36, -1, 107, 132, "120.50"},  {"0", "0", "2", 16, 36, 55, -1, 132, "121.00"},
        {"10", "1.50", "2", 11, 75, 94, 113, 138, "112.50"}, {"0", "1.50", "2", 16, 36, 55, 107, 132, "122.50"},
    };
    qint64 id = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.mtremise) + " " + c.mttmb + " " + c.txHuile);
        // One article at 100 with 19 of VAT. Its last field is the oil tax per unit, so a quantity
        // of 1 adds exactly that tax to the total.
        InvoiceLine l{"1", "Huile", "1", "100", "19", "0", 9001, QString::fromLatin1(c.txHuile)};
        InvoiceHeader h;
        h.mtht = "100";
        h.mttva = "19";
        h.mtremise = QString::fromLatin1(c.mtremise);
        h.mttmb = QString::fromLatin1(c.mttmb);
        addInvoice(++id, h, {l});
        TfrmRptFact frm;
        // With all three options the amount to pay is 100 - 10 + 19 + 1.50 + 2 = 112.50.
        const Page p = printInvoice(frm, id).pages[0];
        EXPECT_NEAR(inSummary(p, "lHT"), c.ht, 0.01);
        EXPECT_NEAR(inSummary(p, "lTVA"), c.tva, 0.01);
        EXPECT_NEAR(inSummary(p, "lHuiles"), c.huiles, 0.01);
        EXPECT_NEAR(inSummary(p, "lTimbre"), c.timbre, 0.01);
        EXPECT_NEAR(inSummary(p, "vAPayer"), c.total, 0.01);
        // The frame of the total begins 5 units above its figure and must follow it down in all
        // the cases.
        EXPECT_NEAR(inSummary(p, "shpTotal"), c.total - 5, 0.01);
        // The test is for a discount other than zero, not for a positive one, which is why the -10
        // case expects the row.
        EXPECT_EQ(Named(p, "lRemise") != nullptr, QString::fromLatin1(c.mtremise) != QLatin1String("0"));
        EXPECT_EQ(TextOf(p, "vAPayer"), QString::fromLatin1(c.toPay));
        if (Named(p, "vRemise")) {
            // The discount is printed with its sign turned: 10 shows as a deduction, and -10 as an
            // addition.
            EXPECT_EQ(TextOf(p, "vRemise"), FormatAmount(1, -Money::fromString(c.mtremise), 2));
        }
    }
}

TEST_F(InvoiceDbTest, PacksWholeQuantitiesAndDueDates) {
    // These settings are shared by all the forms that read the context; the second half of the
    // test switches them off again.
    WC().UsePack = true;
    WC().PrintIntegerQty = true;
    InvoiceLine a{"1", "Huile", "30", "10"};
    InvoiceLine b{"1", "Huile", "6", "10"};
    InvoiceLine c{"1", "Huile", "2.75", "10"};
    InvoiceHeader h;
    // The delay in days and the due date further down are two ways of giving the same term, each
    // with its own caption.
    h.delai = 30;
    addInvoice(1, h, {a, b, c});
    TfrmRptFact frm;
    Page p = printInvoice(frm, 1).pages[0];
    auto packs = p.allNamed(QStringLiteral("dbColis"));
    ASSERT_EQ(packs.size(), 3u);
    // 30 units in packs of 12 are 2.5 packs. Below one pack, as with 6 units, dashes are printed
    // instead of a fraction.
    EXPECT_EQ(packs[0]->text, QStringLiteral("2.5x12"));
    EXPECT_EQ(packs[1]->text, QStringLiteral("--"));
    // Whole quantities are cut, not rounded: 2.75 prints as 2.
    EXPECT_EQ(p.allNamed(QStringLiteral("dbQte"))[2]->text, QStringLiteral("2"));
    EXPECT_TRUE(Named(p, "cColis"));
    // The designation column has a width of 308 when the packs column stands beside it.
    EXPECT_NEAR(Named(p, "dbDesig")->rect.width(), 308, 0.01);
    EXPECT_EQ(TextOf(p, "lEcheance"), QStringLiteral("Délai de paiement"));
    EXPECT_EQ(TextOf(p, "vEcheance"), QStringLiteral("30 jours"));
    // The weight uses the quantities as stored, 30 + 6 + 2.75 = 38.75; with the printed 2 in place
    // of 2.75 it would be 95.
    EXPECT_EQ(TextOf(p, "vPoids"), QStringLiteral("96.87KG")); // 38.75 x 2.5 = 96.875, cut

    WC().UsePack = false;
    WC().PrintIntegerQty = false;
    InvoiceHeader h2;
    h2.dateEch = QDate(2024, 4, 30);
    addInvoice(2, h2, {c});
    TfrmRptFact frm2;
    // Assigning a new page ends the life of the items that packs points to, so packs must not be
    // used from here on.
    p = printInvoice(frm2, 2).pages[0];
    EXPECT_FALSE(Named(p, "dbColis"));
    EXPECT_FALSE(Named(p, "cColis"));
    // With whole quantities switched off the same line prints its decimals.
    EXPECT_EQ(TextOf(p, "dbQte"), QStringLiteral("2.75"));
    EXPECT_EQ(TextOf(p, "vEcheance"), QStringLiteral("30/04/2024"));
    EXPECT_EQ(TextOf(p, "lEcheance"), QStringLiteral("Date d'Echeance"));
}

TEST_F(InvoiceDbTest, LogoMissingOrPresent) {
    addInvoice(1, InvoiceHeader(), ArticleLines(1));
    // The logo's name is a setting of the dossier's ini file, read when an invoice is laid out; a
    // new form is therefore made after each change.
    IniFile ini(DossierIniFile());
    // No name at all and the name of a file that does not exist must both give an invoice without
    // a picture, not an error.
    for (const char* logo : {"", "absent.png"}) {
        ini.WriteString("INFORMATIONS", "LOGO", QString::fromLatin1(logo));
        TfrmRptFact frm;
        const Page p = printInvoice(frm, 1).pages[0];
        EXPECT_FALSE(Named(p, "imgLogo"));
        // Without a logo the company's name has the full 713 units.
        EXPECT_NEAR(Named(p, "lStatut")->rect.width(), 713, 0.01);
        EXPECT_EQ(Named(p, "lStatut")->font.pointSizeF(), 18);
    }
    QImage img(92, 80, QImage::Format_RGB32);
    img.fill(Qt::blue);
    // Saved directly in the dossier's settings folder. The image must be there before the invoice
    // is laid out.
    ASSERT_TRUE(img.save(WC().DossierSettingsDir + "logo.png"));
    // The folders in this setting lead elsewhere, yet the logo is found, because just logo.png is
    // looked up in the settings folder.
    ini.WriteString("INFORMATIONS", "LOGO", QStringLiteral("..\\..\\elsewhere\\logo.png")); // base name only
    WC().CompanyStatut = QStringLiteral("SOCIETE DE DISTRIBUTION DES PRODUITS ALIMENTAIRES DU CENTRE");
    TfrmRptFact frm;
    const Page p = printInvoice(frm, 1).pages[0];
    ASSERT_TRUE(Named(p, "imgLogo"));
    const Item* name = Named(p, "lStatut");
    // The logo takes 88 units from the name: 713 - 88 = 625.
    EXPECT_NEAR(name->rect.width(), 625, 0.01);
    // A name too long for the narrower box is set in smaller type until it fits, starting from the
    // usual 18 points.
    EXPECT_LT(name->font.pointSizeF(), 18);
    EXPECT_LE(ReportTextWidth(name->font, name->text), 625);
    // The setting lives in a file, not in an object of this test, so it is emptied again by hand.
    ini.WriteString("INFORMATIONS", "LOGO", QString());
}

TEST_F(InvoiceDbTest, PlainInvoiceIgnoresTheNumberSuffix) {
    // The standard invoice prints NOFACT/YY, in its box and in the header of
    // the following pages, whatever suffix the dossier sets.
    WC().DocNumberSuffix = QStringLiteral("A");
    // Forty lines make a second page, the place where the header reference is printed.
    addInvoice(1, InvoiceHeader(), ArticleLines(40));
    TfrmRptFact frm;
    const ReportPages pages = printInvoice(frm, 1);
    ASSERT_GE(pages.count(), 2);
    EXPECT_EQ(TextOf(pages.pages[0], "vNo"), QStringLiteral("000123/24"));
    EXPECT_TRUE(TextOf(pages.pages[1], "lHeaderRef").startsWith(QStringLiteral("Fact. no : 000123/24  du ")));
    // Looks at every text of every page, so the suffixed number cannot turn up in some other item
    // either.
    for (const QString& t : pages.allTexts()) EXPECT_FALSE(t.contains(QStringLiteral("A-000123"))) << t.toStdString();
}

TEST_F(InvoiceDbTest, UnknownDocumentTablesAreRefused) {
    addInvoice(1, InvoiceHeader(), ArticleLines(1));
    TfrmRptFact frm;
    frm.IdFact = 1;
    // A table name cannot be bound as a query parameter the way a value can, so a name outside the
    // known document tables raises an exception.
    frm.HeaderTable = QStringLiteral("FENT; DELETE FROM FCL");
    EXPECT_THROW(frm.Pages(), std::invalid_argument);
    frm.HeaderTable = QStringLiteral("FENT");
    // Each name is valid by itself; what is refused is lines taken from another set of tables than
    // their header.
    frm.DetailTable = QStringLiteral("FDET_XT"); // the pair must match
    EXPECT_THROW(frm.Pages(), std::invalid_argument);
}

TEST_F(InvoiceDbTest, PdfCommandWritesTheInvoiceOrSaysWhyNot) {
    InvoiceHeader h;
    h.mtht = "300";
    h.mttva = "57";
    addInvoice(1, h, ArticleLines(3));
    QTemporaryDir dir;
    const QString file = dir.filePath("facture.pdf");
    QString msg;
    // The arguments are the layout, the document's id and the file to write, then optional
    // field=value settings. The result is 0 on success; otherwise it is 1 and the message says
    // why.
    EXPECT_EQ(RunPdfCommand({"TfrmRptFact", "1", file}, &msg), 0) << msg.toStdString();
    ASSERT_TRUE(QFile::exists(file));
    const QString text = PdfText(file);
    EXPECT_TRUE(QString(text).remove(QLatin1Char(' ')).contains(QStringLiteral("FACTURE"))); // spaced letters
    EXPECT_TRUE(text.contains(QStringLiteral("SARL CLIENT UN")));
    EXPECT_TRUE(text.contains(QStringLiteral("Total à payer :")));
    // The total is 300 + 57, read from the text of the finished file and not from the page model.
    EXPECT_TRUE(text.contains(QStringLiteral("357.00")));

    struct Case {
        QStringList args;
        const char* message;
    } cases[] = {
        {{"TfrmRptInconnu", "1", dir.filePath("a.pdf")}, "État inconnu : TfrmRptInconnu"},
        {{"TfrmRptFact", "999", dir.filePath("b.pdf")}, "Document introuvable : TfrmRptFact n° 999"},
        {{"TfrmRptFact", "x1", dir.filePath("c.pdf")}, "Identifiant incorrect : x1"},
        {{"TfrmRptFact", "1", dir.filePath("d.pdf"), "Couleur=rouge"}, "Champ inconnu pour TfrmRptFact : Couleur"},
        {{"TfrmRptFact", "1", dir.filePath("e.pdf"), "HeaderTable=FCL"},
         "Erreur : Tables de document inconnues : FCL / FDET"},
    };
    // One case for each way to fail: unknown layout, missing document, id that is not a number,
    // unknown field, and a table name the form refuses. The last raises an exception when the form
    // is used directly; here it comes back as a message.
    for (const Case& c : cases) {
        EXPECT_EQ(RunPdfCommand(c.args, &msg), 1);
        EXPECT_EQ(msg, QString::fromUtf8(c.message));
        // The third argument is the target path: a command that fails must not leave a file there.
        // Each case has its own name, so one cannot hide another's.
        EXPECT_FALSE(QFile::exists(c.args[2]));
    }
    // The tables may also be spelled out; the first command left them to the form's defaults.
    EXPECT_EQ(RunPdfCommand({"TfrmRptFact", "1", dir.filePath("xt.pdf"), "HeaderTable=FENT", "DetailTable=FDET"}, &msg),
              0);
    EXPECT_TRUE(RegisteredLayouts().contains(QStringLiteral("TfrmRptDyn_List")));
}

TEST_F(InvoiceDbTest, MultiPageInvoicePdfHasEveryPage) {
    // With 31 and 45 rows on the first two pages, 14 are left for the third.
    std::vector<InvoiceLine> lines = ArticleLines(90); // rows 22 high: 31 + 45 + the rest with the summary
    // A text line and a sub-total take up rows like the articles, so they count in the page breaks
    // although they are not articles.
    lines[3] = InvoiceLine{"2", "Commande du 12/03/2024"};
    lines[10] = InvoiceLine{"5", "Sous-total"};
    lines[20].desig = QStringLiteral("Huile de tournesol raffinée en bouteille PET de cinq litres, carton de quatre");
    InvoiceHeader h;
    h.mp = 1;
    h.bnq = "CPA";
    h.chq = "0045123";
    h.mtht = "6800";
    h.mttva = "1292";
    h.mtremise = "68";
    h.remise = "1";
    h.mttmb = "81";
    h.nb = "Livraison franco magasin";
    addInvoice(1, h, lines);
    WC().CompanyCapital = QStringLiteral("Capital social : 1 000 000,00 DA");
    WC().CompanyPhone = QStringLiteral("025 41 22 33");
    WC().CompanyFax = QStringLiteral("025 41 22 34");
    WC().CompanyRC = QStringLiteral("R.C : 09/00-0012345B05");
    WC().CompanyMF = QStringLiteral("M.F : 000509001234567");
    TfrmRptFact frm;
    // Only the id is set: the tables are the form's default pair.
    frm.IdFact = 1;
    QTemporaryDir dir;
    const QString file = dir.filePath("facture.pdf");
    ASSERT_TRUE(frm.WritePdf(file));
    EXPECT_EQ(PdfPageCount(file), 3);
    const QString text = PdfText(file);
    // Three pages have two passages from one to the next: carried out on pages 1 and 2, brought
    // forward on pages 2 and 3.
    EXPECT_EQ(text.count(QStringLiteral("A reporter")), 2);
    // Text extraction may return one or two spaces before the colon, so both spellings are counted
    // and added.
    EXPECT_EQ(text.count(QStringLiteral("Report :")) + text.count(QStringLiteral("Report  :")), 2);
    EXPECT_EQ(text.count(QStringLiteral("Total à payer")), 1);
    const QByteArray keep = qgetenv("NARDEX_KEEP_PDF");
    // Keeps a copy for looking at, since the temporary folder is deleted at the end of the test.
    // QFile::copy does not overwrite, so a file already at that path stays as it is.
    if (!keep.isEmpty()) QFile::copy(file, QString::fromLocal8Bit(keep));
}

TEST_F(InvoiceDbTest, MoreThanFiveRatesSaysSoAndPrintsTheFirstFive) {
    std::vector<InvoiceLine> lines;
    // Given out of order on purpose for the sorting: by value they are 0, 7, 9, 17, 19 and 21, so
    // 21 is the sixth and has no row left.
    for (const char* rate : {"19", "9", "7", "17", "0", "21"}) {
        InvoiceLine l{"1", QStringLiteral("Taux %1").arg(rate), "1", "100", QString::fromLatin1(rate)};
        lines.push_back(l);
    }
    addInvoice(1, InvoiceHeader(), lines);
    // Must exist before the invoice is printed: it answers the message box and records its text.
    MsgBoxScript script;
    TfrmRptFact frm;
    const Page p = printInvoice(frm, 1).pages[0];
    ASSERT_EQ(script.calls.size(), 1u);
    EXPECT_EQ(
        script.calls[0].text,
        QStringLiteral(
            "Le Nombre de taux de TVA dépasse le maximum de 5 !\rLa récap. de la TVA ne devrait pas être correcte."));
    EXPECT_EQ(TextOf(p, "vVat1_1"), QStringLiteral("0.00"));
    // Rates are sorted as numbers; sorted as text, 7 would come after 19 and stand in another row.
    EXPECT_EQ(TextOf(p, "vVat5_1"), QStringLiteral("19.00"));
    // Only the breakdown is limited to five; all six article lines are printed.
    EXPECT_EQ(p.allNamed(QStringLiteral("dbTotal")).size(), 6u);
}

TEST_F(InvoiceDbTest, RoadInvoiceCopyPrintsFromItsOwnTables) {
    // The road invoice's work tables hold each connection's own copy: the
    // rows are written on the data module's connection, as the road invoice does.
    sqltest::exec(dm->NARDEX,
                  QStringLiteral("INSERT INTO FENT_XT (ID_FACT, NOFACT, DFACT, ID_CLIENT, MP, AVOIR, MTHT, MTTVA) "
                                 "VALUES (5, '000200', '2024-05-02', 500, 2, 1, 40, 7.60)"));
    // The single line is 4 x 10 = 40, the header's amount before tax, to which 7.60 of VAT is
    // added for the 47.60 checked below.
    sqltest::exec(dm->NARDEX,
                  QStringLiteral("INSERT INTO FDET_XT (ID_FACT, NUM, ID_ART, DESIG, QTE, P_UNIT, TVA, REMISE, AVOIR, "
                                 "CTL) VALUES (5, 1, 9001, 'Copie de route', 4, 10, 19, 0, 1, '1')"));
    TfrmRptFact frm;
    frm.IdFact = 5;
    frm.HeaderTable = QStringLiteral("FENT_XT");
    frm.DetailTable = QStringLiteral("FDET_XT");
    const Page p = frm.Pages().pages[0];
    // The year after the slash is that of the invoice's date, 2024-05-02.
    EXPECT_EQ(TextOf(p, "vNo"), QStringLiteral("000200/24"));
    EXPECT_EQ(TextOf(p, "dbDesig"), QStringLiteral("Copie de route"));
    EXPECT_EQ(TextOf(p, "vAPayer"), QStringLiteral("47.60"));
}

// A plain test without the database fixture, so no dossier is open.
TEST(PdfCommand, WithoutAnOpenDossierNothingIsWritten) {
    QTemporaryDir dir;
    QString msg;
    EXPECT_EQ(RunPdfCommand({"TfrmRptFact", "1", dir.filePath("f.pdf")}, &msg), 1);
    EXPECT_EQ(msg, QStringLiteral("Aucun dossier n'est ouvert : l'état ne peut pas être imprimé."));
    // Without a file name the usage is shown even though no dossier is open: the number of
    // arguments is checked first.
    EXPECT_EQ(RunPdfCommand({"TfrmRptFact", "1"}, &msg), 1);
    EXPECT_TRUE(msg.startsWith(QStringLiteral("Usage : nardex --pdf")));
    EXPECT_FALSE(QFile::exists(dir.filePath("f.pdf")));
}

// Printed to a PDF file from the preview, the invoice is proposed in the
// dossier's folder under its own name, and the user is told where it went.
TEST_F(InvoiceDbTest, PrintedToAFileTheInvoiceIsProposedUnderItsNameAndTheUserToldWhere) {
    InvoiceHeader h;
    h.nofact = QStringLiteral("000001");
    h.mtht = "300";
    h.mttva = "57";
    addInvoice(7, h, {InvoiceLine{"1", "Huile de table 5L", "2", "150", "19", "0"}});
    // The proposed name is made of the kind of document and its number, in the folder of the
    // dossier's settings.
    const QString expected = WC().DossierSettingsDir + QStringLiteral("Facture 000001.pdf");
    // A file left from an earlier run would make the existence check below pass without anything
    // being printed.
    QFile::remove(expected);
    TfrmRptFact frm;
    frm.IdFact = 7;
    frm.HeaderTable = QStringLiteral("FENT");
    frm.DetailTable = QStringLiteral("FDET");
    QString proposed;
    MsgBoxScript box;
    // Called for two dialogs, one inside the other: the preview comes first, and its print button
    // opens the print dialog, which arrives here again before btnPrintClick returns.
    SetModalResponder([&](QDialog* d) {
        if (auto* preview = qobject_cast<TfrmPreview*>(d)) {
            preview->Generate();
            preview->btnPrintClick();
            return int(QDialog::Rejected);
        }
        auto* pd = qobject_cast<QPrintDialog*>(d);
        if (!pd) return int(QDialog::Rejected);
        // The two widgets are looked up by object name. Should either name change, the EXPECTs
        // report it and the dialog is rejected instead of a null pointer being used.
        auto* file = pd->findChild<QLineEdit*>(QStringLiteral("filename"));
        auto* printers = pd->findChild<QComboBox*>(QStringLiteral("printers"));
        EXPECT_NE(file, nullptr);
        EXPECT_NE(printers, nullptr);
        if (!file || !printers) return int(QDialog::Rejected);
        // Read before the printer is changed, so this is what the dialog proposed on opening.
        proposed = file->text();
        printers->setCurrentIndex(printers->count() - 1); // "Imprimer dans un fichier (PDF)"
        pd->accept();
        return -1;
    });
    frm.Preview();
    // The responder holds a reference to a local variable and must not stay installed after the
    // test.
    SetModalResponder(nullptr);
    EXPECT_EQ(proposed, expected);
    ASSERT_TRUE(QFileInfo::exists(expected));
    EXPECT_TRUE(PdfText(expected).contains(QStringLiteral("Huile de table 5L")));
    // Exactly one message is expected, with the full path; the carriage return is part of the
    // text.
    EXPECT_EQ(box.texts(), QStringList{QStringLiteral("Le document a été enregistré dans le fichier :\r") + expected});
    // The file is in the dossier's folder, not in a temporary one, so it is removed here.
    QFile::remove(expected);
}

TEST_F(InvoiceDbTest, PreviewPrintsEveryLineOnceThoughTheTransactionEndsBetweenPages) {
    // The preview shows each page as it is laid out, the lines read as they are
    // reached: another window ending the transaction meanwhile costs no line.
    addInvoice(1, InvoiceHeader(), ArticleLines(130));
    TfrmRptFact frm;
    frm.IdFact = 1;
    // Laid out in one go, without any commit in between, to serve as the reference.
    const ReportPages expected = frm.Pages();
    ASSERT_GE(expected.count(), 3);
    EXPECT_EQ(expected.pages.back().allNamed(QStringLiteral("dbNo")).back()->text, QStringLiteral("130"));
    TfrmPreview preview;
    // The preview keeps a pointer to the report inside frm; frm is declared first and so is
    // destroyed last.
    preview.Report = &frm.Report();
    int commits = 0;
    // Runs at each page the preview announces, while the following ones are still to be laid out.
    QObject::connect(&preview, &TfrmPreview::pageAvailable, [&](int n) {
        // No commit on the last page, since no line is left to read after it. Three pages or more
        // thus give at least two commits.
        if (n >= expected.count()) return;
        DM()->NARDEX.Commit();
        ++commits;
    });
    preview.Generate();
    ASSERT_TRUE(preview.Generated());
    // Makes sure the commits really took place; otherwise the comparison would prove nothing.
    EXPECT_GE(commits, 2);
    EXPECT_EQ(preview.Pages().allTexts(), expected.allTexts());
}

TEST_F(InvoiceDbTest, LinesNumberedWithGapsPrintAsTheSameLinesNumberedInARow) {
    // The row height needs the line count before page 1; it is taken from the
    // first and last line numbers and checked as the lines are read: a count
    // that the lines belie lays the invoice out again on the true one.
    struct Case {
        int lines;
        std::vector<int> deleted;
    } cases[] = {{26, {2, 3}}, {80, {1, 2, 3, 4}}, {130, {60}}, {3, {1, 2, 3}}};
    qint64 id = 1;
    for (const Case& c : cases) {
        const std::vector<InvoiceLine> all = ArticleLines(c.lines);
        std::vector<InvoiceLine> kept;
        for (int i = 0; i < c.lines; ++i)
            if (std::find(c.deleted.begin(), c.deleted.end(), i + 1) == c.deleted.end()) kept.push_back(all[size_t(i)]);
        InvoiceHeader h;
        h.nofact = QString::number(700 + id);
        addInvoice(id, h, all);
        // Deletes straight from the table, so the remaining lines keep their numbers and the gaps
        // stay.
        for (int num : c.deleted)
            exec(QStringLiteral("DELETE FROM FDET WHERE ID_FACT=%1 AND NUM=%2").arg(id).arg(num).toUtf8().constData());
        // Until it is committed, a deletion is visible to its own transaction only.
        conn().Commit();
        TfrmRptFact frm;
        const ReportPages pages = printInvoice(frm, id);
        // The preview drops the pages laid out on the wrong count.
        TfrmPreview preview;
        // The preview gets its pages one by one, by another path than Pages(), and must also end
        // with the right ones.
        preview.Report = &frm.Report();
        preview.Generate();
        ASSERT_TRUE(preview.Generated());

        // The same invoice, its lines numbered in a row.
        fb::Query ordered(DM()->NARDEX, QStringLiteral("SELECT NUM FROM FDET WHERE ID_FACT=:ID_FACT ORDER BY NUM"));
        ordered.ParamByName(QStringLiteral("ID_FACT")).AsInteger(id);
        // Changes the very invoice just printed, so both results with gaps have to be taken before
        // this point.
        DM()->RenumberLines(ordered, QStringLiteral("FDET"), id);
        if (DM()->NARDEX.InTransaction()) DM()->NARDEX.Commit();
        // A new form, so nothing worked out for the numbering with gaps can carry over.
        TfrmRptFact ref;
        const ReportPages expected = printInvoice(ref, id);
        // Raised after the last use of the id, for the next case's invoice.
        ++id;

        // The true count decides the row height, not the span of the numbers.
        EXPECT_EQ(frm.RowHeight(), InvoiceRowHeight(int(kept.size()))) << c.lines;
        EXPECT_EQ(frm.RowHeight(), ref.RowHeight()) << c.lines;
        ASSERT_EQ(pages.count(), expected.count()) << c.lines;
        EXPECT_EQ(pages.allTexts(), expected.allTexts()) << c.lines;
        for (int p = 0; p < pages.count(); ++p) {
            const auto& a = pages.pages[size_t(p)].items;
            const auto& b = expected.pages[size_t(p)].items;
            // Same count first, as the loop below indexes both lists together.
            ASSERT_EQ(a.size(), b.size()) << c.lines << " page " << p + 1;
            // Texts alone could agree while rows have another height, so the rectangles are
            // compared item by item.
            for (size_t i = 0; i < a.size(); ++i)
                EXPECT_EQ(a[i].rect, b[i].rect) << c.lines << ' ' << a[i].name.toStdString();
        }
        EXPECT_EQ(preview.Pages().allTexts(), expected.allTexts()) << c.lines;
        EXPECT_EQ(preview.PageCount(), expected.count()) << c.lines;
    }
}

// A credit note owes its customer: no "DOIT :" over his box and no negative
// "Total à payer", but the credit note's own total, as the amount he receives.
TEST_F(InvoiceDbTest, ACreditNoteNamesItsCustomerAndItsTotalWithoutAPayment) {
    for (const int avoir : {1, -1}) {
        SCOPED_TRACE(avoir);
        InvoiceHeader h;
        h.avoir = avoir;
        // A credit note is stored with negative amounts, -200 and -38 here.
        h.mtht = avoir == 1 ? "200" : "-200";
        h.mttva = avoir == 1 ? "38" : "-38";
        // Two ids, because both documents are in the same database.
        addInvoice(avoir == 1 ? 21 : 22, h, ArticleLines(1));
        TfrmRptFact frm;
        const Page p = printInvoice(frm, avoir == 1 ? 21 : 22).pages[0];
        EXPECT_EQ(TextOf(p, "lDoit"), avoir == 1 ? QStringLiteral("DOIT :") : QStringLiteral("CLIENT :"));
        EXPECT_EQ(TextOf(p, "lAPayer"),
                  avoir == 1 ? QStringLiteral("Total à payer :") : QStringLiteral("Total de l'avoir :"));
        // The same figure for both: the stored -238 is printed without its sign, and the caption
        // tells which way the money goes.
        EXPECT_EQ(TextOf(p, "vAPayer"), QStringLiteral("238.00"));
    }
}
