// The profit listings of the sales invoices on a small dossier whose figures
// are worked out by hand.
//
// Article 1 "VIS" (family 1, P_HA 9.00): opening 2 at 10.00; purchase of 10/02
// of 5 at 20.00 less 10 % (header) and 5 % (line) = 17.10; a positive move of
// the same date, 3 at 15.00 (after the purchase); negative moves on 01/06
// (-1, the earliest: counts) and 01/07 (-4: does not); 1 sold on 20/02. The
// earlier outflow (2) empties the opening layer: layers 5 at 17.10, 3 at 15.00.
// Article 2 "ECROU" (family 1, P_HA 5.00) and article 3 "COLLE" (family 7, not
// in FFAM, P_HA 4.00) have no layer; article 99 is not in FART.
//
// Invoices of March (customer, driver):
//   11  05/03  ALPHA  KARIM  art 1: 6 x 25.00 -> 5 x 7.90 + 1 x 10.00 = 49.50
//                            art 2: 2 x 8.00 at P_HA 5.00             =  6.00
//   12  12/03  BETA   KARIM  art 1: 10 x 20.00, header discount 10.00 of 200.00
//                            -> net 19.00: 5 x 1.90 + 3 x 4.00 + 2 x (19 - 9) = 41.50
//   13  20/03  ALPHA  SAID   art 3: 1 x 6.00 at 4.00 = 2.00; art 99: 1 x 3.00 at 0 = 3.00;
//                            a sub-total line (CTL 2, quantity 0)
//   14  25/03  credit note (AVOIR -1) of art 1: not counted
//   16  31/03  BETA   SAID   art 2 of quantity 0 only: margin 0
//   15  10/04  art 1: after the period
#include <gtest/gtest.h>
#include <QApplication>
#include <QTest>
#include <map>
#include <optional>
#include "core/UInfos.h"
#include "fb/Connection.h"
#include "documents/DocTotals.h"
#include "reports/Costing.h"
#include "reports/URptBen.h"
#include "reports/WorkTable.h"
#include <QTemporaryDir>
#include "support/PdfFiles.h"
#include "support/TestEnv.h"
#include "SalesListingFixture.h"

using namespace saleslisting;

namespace {

class ProfitListingTest : public SalesListingTest {
protected:
    void SetUp() override {
        SalesListingTest::SetUp();
        // the sales fixture's rows give way to this dossier's own
        for (const char* t : {"FDET", "FENT", "FVCR", "FART"}) exec(QStringLiteral("DELETE FROM ") + t);
        exec("DELETE FROM FFAM");
        rows::Insert(conn(), QStringLiteral("FFAM"), {{"ID_FAM", 1}, {"LIBELLE", "OUTILS"}});
        rows::Insert(conn(), QStringLiteral("FFAM"), {{"ID_FAM", 2}, {"LIBELLE", "QUINCAILLERIE"}});
        rows::Insert(conn(), QStringLiteral("FCHAUF"), {{"ID_CHAUF", 1}, {"NOM", "KARIM"}});
        rows::Insert(conn(), QStringLiteral("FCHAUF"), {{"ID_CHAUF", 2}, {"NOM", "SAID"}});
        // the tables' triggers number the rows: the ids this dossier uses
        exec("UPDATE FFAM SET ID_FAM = IIF(LIBELLE = 'OUTILS', 1, 2)");
        exec("UPDATE FCHAUF SET ID_CHAUF = IIF(NOM = 'KARIM', 1, 2)");
        rows::Article(conn(), 1, QStringLiteral("VIS"), {{"ID_FAM", 1}, {"P_HA", "9.00"}});
        rows::Article(conn(), 2, QStringLiteral("ECROU"), {{"ID_FAM", 1}, {"P_HA", "5.00"}});
        rows::Article(conn(), 3, QStringLiteral("COLLE"), {{"ID_FAM", 7}, {"P_HA", "4.00"}});
        rows::Insert(conn(), QStringLiteral("T_STK_INIT"), {{"ID_ART", 1}, {"QTE", "2"}, {"P_UNIT", "10.00"}});
        rows::Header(conn(), QStringLiteral("FENT_H"), 1, QStringLiteral("000001"), QDate(2024, 2, 10),
                     {{"ID_FOUR", 1}, {"AVOIR", 1}, {"REMISE", "10"}});
        rows::Line(conn(), QStringLiteral("FDET_H"), 1, 1, 1, "5", "20.00", {{"REMISE", "5"}});
        move(1, QDate(2024, 2, 10), "3", "15.00");
        move(2, QDate(2024, 6, 1), "-1", "0");
        move(3, QDate(2024, 7, 1), "-4", "0");
        sale(10, "000010", QDate(2024, 2, 20), 10, 1, 1, "0", "0");
        saleLine(10, 1, 1, "1", "25.00");
        sale(11, "000011", QDate(2024, 3, 5), 10, 1, 1, "166.00", "0");
        saleLine(11, 1, 1, "6", "25.00");
        saleLine(11, 2, 2, "2", "8.00");
        sale(12, "000012", QDate(2024, 3, 12), 11, 1, 1, "200.00", "10.00");
        saleLine(12, 1, 1, "10", "20.00");
        sale(13, "000013", QDate(2024, 3, 20), 10, 2, 1, "9.00", "0");
        saleLine(13, 1, 3, "1", "6.00");
        saleLine(13, 2, 99, "1", "3.00");
        saleLine(13, 3, 0, "0", "9.00", "2");
        sale(14, "000014", QDate(2024, 3, 25), 10, 1, -1, "25.00", "0");
        saleLine(14, 1, 1, "1", "25.00", "1", -1);
        sale(16, "000016", QDate(2024, 3, 31), 11, 2, 1, "0", "0");
        saleLine(16, 1, 2, "0", "8.00");
        sale(15, "000015", QDate(2024, 4, 10), 10, 1, 1, "75.00", "0");
        saleLine(15, 1, 1, "3", "25.00");
    }

    void move(int id, const QDate& d, const char* qte, const char* pu) {
        rows::Insert(conn(), QStringLiteral("MVT_STK"),
                     {{"ID_MVT", id}, {"DATE_MVT", d}, {"ID_ART", 1}, {"SENS", 1}, {"QTE", qte}, {"P_UNIT", pu}});
    }
    void sale(int id, const char* no, const QDate& d, int client, int driver, int avoir, const char* ht,
              const char* rem) {
        rows::Header(conn(), QStringLiteral("FENT"), id, QString::fromLatin1(no), d,
                     {{"ID_CLIENT", client},
                      {"ID_CHAUF", driver},
                      {"AVOIR", avoir},
                      {"MTHT", ht},
                      {"MTREMISE", rem},
                      {"MTTVA", "0"},
                      {"MTTMB", "0"},
                      {"MT_TH", "0"}});
    }
    void saleLine(int idFact, int num, int art, const char* qte, const char* pu, const char* ctl = "1", int avoir = 1) {
        rows::Line(conn(), QStringLiteral("FDET"), idFact, num, art, QString::fromLatin1(qte), QString::fromLatin1(pu),
                   {{"CTL", ctl}, {"AVOIR", avoir}, {"REMISE", "0"}});
    }

    template <class L>
    std::unique_ptr<L> make(const QDate& d1 = QDate(2024, 3, 1), const QDate& d2 = QDate(2024, 3, 31)) {
        auto l = std::make_unique<L>(&conn());
        l->DateD = d1;
        l->DateF = d2;
        l->Unattended = true; // no progress window: the tests that stop show it
        return l;
    }
};

} // namespace

TEST_F(ProfitListingTest, TheCostDataAsLoaded) {
    const costing::CostData data = costing::LoadCostData(conn(), costing::CostSource::Invoices, QDate(2024, 3, 1));
    const costing::ArticleCosts& a = data.of(1);
    ASSERT_EQ(a.purchases.size(), 1u);
    // the database's net price: 20.00 x 0.90 x 0.95
    EXPECT_EQ(a.purchases[0].unitCost, Money::fromString("17.10"));
    EXPECT_EQ(a.earliestNegativeMove, Money(-1));
    EXPECT_EQ(a.soldBefore, Money(1));
    EXPECT_EQ(costing::BuildLayers(a),
              (std::vector<costing::Layer>{
                  {Money(2), Money(10)}, {Money(5), Money::fromString("17.10")}, {Money(3), Money(15)}}));
    EXPECT_FALSE(data.of(99).purchasePrice.has_value());
    // the till counts tickets up to the day before and every purchase line
    const costing::CostData till = costing::LoadCostData(conn(), costing::CostSource::Till, QDate(2024, 3, 1));
    EXPECT_EQ(till.of(1).soldBefore, Money());
}

TEST_F(ProfitListingTest, TheArticlesComeWithTheirPurchasePricesOnce) {
    // an article of no family, its designation padded
    rows::Article(conn(), 4, QStringLiteral("  CHEVILLE  "), {{"P_HA", "2.50"}});
    exec("UPDATE FART SET ID_FAM = NULL WHERE ID_ART = 4");
    std::map<qint64, std::pair<std::optional<qint64>, QString>> seen;
    int calls = 0;
    const costing::CostData data =
        costing::LoadCostData(conn(), costing::CostSource::Invoices, QDate(2024, 3, 1), [&](costing::ArticleRow&& a) {
            ++calls;
            seen[a.id] = {a.family, a.desig};
        });
    EXPECT_EQ(calls, 4);
    const std::map<qint64, std::pair<std::optional<qint64>, QString>> expected{
        {1, {1, "VIS"}}, {2, {1, "ECROU"}}, {3, {7, "COLLE"}}, {4, {std::nullopt, "CHEVILLE"}}};
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(data.of(4).purchasePrice, Money::fromString("2.50"));
    EXPECT_EQ(data.of(1).purchasePrice, Money(9));
}

TEST_F(ProfitListingTest, DetailedPrintsEachLineWithItsCostsAndLeavesOutGoneArticles) {
    auto l = make<TfrmRptBenDet>();
    const auto pages = RunListingHeadless(*l);
    ASSERT_TRUE(pages.has_value());
    EXPECT_EQ(printedFirst(*pages, "lTitle"), QStringLiteral("ETAT DES BENEFICES - Détaillé"));
    EXPECT_EQ(printedFirst(*pages, "lPeriode"), QStringLiteral("Période du 01/03/2024  au 31/03/2024"));
    // by article, then sale price; article 99's line takes number 5 and does not print
    EXPECT_EQ(printed(*pages, "dbNUM"), QStringList({"1", "2", "3", "4"}));
    EXPECT_EQ(printed(*pages, "dbLIBELLE"), QStringList({"VIS", "VIS", "ECROU", "COLLE"}));
    EXPECT_EQ(printed(*pages, "dbP_VENTE"), QStringList({"19.00", "25.00", "8.00", "6.00"}));
    // two layers then the rest at P_HA; each line restarts from the same layers
    EXPECT_EQ(printed(*pages, "dbP_ACHAT"), QStringList({"17.10; 15.00; 9.00", "17.10; 15.00", "5.00", "4.00"}));
    EXPECT_EQ(printed(*pages, "dbMARGE"), QStringList({"41.50", "49.50", "6.00", "2.00"}));
    EXPECT_EQ(printed(*pages, "totMARGE"), QStringList({"99.00"}));
    EXPECT_EQ(printed(*pages, "lTotal"), QStringList({"Total "}));
}

TEST_F(ProfitListingTest, CriteriaFamilyBeforeArticle) {
    struct Case {
        qint64 fam, art;
        QStringList names;
        const char* total;
    } cases[] = {
        {2, 3, {}, "0.00"}, // a family given: the article is ignored
        {1, 3, {"VIS", "VIS", "ECROU"}, "97.00"},
        {-1, 2, {"ECROU"}, "6.00"},
        {-1, 99, {}, "0.00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.art);
        auto l = make<TfrmRptBenDet>();
        l->IdFam = c.fam;
        l->IdArt = c.art;
        const auto pages = RunListingHeadless(*l);
        ASSERT_TRUE(pages.has_value());
        EXPECT_EQ(printed(*pages, "dbLIBELLE"), c.names);
        EXPECT_EQ(printed(*pages, "totMARGE"), QStringList({c.total}));
    }
}

TEST_F(ProfitListingTest, ByArticleSumsQuantitiesAndListsPricesOnce) {
    auto l = make<TfrmRptBenArt>();
    const auto pages = RunListingHeadless(*l);
    ASSERT_TRUE(pages.has_value());
    EXPECT_EQ(printedFirst(*pages, "lTitle"), QStringLiteral("ETAT DES BENEFICES - Par Article"));
    EXPECT_EQ(printedFirst(*pages, "lblMARGE"), QStringLiteral("Marge "));
    // article 99 is no longer in FART: no designation
    EXPECT_EQ(printed(*pages, "dbNUM"), QStringList({"1", "2", "3", "4"}));
    EXPECT_EQ(printed(*pages, "dbLIBELLE"), QStringList({"VIS", "ECROU", "COLLE"}));
    EXPECT_EQ(printed(*pages, "dbQTE"), QStringList({"16.00", "2.00", "1.00", "1.00"}));
    EXPECT_EQ(printed(*pages, "dbP_VENTE"), QStringList({"25.00; 20.00", "8.00", "6.00", "3.00"}));
    // the fallback cost appended whatever the list holds
    EXPECT_EQ(printed(*pages, "dbP_ACHAT"), QStringList({"17.10; 15.00; 9.00", "5.00", "4.00", "0.00"}));
    EXPECT_EQ(printed(*pages, "dbMARGE"), QStringList({"91.00", "6.00", "2.00", "3.00"}));
    EXPECT_EQ(printed(*pages, "totMARGE"), QStringList({"102.00"}));
    // the quantities agree with the database's sum of the period's article lines
    EXPECT_EQ(sqlSum("A.QTE",
                     "FDET A JOIN FENT B ON A.ID_FACT = B.ID_FACT WHERE B.DFACT BETWEEN '2024-03-01' AND "
                     "'2024-03-31' AND A.QTE > 0 AND A.AVOIR = 1 AND B.AVOIR = 1"),
              QStringLiteral("20.00"));
    // whole quantities when the setting asks for them
    WC().PrintIntegerQty = true;
    auto w = make<TfrmRptBenArt>();
    EXPECT_EQ(printed(w->Pages(), "dbQTE"), QStringList({"16", "2", "1", "1"}));
}

// An article's lines come in the order of their invoice's date and time of
// day (an invoice without a time first), then their price, invoice and line:
// the by-article price list follows it.
TEST_F(ProfitListingTest, AnArticlesLinesOfOneDayComeByTimeThenPrice) {
    const struct {
        int id;
        std::optional<QTime> time;
        const char* price;
    } sales[] = {{20, QTime(10, 0), "9.00"},
                 {21, std::nullopt, "11.00"},
                 {22, QTime(9, 0), "10.00"},
                 {23, QTime(10, 0), "7.00"},
                 {24, QTime(10, 0), "7.00"}};
    for (const auto& v : sales) {
        sale(v.id, QString::number(v.id).rightJustified(6, QLatin1Char('0')).toLatin1().constData(), QDate(2024, 3, 15),
             10, 1, 1, v.price, "0");
        exec(QStringLiteral("UPDATE FENT SET HFACT = %1 WHERE ID_FACT = %2")
                 .arg(v.time ? QStringLiteral("'%1'").arg(v.time->toString(QStringLiteral("HH:mm:ss")))
                             : QStringLiteral("NULL"))
                 .arg(v.id));
        saleLine(v.id, 1, 2, "1", v.price);
    }
    // a second line of invoice 23 at a higher price, between its first and invoice 20's
    saleLine(23, 2, 2, "1", "8.50");
    auto l = make<TfrmRptBenArt>();
    const auto pages = RunListingHeadless(*l);
    ASSERT_TRUE(pages.has_value());
    ASSERT_EQ(printed(*pages, "dbLIBELLE").value(1), QStringLiteral("ECROU"));
    // 05/03 first (invoice 11), then the 15th: no time, 09:00, and at 10:00
    // by price (7.00 twice: invoices 23 and 24, then 23's 8.50, then 9.00)
    EXPECT_EQ(printed(*pages, "dbP_VENTE").value(1), QStringLiteral("8.00; 11.00; 10.00; 7.00; 8.50; 9.00"));
    EXPECT_EQ(printed(*pages, "dbQTE").value(1), QStringLiteral("8.00"));
}

TEST_F(ProfitListingTest, ByInvoiceCustomerAndDriverShareTheGrandTotal) {
    struct Case {
        const char* kind;
        const char* title;
        const char* column;
        QStringList texts;
        QStringList margins;
    } cases[] = {
        {"F",
         "ETAT DES BENEFICES - Par Facture",
         "Désignation",
         {"000011   05/03/2024   ALPHA SARL", "000012   12/03/2024   BETA EURL", "000013   20/03/2024   ALPHA SARL",
          "000016   31/03/2024   BETA EURL"},
         {"55.50", "41.50", "5.00", "0.00"}},
        {"C", "ETAT DES BENEFICES - Par Client", "Clients", {"ALPHA SARL", "BETA EURL"}, {"60.50", "41.50"}},
        {"H", "ETAT DES BENEFICES - Par Chauffeur", "Chauffeurs", {"KARIM", "SAID"}, {"97.00", "5.00"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        auto l = make<TfrmRptBenFact>();
        l->Kind = QString::fromLatin1(c.kind);
        const auto pages = RunListingHeadless(*l);
        ASSERT_TRUE(pages.has_value());
        EXPECT_EQ(printedFirst(*pages, "lTitle"), QString::fromUtf8(c.title));
        EXPECT_EQ(printedFirst(*pages, "lblLIBELLE"), QString::fromUtf8(c.column));
        EXPECT_EQ(printed(*pages, "dbLIBELLE"), c.texts);
        EXPECT_EQ(printed(*pages, "dbMARGE"), c.margins);
        EXPECT_EQ(printed(*pages, "totMARGE"), QStringList({"102.00"}));
    }
}

TEST_F(ProfitListingTest, ByFamilyWithTheUnknownFamilyInTheSummary) {
    auto l = make<TfrmRptBenFam>();
    const auto pages = RunListingHeadless(*l);
    ASSERT_TRUE(pages.has_value());
    // QUINCAILLERIE sold nothing: not printed; COLLE (a family FFAM does not
    // hold, 2.00) and article 99 (no longer in FART, 3.00) under the unknown
    // family: the total is the listings by invoice's
    EXPECT_EQ(printed(*pages, "dbLIBELLE"), QStringList({"OUTILS"}));
    EXPECT_EQ(printed(*pages, "dbMARGE"), QStringList({"97.00"}));
    EXPECT_EQ(printed(*pages, "lSum0"), QStringList({"Famille inconnue"}));
    EXPECT_EQ(printed(*pages, "vSum0"), QStringList({"5.00"}));
    EXPECT_EQ(printed(*pages, "vSum1"), QStringList({"102.00"}));
    // one family chosen: the unknown family still counts in the total
    auto one = make<TfrmRptBenFam>();
    one->IdFam = 2;
    const auto p2 = one->Pages();
    EXPECT_EQ(printed(p2, "dbLIBELLE"), QStringList());
    EXPECT_EQ(printed(p2, "vSum1"), QStringList({"5.00"}));
}

TEST_F(ProfitListingTest, ByMonthPrintsTheDaysWithAMarginUnderTheirMonth) {
    // 15 February to 12 March: February's sale of the 20th and March up to the 12th
    auto l = make<TfrmRptBenMonth>(QDate(2024, 2, 15), QDate(2024, 3, 12));
    const auto pages = RunListingHeadless(*l);
    ASSERT_TRUE(pages.has_value());
    EXPECT_EQ(printed(*pages, "lGroup"), QStringList({"Février", "Mars"}));
    EXPECT_EQ(printed(*pages, "dbDATE_L"), QStringList({"20/02/2024", "05/03/2024", "12/03/2024"}));
    EXPECT_EQ(printed(*pages, "dbLIBELLE"), QStringList({"Mardi", "Mardi", "Mardi"}));
    // the period starts on 15/02: only the earliest negative move leaves before it, so the
    // layers are 1 at 10.00, 5 at 17.10, 3 at 15.00:
    //   20/02  1 x 25.00 at 10.00                                  = 15.00
    //   05/03  1 x 15.00 + 5 x 7.90 + ECROU 6.00                   = 60.50
    //   12/03  1 x 9.00 + 5 x 1.90 + 3 x 4.00 + 1 x 10.00 at P_HA  = 40.50
    EXPECT_EQ(printed(*pages, "dbMARGE"), QStringList({"15.00", "60.50", "40.50"}));
    EXPECT_EQ(printed(*pages, "lGroupTotal"), QStringList({"Février", "Mars"}));
    EXPECT_EQ(printed(*pages, "gtotMARGE"), QStringList({"15.00", "101.00"}));
    EXPECT_EQ(printed(*pages, "lTotal"), QStringList({"Total  Général : "}));
    EXPECT_EQ(printed(*pages, "totMARGE"), QStringList({"116.00"}));
}

TEST_F(ProfitListingTest, OneDayCaption) {
    auto l = make<TfrmRptBenFact>(QDate(2024, 3, 12), QDate(2024, 3, 12));
    const auto pages = l->Pages();
    EXPECT_EQ(printedFirst(pages, "lPeriode"), QStringLiteral("Journée du Mardi  12/03/2024"));
    // from 12/03 on, the sales of 20/02 and 05/03 and the first negative move (8 in all)
    // leave 2 at 15.00: 2 x 4.00 + 8 x (19.00 - 9.00 of P_HA)
    EXPECT_EQ(printed(pages, "dbMARGE"), QStringList({"88.00"}));
}

TEST_F(ProfitListingTest, PrintingAgainGivesTheSamePagesWithoutCostingAgain) {
    auto l = make<TfrmRptBenDet>();
    const auto first = l->Pages();
    // a sale added meanwhile does not enter a listing already computed
    saleLine(12, 2, 2, "1", "100.00");
    const auto again = l->Pages();
    EXPECT_EQ(l->Computations(), 1);
    for (const char* name : {"dbLIBELLE", "dbP_ACHAT", "dbMARGE", "totMARGE"})
        EXPECT_EQ(printed(again, name), printed(first, name)) << name;
    EXPECT_EQ(printed(again, "totMARGE"), QStringList({"99.00"}));
}

TEST_F(ProfitListingTest, EscapeThenYesPrintsTheLinesCostedSoFarWithTheirSummary) {
    auto l = make<TfrmRptBenDet>();
    l->Unattended = false;
    MsgBoxScript boxes({mrYes});
    int written = 0;
    l->rowWritten = [&] {
        if (++written != 2) return;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* i = qobject_cast<TfrmInfos*>(w); i && i->isVisible()) QTest::keyClick(i, Qt::Key_Escape);
    };
    const auto pages = RunListingHeadless(*l);
    ASSERT_TRUE(pages.has_value());
    EXPECT_EQ(boxes.texts(), QStringList({"Voulez-vous vraiment arrêter le traitement ?"}));
    // the question comes after the next row: three of the four lines print
    EXPECT_EQ(printed(*pages, "dbMARGE"), QStringList({"41.50", "49.50", "6.00"}));
    EXPECT_EQ(printed(*pages, "totMARGE"), QStringList({"97.00"}));
}

TEST_F(ProfitListingTest, TwoConnectionsKeepTheirOwnWorkRows) {
    auto a = make<TfrmRptBenFact>();
    a->Kind = QStringLiteral("C");
    auto b = std::make_unique<TfrmRptBenFact>(&dm->NARDEX);
    b->Kind = QStringLiteral("C");
    b->DateD = b->DateF = QDate(2024, 3, 12);
    const auto pa = a->Pages();
    const auto pb = b->Pages();
    EXPECT_EQ(printed(pb, "dbLIBELLE"), QStringList({"BETA EURL"}));
    // a's rows are still its own after b's costing
    EXPECT_EQ(printed(a->Pages(), "dbLIBELLE"), QStringList({"ALPHA SARL", "BETA EURL"}));
    EXPECT_EQ(printed(a->Pages(), "totMARGE"), QStringList({"102.00"}));
}

TEST_F(ProfitListingTest, RegisteredUnderTheDispatchNames) {
    for (const char* name : {"TfrmRptBenDet", "TfrmRptBenArt", "TfrmRptBenFact", "TfrmRptBenFam", "TfrmRptBenMonth"})
        EXPECT_NE(CreateListing(QString::fromLatin1(name)), nullptr) << name;
    auto l = CreateListing(QStringLiteral("TfrmRptBenArt"));
    EXPECT_TRUE(l->SetField(QStringLiteral("IdFam"), QStringLiteral("1")));
    EXPECT_TRUE(l->SetField(QStringLiteral("IdArt"), QStringLiteral("3")));
    EXPECT_TRUE(l->SetField(QStringLiteral("DateD"), QStringLiteral("01/03/2024")));
    EXPECT_FALSE(l->SetField(QStringLiteral("DateF"), QStringLiteral("31/02/2024")));
}

TEST_F(ProfitListingTest, TheDetailedListingAsAPdf) {
    QTemporaryDir dir;
    // NARDEX_TEST_PDF_DIR keeps the file to look at
    const QString folder =
        qEnvironmentVariableIsSet("NARDEX_TEST_PDF_DIR") ? qEnvironmentVariable("NARDEX_TEST_PDF_DIR") : dir.path();
    const QString file = folder + QStringLiteral("/benefices.pdf");
    auto l = make<TfrmRptBenDet>();
    ASSERT_TRUE(l->WritePdf(file));
    const QString text = PdfText(file);
    EXPECT_TRUE(text.contains(QStringLiteral("ETAT DES BENEFICES - Détaillé"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("17.10; 15.00; 9.00")));
    EXPECT_TRUE(text.contains(QStringLiteral("99.00")));
}

TEST_F(ProfitListingTest, RowsReadByPositionAsByName) {
    CostedSaleLine line;
    line.netPrice = Money(19);
    line.costs = {Money::fromString("17.10"), Money(15), Money(9)};
    line.fallback = true;
    ProfitRows rows;
    rows.append({.num = 4, .grp = 3, .date = QDate(2024, 3, 12), .label = "VIS", .qty = Money(10), .line = &line});
    rows.append({.num = 5, .label = "ECROU", .sale = "8.00; 7.00", .cost = "5.00", .margin = Money(6)});
    rows.first();
    const std::pair<const char*, ProfitField> names[] = {
        {"NUM", ProfitField::Num},       {"GRP", ProfitField::Grp},      {"DATE_L", ProfitField::Date},
        {"LIBELLE", ProfitField::Label}, {"QTE", ProfitField::Qty},      {"P_VENTE", ProfitField::Sale},
        {"P_ACHAT", ProfitField::Cost},  {"MARGE", ProfitField::Margin},
    };
    for (const auto& [name, f] : names) {
        SCOPED_TRACE(name);
        EXPECT_EQ(ProfitRows::fieldOf(QString::fromLatin1(name)), f);
        EXPECT_EQ(rows.field(QString::fromLatin1(name)), rows.at(f));
    }
    // a detailed row prints from its line: the fallback cost kept at the end
    EXPECT_EQ(rows.at(ProfitField::Sale).toString(), QStringLiteral("19.00"));
    EXPECT_EQ(rows.at(ProfitField::Cost).toString(), QStringLiteral("17.10; 15.00; 9.00"));
    EXPECT_EQ(rows.at(ProfitField::Date).toDate(), QDate(2024, 3, 12));
    rows.next();
    EXPECT_EQ(rows.at(ProfitField::Sale).toString(), QStringLiteral("8.00; 7.00"));
    EXPECT_EQ(rows.at(ProfitField::Cost).toString(), QStringLiteral("5.00"));
    EXPECT_EQ(rows.at(ProfitField::Margin).value<Money>(), Money(6));
    // an unknown name, and past the last row: null
    EXPECT_EQ(ProfitRows::fieldOf(QStringLiteral("MARGIN")), ProfitField::Unknown);
    EXPECT_TRUE(rows.field(QStringLiteral("MARGIN")).isNull());
    rows.next();
    EXPECT_TRUE(rows.at(ProfitField::Num).isNull());
}

// 3 000.00 less 10 % on the line and 5 % on the header: 2 565.00 pre-tax, as
// the invoice's totals give it (3 052.35 to pay); its article cost 2 400.00,
// so the sale made 165.00. Each discount comes off once, compounded.
TEST_F(ProfitListingTest, BothDiscountsComeOffOnceAsTheInvoiceCompoundsThem) {
    TotalsInput in;
    in.lines = {{Money(1), Money(3000), Money(10), Money(19), Money()}};
    in.discount = Money(5);
    in.paymentMode = 2;
    const DocTotalsValue t = DocTotals(in);
    ASSERT_EQ(t.netHT(), Money::fromString("2565.00"));
    ASSERT_EQ(t.totalToPay(), Money::fromString("3052.35"));
    rows::Article(conn(), 4, QStringLiteral("GROUPE"), {{"ID_FAM", 1}, {"P_HA", "2400.00"}});
    rows::Insert(conn(), QStringLiteral("T_STK_INIT"), {{"ID_ART", 4}, {"QTE", "1"}, {"P_UNIT", "2400.00"}});
    rows::Header(conn(), QStringLiteral("FENT"), 20, QStringLiteral("000020"), QDate(2024, 3, 15),
                 {{"ID_CLIENT", 10},
                  {"ID_CHAUF", 1},
                  {"AVOIR", 1},
                  {"REMISE", "5"},
                  {"TYPE_REM", "T"},
                  {"MTHT", t.amountHT.toString(2)},
                  {"MTREMISE", t.discount.toString(2)},
                  {"MTTVA", t.amountTVA.toString(2)},
                  {"MTTMB", "0"},
                  {"MT_TH", "0"}});
    rows::Line(conn(), QStringLiteral("FDET"), 20, 1, 4, "1", "3000.00",
               {{"CTL", "1"}, {"AVOIR", 1}, {"REMISE", "10"}, {"TVA", "19"}});
    auto l = make<TfrmRptBenFact>();
    l->Kind = QStringLiteral("F");
    const auto pages = RunListingHeadless(*l);
    ASSERT_TRUE(pages.has_value());
    const QStringList texts = printed(*pages, "dbLIBELLE");
    const qsizetype row = texts.indexOf(QStringLiteral("000020   15/03/2024   ALPHA SARL"));
    ASSERT_GE(row, 0) << texts.join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(printed(*pages, "dbMARGE").at(row), QStringLiteral("165.00"));
    EXPECT_EQ(printed(*pages, "totMARGE"), QStringList({"267.00"}));
}

// The header's own discount is shared over every line's amount, a line that
// is not costed included: 10 x 20.00 and -2 x 20.00 (a line taken back) come
// to 160.00, of which 16.00 off on the header; the line sold bears 20.00 of
// it (16.00 x 200 / 160), so it sold at 18.00, costed at ECROU's P_HA 5.00.
TEST_F(ProfitListingTest, TheHeaderDiscountIsSharedOverEveryLineOfTheInvoice) {
    sale(21, "000021", QDate(2024, 3, 16), 10, 1, 1, "160.00", "16.00");
    saleLine(21, 1, 2, "10", "20.00");
    saleLine(21, 2, 2, "-2", "20.00");
    auto l = make<TfrmRptBenFact>();
    l->Kind = QStringLiteral("F");
    const auto pages = RunListingHeadless(*l);
    ASSERT_TRUE(pages.has_value());
    const QStringList texts = printed(*pages, "dbLIBELLE");
    const qsizetype row = texts.indexOf(QStringLiteral("000021   16/03/2024   ALPHA SARL"));
    ASSERT_GE(row, 0) << texts.join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(printed(*pages, "dbMARGE").at(row), QStringLiteral("130.00"));
}

namespace {

// The amounts a listing prints in `name`, summed.
Money printedSum(const report::ReportPages& pages, const char* name) {
    Money sum;
    for (const QString& t : printed(pages, QString::fromLatin1(name)))
        sum += Money::fromString(QString(t).remove(QLatin1Char(' ')));
    return sum;
}

} // namespace

// Two invoices of June each sell 0.5 RONDELLE at 10.00 for a cost of 1.01: a
// margin of 4.495 each, printed 4.50. Every profit listing's rows add up to
// its total, and every one gives the same total, 9.00.
TEST_F(ProfitListingTest, EveryProfitListingsRowsAddUpToItsTotalToTheCent) {
    rows::Article(conn(), 6, QStringLiteral("RONDELLE"), {{"ID_FAM", 2}, {"P_HA", "1.01"}});
    sale(30, "000030", QDate(2024, 6, 3), 10, 1, 1, "5.00", "0");
    saleLine(30, 1, 6, "0.5", "10.00");
    sale(31, "000031", QDate(2024, 6, 4), 11, 2, 1, "5.00", "0");
    saleLine(31, 1, 6, "0.5", "10.00");
    const QDate from(2024, 6, 1), to(2024, 6, 30);
    auto check = [&](TRptListing& l, const char* what) {
        SCOPED_TRACE(what);
        const auto pages = RunListingHeadless(l);
        ASSERT_TRUE(pages.has_value());
        EXPECT_EQ(printedSum(*pages, "dbMARGE"), Money::fromString("9.00"));
        EXPECT_EQ(printed(*pages, "totMARGE"), QStringList({"9.00"}));
    };
    check(*make<TfrmRptBenDet>(from, to), "32");
    check(*make<TfrmRptBenArt>(from, to), "10");
    for (const char* kind : {"F", "C", "H"}) {
        auto l = make<TfrmRptBenFact>(from, to);
        l->Kind = QString::fromLatin1(kind);
        check(*l, kind);
    }
    auto month = make<TfrmRptBenMonth>(from, to);
    check(*month, "65");
    EXPECT_EQ(printed(month->Pages(), "gtotMARGE"), QStringList({"9.00"}));
    auto fam = make<TfrmRptBenFam>(from, to);
    const auto pages = RunListingHeadless(*fam);
    ASSERT_TRUE(pages.has_value());
    EXPECT_EQ(printed(*pages, "dbMARGE"), QStringList({"9.00"}));
    EXPECT_EQ(printed(*pages, "vSum1"), QStringList({"9.00"}));
}

// A sale of May of articles with a family (ECROU, 6.00), without one (NULL:
// PLATRE, 6.00), of a family no longer in FFAM (COLLE, 2.00) and no longer in
// FART (article 99, 3.00): the listing by family counts all but ECROU under
// "Famille inconnue" and totals what the listings by invoice and by article
// give, 17.00.
TEST_F(ProfitListingTest, ByFamilyCountsTheArticlesWithoutAFamilyRowAsTheOtherListingsDo) {
    rows::Article(conn(), 5, QStringLiteral("PLATRE"), {{"P_HA", "4.00"}});
    exec("UPDATE FART SET ID_FAM = NULL WHERE ID_ART = 5");
    sale(20, "000020", QDate(2024, 5, 2), 10, 1, 1, "35.00", "0");
    saleLine(20, 1, 2, "2", "8.00");
    saleLine(20, 2, 5, "1", "10.00");
    saleLine(20, 3, 3, "1", "6.00");
    saleLine(20, 4, 99, "1", "3.00");
    const QDate from(2024, 5, 1), to(2024, 5, 31);
    auto fam = make<TfrmRptBenFam>(from, to);
    const auto pages = RunListingHeadless(*fam);
    ASSERT_TRUE(pages.has_value());
    EXPECT_EQ(printed(*pages, "dbLIBELLE"), QStringList({"OUTILS"}));
    EXPECT_EQ(printed(*pages, "dbMARGE"), QStringList({"6.00"}));
    EXPECT_EQ(printed(*pages, "lSum0"), QStringList({"Famille inconnue"}));
    EXPECT_EQ(printed(*pages, "vSum0"), QStringList({"11.00"}));
    EXPECT_EQ(printed(*pages, "vSum1"), QStringList({"17.00"}));
    auto byInvoice = make<TfrmRptBenFact>(from, to);
    EXPECT_EQ(printed(byInvoice->Pages(), "totMARGE"), QStringList({"17.00"}));
    auto byArticle = make<TfrmRptBenArt>(from, to);
    EXPECT_EQ(printed(byArticle->Pages(), "totMARGE"), QStringList({"17.00"}));
}

// A price is left out only when the list holds that very price, never because
// its text stands inside a larger one.
TEST(ProfitPriceList, EachPriceListedOnceAndNoneHiddenInsideAnother) {
    struct Case {
        std::vector<const char*> prices;
        const char* printed;
    } cases[] = {
        {{"1100", "100"}, "1 100.00; 100.00"},
        {{"100", "1100", "100"}, "100.00; 1 100.00"},
        {{"10", "110", "0.10"}, "10.00; 110.00; 0.10"},
        {{"25.5", "25.50"}, "25.50"},
    };
    for (const Case& c : cases) {
        QString list;
        for (const char* p : c.prices) AddPrice(list, Money::fromString(QLatin1String(p)));
        EXPECT_EQ(PrintedPriceList(list), QString::fromUtf8(c.printed)) << c.printed;
    }
}
