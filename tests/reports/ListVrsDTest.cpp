// The payment listing of one party on a small dossier whose figures are worked
// out by hand: numbers that skip the rows not printed, the manual-only choice,
// the headings of each side, totals against SQL, the command line.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include "core/UDossier.h"
#include "core/WorkingContext.h"
#include "platform/Format.h"
#include "printing/RptLayout.h"
#include "report/PageModel.h"
#include "reports/Register.h"
#include "reports/URptListVrsD.h"
#include "support/ListingRun.h"
#include "support/PdfFiles.h"
#include "support/SessionFixture.h"
#include "support/TestEnv.h"

namespace {

// Gathers the texts page by page, in the order allNamed gives within a page, so one list covers
// the whole run and its size tells how often an item was printed. An item that never appears gives
// an empty list.
QStringList textsOf(const report::ReportPages& pages, const char* name) {
    QStringList l;
    for (const report::Page& p : pages.pages)
        for (const report::Item* i : p.allNamed(QString::fromLatin1(name))) l << i->text;
    return l;
}

// The first match stands for the whole run. The marker "<absent>" tells an item that was not
// printed at all from one printed with an empty text.
QString textOf(const report::ReportPages& pages, const char* name) {
    const QStringList l = textsOf(pages, name);
    return l.isEmpty() ? QStringLiteral("<absent>") : l.first();
}

// Each test starts from the same nine payments, seven in the customer table FVCR and two in the
// supplier table FVFR, and expects row numbers and totals worked out from them. run() drives the
// listing object directly, while the command line test reaches it by name through RunPdfCommand.
// Changing or adding a payment here shifts numbers and totals in several tests at once.
class ListVrsDTest : public SessionFixture {
protected:
    // This override replaces the fixture's own SetUp, which therefore has to be called by hand.
    // The formats are set because the expected texts hold day/month/year dates and amounts with a
    // blank between thousands.
    void SetUp() override {
        SessionFixture::SetUp();
        SetLocaleFormats();
        WorkingContext& wc = WC();
        // The command line run without any dates is expected to cover this year, from 01/01/2024
        // to 31/12/2024.
        wc.ExerciseYear = 2024;
        wc.CompanyStatut = QStringLiteral("SARL NARDEX TEST");
        exec("INSERT INTO FCL (ID_CLIENT, NOM) VALUES (500, 'SARL CLIENT UN')");
        exec("INSERT INTO FCL (ID_CLIENT, NOM) VALUES (501, 'EURL AUTRE')");
        exec("INSERT INTO FFR (ID_FOUR, NOM) VALUES (700, 'ETS FOURNISSEUR')");
        // customer 500, in the order the listing prints them: two on 5 February
        // (the generated one first, by its time), one of 0, one negative, and
        // one of the year before
        payment("FVCR", 1, 500, "2024-01-10", "09:00", "1500", "", "Acompte janvier");
        payment("FVCR", 2, 500, "2024-02-05", "10:00", "0", "", "Versement annulé");
        // Id 3 is earlier in the day than id 2, so an order by id instead of time would give this
        // row number 3 and the row of 0 number 2. Its filled document id is what keeps it out of
        // the manual-only listing.
        payment("FVCR", 3, 500, "2024-02-05", "08:00", "2350.50", "F000012", "Facture 12");
        payment("FVCR", 4, 500, "2024-03-20", "11:00", "-200", "", "Remboursement");
        // Dated on the last day of the period, so it also checks that the end date is included;
        // the amount needs two thousands separators.
        payment("FVCR", 5, 500, "2024-12-31", "17:00", "1000000", "", "Gros versement");
        // One day before the period. If it slipped in, it would come first by date and push every
        // other number up by one.
        payment("FVCR", 6, 500, "2023-12-31", "17:00", "777", "", "Année passée");
        // Left out when the listing is asked for party 500, but present when no party is given:
        // there it takes number 4 and adds 999.99.
        payment("FVCR", 7, 501, "2024-03-01", "12:00", "999.99", "", "Autre client");
        payment("FVFR", 1, 700, "2024-04-02", "09:00", "5000", "", "Paiement avril");
        payment("FVFR", 2, 700, "2024-04-03", "09:00", "7500.25", "H000003", "Facture 3");
        openDataModule(true);
        RegisterReportsListings();
    }

    // Any table other than "FVCR" gets the supplier columns. The amount enters the SQL unquoted,
    // as a number literal with a decimal point, and an empty docId stands for a payment entered by
    // hand.
    void payment(const char* table, int id, int party, const char* date, const char* time, const char* amount,
                 const char* docId, const char* label) {
        const QString t = QString::fromLatin1(table);
        const bool c = t == QLatin1String("FVCR");
        const QString cols = c ? QStringLiteral("ID_VCR, ID_CLIENT, DATE_VCR, TIME_VCR")
                               : QStringLiteral("ID_VFR, ID_FOUR, DATE_VFR, TIME_VFR");
        // All nine values go into one arg call, which fills the places in a single pass, so a
        // percent sign inside a value is not taken for another place.
        exec(QStringLiteral("INSERT INTO %1 (%2, MONTANT, ID, LIBELLE, CHQ) VALUES (%3, %4, '%5', '%6', %7, '%8', "
                            "'%9', 0)")
                 .arg(t, cols, QString::number(id), QString::number(party), QString::fromLatin1(date),
                      QString::fromLatin1(time), QString::fromLatin1(amount), QString::fromLatin1(docId),
                      QString::fromUtf8(label)));
    }

    // A googletest ASSERT cannot be used in a function that returns a value, so a refused run is
    // recorded with EXPECT and the caller receives an empty ReportPages, on which its own checks
    // then fail.
    report::ReportPages run(const ListVrsDCriteria& c) {
        TfrmRptListVrsD rpt;
        rpt.SetCriteria(c);
        auto pages = RunListingHeadless(rpt);
        EXPECT_TRUE(pages.has_value());
        return pages.value_or(report::ReportPages());
    }

    // The text is appended right after FROM, so it must begin with the table name. In SQL a SUM
    // over no rows is NULL, not 0, so each condition passed here matches at least one payment.
    Money sqlSum(const QString& where) {
        fb::Query q(conn(), QStringLiteral("SELECT SUM(MONTANT) FROM ") + where);
        q.Open();
        return q.FieldByIndex(0).AsDecimal();
    }
};

// Both dates are inclusive. Tests that need a narrower or reversed period change the returned
// copy.
ListVrsDCriteria customer500(bool manualOnly = false) {
    return {.side = QStringLiteral("C"),
            .idParty = 500,
            .partyName = QStringLiteral("SARL CLIENT UN"),
            .dateD = QDate(2024, 1, 1),
            .dateF = QDate(2024, 12, 31),
            .manualOnly = manualOnly};
}

} // namespace

TEST_F(ListVrsDTest, CustomerRowsKeepTheirNumbersWhenNotPrintedAndTheTotalSumsThePrintedRows) {
    // The four lists run in parallel: the same index in each describes one printed row.
    struct Case {
        const char* what;
        ListVrsDCriteria criteria;
        QStringList numbers, dates, labels, amounts;
        const char* total;
        QString sqlWhere; // the same rows, summed by the database
    } cases[] = {
        {"every payment of the year",
         customer500(),
         {"1", "2", "4", "5"},
         {"10/01/2024", "05/02/2024", "20/03/2024", "31/12/2024"},
         {"Acompte janvier", "Facture 12", "Remboursement", "Gros versement"},
         {"1 500.00", "2 350.50", "-200.00", "1 000 000.00"},
         "1 003 650.50",
         "FVCR WHERE ID_CLIENT = 500 AND DATE_VCR BETWEEN '2024-01-01' AND '2024-12-31'"},
        {"payments entered by hand only",
         customer500(true),
         {"1", "4", "5"},
         {"10/01/2024", "20/03/2024", "31/12/2024"},
         {"Acompte janvier", "Remboursement", "Gros versement"},
         {"1 500.00", "-200.00", "1 000 000.00"},
         "1 001 300.00",
         "FVCR WHERE ID_CLIENT = 500 AND DATE_VCR BETWEEN '2024-01-01' AND '2024-12-31' AND "
         "COALESCE(TRIM(ID), '') = ''"},
        {"February and March",
         [] {
             // The numbering restarts with the period: February and March hold 2350.50 (1), 0 (2)
             // and -200 (3), so 1 and 3 are printed and the total is 2150.50.
             ListVrsDCriteria c = customer500();
             c.dateD = QDate(2024, 2, 1);
             c.dateF = QDate(2024, 3, 31);
             return c;
         }(),
         {"1", "3"},
         {"05/02/2024", "20/03/2024"},
         {"Facture 12", "Remboursement"},
         {"2 350.50", "-200.00"},
         "2 150.50",
         "FVCR WHERE ID_CLIENT = 500 AND DATE_VCR BETWEEN '2024-02-01' AND '2024-03-31'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const report::ReportPages pages = run(c.criteria);
        // With a single page, the lists below are the rows of that page and the total is looked up
        // where it must be.
        ASSERT_EQ(pages.count(), 1);
        EXPECT_EQ(textsOf(pages, "dbNO"), c.numbers);
        EXPECT_EQ(textsOf(pages, "dbDATE_VRS"), c.dates);
        EXPECT_EQ(textsOf(pages, "dbLIBELLE"), c.labels);
        EXPECT_EQ(textsOf(pages, "dbMONTANT"), c.amounts);
        EXPECT_EQ(textOf(pages, "lTotal"), QStringLiteral("Total : "));
        EXPECT_EQ(textOf(pages, "totMONTANT"), QString::fromLatin1(c.total));
        // the rows of 0 add nothing: the database's sum of the same rows
        EXPECT_EQ(textOf(pages, "totMONTANT"), FormatCurrency(sqlSum(c.sqlWhere)));
    }
}

TEST_F(ListVrsDTest, HeadingsFollowTheSideAndTheParty) {
    const report::ReportPages c = run(customer500());
    EXPECT_EQ(textOf(c, "lStatut"), QStringLiteral("SARL NARDEX TEST"));
    EXPECT_EQ(textOf(c, "lTitle"), QStringLiteral("Listing des Versements Clients"));
    EXPECT_EQ(textOf(c, "lPeriode"), QStringLiteral("Période du 01/01/2024  au 31/12/2024"));
    EXPECT_EQ(textOf(c, "lSubTitle"), QStringLiteral("Versements de : SARL CLIENT UN"));
    // The lists are joined before comparing, so a heading that is missing or printed twice on the
    // page fails here. The two blanks after "Montant" are part of the expected text.
    EXPECT_EQ(textsOf(c, "lblNO") + textsOf(c, "lblDATE_VRS") + textsOf(c, "lblLIBELLE") + textsOf(c, "lblMONTANT"),
              QStringList({"No", "Date", "Observations", "Montant  "}));
    EXPECT_EQ(textOf(c, "lPage"), QStringLiteral("Page : 1"));

    // the supplier side reads FVFR: any side other than "C"
    for (const char* side : {"F", "X"}) {
        SCOPED_TRACE(side);
        const report::ReportPages f = run({.side = QString::fromLatin1(side),
                                           .idParty = 700,
                                           .partyName = QStringLiteral("ETS FOURNISSEUR"),
                                           .dateD = QDate(2024, 4, 1),
                                           .dateF = QDate(2024, 4, 30)});
        EXPECT_EQ(textOf(f, "lTitle"), QStringLiteral("Listing des Versements aux Fournisseurs"));
        EXPECT_EQ(textOf(f, "lSubTitle"), QStringLiteral("Versements à : ETS FOURNISSEUR"));
        EXPECT_EQ(textsOf(f, "dbMONTANT"), QStringList({"5 000.00", "7 500.25"}));
        // 5000 plus 7500.25, the two April payments of supplier 700.
        EXPECT_EQ(textOf(f, "totMONTANT"), QStringLiteral("12 500.25"));
    }

    // a party without payments: an empty page with its heading and a total of 0
    const report::ReportPages none = run({.idParty = 501,
                                          .partyName = QStringLiteral("EURL AUTRE"),
                                          .dateD = QDate(2024, 6, 1),
                                          .dateF = QDate(2024, 6, 30)});
    // Party 501 does have a payment, but on 1 March, outside June. No row is no reason to refuse:
    // one page still comes out.
    ASSERT_EQ(none.count(), 1);
    EXPECT_TRUE(textsOf(none, "dbNO").isEmpty());
    EXPECT_EQ(textOf(none, "totMONTANT"), QStringLiteral("0.00"));
}

TEST_F(ListVrsDTest, ReversedPeriodIsRefusedBeforeAnyPage) {
    // Has to exist before the listing runs, since it collects the message texts that are compared
    // below.
    MsgBoxScript boxes;
    TfrmRptListVrsD rpt;
    ListVrsDCriteria c = customer500();
    // The period now runs from 31/12/2024 to 01/01/2024.
    std::swap(c.dateD, c.dateF);
    rpt.SetCriteria(c);
    EXPECT_FALSE(RunListingHeadless(rpt).has_value());
    EXPECT_EQ(boxes.texts(), QStringList({"La date de début est postérieure à la date de fin !"}));
    // The refusal comes from the criteria alone, before the listing has computed anything.
    EXPECT_EQ(rpt.Computations(), 0);
}

TEST_F(ListVrsDTest, EveryOutputGivesTheSamePages) {
    TfrmRptListVrsD rpt;
    rpt.SetCriteria(customer500());
    // Pages() is asked twice on the same object: the second call must reuse the first result,
    // which the computation count of 1 proves.
    const report::ReportPages first = rpt.Pages();
    const report::ReportPages second = rpt.Pages();
    EXPECT_EQ(first.allTexts(), second.allTexts());
    EXPECT_EQ(rpt.Computations(), 1);
    // Five payments of customer 500 fall in 2024 and are read, the row of 0 among them; four are
    // printed.
    EXPECT_EQ(rpt.RowsRead(), 5);
    EXPECT_EQ(rpt.RowsPrinted(), 4);
}

TEST_F(ListVrsDTest, ManyRowsRunOverSeveralPagesWithTheHeadingOnEach) {
    // Ids 100 to 219 stay clear of the ids 1 to 7 already in FVCR. The date in May keeps the
    // 999.99 of March out of the listing.
    for (int i = 0; i < 120; ++i)
        exec(QStringLiteral("INSERT INTO FVCR (ID_VCR, ID_CLIENT, DATE_VCR, TIME_VCR, MONTANT, ID, LIBELLE) "
                            "VALUES (%1, 501, '2024-05-01', '08:00', 10, '', 'Ligne')")
                 .arg(100 + i));
    // No side is given, and the rows were put in FVCR, so the default side must be the customers.
    const report::ReportPages p = run({.idParty = 501,
                                       .partyName = QStringLiteral("EURL AUTRE"),
                                       .dateD = QDate(2024, 5, 1),
                                       .dateF = QDate(2024, 5, 31)});
    ASSERT_GE(p.count(), 2);
    for (const report::Page& page : p.pages) EXPECT_NE(page.findNamed(QStringLiteral("lTitle")), nullptr);
    const QStringList numbers = textsOf(p, "dbNO");
    ASSERT_EQ(numbers.size(), 120);
    // The numbering carries on across the page break instead of starting again at 1.
    EXPECT_EQ(numbers.last(), QStringLiteral("120"));
    // 120 rows of 10 make 1200. The one-element list also proves that the total is printed once,
    // not at the foot of each page.
    EXPECT_EQ(textsOf(p, "totMONTANT"), QStringList({"1 200.00"}));
    EXPECT_EQ(textsOf(p, "lPage").last(), QStringLiteral("Page : %1").arg(p.count()));
}

TEST_F(ListVrsDTest, CommandLinePrintsWithOrWithoutFieldsAndRefusesWhatItDoesNotKnow) {
    QTemporaryDir dir;
    // Receives the pages of a successful command, so row texts can be compared exactly; the PDF
    // file itself is only searched for a known phrase.
    report::ReportPages written;
    QString msg;

    // no field: every customer's payments of the whole open year
    const QString all = dir.filePath(QStringLiteral("all.pdf"));
    ASSERT_EQ(RunPdfCommand({QStringLiteral("TfrmRptListVrsD"), QStringLiteral("0"), all}, &msg, &written), 0)
        << msg.toStdString();
    EXPECT_TRUE(QFile::exists(all));
    // Customer 501's payment of 1 March falls between those of customer 500, so the order is 1500,
    // 2350.50, 0, 999.99, -200, 1000000. Number 3 is the row of 0, and the total is 1003650.50
    // plus 999.99.
    EXPECT_EQ(textsOf(written, "dbNO"), QStringList({"1", "2", "4", "5", "6"}));
    EXPECT_EQ(textOf(written, "totMONTANT"), QStringLiteral("1 004 650.49"));
    EXPECT_EQ(textOf(written, "lPeriode"), QStringLiteral("Période du 01/01/2024  au 31/12/2024"));
    // Without a party there is no name to show, so the subtitle item is not printed at all.
    EXPECT_EQ(textOf(written, "lSubTitle"), QStringLiteral("<absent>"));
    EXPECT_TRUE(PdfText(all).contains(QStringLiteral("Listing des Versements Clients")));

    // with fields: the same pages as the window's listing
    const QString one = dir.filePath(QStringLiteral("one.pdf"));
    // The fields also check what the command accepts: a lower-case side, a date as day/month/year
    // or year-month-day, and 1 for yes.
    ASSERT_EQ(RunPdfCommand({QStringLiteral("TfrmRptListVrsD"), QStringLiteral("0"), one, QStringLiteral("side=f"),
                             QStringLiteral("IdParty=700"), QStringLiteral("PartyName=ETS FOURNISSEUR"),
                             QStringLiteral("DateD=01/04/2024"), QStringLiteral("DateF=2024-04-30"),
                             QStringLiteral("ManualOnly=1")},
                            &msg, &written),
              0)
        << msg.toStdString();
    EXPECT_EQ(textOf(written, "lSubTitle"), QStringLiteral("Versements à : ETS FOURNISSEUR"));
    // ManualOnly removes the 7500.25, which carries the document id H000003.
    EXPECT_EQ(textsOf(written, "dbMONTANT"), QStringList({"5 000.00"}));
    EXPECT_TRUE(PdfText(one).contains(QStringLiteral("Paiement avril")));

    // Each entry has one thing wrong: the report name, a field name, a value, the order of the
    // dates or the identifier. The message must name the culprit as it was typed.
    struct Refused {
        QStringList args;
        QString message;
    } refused[] = {
        {{"TfrmRptInconnu", "0", "x.pdf"}, "État inconnu : TfrmRptInconnu"},
        {{"TfrmRptListVrsD", "0", "x.pdf", "Couleur=rouge"}, "Champ inconnu pour TfrmRptListVrsD : Couleur"},
        {{"TfrmRptListVrsD", "0", "x.pdf", "IdParty=abc"},
         "Valeur incorrecte pour TfrmRptListVrsD, champ IdParty : abc"},
        {{"TfrmRptListVrsD", "0", "x.pdf", "DateD=31/02/2024"},
         "Valeur incorrecte pour TfrmRptListVrsD, champ DateD : 31/02/2024"},
        {{"TfrmRptListVrsD", "0", "x.pdf", "DateD=31/12/2024", "DateF=01/01/2024"},
         "Erreur : La date de début est postérieure à la date de fin !"},
        {{"TfrmRptListVrsD", "0", "x.pdf", "ManualOnly=peut-être"},
         "Valeur incorrecte pour TfrmRptListVrsD, champ ManualOnly : peut-être"},
        {{"TfrmRptListVrsD", "5", "x.pdf"}, "L'état TfrmRptListVrsD ne prend pas d'identifiant."},
    };
    for (const Refused& r : refused) {
        SCOPED_TRACE(r.args.join(' ').toStdString());
        QStringList args = r.args;
        // The output path is moved into the temporary directory, so the check that no file was
        // written looks at the very path the command was given.
        args[2] = dir.filePath(args[2]);
        EXPECT_EQ(RunPdfCommand(args, &msg), 1);
        EXPECT_EQ(msg, r.message);
        EXPECT_FALSE(QFile::exists(args[2]));
    }
}
