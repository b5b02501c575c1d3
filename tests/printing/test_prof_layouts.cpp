// The pro-forma layouts: summary placement, payment terms and offer validity,
// numbers and titles, the tax check of the tax-inclusive form, the HT-only form,
// the unit price schedule, row heights and the command line.
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <functional>
#include "printing/URptFactProf.h"
#include "printing/UTTC.h"
#include "support/PdfFiles.h"
#include "test_prof_fixture.h"

using namespace report;

namespace {
// Prints with a new layout object on each call, so no answer or changed label passes from one
// print to the next. The setup runs after the document id is set and before the pages are made,
// which is the moment to change a label or set an option.
template <class T>
ReportPages printProf(qint64 id, const std::function<void(T&)>& setup = {}) {
    T frm;
    frm.IdFact = id;
    if (setup) setup(frm);
    return frm.Pages();
}
// For texts with accents: the source literals are UTF-8, and fromLatin1 would turn each accented
// letter into two characters.
QString S(const char* s) { return QString::fromUtf8(s); }
} // namespace

// The stored totals drive the summary: pre-tax amount less discount, plus VAT, oil tax and stamp
// duty. With all of them that is 1000 - 100 + 190 + 20 + 250 = 1 360.00.
TEST_F(ProfDbTest, ProformaSummaryPlacesStampAndTotalAfterTheLastPrintedRow) {
    // The doubles are offsets from the summary's top rule, with -1 for a row that must not print;
    // amount is the text of the total. Rows after the VAT follow 19 apart and the total stands 25
    // below the stamp. Without a stamp its 19 stay free: the oil tax at 55 puts the total at 99,
    // which is 55 + 19 + 25.
    struct Case {
        const char *remise, *th, *tmb;
        double ht, tva, huiles, timbre, total;
        const char* amount;
    } cases[] = {
        // no discount, no oil tax, stamp duty
        {"0", "0", "250", 16, 36, -1, 55, 80, "1 440.00"},
        // discount and stamp duty: the stamp follows "T.V.A :"
        {"100", "0", "250", 11, 75, -1, 94, 119, "1 340.00"},
        // oil tax, no stamp duty
        {"0", "20", "0", 16, 36, 55, -1, 99, "1 210.00"},
        // all three
        {"100", "20", "250", 11, 75, 94, 113, 138, "1 360.00"},
        // nothing
        {"0", "0", "0", 16, 36, -1, -1, 80, "1 190.00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.remise) + "/" + c.th + "/" + c.tmb);
        // Every case stores its document under id 1 again, so the previous one is removed, lines
        // before header.
        exec("DELETE FROM FDET_P");
        exec("DELETE FROM FENT_P");
        ProfTotals t;
        t.mtht = "1000";
        t.mttva = "190";
        t.mtremise = QString::fromLatin1(c.remise);
        t.mtth = QString::fromLatin1(c.th);
        t.mttmb = QString::fromLatin1(c.tmb);
        addProforma(1, t, {Art("Huile", "10", "100")});
        // The page is copied on purpose. The pages returned by printProf are destroyed at the end
        // of this statement, and a reference to the last one would dangle.
        const Page p = printProf<TfrmRptFactProf>(1).pages.back();
        EXPECT_EQ(InSummary(p, "lHT"), c.ht);
        EXPECT_EQ(InSummary(p, "lTVA"), c.tva);
        EXPECT_EQ(InSummary(p, "lHuiles"), c.huiles);
        EXPECT_EQ(InSummary(p, "lTimbre"), c.timbre);
        EXPECT_EQ(InSummary(p, "vAPayer"), c.total);
        // The discount row and the net row come and go together: without a discount the net would
        // repeat the pre-tax amount.
        const bool disc = QLatin1String(c.remise) != QLatin1String("0");
        EXPECT_EQ(Named(p, "lRemise") != nullptr, disc);
        EXPECT_EQ(Named(p, "lNet") != nullptr, disc);
        EXPECT_EQ(TextOf(p, "vAPayer"), S(c.amount));
        EXPECT_EQ(TextOf(p, "lArretee"), S("Arrêtée la présente proforma à la somme de :"));
        // All five totals lie between 1 190.00 and 1 440.00, so their words begin with mille; the
        // capital is left open.
        EXPECT_TRUE(TextOf(p, "lLettres").startsWith(QStringLiteral("Mille")) ||
                    TextOf(p, "lLettres").startsWith(QStringLiteral("mille")))
            << TextOf(p, "lLettres").toStdString();
    }
}

// The four cases cover neither, one, the other and both, which shows that each field is printed or
// left out without regard to the other. Caption and value are checked separately, so a caption
// left without its value fails too.
TEST_F(ProfDbTest, PaymentTermsAndOfferValidityPrintOnlyWhenSet) {
    struct Case {
        const char *terms, *offer;
    } cases[] = {{"", ""}, {"", "30 jours"}, {"50% à la commande", ""}, {"Chèque", "15 jours"}};
    qint64 id = 1;
    for (const Case& c : cases) {
        ProfTotals t;
        t.modPmt = S(c.terms);
        t.valOffre = S(c.offer);
        addProforma(id, t, {Art("Huile")});
        // Both papers are printed before the first pass and the list lives until the loop ends, so
        // the reference to the last page stays valid here.
        for (const ReportPages& pages : {printProf<TfrmRptFactProf>(id), printProf<TfrmRptFactProf_Ref>(id)}) {
            const Page& p = pages.pages.back();
            // The flags are true when the text is not empty. For an empty text the expected value
            // is the marker TextOf gives for an item that is not on the page.
            const bool terms = *c.terms != 0, offer = *c.offer != 0;
            EXPECT_EQ(Named(p, "lModPmt") != nullptr, terms) << id;
            EXPECT_EQ(TextOf(p, "vModPmt"), terms ? S(c.terms) : QStringLiteral("<absent>"));
            EXPECT_EQ(Named(p, "lValOffre") != nullptr, offer) << id;
            EXPECT_EQ(TextOf(p, "vValOffre"), offer ? S(c.offer) : QStringLiteral("<absent>"));
        }
        ++id;
    }
}

TEST_F(ProfDbTest, NumberSuffixTitleAndQuantityEstimate) {
    ProfTotals t;
    t.nofact = "00012";
    // Forty lines take the document past one page, which the carry-forward header and the footer
    // checks need.
    addProforma(1, t, ArticleLines(40));
    // With the suffix set, the number box reads B-00012 in place of 00012/24, while the reference
    // in the footer keeps the number with its year. The setting is shared by all layouts, so it
    // stays in force until it is cleared further down.
    WC().DocNumberSuffix = QStringLiteral("B");
    const ReportPages pages = printProf<TfrmRptFactProf>(1);
    ASSERT_GE(pages.pages.size(), 2u);
    EXPECT_EQ(TextOf(pages.pages[0], "vNo"), QStringLiteral("B-00012"));
    EXPECT_EQ(TextOf(pages.pages[0], "lRef"), QStringLiteral("Fact. no : 00012/24  du 15/03/2024"));
    EXPECT_EQ(TextOf(pages.pages[0], "lTitre"), QStringLiteral("P R O F O R M A"));
    // the page header holds only the carry-forward
    EXPECT_FALSE(TextOf(pages.pages[1], "lHeaderRef").contains(QStringLiteral("00012")));
    EXPECT_FALSE(Named(pages.pages.back(), "lRef")); // no footer on the last page
    // page bands of the variants: the fixed-letterhead tax-inclusive form names the document in
    // its page header, the price schedule prints only the page number, on every page
    const ReportPages tq = printProf<TfrmRptProf_TTC_Quorel>(1);
    ASSERT_GE(tq.pages.size(), 2u);
    EXPECT_EQ(TextOf(tq.pages[1], "lHeaderRef"), QStringLiteral("Fact. no : 00012/24  du 15/03/2024"));
    EXPECT_FALSE(TextOf(tq.pages[0], "lRef").contains(QStringLiteral("00012")));
    EXPECT_TRUE(Named(tq.pages[0], "exReporter"));
    const ReportPages devis = printProf<TfrmRptFactProf_Devis>(1);
    for (const Page& page : devis.pages) {
        EXPECT_TRUE(Named(page, "lPage"));
        EXPECT_FALSE(TextOf(page, "lRef").contains(QStringLiteral("00012")));
        EXPECT_FALSE(Named(page, "exReporter"));
    }
    EXPECT_EQ(TextOf(printProf<TfrmRptFactProf_Ref>(1).pages[0], "lRef"),
              QStringLiteral("Prof. no : 00012/24  du 15/03/2024"));
    // the fixed-letterhead forms never take the suffix
    EXPECT_EQ(TextOf(printProf<TfrmRptFactProf_Quorel>(1).pages[0], "vNo"), QStringLiteral("00012/24"));
    // Cleared before the estimate is printed, so the estimate shows 00012/24 while the pages kept
    // from the start show B-00012. The comparison at the end allows for that difference.
    WC().DocNumberSuffix.clear();
    EXPECT_EQ(TextOf(printProf<TfrmRptFactProf>(1).pages[0], "vNo"), QStringLiteral("00012/24"));

    // the quantity estimate: the caller retitles the published label
    const ReportPages estimate = printProf<TfrmRptFactProf>(1, [](TfrmRptFactProf& f) {
        f.lProforma->text = QStringLiteral("DEVIS QUANTITATIF ET ESTIMATIF");
        f.lProforma->font.setPointSizeF(14);
    });
    const Item* title = Named(estimate.pages[0], "lTitre");
    ASSERT_TRUE(title);
    EXPECT_EQ(title->text, QStringLiteral("DEVIS QUANTITATIF ET ESTIMATIF"));
    EXPECT_EQ(title->font.pointSizeF(), 14);
    // otherwise the same pages
    QStringList a = estimate.allTexts(), b = pages.allTexts();
    a.removeAll(QStringLiteral("DEVIS QUANTITATIF ET ESTIMATIF"));
    b.removeAll(QStringLiteral("P R O F O R M A"));
    // Two differences are expected, the title and the number, and both are evened out before the
    // texts are compared in order. The footer reference holds no B-00012 and so is not touched.
    b.replaceInStrings(QStringLiteral("B-00012"), QStringLiteral("00012/24"));
    EXPECT_EQ(a, b);
}

TEST_F(ProfDbTest, ClientBlocksPaymentNamesAndMissingClient) {
    ProfTotals t;
    t.mp = 3;
    t.bnq = "BNA";
    t.chq = "778899";
    addProforma(1, t, {Art("Huile")});
    struct Case {
        // The layout is a template argument of printProf, so each case wraps its own call; the
        // print itself happens in the loop.
        std::function<ReportPages()> run;
        const char *code, *payment;
    } cases[] = {
        {[] { return printProf<TfrmRptFactProf>(1); }, "CODE : 500", "Virement"},
        {[] { return printProf<TfrmRptFactProf_Ref>(1); }, "CLIENT : ", "Virement"},
        {[] { return printProf<TfrmRptFactProf_TTC>(1, [](auto& f) { f.Unattended = true; }); }, "CODE : 500",
         "VIREMENT"},
        {[] { return printProf<TfrmRptProf_TTC_Quorel>(1); }, "CODE : 500", "VIREMENT"},
    };
    for (const Case& c : cases) {
        const Page p = c.run().pages[0];
        EXPECT_EQ(TextOf(p, "lCode"), S(c.code));
        // The layouts differ in the case of the payment name, so both sides are put in capitals.
        // Code and bank reference are compared exactly.
        EXPECT_EQ(TextOf(p, "vReglement").toUpper(), S(c.payment).toUpper());
        EXPECT_EQ(TextOf(p, "lRefPaiement"), S("BNA  -  N° : 778899"));
    }
    const Page q = printProf<TfrmRptFactProf_Quorel>(1).pages[0];
    EXPECT_EQ(TextOf(q, "vCode"), QStringLiteral("500"));
    EXPECT_EQ(TextOf(q, "vNom"), QStringLiteral("SARL CLIENT UN"));
    // a customer that is gone
    exec("DELETE FROM FCL WHERE ID_CLIENT=500");
    conn().Commit();
    EXPECT_EQ(TextOf(printProf<TfrmRptFactProf>(1).pages[0], "lNom"), QStringLiteral("???"));
    EXPECT_EQ(TextOf(printProf<TfrmRptFactProf>(1).pages[0], "lCode"), QStringLiteral("CODE : "));
    // Passes whether the code is blank or the item is left out; what counts is that the removed
    // customer's number is not printed.
    EXPECT_FALSE(TextOf(printProf<TfrmRptFactProf_Quorel>(1).pages[0], "vCode").contains(QStringLiteral("500")));
}

TEST_F(ProfDbTest, TaxInclusiveProformaAsksOnceSubtractsTheDiscountAndAddsTheOilTax) {
    WC().DefaultTVA = 9; // the pro-forma's own VAT, whatever the default rate
    // The last four fields are what the paper must show. The total is their sum with the 20.00 of
    // oil tax: 80.00 + 15.20 + 50.00 + 20.00 = 165.20. Cancelling is expected to print the
    // document's own amounts, just as OK does when nothing was typed.
    struct Case {
        const char *remise, *mttva;
        bool ok;
        const char* editedHt; // typed into the window before OK
        const char *ht, *vat, *stamp, *total;
    } cases[] = {
        {"0", "19", false, nullptr, "100.00", "19.00", "50.00", "189.00"},
        {"0", "19", true, nullptr, "100.00", "19.00", "50.00", "189.00"},
        {"0", "19", true, "101.00", "101.00", "19.00", "50.00", "190.00"},
        // the document discount comes off the pre-tax amount
        {"20", "15.20", true, nullptr, "80.00", "15.20", "50.00", "165.20"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.remise) + (c.ok ? " ok" : " cancel"));
        exec("DELETE FROM FDET_P");
        exec("DELETE FROM FENT_P");
        ProfTotals t;
        t.mtht = "100";
        t.mttva = QString::fromLatin1(c.mttva);
        t.mtremise = QString::fromLatin1(c.remise);
        t.mttmb = "50";
        t.mtth = "20";
        addProforma(1, t, {Art("Huile", "1", "100")});
        // Answers one window, standing in for the user: it checks the figures offered, types an
        // amount if the case has one, then clicks OK or cancel. The cast relies on this layout
        // opening no other kind of dialog.
        ModalScript modal({[&](QDialog* d) {
            auto* ttc = static_cast<TfrmTTC*>(d);
            if (QLatin1String(c.remise) == QLatin1String("0")) {
                EXPECT_EQ(ttc->edTotHt->text(), QStringLiteral("100.00"));
                EXPECT_EQ(ttc->edTotTva->text(), QStringLiteral("19.00"));
            }
            EXPECT_EQ(ttc->edTotTmb->text(), QStringLiteral("50.00"));
            if (c.editedHt) {
                ttc->edTotHt->setText(QString::fromLatin1(c.editedHt));
                // Brings the window's total in line with the typed amount: 101.00 + 19.00 + 50.00
                // = 170.00. The oil tax is not in this sum; the paper adds it and arrives at
                // 190.00.
                TfrmTTC::setValue(
                    ttc->edTotTTC,
                    TfrmTTC::value(ttc->edTotHt) + TfrmTTC::value(ttc->edTotTva) + TfrmTTC::value(ttc->edTotTmb));
            }
            (c.ok ? ttc->btnOk : ttc->BitBtn2)->click();
            return d->result();
        }});
        // One layout object makes both prints, unlike printProf, because the answer given in the
        // window has to be kept from the preview to the print. A second object would ask again.
        TfrmRptFactProf_TTC frm;
        frm.IdFact = 1;
        const ReportPages preview = frm.Pages();
        const ReportPages printed = frm.Pages(); // a print from the preview
        EXPECT_EQ(modal.shown.size(), 1);
        EXPECT_EQ(preview.allTexts(), printed.allTexts());
        const Page& p = preview.pages.back();
        // the line's 100.00, then the discount down to the confirmed pre-tax amount
        EXPECT_EQ(TextOf(p, "vHT"), QStringLiteral("100.00"));
        // The discount and net rows print when the confirmed amount differs from the lines'
        // 100.00, in either direction: 80.00 gives a row of -20.00, and the typed 101.00 gives one
        // of +1.00.
        const bool apart = S(c.ht) != QLatin1String("100.00");
        EXPECT_EQ(Named(p, "lRemise") != nullptr, apart);
        if (apart) {
            EXPECT_EQ(TextOf(p, "vNet"), S(c.ht));
            EXPECT_EQ(Money::fromString(TextOf(p, "vRemise")), Money::fromString(S(c.ht)) - Money(100));
        }
        EXPECT_EQ(TextOf(p, "vTVA"), S(c.vat));
        EXPECT_EQ(TextOf(p, "vTimbre"), S(c.stamp));
        EXPECT_EQ(TextOf(p, "vHuiles"), QStringLiteral("20.00"));
        EXPECT_EQ(TextOf(p, "vAPayer"), S(c.total));
    }
    // the command line hands the answer over
    ModalScript none;
    // Prints the document left by the last case above, with its discount of 20.00, stamp of 50.00
    // and oil tax of 20.00. The two fields take the place of the window's answer.
    const Page p = printProf<TfrmRptFactProf_TTC>(1, [](TfrmRptFactProf_TTC& f) {
                       f.Unattended = true;
                       f.SetField(QStringLiteral("TtcHT"), QStringLiteral("80.50"));
                       f.SetField(QStringLiteral("TtcTVA"), QStringLiteral("14.70"));
                   }).pages.back();
    EXPECT_TRUE(none.shown.isEmpty());
    // The net shows that the amounts handed over were used, as the document's own would be 80.00.
    // The total alone could not tell: 80.50 + 14.70 + 50.00 + 20.00 is 165.20, the same as with
    // the stored amounts.
    EXPECT_EQ(TextOf(p, "vNet"), QStringLiteral("80.50"));
    EXPECT_EQ(TextOf(p, "vAPayer"), QStringLiteral("165.20"));
}

TEST_F(ProfDbTest, HtOnlyFormPrintsTheAmountBeforeTaxUnderItsCaptionAndTheDiscountThatLeadsToIt) {
    ProfTotals t;
    t.mtht = "1000";
    t.mttva = "190";
    t.mtremise = "100";
    t.mttmb = "250";
    addProforma(1, t, {Art("Huile", "10", "100")});
    const Page normal = printProf<TfrmRptFactProf_Quorel>(1).pages.back();
    EXPECT_EQ(TextOf(normal, "lAPayer"), S("Total à payer :"));
    EXPECT_EQ(TextOf(normal, "vAPayer"), QStringLiteral("1 340.00"));
    EXPECT_EQ(TextOf(normal, "lTVA"), QStringLiteral("T.V.A (19%) :")); // the document's own rate
    EXPECT_EQ(InSummary(normal, "vAPayer"), 126);
    const Page ht = printProf<TfrmRptFactProf_Quorel>(1, [](auto& f) { f.PrintHT = true; }).pages.back();
    EXPECT_EQ(TextOf(ht, "lAPayer"), QStringLiteral("TOTAL H.T : "));
    // 1000 less the discount of 100; the VAT of 190 and the stamp of 250 stay out of the total
    // and, as checked below, off the paper.
    EXPECT_EQ(TextOf(ht, "vAPayer"), QStringLiteral("900.00"));
    // the discount printed above it: the lines' 1 000.00 less 100.00 is the total printed
    EXPECT_EQ(TextOf(ht, "vHT"), QStringLiteral("1 000.00"));
    EXPECT_EQ(TextOf(ht, "vRemise"), QStringLiteral("-100.00"));
    EXPECT_LT(InSummary(ht, "vRemise"), InSummary(ht, "vAPayer"));
    for (const char* hidden : {"lNet", "lTVA", "lTimbre"}) EXPECT_FALSE(Named(ht, hidden)) << hidden;
    // without a discount the total stands alone at the top of the column
    exec("UPDATE FENT_P SET MTREMISE = 0");
    const Page alone = printProf<TfrmRptFactProf_Quorel>(1, [](auto& f) { f.PrintHT = true; }).pages.back();
    EXPECT_EQ(TextOf(alone, "vAPayer"), QStringLiteral("1 000.00"));
    EXPECT_EQ(InSummary(alone, "vAPayer"), 29);
    for (const char* hidden : {"lHT", "lTVA", "lTimbre", "lRemise"}) EXPECT_FALSE(Named(alone, hidden)) << hidden;
    // the command line's name=value
    TfrmRptFactProf_Quorel f;
    // The option arrives as text from the command line, so both the accepted name and the
    // resulting flag are checked.
    EXPECT_TRUE(f.SetField(QStringLiteral("PrintHT"), QStringLiteral("1")));
    EXPECT_TRUE(f.PrintHT);
}

TEST_F(ProfDbTest, TaxInclusiveFixedLetterheadPrintsEveryRow) {
    // 10 x 100.00 at 19 %, 75.63 off: 924.37 + 175.63 = 1 100.00
    ProfTotals t;
    t.mtht = "1000";
    t.mtremise = "75.63";
    t.mttva = "175.63";
    t.mttmb = "0";
    addProforma(1, t, {Art("Huile", "10", "100")});
    const Page p = printProf<TfrmRptProf_TTC_Quorel>(1).pages.back();
    // The summary is tax-inclusive from its first row: 1000.00 x 1.19 = 1 190.00. The discount is
    // grossed up the same way, 75.63 x 1.19 = 89.9997, printed as -90.00, and the two lead exactly
    // to the 1 100.00 to pay.
    EXPECT_EQ(TextOf(p, "vHT"), QStringLiteral("1 190.00"));
    EXPECT_EQ(TextOf(p, "vRemise"), QStringLiteral("-90.00"));
    EXPECT_EQ(TextOf(p, "vNet"), QStringLiteral("1 100.00"));
    // This form keeps the stamp row at zero, where the TfrmRptFactProf layout leaves it out.
    EXPECT_EQ(TextOf(p, "vTimbre"), QStringLiteral("0.00"));
    EXPECT_EQ(TextOf(p, "vAPayer"), QStringLiteral("1 100.00"));
    // the unit price with its VAT, under the tax-inclusive caption
    EXPECT_EQ(TextOf(printProf<TfrmRptProf_TTC_Quorel>(1).pages[0], "dbPU"), QStringLiteral("119.00"));
}

TEST_F(ProfDbTest, LinesSubTotalsRowHeightsAndPriceSchedule) {
    std::vector<InvoiceLine> lines = {TextLine("Lot A"), Art("Huile", "2", "100"), Art("Huile", "1", "50"),
                                      Art("Sucre", "3", "10", 9002)};
    // Index 1 is the first article, since the text line holds index 0. Its 2 x 100 less 10 % gives
    // the 180 of the sub-total.
    lines[1].remise = "10";
    lines.push_back(SubTotal("Sous-total lot A"));
    addProforma(1, ProfTotals(), lines);
    const Page p = printProf<TfrmRptFactProf>(1).pages[0];
    // the amounts printed above it, each after its own discount (180 + 50 + 30)
    EXPECT_EQ(AllNamed(printProf<TfrmRptFactProf>(1), "dbTotal").last(), QStringLiteral("260.00"));
    // Row numbers count articles only: the text line before them and the sub-total after them take
    // none.
    EXPECT_EQ(AllNamed(printProf<TfrmRptFactProf>(1), "dbNo"), (QStringList{"1", "2", "3"}));
    EXPECT_EQ(AllNamed(printProf<TfrmRptFactProf>(1), "dbRem"), (QStringList{"10.00", "-", "-"}));
    EXPECT_EQ(AllNamed(printProf<TfrmRptFactProf>(1), "dbUM"),
              (QStringList{"U", "U", "KG"})); // no unit on the text line
    (void)p;
    EXPECT_EQ(AllNamed(printProf<TfrmRptFactProf_Ref>(1), "dbRef"),
              (QStringList{"REF-HUILE", "REF-HUILE", "REF-SUCRE"}));

    // the unit price schedule: prices in words, no totals, the date without a document box
    const ReportPages devis = printProf<TfrmRptFactProf_Devis>(1);
    // One price in words for each of the three articles; the text line and the sub-total have no
    // price to spell out.
    EXPECT_EQ(AllNamed(devis, "dbLettres").size(), 3);
    EXPECT_TRUE(AllNamed(devis, "dbLettres")[0].contains(QStringLiteral("ent"), Qt::CaseInsensitive));
    EXPECT_EQ(TextOf(devis.pages[0], "lTitre"), QStringLiteral("BORDEREAU DES PRIX UNITAIRES"));
    EXPECT_EQ(TextOf(devis.pages[0], "vDate"), QStringLiteral("Date : 15/03/2024"));
    EXPECT_FALSE(Named(devis.pages[0], "vNo"));
    EXPECT_FALSE(Named(devis.pages.back(), "vAPayer"));
    EXPECT_TRUE(Named(devis.pages.back(), "lPage")); // the page number also on the last page

    // 24 lines: rows 20 high where the row height follows the line count
    addProforma(2, ProfTotals(), ArticleLines(24));
    struct RowCase {
        const char* name;
        std::function<ReportPages()> run;
        int height;
    } rows[] = {
        {"model", [] { return printProf<TfrmRptFactProf>(2); }, 20},
        {"Ref", [] { return printProf<TfrmRptFactProf_Ref>(2); }, 20},
        {"TTC", [] { return printProf<TfrmRptFactProf_TTC>(2, [](auto& f) { f.Unattended = true; }); }, 20},
        {"TTC_Quorel", [] { return printProf<TfrmRptProf_TTC_Quorel>(2); }, 20},
        {"Devis", [] { return printProf<TfrmRptFactProf_Devis>(2); }, 20},
        {"Quorel", [] { return printProf<TfrmRptFactProf_Quorel>(2); }, 21},
    };
    for (const RowCase& r : rows) {
        const Page first = r.run().pages[0];
        // These pointers lead into the page, so it is held in a local that outlives them.
        const std::vector<const Item*> nos = first.allNamed(QStringLiteral("dbNo"));
        ASSERT_GE(nos.size(), 3u) << r.name;
        // The row height is read as the distance between the tops of two neighbouring rows, which
        // leaves out where the table starts on the page.
        EXPECT_EQ(nos[2]->rect.top() - nos[1]->rect.top(), r.height) << r.name;
    }
}

// Runs the same path as the command line, from the arguments to the text of the written PDF. The
// extra name=value arguments set the options that a window would otherwise set on the layout.
TEST_F(ProfDbTest, EveryProformaLayoutWritesItsPdfFromTheCommandLine) {
    ProfTotals t;
    t.mtht = "300";
    t.mttva = "57";
    addProforma(1, t, {Art("Huile", "2", "150")});
    struct Case {
        const char *layout, *expected;
        QStringList extra;
    } cases[] = {
        {"TfrmRptFactProf", "CODE : 500", {}},
        {"TfrmRptFactProf", "DEVIS QUANTITATIF", {"Title=DEVIS QUANTITATIF ET ESTIMATIF", "TitleSize=14"}},
        {"TfrmRptFactProf_Ref", "REF-HUILE", {}},
        {"TfrmRptFactProf_TTC", "Total à payer", {"TtcHT=250", "TtcTVA=50"}},
        {"TfrmRptFactProf_Quorel", "TOTAL H.T", {"PrintHT=1"}},
        {"TfrmRptProf_TTC_Quorel", "Total T.T.C Brut", {}},
        {"TfrmRptFactProf_Devis", "Prix en lettre", {}},
    };
    QTemporaryDir dir;
    // Neither script holds an answer; they record what is opened, so that the checks after the
    // loop can show that no message box and no dialog came up during these prints.
    MsgBoxScript msg;
    ModalScript modal;
    int n = 0;
    for (const Case& c : cases) {
        // A file of its own for each case, because one layout is printed twice and a leftover PDF
        // would hide a failed write.
        const QString file = dir.filePath(QStringLiteral("p%1.pdf").arg(n++));
        QStringList args{QString::fromLatin1(c.layout), QStringLiteral("1"), file};
        args += c.extra;
        QString message;
        EXPECT_EQ(RunPdfCommand(args, &message), 0) << c.layout << " " << message.toStdString();
        ASSERT_TRUE(QFile::exists(file)) << c.layout;
        EXPECT_TRUE(PdfText(file).contains(S(c.expected))) << c.layout;
    }
    EXPECT_TRUE(msg.calls.empty());
    EXPECT_TRUE(modal.shown.isEmpty());
    QString message;
    const QString missing = dir.filePath(QStringLiteral("missing.pdf"));
    // An unknown document ends with exit code 1 and a message naming layout and number, and leaves
    // no empty PDF behind.
    EXPECT_EQ(RunPdfCommand({QStringLiteral("TfrmRptFactProf"), QStringLiteral("999"), missing}, &message), 1);
    EXPECT_EQ(message, S("Document introuvable : TfrmRptFactProf n° 999"));
    EXPECT_FALSE(QFile::exists(missing));
}
