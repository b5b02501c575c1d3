// The invoice variants: number forms, payment names, credit-note words, client
// blocks, column sets, the summary placements, the date question and the blank
// fixed-letterhead page.
#include <gtest/gtest.h>
#include <functional>
#include "core/UStartup.h"
#include "platform/IniFile.h"
#include "printing/URptFact_Ref.h"
#include "support/TestEnv.h"
#include "test_bl_fixture.h"

using namespace report;

namespace {
using Factory = std::function<std::unique_ptr<TDocNoteLayout>()>;
// Makes a factory that gives a new layout on each call, handed out as its base class so that the
// different variants fit in one table. PrintDate is set before any page is made:
// TfrmRptFact_Quorel, left without it, asks whether to print the invoice date, and the tests that
// print through this factory keep no message script ready.
template <class T>
Factory variantFactory() {
    return [] {
        auto l = std::make_unique<T>();
        l->SetField(QStringLiteral("PrintDate"), QStringLiteral("1"));
        return std::unique_ptr<TDocNoteLayout>(std::move(l));
    };
}
struct Variant {
    const char* name;
    Factory create;
};
// The order of the rows matters: the tests pick a variant by position (0 Ref, 1 CB, 2 TTC, 3
// Quorel, 4 TTC_Quorel, 5 Brunavel), and the first test pairs the rows with its expected values by
// index. A new variant goes at the end and needs a row there too.
const Variant Variants[] = {{"Ref", variantFactory<TfrmRptFact_Ref>()},
                            {"CB", variantFactory<TfrmRptFact_CB>()},
                            {"TTC", variantFactory<TfrmRptFact_TTC>()},
                            {"Quorel", variantFactory<TfrmRptFact_Quorel>()},
                            {"TTC_Quorel", variantFactory<TfrmRptFact_TTC_Quorel>()},
                            {"Brunavel", variantFactory<TfrmRptFact_Brunavel>()}};

// Prints through a layout made for this call alone, so a test can change the invoice with SQL and
// print again with nothing kept from the print before. The pages are returned by value and outlive
// the layout.
ReportPages printVariant(const Factory& f, qint64 id = 1) {
    auto l = f();
    l->IdFact = id;
    return l->Pages();
}
// Gives how far an item's top lies below the rule that opens the summary, in page units. With the
// item or the rule absent it gives -1, which the tests also use as the expected value for a row
// that must not print.
double variantInSummary(const Page& p, const char* name) {
    const Item* top = p.findNamed(QStringLiteral("ruleSummary"));
    const Item* i = p.findNamed(QString::fromLatin1(name));
    return (top && i) ? i->rect.top() - top->rect.top() : -1;
}
} // namespace

TEST_F(PapersDbTest, InvoiceVariantsNumberPaymentAndCreditWords) {
    WC().DocNumberSuffix = QStringLiteral("A");
    InvoiceHeader credit;
    credit.avoir = -1;
    credit.mp = 4;
    addInvoice(1, credit, {Art("Huile")});
    // One row per variant, in the order of Variants. The same invoice 000123 prints either with
    // the suffix in front, as A-000123, or with the two-digit year behind, as 000123/24.
    // "<absent>" is what TextOf gives for an item that is not on the page.
    struct Case {
        const char *number, *payment, *title, *noCaption;
    } expected[] = {
        {"A-000123", "VIREMENT", "FACTURE D'AVOIR", "N°"}, // Ref
        {"A-000123", "Versement", "FACTURE D'AVOIR", "N°"}, // CB
        {"000123/24", "VIREMENT", "FACTURE D'AVOIR", "Avoir N° :"}, // TTC
        {"000123/24", "VIREMENT", "F A C T U R E", "Avoir N° :"}, // Quorel
        {"000123/24", "VIREMENT", "FACTURE D'AVOIR", "Avoir N° :"}, // TTC_Quorel
        {"A-000123", "<absent>", "F A C T U R E", "AVOIR N° : "}, // Brunavel
    };
    for (size_t i = 0; i < std::size(Variants); ++i) {
        // The page is copied out because the ReportPages it comes from is a temporary, gone at the
        // end of the statement; a reference to the page would dangle.
        const Page p = printVariant(Variants[i].create).pages[0];
        const Case& c = expected[i];
        EXPECT_EQ(TextOf(p, "vNo"), QString::fromUtf8(c.number)) << Variants[i].name;
        EXPECT_EQ(TextOf(p, "vReglement"), QString::fromUtf8(c.payment)) << Variants[i].name;
        EXPECT_EQ(TextOf(p, "lTitre"), QString::fromUtf8(c.title)) << Variants[i].name;
        EXPECT_EQ(TextOf(p, "lNo"), QString::fromUtf8(c.noCaption)) << Variants[i].name;
    }
    // cash, cheque and term by their own words on the reference layout, every
    // other mode (a payment into the account, 4, included) as a transfer
    const char* words[] = {"ESPECES", "CHEQUE", "TERME", "VIREMENT", "VIREMENT", "VIREMENT"};
    for (int mp = 0; mp < 6; ++mp) {
        sql(QStringLiteral("UPDATE FENT SET MP=%1 WHERE ID_FACT=1").arg(mp));
        EXPECT_EQ(TextOf(printVariant(Variants[0].create).pages[0], "vReglement"), QString::fromLatin1(words[mp]));
    }
}

TEST_F(PapersDbTest, InvoiceVariantsClientBlocksAndColumns) {
    InvoiceHeader h;
    h.mtht = "100";
    h.mttva = "19";
    // The line's own text differs from the article's name, Huile de table 5L, so the designation
    // check on the Quorel layout can tell which of the two is printed.
    addInvoice(1, h, {Art("Huile du jour")});
    const Page ref = printVariant(Variants[0].create).pages[0];
    EXPECT_EQ(TextOf(ref, "lCode"), QStringLiteral("DOIT : "));
    EXPECT_EQ(TextOf(ref, "vRC"), QStringLiteral("09/00-1234567B11"));
    EXPECT_EQ(TextOf(ref, "dbRef"), QStringLiteral("REF-HUILE"));
    EXPECT_FALSE(Has(ref, "lNIS")); // no N.I.S line in the letterhead
    const Page cb = printVariant(Variants[1].create).pages[0];
    EXPECT_EQ(TextOf(cb, "dbCB"), QStringLiteral("6130000000011"));
    const Page ttc = printVariant(Variants[2].create).pages[0];
    EXPECT_EQ(TextOf(ttc, "lActClient"), QStringLiteral("Alimentation générale"));
    // The registration captions stand inside the party's box, clear of its border.
    const Item* box = Named(ttc, "shpClient");
    ASSERT_TRUE(box);
    for (const char* n : {"capRC", "capMF"}) {
        const Item* cap = Named(ttc, n);
        ASSERT_TRUE(cap) << n;
        EXPECT_GE(cap->rect.left() - box->rect.left(), 4.0) << n;
    }
    const Page quorel = printVariant(Variants[3].create).pages[0];
    EXPECT_EQ(TextOf(quorel, "capNom"), QStringLiteral("Nom/R.S : "));
    EXPECT_EQ(TextOf(quorel, "vNom"), QStringLiteral("SARL CLIENT UN"));
    EXPECT_TRUE(Has(quorel, "fxName"));
    EXPECT_EQ(TextOf(quorel, "dbDesig"), QStringLiteral("Huile de table 5L")); // the article's designation
    const Page ttcQuorel = printVariant(Variants[4].create).pages[0];
    EXPECT_EQ(TextOf(ttcQuorel, "lCode"), QStringLiteral("CODE : 500"));
    const Page brunavel = printVariant(Variants[5].create).pages[0];
    EXPECT_EQ(TextOf(brunavel, "lNom"), QStringLiteral("SARL CLIENT UN"));
    EXPECT_FALSE(Has(brunavel, "vRC"));
    EXPECT_EQ(TextOf(brunavel, "vAPayer"), QStringLiteral("119.00"));
    // a tax-inclusive caption stands over tax-inclusive amounts
    EXPECT_EQ(TextOf(ttc, "cPU"), QStringLiteral("Px Unit. T.T.C "));
    EXPECT_EQ(TextOf(ttc, "dbPU"), QStringLiteral("119.00"));
    EXPECT_EQ(TextOf(ttc, "dbTotal"), QStringLiteral("119.00"));
    EXPECT_EQ(TextOf(ttc, "vAPayer"), QStringLiteral("119.00"));
}

TEST_F(PapersDbTest, ReferenceInvoiceFrameAndRowsByLineCount) {
    // The frame figure is used in two ways. On one page the height the layout reports plus the
    // rows must reach it: 10 lines of 22 leave 352 of 572, and 26 lines tightened to 19 leave 210
    // of 704. With 40 lines the invoice runs over several pages, and the first page's column rule
    // is one row short of the figure: 722 - 22 = 700.
    struct Case {
        int lines, row;
        double frame;
    } cases[] = {{10, 22, 572}, {26, 19, 704}, {40, 22, 722}};
    for (const Case& c : cases) {
        // Each case stores its invoice under id 1 again, so the lines and the header of the case
        // before have to go first.
        sql(QStringLiteral("DELETE FROM FDET"));
        sql(QStringLiteral("DELETE FROM FENT"));
        addInvoice(1, InvoiceHeader{}, ArticleLines(c.lines));
        // The layout is held here, not made by printVariant, because its row and frame heights are
        // read from it after Pages has run.
        TfrmRptFact_Ref frm;
        frm.IdFact = 1;
        const ReportPages pages = frm.Pages();
        EXPECT_EQ(frm.RowHeight(), c.row) << c.lines;
        if (c.lines < 40) {
            // one page: the frame ran down row by row from its first height
            EXPECT_EQ(frm.FrameHeight() + c.lines * c.row, c.frame) << c.lines;
            continue;
        }
        ASSERT_GE(pages.count(), 2);
        const Item* rule = pages.pages[0].findNamed(QStringLiteral("dRule0"));
        ASSERT_TRUE(rule);
        EXPECT_NEAR(rule->rect.height(), c.frame - c.row, 0.5);
        EXPECT_EQ(TextOf(pages.pages[0], "lRef"), QStringLiteral("Fact. no : 000123/24  du 15/03/2024"));
    }
}

TEST_F(PapersDbTest, ReferenceSummaryShowsANegativeDiscountAndTheDueDate) {
    InvoiceHeader h;
    // The credit note is stored with negative amounts: -200 less a discount of -20 is a net of
    // -180, and the tax of -38 brings it to -218. The net prints with its sign, while the discount
    // and the total print without one, as 20.00 and 218.00.
    h.avoir = -1;
    h.mtht = "-200";
    h.mttva = "-38";
    h.mtremise = "-20";
    h.mttmb = "0";
    h.dateEch = QDate(2024, 4, 30);
    addInvoice(1, h, {Art("Retour", "-2", "100")});
    const Page p = printVariant(Variants[0].create).pages.back();
    EXPECT_EQ(TextOf(p, "vRemise"), QStringLiteral("20.00"));
    EXPECT_EQ(TextOf(p, "vNet"), QStringLiteral("-180.00"));
    // a credit note says what it gives
    EXPECT_EQ(TextOf(p, "lAPayer"), QStringLiteral("Total de l'avoir :"));
    EXPECT_EQ(TextOf(p, "vAPayer"), QStringLiteral("218.00"));
    EXPECT_EQ(variantInSummary(p, "vAPayer"), 121);
    EXPECT_EQ(TextOf(p, "vEcheance"), QStringLiteral("30/04/2024"));
    EXPECT_FALSE(Has(printVariant(Variants[1].create).pages.back(), "vEcheance")); // the barcode layout has none
    // without discount the rows close up: T.V.A at 36, the total at 81; no stamp row for a zero stamp
    sql(QStringLiteral("UPDATE FENT SET MTREMISE=0 WHERE ID_FACT=1"));
    const Page plain = printVariant(Variants[0].create).pages.back();
    EXPECT_FALSE(Has(plain, "vRemise"));
    EXPECT_EQ(variantInSummary(plain, "vHT"), 16);
    EXPECT_EQ(variantInSummary(plain, "vTVA"), 36);
    EXPECT_EQ(variantInSummary(plain, "vAPayer"), 81);
    EXPECT_FALSE(Has(plain, "vTimbre"));
    // The invoice now has both a payment delay and the due date from before; the delay wins and
    // changes the caption as well as the value.
    sql(QStringLiteral("UPDATE FENT SET DELAI_PMT=30 WHERE ID_FACT=1"));
    const Page delay = printVariant(Variants[0].create).pages.back();
    EXPECT_EQ(TextOf(delay, "lEcheance"), QStringLiteral("Délai paiement : "));
    EXPECT_EQ(TextOf(delay, "vEcheance"), QStringLiteral("30 jours"));
}

TEST_F(PapersDbTest, TaxInclusiveInvoiceSummaryPlacementByDiscountStampAndOilTax) {
    // The eight combinations of discount (r), stamp duty (t) and oil tax (h), with the distance of
    // each row from the summary rule; -1 means the row is not there. With none of the three the
    // total stands at 21 and has no gross row above it. Each addition pushes it down, though not
    // by a fixed step: stamp or oil tax alone puts it at 71, both together at 85, and with a
    // discount as well at 126.
    struct Case {
        bool r, t, h;
        const char* first; // "" = not printed
        double total, stamp, oil;
    } cases[] = {
        {false, false, false, "", 21, -1, -1},
        {true, false, false, "Total T.T.C Brut :", 71, -1, -1},
        {false, true, false, "Total T.T.C :", 71, 36, -1},
        {false, false, true, "Total T.T.C :", 71, -1, 36},
        {true, true, false, "Total T.T.C Brut :", 105, 77, -1},
        {true, false, true, "Total T.T.C Brut :", 105, -1, 77},
        {false, true, true, "Total T.T.C :", 85, 56, 36},
        {true, true, true, "Total T.T.C Brut :", 126, 97, 77},
    };
    int id = 1;
    for (const Case& c : cases) {
        InvoiceHeader h;
        h.nofact = QString::number(id).rightJustified(6, QLatin1Char('0'));
        h.mtht = "100";
        h.mttva = "19";
        h.mtremise = c.r ? "10" : "0";
        h.mttmb = c.t ? "1" : "0";
        InvoiceLine l = Art("Huile", "1", "100");
        l.txHuile = c.h ? "5" : "0";
        addInvoice(id, h, {l});
        const Page p = printVariant(Variants[2].create, id).pages.back();
        const QString tag = QStringLiteral("R%1 T%2 H%3").arg(c.r).arg(c.t).arg(c.h);
        EXPECT_EQ(TextOf(p, "lHT"), *c.first ? QString::fromUtf8(c.first) : QStringLiteral("<absent>"))
            << qPrintable(tag);
        EXPECT_EQ(variantInSummary(p, "vAPayer"), c.total) << qPrintable(tag);
        EXPECT_EQ(variantInSummary(p, "vTimbre"), c.stamp) << qPrintable(tag);
        EXPECT_EQ(variantInSummary(p, "vHuiles"), c.oil) << qPrintable(tag);
        EXPECT_EQ(Has(p, "vRemise"), c.r) << qPrintable(tag);
        // The net after discount prints only when something still comes between it and the total;
        // with a discount alone it would equal the amount to pay.
        EXPECT_EQ(Has(p, "vNet"), c.r && (c.t || c.h)) << qPrintable(tag);
        // the rows add up: net + oil tax + stamp = total
        const Money total = Money(119) - Money(c.r ? 10 : 0) + Money(c.t ? 1 : 0) + Money(c.h ? 5 : 0);
        EXPECT_EQ(TextOf(p, "vAPayer"), total.toString(2)) << qPrintable(tag);
        ++id;
    }
}

TEST_F(PapersDbTest, FixedLetterheadDateQuestionAskedOnceAndVatCaptionNamesTheRates) {
    InvoiceHeader h;
    h.mtht = "300";
    h.mttva = "46";
    // The 19 % line is stored first and the 9 % line second, while the caption and the two rate
    // rows checked below go from the lower rate to the higher.
    InvoiceLine a = Art("Huile", "2", "100");
    InvoiceLine b = Art("Sucre", "1", "100", 9002);
    b.tva = "9";
    addInvoice(1, h, {a, b});
    for (int answer : {mrYes, mrNo}) {
        // The script holds a single answer for two prints. The layout must keep what was answered
        // on the first, so that the second shows the same date, or the same lack of one, without
        // asking. The form is made directly, since the factory would settle the question in
        // advance.
        MsgBoxScript script({answer});
        TfrmRptFact_Quorel frm;
        frm.IdFact = 1;
        const Page first = frm.Pages().pages[0];
        const Page again = frm.Pages().pages[0];
        EXPECT_EQ(script.texts(), QStringList{QStringLiteral("Imprimer la date facture ?")});
        EXPECT_EQ(TextOf(first, "vDate"), answer == mrYes ? QStringLiteral("15/03/2024") : QStringLiteral("<absent>"));
        EXPECT_EQ(TextOf(again, "vDate"), TextOf(first, "vDate"));
        EXPECT_EQ(TextOf(first, "lTVA"), QStringLiteral("T.V.A (9% / 19%) :"));
        EXPECT_EQ(TextOf(first, "vVat1_1"), QStringLiteral("9.00"));
        EXPECT_EQ(TextOf(first, "vVat2_1"), QStringLiteral("19.00"));
        EXPECT_FALSE(Has(first, "dRule0"));
    }
}

TEST_F(PapersDbTest, BlankFixedLetterheadPageIsOnePage) {
    TfrmRptPreImp_Quorel frm;
    const ReportPages pages = frm.Pages();
    EXPECT_EQ(pages.count(), 1);
    EXPECT_EQ(TextOf(pages.pages[0], "fxName"), QStringLiteral("SARL NARDEX TEST"));
    EXPECT_EQ(frm.Pages().count(), 1);
    // the shelf mark is the installation's, empty until it is set
    EXPECT_FALSE(Has(pages.pages[0], "fxShelf"));
    IniFile ini(ProgramIniFile());
    // The same form object shows the new mark on its next Pages, so the setting is read for each
    // print and not once per form.
    ini.WriteString("INSTALLATION", "SHELF_MARK", QStringLiteral("Réf. QRL-2024"));
    EXPECT_EQ(TextOf(frm.Pages().pages[0], "fxShelf"), QStringLiteral("Réf. QRL-2024"));
    // Puts the mark back to empty, because the ini file would otherwise still hold it after this
    // test. The checks in between are EXPECT, which let the test go on to this line even when they
    // fail.
    ini.WriteString("INSTALLATION", "SHELF_MARK", QString());
}

TEST_F(PapersDbTest, FixedLetterheadTaxInclusiveSummaryHidesAndMovesNothing) {
    addInvoice(1, InvoiceHeader{}, {Art("Huile")}); // no discount, no stamp duty
    const Page p = printVariant(Variants[4].create).pages.back();
    // Each row keeps its fixed place even though discount and stamp duty are nil. As a missing row
    // measures -1, matching these distances also proves that the row printed.
    const std::pair<const char*, double> rows[] = {
        {"vHT", 11}, {"vRemise", 33}, {"vNet", 54}, {"vTimbre", 74}, {"vAPayer", 100}};
    for (const auto& [name, y] : rows) EXPECT_EQ(variantInSummary(p, name), y) << name;
    EXPECT_EQ(TextOf(p, "lHT"), QStringLiteral("Total T.T.C Brut :"));
    EXPECT_FALSE(Has(p, "vEcheance"));
    EXPECT_FALSE(Has(p, "vPoids"));
}
