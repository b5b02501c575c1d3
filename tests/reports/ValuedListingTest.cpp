// The listings valued at an average cost or by till-ticket margins, on a small
// dossier worked out by hand:
//
//   article           family  P_HA  P_VENTE  opening  purchases             sales (invoices)
//   1 ABRICOT         1       7.50  14.00    -        10 x 8.00 on 10/02,   4 x 12.00 on 05/03,
//                                                     10 x 9.00 on 10/05    2 x 15.00 on 20/06
//   2 CAROTTE         2       4.57   6.00    3        -                     -
//   3 BANANE          1       1.00   2.00    -        2 x 1.00 on 01/02     2 x 2.00 on 02/02
//   4 'A_B%C          3       2.00   3.00    1        -                     -
//   5 'AXBZ           3       1.00   2.00    2        -                     -
//
// Stock at 31/03 (tickets included): ABRICOT 10 - 4 - 7 = -1, CAROTTE 3 - 2 = 1,
// BANANE 0, 'A_B%C 1, 'AXBZ 2.
//
// Till tickets (vendor, discount; lines article x qty at price, stored cost):
//   99    20/02  1  0     ABRICOT 3 x 10.00 (before the period)
//   100   01/03  1  1.00  ABRICOT 2 x 10.00 cost 0; CAROTTE 1 x 4.00 cost 5.00
//   101   02/03  2  0     ABRICOT 1 x 7.00 cost 8.00; CAROTTE 1 x 3.00 cost 4.00
//   1000  03/03  2  0     ABRICOT 1 x 9.00 cost 8.00
#include <gtest/gtest.h>
#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include "core/UInfos.h"
#include "core/USchemaUpgrade.h"
#include "money/Figures.h"
#include "money/GlobalSituation.h"
#include "reports/Costing.h"
#include "reports/URptBenCaisse.h"
#include "reports/URptListArtEv.h"
#include "reports/URptSortie_Clt_Art.h"
#include "printing/RunLayout.h"
#include "reports/WorkTable.h"
#include "sales/URecap_Caisse.h"
#include "support/TestEnv.h"
#include "SalesListingFixture.h"

using namespace saleslisting;

namespace {

class ValuedListingTest : public SalesListingTest {
protected:
    void SetUp() override {
        SalesListingTest::SetUp();
        for (const char* t : {"FDET", "FENT", "FVCR", "FART", "FFAM"}) exec(QStringLiteral("DELETE FROM ") + t);
        rows::Insert(conn(), QStringLiteral("FFAM"), {{"ID_FAM", 1}, {"LIBELLE", "FRUITS"}});
        rows::Insert(conn(), QStringLiteral("FFAM"), {{"ID_FAM", 2}, {"LIBELLE", "LEGUMES"}});
        article(1, "ABRICOT", 1, "7.50", "14.00");
        article(2, "CAROTTE", 2, "4.57", "6.00");
        article(3, "BANANE", 1, "1.00", "2.00");
        article(4, "'A_B%C", 3, "2.00", "3.00");
        article(5, "'AXBZ", 3, "1.00", "2.00");
        opening(2, "3", "4.00");
        opening(4, "1", "2.00");
        opening(5, "2", "1.00");
        purchase(1, QDate(2024, 2, 10), 1, "10", "8.00");
        purchase(2, QDate(2024, 5, 10), 1, "10", "9.00");
        purchase(3, QDate(2024, 2, 1), 3, "2", "1.00");
        sale(1, QDate(2024, 3, 5), 1, "4", "12.00");
        sale(2, QDate(2024, 6, 20), 1, "2", "15.00");
        sale(3, QDate(2024, 2, 2), 3, "2", "2.00");
        ticket(99, QDate(2024, 2, 20), 1, "0", {{1, "3", "10.00", "0"}});
        ticket(100, QDate(2024, 3, 1), 1, "1.00", {{1, "2", "10.00", "0"}, {2, "1", "4.00", "5.00"}});
        ticket(101, QDate(2024, 3, 2), 2, "0", {{1, "1", "7.00", "8.00"}, {2, "1", "3.00", "4.00"}});
        ticket(1000, QDate(2024, 3, 3), 2, "0", {{1, "1", "9.00", "8.00"}});
    }

    void article(int id, const char* desig, int fam, const char* pha, const char* pv) {
        rows::Article(conn(), id, QString::fromLatin1(desig), {{"ID_FAM", fam}, {"P_HA", pha}, {"P_VENTE", pv}});
    }
    void opening(int art, const char* qte, const char* pu) {
        rows::Insert(conn(), QStringLiteral("T_STK_INIT"), {{"ID_ART", art}, {"QTE", qte}, {"P_UNIT", pu}});
    }
    void purchase(int id, const QDate& d, int art, const char* qte, const char* pu) {
        rows::Header(conn(), QStringLiteral("FENT_H"), id, QString::number(id), d,
                     {{"ID_FOUR", 1}, {"AVOIR", 1}, {"REMISE", "0"}});
        rows::Line(conn(), QStringLiteral("FDET_H"), id, 1, art, QString::fromLatin1(qte), QString::fromLatin1(pu),
                   {{"REMISE", "0"}});
    }
    void sale(int id, const QDate& d, int art, const char* qte, const char* pu) {
        rows::Header(conn(), QStringLiteral("FENT"), id, QString::number(id), d,
                     {{"ID_CLIENT", 10}, {"AVOIR", 1}, {"MTHT", "0"}, {"MTREMISE", "0"}});
        rows::Line(conn(), QStringLiteral("FDET"), id, 1, art, QString::fromLatin1(qte), QString::fromLatin1(pu),
                   {{"REMISE", "0"}});
    }
    struct TicketLine {
        int art;
        const char *qte, *pu, *pha;
    };
    void ticket(int id, const QDate& d, int vendor, const char* rem, std::initializer_list<TicketLine> lines) {
        rows::Ticket(
            conn(), id, d,
            {{"HFACT", QTime(10, 0)}, {"ID_VENDOR", vendor}, {"MT_ESP", "0"}, {"MT_CHQ", "0"}, {"MT_REM", rem}});
        int num = 0;
        for (const TicketLine& l : lines)
            rows::Insert(conn(), QStringLiteral("FDET_CS"),
                         {{"ID_FACT", id},
                          {"NUM", ++num},
                          {"ID_ART", l.art},
                          {"QTE", l.qte},
                          {"P_UNIT", l.pu},
                          {"P_HA", l.pha}});
    }

    std::unique_ptr<TfrmRptListArtEv> valued(const char* basis, bool average = true) {
        auto l = std::make_unique<TfrmRptListArtEv>(&conn());
        l->DateF = QDate(2024, 3, 31);
        l->Basis = QString::fromLatin1(basis);
        l->PurchaseAverage = average;
        l->Unattended = true;
        return l;
    }

    template <class L>
    std::unique_ptr<L> till() {
        auto l = std::make_unique<L>(&conn());
        l->DateD = QDate(2024, 3, 1);
        l->DateF = QDate(2024, 3, 31);
        l->Unattended = true;
        return l;
    }
};

} // namespace

TEST_F(ValuedListingTest, StockOfEveryArticleInOnePassAgreesWithTheStockFunction) {
    Figures figures(conn(), 2024);
    for (const QDate& d : {QDate(2024, 1, 31), QDate(2024, 2, 20), QDate(2024, 3, 31), QDate(2024, 12, 31)}) {
        const auto all = ArticleStocksAt(conn(), d);
        for (int art = 1; art <= 5; ++art) {
            auto it = all.find(art);
            EXPECT_EQ(it == all.end() ? Money() : it->second, figures.ArticleStockAt(art, d))
                << art << " " << d.toString().toStdString();
        }
    }
    EXPECT_EQ(ArticleStocksAt(conn(), QDate(2024, 3, 31)).at(1), Money(-1)); // 10 bought, 4 sold, 7 on tickets
}

TEST_F(ValuedListingTest, ValuedListByBasis) {
    struct Case {
        const char* basis;
        bool average;
        const char* title;
        QStringList prices, amounts;
        const char* total;
    } cases[] = {
        // purchases up to 31/03 only: 8.00; CAROTTE never bought: its opening
        // stock at the price carried, 4.00 (not its P_HA)
        {"H", true, "CUMP d'Achat", {"8.00", "4.00"}, {"-8.00", "4.00"}, "0.00"},
        {"H", false, "Prix d'Achat", {"7.50", "4.57"}, {"-7.50", "4.57"}, "1.07"},
        // sales up to 31/03: 12.00; never sold: its P_VENTE as is
        {"V", true, "Px Vente H.T", {"12.00", "6.00"}, {"-12.00", "6.00"}, "1.00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        auto l = valued(c.basis, c.average);
        const auto pages = RunListingHeadless(*l);
        ASSERT_TRUE(pages.has_value());
        EXPECT_EQ(printedFirst(*pages, "lTitle"), QStringLiteral("Listing des Articles Evalués (CUMP)"));
        EXPECT_EQ(printedFirst(*pages, "lPeriode"), QStringLiteral("Au 31/03/2024"));
        EXPECT_EQ(printedFirst(*pages, "lblPRIX"), QString::fromUtf8(c.title));
        // one line per article with stock: "quantity price amount"
        const QStringList names = printed(*pages, "dbDESIG"), qty = printed(*pages, "dbQTE"),
                          prices = printed(*pages, "dbPRIX"), amounts = printed(*pages, "dbMONTANT");
        ASSERT_EQ(names.size(), 4);
        auto line = [&](const char* name) {
            const int i = names.indexOf(QLatin1String(name));
            return i < 0 ? QStringLiteral("<absent>") : qty[i] + " " + prices[i] + " " + amounts[i];
        };
        // a negative stock gives a negative value; BANANE has no stock at the date
        EXPECT_EQ(line("ABRICOT"), "-1.00 " + c.prices[0] + " " + c.amounts[0]);
        EXPECT_EQ(line("CAROTTE"), "1.00 " + c.prices[1] + " " + c.amounts[1]);
        EXPECT_EQ(line("BANANE"), QStringLiteral("<absent>"));
        // never bought nor sold: at the P_HA, resp. the P_VENTE
        EXPECT_EQ(line("'AXBZ"),
                  c.basis[0] == 'H' ? QStringLiteral("2.00 1.00 2.00") : QStringLiteral("2.00 2.00 4.00"));
        EXPECT_EQ(printed(*pages, "totMONTANT"), QStringList({c.total}));
        EXPECT_EQ(printed(*pages, "lTotal"), QStringList({"Total général :  "}));
    }
}

TEST_F(ValuedListingTest, ValuedListFiltersFamilyLettersAndPrefix) {
    struct Case {
        const char* name;
        qint64 fam, excl;
        const char* search;
        const char* letters;
        QStringList names;
    } cases[] = {
        {"family", 1, -1, "", "", {"ABRICOT"}},
        {"family wins over the excluded one", 1, 1, "", "", {"ABRICOT"}},
        {"excluded family", -1, 1, "", "", {"'AXBZ", "'A_B%C", "CAROTTE"}},
        // quotes, % and _ are plain characters of the beginning typed
        {"prefix with quote, _ and %", -1, -1, "'A_B%", "", {"'A_B%C"}},
        {"prefix", -1, -1, "CA", "", {"CAROTTE"}},
        {"letters A and C", -1, -1, "", "AC", {"ABRICOT", "CAROTTE"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto l = valued("H");
        l->IdFam = c.fam;
        l->IdFamExcl = c.excl;
        l->SearchText = QString::fromLatin1(c.search);
        l->Letters = QString::fromLatin1(c.letters);
        QStringList names = printed(l->Pages(), "dbDESIG");
        names.sort();
        EXPECT_EQ(names, c.names);
    }
    auto fam = valued("H");
    fam->IdFam = 1;
    fam->FamName = QStringLiteral("FRUITS");
    EXPECT_EQ(printedFirst(fam->Pages(), "lSubTitle"), QStringLiteral("Famille : 1 - FRUITS"));
}

TEST_F(ValuedListingTest, ValuedListAsksItsQuestionsOnceAndTodayTakesTheCurrentStock) {
    auto l = std::make_unique<TfrmRptListArtEv>(&conn());
    l->DateF = QDate::currentDate();
    MsgBoxScript boxes({mrYes, mrYes});
    const auto first = l->Pages();
    const auto again = l->Pages();
    EXPECT_EQ(boxes.texts(),
              QStringList({"Evaluer au Prix d'Achat ?", QString::fromUtf8("Voulez-vous évaluer au CUMP d'Achat ?")}));
    EXPECT_EQ(printed(again, "totMONTANT"), printed(first, "totMONTANT"));
    // today: the current stock FART.QT_ST, and every purchase of the year: (80 + 90) / 20
    fb::Query q(conn(), QStringLiteral("SELECT QT_ST FROM FART WHERE ID_ART = 1"));
    q.Open();
    const Money stock = q.FieldByIndex(0).AsDecimal();
    const QStringList names = printed(first, "dbDESIG");
    const int i = names.indexOf(QStringLiteral("ABRICOT"));
    if (stock.isZero()) {
        EXPECT_EQ(i, -1);
    } else {
        ASSERT_GE(i, 0);
        EXPECT_EQ(printed(first, "dbPRIX").at(i), QStringLiteral("8.50"));
        EXPECT_EQ(printed(first, "dbQTE").at(i), listing::MoneyText(stock));
    }
}

TEST_F(ValuedListingTest, TillProfitAtTheLinePriceOrTheAverage) {
    struct Case {
        const char* name;
        bool average;
        qint64 vendor;
        QStringList tickets, margins, counts;
        const char *brut, *bonus, *net;
    } cases[] = {
        // 2 x (10 - 7.50 of FART) + (4 - 5); (7 - 8) + (3 - 4); 9 - 8
        {"line price",
         false,
         -1,
         {"100", "101", "1000"},
         {"4.00", "-2.00", "1.00"},
         {"1", "2"},
         "3.00",
         "1.00",
         "2.00"},
        // ABRICOT at its average up to 31/03, 8.00; CAROTTE never bought at its
        // opening stock's price, 4.00: 2 x (10 - 8) + (4 - 4); (7 - 8) + (3 - 4); 9 - 8
        {"average", true, -1, {"100", "101", "1000"}, {"4.00", "-2.00", "1.00"}, {"2"}, "3.00", "1.00", "2.00"},
        {"one vendor", false, 1, {"100"}, {"4.00"}, {"1"}, "4.00", "1.00", "3.00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto l = till<TfrmRptBenCaisse>();
        l->AtAverage = c.average;
        l->IdVendor = c.vendor;
        const auto pages = RunListingHeadless(*l);
        ASSERT_TRUE(pages.has_value());
        EXPECT_EQ(printedFirst(*pages, "lTitle"), QStringLiteral("ETAT DES BENEFICES"));
        EXPECT_EQ(printed(*pages, "dbNOFACT"), c.tickets);
        EXPECT_EQ(printed(*pages, "dbMONTANT"), c.margins);
        EXPECT_EQ(printed(*pages, "dbNB"), c.counts);
        EXPECT_EQ(printed(*pages, "totMONTANT"), QStringList({c.brut}));
        EXPECT_EQ(printed(*pages, "vSum0"), QStringList({c.bonus}));
        EXPECT_EQ(printed(*pages, "vSum1"), QStringList({c.net}));
    }
    // the below-cost lines under their ticket, by designation
    auto l = till<TfrmRptBenCaisse>();
    l->AtAverage = false;
    const auto pages = l->Pages();
    EXPECT_EQ(printed(pages, "sdDESIG"), QStringList({"CAROTTE", "ABRICOT", "CAROTTE"}));
    EXPECT_EQ(printed(pages, "sdMARGE"), QStringList({"-1.00", "-1.00", "-1.00"}));
    // their heading comes over them, once per ticket that has any
    QStringList order;
    for (const report::Page& page : pages.pages)
        for (const report::Item& i : page.items)
            if (i.name == QLatin1String("dbNOFACT") || i.name == QLatin1String("lblLineDESIG") ||
                i.name == QLatin1String("sdDESIG"))
                order << (i.name == QLatin1String("lblLineDESIG") ? QStringLiteral("[") + i.text + QStringLiteral("]")
                                                                  : i.text);
    EXPECT_EQ(order,
              QStringList({"100", "[Désignation]", "CAROTTE", "101", "[Désignation]", "ABRICOT", "CAROTTE", "1000"}));
    EXPECT_EQ(printed(pages, "lblLineMARGE"), QStringList({"Marge", "Marge"}));
    EXPECT_EQ(printedFirst(pages, "lVersion"), QStringLiteral("Nardex ") + WC().AppVersion);
}

TEST_F(ValuedListingTest, TillProfitAtTheLinePriceStopKeepsTheTicketsMadeWithTheirLinesBelowCost) {
    // Escape at the first ticket made, then Yes: the question comes after the
    // next one; the two tickets made print, each with its lines below cost.
    auto l = till<TfrmRptBenCaisse>();
    l->AtAverage = false;
    l->Unattended = false;
    MsgBoxScript boxes({mrYes});
    int made = 0;
    l->rowWritten = [&] {
        if (++made != 1) return;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* i = qobject_cast<TfrmInfos*>(w); i && i->isVisible()) QTest::keyClick(i, Qt::Key_Escape);
    };
    const auto pages = RunListingHeadless(*l);
    ASSERT_TRUE(pages.has_value());
    EXPECT_EQ(boxes.texts(), QStringList({"Voulez-vous vraiment arrêter le traitement ?"}));
    EXPECT_EQ(made, 2);
    EXPECT_EQ(printed(*pages, "dbNOFACT"), QStringList({"100", "101"}));
    EXPECT_EQ(printed(*pages, "dbMONTANT"), QStringList({"4.00", "-2.00"}));
    EXPECT_EQ(printed(*pages, "dbNB"), QStringList({"1", "2"}));
    EXPECT_EQ(printed(*pages, "sdDESIG"), QStringList({"CAROTTE", "ABRICOT", "CAROTTE"}));
    EXPECT_EQ(printed(*pages, "totMONTANT"), QStringList({"2.00"}));
}

TEST_F(ValuedListingTest, TillFifoProfitRunsPerArticleAndPrintsTicketsInTextOrder) {
    auto l = till<TfrmRptBenCaisse_Fifo>();
    const auto pages = RunListingHeadless(*l);
    ASSERT_TRUE(pages.has_value());
    EXPECT_EQ(printedFirst(*pages, "lTitle"), QStringLiteral("ETAT DES BENEFICES - FIFO"));
    // ticket 99 took 3 of the 10 at 8.00 before the period; ABRICOT lines then
    // take in turn: 2 x 2.00, 1 x -1.00, 1 x 1.00; CAROTTE from its opening 3 at 4.00: 0.00, -1.00
    EXPECT_EQ(printed(*pages, "dbNOFACT"), QStringList({"100", "1000", "101"}));
    EXPECT_EQ(printed(*pages, "dbMONTANT"), QStringList({"4.00", "1.00", "-2.00"}));
    EXPECT_EQ(printed(*pages, "totMONTANT"), QStringList({"3.00"}));
    EXPECT_EQ(printed(*pages, "vSum1"), QStringList({"2.00"}));
    // printed again from the preview: the same rows, not computed again
    const auto again = l->Pages();
    EXPECT_EQ(printed(again, "dbMONTANT"), printed(*pages, "dbMONTANT"));
    EXPECT_EQ(l->Computations(), 1);
}

TEST_F(ValuedListingTest, TillFifoProfitPrintsMarginsToTheHundredthAndAStopKeepsTheTicketsMade) {
    // DATTE: 10 in the opening stock at 5.01, a rate of 19 %: each ticket sells
    // 0.5 at 10.00 (4.21 before tax, 8.42 a unit), a margin of 1.705 printed
    // and summed as 1.71. The tickets are made article by article: 100, 101,
    // 1000 (ABRICOT), then 200, 201 (DATTE).
    rows::Article(conn(), 6, QStringLiteral("DATTE"), {{"ID_FAM", 1}, {"P_HA", "5.00"}, {"TVA", "19"}});
    opening(6, "10", "5.01");
    ticket(200, QDate(2024, 3, 10), 1, "0", {{6, "0.5", "10.00", "0"}});
    ticket(201, QDate(2024, 3, 11), 1, "0", {{6, "0.5", "10.00", "0"}});
    {
        auto l = till<TfrmRptBenCaisse_Fifo>();
        const auto pages = RunListingHeadless(*l);
        ASSERT_TRUE(pages.has_value());
        EXPECT_EQ(printed(*pages, "dbNOFACT"), QStringList({"100", "1000", "101", "200", "201"}));
        EXPECT_EQ(printed(*pages, "dbMONTANT"), QStringList({"4.00", "1.00", "-2.00", "1.71", "1.71"}));
        // the printed margins' sum, not 6.41 of the margins to the ten-thousandth
        EXPECT_EQ(printed(*pages, "totMONTANT"), QStringList({"6.42"}));
    }
    // Escape at the second ticket made, then Yes: the question comes after the
    // next one, and the three tickets made print in their order.
    auto l = till<TfrmRptBenCaisse_Fifo>();
    l->Unattended = false;
    MsgBoxScript boxes({mrYes});
    int made = 0;
    l->rowWritten = [&] {
        if (++made != 2) return;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* i = qobject_cast<TfrmInfos*>(w); i && i->isVisible()) QTest::keyClick(i, Qt::Key_Escape);
    };
    const auto pages = RunListingHeadless(*l);
    ASSERT_TRUE(pages.has_value());
    EXPECT_EQ(boxes.texts(), QStringList({"Voulez-vous vraiment arrêter le traitement ?"}));
    EXPECT_EQ(printed(*pages, "dbNOFACT"), QStringList({"100", "1000", "101"}));
    EXPECT_EQ(printed(*pages, "totMONTANT"), QStringList({"3.00"}));
    EXPECT_EQ(made, 3);
}

TEST_F(ValuedListingTest, TillProfitTakesTheLineRateElseItsArticles) {
    // DATTE: 10 in the opening stock at 5.00 (its P_HA too), a rate of 19 %;
    // article 7 is no longer in FART (no rate, no P_HA), 5 in the opening
    // stock at 2.00. The lines hold no P_HA: the line-price listing takes FART's.
    rows::Article(conn(), 6, QStringLiteral("DATTE"), {{"ID_FAM", 1}, {"P_HA", "5.00"}, {"TVA", "19"}});
    opening(6, "10", "5.00");
    opening(7, "5", "2.00");
    struct Line {
        int ticket, art;
        const char *pu, *tva, *atLinePrice, *fifo;
    } lines[] = {
        {200, 6, "11.90", nullptr, "5.00", "5.00"}, // the article's rate: 10.00 before tax
        {201, 6, "11.00", "10", "5.00", "5.00"}, // the line's own rate: 10.00 before tax
        {202, 7, "12.00", nullptr, "12.00", "10.00"}, // no rate at all: 12.00; no P_HA: cost 0
    };
    for (const Line& l : lines) {
        ticket(l.ticket, QDate(2024, 3, 10), 1, "0", {});
        rows::Insert(conn(), QStringLiteral("FDET_CS"),
                     {{"ID_FACT", l.ticket},
                      {"NUM", 1},
                      {"ID_ART", l.art},
                      {"QTE", "1"},
                      {"P_UNIT", l.pu},
                      {"TVA", l.tva ? QVariant(QString::fromLatin1(l.tva)) : QVariant()}});
    }
    for (const bool fifo : {false, true}) {
        SCOPED_TRACE(fifo ? "FIFO" : "line price");
        std::unique_ptr<TRptListing> l;
        if (fifo)
            l = till<TfrmRptBenCaisse_Fifo>();
        else {
            auto p = till<TfrmRptBenCaisse>();
            p->AtAverage = false;
            l = std::move(p);
        }
        const auto pages = RunListingHeadless(*l);
        ASSERT_TRUE(pages.has_value());
        const QStringList tickets = printed(*pages, "dbNOFACT"), margins = printed(*pages, "dbMONTANT");
        ASSERT_EQ(tickets.size(), margins.size());
        for (const Line& line : lines) {
            SCOPED_TRACE(line.ticket);
            const auto at = tickets.indexOf(QString::number(line.ticket));
            ASSERT_GE(at, 0);
            EXPECT_EQ(margins[at], QLatin1String(fifo ? line.fifo : line.atLinePrice));
        }
    }
}

TEST_F(ValuedListingTest, SalesByCustomerAtAverageCost) {
    exec("DELETE FROM FDET");
    exec("DELETE FROM FENT");
    exec("DELETE FROM FDET_H");
    exec("DELETE FROM FENT_H");
    exec("DELETE FROM T_STK_INIT");
    // 10 bought at 100.00 less 10 % and 10 opening at 80.00: (900 + 800) / 20 = 85.00
    opening(1, "10", "80.00");
    purchase(1, QDate(2024, 1, 10), 1, "10", "100.00");
    exec("UPDATE FDET_H SET REMISE = 10 WHERE ID_FACT = 1");
    // bought after the period's end: not in the average
    purchase(2, QDate(2024, 4, 10), 1, "10", "1.00");
    rows::Header(conn(), QStringLiteral("FENT"), 1, QStringLiteral("000001"), QDate(2024, 3, 5),
                 {{"ID_CLIENT", 10}, {"AVOIR", 1}});
    rows::Line(conn(), QStringLiteral("FDET"), 1, 1, 1, "2", "120.00");
    rows::Line(conn(), QStringLiteral("FDET"), 1, 2, 2, "1", "5.00"); // never bought, opening 0: cost 0
    rows::Line(conn(), QStringLiteral("FDET"), 1, 3, 1, "1", "120.00");
    rows::Header(conn(), QStringLiteral("FENT"), 2, QStringLiteral("000002"), QDate(2024, 3, 9),
                 {{"ID_CLIENT", 11}, {"AVOIR", -1}});
    rows::Line(conn(), QStringLiteral("FDET"), 2, 1, 1, "-1", "120.00", {{"AVOIR", -1}});
    auto l = till<TfrmRptSortie_Clt_Art>();
    EXPECT_EQ(l->Check(), QString());
    const auto pages = RunListingHeadless(*l);
    ASSERT_TRUE(pages.has_value());
    EXPECT_EQ(printedFirst(*pages, "lPeriode"), QStringLiteral("Au 01/03/2024 Au 31/03/2024"));
    ASSERT_FALSE(pages->pages.empty());
    EXPECT_GT(pages->pages.front().size.width(), pages->pages.front().size.height()); // landscape
    // the invoice's texts on its first line only (blank texts print nothing)
    EXPECT_EQ(printed(*pages, "dbNOFACT"), QStringList({"000001", "000002"}));
    EXPECT_EQ(printed(*pages, "dbNOM"), QStringList({"ALPHA SARL", "BETA EURL"}));
    EXPECT_EQ(printed(*pages, "dbTYPE"), QStringList({"Facture", "Facture"}));
    EXPECT_EQ(printed(*pages, "dbCUMP"), QStringList({"85.00", "85.00", "85.00"}));
    EXPECT_EQ(printed(*pages, "dbMONTANT"), QStringList({"170.00", "0.00", "85.00", "-85.00"}));
    // a footer per invoice with its customer and total
    EXPECT_EQ(printed(*pages, "lGroupTotal"), QStringList({"ALPHA SARL", "BETA EURL"}));
    EXPECT_EQ(printed(*pages, "gtotMONTANT"), QStringList({"255.00", "-85.00"}));
    EXPECT_EQ(printed(*pages, "totMONTANT"), QStringList({"170.00"}));
    // one page: the title block alone, no page header under it
    ASSERT_EQ(pages->count(), 1);
    EXPECT_EQ(printed(*pages, "lblDESIG").size(), 1);

    // Long enough for a second page: the title block on the first page only,
    // the company line and the column titles on the next.
    for (int n = 4; n < 60; ++n) rows::Line(conn(), QStringLiteral("FDET"), 1, n, 1, "1", "120.00");
    auto longer = till<TfrmRptSortie_Clt_Art>();
    const auto two = RunListingHeadless(*longer);
    ASSERT_TRUE(two.has_value());
    ASSERT_GE(two->count(), 2);
    for (int i = 0; i < two->count(); ++i) {
        SCOPED_TRACE(i + 1);
        const report::Page& page = two->pages[size_t(i)];
        EXPECT_EQ(page.findNamed(QStringLiteral("lTitle")) != nullptr, i == 0);
        EXPECT_EQ(page.findNamed(QStringLiteral("lPeriode")) != nullptr, i == 0);
        EXPECT_EQ(page.allNamed(QStringLiteral("lStatut")).size(), 1u);
        EXPECT_EQ(page.allNamed(QStringLiteral("lblDESIG")).size(), 1u);
    }
    EXPECT_EQ(printed(*two, "dbMONTANT").size(), 60);
}

TEST_F(ValuedListingTest, WorkTablesAreTheSchemasAndOlderPlainTablesGo) {
    for (const WorkTableDef* t : {&ProfitLineTable(), &TillProfitTable(), &BelowCostTable(), &SalesByCustomerTable()}) {
        SCOPED_TRACE(t->name.toStdString());
        EXPECT_EQ(scalar(QStringLiteral("SELECT RDB$RELATION_TYPE FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = '%1'")
                             .arg(t->name)),
                  4);
        EXPECT_EQ(
            scalar(
                QStringLiteral("SELECT COUNT(*) FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = '%1'").arg(t->name)),
            t->columnNames().size());
    }
    // an older dossier: the plain tables of the earlier program are dropped
    exec("CREATE TABLE T_MARGE_NEG (ID_ART INTEGER)");
    exec("CREATE TABLE BEN_MANAGER (ID_FACT INTEGER)");
    exec("CREATE TABLE SCA_MANAGER (ID_FACT INTEGER)");
    exec("CREATE TABLE BENEFICE (ID_FACT INTEGER)"); // not one of them
    exec("UPDATE T_SCHEMA_VERSION SET VERSION_NO = 4");
    EXPECT_TRUE(UpgradeSchemaWhenOlder(conn()));
    for (const char* gone : {"T_MARGE_NEG", "BEN_MANAGER", "SCA_MANAGER"})
        EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = '%1'")
                             .arg(QLatin1String(gone))),
                  0)
            << gone;
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'BENEFICE'"), 1);
}

TEST_F(ValuedListingTest, TheTillRecapOpensTheProfitAfterItsFifoQuestion) {
    TfrmRecap_Caisse w;
    ASSERT_TRUE(w.mnBenef->isEnabled());
    w.edDateD->setText(QStringLiteral("01/03/2024"));
    w.edDateF->setText(QStringLiteral("31/03/2024"));
    for (int answer : {mrYes, mrNo}) {
        SCOPED_TRACE(answer);
        QString title;
        SetLayoutRunner([&title](TRptLayout& layout, QWidget*) {
            title = saleslisting::printedFirst(layout.Pages(), QStringLiteral("lTitle"));
        });
        // the question, then (line-price mode) the average question
        MsgBoxScript boxes({answer, mrNo});
        EXPECT_TRUE(w.PrintProfit());
        SetLayoutRunner(nullptr);
        EXPECT_EQ(boxes.texts().first(), QStringLiteral("Voulez-vous calculer avec la méthode FIFO ?"));
        EXPECT_EQ(title,
                  answer == mrYes ? QStringLiteral("ETAT DES BENEFICES - FIFO") : QStringLiteral("ETAT DES BENEFICES"));
    }
}

TEST_F(ValuedListingTest, StockCarriedAtItsPriceAveragesThatPriceWhateverItsQuantity) {
    // A quantity of 3 or 4 decimals times a price in cents has 6 decimals: the
    // average of stock carried at one price is that price, alone or with a
    // purchase at the same price, above or below zero.
    article(6, "DATTE", 1, "1.00", "2.00");
    article(7, "FIGUE", 1, "1.00", "2.00");
    article(8, "GRENADE", 1, "1.00", "2.00");
    opening(6, "43.125", "350.49");
    opening(7, "-4.252", "436.77");
    opening(8, "1.125", "10.01");
    purchase(9, QDate(2024, 2, 11), 8, "2.375", "10.01");
    const auto averages = costing::AverageCosts(conn(), costing::AverageKind::Purchase, QDate(2024, 3, 31));
    const struct {
        qint64 art;
        const char* average;
    } cases[] = {{6, "350.49"}, {7, "436.77"}, {8, "10.01"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.art);
        ASSERT_TRUE(averages.contains(c.art));
        EXPECT_EQ(averages.at(c.art), Money::fromString(QLatin1String(c.average)));
    }
}
