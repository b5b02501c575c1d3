// The document listing on the hand-worked invoices of SalesListingFixture.h:
// each payment-mode choice and the credit notes with every total against the
// database's sums, the article lines on and off, the due-date statement, the
// rows of real list windows (their order, their missing columns, a customer
// who no longer exists), the refusals, and the command line.
#include <QAction>
#include <QPushButton>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QToolBar>
#include "SalesListingFixture.h"
#include "printing/RptLayout.h"
#include "printing/RunLayout.h"
#include "reports/URptListFact.h"
#include "sales/UListFact.h"
#include "salesdocs/UDocList.h"
#include "support/TestEnv.h"
#include "ui/UListFrame.h"

using namespace saleslisting;

namespace {

const QString kMarch = QStringLiteral("Période du 01/03/2024  au 31/03/2024");

class ListFactTest : public SalesListingTest {
protected:
    report::ReportPages listing(const std::function<void(TfrmRptListFact&)>& set) {
        TfrmRptListFact rpt;
        set(rpt);
        auto pages = RunListingHeadless(rpt);
        EXPECT_TRUE(pages.has_value());
        return pages.value_or(report::ReportPages());
    }
    static void march(TfrmRptListFact& r) {
        r.Title = QStringLiteral("Listing des Ventes");
        r.HeaderTable = QStringLiteral("FENT");
        r.DetailTable = QStringLiteral("FDET");
        r.DateD = QDate(2024, 3, 1);
        r.DateF = QDate(2024, 3, 31);
        r.PeriodText = kMarch;
        r.OrderClause = QStringLiteral("ORDER BY NOFACT");
    }
    // The pages a list window's listing shows, through the printer the listing registered.
    template <class F>
    report::ReportPages fromWindow(F&& print) {
        std::optional<report::ReportPages> pages;
        SetLayoutRunner([&pages](TRptLayout& layout, QWidget*) { pages = layout.Pages(); });
        print();
        SetLayoutRunner(nullptr);
        EXPECT_TRUE(pages.has_value());
        return pages.value_or(report::ReportPages());
    }
};

// The five amount columns and their totals, as printed.
const QStringList kAmounts = {"MTHT", "MTREMISE", "MTTVA", "MTTMB", "TOT"};

} // namespace

TEST_F(ListFactTest, PeriodListingOfEachPaymentModeAndOfTheCreditNotes) {
    struct Case {
        int filter;
        const char* typeText;
        QStringList numbers;
        QStringList totals; // the five amount totals
        const char* sqlWhere; // the same documents, for the database's sums
    } cases[] = {
        {-1,
         "Toutes les factures",
         {"000001", "000002", "000003", "000004", "000006"},
         {"3 750.00", "60.00", "712.50", "34.62", "4 467.12"},
         "1=1"},
        {0, "Espèce", {"000001", "000004"}, {"800.00", "50.00", "152.00", "9.02", "911.02"}, "MP=0"},
        {1, "Chèque", {"000002"}, {"2 500.00", "0.00", "475.00", "25.00", "3 030.00"}, "MP=1"},
        {2, "A terme", {}, {"0.00", "0.00", "0.00", "0.00", "0.00"}, "MP=2"},
        {3, "Traite", {"000006"}, {"50.00", "0.00", "9.50", "0.60", "60.10"}, "MP=3"},
        {4, "Versement", {"000003"}, {"400.00", "10.00", "76.00", "0.00", "466.00"}, "MP=4"},
        {5, "Factures d'Avoir", {"000004"}, {"-200.00", "0.00", "-38.00", "-2.38", "-240.38"}, "AVOIR=-1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typeText);
        const report::ReportPages p = listing([&](TfrmRptListFact& r) {
            march(r);
            r.PayModeFilter = c.filter;
            r.DocTypeText = QString::fromUtf8(c.typeText);
        });
        ASSERT_EQ(p.count(), 1);
        EXPECT_EQ(printedFirst(p, "lTitle"), QStringLiteral("Listing des Ventes"));
        EXPECT_EQ(printedFirst(p, "lPeriode"), kMarch);
        EXPECT_EQ(printedFirst(p, "lSubTitle"), QString::fromUtf8(c.typeText));
        EXPECT_EQ(printed(p, "dbNOFACT"), c.numbers);
        EXPECT_EQ(printedFirst(p, "lTotal"), QStringLiteral("TOTAL : "));
        const QString from =
            QStringLiteral("FENT WHERE DFACT BETWEEN '2024-03-01' AND '2024-03-31' AND ") + QLatin1String(c.sqlWhere);
        const QStringList exprs = {"MTHT", "MTREMISE", "MTTVA", "MTTMB", "MTHT+MTTVA+MT_TH+MTTMB-MTREMISE"};
        for (int i = 0; i < kAmounts.size(); ++i) {
            SCOPED_TRACE(kAmounts[i].toStdString());
            EXPECT_EQ(printedFirst(p, "tot" + kAmounts[i]), c.totals[i]);
            EXPECT_EQ(printedFirst(p, "tot" + kAmounts[i]), sqlSum(exprs[i], from));
        }
    }

    // Every column of the full listing: zeros print, the oil tax enters the
    // total only, a customer who no longer exists prints as question marks.
    const report::ReportPages all = listing([](TfrmRptListFact& r) { march(r); });
    EXPECT_EQ(printed(all, "dbDFACT"),
              QStringList({"05/03/2024", "10/03/2024", "20/03/2024", "25/03/2024", "31/03/2024"}));
    EXPECT_EQ(printed(all, "dbCLIENT"), QStringList({"ALPHA SARL", "BETA EURL", "??????", "ALPHA SARL", "ALPHA SARL"}));
    EXPECT_EQ(printed(all, "dbMTHT"), QStringList({"1 000.00", "2 500.00", "400.00", "-200.00", "50.00"}));
    EXPECT_EQ(printed(all, "dbMTREMISE"), QStringList({"50.00", "0.00", "10.00", "0.00", "0.00"}));
    EXPECT_EQ(printed(all, "dbMTTVA"), QStringList({"190.00", "475.00", "76.00", "-38.00", "9.50"}));
    EXPECT_EQ(printed(all, "dbMTTMB"), QStringList({"11.40", "25.00", "0.00", "-2.38", "0.60"}));
    EXPECT_EQ(printed(all, "dbTOT"), QStringList({"1 151.40", "3 030.00", "466.00", "-240.38", "60.10"}));
    EXPECT_EQ(printed(all, "lblMTTVA"), QStringList({"Taxes"}));
    EXPECT_TRUE(printed(all, "lblDATE_ECH").isEmpty());
}

TEST_F(ListFactTest, ArticleLinesPrintUnderTheirDocumentOnlyWithTheDetail) {
    auto pageTexts = [](const report::ReportPages& p, const QStringList& names) {
        QStringList out;
        for (const report::Page& page : p.pages)
            for (const report::Item& i : page.items)
                if (names.contains(i.name)) out << i.text;
        return out;
    };
    const report::ReportPages with = listing([](TfrmRptListFact& r) {
        march(r);
        r.WithDetail = true;
    });
    // the sub-total line (CTL 2) is not an article line; a line's amount is after its discount
    // (4 x 50.00 less 5 %), as the invoice counts it
    EXPECT_EQ(pageTexts(with, {"dbNOFACT", "sdDESIG"}),
              QStringList({"000001", "VIS 6MM", "CLOU", "000002", "CLOU", "000003", "000004", "000006"}));
    EXPECT_EQ(printed(with, "sdNUM"), QStringList({"1", "3", "1"}));
    EXPECT_EQ(printed(with, "sdQTE"), QStringList({"10.00", "4.00", "2.50"}));
    EXPECT_EQ(printed(with, "sdP_UNIT"), QStringList({"80.00", "50.00", "1 000.00"}));
    EXPECT_EQ(printed(with, "sdREMISE"), QStringList({"0.00", "5.00", "0.00"}));
    EXPECT_EQ(printed(with, "sdTVA"), QStringList({"19.00", "19.00", "19.00"}));
    EXPECT_EQ(printed(with, "sdTOTAL"), QStringList({"800.00", "190.00", "2 500.00"}));
    // each document carries the headings of its lines, and prints in bold
    EXPECT_EQ(printed(with, "lblLineDESIG").size(), 5);
    EXPECT_EQ(printedFirst(with, "lblLineTOTAL"), QStringLiteral("Montant H.T"));
    for (const report::Item* i : itemsNamed(with, "dbNOFACT")) EXPECT_TRUE(i->font.bold());
    // the totals do not change with the detail
    EXPECT_EQ(printedFirst(with, "totTOT"), QStringLiteral("4 467.12"));

    const report::ReportPages without = listing([](TfrmRptListFact& r) { march(r); });
    EXPECT_TRUE(printed(without, "sdDESIG").isEmpty());
    EXPECT_TRUE(printed(without, "lblLineDESIG").isEmpty());
    const auto rows = itemsNamed(without, "dbNOFACT");
    ASSERT_EQ(rows.size(), 5u);
    for (const report::Item* i : rows) EXPECT_FALSE(i->font.bold());
    EXPECT_DOUBLE_EQ(rows[1]->rect.top() - rows[0]->rect.top(), 21.0); // one row per document
}

TEST_F(ListFactTest, DueDateStatementListsWhatIsDueByTheLimitPaidOrNot) {
    const report::ReportPages p = listing([](TfrmRptListFact& r) {
        r.Title = QStringLiteral("Etat des Factures par échéance");
        r.HeaderTable = QStringLiteral("FENT");
        r.DetailTable = QStringLiteral("FDET");
        r.ByDueDate = true;
        r.DateF = QDate(2024, 3, 31);
        r.OrderClause = QStringLiteral("ORDER BY DATE_ECH");
        r.DocTypeText = QStringLiteral("Toutes les factures"); // not printed by this statement
    });
    ASSERT_EQ(p.count(), 1);
    EXPECT_EQ(printedFirst(p, "lTitle"), QStringLiteral("Etat des Factures par échéance"));
    EXPECT_EQ(printedFirst(p, "lPeriode"), QStringLiteral("AU 31/03/2024"));
    EXPECT_EQ(printedFirst(p, "lSubTitle"), QStringLiteral("<absent>"));
    // due 15/03 and paid, due on the limit, due before the period; not due 01/04, nor without a due date
    EXPECT_EQ(printed(p, "dbNOFACT"), QStringList({"000005", "000001", "000004", "000003"}));
    EXPECT_EQ(printed(p, "dbDATE_ECH"), QStringList({"28/02/2024", "15/03/2024", "25/03/2024", "31/03/2024"}));
    EXPECT_EQ(printedFirst(p, "lblDATE_ECH"), QStringLiteral("Date Echéance"));
    EXPECT_EQ(itemsNamed(p, "lblCLIENT").front()->rect.width(), 270 - 4);
    for (const char* hidden : {"MTHT", "MTREMISE", "MTTVA", "MTTMB"}) {
        EXPECT_TRUE(printed(p, QStringLiteral("lbl") + QLatin1String(hidden)).isEmpty()) << hidden;
        EXPECT_TRUE(printed(p, QStringLiteral("tot") + QLatin1String(hidden)).isEmpty()) << hidden;
    }
    EXPECT_EQ(printed(p, "dbTOT"), QStringList({"119.00", "1 151.40", "-240.38", "466.00"}));
    EXPECT_EQ(printedFirst(p, "totTOT"), QStringLiteral("1 496.02"));
    EXPECT_EQ(printedFirst(p, "totTOT"),
              sqlSum(QStringLiteral("MTHT+MTTVA+MT_TH+MTTMB-MTREMISE"),
                     QStringLiteral("FENT WHERE DATE_ECH <= '2024-03-31'")));
}

TEST_F(ListFactTest, DocumentListsPrintTheRowsTheyShowInTheirOrder) {
    // delivery notes: discount and stamp duty print 0 and the oil tax counts
    // nothing; customer orders lack the discount and stamp columns; the
    // financial credit notes are negative
    rows::Header(conn(), QStringLiteral("FENT_L"), 1, QStringLiteral("00001"), QDate(2024, 3, 2),
                 {{QStringLiteral("ID_CLIENT"), 10},
                  {QStringLiteral("MTHT"), QStringLiteral("300")},
                  {QStringLiteral("MTTVA"), QStringLiteral("57")},
                  {QStringLiteral("MT_TH"), QStringLiteral("5")}});
    rows::Header(conn(), QStringLiteral("FENT_L"), 2, QStringLiteral("00002"), QDate(2024, 3, 9),
                 {{QStringLiteral("ID_CLIENT"), 999},
                  {QStringLiteral("MTHT"), QStringLiteral("100")},
                  {QStringLiteral("MTTVA"), QStringLiteral("19")},
                  {QStringLiteral("MT_TH"), QStringLiteral("0")}});
    rows::Header(conn(), QStringLiteral("FENT_L"), 3, QStringLiteral("00003"), QDate(2024, 4, 9),
                 {{QStringLiteral("ID_CLIENT"), 10},
                  {QStringLiteral("MTHT"), QStringLiteral("700")},
                  {QStringLiteral("MTTVA"), QStringLiteral("133")},
                  {QStringLiteral("MT_TH"), QStringLiteral("0")}});
    rows::Header(conn(), QStringLiteral("FENT_C_CLT"), 1, QStringLiteral("00001"), QDate(2024, 3, 4),
                 {{QStringLiteral("ID_CLIENT"), 11},
                  {QStringLiteral("MTHT"), QStringLiteral("80")},
                  {QStringLiteral("MTTVA"), QStringLiteral("15.20")},
                  {QStringLiteral("MTREMISE"), QStringLiteral("8")}});
    rows::Header(conn(), QStringLiteral("FENT_AF"), 1, QStringLiteral("00001"), QDate(2024, 3, 6),
                 {{QStringLiteral("ID_CLIENT"), 10},
                  {QStringLiteral("MP"), 0},
                  {QStringLiteral("AVOIR"), -1},
                  {QStringLiteral("MTHT"), QStringLiteral("-100")},
                  {QStringLiteral("MTTVA"), QStringLiteral("-19")},
                  {QStringLiteral("MTREMISE"), QStringLiteral("0")},
                  {QStringLiteral("MTTMB"), QStringLiteral("-1.19")},
                  {QStringLiteral("MT_TH"), QStringLiteral("0")}});
    struct Case {
        const char* what;
        std::function<DocListConfig()> config;
        const char* title;
        QStringList numbers, clients, discounts, stamps, totals;
        const char* grandTotal;
        const char* sqlTotal; // the database's sum of what the listing totals
    } cases[] = {
        {"delivery notes",
         ListBLConfig,
         "Listing des B.Ls",
         {"00002", "00001"},
         {"??????", "ALPHA SARL"},
         {"0.00", "0.00"},
         {"0.00", "0.00"},
         {"119.00", "357.00"},
         "476.00",
         "MTHT+MTTVA) FROM FENT_L WHERE DFACT BETWEEN '2024-03-01' AND '2024-03-31'"},
        {"customer orders",
         ListBC_ClientConfig,
         "Listing des B.Cs Client",
         {"00001"},
         {"BETA EURL"},
         {"0.00"},
         {"0.00"},
         {"95.20"},
         "95.20",
         "MTHT+MTTVA) FROM FENT_C_CLT WHERE DFACT BETWEEN '2024-03-01' AND '2024-03-31'"},
        {"financial credit notes",
         ListFact_Avoir_FConfig,
         "Listing des Avoirs Financiers",
         {"00001"},
         {"ALPHA SARL"},
         {"0.00"},
         {"-1.19"},
         {"-120.19"},
         "-120.19",
         "MTHT+MTTVA+MT_TH+MTTMB-MTREMISE) FROM FENT_AF WHERE DFACT BETWEEN '2024-03-01' AND '2024-03-31'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TfrmDocList w(c.config());
        w.show();
        w.ListFilter.DateD = QDate(2024, 3, 1);
        w.ListFilter.DateF = QDate(2024, 3, 31);
        w.ApplyFilter();
        w.FinishCount();
        ASSERT_TRUE(w.btnPrint->isEnabled());
        const report::ReportPages p = fromWindow([&] { w.btnPrint->click(); });
        EXPECT_EQ(printedFirst(p, "lTitle"), QLatin1String(c.title));
        EXPECT_EQ(printedFirst(p, "lPeriode"), kMarch);
        EXPECT_EQ(printed(p, "dbNOFACT"), c.numbers);
        EXPECT_EQ(printed(p, "dbCLIENT"), c.clients);
        EXPECT_EQ(printed(p, "dbMTREMISE"), c.discounts);
        EXPECT_EQ(printed(p, "dbMTTMB"), c.stamps);
        EXPECT_EQ(printed(p, "dbTOT"), c.totals);
        EXPECT_EQ(printedFirst(p, "totTOT"), QLatin1String(c.grandTotal));
        fb::Query q(conn(), QStringLiteral("SELECT SUM(") + QLatin1String(c.sqlTotal));
        q.Open();
        EXPECT_EQ(printedFirst(p, "totTOT"), FormatCurrency(q.FieldByIndex(0).AsDecimal()));
    }
}

TEST_F(ListFactTest, InvoiceListPrintsItsFilteredRowsUnderTheTitleOfTheCommandUsed) {
    TfrmListFact w;
    w.show();
    w.DateD = QDate(2024, 3, 1);
    w.DateF = QDate(2024, 3, 31);
    w.PayFilter = 0;
    w.ApplyFilter();
    ASSERT_TRUE(w.btnPrint->isEnabled());
    // the list's own order (highest number first) and its payment-mode filter
    const report::ReportPages button = fromWindow([&] { w.btnPrint->click(); });
    EXPECT_EQ(printedFirst(button, "lTitle"), QStringLiteral("Listing des Ventes"));
    EXPECT_EQ(printedFirst(button, "lPeriode"), kMarch);
    EXPECT_EQ(printedFirst(button, "lSubTitle"), QStringLiteral("<absent>"));
    EXPECT_EQ(printed(button, "dbNOFACT"), QStringList({"000004", "000001"}));
    EXPECT_EQ(printedFirst(button, "totTOT"), QStringLiteral("911.02"));
    const report::ReportPages menu = fromWindow([&] { w.mnPrint->trigger(); });
    EXPECT_EQ(printedFirst(menu, "lTitle"), QStringLiteral("Listing des Factures"));
    EXPECT_EQ(printed(menu, "dbNOFACT"), printed(button, "dbNOFACT"));

    // without a period start the caption does not print
    w.DateD = QDate(1899, 12, 30);
    w.DateF = QDate(2024, 12, 31);
    w.PayFilter = 255;
    w.ApplyFilter();
    const report::ReportPages all = fromWindow([&] { w.btnPrint->click(); });
    EXPECT_EQ(printedFirst(all, "lPeriode"), QStringLiteral("<absent>"));
    EXPECT_EQ(printed(all, "dbNOFACT"), QStringList({"000006", "000005", "000004", "000003", "000002", "000001"}));
}

TEST_F(ListFactTest, CallersStatementDecidesContentAndOrderWhateverTheFilterAndOrderFields) {
    const report::ReportPages p = listing([](TfrmRptListFact& r) {
        r.DetailTable = QStringLiteral("FDET");
        r.SetCallerQuery(QStringLiteral("SELECT ID_FACT, NOFACT, DFACT, ID_CLIENT, MTHT, MTTVA FROM FENT "
                                        "WHERE ID_CLIENT = :C ORDER BY DFACT DESC"),
                         {{QStringLiteral("C"), 10}});
        r.PayModeFilter = 5;
        r.OrderClause = QStringLiteral("ORDER BY 1; DELETE FROM FENT");
        r.WithDetail = true;
    });
    // MTREMISE, MTTMB and MT_TH are missing: they count 0
    EXPECT_EQ(printed(p, "dbNOFACT"), QStringList({"000006", "000004", "000001"}));
    EXPECT_EQ(printed(p, "dbTOT"), QStringList({"59.50", "-238.00", "1 190.00"}));
    EXPECT_EQ(printedFirst(p, "totTOT"), QStringLiteral("1 011.50"));
    EXPECT_EQ(printed(p, "sdDESIG"), QStringList({"VIS 6MM", "CLOU"}));
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM FENT")), 6);
}

TEST_F(ListFactTest, UnknownTablesOrdersAndFiltersAreRefusedBeforeAnyPage) {
    struct Case {
        std::function<void(TfrmRptListFact&)> set;
        const char* message;
    } cases[] = {
        {[](TfrmRptListFact& r) { r.HeaderTable = QStringLiteral("FENT; DROP TABLE FCL"); },
         "Table de documents inconnue : FENT; DROP TABLE FCL"},
        {[](TfrmRptListFact& r) { r.HeaderTable = QStringLiteral("FCL"); }, "Table de documents inconnue : FCL"},
        {[](TfrmRptListFact& r) { r.DetailTable = QStringLiteral("FDET_H"); }, "Table de lignes inconnue : FDET_H"},
        {[](TfrmRptListFact& r) { r.OrderClause = QStringLiteral("ORDER BY NOM"); },
         "Ordre de tri non reconnu : ORDER BY NOM"},
        {[](TfrmRptListFact& r) { r.PayModeFilter = 6; }, "Type de document inconnu : 6"},
        {[](TfrmRptListFact& r) {
             r.HeaderTable = QStringLiteral("FENT_L");
             r.PayModeFilter = 1;
         },
         "Ce type de document ne s'applique pas à la table FENT_L."},
        {[](TfrmRptListFact& r) {
             r.HeaderTable = QStringLiteral("FENT_P");
             r.ByDueDate = true;
         },
         "L'état par échéance ne porte que sur les factures."},
        {[](TfrmRptListFact& r) {
             r.DateD = QDate(2024, 4, 1);
             r.DateF = QDate(2024, 3, 1);
         },
         "La date de début est postérieure à la date de fin !"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        MsgBoxScript boxes;
        TfrmRptListFact rpt;
        c.set(rpt);
        EXPECT_FALSE(RunListingHeadless(rpt).has_value());
        EXPECT_EQ(boxes.texts(), QStringList({QString::fromUtf8(c.message)}));
        EXPECT_EQ(rpt.Computations(), 0);
    }
    // a known clause in another spelling is the same clause
    const report::ReportPages p = listing([](TfrmRptListFact& r) {
        march(r);
        r.OrderClause = QStringLiteral("  order by   dfact ");
    });
    EXPECT_EQ(printed(p, "dbNOFACT").size(), 5);
}

TEST_F(ListFactTest, CommandLinePrintsTheYearByDefaultAndTakesTheCataloguesFields) {
    QTemporaryDir dir;
    report::ReportPages written;
    QString msg;
    const QString all = dir.filePath(QStringLiteral("all.pdf"));
    ASSERT_EQ(RunPdfCommand({QStringLiteral("TfrmRptListFact"), QStringLiteral("0"), all}, &msg, &written), 0)
        << msg.toStdString();
    EXPECT_EQ(printedFirst(written, "lTitle"), QStringLiteral("Listing des Factures"));
    EXPECT_EQ(printedFirst(written, "lPeriode"), QStringLiteral("Période du 01/01/2024  au 31/12/2024"));
    EXPECT_EQ(printed(written, "dbNOFACT").size(), 6);
    EXPECT_EQ(printedFirst(written, "totTOT"),
              sqlSum(QStringLiteral("MTHT+MTTVA+MT_TH+MTTMB-MTREMISE"), QStringLiteral("FENT")));

    const QString some = dir.filePath(QStringLiteral("some.pdf"));
    ASSERT_EQ(
        RunPdfCommand(
            {QStringLiteral("TfrmRptListFact"), QStringLiteral("0"), some, QStringLiteral("Title=Listing des Ventes"),
             QStringLiteral("HeaderTable=fent"), QStringLiteral("DetailTable=FDET"), QStringLiteral("DateD=01/03/2024"),
             QStringLiteral("DateF=31/03/2024"), QStringLiteral("PeriodText=Mois de Mars 2024"),
             QStringLiteral("DocTypeText=Espèce"), QStringLiteral("OrderClause=ORDER BY NOFACT"),
             QStringLiteral("PayModeFilter=0"), QStringLiteral("WithDetail=1"), QStringLiteral("ByDueDate=0")},
            &msg, &written),
        0)
        << msg.toStdString();
    EXPECT_EQ(printedFirst(written, "lPeriode"), QStringLiteral("Mois de Mars 2024"));
    EXPECT_EQ(printedFirst(written, "lSubTitle"), QStringLiteral("Espèce"));
    EXPECT_EQ(printed(written, "dbNOFACT"), QStringList({"000001", "000004"}));
    EXPECT_EQ(printed(written, "sdDESIG"), QStringList({"VIS 6MM", "CLOU"}));

    EXPECT_EQ(RunPdfCommand({QStringLiteral("TfrmRptListFact"), QStringLiteral("0"), dir.filePath("x.pdf"),
                             QStringLiteral("PayModeFilter=tous")},
                            &msg),
              1);
    EXPECT_EQ(msg, QStringLiteral("Valeur incorrecte pour TfrmRptListFact, champ PayModeFilter : tous"));
}

// The preview of a listing whose criteria select nothing says so and closes;
// one that selects rows shows them without a word.
TEST_F(ListFactTest, APreviewWithNothingSelectedSaysSoAndCloses) {
    struct Case {
        QDate first, last;
        QStringList said;
    } cases[] = {
        {QDate(2023, 1, 1), QDate(2023, 1, 31), {QStringLiteral("Aucune ligne ne correspond aux critères choisis.")}},
        {QDate(2024, 3, 1), QDate(2024, 3, 31), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.first.toString(Qt::ISODate).toStdString());
        TfrmRptListFact rpt;
        march(rpt);
        rpt.DateD = c.first;
        rpt.DateF = c.last;
        rpt.PeriodText.clear();
        MsgBoxScript box;
        bool generated = false;
        ModalScript modal({[&generated](QDialog* d) {
            d->show();
            // The preview generates once shown; it closes itself when it
            // has nothing to show, else it is closed here.
            QElapsedTimer t;
            t.start();
            while (d->isVisible() && t.elapsed() < 20000) {
                QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
                if (auto* bar = d->findChild<QToolBar*>(); bar && bar->isEnabled()) {
                    generated = true;
                    d->reject();
                }
            }
            return d->result();
        }});
        EXPECT_TRUE(RunListing(rpt, nullptr));
        EXPECT_EQ(box.texts(), c.said);
        EXPECT_EQ(generated, c.said.isEmpty());
        EXPECT_EQ(modal.shown.size(), 1);
    }
}
