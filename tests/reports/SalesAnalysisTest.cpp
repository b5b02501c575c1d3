// The sales analyses on a small dossier worked out by hand:
//
//  families 1 BOISSONS, 2 CONSERVES, 3 DIVERS (sells nothing)
//  articles 10 EAU (1), 11 JUS (1), 20 THON (2), 30 SANS FAMILLE (none),
//           40 SIX PRIX (99, a family FFAM no longer holds)
//  invoices (March 2024 unless said)
//    1 000001 05/03 ALPHA(100) MP 0 user ADMIN driver 5  total 468
//        EAU 3 x 100 rem 10 tva 17 = 315.90; THON 2 x 50 tva 19 = 119.00; a text line
//    2 000002 10/03 BETA(101)  MP 1 user SARA  driver 5  total 100 (discount 20)
//        EAU 1 x 120 = 120; SANS FAMILLE 5 x 10 = 50
//    3 000003 20/03 ALPHA credit note, user ADMIN        total -100
//        JUS -1 x 100 = -100
//    5 000005 25/03 BETA MP 0 user SARA                   total 21
//        SIX PRIX at 1, 2, 3, 4, 5 and 6
//    4 000004 15/04 BETA (outside March): EAU 7 x 100
//  tickets: 1 08/03 vendor 1, customer "100": EAU 2 x 100, JUS 1 x 50 (250)
//           2 10/03 vendor 2, no customer: THON 1 x 60 (60)
//
// Sales by family in March: BOISSONS 315.90 + 120 - 100 + 200 + 50 = 585.90,
// CONSERVES 119 + 60 = 179.00, DIVERS 0.00; total 764.90.
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include "core/WorkingContext.h"
#include "documents/SalesLine.h"
#include "fb/Query.h"
#include "reports/SalesFigures.h"
#include "platform/Format.h"
#include "printing/RptLayout.h"
#include "report/PageModel.h"
#include "reports/ReportDispatch.h"
#include "reports/Register.h"
#include "reports/URptCtrbClient.h"
#include "reports/URptDetailVente.h"
#include "reports/URptEcatv.h"
#include "reports/URptEtatVentePrix.h"
#include "reports/URptEtat_Vente_CLT_ART.h"
#include "reports/URptListFactByUser.h"
#include "reports/URptListHV.h"
#include "reports/URptListRem.h"
#include "reports/URptVenteArt.h"
#include "reports/URptVenteFam.h"
#include "reports/WorkTable.h"
#include "core/USchemaUpgrade.h"
#include "support/ListingRun.h"
#include "support/TestEnv.h"
#include "support/Rows.h"
#include "support/SessionFixture.h"

namespace {

QStringList salesTexts(const report::ReportPages& pages, const QString& name) {
    QStringList l;
    for (const report::Page& p : pages.pages)
        for (const report::Item* i : p.allNamed(name)) l << i->text;
    return l;
}

QString salesFirst(const report::ReportPages& pages, const QString& name) {
    const QStringList l = salesTexts(pages, name);
    return l.isEmpty() ? QStringLiteral("<absent>") : l.first();
}

const report::Item* salesItem(const report::ReportPages& pages, const QString& name, const QString& text) {
    for (const report::Page& p : pages.pages)
        for (const report::Item* i : p.allNamed(name))
            if (i->text == text) return i;
    return nullptr;
}

class SalesAnalysisTest : public SessionFixture {
protected:
    void SetUp() override {
        SessionFixture::SetUp();
        SetLocaleFormats();
        WorkingContext& wc = WC();
        wc.ExerciseYear = 2024;
        wc.CompanyStatut = QStringLiteral("SARL NARDEX TEST");
        wc.PrintIntegerQty = false;
        family(1, "BOISSONS");
        family(2, "CONSERVES");
        family(3, "DIVERS");
        rows::Article(conn(), 10, QStringLiteral("EAU"), {{QStringLiteral("ID_FAM"), 1}});
        rows::Article(conn(), 11, QStringLiteral("JUS"), {{QStringLiteral("ID_FAM"), 1}});
        rows::Article(conn(), 20, QStringLiteral("THON"), {{QStringLiteral("ID_FAM"), 2}});
        rows::Article(conn(), 30, QStringLiteral("SANS FAMILLE"));
        rows::Article(conn(), 40, QStringLiteral("SIX PRIX"), {{QStringLiteral("ID_FAM"), 99}});
        rows::Client(conn(), 100, QStringLiteral("ALPHA"));
        rows::Client(conn(), 101, QStringLiteral("BETA"));
        rows::Client(conn(), 102, QStringLiteral("GAMMA"));
        rows::Insert(conn(), QStringLiteral("T_VENDORS"),
                     {{QStringLiteral("ID_VENDOR"), 1},
                      {QStringLiteral("NOM"), QStringLiteral("KARIM")},
                      {QStringLiteral("PRENOM"), QStringLiteral("ALI")}});
        rows::Insert(conn(), QStringLiteral("T_VENDORS"),
                     {{QStringLiteral("ID_VENDOR"), 2},
                      {QStringLiteral("NOM"), QStringLiteral("NOURA")},
                      {QStringLiteral("PRENOM"), QStringLiteral("SAMI")}});
        invoice(1, "000001", QDate(2024, 3, 5), 100, 0, 1, "ADMIN", 5, "400", "68", "0");
        line(1, 1, 10, "3", "100", "10", "17");
        line(1, 2, 20, "2", "50", "0", "19");
        line(1, 3, -1, "0", "0", "0", "0", "2");
        invoice(2, "000002", QDate(2024, 3, 10), 101, 1, 1, "SARA", 5, "120", "0", "20");
        line(2, 1, 10, "1", "120", "0", "0");
        line(2, 2, 30, "5", "10", "0", "0");
        invoice(3, "000003", QDate(2024, 3, 20), 100, 0, -1, "ADMIN", 0, "-100", "0", "0");
        line(3, 1, 11, "-1", "100", "0", "0", "1", -1);
        invoice(5, "000005", QDate(2024, 3, 25), 101, 0, 1, "SARA", 0, "21", "0", "0");
        for (int i = 1; i <= 6; ++i) line(5, i, 40, "1", QByteArray::number(i).constData(), "0", "0");
        invoice(4, "000004", QDate(2024, 4, 15), 101, 0, 1, "SARA", 0, "700", "0", "0");
        line(4, 1, 10, "7", "100", "0", "0");
        ticket(1, QDate(2024, 3, 8), QTime(9, 0), 1, "100", "250");
        ticketLine(1, 1, 10, "2", "100");
        ticketLine(1, 2, 11, "1", "50");
        ticket(2, QDate(2024, 3, 10), QTime(7, 30), 2, "", "60");
        ticketLine(2, 1, 20, "1", "60");
        openDataModule(true);
        RegisterReportsListings();
    }

    void family(int id, const char* name) {
        rows::Insert(conn(), QStringLiteral("FFAM"),
                     {{QStringLiteral("ID_FAM"), id}, {QStringLiteral("LIBELLE"), QString::fromLatin1(name)}});
        // the insert trigger numbers the family: it takes the id wanted here
        exec(QStringLiteral("UPDATE FFAM SET ID_FAM = %1 WHERE LIBELLE = '%2'").arg(id).arg(QLatin1String(name)));
    }
    void invoice(int id, const char* no, const QDate& d, int client, int mp, int avoir, const char* user, int driver,
                 const char* ht, const char* tva, const char* rem) {
        rows::Header(conn(), QStringLiteral("FENT"), id, QString::fromLatin1(no), d,
                     {{QStringLiteral("ID_CLIENT"), client},
                      {QStringLiteral("MP"), mp},
                      {QStringLiteral("AVOIR"), avoir},
                      {QStringLiteral("USERID"), QString::fromLatin1(user)},
                      {QStringLiteral("ID_CHAUF"), driver},
                      {QStringLiteral("MTHT"), QString::fromLatin1(ht)},
                      {QStringLiteral("MTTVA"), QString::fromLatin1(tva)},
                      {QStringLiteral("MTREMISE"), QString::fromLatin1(rem)},
                      {QStringLiteral("MTTMB"), QStringLiteral("0")},
                      {QStringLiteral("MT_TH"), QStringLiteral("0")}});
    }
    void line(int fact, int num, int art, const char* qte, const char* pu, const char* rem, const char* tva,
              const char* ctl = "1", int avoir = 1) {
        rows::Line(conn(), QStringLiteral("FDET"), fact, num, art, QString::fromLatin1(qte), QString::fromLatin1(pu),
                   {{QStringLiteral("REMISE"), QString::fromLatin1(rem)},
                    {QStringLiteral("TVA"), QString::fromLatin1(tva)},
                    {QStringLiteral("CTL"), QString::fromLatin1(ctl)},
                    {QStringLiteral("AVOIR"), avoir}});
    }
    void ticket(int id, const QDate& d, const QTime& t, int vendor, const char* client, const char* esp) {
        rows::Ticket(conn(), id, d,
                     {{QStringLiteral("HFACT"), t},
                      {QStringLiteral("ID_VENDOR"), vendor},
                      {QStringLiteral("ID_CLIENT"), QString::fromLatin1(client)},
                      {QStringLiteral("MT_ESP"), QString::fromLatin1(esp)},
                      {QStringLiteral("MT_CHQ"), QStringLiteral("0")},
                      {QStringLiteral("MT_REM"), QStringLiteral("0")}});
    }
    void ticketLine(int fact, int num, int art, const char* qte, const char* pu) {
        rows::Insert(conn(), QStringLiteral("FDET_CS"),
                     {{QStringLiteral("ID_FACT"), fact},
                      {QStringLiteral("NUM"), num},
                      {QStringLiteral("ID_ART"), art},
                      {QStringLiteral("QTE"), QString::fromLatin1(qte)},
                      {QStringLiteral("P_UNIT"), QString::fromLatin1(pu)},
                      {QStringLiteral("P_HA"), QStringLiteral("0")},
                      {QStringLiteral("TVA"), QStringLiteral("0")}});
    }

    template <class L>
    report::ReportPages run(L& l) {
        l.DateD = QDate(2024, 3, 1);
        l.DateF = QDate(2024, 3, 31);
        auto pages = RunListingHeadless(l);
        EXPECT_TRUE(pages.has_value());
        return pages.value_or(report::ReportPages());
    }

    // An amount summed by the database, printed as the listings print it.
    QString sqlSum(const QString& sql) {
        fb::Query q(conn(), sql);
        q.Open();
        return FormatCurrency(q.FieldByIndex(0).AsDecimal());
    }
};

} // namespace

TEST_F(SalesAnalysisTest, SalesByFamilyCountInvoiceAndTicketLinesAndTheArticlesWithoutAFamilyLast) {
    EXPECT_EQ(SalesLineOf(LinePrices::PreTax, Money(3), Money(100), Money(10), Money(17)).ttc,
              Money::fromString("315.90"));
    TfrmRptVenteFam rpt;
    const report::ReportPages p = run(rpt);
    // SANS FAMILLE (50.00) and SIX PRIX (21.00) have no family row: under "(sans famille)", last
    EXPECT_EQ(salesTexts(p, "dbLIBELLE"), QStringList({"BOISSONS", "CONSERVES", "DIVERS", "(sans famille)"}));
    EXPECT_EQ(salesTexts(p, "dbTOT"), QStringList({"585.90", "179.00", "0.00", "71.00"}));
    EXPECT_EQ(salesFirst(p, "totTOT"), QStringLiteral("835.90"));
    EXPECT_EQ(salesFirst(p, "lTotal"), QStringLiteral("Total Général : "));
    // the same total from the lines of every article
    EXPECT_EQ(salesFirst(p, "totTOT"),
              sqlSum(QStringLiteral("SELECT SUM(X) FROM (SELECT A.QTE * A.P_UNIT * (100 - A.REMISE) / 100 * "
                                    "(100 + A.TVA) / 100 AS X FROM FDET A JOIN FENT B ON A.ID_FACT = B.ID_FACT "
                                    "JOIN FART F ON F.ID_ART = A.ID_ART WHERE B.DFACT "
                                    "BETWEEN '2024-03-01' AND '2024-03-31' UNION ALL SELECT A.QTE * A.P_UNIT FROM "
                                    "FDET_CS A JOIN FENT_CS B ON A.ID_FACT = B.ID_FACT JOIN FART F ON F.ID_ART = "
                                    "A.ID_ART WHERE B.DFACT BETWEEN '2024-03-01' AND '2024-03-31')")));
    // two columns on a landscape page
    ASSERT_FALSE(p.pages.empty());
    EXPECT_GT(p.pages[0].size.width(), p.pages[0].size.height());
    const report::Item* boissons = salesItem(p, "dbLIBELLE", "BOISSONS");
    const report::Item* conserves = salesItem(p, "dbLIBELLE", "CONSERVES");
    ASSERT_TRUE(boissons && conserves);
    EXPECT_NE(boissons->rect.x(), conserves->rect.x());

    // one family
    TfrmRptVenteFam one;
    one.IdFam = 2;
    const report::ReportPages q = run(one);
    EXPECT_EQ(salesTexts(q, "dbLIBELLE"), QStringList({"CONSERVES"}));
    EXPECT_EQ(salesFirst(q, "totTOT"), QStringLiteral("179.00"));
}

TEST_F(SalesAnalysisTest, OneCustomerByFamilyCountsItsTicketsAndPrintsEveryFamily) {
    TfrmRptVente_Clt_Fam rpt;
    rpt.IdClient = 100;
    rpt.ClientName = QStringLiteral("ALPHA");
    const report::ReportPages p = run(rpt);
    EXPECT_EQ(salesFirst(p, "lSubTitle"), QStringLiteral("100 - ALPHA"));
    // BOISSONS: 315.90 - 100 by invoice, 200 + 50 by the ticket naming "100"
    EXPECT_EQ(salesTexts(p, "dbTOT"), QStringList({"465.90", "119.00", "0.00", "0.00"}));
    EXPECT_EQ(salesFirst(p, "totTOT"), QStringLiteral("584.90"));

    TfrmRptVente_Clt_Fam none;
    none.IdClient = -1;
    MsgBoxScript boxes;
    EXPECT_FALSE(RunListingHeadless(none).has_value());
    EXPECT_EQ(boxes.texts(), QStringList({"Veuilles sélectionner un client SVP !"}));
}

TEST_F(SalesAnalysisTest, FamiliesWithTheirCustomersLargestFirstWithShares) {
    TfrmRptVenteFam_Clt rpt;
    const report::ReportPages p = run(rpt);
    // DIVERS sold nothing: left out; tickets do not count here; the articles
    // without a family row under "(sans famille)", with their customer
    EXPECT_EQ(salesTexts(p, "dbLIBELLE"),
              QStringList({"Famille : BOISSONS", "Famille : CONSERVES", "Famille : (sans famille)"}));
    EXPECT_EQ(salesTexts(p, "dbTOT"), QStringList({"335.90", "119.00", "71.00"}));
    EXPECT_EQ(salesTexts(p, "sdNOM"), QStringList({"ALPHA", "BETA", "ALPHA", "BETA"}));
    EXPECT_EQ(salesTexts(p, "sdNO"), QStringList({"1", "2", "1", "1"}));
    EXPECT_EQ(salesTexts(p, "sdTOT_CLT"), QStringList({"215.90", "120.00", "119.00", "71.00"}));
    EXPECT_EQ(salesTexts(p, "sdSHARE"), QStringList({"64.28 %", "35.72 %", "100.00 %", "100.00 %"}));
    EXPECT_EQ(salesFirst(p, "totTOT"), QStringLiteral("525.90"));
}

TEST_F(SalesAnalysisTest, LinesByArticleCutTheirAmountsAndTotalOneArticle) {
    EXPECT_EQ(ListHVLineOf(Money::fromString("0.333"), Money(10), Money(), Money(7)).total, Money::fromString("3.56"));
    struct Case {
        const char* side;
        qint64 art, fam;
        QStringList numbers, ttc;
        QString totQte, totTtc; // "<absent>" without an article
    } cases[] = {
        // every article line, by its place in the document: 000001's text line is not a sale
        {"V",
         -1,
         -1,
         {"000001", "000002", "000003", "000005", "000001", "000002", "000005", "000005", "000005", "000005", "000005"},
         {"315.90", "120.00", "-100.00", "1.00", "119.00", "50.00", "2.00", "3.00", "4.00", "5.00", "6.00"},
         "<absent>",
         "<absent>"},
        {"V", 10, -1, {"000001", "000002"}, {"315.90", "120.00"}, "4.00", "435.90"},
        {"V", -1, 2, {"000001"}, {"119.00"}, "<absent>", "<absent>"},
        {"H", -1, -1, {}, {}, "<absent>", "<absent>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.side) + " " + std::to_string(c.art) + " " + std::to_string(c.fam));
        TfrmRptListHV rpt;
        rpt.Side = QString::fromLatin1(c.side);
        rpt.IdArt = c.art;
        rpt.IdFam = c.fam;
        const report::ReportPages p = run(rpt);
        EXPECT_EQ(salesFirst(p, "lTitle"),
                  rpt.Side == "H" ? QStringLiteral("Listing des Achats") : QStringLiteral("Listing des Ventes"));
        EXPECT_EQ(salesTexts(p, "dbNOFACT"), c.numbers);
        EXPECT_EQ(salesTexts(p, "dbTTC"), c.ttc);
        EXPECT_EQ(salesFirst(p, "totQTE"), c.totQte);
        EXPECT_EQ(salesFirst(p, "totTTC"), c.totTtc);
    }
    // the credit-note line prints in bold, the others do not; no text line prints as a row of stars
    TfrmRptListHV all;
    const report::ReportPages p = run(all);
    const report::Item* credit = salesItem(p, "dbTTC", "-100.00");
    const report::Item* plain = salesItem(p, "dbTTC", "315.90");
    ASSERT_TRUE(credit && plain);
    EXPECT_TRUE(credit->font.bold());
    EXPECT_FALSE(plain->font.bold());
    EXPECT_FALSE(salesTexts(p, "dbDESIG").contains(QStringLiteral("************")));
}

TEST_F(SalesAnalysisTest, SalesByPriceMergeInvoiceAndTicketPricesAndMarkMorePrices) {
    TfrmRptEtatVentePrix rpt;
    const report::ReportPages p = run(rpt);
    // JUS sold -1 and 1: a total of 0 is left out
    EXPECT_EQ(salesTexts(p, "dbDESIG"), QStringList({"EAU", "SANS FAMILLE", "SIX PRIX", "THON"}));
    EXPECT_EQ(salesTexts(p, "dbQTE"), QStringList({"6.00", "5.00", "6.00", "3.00"}));
    // EAU: 120 by invoice, 100 by invoice and by ticket (3 + 2)
    EXPECT_EQ(salesTexts(p, "dbPV1"), QStringList({"120.00", "10.00", "6.00", "50.00"}));
    EXPECT_EQ(salesTexts(p, "dbQV1"), QStringList({"1.00", "5.00", "1.00", "2.00"}));
    EXPECT_EQ(salesTexts(p, "dbPV2"), QStringList({"100.00", "-", "5.00", "60.00"}));
    EXPECT_EQ(salesTexts(p, "dbQV2"), QStringList({"5.00", "1.00", "1.00"}));
    EXPECT_EQ(salesTexts(p, "dbPV5"), QStringList({"-", "-", "2.00", "-"}));
    // the sixth price of SIX PRIX: the mark, on its row only
    int marks = 0;
    for (const report::Page& pg : p.pages)
        for (const report::Item* i : pg.allNamed(QStringLiteral("lPlus"))) marks += i->text == QLatin1String("+");
    EXPECT_EQ(marks, 1);
}

// The prices pre-tax: a tax-inclusive invoice's price loses its line's rate, a
// ticket line without a rate takes its article's; lines at one pre-tax price
// make one slot, whatever the invoice's kind, with or without a family asked.
TEST_F(SalesAnalysisTest, SalesByPriceTakeThePricesPreTaxWithOrWithoutAFamily) {
    rows::Article(conn(), 50, QStringLiteral("TTC"), {{QStringLiteral("ID_FAM"), 3}, {QStringLiteral("TVA"), 19}});
    invoice(6, "000006", QDate(2024, 3, 12), 100, 0, 1, "ADMIN", 0, "600", "0", "0");
    line(6, 1, 50, "2", "119", "0", "19");
    line(6, 2, 50, "3", "119", "0", "19");
    line(6, 3, 50, "1", "119", "0", "0");
    exec(QStringLiteral("UPDATE FENT SET PRIX_TTC = 1 WHERE ID_FACT = 6"));
    invoice(7, "000007", QDate(2024, 3, 14), 101, 0, 1, "ADMIN", 0, "400", "76", "0");
    line(7, 1, 50, "4", "100", "0", "19");
    ticket(3, QDate(2024, 3, 15), QTime(10, 0), 1, "", "238");
    ticketLine(3, 1, 50, "1", "238");
    exec(QStringLiteral("UPDATE FDET_CS SET TVA = NULL WHERE ID_FACT = 3"));
    for (const int fam : {3, 0}) {
        SCOPED_TRACE(fam);
        TfrmRptEtatVentePrix rpt;
        rpt.IdFam = fam;
        const report::ReportPages p = run(rpt);
        const QStringList names = salesTexts(p, "dbDESIG");
        ASSERT_FALSE(names.isEmpty());
        EXPECT_EQ(names.last(), QStringLiteral("TTC"));
        if (fam == 3) {
            EXPECT_EQ(names.size(), 1);
        }
        EXPECT_EQ(salesTexts(p, "dbQTE").last(), QStringLiteral("11.00"));
        // the invoices' prices first, highest first, then the ticket's
        EXPECT_EQ(salesTexts(p, "dbPV1").last(), QStringLiteral("119.00"));
        EXPECT_EQ(salesTexts(p, "dbPV2").last(), QStringLiteral("100.00"));
        EXPECT_EQ(salesTexts(p, "dbPV3").last(), QStringLiteral("200.00"));
        EXPECT_EQ(salesTexts(p, "dbQV1").last(), QStringLiteral("1.00"));
        EXPECT_EQ(salesTexts(p, "dbQV2").last(), QStringLiteral("9.00"));
        EXPECT_EQ(salesTexts(p, "dbQV3").last(), QStringLiteral("1.00"));
    }
}

TEST_F(SalesAnalysisTest, CumulatedQuantitiesByFamilyAtTheirPrecision) {
    EXPECT_EQ(salesrpt::WholeQuantity(Money::fromString("2.5")), Money(3));
    EXPECT_EQ(salesrpt::WholeQuantity(Money::fromString("-2.5")), Money(-3));
    TfrmRptVenteFam_Cum rpt;
    const report::ReportPages p = run(rpt);
    EXPECT_EQ(salesTexts(p, "lGroup"), QStringList({"1 . BOISSONS", "2 . CONSERVES", "(sans famille)"}));
    // JUS: -1 by invoice and 1 by ticket: not printed
    EXPECT_EQ(salesTexts(p, "dbDESIG"), QStringList({"EAU", "THON", "SANS FAMILLE", "SIX PRIX"}));
    EXPECT_EQ(salesTexts(p, "dbQTE"), QStringList({"6.00", "3.00", "5.00", "6.00"}));
    EXPECT_EQ(salesTexts(p, "gtotQTE"), QStringList({"6.00", "3.00", "11.00"}));
    EXPECT_EQ(salesTexts(p, "lGroupTotal"), QStringList({"1 . BOISSONS : ", "2 . CONSERVES : ", "(sans famille) : "}));
    // whole numbers where the dossier prints its quantities so
    WC().PrintIntegerQty = true;
    TfrmRptVenteFam_Cum whole;
    const report::ReportPages w = run(whole);
    EXPECT_EQ(salesTexts(w, "dbQTE"), QStringList({"6", "3", "5", "6"}));
    EXPECT_EQ(salesTexts(w, "gtotQTE"), QStringList({"6", "3", "11"}));
}

TEST_F(SalesAnalysisTest, SalesByPersonEachModeSourceAndTypeFilter) {
    struct Case {
        const char* mode;
        int source;
        const char* person;
        int type;
        const char* title;
        QStringList numbers;
        QString total;
    } cases[] = {
        {"C", 0, "5", -1, "Etat des Factures livrées par : ", {"000001", "000002"}, "568.00"},
        {"C", 0, "", -1, "Etat des Factures", {"000001", "000002", "000003", "000005"}, "489.00"},
        {"F", 1, "ADMIN", -1, "Etat des Factures établies par : ", {"000001", "000003"}, "368.00"},
        {"F", 1, "", 5, "Etat des Factures", {"000003"}, "-100.00"},
        {"F", 1, "", 1, "Etat des Factures", {"000002"}, "100.00"},
        {"F", 2, "1", -1, "Etat des Tickets de caisse établis par : ", {"1"}, "250.00"},
        // merged by date, a day's invoices before its tickets; the person is ignored
        {"F",
         0,
         "ADMIN",
         -1,
         "Etat des Factures & Tickets de Caisse",
         {"000001", "1", "000002", "2", "000003", "000005"},
         "799.00"},
        // the type still filters the merged invoices
        {"F", 0, "", 5, "Etat des Factures & Tickets de Caisse", {"1", "2", "000003"}, "210.00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.mode) + std::to_string(c.source) + c.person + std::to_string(c.type));
        TfrmRptListFactByUser rpt;
        rpt.Title = QStringLiteral("Listing des Ventes");
        rpt.Mode = QString::fromLatin1(c.mode);
        rpt.Source = c.source;
        rpt.PersonKey = QString::fromLatin1(c.person);
        rpt.TypeFact = c.type;
        const report::ReportPages p = run(rpt);
        EXPECT_EQ(salesFirst(p, "lTitle"), QString::fromUtf8(c.title));
        EXPECT_EQ(salesTexts(p, "dbNOFACT"), c.numbers);
        QStringList numbers;
        for (int i = 1; i <= c.numbers.size(); ++i) numbers << QString::number(i);
        EXPECT_EQ(salesTexts(p, "dbNO"), numbers);
        EXPECT_EQ(salesFirst(p, "totTOT"), c.total);
        EXPECT_TRUE(salesTexts(p, "sdDESIG").isEmpty());
    }
    // credit notes underlined; the detail lists the article lines (none for the text line)
    TfrmRptListFactByUser rpt;
    rpt.Mode = QStringLiteral("F");
    rpt.Source = 0;
    rpt.WithDetail = true;
    const report::ReportPages p = run(rpt);
    const report::Item* credit = salesItem(p, "dbTOT", "-100.00");
    const report::Item* plain = salesItem(p, "dbTOT", "468.00");
    ASSERT_TRUE(credit && plain);
    EXPECT_TRUE(credit->font.underline());
    EXPECT_FALSE(plain->font.underline());
    EXPECT_EQ(salesTexts(p, "sdDESIG").mid(0, 5), QStringList({"EAU", "THON", "EAU", "JUS", "EAU"}));
    EXPECT_EQ(salesTexts(p, "sdREMISE").mid(2, 2), QStringList({"-", "-"}));
    // a driver's or vendor's key that is not a number: a clear refusal, no listing
    for (const char* mode : {"C", "F"}) {
        TfrmRptListFactByUser bad;
        bad.Mode = QString::fromLatin1(mode);
        bad.Source = 2;
        bad.PersonKey = QStringLiteral("SAID");
        MsgBoxScript boxes;
        EXPECT_FALSE(RunListingHeadless(bad).has_value());
        ASSERT_EQ(boxes.texts().size(), 1);
        EXPECT_TRUE(boxes.texts().first().contains(QStringLiteral("n'est pas un nombre")));
    }
    // Printed without a window, the same refusal goes to the error output: no box waits.
    {
        QTemporaryDir dir;
        MsgBoxScript boxes;
        QString msg;
        EXPECT_EQ(RunPdfCommand({QStringLiteral("TfrmRptListFactByUser"), QStringLiteral("0"),
                                 dir.filePath(QStringLiteral("v.pdf")), QStringLiteral("Source=2"),
                                 QStringLiteral("PersonKey=SAID")},
                                &msg),
                  1);
        EXPECT_TRUE(msg.contains(QStringLiteral("n'est pas un nombre"))) << msg.toStdString();
        EXPECT_TRUE(boxes.texts().isEmpty());
        EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("v.pdf"))));
    }
    // The user is named only when the listing is his: everyone's sales ("Tous") name nobody.
    struct Named {
        int source;
        const char* subtitle;
    } named[] = {{0, ""}, {1, "ZORRO"}};
    for (const Named& c : named) {
        TfrmRptListFactByUser rpt;
        rpt.Mode = QStringLiteral("F");
        rpt.Source = c.source;
        rpt.PersonKey = QStringLiteral("ADMIN");
        rpt.PersonText = QStringLiteral("ZORRO");
        const report::ReportPages p = run(rpt);
        EXPECT_EQ(salesFirst(p, "lSubTitle").trimmed(), QString::fromLatin1(c.subtitle)) << c.source;
    }
}

TEST_F(SalesAnalysisTest, QuantitiesByCustomerAndArticleWithPricesAndForOneArticle) {
    TfrmRptEtat_Vente_CLT_ART rpt;
    rpt.Unattended = true;
    rpt.ShowPrices = true;
    const report::ReportPages p = run(rpt);
    EXPECT_EQ(salesTexts(p, "lGroup"), QStringList({"100 - ALPHA", "101 - BETA"}));
    EXPECT_EQ(salesTexts(p, "dbDESIG"), QStringList({"EAU", "JUS", "THON", "EAU", "SANS FAMILLE", "SIX PRIX"}));
    EXPECT_EQ(salesTexts(p, "dbNO"), QStringList({"1", "2", "3", "1", "2", "3"}));
    EXPECT_EQ(salesTexts(p, "dbTOT_QTE"), QStringList({"3.00", "-1.00", "2.00", "1.00", "5.00", "6.00"}));
    EXPECT_EQ(salesTexts(p, "dbPRIX").last(), QStringLiteral("1.00 ; 2.00 ; 3.00 ; 4.00 ; 5.00 ; 6.00"));

    // the question when nobody gave the answer
    {
        TfrmRptEtat_Vente_CLT_ART asked;
        MsgBoxScript boxes({mrNo});
        const report::ReportPages q = run(asked);
        EXPECT_EQ(boxes.texts(), QStringList({"Voulez-vous imprimer les prix ?"}));
        EXPECT_TRUE(salesTexts(q, "dbPRIX").isEmpty());
    }

    TfrmRptEtat_Vente_CLT_ART one;
    one.Unattended = true;
    one.IdArt = 10;
    one.ArticleName = QStringLiteral("EAU");
    const report::ReportPages q = run(one);
    EXPECT_EQ(salesTexts(q, "dbQTE"), QStringList({"3.00", "1.00"}));
    EXPECT_EQ(salesTexts(q, "vSum0"), QStringList({"4"}));
    EXPECT_TRUE(salesTexts(q, "lGroup").first().contains(QStringLiteral("10 - EAU")));
}

TEST_F(SalesAnalysisTest, SaleLinesOfAnArticleThroughTheWorkTable) {
    TfrmRptVenteArt_Det rpt;
    rpt.IdArt = 10;
    rpt.ArticleName = QStringLiteral("EAU");
    const report::ReportPages p = run(rpt);
    EXPECT_EQ(salesTexts(p, "dbID_FACT"), QStringList({"000001", "000002", "1"}));
    EXPECT_EQ(salesTexts(p, "dbNOM"), QStringList({"ALPHA", "BETA", "ALPHA"}));
    EXPECT_EQ(salesFirst(p, "totQTE"), QStringLiteral("6.00"));
    // 3 x 100.00 less 10 % (270.00), 120.00 and the ticket's 200.00
    EXPECT_EQ(salesFirst(p, "totTOTAL"), QStringLiteral("590.00"));
    // printing again does not fill again
    RunListingHeadless(rpt);
    EXPECT_EQ(rpt.Computations(), 1);

    // without an article: every invoice article line of the period (000001's text line is
    // not one), no ticket line
    TfrmRptVenteArt_Det all;
    const report::ReportPages q = run(all);
    EXPECT_EQ(salesTexts(q, "dbID_FACT").size(), 11);
    EXPECT_FALSE(salesTexts(q, "dbID_FACT").contains(QStringLiteral("1")));
}

TEST_F(SalesAnalysisTest, DetailDiscountsAndContribution) {
    TfrmRptDetailVente det;
    const report::ReportPages d = run(det);
    EXPECT_EQ(salesFirst(d, "lPeriode"), QStringLiteral("Période du 01/03/2024  au 31/03/2024"));
    EXPECT_TRUE(salesTexts(d, "lGroupTotal").contains(QStringLiteral("TOTAL EAU : 4")));
    EXPECT_EQ(salesTexts(d, "dbNOFACT").size(), 11); // the article lines: 000001's text line is not one

    TfrmRptDetailVente day;
    day.DateD = day.DateF = QDate(2024, 3, 5);
    EXPECT_EQ(salesFirst(RunListingHeadless(day).value(), "lPeriode"), QStringLiteral("Journée du 05/03/2024"));

    TfrmrptListRem rem;
    const report::ReportPages r = run(rem);
    EXPECT_EQ(salesTexts(r, "dbNOFACT"), QStringList({"000002"}));
    EXPECT_EQ(salesFirst(r, "totMTREMISE"), QStringLiteral("20.00"));

    EXPECT_EQ(TfrmRptCtrbClient::Share(Money(5), Money()), Money());
    TfrmRptCtrbClient ctrb;
    ctrb.IdClient = 100;
    const report::ReportPages c = run(ctrb);
    // turnover without the discount: 468 + 120 - 100 + 21 in March, ALPHA 368
    EXPECT_EQ(salesTexts(c, "dbTOT_CA"), QStringList({"368.00"}));
    EXPECT_EQ(salesTexts(c, "dbPART"), QStringList({"72.29 %"}));
    EXPECT_EQ(salesFirst(c, "vSum0"), QStringLiteral("509.00"));
}

TEST_F(SalesAnalysisTest, CustomersAndArticlesOfOneFamilyOrAll) {
    TfrmRptVente_Fam_Client_D all;
    all.Unattended = true;
    const report::ReportPages p = run(all);
    EXPECT_EQ(salesFirst(p, "lSubTitle"), QStringLiteral("G L O B A L"));
    EXPECT_EQ(salesTexts(p, "lGroup"), QStringList({"100 - ALPHA", "101 - BETA"}));
    EXPECT_EQ(salesTexts(p, "dbDESIG"), QStringList({"EAU", "JUS", "THON", "EAU", "SANS FAMILLE", "SIX PRIX"}));
    // Each line at its tax-inclusive amount after its discount: ALPHA 315.90
    // (3 x 100 less 10 % at 17 %) + 119.00 - 100.00
    EXPECT_EQ(salesTexts(p, "dbTOTAL"), QStringList({"315.90", "-100.00", "119.00", "120.00", "50.00", "21.00"}));
    EXPECT_EQ(salesTexts(p, "gtotTOTAL"), QStringList({"334.90", "191.00"}));
    EXPECT_EQ(salesFirst(p, "totTOTAL"), QStringLiteral("525.90"));

    TfrmRptVente_Fam_Client_D one;
    one.Unattended = true;
    one.IdFam = 1;
    const report::ReportPages q = run(one);
    EXPECT_EQ(salesFirst(q, "lSubTitle"), QStringLiteral("Famille : BOISSONS"));
    EXPECT_EQ(salesFirst(q, "totTOTAL"), QStringLiteral("335.90"));
}

// Quantities of up to four decimals print as sold (two decimals at least),
// and the amounts are the lines' by the sales lines' rule, a counter sale's
// tax-inclusive lines as they are: 1.235 x 10.00 less 10 % at 19 % is
// 11.11 + 2.11 = 13.22 (the quantity kept at two decimals and the price
// before its discount made 1.24 and 12.40); a counter sale's 2.5 x 11.90 at
// 19 % is 29.75.
TEST_F(SalesAnalysisTest, CustomersAndArticlesPrintQuantitiesAsSoldAndTheLinesAmounts) {
    const QString longName = QStringLiteral("SOCIETE DE DISTRIBUTION DES PRODUITS ALIMENTAIRES ET BOISSONS DU SUD");
    rows::Client(conn(), 103, longName);
    invoice(6, "000006", QDate(2024, 3, 26), 103, 0, 1, "ADMIN", 0, "12.35", "2.11", "1.24");
    line(6, 1, 10, "1.235", "10.00", "10", "19");
    invoice(7, "000007", QDate(2024, 3, 27), 103, 0, 1, "ADMIN", 0, "25.00", "4.75", "0");
    exec(QStringLiteral("UPDATE FENT SET PRIX_TTC = 1 WHERE ID_FACT = 7"));
    line(7, 1, 11, "2.5", "11.90", "0", "19");
    TfrmRptVente_Fam_Client_D rpt;
    rpt.Unattended = true;
    rpt.IdFam = 1;
    const report::ReportPages p = run(rpt);
    EXPECT_EQ(salesTexts(p, "lGroup"),
              QStringList({"100 - ALPHA", "101 - BETA", QStringLiteral("103 - ") + longName.left(59)}));
    EXPECT_EQ(salesTexts(p, "dbTOT_QTE"), QStringList({"3.00", "-1.00", "1.00", "1.235", "2.50"}));
    EXPECT_EQ(salesTexts(p, "dbTOTAL"), QStringList({"315.90", "-100.00", "120.00", "13.22", "29.75"}));
    EXPECT_EQ(salesTexts(p, "gtotTOTAL"), QStringList({"215.90", "120.00", "42.97"}));
    EXPECT_EQ(salesFirst(p, "totTOTAL"), QStringLiteral("378.87"));
    EXPECT_FALSE(p.allTexts().join(QLatin1Char('|')).contains(QStringLiteral("????")));
}

TEST_F(SalesAnalysisTest, EveryListingRendersThroughTheCommandLineAndTheDispatchFitsThem) {
    EXPECT_TRUE(DispatchFieldMismatches().isEmpty());
    QTemporaryDir dir;
    const std::vector<QStringList> calls = {
        {"TfrmRptVenteFam", "IdFam=-1"},
        {"TfrmRptListHV", "Side=V", "IdArt=10"},
        {"TfrmRptListFactByUser", "Mode=F", "Source=0", "WithDetail=1"},
        {"TfrmRptEtatVentePrix"},
        {"TfrmRptEtat_Vente_CLT_ART", "Side=C", "ShowPrices=1"},
        {"TfrmRptVenteFam_Cum"},
        {"TfrmRptVenteArt_Det", "IdArt=10"},
        {"TfrmRptDetailVente"},
        {"TfrmrptListRem"},
        {"TfrmRptVente_Clt_Fam", "IdClient=100"},
        {"TfrmRptVenteFam_Clt"},
        {"TfrmRptVente_Fam_Client_D"},
        {"TfrmRptCtrbClient", "IdClient=100"},
    };
    for (const QStringList& call : calls) {
        SCOPED_TRACE(call.first().toStdString());
        QStringList args{call.first(), QStringLiteral("0"), dir.filePath(call.first() + QStringLiteral(".pdf")),
                         QStringLiteral("DateD=01/03/2024"), QStringLiteral("DateF=31/03/2024")};
        args << call.mid(1);
        QString msg;
        report::ReportPages written;
        EXPECT_EQ(RunPdfCommand(args, &msg, &written), 0) << msg.toStdString();
        EXPECT_FALSE(written.pages.empty());
    }
}

TEST_F(SalesAnalysisTest, WorkTablesAreTemporaryAndTheUpgradeDropsThePlainOnesOfOlderVersions) {
    auto relationType = [&](const QString& name) {
        fb::Query q(conn(), QStringLiteral("SELECT RDB$RELATION_TYPE FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = :N"));
        q.ParamByName(QStringLiteral("N")).AsString(name);
        q.Open();
        return q.Eof() ? -1 : int(q.FieldByIndex(0).AsInteger());
    };
    auto columnCount = [&](const QString& name) {
        fb::Query q(conn(), QStringLiteral("SELECT COUNT(*) FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = :N"));
        q.ParamByName(QStringLiteral("N")).AsString(name);
        q.Open();
        return int(q.FieldByIndex(0).AsInteger());
    };
    const std::vector<const WorkTableDef*> tables = {&SalesLinesTable(), &CustomerArticleLinesTable(),
                                                     &SalesMarginTable()};
    for (const WorkTableDef* t : tables) {
        SCOPED_TRACE(t->name.toStdString());
        EXPECT_EQ(relationType(t->name), 4);
        EXPECT_EQ(columnCount(t->name), t->columnNames().size());
    }
    // an older dossier: the plain tables of the earlier program, no temporary ones
    closeSession();
    for (const WorkTableDef* t : tables) exec(QStringLiteral("DROP TABLE ") + t->name);
    for (const char* old : {"VENTE_ART", "EV_TABLE", "VENTE_ART_DET_ADMIN", "VENTE_ART_DET_SARA"})
        exec(QStringLiteral("CREATE TABLE %1 (ID_ART INTEGER)").arg(QLatin1String(old)));
    exec(QStringLiteral("UPDATE T_SCHEMA_VERSION SET VERSION_NO = 4"));
    EXPECT_TRUE(UpgradeSchemaWhenOlder(conn()));
    for (const WorkTableDef* t : tables) EXPECT_EQ(relationType(t->name), 4) << t->name.toStdString();
    for (const char* old : {"VENTE_ART", "EV_TABLE", "VENTE_ART_DET_ADMIN", "VENTE_ART_DET_SARA"})
        EXPECT_EQ(relationType(QLatin1String(old)), -1) << old;
}

// May: invoice 50 (ALPHA) less 10 % of its header, EAU 100 at 19 % and THON 50
// at 9 %: 156.15 in the journal for lines of 119.00 + 54.50; invoice 51
// (BETA) less 20.00 as an amount, JUS 2 x 30 at 19 %: 51.40 for 71.40;
// invoice 52 (BETA) two EAU of 0.05 at 19 %: 0.11, the rate's VAT cut once,
// for lines of 0.05 each; ticket 60 (ALPHA) EAU 2 x 50 less its own 5.00.
// Each analysis prints the difference as a row of its own, so that its total
// is what the journal counts for the same documents.
TEST_F(SalesAnalysisTest, TheAnalysesTotalWhatTheJournalCountsTheDiscountsInARowOfTheirOwn) {
    auto invoiceOf = [&](int id, const char* no, int day, int client, const char* remise, const char* type) {
        invoice(id, no, QDate(2024, 5, day), client, 2, 1, "ADMIN", 0, "0", "0", "0");
        exec(QStringLiteral("UPDATE FENT SET REMISE = %1, TYPE_REM = '%2' WHERE ID_FACT = %3")
                 .arg(QLatin1String(remise), QLatin1String(type))
                 .arg(id));
    };
    invoiceOf(50, "000050", 2, 100, "10", "T");
    line(50, 1, 10, "1", "100", "0", "19");
    line(50, 2, 20, "1", "50", "0", "9");
    invoiceOf(51, "000051", 3, 101, "20", "G");
    line(51, 1, 11, "2", "30", "0", "19");
    invoiceOf(52, "000052", 5, 101, "0", "T");
    line(52, 1, 10, "1", "0.05", "0", "19");
    line(52, 2, 10, "1", "0.05", "0", "19");
    ticket(60, QDate(2024, 5, 5), QTime(10, 0), 1, "100", "100");
    exec(QStringLiteral("UPDATE FENT_CS SET MT_REM = 5 WHERE ID_FACT = 60"));
    ticketLine(60, 1, 10, "2", "50");
    conn().Commit();
    auto inMay = [](auto& l) {
        l.DateD = QDate(2024, 5, 1);
        l.DateF = QDate(2024, 5, 31);
    };
    // The journal of May, and the part of it that the invoices make.
    TfrmRptEcatv journal;
    inMay(journal);
    journal.Unattended = true;
    ASSERT_TRUE(RunListingHeadless(journal).has_value());
    Money whole;
    for (int k = 0; k < TfrmRptEcatv::Slots; ++k) whole += journal.TurnoverTotal(k) + journal.VatTotal(k);
    EXPECT_EQ(whole, Money::fromString("302.66"));
    const Money invoices = whole - Money::fromString("95.00");
    auto total = [](const report::ReportPages& p, const char* name) {
        return Money::fromString(salesFirst(p, QString::fromLatin1(name)).remove(QLatin1Char(' ')));
    };

    TfrmRptVenteFam byFamily;
    inMay(byFamily);
    const auto p25 = RunListingHeadless(byFamily);
    ASSERT_TRUE(p25.has_value());
    EXPECT_EQ(salesTexts(*p25, "dbLIBELLE"),
              QStringList({"BOISSONS", "CONSERVES", "DIVERS", "(sans famille)", "Remises et arrondis"}));
    EXPECT_EQ(salesTexts(*p25, "dbTOT"), QStringList({"290.50", "54.50", "0.00", "0.00", "-42.34"}));
    EXPECT_EQ(total(*p25, "totTOT"), whole);

    TfrmRptVenteFam_Clt withCustomers;
    inMay(withCustomers);
    const auto p59 = RunListingHeadless(withCustomers);
    ASSERT_TRUE(p59.has_value());
    EXPECT_EQ(salesTexts(*p59, "dbLIBELLE"),
              QStringList({"Famille : BOISSONS", "Famille : CONSERVES", "Remises et arrondis"}));
    EXPECT_EQ(total(*p59, "totTOT"), invoices);

    TfrmRptVente_Fam_Client_D detailed;
    inMay(detailed);
    detailed.Unattended = true;
    const auto p68 = RunListingHeadless(detailed);
    ASSERT_TRUE(p68.has_value());
    EXPECT_EQ(salesTexts(*p68, "dbDESIG"),
              QStringList({"EAU", "THON", "Remises et arrondis", "EAU", "JUS", "Remises et arrondis"}));
    EXPECT_EQ(salesTexts(*p68, "dbTOTAL"), QStringList({"119.00", "54.50", "-17.35", "0.10", "71.40", "-19.99"}));
    EXPECT_EQ(salesTexts(*p68, "gtotTOTAL"), QStringList({"156.15", "51.51"}));
    EXPECT_EQ(total(*p68, "totTOTAL"), invoices);
}

// Two sales in June of 1.5 EAU at 3.01: each row prints 4.52 (4.515), and
// the total is the sum of those rows, 9.04.
TEST_F(SalesAnalysisTest, TheSaleLinesOfAnArticleTotalTheirPrintedRows) {
    for (int id : {70, 71}) {
        invoice(id, QByteArray::number(id).rightJustified(6, '0').constData(), QDate(2024, 6, id - 60), 100, 2, 1,
                "ADMIN", 0, "4.51", "0", "0");
        line(id, 1, 10, "1.5", "3.01", "0", "0");
    }
    conn().Commit();
    TfrmRptVenteArt_Det rpt;
    rpt.IdArt = 10;
    rpt.DateD = QDate(2024, 6, 1);
    rpt.DateF = QDate(2024, 6, 30);
    const auto p = RunListingHeadless(rpt);
    ASSERT_TRUE(p.has_value());
    // 1.5 x 3.01 is 4.515: each line counts 4.51, as its invoice's 4.51 does.
    EXPECT_EQ(salesTexts(*p, "dbTOTAL"), QStringList({"4.51", "4.51"}));
    EXPECT_EQ(salesFirst(*p, "totTOTAL"), QStringLiteral("9.02"));
}

// The sale lines of an article read each line by the sales lines' one rule,
// after its own discount, at the dossier's precision: with "Nbre de
// décimales" at 3, 12.345 x 100.00 prints 12.345 and 1 234.50, and 2 x 650.00
// less 10 % prints its discount and 1 170.00; the total is the invoices' HT.
TEST_F(SalesAnalysisTest, TheSaleLinesOfAnArticleTakeTheirDiscountAndTheirPrecision) {
    WC().AmountDecimals = 3;
    invoice(70, "000070", QDate(2024, 6, 10), 100, 2, 1, "ADMIN", 0, "1234.50", "0", "0");
    line(70, 1, 10, "12.345", "100", "0", "0");
    invoice(71, "000071", QDate(2024, 6, 11), 100, 2, 1, "ADMIN", 0, "1300", "0", "130");
    line(71, 1, 10, "2", "650", "10", "0");
    conn().Commit();
    TfrmRptVenteArt_Det rpt;
    rpt.IdArt = 10;
    rpt.DateD = QDate(2024, 6, 1);
    rpt.DateF = QDate(2024, 6, 30);
    const auto p = RunListingHeadless(rpt);
    ASSERT_TRUE(p.has_value());
    EXPECT_EQ(salesTexts(*p, "dbQTE"), QStringList({"12.345", "2.00"}));
    EXPECT_EQ(salesTexts(*p, "dbPU"), QStringList({"100.00", "650.00"}));
    EXPECT_EQ(salesTexts(*p, "dbREMISE"), QStringList({"10.00"})); // none printed for the first
    EXPECT_EQ(salesTexts(*p, "dbTOTAL"), QStringList({"1 234.50", "1 170.00"}));
    EXPECT_EQ(salesFirst(*p, "totQTE"), QStringLiteral("14.345"));
    EXPECT_EQ(salesFirst(*p, "totTOTAL"), QStringLiteral("2 404.50"));
    EXPECT_EQ(rpt.Total(QStringLiteral("TOTAL")),
              Money::fromString(QStringLiteral("1234.50")) + Money(1300) - Money(130));
}

// A credit note whose discount was typed as an amount gives it back with the
// note's sign: the note of 2 x 30.00 at 19 % less 20.00 comes to -51.40 in the
// journal (VAT on the undiscounted base), and each analysis takes the same
// -51.40 (-71.40 of lines and +20.00 of discount) beside an invoice of 119.00
// less 10 %.
TEST_F(SalesAnalysisTest, ACreditNotesAmountDiscountComesBackWithItsSignInTheAnalysesAsInTheJournal) {
    auto document = [&](int id, const char* no, int avoir, const char* remise, const char* type) {
        invoice(id, no, QDate(2024, 6, 4), 101, 2, avoir, "ADMIN", 0, "0", "0", "0");
        exec(QStringLiteral("UPDATE FENT SET REMISE = %1, TYPE_REM = '%2' WHERE ID_FACT = %3")
                 .arg(QLatin1String(remise), QLatin1String(type))
                 .arg(id));
    };
    document(70, "000070", -1, "20", "G");
    line(70, 1, 11, "-2", "30", "0", "19", "1", -1);
    document(71, "000071", 1, "10", "T");
    line(71, 1, 10, "1", "100", "0", "19");
    conn().Commit();
    auto inJune = [](auto& l) {
        l.DateD = QDate(2024, 6, 1);
        l.DateF = QDate(2024, 6, 30);
        l.Unattended = true;
    };
    TfrmRptEcatv journal;
    inJune(journal);
    ASSERT_TRUE(RunListingHeadless(journal).has_value());
    Money whole;
    for (int k = 0; k < TfrmRptEcatv::Slots; ++k) whole += journal.TurnoverTotal(k) + journal.VatTotal(k);
    EXPECT_EQ(whole, Money::fromString("55.70")); // 107.10 - 51.40
    auto totalOf = [&](auto& l, const char* name) {
        inJune(l);
        const auto p = RunListingHeadless(l);
        EXPECT_TRUE(p.has_value());
        return p ? Money::fromString(salesFirst(*p, QString::fromLatin1(name)).remove(QLatin1Char(' '))) : Money();
    };
    TfrmRptVenteFam byFamily;
    TfrmRptVenteFam_Clt withCustomers;
    TfrmRptVente_Fam_Client_D detailed;
    EXPECT_EQ(totalOf(byFamily, "totTOT"), whole) << "report 25";
    EXPECT_EQ(totalOf(withCustomers, "totTOT"), whole) << "report 59";
    EXPECT_EQ(totalOf(detailed, "totTOTAL"), whole) << "report 68";
}
