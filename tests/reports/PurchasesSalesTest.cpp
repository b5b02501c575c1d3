// The purchases and sales comparison and the purchases by family on a small
// dossier worked out by hand: periods apart, empty groups, detail off, daily
// numbering; both questions each way, two net prices of one article, a
// credit-note line, an article without family, the cumulated quantities.
#include <gtest/gtest.h>
#include "support/Printers.h"
#include "reports/URptAchatFam.h"
#include "reports/URptAchatFam_Cum.h"
#include "reports/URptCompVtHa.h"
#include "SalesListingFixture.h"
#include "support/TestEnv.h"

using saleslisting::itemsNamed;
using saleslisting::printed;
using saleslisting::printedFirst;

namespace {

//  FENT_H no      date   supplier  MTHT  MTREMISE MTTVA   lines (QTE x P_UNIT, REMISE, TVA)
//  1      000001  05/03  20        1000  100      171     VIS 10 x 100 r10 t17; VIS 5 x 80 t17
//  2      000002  20/03  21         200  0         38     PEINTURE 2 x 100 t19; SANS FAMILLE 1 x 50 t19
//  3      000003  25/03  20  (avoir) -80 0        -13.60  VIS -1 x 80 t17
//  5      000005  28/03  21          25  0          0     CLOU 2.5 x 10 t0
//  4      000004  10/04  20         300  0         51     CLOU 3 x 100 t17
//  FENT   000001 (Z1) 05/04 1000 / 0 / 190;  000002 (A1) 06/04 500 / 50 / 85.50
//  FENT_CS 5  06/04  vendor SAID ALI: cheque 1000 + cash 200 - discount 30 = 1170
class PurchasesSalesTest : public saleslisting::SalesListingTest {
protected:
    void SetUp() override {
        // SessionFixture's SetUp is called by name, so a SetUp of the class in between does not
        // run here; the dossier is made from scratch below.
        SessionFixture::SetUp();
        SetLocaleFormats();
        WorkingContext& wc = WC();
        wc.ExerciseYear = 2024;
        wc.CompanyStatut = QStringLiteral("SARL NARDEX TEST");
        wc.PrintIntegerQty = false;
        // With 0 the comparison prints NOFACT (000001, 000002); with 1, as the daily numbers test
        // sets it, it prints and orders by NOFACT1 (A1, Z1).
        wc.DocNumberFormat = 0;
        rows::Supplier(conn(), 20, QStringLiteral("FOUR A"));
        rows::Supplier(conn(), 21, QStringLiteral("FOUR B"));
        rows::Client(conn(), 10, QStringLiteral("ALPHA SARL"));
        rows::Insert(
            conn(), QStringLiteral("T_VENDORS"),
            {{QStringLiteral("ID_VENDOR"), 1}, {QStringLiteral("NOM"), "SAID"}, {QStringLiteral("PRENOM"), "ALI"}});
        // the families' ids come from their generator
        int i = 0;
        // The generated ids are kept in fam because the articles and the expected group labels
        // both need them. The order of the names fixes the indexes: 0 QUINCAILLERIE, 1 PEINTURES,
        // 2 OUTILS. No article is put in OUTILS.
        for (const char* name : {"QUINCAILLERIE", "PEINTURES", "OUTILS"})
            fam[i++] = rows::InsertReturning(conn(), QStringLiteral("FFAM"),
                                             {{QStringLiteral("LIBELLE"), QString::fromLatin1(name)}},
                                             QStringLiteral("ID_FAM"));
        rows::Article(conn(), 1, QStringLiteral("VIS 6MM"), {{QStringLiteral("ID_FAM"), fam[0]}});
        rows::Article(conn(), 2, QStringLiteral("CLOU"), {{QStringLiteral("ID_FAM"), fam[0]}});
        rows::Article(conn(), 3, QStringLiteral("PEINTURE"), {{QStringLiteral("ID_FAM"), fam[1]}});
        // No ID_FAM is given: what is bought of this article must still be counted, under "(sans
        // famille)".
        rows::Article(conn(), 4, QStringLiteral("SANS FAMILLE"));
        // The header's discount of 100 is not the 10 % of its first line, so header and lines
        // differ: 1071.00 with VAT on the header against 1053.00 + 468.00 = 1521.00 on the lines,
        // a gap of 450.00.
        purchase(1, "000001", QDate(2024, 3, 5), 20, 1, "1000", "100", "171");
        line("FDET_H", 1, 1, 1, "10", "100", "10", "1", "17");
        line("FDET_H", 1, 2, 1, "5", "80", "0", "1", "17");
        // The header says 200 where the lines make 250 before VAT: 238.00 against 297.50 with VAT,
        // a second gap, of 59.50.
        purchase(2, "000002", QDate(2024, 3, 20), 21, 1, "200", "0", "38");
        line("FDET_H", 2, 1, 3, "2", "100", "0", "1", "19");
        line("FDET_H", 2, 2, 4, "1", "50", "0", "1", "19");
        // The credit note is stored with its signs, -80 on the header and -1 on the line. The
        // comparison prints -80.00, so AVOIR = -1 must not turn the sign a second time.
        purchase(3, "000003", QDate(2024, 3, 25), 20, -1, "-80", "0", "-13.60");
        line("FDET_H", 3, 1, 1, "-1", "80", "0", "1", "17");
        purchase(5, "000005", QDate(2024, 3, 28), 21, 1, "25", "0", "0");
        line("FDET_H", 5, 1, 2, "2.5", "10", "0", "1", "0");
        // Dated outside March: it must stay out of the March figures, and it is the one purchase
        // the April run finds.
        purchase(4, "000004", QDate(2024, 4, 10), 20, 1, "300", "0", "51");
        line("FDET_H", 4, 1, 2, "3", "100", "0", "1", "17");
        // The daily numbers run against the dates: Z1 is the earlier invoice and A1 the later, so
        // ordering by NOFACT1 swaps the two rows.
        sale(1, "000001", "Z1", QDate(2024, 4, 5), "1000", "0", "190");
        sale(2, "000002", "A1", QDate(2024, 4, 6), "500", "50", "85.50");
        // No VAT amount is given for the ticket; the comparison prints 0.00 for it and takes the
        // 1170.00 as its amount before tax.
        rows::Ticket(conn(), 5, QDate(2024, 4, 6),
                     {{QStringLiteral("ID_VENDOR"), 1},
                      {QStringLiteral("MT_CHQ"), "1000"},
                      {QStringLiteral("MT_ESP"), "200"},
                      {QStringLiteral("MT_REM"), "30"}});
        openDataModule(true);
        RegisterReportsListings();
    }

    // Writes the header alone. The lines go in apart, through line(), which is what lets the
    // totals of a header differ from those of its lines. The amounts are stored with the sign they
    // are given.
    void purchase(int id, const char* no, const QDate& date, int supplier, int avoir, const char* ht, const char* rem,
                  const char* tva) {
        rows::Header(conn(), QStringLiteral("FENT_H"), id, QString::fromLatin1(no), date,
                     {{QStringLiteral("ID_FOUR"), supplier},
                      {QStringLiteral("AVOIR"), avoir},
                      {QStringLiteral("MTHT"), QString::fromLatin1(ht)},
                      {QStringLiteral("MTREMISE"), QString::fromLatin1(rem)},
                      {QStringLiteral("MTTVA"), QString::fromLatin1(tva)}});
    }

    // Sales have a header and no lines: the comparison needs no more than MTHT, MTREMISE and
    // MTTVA. NOFACT1 takes the daily number, NOFACT the running one.
    void sale(int id, const char* no, const char* no1, const QDate& date, const char* ht, const char* rem,
              const char* tva) {
        rows::Header(conn(), QStringLiteral("FENT"), id, QString::fromLatin1(no), date,
                     {{QStringLiteral("NOFACT1"), QString::fromLatin1(no1)},
                      {QStringLiteral("ID_CLIENT"), 10},
                      {QStringLiteral("AVOIR"), 1},
                      {QStringLiteral("MTHT"), QString::fromLatin1(ht)},
                      {QStringLiteral("MTREMISE"), QString::fromLatin1(rem)},
                      {QStringLiteral("MTTVA"), QString::fromLatin1(tva)}});
    }

    // Filled by SetUp from the generator; label() gives a real id only after that.
    qint64 fam[3] = {};
    // The group title as the cumulated listing prints it, id first: an id of 7 would give "7 .
    // QUINCAILLERIE". It is built from the stored id because the generator's value is not known
    // beforehand.
    QString label(int k, const char* name) const { return QStringLiteral("%1 . ").arg(fam[k]) + QLatin1String(name); }

    // The purchase and sales periods are independent. The caller gives the first; the second is
    // preset to April and can still be changed before the listing runs.
    std::unique_ptr<TfrmRptCompVtHa> comparison(const QDate& buyFrom, const QDate& buyTo, bool detail) {
        auto r = std::make_unique<TfrmRptCompVtHa>(&conn());
        r->DateDH = buyFrom;
        r->DateFH = buyTo;
        r->DateDV = QDate(2024, 4, 1);
        r->DateFV = QDate(2024, 4, 30);
        r->WithDetail = detail;
        r->Unattended = true;
        return r;
    }

    // With -1 the listing takes in both suppliers and the name stays empty. The name is fixed to
    // FOUR B, so 21 is the one positive id that goes with it. The period is March for both uses.
    std::unique_ptr<TfrmRptAchatFam> byFamily(qint64 supplier) {
        auto r = std::make_unique<TfrmRptAchatFam>(&conn());
        r->IdFour = supplier;
        r->SupplierName = supplier > 0 ? QStringLiteral("FOUR B") : QString();
        r->DateD = QDate(2024, 3, 1);
        r->DateF = QDate(2024, 3, 31);
        return r;
    }
};

} // namespace

// The groups come in a fixed order: purchases, invoices, till tickets. The summary then sets the
// two sales groups together against the purchases. The expected lists follow the rows in printing
// order.
TEST_F(PurchasesSalesTest, MarchPurchasesAgainstAprilSalesWithTheirGroupsAndSummary) {
    auto rpt = comparison(QDate(2024, 3, 1), QDate(2024, 3, 31), true);
    const auto pages = RunListingHeadless(*rpt);
    ASSERT_TRUE(pages.has_value());
    EXPECT_EQ(printedFirst(*pages, "lPeriode"), QStringLiteral("Période Achats : Du  01/03/2024  Au 31/03/2024"));
    EXPECT_EQ(printedFirst(*pages, "lSubTitle"), QStringLiteral("Période Ventes : Du  01/04/2024  Au 30/04/2024"));
    EXPECT_EQ(printed(*pages, "lType"), QStringList({"ACHATS", "VENTES", "POINT DE VENTE"}));
    EXPECT_EQ(printed(*pages, "lblTIERS"), QStringList({"Fournisseur", "Client", "Fournisseur"}));
    EXPECT_EQ(printed(*pages, "dbNOFACT"),
              QStringList({"000001", "000002", "000003", "000005", "000001", "000002", "5"}));
    EXPECT_EQ(printed(*pages, "dbTIERS").last(), QStringLiteral("SAID ALI"));
    // Amounts are net of the header's discount: 1000 - 100 = 900.00 and 500 - 50 = 450.00. The
    // ticket counts 1000 + 200 - 30 = 1170.00.
    EXPECT_EQ(printed(*pages, "dbMT_HT"),
              QStringList({"900.00", "200.00", "-80.00", "25.00", "1 000.00", "450.00", "1 170.00"}));
    EXPECT_EQ(printed(*pages, "dbMT_TVA").last(), QStringLiteral("0.00"));
    EXPECT_EQ(printed(*pages, "lTotType"),
              QStringList({"Total Achats : ", "Total Ventes : ", "Total Point de Vente : "}));
    // Group totals include VAT: 1071.00 + 238.00 - 93.60 + 25.00 = 1240.40 for the purchases,
    // 1190.00 + 535.50 = 1725.50 for the invoices.
    EXPECT_EQ(printed(*pages, "TotType"), QStringList({"1 240.40", "1 725.50", "1 170.00"}));
    // To be read in threes (before tax, VAT, with VAT): sales, purchases, then sales less
    // purchases. Sales before tax are 1000 + 450 + 1170 = 2620.00; less 1045.00 that leaves
    // 1575.00, and 275.50 - 195.40 = 80.10 of VAT makes 1655.10.
    const QStringList summary = printed(*pages, "lTotHtV") + printed(*pages, "lTotTvaV") + printed(*pages, "lTtcV") +
        printed(*pages, "lTotHtH") + printed(*pages, "lTotTvaH") + printed(*pages, "lTtcH") +
        printed(*pages, "lDifHT") + printed(*pages, "lDifTva") + printed(*pages, "lDifTTC");
    EXPECT_EQ(summary,
              QStringList({"2 620.00", "275.50", "2 895.50", "1 045.00", "195.40", "1 240.40", "1 575.00", "80.10",
                           "1 655.10"}));
    // A check that does not rest on typed figures: the report's total against the same sum asked
    // of FENT_H directly.
    EXPECT_EQ(FormatCurrency(rpt->PurchasesHT()).trimmed(),
              sqlSum(QStringLiteral("MTHT - MTREMISE"),
                     QStringLiteral("FENT_H WHERE DFACT BETWEEN '2024-03-01' AND '2024-03-31'"))
                  .trimmed());
}

// Three runs on one dossier. The DocNumberFormat of 1 set in the second still holds in the third;
// SetUp puts it back to 0 for the next test.
TEST_F(PurchasesSalesTest, EmptyGroupsDetailOffAndDailyNumbers) {
    {
        // no purchases in February, no detail: the group totals and the summary only
        auto rpt = comparison(QDate(2024, 2, 1), QDate(2024, 2, 29), false);
        const auto pages = RunListingHeadless(*rpt);
        ASSERT_TRUE(pages.has_value());
        EXPECT_TRUE(printed(*pages, "dbNOFACT").isEmpty());
        EXPECT_TRUE(printed(*pages, "lType").isEmpty());
        // An empty group keeps its total line, at 0.00, so the three totals stay in their places.
        EXPECT_EQ(printed(*pages, "TotType"), QStringList({"0.00", "1 725.50", "1 170.00"}));
        // Without purchases the difference is the whole of the sales: 1725.50 + 1170.00.
        EXPECT_EQ(printedFirst(*pages, "lDifTTC"), QStringLiteral("2 895.50"));
        // The work table still has its rows after the run. The placeholder is written there even
        // with the detail off, when it is not printed.
        EXPECT_EQ(scalar("SELECT COUNT(*) FROM W_VT_HA WHERE CODE = '0' AND TIERS = '*** AUCUN ACHAT *** '"), 1);
    }
    {
        // with detail, the placeholder row; the daily numbers order the invoices
        WC().DocNumberFormat = 1;
        auto rpt = comparison(QDate(2024, 2, 1), QDate(2024, 2, 29), true);
        const auto pages = RunListingHeadless(*rpt);
        ASSERT_TRUE(pages.has_value());
        EXPECT_EQ(printed(*pages, "dbTIERS").first(), QStringLiteral("*** AUCUN ACHAT ***"));
        // A1 is of 06/04 and Z1 of 05/04, so the rows follow the daily number and not the date.
        // The placeholder has **** for its number.
        EXPECT_EQ(printed(*pages, "dbNOFACT"), QStringList({"****", "A1", "Z1", "5"}));
        // The placeholder takes the first day of the purchase period as its date.
        EXPECT_EQ(printed(*pages, "dbDFACT").first(), QStringLiteral("01/02/2024"));
    }
    // no sales either: both sales groups hold their placeholder
    auto rpt = comparison(QDate(2024, 3, 1), QDate(2024, 3, 31), true);
    // A single day without invoices or tickets. The dates are read when the listing runs, so
    // setting them after comparison() is enough.
    rpt->DateDV = rpt->DateFV = QDate(2024, 12, 1);
    const auto pages = RunListingHeadless(*rpt);
    // The first four rows are the purchases of March; the placeholders of the two sales groups
    // follow them.
    EXPECT_EQ(printed(*pages, "dbTIERS").mid(4), QStringList({"*** AUCUNE VENTE ***", "*** AUCUNE VENTE ***"}));
    EXPECT_EQ(printedFirst(*pages, "lTotHtV"), QStringLiteral("0.00"));
}

// The totals question comes only after a yes to the detail, so the first case has one question.
// The family quantities are the same in the three cases; prices and amounts hang on the second
// answer.
TEST_F(PurchasesSalesTest, PurchasesByFamilyAnswersEachWay) {
    struct Case {
        QList<int> answers; // to the detail question, then the totals question
        QStringList questions;
        QStringList articles; // the article rows printed
        bool prices; // prices, amounts and the grand total
        QStringList footers;
    } cases[] = {
        {{mrNo}, {"Voulez-vous imprimer le détail ?"}, {}, false, {"PEINTURES", "QUINCAILLERIE", "(sans famille)"}},
        {{mrYes, mrNo},
         {"Voulez-vous imprimer le détail ?", "Voulez-vous imprimer les totaux ?"},
         {"PEINTURE", "CLOU", "VIS 6MM", "VIS 6MM", "SANS FAMILLE"},
         false,
         {"TOTAL : PEINTURES", "TOTAL : QUINCAILLERIE", "TOTAL : (sans famille)"}},
        {{mrYes, mrYes},
         {"Voulez-vous imprimer le détail ?", "Voulez-vous imprimer les totaux ?"},
         {"PEINTURE", "CLOU", "VIS 6MM", "VIS 6MM", "SANS FAMILLE"},
         true,
         {"TOTAL : PEINTURES", "TOTAL : QUINCAILLERIE", "TOTAL : (sans famille)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answers.size());
        // The script has to exist before the listing runs: it answers the questions in their order
        // and keeps their texts for the check below.
        MsgBoxScript boxes(std::deque<int>(c.answers.begin(), c.answers.end()));
        auto rpt = byFamily(-1);
        const auto pages = RunListingHeadless(*rpt);
        ASSERT_TRUE(pages.has_value());
        EXPECT_EQ(boxes.texts(), c.questions);
        // OUTILS bought nothing: not printed; the article without a family
        // row under "(sans famille)", then the purchases' own discounts and
        // roundings, last, without a footer
        EXPECT_EQ(printed(*pages, "dbLIBELLE"),
                  QStringList({"PEINTURES", "QUINCAILLERIE", "(sans famille)", "Remises et arrondis"}));
        EXPECT_EQ(printed(*pages, "sdDESIG"), c.articles);
        // Without detail the footer is the bare family name; under article rows it takes the
        // "TOTAL : " prefix.
        EXPECT_EQ(printed(*pages, "lFam_1"), c.footers);
        // The credit note counts down: QUINCAILLERIE has 10 + 5 - 1 of VIS and 2.5 of CLOU, 16.50.
        // The discounts row brings no quantity.
        EXPECT_EQ(printed(*pages, "lFamQte"), QStringList({"2.00", "16.50", "1.00"}));
        // The amounts, the unit prices, the grand total and the lPU item come and go together.
        EXPECT_EQ(!printed(*pages, "dbTOT_FAM").isEmpty(), c.prices);
        EXPECT_EQ(!printed(*pages, "sdPUTTC").isEmpty(), c.prices);
        EXPECT_EQ(!printed(*pages, "vSum0").isEmpty(), c.prices);
        EXPECT_EQ(!printed(*pages, "lPU").isEmpty(), c.prices);
        if (!c.prices) continue;
        // each line counts after its discount, VAT on that: the article rows
        // add up to their family's amount (25.00 + 1 053.00 + 374.40)
        // the headers count 509.50 less than their lines (000001: 1 000.00 - 100.00 + 171.00
        // for lines of 1 300.00 + 221.00; 000002: 200.00 + 38.00 for 250.00 + 47.50)
        EXPECT_EQ(printed(*pages, "dbTOT_FAM"), QStringList({"238.00", "1 452.40", "59.50", "-509.50"}));
        // An article has one row per net price with VAT. VIS has 100 x 0.90 x 1.17 = 105.30 and 80
        // x 1.17 = 93.60; the credit note, also at 80, joins the second row.
        EXPECT_EQ(printed(*pages, "sdPUTTC"), QStringList({"119.00", "10.00", "105.30", "93.60", "59.50"}));
        // 10 x 105.30 = 1053.00, and (5 - 1) x 93.60 = 374.40.
        EXPECT_EQ(printed(*pages, "sdTOTAL"), QStringList({"238.00", "25.00", "1 053.00", "374.40", "59.50"}));
        // the total is that of the families printed, "(sans famille)" and the
        // discounts with them: what the purchases count, as the comparison's
        EXPECT_EQ(printedFirst(*pages, "vSum0"), QStringLiteral("1 240.40"));
        EXPECT_EQ(FormatCurrency(rpt->GrandTotal()).trimmed(),
                  sqlSum(QStringLiteral("MTHT - MTREMISE + MTTVA"),
                         QStringLiteral("FENT_H WHERE DFACT BETWEEN '2024-03-01' AND '2024-03-31'"))
                      .trimmed());
        // Key -1 holds the amount of the articles without a family.
        EXPECT_EQ(rpt->FamilyAmounts().at(-1), Money::fromString("59.50"));
    }
}

TEST_F(PurchasesSalesTest, PurchasesByFamilyOfOneSupplierAndTheCumulatedQuantities) {
    auto rpt = byFamily(21);
    // No answers are scripted here: the two choices are set on the report itself.
    rpt->ShowDetail = true;
    rpt->ShowTotals = true;
    const auto pages = RunListingHeadless(*rpt);
    ASSERT_TRUE(pages.has_value());
    EXPECT_EQ(printedFirst(*pages, "lSubTitle"), QStringLiteral("Fournis.: 21 - FOUR B"));
    // Supplier 21 has 000002 and 000005. Their lines make 322.50, their headers 238.00 + 25.00 =
    // 263.00, hence -59.50. The gap of 450.00 on 000001 is supplier 20's and stays out.
    EXPECT_EQ(printed(*pages, "dbTOT_FAM"), QStringList({"238.00", "25.00", "59.50", "-59.50"}));
    EXPECT_EQ(printed(*pages, "sdDESIG"), QStringList({"PEINTURE", "CLOU", "SANS FAMILLE"}));

    TfrmRptAchatFam_Cum cum(&conn());
    cum.DateD = QDate(2024, 3, 1);
    cum.DateF = QDate(2024, 3, 31);
    const auto cp = RunListingHeadless(cum);
    ASSERT_TRUE(cp.has_value());
    // CLOU's 2.5 prints as it is; a family without articles is left out, the
    // article without a family row is under "(sans famille)", last
    const QStringList families{label(0, "QUINCAILLERIE"), label(1, "PEINTURES"), "(sans famille)"};
    EXPECT_EQ(printed(*cp, "lGroup"), families);
    EXPECT_EQ(printed(*cp, "dbDESIG"), QStringList({"CLOU", "VIS 6MM", "PEINTURE", "SANS FAMILLE"}));
    // One row per article whatever its price: VIS is 10 + 5 - 1 = 14.00, where the other listing
    // splits it in two.
    EXPECT_EQ(printed(*cp, "dbQTE"), QStringList({"2.50", "14.00", "2.00", "1.00"}));
    EXPECT_EQ(printed(*cp, "lFamFoot"), families);
    EXPECT_EQ(printed(*cp, "lFamQte"), QStringList({"16.50", "2.00", "1.00"}));
    EXPECT_TRUE(printed(*cp, "vSum0").isEmpty());
    // April: only CLOU was bought, PEINTURES has no footer
    TfrmRptAchatFam_Cum april(&conn());
    april.DateD = QDate(2024, 4, 1);
    april.DateF = QDate(2024, 4, 30);
    const auto ap = RunListingHeadless(april);
    EXPECT_EQ(printed(*ap, "dbDESIG"), QStringList({"CLOU"}));
    EXPECT_EQ(printed(*ap, "lFamQte"), QStringList({"3.00"}));
}
