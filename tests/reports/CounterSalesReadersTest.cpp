// The readers of sales lines on a dossier that mixes the kinds of sales: each
// listing's pre-tax, VAT and tax-inclusive figures against the documents'
// totals (the headers' MTHT / MTTVA / MTREMISE as the documents' totals give
// them) and against the sales lines' rule.
//
//  articles 1 HUILE (family 1, TVA 19, P_HA 500), 2 SUCRE (family 1, TVA 9, P_HA 5)
//  purchase 01/03: HUILE 10 x 500, SUCRE 10 x 5
//  invoice 000001  05/03  pre-tax: HUILE 2 x 1000 less 10 %, SUCRE 4 x 10; header discount 5 %
//  counter 000002  10/03  tax-inclusive (PRIX_TTC 1): HUILE 1 x 975.80 (820.00 + 155.80),
//                         SUCRE 2 x 11.60 (21.29 + 1.91)
//  ticket 7        12/03  HUILE 1 x 119.00 (100.00 + 19.00), SUCRE 1 x 10.90 (10.00 + 0.90)
//  credit note 000003 14/03  pre-tax: HUILE -1 x 1000
#include <gtest/gtest.h>
#include "documents/DocTotals.h"
#include "documents/SalesLine.h"
#include "reports/Costing.h"
#include "reports/SalesFigures.h"
#include "reports/URptBen.h"
#include "reports/URptBenCaisse.h"
#include "reports/URptEcatv.h"
#include "reports/URptVenteFam.h"
#include "sales/CounterSale.h"
#include "SalesListingFixture.h"

using saleslisting::printed;
using saleslisting::printedFirst;

namespace {

Money m(const char* s) { return Money::fromString(QString::fromLatin1(s)); }

struct Line {
    int art;
    const char *qte, *pu, *remise, *tva;
};

class CounterSalesReadersTest : public saleslisting::SalesListingTest {
protected:
    void SetUp() override {
        SessionFixture::SetUp();
        SetLocaleFormats();
        WC().ExerciseYear = 2024;
        WC().CompanyStatut = QStringLiteral("SARL NARDEX TEST");
        rows::Client(conn(), 10, QStringLiteral("ALPHA SARL"));
        rows::Insert(conn(), QStringLiteral("FFAM"), {{"ID_FAM", 1}, {"LIBELLE", "EPICERIE"}});
        exec("UPDATE FFAM SET ID_FAM = 1 WHERE LIBELLE = 'EPICERIE'");
        rows::Article(conn(), 1, QStringLiteral("HUILE"), {{"ID_FAM", 1}, {"TVA", "19"}, {"P_HA", "500"}});
        rows::Article(conn(), 2, QStringLiteral("SUCRE"), {{"ID_FAM", 1}, {"TVA", "9"}, {"P_HA", "5"}});
        rows::Header(conn(), QStringLiteral("FENT_H"), 1, QStringLiteral("000001"), QDate(2024, 3, 1),
                     {{"ID_FOUR", 1}, {"AVOIR", 1}});
        rows::Line(conn(), QStringLiteral("FDET_H"), 1, 1, 1, "10", "500", {{"TVA", "19"}});
        rows::Line(conn(), QStringLiteral("FDET_H"), 1, 2, 2, "10", "5", {{"TVA", "9"}});
        m_invoice = sale(1, "000001", QDate(2024, 3, 5), LinePrices::PreTax, 1, "5",
                         {{1, "2", "1000", "10", "19"}, {2, "4", "10", "0", "9"}});
        m_counter = sale(2, "000002", QDate(2024, 3, 10), LinePrices::TaxInclusive, 1, "0",
                         {{1, "1", "975.80", "0", "19"}, {2, "2", "11.60", "0", "9"}});
        m_credit = sale(3, "000003", QDate(2024, 3, 14), LinePrices::PreTax, -1, "0", {{1, "-1", "1000", "0", "19"}});
        rows::Ticket(conn(), 7, QDate(2024, 3, 12), {{"ID_CLIENT", "10"}});
        const Line ticketLines[] = {{1, "1", "119.00", "0", "19"}, {2, "1", "10.90", "0", "9"}};
        TotalsInput in;
        in.strategy = LineTableTotals(QStringLiteral("FDET_CS"));
        int num = 0;
        for (const Line& l : ticketLines) {
            rows::Insert(conn(), QStringLiteral("FDET_CS"),
                         {{"ID_FACT", 7},
                          {"NUM", ++num},
                          {"ID_ART", l.art},
                          {"QTE", l.qte},
                          {"P_UNIT", l.pu},
                          {"TVA", l.tva},
                          {"P_HA", l.art == 1 ? "60" : "5"}});
            in.lines.push_back({m(l.qte), m(l.pu), m(l.remise), m(l.tva), Money()});
        }
        m_ticket = DocTotals(in);
        openDataModule(true);
        RegisterReportsListings();
    }

    // A sales invoice whose header holds the totals its lines give.
    DocTotalsValue sale(int id, const char* no, const QDate& date, LinePrices prices, int avoir, const char* remise,
                        std::initializer_list<Line> lines) {
        TotalsInput in;
        in.strategy = prices == LinePrices::TaxInclusive ? CounterTotalsStrategy() : LineTableTotals("FDET");
        in.discount = m(remise);
        int num = 0;
        for (const Line& l : lines) {
            line("FDET", id, ++num, l.art, l.qte, l.pu, l.remise, "1", l.tva);
            in.lines.push_back({m(l.qte), m(l.pu), m(l.remise), m(l.tva), Money()});
        }
        const DocTotalsValue t = DocTotals(in);
        rows::Header(conn(), QStringLiteral("FENT"), id, QString::fromLatin1(no), date,
                     {{"ID_CLIENT", 10},
                      {"AVOIR", avoir},
                      {"MP", 1},
                      {"REMISE", QString::fromLatin1(remise)},
                      {"MTHT", QVariant::fromValue(t.amountHT)},
                      {"MTTVA", QVariant::fromValue(t.amountTVA)},
                      {"MTREMISE", QVariant::fromValue(t.discount)},
                      {"PRIX_TTC", prices == LinePrices::TaxInclusive ? 1 : 0}});
        return t;
    }

    template <class L>
    std::unique_ptr<L> listing(const QDate& from, const QDate& to) {
        auto l = std::make_unique<L>(&conn());
        l->DateD = from;
        l->DateF = to;
        l->Unattended = true;
        return l;
    }

    DocTotalsValue m_invoice, m_counter, m_credit, m_ticket;
};

const QDate kCounterDay(2024, 3, 10), kTicketDay(2024, 3, 12);

} // namespace

// The documents as their totals read them: the counter sale of the issue,
// 975.80 = 820.00 + 155.80 on its first line.
TEST_F(CounterSalesReadersTest, TheHeadersHoldWhatTheRuleGivesTheirLines) {
    EXPECT_EQ(m_counter.netHT(), m("841.29"));
    EXPECT_EQ(m_counter.amountTVA, m("157.71"));
    EXPECT_EQ(m_counter.ttc(), m("999.00"));
    EXPECT_EQ(m_ticket.netHT(), m("110.00"));
    EXPECT_EQ(m_ticket.amountTVA, m("19.90"));
    const SalesLineAmounts first = SalesLineOf(LinePrices::TaxInclusive, m("1"), m("975.80"), m("0"), m("19"));
    EXPECT_EQ(first.ht, m("820.00"));
    EXPECT_EQ(first.tva, m("155.80"));
}

// The sales journal: a tax-inclusive document's row is its header's pre-tax
// amount, its VAT the header's; each rate apart.
TEST_F(CounterSalesReadersTest, TheJournalReadsCounterSalesAndTicketsAtTheirPreTaxAmounts) {
    struct Case {
        const char* what;
        QDate day;
        DocTotalsValue totals;
        const char *ht9, *ht19;
    } cases[] = {
        {"counter sale", kCounterDay, m_counter, "21.29", "820.00"},
        {"ticket", kTicketDay, m_ticket, "10.00", "100.00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto j = listing<TfrmRptEcatv>(c.day, c.day);
        const auto pages = RunListingHeadless(*j);
        ASSERT_TRUE(pages.has_value());
        // the slots come from the lines of the day, a ticket's included: 9 and 19
        ASSERT_EQ(j->Rates()[0], std::optional<Money>(Money(9)));
        ASSERT_EQ(j->Rates()[1], std::optional<Money>(Money(19)));
        EXPECT_EQ(j->TurnoverTotal(0), m(c.ht9));
        EXPECT_EQ(j->TurnoverTotal(1), m(c.ht19));
        EXPECT_EQ(j->TurnoverTotal(0) + j->TurnoverTotal(1), c.totals.netHT());
        EXPECT_EQ(j->VatTotal(0) + j->VatTotal(1), c.totals.amountTVA);
        EXPECT_EQ(printedFirst(*pages, "lTotCAG"), FormatCurrency(c.totals.netHT()).trimmed());
        EXPECT_EQ(printedFirst(*pages, "lTotTVAG"), FormatCurrency(c.totals.amountTVA).trimmed());
        EXPECT_EQ(printedFirst(*pages, "lTotTTCG"), FormatCurrency(c.totals.ttc()).trimmed());
    }
    // Over the month every document counts as its header gives it: the
    // journal's totals are the headers' (the pre-tax invoice's two discounts
    // compounded as its totals compound them).
    auto j = listing<TfrmRptEcatv>(QDate(2024, 3, 1), QDate(2024, 3, 31));
    ASSERT_TRUE(RunListingHeadless(*j).has_value());
    EXPECT_EQ(j->TurnoverTotal(0) + j->TurnoverTotal(1),
              m_invoice.netHT() + m_counter.netHT() + m_credit.netHT() + m_ticket.netHT());
    EXPECT_EQ(j->VatTotal(0) + j->VatTotal(1),
              m_invoice.amountTVA + m_counter.amountTVA + m_credit.amountTVA + m_ticket.amountTVA);
}

// The profit by article and the till's profit: the margin is taken on the
// pre-tax price, the VAT is no margin.
TEST_F(CounterSalesReadersTest, TheProfitListingsTakeThePreTaxPrice) {
    auto byArticle = listing<TfrmRptBenArt>(kCounterDay, kCounterDay);
    auto pages = RunListingHeadless(*byArticle);
    ASSERT_TRUE(pages.has_value());
    EXPECT_EQ(printed(*pages, "dbLIBELLE"), QStringList({"HUILE", "SUCRE"}));
    EXPECT_EQ(printed(*pages, "dbP_VENTE").value(0), QStringLiteral("820.00"));
    // 820.00 - 500.00; 2 x 10.645 - 2 x 5.00 (the unit price kept to four decimals)
    EXPECT_EQ(printed(*pages, "dbMARGE"), QStringList({"320.00", "11.29"}));

    auto till = listing<TfrmRptBenCaisse>(kTicketDay, kTicketDay);
    till->AtAverage = false;
    pages = RunListingHeadless(*till);
    ASSERT_TRUE(pages.has_value());
    // 100.00 - 60.00 and 10.00 - 5.00
    EXPECT_EQ(printed(*pages, "dbMONTANT"), QStringList({"45.00"}));
}

// What was sold by family, tax included: the counter sale counts what its
// customer paid, the ticket too.
TEST_F(CounterSalesReadersTest, SalesByFamilyCountTheTaxInclusiveAmountOnce) {
    struct Case {
        QDate from, to;
        Money expected;
    } cases[] = {
        {kCounterDay, kCounterDay, m_counter.ttc()},
        {kTicketDay, kTicketDay, m_ticket.ttc()},
        // the invoice's lines after their own discounts, the header's not spread
        {QDate(2024, 3, 5), QDate(2024, 3, 5),
         SalesLineOf(LinePrices::PreTax, m("2"), m("1000"), m("10"), m("19")).ttc +
             SalesLineOf(LinePrices::PreTax, m("4"), m("10"), m("0"), m("9")).ttc},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from.toString().toStdString());
        const auto sums = SalesByFamily(conn(), {.from = c.from, .to = c.to});
        ASSERT_EQ(sums.size(), 1u);
        EXPECT_EQ(sums.at(1), c.expected);
    }
}

// The valued list's average sale price of an article: the lines' gross
// pre-tax amounts (the counter sale's 975.80 is 820.00 of it).
TEST_F(CounterSalesReadersTest, TheAverageSalePriceIsPreTax) {
    for (bool dated : {false, true}) {
        const auto sums = costing::LoadAverageSums(conn(), costing::AverageLinesSql(costing::AverageKind::Sale, dated),
                                                   dated ? std::optional<QDate>(QDate(2024, 3, 31)) : std::nullopt);
        ASSERT_TRUE(sums.count(1));
        EXPECT_EQ(sums.at(1).value, m("2820.00")) << dated; // 2 x 1000 + 820.00
        EXPECT_EQ(sums.at(1).qty, m("3")) << dated;
    }
}
