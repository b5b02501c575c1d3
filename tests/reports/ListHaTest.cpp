// The purchase listings on a small dossier whose figures are worked out by
// hand: the payment-mode, credit-note and supplier filters with their totals
// against the database's own sums, the article lines under bold documents, the
// detailed listing's line arithmetic, sub-totals and grand total, refused
// tables, the command line, and the purchase lists that print their own rows.
#include <QAction>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include "core/CreditNoteTables.h"
#include "core/WorkingContext.h"
#include "documents/UFilterFact.h"
#include "fb/Query.h"
#include "platform/Format.h"
#include "printing/RptLayout.h"
#include "printing/RunLayout.h"
#include "purchasing/UPurchaseLists.h"
#include "report/PageModel.h"
#include "reports/Register.h"
#include "reports/URptListHa.h"
#include "documents/DocTotals.h"
#include "reports/URptListHaDet.h"
#include "salesdocs/test_doc_list_fixture.h"
#include "support/ListingRun.h"
#include "support/PdfFiles.h"
#include "support/Rows.h"
#include "support/SessionFixture.h"
#include "support/TestEnv.h"

namespace {

QStringList haTexts(const report::ReportPages& pages, const char* name) {
    QStringList l;
    for (const report::Page& p : pages.pages)
        for (const report::Item* i : p.allNamed(QString::fromLatin1(name))) l << i->text;
    return l;
}

QString haText(const report::ReportPages& pages, const char* name) {
    const QStringList l = haTexts(pages, name);
    return l.isEmpty() ? QStringLiteral("<absent>") : l.first();
}

bool allBold(const report::ReportPages& pages, const char* name) {
    bool any = false;
    for (const report::Page& p : pages.pages)
        for (const report::Item* i : p.allNamed(QString::fromLatin1(name))) {
            any = true;
            if (!i->font.bold()) return false;
        }
    return any;
}

Money amountOf(const QString& text) { return Money::fromString(QString(text).remove(QLatin1Char(' '))); }

// The database's own figure: the first column of the first row.
Money haSqlMoney(fb::Connection& c, const QString& sql) {
    fb::Query q(c, sql);
    q.Open();
    return q.FieldByIndex(0).AsDecimal();
}

// Six purchases of 2024 and one of the year before:
//   000001 15/01 ETS ALPHA   Espèce   130.01 + 24.10 + stamp 1.54          = 155.65
//          lines 3 x 10.005 at 17 % (35.1117), a text line, 4 x 25 at 19 % (119.00)
//   000002 10/02 SARL BETA   mode 1   200 + 38 + oil 5 - discount 20       = 223.00 (sub-total 218.00)
//          lines 10 x 20 at 10 % off, 19 % (214.20); 3 x 3.35 at 10 % off, 0 % (9.03)
//   000003 05/03 ETS ALPHA   mode 2   credit note -50 - 9.50               = -59.50
//          line -2 x 25 at 19 % (-59.50)
//   000004 20/03 O'NEIL      mode 3   80 + 15.20                           = 95.20
//          a text line and a sub-total line only
//   000005 01/04 SARL BETA   mode 4   1000 + 190                           = 1190.00
//          lines 1.5 x 666.6667 at 19 % (1190.00), 1 x 12.349 at 19 % (14.6846)
//   000007 10/05 SARL BETA   mode 1   -10 - 1.90, not flagged as a credit note = -11.90, no line
//   000006 31/12/2023 ETS ALPHA: out of the year
class ListHaTest : public SessionFixture {
protected:
    void SetUp() override {
        SessionFixture::SetUp();
        SetLocaleFormats();
        WorkingContext& wc = WC();
        wc.ExerciseYear = 2024;
        wc.CompanyStatut = QStringLiteral("SARL NARDEX TEST");
        wc.PrintIntegerQty = false;
        fb::Connection& c = conn();
        rows::Supplier(c, 700, QStringLiteral("ETS ALPHA"));
        rows::Supplier(c, 701, QStringLiteral("SARL BETA"));
        rows::Supplier(c, 702, QStringLiteral("O'NEIL & FILS"));
        rows::Article(c, 1, QStringLiteral("FARINE"));
        rows::Article(c, 2, QStringLiteral("SUCRE"));
        rows::Article(c, 3, QStringLiteral("HUILE"));
        purchase(11, "000001", {2024, 1, 15}, 700, 0, 1, "130.01", "24.10", "0", "0", "1.54");
        line(11, 1, 1, "3", "10.005", "0", "17");
        line(11, 2, 1, "0", "0", "0", "0", "2", "Livraison urgente");
        line(11, 3, 2, "4", "25", "0", "19");
        purchase(12, "000002", {2024, 2, 10}, 701, 1, 1, "200", "38", "5", "20", "0");
        line(12, 1, 3, "10", "20", "10", "19");
        line(12, 2, 1, "3", "3.35", "10", "0");
        purchase(13, "000003", {2024, 3, 5}, 700, 2, -1, "-50", "-9.50", "0", "0", "0");
        line(13, 1, 2, "-2", "25", "0", "19");
        purchase(14, "000004", {2024, 3, 20}, 702, 3, 1, "80", "15.20", "0", "0", "0");
        line(14, 1, 1, "0", "0", "0", "0", "2", "Commande téléphonée");
        line(14, 2, 1, "0", "0", "0", "0", "5", "            S/TOTAL");
        purchase(15, "000005", {2024, 4, 1}, 701, 4, 1, "1000", "190", "0", "0", "0");
        line(15, 1, 1, "1.5", "666.6667", "0", "19");
        line(15, 2, 2, "1", "12.349", "0", "19");
        purchase(16, "000006", {2023, 12, 31}, 700, 0, 1, "999", "0", "0", "0", "0");
        line(16, 1, 1, "1", "999", "0", "0");
        purchase(17, "000007", {2024, 5, 10}, 701, 1, 1, "-10", "-1.90", "0", "0", "0");
        openDataModule(true);
        RegisterReportsListings();
    }

    void purchase(qint64 id, const char* no, QDate date, int four, int mp, int avoir, const char* ht, const char* tva,
                  const char* th, const char* remise, const char* tmb) {
        rows::Header(conn(), QStringLiteral("FENT_H"), id, QLatin1String(no), date,
                     {{QStringLiteral("ID_FOUR"), four},
                      {QStringLiteral("MP"), mp},
                      {QStringLiteral("AVOIR"), avoir},
                      {QStringLiteral("MTHT"), QLatin1String(ht)},
                      {QStringLiteral("MTTVA"), QLatin1String(tva)},
                      {QStringLiteral("MT_TH"), QLatin1String(th)},
                      {QStringLiteral("MTREMISE"), QLatin1String(remise)},
                      {QStringLiteral("MTTMB"), QLatin1String(tmb)}});
    }
    void line(qint64 id, int num, qint64 art, const char* qte, const char* pu, const char* remise, const char* tva,
              const char* ctl = "1", const char* desig = "") {
        rows::Line(conn(), QStringLiteral("FDET_H"), id, num, art, QLatin1String(qte), QLatin1String(pu),
                   {{QStringLiteral("REMISE"), QLatin1String(remise)},
                    {QStringLiteral("TVA"), QLatin1String(tva)},
                    {QStringLiteral("CTL"), QLatin1String(ctl)},
                    {QStringLiteral("DESIG"), QString::fromUtf8(desig)}});
    }

    Money sqlMoney(const QString& sql) { return haSqlMoney(conn(), sql); }

    template <class Listing>
    report::ReportPages run(Listing& rpt) {
        auto pages = RunListingHeadless(rpt);
        EXPECT_TRUE(pages.has_value());
        return pages.value_or(report::ReportPages());
    }
};

const char* const kYear2024 = "DFACT BETWEEN '2024-01-01' AND '2024-12-31'";

} // namespace

TEST_F(ListHaTest, PaymentModeSupplierAndCreditNoteFiltersTotalWhatTheDatabaseSums) {
    struct Case {
        int paymentMode;
        qint64 idFour;
        QStringList numbers;
        const char* total;
        const char* where; // the same documents, for the database's own sum
    } cases[] = {
        {-1, -1, {"000001", "000002", "000003", "000004", "000005", "000007"}, "1 592.45", "1 = 1"},
        {0, -1, {"000001"}, "155.65", "MP = 0"},
        {1, -1, {"000002", "000007"}, "211.10", "MP = 1"},
        {2, -1, {"000003"}, "-59.50", "MP = 2"},
        {3, -1, {"000004"}, "95.20", "MP = 3"},
        {4, -1, {"000005"}, "1 190.00", "MP = 4"},
        // credit notes by the sign of their amount, whatever their flag or mode
        {5, -1, {"000003", "000007"}, "-71.40", "MTHT < 0"},
        {7, -1, {"000003", "000007"}, "-71.40", "MTHT < 0"},
        {-1, 700, {"000001", "000003"}, "96.15", "ID_FOUR = 700"},
        {1, 701, {"000002", "000007"}, "211.10", "ID_FOUR = 701 AND MP = 1"},
        {0, 701, {}, "0.00", "1 = 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("mode %1 supplier %2").arg(c.paymentMode).arg(c.idFour).toStdString());
        TfrmRptListHa rpt;
        rpt.PaymentMode = c.paymentMode;
        rpt.IdFour = c.idFour;
        const report::ReportPages pages = run(rpt);
        EXPECT_EQ(haTexts(pages, "dbNOFACT"), c.numbers);
        EXPECT_EQ(haText(pages, "totTOT"), QLatin1String(c.total));
        const Money sum = sqlMoney(QStringLiteral("SELECT COALESCE(SUM(MTHT + MTTVA + MT_TH + MTTMB - MTREMISE), 0) "
                                                  "FROM FENT_H WHERE %1 AND %2")
                                       .arg(QLatin1String(kYear2024), QLatin1String(c.where)));
        EXPECT_EQ(rpt.Total(QStringLiteral("TOT")), sum);
        EXPECT_TRUE(haTexts(pages, "sdNUM").isEmpty());
    }

    // One document's line in full, and the heading of the whole year.
    TfrmRptListHa rpt;
    rpt.IdFour = 702;
    const report::ReportPages pages = run(rpt);
    EXPECT_EQ(
        haTexts(pages, "dbNOFACT") + haTexts(pages, "dbDFACT") + haTexts(pages, "dbNOM") + haTexts(pages, "dbTOT"),
        QStringList({"000004", "20/03/2024", "O'NEIL & FILS", "95.20"}));
    EXPECT_EQ(haText(pages, "lStatut"), QStringLiteral("SARL NARDEX TEST"));
    EXPECT_EQ(haText(pages, "lTitle"), QStringLiteral("Listing des Achats"));
    EXPECT_EQ(haText(pages, "lPeriode"), QStringLiteral("Période du 01/01/2024  au 31/12/2024"));
    EXPECT_EQ(
        haTexts(pages, "lblNOFACT") + haTexts(pages, "lblDFACT") + haTexts(pages, "lblNOM") + haTexts(pages, "lblTOT"),
        QStringList({"No Facture", "Date ", "Fournisseur", "Total TTC"}));
    EXPECT_EQ(haText(pages, "lTotal"), QStringLiteral("Total : "));
    EXPECT_FALSE(allBold(pages, "dbNOFACT"));
}

TEST_F(ListHaTest, WithDetailEachBoldDocumentIsFollowedByItsArticleLinesOnly) {
    TfrmRptListHa rpt;
    rpt.DateD = QDate(2024, 1, 1);
    rpt.DateF = QDate(2024, 3, 31);
    rpt.PeriodText = QStringLiteral("Mois de Mars 2024");
    rpt.WithDetail = true;
    const report::ReportPages pages = run(rpt);
    EXPECT_EQ(haText(pages, "lPeriode"), QStringLiteral("Mois de Mars 2024"));
    EXPECT_EQ(haTexts(pages, "dbNOFACT"), QStringList({"000001", "000002", "000003", "000004"}));
    EXPECT_TRUE(allBold(pages, "dbNOFACT"));
    EXPECT_TRUE(allBold(pages, "dbTOT"));
    // the text and sub-total lines stay out: 000004 has none to print
    EXPECT_EQ(haTexts(pages, "sdNUM"), QStringList({"1", "3", "1", "2", "1"}));
    EXPECT_EQ(haTexts(pages, "sdDESIG"), QStringList({"FARINE", "SUCRE", "HUILE", "FARINE", "SUCRE"}));
    EXPECT_EQ(haTexts(pages, "sdQTE"), QStringList({"3.00", "4.00", "10.00", "3.00", "-2.00"}));
    EXPECT_EQ(haTexts(pages, "sdP_UNIT"), QStringList({"10.01", "25.00", "20.00", "3.35", "25.00"}));
    EXPECT_EQ(haTexts(pages, "sdREMISE"), QStringList({"0.00", "0.00", "10.00", "10.00", "0.00"}));
    EXPECT_EQ(haTexts(pages, "sdTVA"), QStringList({"17.00", "19.00", "19.00", "0.00", "19.00"}));
    // each line after its discount, before its VAT, as the purchase counts it: 3 x 10.005 cut
    // to the cent (the 130.01 of its header), 10 x 20.00 less 10 %, 3 x (3.35 less 10 % = 3.01)
    EXPECT_EQ(haTexts(pages, "sdTOTAL"), QStringList({"30.01", "100.00", "180.00", "9.03", "-50.00"}));
    EXPECT_EQ(qint64(haTexts(pages, "sdNUM").size()),
              scalar(QStringLiteral("SELECT COUNT(*) FROM FDET_H D JOIN FENT_H A ON A.ID_FACT = D.ID_FACT "
                                    "WHERE D.CTL = '1' AND A.DFACT BETWEEN '2024-01-01' AND '2024-03-31'")));
    // the lines add nothing to the documents' total
    EXPECT_EQ(haText(pages, "totTOT"), QStringLiteral("414.35"));

    // Each document's lines come right under it, the next document after them.
    const report::Page& page = pages.pages.front();
    const auto docs = page.allNamed(QStringLiteral("dbNOFACT"));
    const auto lines = page.allNamed(QStringLiteral("sdNUM"));
    ASSERT_EQ(docs.size(), 4u);
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_LT(docs[0]->rect.top(), lines[0]->rect.top());
    EXPECT_LT(lines[1]->rect.top(), docs[1]->rect.top());
    EXPECT_LT(docs[1]->rect.top(), lines[2]->rect.top());
    EXPECT_LT(lines[4]->rect.top(), docs[3]->rect.top());
    // Printing again from the preview gives the same pages.
    EXPECT_EQ(rpt.Pages().allTexts(), pages.allTexts());
}

TEST_F(ListHaTest, LineAmountsAreTheInvoicesAndKeepTheVatToFourDecimals) {
    struct Case {
        const char *qte, *pu, *remise, *tva, *ht, *vat, *total;
    } cases[] = {
        {"3", "10.005", "0", "17", "30.01", "5.1017", "35.1117"}, // 30.015 cut, not rounded
        // the net price cut first, as the purchase invoice counts it: 3.01 x 3
        // (the exact product, 9.045, would give 9.04)
        {"3", "3.35", "10", "0", "9.03", "0", "9.03"},
        {"1", "12.349", "0", "19", "12.34", "2.3446", "14.6846"},
        {"-2", "25", "0", "19", "-50", "-9.5", "-59.5"}, // a credit note's line
        {"10", "20", "10", "19", "180", "34.2", "214.2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 x %2").arg(QLatin1String(c.qte), QLatin1String(c.pu)).toStdString());
        const PurchaseLineAmounts a =
            PurchaseLineAmountsOf(Money::fromString(QLatin1String(c.qte)), Money::fromString(QLatin1String(c.pu)),
                                  Money::fromString(QLatin1String(c.remise)), Money::fromString(QLatin1String(c.tva)));
        EXPECT_EQ(a.ht, Money::fromString(QLatin1String(c.ht)));
        EXPECT_EQ(a.vat, Money::fromString(QLatin1String(c.vat)));
        EXPECT_EQ(a.total, Money::fromString(QLatin1String(c.total)));
    }
}

TEST_F(ListHaTest, DetailedListingPrintsLinesStoredSubTotalsAndTheirSumAsGrandTotal) {
    TfrmrptListHaDet rpt;
    const report::ReportPages pages = run(rpt);
    EXPECT_EQ(haText(pages, "lTitle"), QStringLiteral("Listing des Achats"));
    EXPECT_EQ(haText(pages, "lPeriode"), QStringLiteral("Période du 01/01/2024  au 31/12/2024"));
    EXPECT_EQ(haTexts(pages, "gNOFACT"), QStringList({"000001", "000002", "000003", "000004", "000005", "000007"}));
    EXPECT_EQ(haTexts(pages, "gDFACT").first(), QStringLiteral("15/01/2024"));
    EXPECT_EQ(haTexts(pages, "gFOUR"),
              QStringList({"700 - ETS ALPHA", "701 - SARL BETA", "700 - ETS ALPHA", "702 - O'NEIL & FILS",
                           "701 - SARL BETA", "701 - SARL BETA"}));
    // the mark follows the credit-note flag: 000007's negative amount has none
    EXPECT_EQ(haTexts(pages, "lAvoir"), QStringList({"Avoir"}));
    EXPECT_EQ(haTexts(pages, "lblDESIG").size(), 6); // the titles head each document
    EXPECT_EQ(haTexts(pages, "lblDESIG").first(), QStringLiteral("Désignation"));
    // The lines, then what takes them to each header's sub-total: 000001's
    // stamp duty; 000002's discount (these hand-made headers do not hold what
    // their lines give: the rows still add up to them); 000004 and 000007 have
    // no article line, and 000005's header leaves out its second line.
    EXPECT_EQ(haTexts(pages, "dbDESIG"),
              QStringList({"FARINE", "SUCRE", "Droit de timbre", "HUILE", "FARINE", "Remise", "SUCRE",
                           "Ecart avec le total", "FARINE", "SUCRE", "Ecart avec le total", "Ecart avec le total"}));
    QStringList quantities = haTexts(pages, "dbQTE");
    quantities.removeAll(QString());
    EXPECT_EQ(quantities, QStringList({"3.00", "4.00", "10.00", "3.00", "-2.00", "1.50", "1.00"}));
    EXPECT_EQ(haTexts(pages, "dbTOTAL"),
              QStringList({"35.11", "119.00", "1.54", "214.20", "9.03", "-5.23", "-59.50", "95.20", "1 190.00", "14.68",
                           "-14.68", "-11.90"}));
    // the headers' totals without the oil tax: 000002 is 223.00 in the plain listing
    EXPECT_EQ(haTexts(pages, "gtotTOTAL"), QStringList({"155.65", "218.00", "-59.50", "95.20", "1 190.00", "-11.90"}));
    EXPECT_EQ(haTexts(pages, "lGroupTotal").first(), QStringLiteral("Sous-Total : "));
    EXPECT_EQ(haText(pages, "lTotal"), QStringLiteral("Total Général : "));
    // the grand total adds the sub-totals printed above it, 000007 without
    // lines included: the sum of every row printed
    EXPECT_EQ(haText(pages, "totTOTAL"), QStringLiteral("1 587.45"));
    Money subTotals;
    for (const QString& t : haTexts(pages, "gtotTOTAL")) subTotals += amountOf(t);
    EXPECT_EQ(subTotals,
              sqlMoney(QStringLiteral("SELECT SUM(MTHT - MTREMISE + MTTVA + MTTMB) FROM FENT_H WHERE %1")
                           .arg(QLatin1String(kYear2024))));
    EXPECT_EQ(rpt.GrandTotal(), subTotals);
    EXPECT_EQ(haText(pages, "totTOTAL"), FormatCurrency(subTotals).trimmed());
    EXPECT_EQ(rpt.Pages().allTexts(), pages.allTexts());
    EXPECT_EQ(rpt.Computations(), 1);

    // One supplier; quantities as whole numbers when the dossier prints them so.
    WC().PrintIntegerQty = true;
    TfrmrptListHaDet one;
    one.IdFour = 701;
    one.DateD = QDate(2024, 4, 1);
    const report::ReportPages p = run(one);
    EXPECT_EQ(haTexts(p, "gNOFACT"), QStringList({"000005", "000007"}));
    QStringList wholes = haTexts(p, "dbQTE");
    wholes.removeAll(QString());
    EXPECT_EQ(wholes, QStringList({"1", "1"}));
    EXPECT_EQ(haText(p, "lPeriode"), QStringLiteral("Période du 01/04/2024  au 31/12/2024"));
    EXPECT_EQ(haText(p, "totTOTAL"), QStringLiteral("1 178.10")); // 1 190.00 - 11.90
}

// Purchases whose headers hold what their totals give their lines (as the
// purchase editor stores them): each line prints what it adds to its
// document, so a document's lines add up to its "Sous-Total".
TEST_F(ListHaTest, TheDetailedListingsLinesAddUpToTheirSubTotals) {
    struct Doc {
        qint64 id;
        const char *no, *qte, *pu, *remise;
        const char* total;
    } docs[] = {
        // 10.5 x 82.50 less 2 %: 80.85 x 10.5 = 848.925, 848.92 on the line and in the header
        {21, "000021", "10.5", "82.50", "2", "848.92"},
        // 3 x 3.35 less 10 %: 3.01 x 3
        {22, "000022", "3", "3.35", "10", "9.03"},
    };
    for (const Doc& d : docs) {
        TotalsInput in;
        in.strategy = LineTableTotals(QStringLiteral("FDET_H"));
        in.lines = {{Money::fromString(QLatin1String(d.qte)), Money::fromString(QLatin1String(d.pu)),
                     Money::fromString(QLatin1String(d.remise)), Money(), Money()}};
        in.paymentMode = 2;
        const DocTotalsValue t = DocTotals(in);
        ASSERT_EQ(t.totalToPay(), Money::fromString(QLatin1String(d.total))) << d.no;
        const QByteArray ht = t.amountHT.toString(2).toLatin1(), rem = t.discount.toString(2).toLatin1();
        purchase(d.id, d.no, {2024, 6, 1}, 700, 2, 1, ht.constData(), "0", "0", rem.constData(), "0");
        line(d.id, 1, 1, d.qte, d.pu, d.remise, "0");
    }
    TfrmrptListHaDet rpt;
    rpt.DateD = QDate(2024, 6, 1);
    rpt.DateF = QDate(2024, 6, 30);
    const report::ReportPages pages = run(rpt);
    EXPECT_EQ(haTexts(pages, "gNOFACT"), QStringList({"000021", "000022"}));
    EXPECT_EQ(haTexts(pages, "dbTOTAL"), QStringList({"848.92", "9.03"}));
    EXPECT_EQ(haTexts(pages, "gtotTOTAL"), haTexts(pages, "dbTOTAL"));
}

TEST_F(ListHaTest, TablesOutsideThePurchaseTablesAreRefusedBeforeAnyPage) {
    struct Case {
        const char *header, *detail, *message;
    } refused[] = {
        {"FCL", "FDET_H", "Table inconnue : FCL"},
        {"FENT_H A; DELETE FROM FFR", "FDET_H", "Table inconnue : FENT_H A; DELETE FROM FFR"},
        {"FENT_H", "FDET", "Table inconnue : FDET"},
        {"FENT_H", "FDET_AF_FR", "Table inconnue : FDET_AF_FR"}, // not the lines of that header
        {"", "RDB$RELATIONS", "Table inconnue : RDB$RELATIONS"},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.header);
        MsgBoxScript boxes;
        TfrmRptListHa rpt;
        rpt.HeaderTable = QLatin1String(c.header);
        rpt.DetailTable = QLatin1String(c.detail);
        rpt.WithDetail = true;
        EXPECT_FALSE(RunListingHeadless(rpt).has_value());
        EXPECT_EQ(boxes.texts(), QStringList({QString::fromLatin1(c.message)}));
        EXPECT_EQ(rpt.Computations(), 0);
    }
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM FFR")), 3);

    // Without a header table and without a caller's rows: an empty listing.
    TfrmRptListHa empty;
    empty.HeaderTable.clear();
    const report::ReportPages pages = run(empty);
    EXPECT_TRUE(haTexts(pages, "dbNOFACT").isEmpty());
    EXPECT_EQ(haText(pages, "totTOT"), QStringLiteral("0.00"));
}

TEST_F(ListHaTest, CommandLinePrintsBothListingsWithOrWithoutFields) {
    QTemporaryDir dir;
    report::ReportPages written;
    QString msg;

    const QString all = dir.filePath(QStringLiteral("ha.pdf"));
    ASSERT_EQ(RunPdfCommand({QStringLiteral("TfrmRptListHa"), QStringLiteral("0"), all}, &msg, &written), 0)
        << msg.toStdString();
    EXPECT_EQ(haTexts(written, "dbNOFACT").size(), 6);
    EXPECT_EQ(haText(written, "totTOT"), QStringLiteral("1 592.45"));
    EXPECT_TRUE(PdfText(all).contains(QStringLiteral("Listing des Achats")));

    const QString some = dir.filePath(QStringLiteral("avoirs.pdf"));
    ASSERT_EQ(
        RunPdfCommand({QStringLiteral("TfrmRptListHa"), QStringLiteral("0"), some, QStringLiteral("PaymentMode=5"),
                       QStringLiteral("IdFour=700"), QStringLiteral("WithDetail=1"),
                       QStringLiteral("HeaderTable=fent_h"), QStringLiteral("DateD=01/03/2024"),
                       QStringLiteral("DateF=2024-03-31"), QStringLiteral("Title=Avoirs fournisseurs")},
                      &msg, &written),
        0)
        << msg.toStdString();
    EXPECT_EQ(haTexts(written, "dbNOFACT"), QStringList({"000003"}));
    EXPECT_EQ(haTexts(written, "sdDESIG"), QStringList({"SUCRE"}));
    EXPECT_EQ(haText(written, "lTitle"), QStringLiteral("Avoirs fournisseurs"));

    const QString det = dir.filePath(QStringLiteral("det.pdf"));
    ASSERT_EQ(RunPdfCommand({QStringLiteral("TfrmrptListHaDet"), QStringLiteral("0"), det, QStringLiteral("IdFour=")},
                            &msg, &written),
              0)
        << msg.toStdString();
    EXPECT_EQ(haText(written, "totTOTAL"), QStringLiteral("1 587.45"));
    EXPECT_TRUE(PdfText(det).contains(QStringLiteral("Sous-Total")));

    struct Refused {
        QStringList args;
        QString message;
    } refused[] = {
        {{"TfrmRptListHa", "0", "x.pdf", "HeaderTable=FCL"}, "Erreur : Table inconnue : FCL"},
        {{"TfrmRptListHa", "0", "x.pdf", "IdFour=abc"}, "Valeur incorrecte pour TfrmRptListHa, champ IdFour : abc"},
        {{"TfrmrptListHaDet", "0", "x.pdf", "IdFour=7 OR 1=1"},
         "Valeur incorrecte pour TfrmrptListHaDet, champ IdFour : 7 OR 1=1"},
    };
    for (const Refused& r : refused) {
        SCOPED_TRACE(r.args.join(' ').toStdString());
        QStringList args = r.args;
        args[2] = dir.filePath(args[2]);
        EXPECT_EQ(RunPdfCommand(args, &msg), 1);
        EXPECT_EQ(msg, r.message);
        EXPECT_FALSE(QFile::exists(args[2]));
    }
}

// ------------------------------------------------------------ the lists' listing

namespace {

using doclisttest::DocListTest;

class ListHaCallerTest : public DocListTest {
protected:
    void SetUp() override {
        DocListTest::SetUp();
        SetLocaleFormats();
        rows::Supplier(conn(), 51, QStringLiteral("ABC FOURNITURES"));
        rows::Supplier(conn(), 52, QStringLiteral("XYZ SARL"));
        RegisterReportsListings();
    }
    void header(const QString& table, qint64 id, const char* no, int four, int mp, const char* ht, const char* th) {
        rows::Header(conn(), table, id, QLatin1String(no), monthStart(),
                     {{QStringLiteral("ID_FOUR"), four},
                      {QStringLiteral("MP"), mp},
                      {QStringLiteral("AVOIR"), 1},
                      {QStringLiteral("MTHT"), QLatin1String(ht)},
                      {QStringLiteral("MTTVA"), 0},
                      {QStringLiteral("MT_TH"), QLatin1String(th)},
                      {QStringLiteral("MTREMISE"), 0},
                      {QStringLiteral("MTTMB"), 0}});
    }
    // The listing the list's command prints, with the pages it gives.
    struct Printed {
        QString className, title;
        bool caller = false;
        report::ReportPages pages;
    };
    static Printed print(TfrmDocList& w) {
        Printed p;
        SetLayoutRunner([&p](TRptLayout& layout, QWidget*) {
            p.className = QString::fromLatin1(layout.metaObject()->className());
            if (auto* l = qobject_cast<TfrmRptListHa*>(&layout)) p.caller = l->HasCallerQuery();
            p.pages = layout.Pages();
        });
        w.btnPrint->click();
        SetLayoutRunner(nullptr);
        return p;
    }
    static QStringList listed(TfrmDocList& w, const char* field) {
        w.List->model()->fetchAll();
        QStringList r;
        for (int i = 0; i < w.List->rowCount(); ++i)
            r << w.List->value(i, QString::fromLatin1(field)).toString().trimmed();
        return r;
    }
};

} // namespace

TEST_F(ListHaCallerTest, ThePurchaseListPrintsTheRowsItListsInItsOrder) {
    header(QStringLiteral("FENT_H"), 1, "000001", 51, 0, "100", "0");
    header(QStringLiteral("FENT_H"), 2, "000002", 52, 2, "200", "0");
    header(QStringLiteral("FENT_H"), 3, "000003", 51, 2, "300", "7"); // the oil tax is in the total
    header(QStringLiteral("FENT_H"), 4, "000004", 52, 1, "50", "0");
    TfrmListHa w;
    show(w);
    ASSERT_NE(w.mnPrintListing, nullptr);
    EXPECT_TRUE(w.mnPrintListing->isEnabled());
    EXPECT_TRUE(w.btnPrint->isEnabled());

    // The whole month, in the list's order (highest number first).
    Printed p = print(w);
    EXPECT_EQ(p.className, QStringLiteral("TfrmRptListHa"));
    EXPECT_TRUE(p.caller);
    EXPECT_EQ(haTexts(p.pages, "dbNOFACT"), listed(w, "NOFACT"));
    EXPECT_EQ(haTexts(p.pages, "dbNOFACT"), QStringList({"000004", "000003", "000002", "000001"}));
    EXPECT_EQ(haTexts(p.pages, "dbNOM"), QStringList({"XYZ SARL", "ABC FOURNITURES", "XYZ SARL", "ABC FOURNITURES"}));
    EXPECT_EQ(haText(p.pages, "totTOT"), QStringLiteral("657.00"));
    EXPECT_EQ(haText(p.pages, "lTitle"), QStringLiteral("Listing des Achats"));
    EXPECT_EQ(haText(p.pages, "lPeriode"),
              QStringLiteral("Période du ") + FormatDate(w.ListFilter.DateD) + QStringLiteral("  au ") +
                  FormatDate(w.ListFilter.DateF));

    // A payment mode chosen in the filter, the supplier's first letters typed
    // into the grid and a sort: the listing binds the same values.
    auto modal = ModalScript({[](QDialog* d) {
        static_cast<TfrmFilterFact*>(d)->MPIndex = 2;
        return 1;
    }});
    w.btnFilterClick();
    w.TypePartyName(QLatin1Char('A'));
    w.SortBy(QStringLiteral("TOT"));
    ASSERT_EQ(listed(w, "NOFACT"), QStringList({"000003"}));
    p = print(w);
    EXPECT_EQ(haTexts(p.pages, "dbNOFACT"), QStringList({"000003"}));
    EXPECT_EQ(haText(p.pages, "totTOT"), QStringLiteral("307.00"));
    EXPECT_EQ(p.pages.count(), 1);

    w.TypePartyName(QChar());
    ASSERT_EQ(listed(w, "NOFACT"), QStringList({"000002", "000003"}));
    p = print(w);
    EXPECT_EQ(haTexts(p.pages, "dbNOFACT"), QStringList({"000002", "000003"}));
    EXPECT_EQ(amountOf(haText(p.pages, "totTOT")),
              haSqlMoney(conn(),
                         QStringLiteral("SELECT SUM(MTHT + MTTVA + MT_TH + MTTMB - MTREMISE) FROM "
                                        "FENT_H WHERE MP = 2")));
}

TEST_F(ListHaCallerTest, TheSupplierCreditNoteListPrintsItsNotes) {
    EnsureTables(conn(), CreditNoteSide::Supplier);
    header(QStringLiteral("FENT_AF_FR"), 1, "00001", 51, 0, "120", "0");
    header(QStringLiteral("FENT_AF_FR"), 2, "00002", 52, 1, "80.50", "0");
    TfrmListFact_Avoir_F_FR w;
    show(w);
    EXPECT_TRUE(w.btnPrint->isEnabled());
    const Printed p = print(w);
    EXPECT_TRUE(p.caller);
    EXPECT_EQ(haTexts(p.pages, "dbNOFACT"), listed(w, "NOFACT"));
    EXPECT_EQ(haTexts(p.pages, "dbNOFACT").size(), 2);
    EXPECT_EQ(haText(p.pages, "totTOT"), QStringLiteral("200.50"));
}

// Purchases stored as the purchase editor stores them, with a discount of the
// header and a stamp duty: each document's rows (its lines, then its
// "Remise" and "Droit de timbre") add up to the sub-total printed under them,
// and a rate's VAT cut once prints as its lines' VAT to the cent.
TEST_F(ListHaTest, TheDetailedListingsRowsAddUpToEachSubTotalWithTheDiscountAndStampAsRows) {
    struct Line {
        const char *qte, *pu, *remise, *tva;
    };
    struct Doc {
        qint64 id;
        const char *no, *remise, *stamp;
        std::vector<Line> lines;
        QStringList rows; // DESIG and TOTAL of each row as printed
        const char* subTotal;
    } docs[] = {
        // 200.00 + 38.00 and 10.05 + 0.90 less 5 %: the discount 10.50 and the
        // VAT it saves (1.90 + 0.05) under "Remise", then the stamp duty
        {31,
         "000031",
         "5",
         "2.47",
         {{"10", "20", "0", "19"}, {"3", "3.35", "0", "9"}},
         {"FARINE", "238.00", "SUCRE", "10.95", "Remise", "-12.45", "Droit de timbre", "2.47"},
         "238.97"},
        // two lines of 0.05 at 19 %: the rate's VAT, 0.01, on its last line
        {32,
         "000032",
         "0",
         "0",
         {{"1", "0.05", "0", "19"}, {"1", "0.05", "0", "19"}},
         {"FARINE", "0.05", "SUCRE", "0.06"},
         "0.11"},
    };
    for (const Doc& d : docs) {
        TotalsInput in;
        in.strategy = LineTableTotals(QStringLiteral("FDET_H"));
        for (const Line& l : d.lines)
            in.lines.push_back({Money::fromString(QLatin1String(l.qte)), Money::fromString(QLatin1String(l.pu)),
                                Money::fromString(QLatin1String(l.remise)), Money::fromString(QLatin1String(l.tva)),
                                Money()});
        in.discount = Money::fromString(QLatin1String(d.remise));
        in.paymentMode = 2;
        const DocTotalsValue t = DocTotals(in);
        const QByteArray ht = t.amountHT.toString(2).toLatin1(), tva = t.amountTVA.toString(2).toLatin1(),
                         rem = t.discount.toString(2).toLatin1();
        purchase(d.id, d.no, {2024, 7, 1}, 700, 0, 1, ht.constData(), tva.constData(), "0", rem.constData(), d.stamp);
        exec(QStringLiteral("UPDATE FENT_H SET REMISE = %1 WHERE ID_FACT = %2").arg(QLatin1String(d.remise)).arg(d.id));
        for (int num = 1; const Line& l : d.lines) {
            line(d.id, num, num, l.qte, l.pu, l.remise, l.tva);
            ++num;
        }
    }
    TfrmrptListHaDet rpt;
    rpt.DateD = QDate(2024, 7, 1);
    rpt.DateF = QDate(2024, 7, 31);
    const report::ReportPages pages = run(rpt);
    // the rows of each document in print order, and its sub-total
    std::vector<QStringList> rows(1);
    QStringList subTotals;
    for (const report::Page& p : pages.pages)
        for (const report::Item* i : p.textsInReadingOrder()) {
            if (i->name == QLatin1String("dbDESIG") || i->name == QLatin1String("dbTOTAL")) rows.back() << i->text;
            if (i->name == QLatin1String("gtotTOTAL")) {
                subTotals << i->text;
                rows.emplace_back();
            }
        }
    ASSERT_EQ(subTotals.size(), 2);
    Money all;
    for (size_t k = 0; k < 2; ++k) {
        const Doc& d = docs[k];
        SCOPED_TRACE(d.no);
        EXPECT_EQ(rows[k], d.rows);
        EXPECT_EQ(subTotals[int(k)], QLatin1String(d.subTotal));
        Money sum;
        for (int i = 1; i < rows[k].size(); i += 2) sum += amountOf(rows[k][i]);
        EXPECT_EQ(FormatCurrency(sum).trimmed(), subTotals[int(k)]);
        all += sum;
    }
    EXPECT_EQ(haText(pages, "totTOTAL"), FormatCurrency(all).trimmed());
    // the unit columns are blank on the discount and stamp rows
    QStringList quantities = haTexts(pages, "dbQTE");
    quantities.removeAll(QString());
    EXPECT_EQ(quantities, QStringList({"10.00", "3.00", "1.00", "1.00"}));
}
