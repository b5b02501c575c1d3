// The sales journal by VAT rate on a small dossier worked out by hand: the
// rate slots (fewer and more rates than slots), each row its document's own
// totals (the two discounts compounded, each line cut), tickets among the
// invoices at their own rates, the recapitulation against SQL aggregates, a
// reprint without rebuilding, a stop and a failure.
#include <QApplication>
#include <QFile>
#include <QTimer>
#include <algorithm>
#include <map>
#include <vector>
#include <gtest/gtest.h>
#include "support/Printers.h"
#include "core/UInfos.h"
#include "core/USchemaUpgrade.h"
#include "documents/DocTotals.h"
#include "fb/Error.h"
#include "money/DocTotalSql.h"
#include "reports/URptEcatv.h"
#include "SalesListingFixture.h"
#include "support/FbServer.h"
#include "support/SavedWorkingContext.h"
#include "support/TestEnv.h"

using saleslisting::printed;
using saleslisting::printedFirst;

namespace {

// The printed rows by number: each cell of the row's line (a blank amount: "").
std::map<QString, std::map<QString, QString>> rowsByNumber(const report::ReportPages& pages) {
    std::map<QString, std::map<QString, QString>> rows;
    for (const report::Page& p : pages.pages)
        for (const report::Item* no : p.allNamed(QStringLiteral("dbNOFACT"))) {
            auto& row = rows[no->text];
            for (const report::Item& i : p.items)
                if (i.name.startsWith(QLatin1String("db")) && qFuzzyCompare(i.rect.top() + 1, no->rect.top() + 1))
                    row[i.name] = i.text;
        }
    return rows;
}

Money printedMoney(const QString& text) { return Money::fromString(QString(text).remove(QLatin1Char(' '))); }

//  invoice  date   REMISE  lines (QTE x P_UNIT, line REMISE, TVA)              row CA (7 | 9 | 13 | 19)
//  000001   05/03  5 %     10x100 r10 t19 -> 900 - 45; 2x50 t7 -> 100 - 5;     95 | - | - | 855
//                          1x300 t21 (a fifth rate) -> nowhere
//  000002   05/03  3 %     4x25 t9 -> 100 - 3; 0.5x10 t13 -> 5 - 0.15            - | 97 | 4.85 | -
//  000003..5 10,11,12/03 0 1x0.05 t7 each -> 0.05 (VAT 0.0035: 0.00)            0.05 | - | - | -
//  000009   02/04 (outside)  1x1000 t5.5
//  ticket 7    05/03: art 1 (TVA 19) 1x10 -> 10 tax included: 8.41 + 1.59
//  ticket 123  07/03: art 1 2x30 -> 60: 50.43 + 9.57; art 2 (TVA 13) 1x40 -> 35.40 + 4.60
class SalesJournalTest : public saleslisting::SalesListingTest {
protected:
    void SetUp() override {
        SessionFixture::SetUp();
        SetLocaleFormats();
        WorkingContext& wc = WC();
        wc.ExerciseYear = 2024;
        wc.CompanyStatut = QStringLiteral("SARL NARDEX TEST");
        rows::Client(conn(), 10, QStringLiteral("ALPHA SARL"));
        rows::Article(conn(), 1, QStringLiteral("VIS 6MM"), {{QStringLiteral("TVA"), QStringLiteral("19")}});
        rows::Article(conn(), 2, QStringLiteral("CLOU"), {{QStringLiteral("TVA"), QStringLiteral("13")}});
        header(1, "000001", QDate(2024, 3, 5), "5", "20");
        line("FDET", 1, 1, 1, "10", "100", "10", "1", "19");
        line("FDET", 1, 2, 2, "2", "50", "0", "1", "7");
        line("FDET", 1, 3, 2, "1", "300", "0", "1", "21");
        header(2, "000002", QDate(2024, 3, 5), "3", "3");
        line("FDET", 2, 1, 1, "4", "25", "0", "1", "9");
        line("FDET", 2, 2, 1, "0.5", "10", "0", "1", "13");
        for (int i = 0; i < 3; ++i) {
            header(3 + i, QString::asprintf("%06d", 3 + i).toLatin1().constData(), QDate(2024, 3, 10 + i), "0", "12");
            line("FDET", 3 + i, 1, 1, "1", "0.05", "0", "1", "7");
        }
        header(9, "000009", QDate(2024, 4, 2), "0", "0");
        line("FDET", 9, 1, 1, "1", "1000", "0", "1", "5.5");
        ticket(7, QDate(2024, 3, 5), {{1, "1", "10"}});
        ticket(123, QDate(2024, 3, 7), {{1, "2", "30"}, {2, "1", "40"}});
        openDataModule(true);
        RegisterReportsListings();
    }

    void header(int id, const char* no, const QDate& date, const char* remise, const char* mtRemise) {
        rows::Header(conn(), QStringLiteral("FENT"), id, QString::fromLatin1(no), date,
                     {{QStringLiteral("ID_CLIENT"), 10},
                      {QStringLiteral("AVOIR"), 1},
                      {QStringLiteral("REMISE"), QString::fromLatin1(remise)},
                      {QStringLiteral("MTREMISE"), QString::fromLatin1(mtRemise)}});
    }

    struct TicketLine {
        int art;
        const char* qte;
        const char* pu;
    };
    void ticket(int id, const QDate& date, std::initializer_list<TicketLine> lines) {
        rows::Ticket(conn(), id, date, {{QStringLiteral("ID_CLIENT"), "10"}});
        int num = 0;
        for (const TicketLine& l : lines)
            rows::Insert(conn(), QStringLiteral("FDET_CS"),
                         {{QStringLiteral("ID_FACT"), id},
                          {QStringLiteral("NUM"), ++num},
                          {QStringLiteral("ID_ART"), l.art},
                          {QStringLiteral("QTE"), QString::fromLatin1(l.qte)},
                          {QStringLiteral("P_UNIT"), QString::fromLatin1(l.pu)}});
    }

    std::unique_ptr<TfrmRptEcatv> journal(const QDate& from, const QDate& to) {
        auto r = std::make_unique<TfrmRptEcatv>(&conn());
        r->DateD = from;
        r->DateF = to;
        r->Unattended = true;
        return r;
    }

    // The turnover of one rate as the database sums it: each invoice's lines
    // at the rate, each cut (the net price to the cent, then times the
    // quantity), less the header's percentage of their sum; each ticket's
    // lines at the rate, less the VAT their sum holds.
    QString sqlTurnover(const char* rate) {
        const QString amount =
            QStringLiteral("TRUNC(B.QTE * TRUNC(B.P_UNIT * (100 - COALESCE(B.REMISE, 0)) / 100, 2), 2)");
        QString inv = sqlSum(
            QStringLiteral("T.S - TRUNC(T.S * T.R / 100, 2)"),
            QStringLiteral("(SELECT A.ID_FACT, MAX(A.REMISE) AS R, SUM(%1) AS S FROM FENT A JOIN FDET B ON "
                           "B.ID_FACT = A.ID_FACT WHERE A.DFACT BETWEEN '2024-03-01' AND '2024-03-31' AND B.TVA = %2 "
                           "GROUP BY A.ID_FACT) T")
                .arg(amount, QLatin1String(rate)));
        QString tic = sqlSum(
            QStringLiteral("T.S - TRUNC(T.S * %1 / (100 + %1), 2)").arg(QLatin1String(rate)),
            QStringLiteral("(SELECT A.ID_FACT, SUM(TRUNC(B.QTE * B.P_UNIT, 2)) AS S FROM FENT_CS A JOIN FDET_CS B ON "
                           "B.ID_FACT = A.ID_FACT JOIN FART C ON C.ID_ART = B.ID_ART WHERE A.DFACT BETWEEN "
                           "'2024-03-01' AND '2024-03-31' AND C.TVA = %1 GROUP BY A.ID_FACT) T")
                .arg(QLatin1String(rate)));
        return FormatCurrency(Money::fromString(inv.remove(QLatin1Char(' '))) +
                              Money::fromString(tic.remove(QLatin1Char(' '))))
            .trimmed();
    }
};

} // namespace

// A document's rates settled as its totals settle them: each rate's turnover
// and VAT add up to the header's net HT and VAT that DocTotals gives for the
// same lines, whatever the header's discount.
TEST(SalesJournalAmounts, TheRatesAddUpToTheDocumentsTotals) {
    auto m = [](const char* s) { return Money::fromString(QLatin1String(s)); };
    struct Case {
        const char* what;
        std::vector<TotalsLine> lines;
        const char* discount;
        bool asAmount;
        LinePrices prices;
        const char *net, *vat;
    } cases[] = {
        {"both discounts compounded",
         {{m("3"), m("496.65"), m("10"), m("19"), Money()}, {m("2.5"), m("282.25"), m("10"), m("9"), Money()}},
         "5",
         false,
         LinePrices::PreTax,
         "1877.20",
         "296.33"},
        {"a line cut, not rounded",
         {{m("13.8"), m("275.92"), m("0"), m("19"), Money()}},
         "0",
         false,
         LinePrices::PreTax,
         "3807.69",
         "723.46"},
        {"a credit note",
         {{m("-2"), m("100"), m("0"), m("19"), Money()}, {m("-1"), m("30"), m("5"), m("7"), Money()}},
         "5",
         false,
         LinePrices::PreTax,
         "-217.08",
         "-37.99"},
        {"a discount as an amount",
         {{m("2"), m("100"), m("0"), m("19"), Money()}, {m("1"), m("100"), m("0"), m("9"), Money()}},
         "50",
         true,
         LinePrices::PreTax,
         "250.00",
         "47.00"},
        {"a counter sale",
         {{m("2"), m("119"), m("0"), m("19"), Money()}, {m("3"), m("5.45"), m("0"), m("9"), Money()}},
         "0",
         false,
         LinePrices::TaxInclusive,
         "215.00",
         "39.35"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TotalsInput in;
        in.strategy = LineTableTotals(QStringLiteral("FDET"), c.prices);
        in.lines = c.lines;
        in.discount = m(c.discount);
        in.discountAsAmount = c.asAmount;
        in.paymentMode = 2;
        const DocTotalsValue t = DocTotals(in);
        ASSERT_EQ(t.netHT(), m(c.net));
        ASSERT_EQ(t.amountTVA, m(c.vat));
        // the journal's sums: each rate's lines' amounts by the sales lines' rule
        std::vector<JournalRate> rates;
        for (const TotalsLine& l : c.lines) {
            const Money a = SalesLineAmount(l.qte, l.pUnit, l.remise);
            auto r = std::find_if(rates.begin(), rates.end(), [&](const JournalRate& x) { return x.rate == l.tva; });
            if (r == rates.end())
                rates.push_back({l.tva, a, Money(), Money()});
            else
                r->amount += a;
        }
        SettleJournalRates(rates, {c.prices, in.discount, c.asAmount});
        Money turnover, vat;
        for (const JournalRate& r : rates) {
            turnover += r.turnover;
            vat += r.vat;
        }
        EXPECT_EQ(turnover, t.netHT());
        EXPECT_EQ(vat, t.amountTVA);
    }
}

// The engine computes the rows: each must hold the cents the C++ rule gives
// (each line's amount by the sales lines' rule, cut, never rounded; the
// header's percentage of each rate's sum taken off, cut), credit notes
// included; the documents are written a slice of ids at a time, and every one
// of several thousand sparse ids is written once.
TEST_F(SalesJournalTest, TheRowsHoldTheCentsOfTheLineCutsOverEverySliceOfIds) {
    struct Line {
        const char *qte, *pu, *remise, *tva;
    };
    struct Doc {
        const char *no, *remise, *mtRemise;
        std::vector<Line> lines;
    } docs[] = {
        {"M00001", "0", "0", {{"1.0001", "0.50", "0", "19"}}}, // 0.50005: cut to 0.50
        {"M00002", "0", "0", {{"-1.0001", "0.50", "0", "19"}}}, // and toward zero below it
        {"M00003", "0", "0", {{"0.0025", "1", "0", "7"}, {"0.0025", "1", "0", "7"}}}, // each line 0.00
        {"M00004", "0", "0", {{"-0.0025", "1", "0", "7"}, {"-0.0025", "1", "0", "7"}}},
        {"M00005", "5", "20", {{"3", "0.33", "33.33", "19"}, {"7.3333", "12.37", "2.5", "7"}}}, // both discounts
        {"M00006", "5", "5", {{"3", "0.33", "33.33", "19"}}}, // the header's rate equal to its amount: it counts
        {"M00007", "0", "0", {{"12345.6789", "9999.99", "0.01", "19"}}}, // large
    };
    int id = 70000;
    std::map<QString, std::pair<Money, Money>> expected; // number -> (7 %, 19 %)
    for (const Doc& d : docs) {
        header(++id, d.no, QDate(2024, 5, 3), d.remise, d.mtRemise);
        const Money rem = Money::fromString(QLatin1String(d.remise));
        Money at7, at19;
        int num = 0;
        for (const Line& l : d.lines) {
            line("FDET", id, ++num, 1, l.qte, l.pu, l.remise, "1", l.tva);
            const Money a =
                SalesLineAmount(Money::fromString(QLatin1String(l.qte)), Money::fromString(QLatin1String(l.pu)),
                                Money::fromString(QLatin1String(l.remise)));
            (QLatin1String(l.tva) == QLatin1String("7") ? at7 : at19) += a;
        }
        expected[QLatin1String(d.no)] = {at7 - DocumentDiscountOfBase(at7, rem),
                                         at19 - DocumentDiscountOfBase(at19, rem)};
    }
    // a ticket whose id has more than six digits keeps them all; its 0.50
    // holds 0.07 of VAT
    ticket(1234567, QDate(2024, 5, 4), {{1, "1.0001", "0.50"}});
    expected[QStringLiteral("C1234567")] = {Money(), Money::fromString("0.43")};
    // 4,500 invoices of one dinar at 19 %, ids 3 apart after a wide gap
    exec(
        "EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < 4500) DO BEGIN "
        "INSERT INTO FENT (ID_FACT, NOFACT, DFACT, ID_CLIENT, MP, AVOIR, REMISE, MTREMISE) "
        "VALUES (200000 + 3 * :I, 'N' || LPAD(:I, 5, '0'), '2024-05-20', 10, 0, 1, 0, 0); "
        "INSERT INTO FDET (ID_FACT, NUM, ID_ART, QTE, P_UNIT, REMISE, TVA, AVOIR, CTL) "
        "VALUES (200000 + 3 * :I, 1, 1, 1, 1, 0, 19, 1, '1'); I = I + 1; END END");
    conn().Commit();

    auto rpt = journal(QDate(2024, 5, 1), QDate(2024, 5, 31));
    const auto pages = RunListingHeadless(*rpt);
    ASSERT_TRUE(pages.has_value());
    EXPECT_EQ(rpt->RowsRead(), int(std::size(docs)) + 1 + 4500);
    const auto rows = rowsByNumber(*pages);
    EXPECT_EQ(rows.size(), std::size(docs) + 1 + 4500);
    for (const auto& [no, cents] : expected) {
        const auto row = rows.find(no);
        ASSERT_NE(row, rows.end()) << no.toStdString();
        const auto cell = [&](const char* name) {
            const auto c = row->second.find(QLatin1String(name));
            return c == row->second.end() ? Money() : printedMoney(c->second);
        };
        EXPECT_EQ(cell("dbCA1"), cents.first) << no.toStdString();
        EXPECT_EQ(cell("dbCA2"), cents.second) << no.toStdString();
    }
    EXPECT_EQ(expected[QStringLiteral("M00001")].second, Money::fromString("0.50"));
    EXPECT_EQ(expected[QStringLiteral("M00002")].second, Money::fromString("-0.50"));
    EXPECT_EQ(expected[QStringLiteral("M00003")].first, Money());
    EXPECT_EQ(expected[QStringLiteral("M00006")].second, Money::fromString("0.63")); // 0.66 less 5 %
    Money sum19;
    for (const auto& [no, cents] : expected) sum19 += cents.second;
    EXPECT_EQ(rpt->TurnoverTotal(1), sum19 + Money(4500));
}

// A ticket's lines at one rate count together, whatever their articles: the
// VAT they hold is taken once on their sum; a line without a rate counts at 0.
TEST_F(SalesJournalTest, ATicketSumsTheLinesOfSeveralArticlesAtOneRate) {
    rows::Article(conn(), 4, QStringLiteral("ECROU"), {{QStringLiteral("TVA"), QStringLiteral("19")}});
    rows::Article(conn(), 5, QStringLiteral("RONDELLE"), {{QStringLiteral("TVA"), QStringLiteral("19")}});
    header(501, "000501", QDate(2024, 7, 1), "0", "0");
    line("FDET", 501, 1, 1, "1", "100", "0", "1", "19");
    // 11.90 + 5.95 + 2 x 0.06 = 17.97 at 19 %: 2.86 of VAT, 15.11 of turnover
    ticket(50, QDate(2024, 7, 2), {{1, "1", "11.90"}, {4, "1", "5.95"}, {5, "2", "0.06"}, {99, "1", "3"}});
    conn().Commit();

    auto rpt = journal(QDate(2024, 7, 1), QDate(2024, 7, 31));
    const auto pages = RunListingHeadless(*rpt);
    ASSERT_TRUE(pages.has_value());
    const auto rows = rowsByNumber(*pages);
    ASSERT_EQ(rows.size(), 2u);
    // the line whose article is gone carries no rate: it counts at 0
    EXPECT_EQ(rows.at(QStringLiteral("C000050")).at(QStringLiteral("dbCA1")), QStringLiteral("3.00"));
    EXPECT_EQ(rows.at(QStringLiteral("C000050")).at(QStringLiteral("dbCA2")), QStringLiteral("15.11"));
    EXPECT_EQ(rpt->TurnoverTotal(1), Money::fromString("115.11"));
    EXPECT_EQ(rpt->VatTotal(1), Money::fromString("21.86"));
}

// Each invoice's row is its header's net HT and VAT, as its totals give them
// and its editor stores them: both discounts compounded, each line cut, a
// discount given as an amount; a ticket counts at the rate its line carries
// even where no invoice of the period holds it.
TEST_F(SalesJournalTest, EachRowHoldsItsDocumentsOwnTotals) {
    struct Line {
        const char *qte, *pu, *remise, *tva;
    };
    struct Doc {
        int id;
        const char *no, *remise, *type;
        std::vector<Line> lines;
        const char *net, *vat;
    } docs[] = {
        {601, "000601", "5", "T", {{"3", "496.65", "10", "19"}, {"2.5", "282.25", "10", "9"}}, "1 877.20", "296.33"},
        {602, "000602", "0", "T", {{"13.8", "275.92", "0", "19"}}, "3 807.69", "723.46"},
        {603, "000603", "5", "T", {{"1", "3000", "10", "19"}}, "2 565.00", "487.35"},
        {604, "000604", "50", "G", {{"2", "100", "0", "19"}, {"1", "100", "0", "9"}}, "250.00", "47.00"},
    };
    Money vat;
    for (const Doc& d : docs) {
        TotalsInput in;
        for (const Line& l : d.lines)
            in.lines.push_back({Money::fromString(QLatin1String(l.qte)), Money::fromString(QLatin1String(l.pu)),
                                Money::fromString(QLatin1String(l.remise)), Money::fromString(QLatin1String(l.tva)),
                                Money()});
        in.discount = Money::fromString(QLatin1String(d.remise));
        in.discountAsAmount = QLatin1String(d.type) == QLatin1String("G");
        in.paymentMode = 2;
        const DocTotalsValue t = DocTotals(in);
        ASSERT_EQ(FormatCurrency(t.netHT()).trimmed(), QLatin1String(d.net)) << d.no;
        ASSERT_EQ(FormatCurrency(t.amountTVA).trimmed(), QLatin1String(d.vat)) << d.no;
        vat += t.amountTVA;
        rows::Header(conn(), QStringLiteral("FENT"), d.id, QLatin1String(d.no), QDate(2024, 9, 10),
                     {{QStringLiteral("ID_CLIENT"), 10},
                      {QStringLiteral("AVOIR"), 1},
                      {QStringLiteral("MP"), 2},
                      {QStringLiteral("REMISE"), QLatin1String(d.remise)},
                      {QStringLiteral("TYPE_REM"), QLatin1String(d.type)},
                      {QStringLiteral("MTHT"), t.amountHT.toString(2)},
                      {QStringLiteral("MTREMISE"), t.discount.toString(2)},
                      {QStringLiteral("MTTVA"), t.amountTVA.toString(2)}});
        int num = 0;
        for (const Line& l : d.lines) line("FDET", d.id, ++num, 1, l.qte, l.pu, l.remise, "1", l.tva);
    }
    // ticket 1, 117.00 of an article at 17 %, a rate no invoice holds
    rows::Article(conn(), 5, QStringLiteral("RIVET"), {{QStringLiteral("TVA"), QStringLiteral("17")}});
    ticket(1, QDate(2024, 9, 11), {{5, "1", "117.00"}});
    conn().Commit();

    auto rpt = journal(QDate(2024, 9, 1), QDate(2024, 9, 30));
    const auto pages = RunListingHeadless(*rpt);
    ASSERT_TRUE(pages.has_value());
    EXPECT_EQ(printed(*pages, "lblCA1") + printed(*pages, "lblCA2") + printed(*pages, "lblCA3"),
              QStringList({"C.Aff. à  9.00 %", "C.Aff. à  17.00 %", "C.Aff. à  19.00 %"}));
    const auto rows = rowsByNumber(*pages);
    for (const Doc& d : docs)
        EXPECT_EQ(rows.at(QLatin1String(d.no)).at(QStringLiteral("dbTCA")), QLatin1String(d.net)) << d.no;
    const auto& first = rows.at(QStringLiteral("000601"));
    EXPECT_EQ(first.at(QStringLiteral("dbCA1")), QStringLiteral("603.30"));
    EXPECT_EQ(first.at(QStringLiteral("dbCA3")), QStringLiteral("1 273.90"));
    const auto& ticketRow = rows.at(QStringLiteral("C000001"));
    EXPECT_EQ(ticketRow.at(QStringLiteral("dbCA2")), QStringLiteral("100.00"));
    EXPECT_EQ(ticketRow.at(QStringLiteral("dbTCA")), QStringLiteral("100.00"));
    // the recapitulation: the invoices' VAT and the ticket's 17.00
    EXPECT_EQ(printedFirst(*pages, "lTotCAG"), QStringLiteral("8 599.89"));
    EXPECT_EQ(printedFirst(*pages, "lTotTVAG"), FormatCurrency(vat + Money(17)).trimmed());
    EXPECT_EQ(printedFirst(*pages, "lTotTVAG"), QStringLiteral("1 571.14"));
}

TEST_F(SalesJournalTest, MarchPrintsFourSlotsTheRowsInOrderAndTheRecapitulation) {
    auto rpt = journal(QDate(2024, 3, 1), QDate(2024, 3, 31));
    rpt->PeriodText = QStringLiteral("Mois de Mars 2024");
    const auto pages = RunListingHeadless(*rpt);
    ASSERT_TRUE(pages.has_value());
    // 7, 9, 13 and 19 take the slots; 21 is a fifth rate, 5.5 is outside the
    // period
    EXPECT_EQ(
        printed(*pages, "lblCA1") + printed(*pages, "lblCA2") + printed(*pages, "lblCA3") + printed(*pages, "lblCA4"),
        QStringList({"C.Aff. à  7.00 %", "C.Aff. à  9.00 %", "C.Aff. à  13.00 %", "C.Aff. à  19.00 %"}));
    EXPECT_EQ(printedFirst(*pages, "lPeriode"), QStringLiteral("Mois de Mars 2024"));
    EXPECT_EQ(printedFirst(*pages, "lTitle"), QStringLiteral("JOURNAL DES VENTES"));
    EXPECT_EQ(printed(*pages, "dbNOFACT"),
              QStringList({"000001", "000002", "C000007", "C000123", "000003", "000004", "000005"}));
    EXPECT_EQ(printed(*pages, "dbDATE_JV").first(), QStringLiteral("05/03/2024"));
    // amounts of 0 print nothing
    EXPECT_EQ(printed(*pages, "dbCA1"), QStringList({"95.00", "0.05", "0.05", "0.05"}));
    EXPECT_EQ(printed(*pages, "dbCA2"), QStringList({"97.00"}));
    EXPECT_EQ(printed(*pages, "dbCA3"), QStringList({"4.85", "35.40"}));
    // the tickets hold tax-inclusive prices: their pre-tax amounts
    EXPECT_EQ(printed(*pages, "dbCA4"), QStringList({"855.00", "8.41", "50.43"}));
    EXPECT_EQ(printed(*pages, "dbTCA"), QStringList({"950.00", "101.85", "8.41", "85.83", "0.05", "0.05", "0.05"}));

    // the recapitulation, each row's VAT its document's own: three rows of
    // 0.05 at 7 % add no VAT
    EXPECT_EQ(printedFirst(*pages, "lCa41"), QStringLiteral("C.Aff. à  19.00 %"));
    const QStringList turnover = printed(*pages, "lTotCA1") + printed(*pages, "lTotCA2") + printed(*pages, "lTotCA3") +
        printed(*pages, "lTotCA4");
    EXPECT_EQ(turnover, QStringList({"95.15", "97.00", "40.25", "913.84"}));
    EXPECT_EQ(printed(*pages, "lTotTVA1") + printed(*pages, "lTotTVA2") + printed(*pages, "lTotTVA3") +
                  printed(*pages, "lTotTVA4"),
              QStringList({"6.65", "8.73", "5.23", "173.61"})); // 162.45 + the tickets' 1.59 and 9.57
    EXPECT_EQ(printed(*pages, "lTotTTC1") + printed(*pages, "lTotTTC4"), QStringList({"101.80", "1 087.45"}));
    EXPECT_EQ(printedFirst(*pages, "lTotCAG"), QStringLiteral("1 146.24"));
    EXPECT_EQ(printedFirst(*pages, "lTotTVAG"), QStringLiteral("194.22"));
    EXPECT_EQ(printedFirst(*pages, "lTotTTCG"), QStringLiteral("1 340.46"));
    // each rate's turnover against the database's own sum
    const char* rates[] = {"7", "9", "13", "19"};
    for (int k = 0; k < 4; ++k) EXPECT_EQ(turnover[k], sqlTurnover(rates[k])) << rates[k];
    EXPECT_EQ(rpt->VatTotal(0), Money::fromString("6.65"));
}

// A month of every kind of row: counter sales (tax-inclusive prices) and
// their credit note, a credit note with both discounts, a line without rate,
// an invoice without lines, a fifth rate, tickets with a return and an
// article gone. The journal prints these rows and totals, item by item, each
// row its document's own figures (worked out by hand from the lines).
TEST_F(SalesJournalTest, AMixedMonthPrintsTheSameItemsAsTheTableBuiltJournal) {
    auto head = [&](int id, const char* no, int day, const char* remise, const char* mtRemise, int avoir, int ttc) {
        rows::Header(conn(), QStringLiteral("FENT"), id, QString::fromLatin1(no), QDate(2024, 6, day),
                     {{QStringLiteral("ID_CLIENT"), 10},
                      {QStringLiteral("AVOIR"), avoir},
                      {QStringLiteral("PRIX_TTC"), ttc},
                      {QStringLiteral("REMISE"), QString::fromLatin1(remise)},
                      {QStringLiteral("MTREMISE"), QString::fromLatin1(mtRemise)}});
    };
    auto ln = [&](int id, int num, const char* qte, const char* pu, const char* remise, const QVariant& tva) {
        rows::Line(conn(), QStringLiteral("FDET"), id, num, 1, QString::fromLatin1(qte), QString::fromLatin1(pu),
                   {{QStringLiteral("REMISE"), QString::fromLatin1(remise)},
                    {QStringLiteral("TVA"), tva},
                    {QStringLiteral("CTL"), QStringLiteral("1")}});
    };
    head(101, "000101", 3, "0", "0", 1, 1); // counter sale
    ln(101, 1, "3", "119", "0", "19");
    ln(101, 2, "2", "10.70", "0", "7");
    ln(101, 3, "1", "50", "10", "9");
    ln(101, 4, "1", "33.33", "0", "19");
    head(102, "000102", 3, "5", "11.50", -1, 0); // credit note, header discount counted
    ln(102, 1, "-2", "100", "0", "19");
    ln(102, 2, "-1", "30", "5", "7");
    ln(102, 3, "-1", "12.34", "0", QVariant()); // no rate: counts at 0
    head(103, "000099", 4, "2", "2", 1, 0); // header rate equal to its amount: left out
    ln(103, 1, "7.5", "13.33", "2.5", "0");
    ln(103, 2, "1", "1000", "0", "21"); // a fifth rate: nowhere
    ln(103, 3, "0.333", "9.99", "0", "9");
    head(104, "000104", 4, "0", "0", 1, 0); // no lines
    head(105, "000105", 5, "0", "0", -1, 1); // the counter's credit note
    ln(105, 1, "-1", "119", "0", "19");
    ln(105, 2, "-0.5", "10.70", "0", "7");
    head(106, "C00001", 5, "0", "0", 1, 0); // a number among the tickets'
    ln(106, 1, "1", "1", "0", "7");
    rows::Article(conn(), 3, QStringLiteral("COLLE"), {{QStringLiteral("TVA"), QStringLiteral("7")}});
    ticket(1, QDate(2024, 6, 5), {{1, "1", "11.90"}, {1, "1", "5"}, {3, "2", "1.07"}});
    ticket(2, QDate(2024, 6, 4), {{1, "-1", "11.90"}, {99, "1", "7"}}); // a return, an article gone: at 0
    ticket(1234567, QDate(2024, 6, 3), {{3, "3", "0.35"}});
    conn().Commit();

    auto rpt = journal(QDate(2024, 6, 1), QDate(2024, 6, 30));
    const auto pages = RunListingHeadless(*rpt);
    ASSERT_TRUE(pages.has_value());
    QStringList items;
    for (const char* n :
         {"lblCA1",   "lblCA2",   "lblCA3",   "lblCA4",   "dbDATE_JV", "dbNOFACT", "dbCA1",    "dbCA2",
          "dbCA3",    "dbCA4",    "dbTCA",    "lCa11",    "lCa21",     "lCa31",    "lCa41",    "lTotCA1",
          "lTotCA2",  "lTotCA3",  "lTotCA4",  "lTotTVA1", "lTotTVA2",  "lTotTVA3", "lTotTVA4", "lTotTTC1",
          "lTotTTC2", "lTotTTC3", "lTotTTC4", "lTotCAG",  "lTotTVAG",  "lTotTTCG"})
        items << QLatin1String(n) + QStringLiteral(": ") +
                printed(*pages, QLatin1String(n)).join(QStringLiteral(" | "));
    const QStringList expected{
        "lblCA1: C.Aff. à  0.00 %",
        "lblCA2: C.Aff. à  7.00 %",
        "lblCA3: C.Aff. à  9.00 %",
        "lblCA4: C.Aff. à  19.00 %",
        "dbDATE_JV: 03/06/2024 | 03/06/2024 | 03/06/2024 | 04/06/2024 | 04/06/2024 | 04/06/2024 | 05/06/2024 | "
        "05/06/2024 | 05/06/2024",
        "dbNOFACT: 000101 | 000102 | C1234567 | 000099 | 000104 | C000002 | 000105 | C000001 | C00001",
        "dbCA1: -11.73 | 95.48 | 7.00",
        "dbCA2: 20.00 | -27.08 | 0.99 | -5.00 | 2.00 | 1.00",
        "dbCA3: 41.29 | 3.26",
        "dbCA4: 328.01 | -190.00 | -10.00 | -100.00 | 14.21",
        "dbTCA: 389.30 | -228.81 | 0.99 | 98.74 | 0.00 | -3.00 | -105.00 | 16.21 | 1.00",
        "lCa11: C.Aff. à  0.00 %",
        "lCa21: C.Aff. à  7.00 %",
        "lCa31: C.Aff. à  9.00 %",
        "lCa41: C.Aff. à  19.00 %",
        "lTotCA1: 90.75",
        "lTotCA2: -8.09",
        "lTotCA3: 44.55",
        "lTotCA4: 42.22",
        "lTotTVA1: ",
        "lTotTVA2: -0.57",
        "lTotTVA3: 4.00",
        "lTotTVA4: 8.01",
        "lTotTTC1: 90.75",
        "lTotTTC2: -8.66",
        "lTotTTC3: 48.55",
        "lTotTTC4: 50.23",
        "lTotCAG: 169.43",
        "lTotTVAG: 11.44",
        "lTotTTCG: 180.87",
    };
    EXPECT_EQ(items, expected);
    EXPECT_EQ(rpt->RowsRead(), 9);
    // printed again from the preview: the same items
    EXPECT_EQ(rpt->Pages().allTexts(), pages->allTexts());
}

TEST_F(SalesJournalTest, EmptySlotsLeaveTheirColumnsOutAndZeroAmountsBlank) {
    struct Case {
        QDate from, to;
        QStringList headings; // the rate columns printed
        std::vector<const char*> blank; // what prints nothing
        QStringList totals; // the line totals
        QString grand, vat;
    } cases[] = {
        // only the 7 % invoices: one slot
        {QDate(2024, 3, 10),
         QDate(2024, 3, 12),
         {"C.Aff. à  7.00 %"},
         {"dbCA2", "dbCA3", "dbCA4", "lCa21", "lTotCA2", "lTotTVA4"},
         {"0.05", "0.05", "0.05"},
         "0.15",
         "0.00"},
        // only a ticket: its own rates take the slots
        {QDate(2024, 3, 7),
         QDate(2024, 3, 7),
         {"C.Aff. à  13.00 %", "C.Aff. à  19.00 %"},
         {"dbCA3", "dbCA4", "lCa31", "lTotCA3", "lTotTVA4"},
         {"85.83"},
         "85.83",
         "14.17"},
        // nothing at all: no slot, no row
        {QDate(2024, 3, 20), QDate(2024, 3, 25), {}, {"dbCA1", "lCa11", "lTotCA1", "lTotTVA1"}, {}, "0.00", "0.00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from.toString().toStdString());
        auto rpt = journal(c.from, c.to);
        const auto pages = RunListingHeadless(*rpt);
        ASSERT_TRUE(pages.has_value());
        QStringList headings;
        for (const char* n : {"lblCA1", "lblCA2", "lblCA3", "lblCA4"}) headings += printed(*pages, n);
        EXPECT_EQ(headings, c.headings);
        for (const char* n : c.blank) EXPECT_TRUE(printed(*pages, n).isEmpty()) << n;
        EXPECT_EQ(printed(*pages, "dbTCA"), c.totals);
        EXPECT_EQ(printedFirst(*pages, "lTotCAG"), c.grand);
        EXPECT_EQ(printedFirst(*pages, "lTotTVAG"), c.vat);
    }
}

TEST_F(SalesJournalTest, PrintingAgainReusesTheTableAndANewJournalRebuildsIt) {
    auto rpt = journal(QDate(2024, 3, 1), QDate(2024, 3, 31));
    const auto first = RunListingHeadless(*rpt);
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(rpt->RowsRead(), 7);
    header(20, "000020", QDate(2024, 3, 20), "0", "0");
    line("FDET", 20, 1, 1, "1", "1000", "0", "1", "7");
    EXPECT_EQ(rpt->Pages().allTexts(), first->allTexts());
    EXPECT_EQ(rpt->Computations(), 1);
    auto fresh = journal(QDate(2024, 3, 1), QDate(2024, 3, 31));
    EXPECT_EQ(printedFirst(fresh->Pages(), "lTotCAG"), QStringLiteral("2 146.24"));
}

TEST_F(SalesJournalTest, AStopPrintsTheRowsReadAndAFailurePrintsNothing) {
    // enough invoices for the build to let Escape in
    exec(
        "EXECUTE BLOCK AS DECLARE I INTEGER = 100; BEGIN WHILE (I < 6100) DO BEGIN "
        "INSERT INTO FENT (ID_FACT, NOFACT, DFACT, ID_CLIENT, MP, AVOIR, REMISE, MTREMISE) "
        "VALUES (:I, LPAD(:I, 6, '0'), '2024-03-15', 10, 0, 1, 0, 0); "
        "INSERT INTO FDET (ID_FACT, NUM, ID_ART, QTE, P_UNIT, REMISE, TVA, AVOIR, CTL) "
        "VALUES (:I, 1, 1, 1, 1, 0, 19, 1, '1'); I = I + 1; END END");
    conn().Commit();
    {
        MsgBoxScript boxes({mrYes});
        QTimer escape;
        QObject::connect(&escape, &QTimer::timeout, [] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* info = qobject_cast<TfrmInfos*>(w); info && info->isVisible()) info->Cancelled = true;
        });
        escape.start(5);
        TfrmRptEcatv rpt(&conn());
        rpt.DateD = QDate(2024, 3, 1);
        rpt.DateF = QDate(2024, 3, 31);
        const report::ReportPages pages = rpt.Pages();
        escape.stop();
        EXPECT_EQ(boxes.texts(), QStringList({"Voulez-vous vraiment arrêter le traitement ?"}));
        // the documents read up to the stop print, in order
        const QStringList numbers = printed(pages, "dbNOFACT");
        EXPECT_GT(numbers.size(), 0);
        EXPECT_LT(numbers.size(), 6000);
        EXPECT_EQ(rpt.RowsRead(), numbers.size());
        EXPECT_FALSE(conn().InTransaction());
        // and again from the preview: the same rows
        EXPECT_EQ(printed(rpt.Pages(), "dbNOFACT"), numbers);
    }
    // a failure on the way (an amount beyond the engine's numbers): nothing
    // prints and the reading's transaction is gone
    header(9000, "009000", QDate(2024, 3, 20), "0", "0");
    line("FDET", 9000, 1, 1, "1000000000", "1000000000", "0", "1", "19");
    conn().Commit();
    auto rpt = journal(QDate(2024, 3, 1), QDate(2024, 3, 31));
    EXPECT_THROW(rpt->Pages(), fb::Error);
    EXPECT_FALSE(conn().InTransaction());
}

// Two connections to one dossier build their journals at once: each prints its own rows.
TEST(SalesJournalServer, TwoConnectionsPrintingAtOnceEachGetTheirOwnRows) {
    FbServer& server = FbServer::instance();
    ASSERT_TRUE(server.ok()) << "Serveur Firebird indisponible : " << server.error().toStdString();
    const QString path = server.copyDossier(QStringLiteral("sales-journal.fdb"));
    ASSERT_FALSE(path.isEmpty());
    SavedWorkingContext saved;
    SetLocaleFormats();
    WC().CompanyStatut = QStringLiteral("SARL NARDEX TEST");
    {
        fb::Connection a, b;
        a.Open(server.connectionString(path), server.user(), server.password());
        b.Open(server.connectionString(path), server.user(), server.password());
        rows::Client(a, 10, QStringLiteral("ALPHA"));
        rows::Article(a, 1, QStringLiteral("VIS"));
        for (int id = 1; id <= 3; ++id) {
            rows::Header(a, QStringLiteral("FENT"), id, QStringLiteral("00000%1").arg(id), QDate(2024, id, 10),
                         {{QStringLiteral("ID_CLIENT"), 10}, {QStringLiteral("AVOIR"), 1}});
            rows::Line(a, QStringLiteral("FDET"), id, 1, 1, QString::number(id), QStringLiteral("100"),
                       {{QStringLiteral("TVA"), QStringLiteral("19")}, {QStringLiteral("CTL"), QStringLiteral("1")}});
        }
        auto journal = [](fb::Connection& c, int fromMonth, int toMonth) {
            auto r = std::make_unique<TfrmRptEcatv>(&c);
            r->DateD = QDate(2024, fromMonth, 1);
            r->DateF = QDate(2024, toMonth, 28);
            r->Unattended = true;
            return r;
        };
        auto ja = journal(a, 1, 2), jb = journal(b, 3, 3);
        const report::ReportPages pa = ja->Pages();
        const report::ReportPages pb = jb->Pages();
        EXPECT_EQ(printed(pa, "dbNOFACT"), QStringList({"000001", "000002"}));
        EXPECT_EQ(printed(pb, "dbNOFACT"), QStringList({"000003"}));
        // a prints again after b's build: still its own rows
        EXPECT_EQ(ja->Pages().allTexts(), pa.allTexts());
    }
    QFile::remove(path);
}

TEST_F(SalesJournalTest, TheUpgradeMakesTheWorkTablesAndDropsThePerUserTablesOfEarlierVersions) {
    exec("DROP TABLE W_JV");
    exec("DROP TABLE W_VT_HA");
    exec("CREATE TABLE W_VT_HA (CODE INTEGER)"); // a plain table of that name: replaced
    exec("CREATE TABLE JV_MANAGER (DATE_JV DATE)");
    exec("CREATE TABLE CFD_BOB_2 (ID_FACT INTEGER)");
    exec("CREATE TABLE PLM_ART_ALI (QTE INTEGER)");
    exec("CREATE TABLE VT_HA_MANAGER (CODE INTEGER)");
    exec("CREATE TABLE JVX_KEEP (X INTEGER)"); // not a work table's name: kept
    exec("UPDATE T_SCHEMA_VERSION SET VERSION_NO = 4");
    conn().Commit();
    EXPECT_TRUE(UpgradeSchemaWhenOlder(conn()));
    EXPECT_EQ(DossierSchemaVersion(conn()), ProgramSchemaVersion());
    auto type = [&](const char* table) {
        return scalar(QStringLiteral("SELECT COALESCE(MAX(RDB$RELATION_TYPE), -1) FROM RDB$RELATIONS "
                                     "WHERE RDB$RELATION_NAME = '%1'")
                          .arg(QLatin1String(table)));
    };
    for (const char* t : {"W_JV", "W_CFD", "W_PLM_ART", "W_VT_HA"}) EXPECT_EQ(type(t), 4) << t; // global temporary
    for (const char* t : {"JV_MANAGER", "CFD_BOB_2", "PLM_ART_ALI", "VT_HA_MANAGER"}) EXPECT_EQ(type(t), -1) << t;
    EXPECT_EQ(type("JVX_KEEP"), 0);
    // the journal prints on the upgraded dossier
    auto rpt = journal(QDate(2024, 3, 1), QDate(2024, 3, 31));
    EXPECT_EQ(printedFirst(rpt->Pages(), "lTotCAG"), QStringLiteral("1 146.24"));
}

// A ticket's own discount comes off its row as a discount given as an amount
// does: 119.00 at 19 % and 113.00 at 13 % less 11.60 (5.95 and 5.65 in
// proportion) print 94.05 and 94.35 of turnover beside their VAT of 19.00 and
// 13.00, the 220.40 the balances count for it and its totals give.
TEST_F(SalesJournalTest, ATicketCountsNetOfItsOwnDiscountAsTheBalancesCountIt) {
    ticket(60, QDate(2024, 10, 2), {{1, "1", "119.00"}, {2, "1", "113.00"}});
    exec(QStringLiteral("UPDATE FENT_CS SET MT_ESP = 232.00, MT_CHQ = 0, MT_REM = 11.60 WHERE ID_FACT = 60"));
    conn().Commit();
    auto rpt = journal(QDate(2024, 10, 1), QDate(2024, 10, 31));
    const auto pages = RunListingHeadless(*rpt);
    ASSERT_TRUE(pages.has_value());
    const auto rows = rowsByNumber(*pages);
    const auto& row = rows.at(QStringLiteral("C000060"));
    EXPECT_EQ(row.at(QStringLiteral("dbCA1")), QStringLiteral("94.35")); // 13 %
    EXPECT_EQ(row.at(QStringLiteral("dbCA2")), QStringLiteral("94.05")); // 19 %
    EXPECT_EQ(rpt->VatTotal(0), Money(13));
    EXPECT_EQ(rpt->VatTotal(1), Money(19));
    fb::Query q(conn(), QStringLiteral("SELECT SUM(%1) FROM FENT_CS WHERE ID_FACT = 60").arg(TicketTotalSql()));
    q.Open();
    const Money net = q.FieldByIndex(0).AsDecimal();
    EXPECT_EQ(rpt->TurnoverTotal(0) + rpt->VatTotal(0) + rpt->TurnoverTotal(1) + rpt->VatTotal(1), net);
    // the ticket's totals with its discount given as an amount
    TotalsInput in;
    in.strategy = TaxInclusiveSalesTotals();
    in.strategy.documentDiscount = true;
    in.lines = {{Money(1), Money(119), Money(), Money(19), Money()},
                {Money(1), Money(113), Money(), Money(13), Money()}};
    in.discount = Money::fromString("11.60");
    in.discountAsAmount = true;
    const DocTotalsValue t = DocTotals(in);
    EXPECT_EQ(rpt->TurnoverTotal(0) + rpt->TurnoverTotal(1), t.netHT());
    EXPECT_EQ(t.ttc(), net);
}
