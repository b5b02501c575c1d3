// The sales recap by customer and the two palmares on a small dossier worked
// out by hand: invoices and tickets merged (a ticket and an invoice with the
// same id), tickets paid by cheque, cash and with a discount, the detail
// lines, quantities printed whole while the totals stay exact, daily numbers,
// invoices holding lines of other families, one price from two sources.
#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include "support/Printers.h"
#include "printing/RptLayout.h"
#include "reports/URptCFD.h"
#include "reports/URptETCLT.h"
#include "reports/URptPalmArt.h"
#include "reports/URptPalmares.h"
#include "SalesListingFixture.h"

using saleslisting::itemsNamed;
using saleslisting::printed;
using saleslisting::printedFirst;

namespace {

//  FENT  no      date   client  MTHT  MTREMISE  MTTVA  MTTMB  MT_TH   lines
//  1     000001  05/03  10      1000  50        190    10     30      VIS 2.75 x 100; a text line; PEINTURE 1 x 725 r5
//  2     000002  05/03  11       500   0         95     0      0      CLOU 1 x 500
//  3     000003  12/03  10       200   0         38     2.38   0      VIS 1 x 120; VIS 0 x 130
//  4     000004  15/03  10         0   0          0     0      0      VIS 0 x 90
//  FENT_CS 1 05/03 client "10": cheque 500, cash 1000, discount 100; VIS 2 x 120, CLOU 1 x 40
//  FENT_CS 2 06/03 client "11": cash 40; VIS 0.3333 x 120
class CustomerRecapTest : public saleslisting::SalesListingTest {
protected:
    void SetUp() override {
        SessionFixture::SetUp();
        SetLocaleFormats();
        WorkingContext& wc = WC();
        wc.ExerciseYear = 2024;
        wc.CompanyStatut = QStringLiteral("SARL NARDEX TEST");
        wc.PrintIntegerQty = false;
        wc.DocNumberFormat = 0;
        rows::Client(conn(), 10, QStringLiteral("ALPHA SARL"));
        rows::Client(conn(), 11, QStringLiteral("BETA EURL"));
        rows::Insert(conn(), QStringLiteral("FFAM"),
                     {{QStringLiteral("ID_FAM"), 1}, {QStringLiteral("LIBELLE"), "QUINCAILLERIE"}});
        rows::Insert(conn(), QStringLiteral("FFAM"),
                     {{QStringLiteral("ID_FAM"), 2}, {QStringLiteral("LIBELLE"), "PEINTURES"}});
        rows::Article(conn(), 1, QStringLiteral("VIS 6MM"), {{QStringLiteral("ID_FAM"), 1}});
        rows::Article(conn(), 2, QStringLiteral("CLOU"), {{QStringLiteral("ID_FAM"), 1}});
        rows::Article(conn(), 3, QStringLiteral("PEINTURE"), {{QStringLiteral("ID_FAM"), 2}});
        invoice(1, "000001", "A01", QDate(2024, 3, 5), 10, "1000", "50", "190", "10", "30");
        line("FDET", 1, 1, 1, "2.75", "100", "0", "1");
        line("FDET", 1, 2, 0, "0", "0", "0", "3");
        line("FDET", 1, 3, 3, "1", "725", "5", "1");
        invoice(2, "000002", "A02", QDate(2024, 3, 5), 11, "500", "0", "95", "0", "0");
        line("FDET", 2, 1, 2, "1", "500", "0", "1");
        invoice(3, "000003", "B01", QDate(2024, 3, 12), 10, "200", "0", "38", "2.38", "0");
        line("FDET", 3, 1, 1, "1", "120", "0", "1");
        line("FDET", 3, 2, 1, "0", "130", "0", "1");
        invoice(4, "000004", "C01", QDate(2024, 3, 15), 10, "0", "0", "0", "0", "0");
        line("FDET", 4, 1, 1, "0", "90", "0", "1");
        ticket(1, QDate(2024, 3, 5), "10", "500", "1000", "100", {{1, "2", "120"}, {2, "1", "40"}});
        ticket(2, QDate(2024, 3, 6), "11", "0", "40", "0", {{1, "0.3333", "120"}});
        openDataModule(true);
        RegisterReportsListings();
    }

    void invoice(int id, const char* no, const char* no1, const QDate& date, int client, const char* ht,
                 const char* rem, const char* tva, const char* tmb, const char* th) {
        rows::Header(conn(), QStringLiteral("FENT"), id, QString::fromLatin1(no), date,
                     {{QStringLiteral("NOFACT1"), QString::fromLatin1(no1)},
                      {QStringLiteral("ID_CLIENT"), client},
                      {QStringLiteral("AVOIR"), 1},
                      {QStringLiteral("MTHT"), QString::fromLatin1(ht)},
                      {QStringLiteral("MTREMISE"), QString::fromLatin1(rem)},
                      {QStringLiteral("MTTVA"), QString::fromLatin1(tva)},
                      {QStringLiteral("MTTMB"), QString::fromLatin1(tmb)},
                      {QStringLiteral("MT_TH"), QString::fromLatin1(th)}});
    }

    struct TicketLine {
        int art;
        const char *qte, *pu;
    };
    void ticket(int id, const QDate& date, const char* client, const char* chq, const char* esp, const char* rem,
                std::initializer_list<TicketLine> lines) {
        rows::Ticket(conn(), id, date,
                     {{QStringLiteral("ID_CLIENT"), QString::fromLatin1(client)},
                      {QStringLiteral("MT_CHQ"), QString::fromLatin1(chq)},
                      {QStringLiteral("MT_ESP"), QString::fromLatin1(esp)},
                      {QStringLiteral("MT_REM"), QString::fromLatin1(rem)}});
        int num = 0;
        for (const TicketLine& l : lines)
            rows::Insert(conn(), QStringLiteral("FDET_CS"),
                         {{QStringLiteral("ID_FACT"), id},
                          {QStringLiteral("NUM"), ++num},
                          {QStringLiteral("ID_ART"), l.art},
                          {QStringLiteral("QTE"), QString::fromLatin1(l.qte)},
                          {QStringLiteral("P_UNIT"), QString::fromLatin1(l.pu)},
                          {QStringLiteral("TVA"), QStringLiteral("19")}});
    }

    std::unique_ptr<TfrmRptCFD> recap(qint64 client, bool detail) {
        auto r = std::make_unique<TfrmRptCFD>(&conn());
        r->DateD = QDate(2024, 3, 1);
        r->DateF = QDate(2024, 3, 31);
        r->IdClient = client;
        r->ClientName = QStringLiteral("ALPHA SARL");
        r->WithDetail = detail;
        r->Unattended = true;
        return r;
    }

    std::unique_ptr<TfrmRptPalmares> palmares(qint64 article, qint64 family) {
        auto r = std::make_unique<TfrmRptPalmares>(&conn());
        r->IdClient = 10;
        r->ClientName = QStringLiteral("ALPHA SARL");
        r->IdArt = article;
        r->ArticleName = QStringLiteral("VIS 6MM");
        r->IdFam = family;
        r->FamName = QStringLiteral("QUINCAILLERIE");
        r->DateD = QDate(2024, 3, 1);
        r->DateF = QDate(2024, 3, 31);
        return r;
    }
};

} // namespace

TEST_F(CustomerRecapTest, OneCustomerWithItsLinesInvoicesBeforeTicketsAndTheTotals) {
    auto rpt = recap(10, true);
    const auto pages = RunListingHeadless(*rpt);
    ASSERT_TRUE(pages.has_value());
    EXPECT_EQ(printedFirst(*pages, "lSubTitle"), QStringLiteral("Client : 10 - ALPHA SARL"));
    EXPECT_EQ(printedFirst(*pages, "lPeriode"), QStringLiteral("Période du 01/03/2024  au 31/03/2024"));
    // invoice 1 and ticket 1 share their id and their day: both print, the invoice first
    EXPECT_EQ(printed(*pages, "dbNOFACT"), QStringList({"000001", "1", "000003", "000004"}));
    EXPECT_EQ(printed(*pages, "dbNO"), QStringList({"1", "2", "3", "4"}));
    // the ticket: 500 + 1 000 - 100, the VAT of its lines (280.00 at 19 % tax included: 44.70)
    // in it; the invoice's oil tax is not a tax here
    EXPECT_EQ(printed(*pages, "dbMT_HT"), QStringList({"950.00", "1 355.30", "200.00", "0.00"}));
    EXPECT_EQ(printed(*pages, "dbTAXES"), QStringList({"200.00", "44.70", "40.38", "0.00"}));
    EXPECT_EQ(printed(*pages, "dbTTC"), QStringList({"1 150.00", "1 400.00", "240.38", "0.00"}));
    const auto numbers = itemsNamed(*pages, QStringLiteral("dbNOFACT"));
    ASSERT_EQ(numbers.size(), 4u);
    EXPECT_FALSE(numbers[0]->font.bold());
    EXPECT_TRUE(numbers[1]->font.bold());
    // article lines only (no text line), pre-tax after their discount (725.00 less 5 %); a
    // ticket line has no discount, its pre-tax part of 240.00 at 19 % is 201.69
    EXPECT_EQ(printed(*pages, "sdDESIG"),
              QStringList({"VIS 6MM", "PEINTURE", "VIS 6MM", "CLOU", "VIS 6MM", "VIS 6MM", "VIS 6MM"}));
    EXPECT_EQ(printed(*pages, "sdTOTAL").mid(0, 4), QStringList({"275.00", "688.75", "201.69", "33.62"}));
    // the ticket lines print no discount
    EXPECT_EQ(printed(*pages, "sdREMISE").mid(0, 3), QStringList({"0.00", "5.00", "0.00"}));
    EXPECT_EQ(printed(*pages, "sdREMISE").size(), 5);
    EXPECT_EQ(printedFirst(*pages, "totMT_HT"), QStringLiteral("2 505.30"));
    EXPECT_EQ(printedFirst(*pages, "totTAXES"), QStringLiteral("285.08"));
    EXPECT_EQ(printedFirst(*pages, "totTTC"), QStringLiteral("2 790.38"));
    EXPECT_EQ(printedFirst(*pages, "lTotal"), QStringLiteral("TOTAUX "));
    // against the database's sums
    const Money invoices = Money::fromString(sqlSum(QStringLiteral("MTHT - MTREMISE"),
                                                    QStringLiteral("FENT WHERE ID_CLIENT = 10 AND DFACT BETWEEN "
                                                                   "'2024-03-01' AND '2024-03-31'"))
                                                 .remove(QLatin1Char(' ')));
    const Money tickets = Money::fromString(
        sqlSum(QStringLiteral("MT_CHQ + MT_ESP - MT_REM"), QStringLiteral("FENT_CS WHERE ID_CLIENT = '10'"))
            .remove(QLatin1Char(' ')));
    EXPECT_EQ(rpt->Total(QStringLiteral("MT_HT")), invoices + tickets - Money::fromString("44.70"));
    EXPECT_EQ(rpt->Total(QStringLiteral("TTC")), invoices + tickets + Money::fromString("240.38"));
    // the document rows are shaded when their lines follow
    ASSERT_NE(rpt->Report().find(QStringLiteral("bdDetail")), nullptr);
    EXPECT_EQ(rpt->Report().find(QStringLiteral("bdDetail"))->color, QColor(0xE5, 0xE5, 0xE5));
}

TEST_F(CustomerRecapTest, EveryCustomerWithoutDetailAndTheTableIsPerRun) {
    auto all = recap(-1, false);
    const auto pages = RunListingHeadless(*all);
    ASSERT_TRUE(pages.has_value());
    EXPECT_EQ(printed(*pages, "dbNOFACT"), QStringList({"000001", "000002", "1", "2", "000003", "000004"}));
    EXPECT_TRUE(printed(*pages, "sdDESIG").isEmpty());
    // the tickets' VAT (44.70 and 6.38) out of the pre-tax total
    EXPECT_EQ(printedFirst(*pages, "totMT_HT"), QStringLiteral("3 038.92"));
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM W_CFD"), 6);
    // a customer without documents: heading and zero totals
    auto none = recap(999, false);
    const auto empty = RunListingHeadless(*none);
    EXPECT_TRUE(printed(*empty, "dbNOFACT").isEmpty());
    EXPECT_EQ(printedFirst(*empty, "totTTC"), QStringLiteral("0.00"));
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM W_CFD"), 0);
}

TEST_F(CustomerRecapTest, ArticlePalmaresDearestFirstWithTheQuantityRuleAndWholeQuantities) {
    struct Case {
        bool whole;
        int numbering;
        QStringList qte, numbers;
        QString totalQ;
    } cases[] = {
        {false, 0, {"1.00", "2.75", "0.00"}, {"000003", "000001", "000004"}, "3.75"},
        {true, 1, {"1", "2", "0"}, {"000B01", "000A01", "000C01"}, "3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.numbering);
        WC().PrintIntegerQty = c.whole;
        WC().DocNumberFormat = c.numbering;
        auto rpt = palmares(1, -1);
        const auto pages = RunListingHeadless(*rpt);
        ASSERT_TRUE(pages.has_value());
        // 130 x 0 comes first and does not print; 90 x 0 prints once the running quantity is 3.75
        EXPECT_EQ(printed(*pages, "dbP_UNIT"), QStringList({"120.00", "100.00", "90.00"}));
        EXPECT_EQ(printed(*pages, "dbQTE"), c.qte);
        EXPECT_EQ(printed(*pages, "dbNOFACT"), c.numbers);
        EXPECT_EQ(printed(*pages, "dbDESIG"), QStringList({"VIS 6MM", "          \"    ", "          \"    "}));
        EXPECT_EQ(printed(*pages, "dbTOTAL"), QStringList({"120.00", "275.00", "0.00"}));
        EXPECT_EQ(printedFirst(*pages, "lblTotQ"), c.totalQ);
        EXPECT_EQ(printedFirst(*pages, "lblTotG"), QStringLiteral("395.00"));
        EXPECT_EQ(rpt->TotalQuantity(), Money::fromString("3.75"));
        EXPECT_TRUE(printed(*pages, "lFam").isEmpty());
    }
}

TEST_F(CustomerRecapTest, FamilyPalmaresListsOnlyThatFamilysLinesWithoutAQuantityTotal) {
    WC().DocNumberFormat = 1; // the family mode keeps NOFACT
    auto rpt = palmares(-1, 1);
    const auto pages = RunListingHeadless(*rpt);
    ASSERT_TRUE(pages.has_value());
    EXPECT_EQ(printedFirst(*pages, "lFam"), QStringLiteral("1 - QUINCAILLERIE"));
    // invoice 1's paint line (family 2) and its text line drop out
    EXPECT_EQ(printed(*pages, "dbNOFACT"), QStringList({"000001", "000003", "000003", "000004"}));
    EXPECT_EQ(printed(*pages, "dbDESIG"), QStringList({"VIS 6MM", "VIS 6MM", "VIS 6MM", "VIS 6MM"}));
    EXPECT_EQ(printedFirst(*pages, "lblTotG"), QStringLiteral("395.00"));
    EXPECT_TRUE(printed(*pages, "lblTotQ").isEmpty());
    EXPECT_EQ(sqlSum(QStringLiteral("B.QTE * B.P_UNIT"),
                     QStringLiteral("FENT A JOIN FDET B ON B.ID_FACT = A.ID_FACT JOIN FART C ON C.ID_ART = B.ID_ART "
                                    "WHERE A.ID_CLIENT = 10 AND C.ID_FAM = 1")),
              QStringLiteral("395.00"));
    // the caption moves to the price column
    const auto label = itemsNamed(*pages, QStringLiteral("lTotal"));
    const auto price = itemsNamed(*pages, QStringLiteral("dbP_UNIT"));
    ASSERT_FALSE(label.empty());
    ASSERT_FALSE(price.empty());
    EXPECT_LT(std::abs(label[0]->rect.right() - price[0]->rect.right()), 4.0);
}

TEST_F(CustomerRecapTest, ArticlePalmaresOneRowPerPriceAndSourceInTwoColumns) {
    TfrmRptPalmArt rpt(&conn());
    rpt.IdArt = 1;
    rpt.ArticleName = QStringLiteral("VIS 6MM");
    rpt.DateD = QDate(2024, 3, 1);
    rpt.DateF = QDate(2024, 3, 31);
    rpt.Unattended = true;
    const auto pages = RunListingHeadless(rpt);
    ASSERT_TRUE(pages.has_value());
    EXPECT_EQ(printedFirst(*pages, "lSubTitle"), QStringLiteral("1 - VIS 6MM"));
    // 120 from the invoices and from the tickets: two rows, the ticket's in bold;
    // the tickets' 120 holds 19 % of tax: 100.85 pre-tax, as the invoices' prices;
    // 2 + 0.3333: the table keeps every decimal the lines hold, and the amount is
    // the sum of its lines' pre-tax amounts by the tickets' rule (240.00 - 38.31 and
    // 39.99 - 6.38), not the quantity times the price (235.31)
    EXPECT_EQ(printed(*pages, "dbP_UNIT"), QStringList({"130.00", "120.00", "100.85", "100.00", "90.00"}));
    EXPECT_EQ(printed(*pages, "dbQTE"), QStringList({"0.00", "1.00", "2.3333", "2.75", "0.00"}));
    const auto qte = itemsNamed(*pages, QStringLiteral("dbQTE"));
    ASSERT_EQ(qte.size(), 5u);
    EXPECT_FALSE(qte[1]->font.bold());
    EXPECT_TRUE(qte[2]->font.bold());
    EXPECT_EQ(printed(*pages, "dbTOTAL"), QStringList({"0.00", "120.00", "235.30", "275.00", "0.00"}));
    EXPECT_EQ(printedFirst(*pages, "lblTotQ"), QStringLiteral("6.0833"));
    EXPECT_EQ(printedFirst(*pages, "lblTotG"), QStringLiteral("630.30"));
    EXPECT_EQ(rpt.Report().columns, 2);
    // the titles over both columns
    EXPECT_EQ(printed(*pages, "lblQTE_2"), QStringList({"Quantité "}));
}

// Whatever a listing leaves unprinted, each total it prints is the sum of the
// column printed above it: a credit note that brings the article palmares'
// running quantity back to 0 (printed, and netting the totals), a customer with
// VAT and no amount excluding tax (not on the statement 104).
TEST_F(CustomerRecapTest, EveryPrintedTotalIsTheSumOfItsPrintedColumn) {
    rows::Client(conn(), 12, QStringLiteral("TAXE SEULE"));
    invoice(5, "000005", "D01", QDate(2024, 3, 20), 10, "-300", "0", "-57", "0", "0");
    line("FDET", 5, 1, 1, "-3.75", "80", "0", "1");
    invoice(6, "000006", "D02", QDate(2024, 3, 21), 12, "0", "0", "5", "0", "0");
    auto amount = [](const QString& t) { return Money::fromString(QString(t).remove(QLatin1Char(' '))); };
    struct Case {
        const char* what;
        std::function<std::unique_ptr<TRptListing>()> make;
        std::vector<std::pair<const char*, const char*>> columns; // printed rows, their printed total
    } cases[] = {
        {"article palmares",
         [this] { return std::unique_ptr<TRptListing>(palmares(1, -1)); },
         {{"dbQTE", "lblTotQ"}, {"dbTOTAL", "lblTotG"}}},
        {"family palmares", [this] { return std::unique_ptr<TRptListing>(palmares(-1, 1)); }, {{"dbTOTAL", "lblTotG"}}},
        {"prices palmares",
         [this] {
             auto r = std::make_unique<TfrmRptPalmArt>(&conn());
             r->IdArt = 1;
             r->DateD = QDate(2024, 3, 1);
             r->DateF = QDate(2024, 3, 31);
             r->Unattended = true;
             return std::unique_ptr<TRptListing>(std::move(r));
         },
         {{"dbQTE", "lblTotQ"}, {"dbTOTAL", "lblTotG"}}},
        {"statement 104",
         [this] { return std::unique_ptr<TRptListing>(std::make_unique<TfrmRptETCLT>(&conn())); },
         {{"dbHT", "lblHtG"}, {"dbTVA", "lblTaxesG"}, {"dbTTC", "lblTTCG"}}},
        {"customers' documents",
         [this] { return std::unique_ptr<TRptListing>(recap(-1, false)); },
         {{"dbMT_HT", "totMT_HT"}, {"dbTAXES", "totTAXES"}, {"dbTTC", "totTTC"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto rpt = c.make();
        const auto pages = RunListingHeadless(*rpt);
        ASSERT_TRUE(pages.has_value());
        for (const auto& [rowsName, totalName] : c.columns) {
            SCOPED_TRACE(rowsName);
            const QStringList rows = printed(*pages, QString::fromLatin1(rowsName));
            ASSERT_FALSE(rows.isEmpty());
            Money sum;
            for (const QString& t : rows) sum += amount(t);
            EXPECT_EQ(amount(printedFirst(*pages, QString::fromLatin1(totalName))), sum);
        }
    }
    // The customer's net for the article: 1 + 2.75 - 3.75 units, 120.00 + 275.00 - 300.00.
    auto art = palmares(1, -1);
    const auto pages = RunListingHeadless(*art);
    ASSERT_TRUE(pages.has_value());
    EXPECT_TRUE(printed(*pages, "dbQTE").contains(QStringLiteral("-3.75")));
    EXPECT_EQ(printedFirst(*pages, "lblTotQ"), QStringLiteral("0.00"));
    EXPECT_EQ(printedFirst(*pages, "lblTotG"), QStringLiteral("95.00"));
}

// Every listing of these reports renders through the program's --pdf entry,
// with the fields the catalogue hands over.
TEST_F(CustomerRecapTest, EveryListingRendersThroughTheCommandLine) {
    QTemporaryDir dir;
    const struct {
        const char* cls;
        QStringList fields;
        const char* element; // one element its pages must hold
    } runs[] = {
        {"TfrmRptEcatv", {"DateD=01/03/2024", "DateF=31/03/2024", "PeriodText=Mois de Mars 2024"}, "lTotCAG"},
        {"TfrmRptCFD",
         {"IdClient=10", "ClientName=ALPHA SARL", "WithDetail=1", "DateD=01/03/2024", "DateF=31/03/2024"},
         "sdDESIG"},
        {"TfrmRptPalmares",
         {"IdClient=10", "IdArt=1", "IdFam=-1", "ArticleName=VIS", "DateD=01/03/2024", "DateF=31/03/2024"},
         "lblTotQ"},
        {"TfrmRptPalmArt", {"IdArt=1", "ArticleName=VIS", "DateD=01/03/2024", "DateF=31/03/2024"}, "lblTotG"},
        {"TfrmRptETCLT", {}, "lblHtG"},
        {"TfrmRptCompVtHa",
         {"WithDetail=1", "DateDH=01/03/2024", "DateFH=31/03/2024", "DateDV=01/03/2024", "DateFV=31/03/2024"},
         "lDifTTC"},
        {"TfrmRptAchatFam", {"IdFour=-1", "IdFam=-1", "DateD=01/03/2024", "DateF=31/03/2024"}, "lblLIBELLE"},
        {"TfrmRptAchatFam_Cum", {"IdFam=-1", "DateD=01/03/2024", "DateF=31/03/2024"}, "lblDESIG"},
    };
    for (const auto& r : runs) {
        SCOPED_TRACE(r.cls);
        const QString file = dir.filePath(QString::fromLatin1(r.cls) + QStringLiteral(".pdf"));
        QStringList args{QString::fromLatin1(r.cls), QStringLiteral("0"), file};
        args += r.fields;
        report::ReportPages written;
        QString msg;
        ASSERT_EQ(RunPdfCommand(args, &msg, &written), 0) << msg.toStdString();
        EXPECT_TRUE(QFile::exists(file));
        EXPECT_FALSE(printed(written, QString::fromLatin1(r.element)).isEmpty());
    }
}
