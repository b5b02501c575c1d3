// The article and stock listings on StockFixture.h: the shared selection (a
// family, a family left out, a prefix holding quotes, % or _, letters, hidden
// articles) on every listing that uses it, each listing's figures against the
// hand-worked ones and independent SQL sums, the expired batches and the runs
// of out-of-stock days at their boundaries.
#include <QFileInfo>
#include <QTemporaryDir>
#include "StockFixture.h"
#include "money/Figures.h"
#include "printing/RptLayout.h"
#include "reports/ArticleSelection.h"
#include "reports/URptArtFour.h"
#include "reports/URptEtatStock.h"
#include "reports/URptListArt.h"
#include "reports/URptListArtByRupture.h"
#include "reports/URptListArtPer.h"
#include "reports/URptSortie_Stk_Ev.h"

using namespace stockfix;

namespace {

// Adds six articles to those of StockTest and reads back what the listings print. A test fills a
// listing's public fields, runs it with RunListingHeadless, then takes the printed values by item
// name: shown gives one string per printed row in print order, shownFirst the first of them. The
// tests without a narrowing filter spell out whole lists, so another article here changes their
// expected rows.
class ArticleListingsTest : public StockTest {
protected:
    void SetUp() override {
        // Brings articles 1, 2, 3, 4 and 6, which the expected lists below count on; the ids added
        // here start at 30 to keep clear of them.
        StockTest::SetUp();
        article(30, "L'HUILE", famGrocery, "1", "", -1);
        // Pairs with 1000 VIS: were the % of the prefix "100%" read as a wildcard, both would
        // match, whereas the literal prefix finds article 31 alone.
        article(31, "100% JUS", famDrinks, "1", "", -1);
        // Differs from JUSXORANGE in one character, so the prefix "JUS_" finds both if its
        // underscore acts as a wildcard and article 32 alone if it stands for itself.
        article(32, "JUS_ORANGE", famDrinks, "1", "", -1);
        article(33, "JUSXORANGE", famDrinks, "1", "", -1);
        // In lower case on purpose: the letter C must find it, the prefix "CA" must not.
        article(34, "cafe moulu", famGrocery, "1", "", -1);
        article(35, "1000 VIS", 9999, "1", "", -1); // a family FFAM does not hold
    }
    // Runs the selection's condition on FART alone, apart from what a listing adds to it. The ids
    // come back in ascending order, so a case can compare the whole list; no match gives an empty
    // one.
    QStringList selected(const ArticleSelection& s) {
        fb::Query q(DM()->NARDEX,
                    QStringLiteral("SELECT ID_ART FROM FART") + WhereClause(s.condition()) +
                        QStringLiteral(" ORDER BY ID_ART"));
        // The condition carries the selection's values as parameters, so they must be bound from
        // the same selection, after the SQL is set and before the query opens.
        s.bind(q);
        q.Open();
        QStringList ids;
        for (; !q.Eof(); q.Next()) ids << QString::number(q.FieldByIndex(0).AsInteger());
        return ids;
    }
};

} // namespace

// The cases go from no filter to one filter at a time, then to pairs. Leaving out famGrocery still
// keeps article 35, whose family has no row in FFAM, and the quote-laden prefix must select
// nothing instead of turning the condition true for every article.
TEST_F(ArticleListingsTest, TheSelectionBindsFamiliesAPrefixThatMatchesItselfAndLetters) {
    struct Case {
        // -1 means no family on that side; the first case sets both to -1 and gets all eleven
        // articles.
        qint64 fam, famEx;
        // An empty string filters nothing. Letters is a set of first letters, not a prefix: "CE"
        // keeps CAFE 250G, EAU 1.5L and cafe moulu.
        const char *prefix, *letters;
        QStringList ids;
    } cases[] = {
        {-1, -1, "", "", {"1", "2", "3", "4", "6", "30", "31", "32", "33", "34", "35"}},
        {famGrocery, -1, "", "", {"1", "3", "4", "30", "34"}},
        {famGrocery, famDrinks, "", "", {"1", "3", "4", "30", "34"}}, // a family kept wins over the one left out
        {-1, famGrocery, "", "", {"2", "6", "31", "32", "33", "35"}},
        {-1, -1, "L'H", "", {"30"}},
        {-1, -1, "100%", "", {"31"}},
        {-1, -1, "JUS_", "", {"32"}},
        {-1, -1, "' OR 1=1 --", "", {}},
        {famGrocery, -1, "CA", "", {"1"}}, // the prefix is case-sensitive, the letters are not
        {-1, -1, "", "C", {"1", "34"}},
        {-1, -1, "", "CE", {"1", "2", "34"}},
        {-1, 9999, "", "J", {"32", "33"}},
    };
    for (const Case& c : cases) {
        ArticleSelection s;
        s.IdFam = c.fam;
        s.IdFamEx = c.famEx;
        s.DesigFilter = QString::fromLatin1(c.prefix);
        s.Letters = QString::fromLatin1(c.letters);
        // The cases have no names, so a failure prints the four inputs to tell which one broke.
        EXPECT_EQ(selected(s), c.ids) << c.fam << " " << c.famEx << " " << c.prefix << " " << c.letters;
    }
}

// Runs each listing through the base class with the same prefix, first where L'HUILE qualifies by
// the listing's own rule, then where the one selected article has nothing to print.
TEST_F(ArticleListingsTest, EveryListingOnTheSelectionKeepsToIt) {
    // L'HUILE: stock 0 (at its alert stock, out of stock every day)
    std::vector<std::unique_ptr<TRptArticleListing>> listings;
    listings.push_back(std::make_unique<TfrmRptListArt>());
    listings.push_back(std::make_unique<TfrmRptListArtRupture>());
    listings.push_back(std::make_unique<TfrmRptEtatStock>());
    listings.push_back(std::make_unique<TfrmRptListArtByRupture>());
    for (auto& l : listings) {
        // The assertions are shared by the whole loop; the class name tells which listing failed.
        SCOPED_TRACE(l->metaObject()->className());
        l->Selection.DesigFilter = QStringLiteral("L'H");
        // Hidden articles are let in, so that flag cannot be what keeps the other articles off the
        // page.
        l->PrintHidden = true;
        const auto p = RunListingHeadless(*l);
        // Must stop the test: the lines after it dereference p, which is empty when the run fails.
        // The other tests guard their runs in the same way.
        ASSERT_TRUE(p.has_value());
        EXPECT_EQ(shown(*p, "dbDESIG"), QStringList({"L'HUILE"}));
    }
    // the expired batches and the valued outputs of an empty selection: nothing
    std::vector<std::unique_ptr<TRptArticleListing>> empty;
    empty.push_back(std::make_unique<TfrmRptListArtPer>());
    empty.push_back(std::make_unique<TfrmRptSortie_Stk_Ev>());
    for (auto& l : empty) {
        // Selects 100% JUS, which has neither an expired batch nor an output, so a row printed
        // here would come from an article outside the selection.
        l->Selection.DesigFilter = QStringLiteral("100%");
        const auto p = RunListingHeadless(*l);
        ASSERT_TRUE(p.has_value());
        EXPECT_TRUE(shown(*p, "dbDESIG").isEmpty());
    }
}

// Checks one family with and without hidden articles, then the grouping and shading over all
// families, and last the tax computation on its own, without a report.
TEST_F(ArticleListingsTest, TheArticleListGroupsByFamilyAsksForHiddenArticlesAndPricesWithTaxToTheCent) {
    for (const bool hidden : {false, true}) {
        TfrmRptListArt rpt;
        rpt.PrintHidden = hidden;
        rpt.Selection.IdFam = famGrocery;
        const auto p = RunListingHeadless(rpt);
        ASSERT_TRUE(p.has_value());
        EXPECT_EQ(shownFirst(*p, "lTitle"), QStringLiteral("Listing des Articles"));
        EXPECT_EQ(shown(*p, "lGroup"), QStringList({"EPICERIE"}));
        QStringList got = shown(*p, "dbDESIG");
        // The comparison is on content, not on print order. The sort goes by character code, which
        // puts lower case after upper case: "cafe moulu" comes after "THE VERT".
        got.sort();
        EXPECT_EQ(got,
                  hidden ? QStringList({"CAFE 250G", "L'HUILE", "SUCRE", "THE VERT", "cafe moulu"})
                         : QStringList({"CAFE 250G", "L'HUILE", "SUCRE", "cafe moulu"}));
        EXPECT_EQ(shownFirst(*p, "dbPRIX"), QStringLiteral("119.00"));
    }
    // every family with its own articles; one whose family FFAM lacks under
    // "(sans famille)", last
    TfrmRptListArt all;
    all.PrintHidden = false;
    const auto p = RunListingHeadless(all);
    ASSERT_TRUE(p.has_value());
    EXPECT_EQ(shown(*p, "lGroup"), QStringList({"BOISSONS", "EPICERIE", "(sans famille)"}));
    EXPECT_EQ(shown(*p, "dbDESIG").last(), QStringLiteral("1000 VIS"));
    // the shading starts again with each family
    QList<QColor> shades;
    // Each printed row leaves one bdDetail.color item; its fill is collected page after page, so a
    // page break does not disturb the sequence.
    for (const report::Page& pg : p->pages)
        for (const report::Item* i : pg.allNamed(QStringLiteral("bdDetail.color"))) shades << i->fill;
    // BOISSONS has an odd number of rows, so its fifth row and the first of EPICERIE are both
    // white; an alternation running on across families would make the sixth row g.
    const QColor w(Qt::white), g = TfrmRptListArt::EvenRowColor();
    // BOISSONS: 100% JUS, BIERE, EAU, JUS_ORANGE, JUSXORANGE; EPICERIE: 4 rows; (sans famille): 1000 VIS
    EXPECT_EQ(shades, QList<QColor>({w, g, w, g, w, w, g, w, g, w}));

    // The result is rounded to the nearest cent, not cut: 0.99 at 7 % is 1.0593 and gives 1.06,
    // 33.33 at 9.5 % is 36.49635 and gives 36.50, 328.57 at 19 % is 390.9983 and gives 391.00.
    struct Price {
        const char *ht, *rate, *ttc;
    } prices[] = {{"100", "19", "119"},
                  {"10.01", "19", "11.91"},
                  {"0.99", "7", "1.06"},
                  {"33.33", "9.5", "36.50"},
                  {"328.57", "19", "391.00"}};
    for (const Price& c : prices)
        EXPECT_EQ(TfrmRptListArt::PriceWithTax(Money::fromString(QLatin1String(c.ht)),
                                               Money::fromString(QLatin1String(c.rate))),
                  Money::fromString(QLatin1String(c.ttc)))
            << c.ht;
}

// An article is listed when nothing sold it within the period. Of the ten articles that are not
// hidden, March drops three and leaves seven; early July drops the coffee alone and leaves nine,
// the water and the beer among them.
TEST_F(ArticleListingsTest, TheDeadStockLeavesOutWhatSalesOrTillTicketsMoved) {
    struct Case {
        QDate from, to;
        QStringList designations;
    } cases[] = {
        // March: coffee, water and beer sold by invoice; the hidden tea is not
        // printed, an article of no family is
        {QDate(2024, 3, 1),
         QDate(2024, 3, 31),
         {"100% JUS", "1000 VIS", "JUSXORANGE", "JUS_ORANGE", "L'HUILE", "SUCRE", "cafe moulu"}},
        // early July: the coffee sold by a till ticket only
        {QDate(2024, 7, 1),
         QDate(2024, 7, 5),
         {"100% JUS", "1000 VIS", "BIERE", "EAU 1.5L", "JUSXORANGE", "JUS_ORANGE", "L'HUILE", "SUCRE", "cafe moulu"}},
    };
    for (const Case& c : cases) {
        TfrmRptListArt rpt;
        // The same class prints both reports: this flag changes the title as well as the rows.
        rpt.DeadStock = true;
        rpt.PrintHidden = false;
        rpt.DateD = c.from;
        rpt.DateF = c.to;
        const auto p = RunListingHeadless(rpt);
        ASSERT_TRUE(p.has_value());
        EXPECT_EQ(shownFirst(*p, "lTitle"), QStringLiteral("Etat des Stocks Morts"));
        // Compared with the shared caption function, so this pins which dates are passed to it and
        // not the wording.
        EXPECT_EQ(shownFirst(*p, "lPeriode"), listing::PeriodCaption(c.from, c.to));
        QStringList got = shown(*p, "dbDESIG");
        // By character code again: X comes before the underscore, hence JUSXORANGE ahead of
        // JUS_ORANGE in the expected lists.
        got.sort();
        EXPECT_EQ(got, c.designations);
    }
}

TEST_F(ArticleListingsTest, TheOutOfStockListTakesTheTriggersStockAndHiddenArticles) {
    // No period is given, and PrintHidden is left untouched: the hidden tea is expected all the
    // same.
    TfrmRptListArtRupture rpt;
    rpt.Selection.IdFam = famGrocery;
    const auto p = RunListingHeadless(rpt);
    ASSERT_TRUE(p.has_value());
    EXPECT_EQ(shownFirst(*p, "lTitle"), QStringLiteral("Listing des articles en rupture"));
    // the coffee holds 76.5: not listed; the hidden tea is
    QStringList got = shown(*p, "dbDESIG");
    got.sort();
    EXPECT_EQ(got, QStringList({"L'HUILE", "SUCRE", "THE VERT", "cafe moulu"}));
    EXPECT_EQ(shown(*p, "dbQT_ST"), QStringList({"0.00", "0.00", "0.00", "0.00"}));
    TfrmRptListArtRupture drinks;
    drinks.Selection.IdFam = famDrinks;
    const auto d = RunListingHeadless(drinks);
    ASSERT_TRUE(d.has_value());
    EXPECT_EQ(shown(*d, "dbDESIG").first(), QStringLiteral("100% JUS"));
    // A stock below zero counts as out of stock too, and is printed with its sign.
    EXPECT_TRUE(shown(*d, "dbQT_ST").contains(QStringLiteral("-25.00")));
}

// Each row must balance: opening plus in minus out gives the closing stock. The first part takes
// all depots over a year, the second one depot over half a year, where transfers count as well.
TEST_F(ArticleListingsTest, TheStockStateCountsInAndOutByItsRulesForAllDepotsAndOne) {
    TfrmRptEtatStock all;
    all.DateD = QDate(2024, 1, 1);
    all.DateF = QDate(2024, 12, 31);
    all.PrintHidden = true;
    all.Selection.IdFam = famGrocery;
    const auto p = RunListingHeadless(all);
    ASSERT_TRUE(p.has_value());
    EXPECT_EQ(shownFirst(*p, "lPeriode"), QStringLiteral("Période du 01/01/2024  au 31/12/2024"));
    // The opening column is dated the day before DateD, so movements of the first day fall in the
    // period and not in the opening.
    EXPECT_EQ(shownFirst(*p, "lblSI"), QStringLiteral("Stk au 31/12/2023"));
    // CAFE: 60; in 30 + 4 (SENS 1); out 12 + 3 + 2.5 (SENS -1); 76.5 in packs of 12
    EXPECT_EQ(shownFirst(*p, "dbDESIG"), QStringLiteral("CAFE 250G"));
    EXPECT_EQ(shownFirst(*p, "dbSI"), QStringLiteral("60.00"));
    EXPECT_EQ(shownFirst(*p, "dbQIN"), QStringLiteral("34.00"));
    EXPECT_EQ(shownFirst(*p, "dbQOUT"), QStringLiteral("17.50"));
    // 60 + 34 - 17.50 = 76.50.
    EXPECT_EQ(shownFirst(*p, "dbSF"), QStringLiteral("76.50"));
    // 76.5 / 12 is 6.375: the third decimal is cut, where rounding would print 6.38.
    EXPECT_EQ(shownFirst(*p, "dbPACK"), QStringLiteral("6.37"));
    // THE VERT: a pack of 0 gives 0.00
    const int tea = shown(*p, "dbDESIG").indexOf(QStringLiteral("THE VERT"));
    // The columns run in parallel, so the row found by name serves as the index into dbPACK. A
    // missing tea would give -1, which at() does not accept.
    ASSERT_GE(tea, 0);
    EXPECT_EQ(shown(*p, "dbPACK").at(tea), QStringLiteral("0.00"));
    // the "in" column against the database's own sums over the family
    EXPECT_EQ(shownFirst(*p, "dbQIN"),
              sqlQty(QStringLiteral("SELECT (SELECT SUM(L.QTE * L.AVOIR) FROM FDET_H L JOIN FENT_H E ON E.ID_FACT = "
                                    "L.ID_FACT WHERE L.ID_ART = 1) + (SELECT SUM(ABS(QTE)) FROM MVT_STK WHERE "
                                    "ID_ART = 1 AND SENS >= 0) FROM RDB$DATABASE")));

    // depot A from mid-year: 67 before; the credit note back (the ticket left
    // no depot: the counter has none) and the transfer of 6 out, as the
    // depot's stock counts them
    TfrmRptEtatStock a;
    a.DateD = QDate(2024, 7, 1);
    a.DateF = QDate(2024, 12, 31);
    a.IdDepot = depotA;
    // The filter and the caption are set apart: IdDepot picks the depot, and the subtitle prints
    // the name given here.
    a.DepotName = QStringLiteral("DEPOT A");
    a.PrintHidden = false;
    a.Selection.Letters = QStringLiteral("C");
    const auto pa = RunListingHeadless(a);
    ASSERT_TRUE(pa.has_value());
    EXPECT_EQ(shownFirst(*pa, "lSubTitle"), QStringLiteral("Depôt : DEPOT A"));
    EXPECT_EQ(shown(*pa, "dbDESIG"), QStringList({"CAFE 250G", "cafe moulu"}));
    EXPECT_EQ(shownFirst(*pa, "dbSI"), QStringLiteral("67.00"));
    EXPECT_EQ(shownFirst(*pa, "dbQIN"), QStringLiteral("0.00"));
    // The credit note lowers the outputs instead of filling the "in" column, which stays at 0.00:
    // 6 transferred less 1 returned is 5, and 67 - 5 = 62.
    EXPECT_EQ(shownFirst(*pa, "dbQOUT"), QStringLiteral("5.00"));
    EXPECT_EQ(shownFirst(*pa, "dbSF"), QStringLiteral("62.00"));
}

// A transfer of 5 from one depot to the other: each depot's stock state ends
// where its stock, the money services and the next period's opening are.
TEST_F(ArticleListingsTest, TheStockStateOfADepotCountsItsTransfers) {
    // SUCRE: 16 bought into A, 5 moved to B, 3 sold from B.
    purchase(60, "00060", QDate(2024, 2, 1), 4, "16", depotA);
    // A transfer is a header naming both depots and lines carrying the article and the quantity,
    // tied by ID_FACT. The one quantity of 5 has to count as out for A and as in for B.
    rows::Insert(conn(), QStringLiteral("FENT_TR"),
                 {{QStringLiteral("ID_FACT"), 60},
                  {QStringLiteral("NOFACT"), QStringLiteral("000060")},
                  {QStringLiteral("DFACT"), QDate(2024, 3, 1)},
                  {QStringLiteral("ID_DEPOT_SRC"), depotA},
                  {QStringLiteral("ID_DEPOT_DST"), depotB}});
    rows::Insert(conn(), QStringLiteral("FDET_TR"),
                 {{QStringLiteral("ID_FACT"), 60},
                  {QStringLiteral("NUM"), 1},
                  {QStringLiteral("ID_ART"), 4},
                  {QStringLiteral("QTE"), QStringLiteral("5")}});
    sale(60, "000060", QDate(2024, 4, 1), 10, 4, "3", "20", depotB);
    Figures f(DM()->NARDEX, 2024);
    // A ends at 16 - 5 = 11 and B at 5 - 3 = 2. Three sources must agree for each depot: the
    // listing, DepotStockAt and the QTE_IN_DEPOT table.
    for (const auto& [depot, want] : {std::pair{depotA, "11.00"}, std::pair{depotB, "2.00"}}) {
        SCOPED_TRACE(want);
        TfrmRptEtatStock rpt;
        rpt.DateD = QDate(2024, 1, 1);
        rpt.DateF = QDate(2024, 12, 31);
        rpt.IdDepot = depot;
        rpt.PrintHidden = true;
        rpt.Selection.Letters = QStringLiteral("S");
        const auto p = RunListingHeadless(rpt);
        ASSERT_TRUE(p.has_value());
        // SUCRE is the only article under S, so the first dbSF below is certain to be its own.
        ASSERT_EQ(shown(*p, "dbDESIG"), QStringList({"SUCRE"}));
        EXPECT_EQ(shownFirst(*p, "dbSF"), QLatin1String(want));
        EXPECT_EQ(f.DepotStockAt(4, depot, QDate(2024, 12, 31)).toString(2), QLatin1String(want));
        // The SQL text goes through Money to get two decimals like the other figures, whatever
        // number of digits the database returns.
        EXPECT_EQ(Money::fromString(sqltest::text(conn(),
                                                  QStringLiteral("SELECT QT_ST FROM QTE_IN_DEPOT WHERE ID_ART = 4 "
                                                                 "AND ID_DEPOT = %1")
                                                      .arg(depot)))
                      .toString(2),
                  QLatin1String(want));
    }
}

TEST_F(ArticleListingsTest, TheValuedOutputsCutEachValueAndTheSuppliersListIsByName) {
    TfrmRptSortie_Stk_Ev rpt;
    rpt.DateD = QDate(2024, 1, 1);
    rpt.DateF = QDate(2024, 12, 31);
    rpt.Selection.IdFam = famGrocery;
    rpt.FamName = QStringLiteral("EPICERIE");
    const auto p = RunListingHeadless(rpt);
    ASSERT_TRUE(p.has_value());
    EXPECT_EQ(shownFirst(*p, "lPeriode"), QStringLiteral("Au 01/01/2024 Au 31/12/2024"));
    EXPECT_EQ(shownFirst(*p, "lSubTitle"), QStringLiteral("Famille : %1 - EPICERIE").arg(famGrocery));
    // Sales stay out of this list: the coffee's outputs for the year come to 17.50 in the stock
    // state, and only the movement of 2.50 shows here.
    EXPECT_EQ(shown(*p, "dbLIBELLE"), QStringList({"CASSE"}));
    EXPECT_EQ(shown(*p, "dbQTE_OUT"), QStringList({"2.50"}));
    EXPECT_EQ(shown(*p, "dbP_UNIT"), QStringList({"10.33"}));
    // 2.5 x 10.33 = 25.825, cut to 25.82; rounding half up would give 25.83. The total below is
    // expected to match the printed value.
    EXPECT_EQ(shown(*p, "dbTOTAL"), QStringList({"25.82"}));
    EXPECT_EQ(shownFirst(*p, "totTOTAL"), QStringLiteral("25.82"));
    EXPECT_EQ(shownFirst(*p, "lTotal"), QStringLiteral("Total général :  "));

    // A second supplier of article 1, entered last but first by name, so the order of the final
    // list cannot come from the order of entry.
    rows::Supplier(conn(), 21, QStringLiteral("ABC IMPORT"));
    rows::Header(conn(), QStringLiteral("FENT_H"), 50, QStringLiteral("00050"), QDate(2024, 5, 5),
                 {{QStringLiteral("ID_FOUR"), 21}});
    rows::Line(conn(), QStringLiteral("FDET_H"), 50, 1, 1, QStringLiteral("1"), QStringLiteral("10"));
    TfrmRptArtFour four;
    // Without an article the listing has nothing to search for: Check returns the message to show
    // the user. IdArt is set only after this call.
    EXPECT_EQ(four.Check(), QStringLiteral("Veuillez seléctionner un article SVP !"));
    four.IdArt = 1;
    four.ArticleName = QStringLiteral("CAFE 250G");
    const auto f = RunListingHeadless(four);
    ASSERT_TRUE(f.has_value());
    EXPECT_EQ(shownFirst(*f, "lSubTitle"), QStringLiteral("Article : 1 - CAFE 250G"));
    EXPECT_EQ(shown(*f, "dbNOM"), QStringList({"ABC IMPORT", "GROSSISTE"}));
}

// The stock left is shared out from the newest expiry backwards, as if the oldest batches had been
// sold first; what falls to batches expired by DateF is printed. Four articles each isolate one
// rule, and two dates show the same data before and after the good batches expire.
TEST_F(ArticleListingsTest, ExpiredBatchesTakeTheStockNewestExpiryFirst) {
    // 40: batches 25 expired 30/06 and 20 good till 31/01/2025; 15 sold: 30 left
    article(40, "YAOURT", famGrocery, "1", "", -1, {{QStringLiteral("IS_PERISSABLE"), 1}});
    purchase(40, "00040", QDate(2024, 1, 10), 40, "25", depotA, 1, QDate(2024, 6, 30));
    purchase(41, "00041", QDate(2024, 2, 10), 40, "20", depotA, 1, QDate(2025, 1, 31));
    // 25 + 20 - 15 = 30 left: the batch of 2025 takes its full 20, and the remaining 10 fall to
    // the batch expired in June.
    sale(40, "000040", QDate(2024, 3, 1), 10, 40, "15", "1", depotA);
    // 41: the same with 30 sold: 15 left, all in the good batch
    article(41, "YAOURT NATURE", famGrocery, "1", "", -1, {{QStringLiteral("IS_PERISSABLE"), 1}});
    purchase(42, "00042", QDate(2024, 1, 10), 41, "25", depotA, 1, QDate(2024, 6, 30));
    purchase(43, "00043", QDate(2024, 2, 10), 41, "20", depotA, 1, QDate(2025, 1, 31));
    // 25 + 20 - 30 = 15 left, fewer than the 20 of the newer batch. The June batch gets nothing,
    // so article 41 is absent in November and shows 15.00 once the newer batch expires.
    sale(41, "000041", QDate(2024, 3, 1), 10, 41, "30", "1", depotA);
    // 42: a batch without expiry never expires and comes first
    article(42, "YAOURT SUCRE", famGrocery, "1", "", -1, {{QStringLiteral("IS_PERISSABLE"), 1}});
    purchase(44, "00044", QDate(2024, 1, 10), 42, "10", depotA);
    // Nothing is sold, so 15 are left: the undated batch takes 10 and this one its 5, the only
    // quantity of article 42 ever printed.
    purchase(45, "00045", QDate(2024, 1, 11), 42, "5", depotA, 1, QDate(2024, 2, 1));
    // 43: a purchase after the date forms no batch
    article(43, "YAOURT FRAISE", famGrocery, "1", "", -1, {{QStringLiteral("IS_PERISSABLE"), 1}});
    purchase(46, "00046", QDate(2024, 1, 10), 43, "10", depotA, 1, QDate(2024, 2, 1));
    // Bought in December with an expiry already past: in November neither its quantity nor its
    // batch may count, in January it is a second expired row for article 43.
    purchase(47, "00047", QDate(2024, 12, 20), 43, "10", depotA, 1, QDate(2024, 3, 1));

    struct Case {
        QDate date;
        // Rows come by expiry date, oldest first. On the same expiry 42 comes before 43, although
        // YAOURT FRAISE would precede YAOURT SUCRE by name.
        QStringList rows; // article|expiry|quantity
    } cases[] = {
        {QDate(2024, 11, 30), {"42|01/02/2024|5.00", "43|01/02/2024|10.00", "40|30/06/2024|10.00"}},
        // the good batch's own expiry day: expired too
        {QDate(2025, 1, 31),
         {"42|01/02/2024|5.00", "43|01/02/2024|10.00", "43|01/03/2024|10.00", "40|30/06/2024|10.00",
          "40|31/01/2025|20.00", "41|31/01/2025|15.00"}},
    };
    for (const Case& c : cases) {
        TfrmRptListArtPer rpt;
        rpt.DateF = c.date;
        const auto p = RunListingHeadless(rpt);
        ASSERT_TRUE(p.has_value());
        EXPECT_EQ(shownFirst(*p, "lPeriode"), QStringLiteral("Au ") + listing::DateText(c.date));
        // Three columns of the same rows, joined by index below; this relies on every row printing
        // all three.
        const QStringList ids = shown(*p, "dbID_ART"), dlc = shown(*p, "dbDLC"), qte = shown(*p, "dbQTE");
        QStringList got;
        for (int i = 0; i < ids.size(); ++i) got << ids[i] + QLatin1Char('|') + dlc[i] + QLatin1Char('|') + qte[i];
        EXPECT_EQ(got, c.rows) << c.date.toString().toStdString();
    }
}

// First the text built from a list of days, then the days themselves as worked out from stock
// movements. A day counts as out of stock when the stock at its end is zero or less.
TEST_F(ArticleListingsTest, OutOfStockDaysFormRunsAtTheirBoundaries) {
    // No day gives an empty text, a lone day its date, consecutive days their first and last
    // joined by a dash; a gap starts a new run after a semicolon.
    EXPECT_EQ(StockoutRuns({}), QString());
    EXPECT_EQ(StockoutRuns({QDate(2024, 4, 3)}), QStringLiteral("03/04/2024"));
    EXPECT_EQ(StockoutRuns({QDate(2024, 4, 3), QDate(2024, 4, 7), QDate(2024, 4, 8), QDate(2024, 4, 9)}),
              QStringLiteral("03/04/2024; 07/04/2024 - 09/04/2024"));
    // 50: 2 before; 1 sold each of the first four days, 5 bought the fourth
    article(50, "ZZ RUPTURE", famGrocery, "1", "", -1);
    opening(50, "2", depotA);
    // The stock ends the four days at 1, 0, -1 and, with the purchase of 5 below, 3. Only the 2nd
    // and 3rd are out: on the 4th the day's sale and purchase count together, whatever their
    // order.
    for (int d = 1; d <= 4; ++d)
        sale(50 + d, QStringLiteral("0000%1").arg(50 + d).toLatin1().constData(), QDate(2024, 4, d), 10, 50, "1", "1",
             depotA);
    purchase(50, "00050", QDate(2024, 4, 4), 50, "5", depotA);
    // 51: 1 before; out on the 3rd and from the 7th to the 9th
    article(51, "ZZ TROUS", famGrocery, "1", "", -1);
    opening(51, "1", depotA);
    sale(60, "000060", QDate(2024, 4, 3), 10, 51, "1", "1", depotA);
    purchase(60, "00060", QDate(2024, 4, 4), 51, "1", depotA);
    // The stock falls to 0 here and nothing moves until the 10th, so the 8th and 9th count as out
    // although they have no movement of their own.
    sale(61, "000061", QDate(2024, 4, 7), 10, 51, "1", "1", depotA);
    purchase(61, "00061", QDate(2024, 4, 10), 51, "1", depotA);
    TfrmRptListArtByRupture rpt;
    rpt.DateD = QDate(2024, 4, 1);
    rpt.DateF = QDate(2024, 4, 10);
    rpt.Selection.DesigFilter = QStringLiteral("ZZ");
    const auto p = RunListingHeadless(rpt);
    ASSERT_TRUE(p.has_value());
    EXPECT_EQ(shownFirst(*p, "lblQTE"), QStringLiteral("Qté au 31/03/2024"));
    EXPECT_EQ(shown(*p, "dbDESIG"), QStringList({"ZZ RUPTURE", "ZZ TROUS"}));
    EXPECT_EQ(shown(*p, "dbQTE"), QStringList({"2.00", "1.00"}));
    EXPECT_EQ(shown(*p, "dbRUPTURE"), QStringList({"02/04/2024 - 03/04/2024", "03/04/2024; 07/04/2024 - 09/04/2024"}));
    // The days of all the runs are added up: for ZZ TROUS 1 + 3 = 4.
    EXPECT_EQ(shown(*p, "dbNB_DAYS"), QStringList({"2", "4"}));
    // never at or below zero: not printed
    TfrmRptListArtByRupture coffee;
    coffee.DateD = QDate(2024, 4, 1);
    coffee.DateF = QDate(2024, 4, 10);
    // The upper-case prefix matters: "cafe moulu" has no stock and would be printed if the match
    // ignored case.
    coffee.Selection.DesigFilter = QStringLiteral("CAFE");
    const auto c = RunListingHeadless(coffee);
    ASSERT_TRUE(c.has_value());
    EXPECT_TRUE(shown(*c, "dbDESIG").isEmpty());
}

// Drives each listing by class name and Name=value arguments, the way the command takes them, and
// checks that a PDF results; the figures are left to the tests above.
TEST_F(ArticleListingsTest, EveryListingRendersFromTheCommandLine) {
    // Removes the directory and the PDFs in it when the test ends.
    QTemporaryDir dir;
    const QStringList common{QStringLiteral("DateD=01/01/2024"), QStringLiteral("DateF=31/12/2024")};
    const std::vector<std::pair<QString, QStringList>> runs{
        {QStringLiteral("TfrmRptListArt"), {QStringLiteral("DeadStock=1"), QStringLiteral("DesigFilter=L'H")}},
        {QStringLiteral("TfrmRptListArtRupture"), {QStringLiteral("Letters=CS")}},
        {QStringLiteral("TfrmRptEtatStock"), {QStringLiteral("IdFam=%1").arg(famGrocery)}},
        {QStringLiteral("TfrmRptSortie_Stk_Ev"), {}},
        {QStringLiteral("TfrmRptArtFour"), {QStringLiteral("IdArt=1")}},
        {QStringLiteral("TfrmRptListArtPer"), {}},
        {QStringLiteral("TfrmRptListArtByRupture"), {QStringLiteral("IdFamEx=%1").arg(famDrinks)}},
        {QStringLiteral("TFrmrptInventDet"), {QStringLiteral("IdArt=1")}},
    };
    for (const auto& [cls, fields] : runs) {
        QString msg;
        report::ReportPages written;
        const QString file = dir.filePath(cls + QStringLiteral(".pdf"));
        QStringList args{cls, QStringLiteral("0"), file};
        // These three run without the common period; the expired batches then use the DateF the
        // listing sets for itself.
        if (cls != QLatin1String("TfrmRptArtFour") && cls != QLatin1String("TfrmRptListArtPer") &&
            cls != QLatin1String("TfrmRptListArtRupture"))
            args << common;
        args << fields;
        // 0 is success; on failure the command's own message is printed beside the class name.
        EXPECT_EQ(RunPdfCommand(args, &msg, &written), 0) << cls.toStdString() << " " << msg.toStdString();
        EXPECT_TRUE(QFileInfo::exists(file)) << cls.toStdString();
    }
}
