// The till, payment, expense and recap listings on one small dossier whose
// figures are worked out by hand (the comments give the sums): texts, totals
// and groups of the page model, each total against an aggregate of the
// engine, reprints, the work tables per connection, and the command line.
#include <QApplication>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>
#include "core/UDM.h"
#include "core/UInfos.h"
#include "core/WorkingContext.h"
#include "fb/Query.h"
#include "money/Figures.h"
#include "platform/Format.h"
#include "printing/RptLayout.h"
#include "report/PageModel.h"
#include "reports/Register.h"
#include "reports/URptListVrs.h"
#include "reports/URptRecap_Caisse.h"
#include "reports/URptSJ.h"
#include "reports/URptSit_Caisse.h"
#include "reports/WorkTable.h"
#include "core/USchemaUpgrade.h"
#include "support/ListingRun.h"
#include "support/Rows.h"
#include "support/SessionFixture.h"
#include "support/TestEnv.h"

namespace tillrpt {

// Gathers the text of the items called name, page after page, in the order allNamed gives them. An
// item that was not printed leaves no entry, so a list can be shorter than the number of rows:
// three parties with two dates give two texts.
QStringList texts(const report::ReportPages& pages, const char* name) {
    QStringList l;
    for (const report::Page& p : pages.pages)
        for (const report::Item* i : p.allNamed(QString::fromLatin1(name))) l << i->text;
    return l;
}

// Gives the text when exactly one item bears the name. Otherwise it returns a marker such as "<0
// items>" or "<3 items>", so a comparison fails with the count in its message instead of reading
// an empty list. Use it for headings and totals, not for items repeated on several pages.
QString one(const report::ReportPages& pages, const char* name) {
    const QStringList l = texts(pages, name);
    return l.size() == 1 ? l.first() : QStringLiteral("<%1 items>").arg(l.size());
}

// Reads its words as UTF-8, so accented captions such as "Chèques" compare correctly. A Latin-1
// conversion would split each accent of this source into two characters.
QStringList L(std::initializer_list<const char*> l) {
    QStringList r;
    for (const char* s : l) r << QString::fromUtf8(s);
    return r;
}

// Looks among the top-level widgets for an information window that is on screen. A null result is
// how the tests of the stopped and the failed build see that the window has gone.
TfrmInfos* visibleInfoWindow() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* i = qobject_cast<TfrmInfos*>(w); i && i->isVisible()) return i;
    return nullptr;
}

// Every test starts from the same small dossier, dated 1 to 3 January 2024. The expected figures
// depend on all of its rows at once: changing one amount in SetUp shifts totals in many tests, so
// a test that needs another case adds its own rows.
class TillMoneyListings : public SessionFixture {
protected:
    void SetUp() override {
        SessionFixture::SetUp();
        SetLocaleFormats();
        WorkingContext& wc = WC();
        wc.ExerciseYear = 2024;
        wc.CompanyStatut = QStringLiteral("SARL NARDEX TEST");
        // Comes from freshly constructed settings. The opening balance test relies on these words
        // matching the company name "SARL DODAVIDUD" and not the name set just above.
        wc.TillNoOpeningWords = InstallationSettings().TillNoOpeningWords;
        fb::Connection& c = conn();
        // The old balance of 100 enters ALPHA's opening in the payment situation: 100 - 300 paid
        // on 1 January gives -200.00.
        rows::Client(c, 500, QStringLiteral("ALPHA"), {{QStringLiteral("OLDSOLDE"), QStringLiteral("100")}});
        rows::Client(c, 501, QStringLiteral("BETA"));
        rows::Client(c, 502, QStringLiteral("GAMMA"));
        rows::Supplier(c, 700, QStringLiteral("FOUR UN"));
        rows::Supplier(c, 701, QStringLiteral("FOUR DEUX"));
        // The till's stored opening. It is the 1 000.00 of the first row when the situation starts
        // on 1 January, and one test deletes it to see an opening of 0.
        exec("INSERT INTO SOLDE_CAISSE (ID_CAISSE, MT_SOLDE) VALUES (0, 1000)");
        // Customer payments: cash, a cheque, a refund, a payment written by an
        // invoice, a zero.
        vcr(1, 500, "2024-01-01", "09:00", "300", 0, "", "Vrs 1");
        vcr(2, 500, "2024-01-02", "10:00", "200", 1, "", "Chq 1");
        // A refund is a payment below zero. The till situation prints it as 50.00 among the
        // expenses, while the daily till takes it off the receipts of the day.
        vcr(3, 501, "2024-01-02", "11:00", "-50", 0, "", "Remb");
        // The reference F000001 ties this payment to invoice 000001 below. It is what the listing
        // of payments made by hand leaves out, and what puts the payment in another group of the
        // recap than the plain ones.
        vcr(4, 501, "2024-01-03", "09:00", "400", 0, "F000001", "Fact 1");
        // The zero tells the listings apart: the till situation prints a row for it, the payment
        // listing drops it, the turnover listing keeps it without an amount, and the payment
        // situation takes its date as ALPHA's last payment.
        vcr(5, 500, "2024-01-03", "10:00", "0", 0, "", "Zero");
        vfr(1, 700, "2024-01-02", "12:00", "150", 0, "Paie");
        vfr(2, 700, "2024-01-03", "12:00", "250", 1, "Chq four");
        // Money given back by a supplier. It prints as a receipt of 20.00 in the till situation
        // and brings the supplier cash down to 150 - 20 = 130.
        vfr(3, 701, "2024-01-03", "13:00", "-20", 0, "Retour");
        // The families are created in this order on purpose: the expense listing sorts them by id,
        // and LOYER is expected before CARBURANT, the reverse of the alphabet.
        famRent = famId("LOYER");
        famFuel = famId("CARBURANT");
        dep(1, famRent, "2024-01-02", "80", "Loyer janvier");
        dep(2, famFuel, "2024-01-03", "30", "Gasoil");
        dep(3, 9999, "2024-01-03", "-5", "Remboursement divers"); // its family is gone
        // Sales invoices: 400 (paid), 1200 on credit, one of text lines (MTHT 0, stamp 5).
        doc("FENT", 1, "000001", "2024-01-03", "ID_CLIENT", 501, "400", "0", "0", 0);
        // 1000 + 190 of tax + 10 of stamp make 1200. The last argument, 2, marks it as sold on
        // credit, so the recap puts it among the unpaid invoices.
        doc("FENT", 2, "000002", "2024-01-02", "ID_CLIENT", 500, "1000", "190", "10", 2);
        // With nothing before tax, this invoice is worth its stamp alone. The payment situation
        // counts the 5 (1200 + 5 + 50 = 1255), while the recap leaves the invoice out of its
        // turnover.
        doc("FENT", 3, "000003", "2024-01-02", "ID_CLIENT", 500, "0", "0", "5", 0);
        // This credit note has no payment row here. Until a test books one, the payment situation
        // ignores it, but the turnover listing already takes its 100 off.
        doc("FENT_AF", 1, "00001", "2024-01-03", "ID_CLIENT", 500, "-100", "0", "0", 0);
        // 300 + 57 = 357 owed to FOUR UN. With the next invoice of 100 on credit, the supplier
        // recap starts from 457.00.
        doc("FENT_H", 1, "000001", "2024-01-02", "ID_FOUR", 700, "300", "57", "0", 0);
        doc("FENT_H", 2, "000002", "2024-01-03", "ID_FOUR", 701, "100", "0", "0", 2);
        doc("FENT_AF_FR", 1, "00001", "2024-01-03", "ID_FOUR", 700, "50", "0", "0", 0);
        vendor(1, "DUPONT", "Jean");
        vendor(2, "MARTIN", "Ali");
        vendor(3, "ZORRO", "Z");
        // Tickets: DUPONT 50 (customer 500) and 99.90; MARTIN 20 and 10; ZORRO 30 and -30.
        ticket(1, "500", "2024-01-02", "10:15", 1, "0", "60", "10");
        ticket(2, "", "2024-01-02", "12:30", 1, "0", "99.90", "0");
        // Written after the 12:30 ticket though it was made earlier, at 12:00. The recap is
        // expected to keep the order written, DUPONT, DUPONT, MARTIN, which sorting by time would
        // change. Its 20 is a cheque, so it stays out of the till's cash.
        ticket(3, "", "2024-01-02", "12:00", 2, "20", "0", "0");
        ticket(4, "", "2024-01-03", "08:05", 2, "0", "10", "0");
        ticket(5, "", "2024-01-03", "09:00", 3, "0", "30", "0");
        // Cancels the ticket before it. ZORRO then has two tickets and a total of 0, which tests
        // both the vendor left out of the recap and the hour of the histogram that has a count but
        // no bar.
        ticket(6, "", "2024-01-03", "09:30", 3, "0", "-30", "0");
        // The net takings recorded for the day. With the 700 of the next row they give the 1
        // 200.00 that the sales recap compares with its own computed figure.
        exec("INSERT INTO NET_R (DATE_NET, MT_NET) VALUES ('2024-01-02', 500)");
        exec("INSERT INTO NET_R (DATE_NET, MT_NET) VALUES ('2024-01-03', 700)");
        openDataModule(true);
        // The command line test at the end finds the listings by class name, so they must be
        // registered before it runs.
        RegisterReportsListings();
    }

    // Writes one customer payment. The amount goes in as text, so decimals do not pass through a
    // double on this side. CHQ is 1 for a cheque and 0 for cash, and an empty docId means a
    // payment made by hand, tied to no document.
    void vcr(int id, int party, const char* d, const char* t, const char* amount, int chq, const char* docId,
             const char* label) {
        rows::Insert(conn(), QStringLiteral("FVCR"),
                     {{QStringLiteral("ID_VCR"), id},
                      {QStringLiteral("ID_CLIENT"), party},
                      {QStringLiteral("DATE_VCR"), QDate::fromString(QLatin1String(d), Qt::ISODate)},
                      {QStringLiteral("TIME_VCR"), QTime::fromString(QLatin1String(t), QStringLiteral("HH:mm"))},
                      {QStringLiteral("MONTANT"), QLatin1String(amount)},
                      {QStringLiteral("CHQ"), chq},
                      {QStringLiteral("ID"), QLatin1String(docId)},
                      {QStringLiteral("LIBELLE"), QLatin1String(label)}});
    }
    // The supplier counterpart of vcr, always with an empty document reference. The payment row of
    // a supplier credit note therefore needs an insert of its own. An empty time string parses to
    // an invalid QTime, which one test uses for a payment without a time.
    void vfr(int id, int party, const char* d, const char* t, const char* amount, int chq, const char* label) {
        rows::Insert(conn(), QStringLiteral("FVFR"),
                     {{QStringLiteral("ID_VFR"), id},
                      {QStringLiteral("ID_FOUR"), party},
                      {QStringLiteral("DATE_VFR"), QDate::fromString(QLatin1String(d), Qt::ISODate)},
                      {QStringLiteral("TIME_VFR"), QTime::fromString(QLatin1String(t), QStringLiteral("HH:mm"))},
                      {QStringLiteral("MONTANT"), QLatin1String(amount)},
                      {QStringLiteral("CHQ"), chq},
                      {QStringLiteral("ID"), QString()},
                      {QStringLiteral("LIBELLE"), QLatin1String(label)}});
    }
    // Sends 0 as the id and returns the one read back after the insert. Tests must use the
    // returned value and never assume a number.
    qint64 famId(const char* label) {
        return rows::InsertReturning(conn(), QStringLiteral("FFAM_DEP"),
                                     {{QStringLiteral("ID_FAM"), 0}, {QStringLiteral("LIBELLE"), QLatin1String(label)}},
                                     QStringLiteral("ID_FAM"));
    }
    // All expenses are at 10:00, so two expenses of the same day cannot be told apart by their
    // time.
    void dep(int id, qint64 fam, const char* d, const char* amount, const char* label) {
        rows::Insert(conn(), QStringLiteral("FDEP"),
                     {{QStringLiteral("ID_DEP"), id},
                      {QStringLiteral("ID_FAM"), fam},
                      {QStringLiteral("DATE_DEP"), QDate::fromString(QLatin1String(d), Qt::ISODate)},
                      {QStringLiteral("TIME_DEP"), QTime(10, 0)},
                      {QStringLiteral("MONTANT"), QLatin1String(amount)},
                      {QStringLiteral("LIBELLE"), QLatin1String(label)}});
    }
    // One helper for invoices and credit notes of both sides: the table and the party column say
    // which. Discount and MT_TH are held at 0, so a document is worth ht + tva + tmb, for example
    // 300 + 57 + 0 = 357. In these rows mp is 0 for cash, 1 for a cheque and 2 for credit.
    void doc(const char* table, int id, const char* no, const char* d, const char* partyCol, int party, const char* ht,
             const char* tva, const char* tmb, int mp) {
        rows::Header(conn(), QLatin1String(table), id, QLatin1String(no),
                     QDate::fromString(QLatin1String(d), Qt::ISODate),
                     {{QLatin1String(partyCol), party},
                      {QStringLiteral("MTHT"), QLatin1String(ht)},
                      {QStringLiteral("MTTVA"), QLatin1String(tva)},
                      {QStringLiteral("MTTMB"), QLatin1String(tmb)},
                      {QStringLiteral("MTREMISE"), 0},
                      {QStringLiteral("MT_TH"), 0},
                      {QStringLiteral("MP"), mp}});
    }
    void vendor(int id, const char* nom, const char* prenom) {
        rows::Insert(conn(), QStringLiteral("T_VENDORS"),
                     {{QStringLiteral("ID_VENDOR"), id},
                      {QStringLiteral("NOM"), QLatin1String(nom)},
                      {QStringLiteral("PRENOM"), QLatin1String(prenom)}});
    }
    // A ticket is worth cheque + cash - discount: the first one is 0 + 60 - 10 = 50. The customer
    // is text because an empty string stands for a sale without a customer.
    void ticket(int id, const char* client, const char* d, const char* t, int vendor, const char* chq, const char* esp,
                const char* rem) {
        rows::Ticket(conn(), id, QDate::fromString(QLatin1String(d), Qt::ISODate),
                     {{QStringLiteral("ID_CLIENT"), QLatin1String(client)},
                      {QStringLiteral("HFACT"), QTime::fromString(QLatin1String(t), QStringLiteral("HH:mm"))},
                      {QStringLiteral("ID_VENDOR"), vendor},
                      {QStringLiteral("MT_CHQ"), QLatin1String(chq)},
                      {QStringLiteral("MT_ESP"), QLatin1String(esp)},
                      {QStringLiteral("MT_REM"), QLatin1String(rem)}});
    }

    // A listing that yields no pages is recorded as a failure without ending the test, and an
    // empty document is returned so that the text comparisons after it still run and report what
    // is missing.
    report::ReportPages run(TRptListing& rpt) {
        auto pages = RunListingHeadless(rpt);
        EXPECT_TRUE(pages.has_value());
        return pages.value_or(report::ReportPages());
    }
    // An aggregate of the engine, as money text.
    QString sqlMoney(const QString& sql) {
        // Reads the first column of the first row without testing for the end, so the query must
        // always return a row. A SUM without GROUP BY does, and so does a select from
        // RDB$DATABASE, which holds a single row. The result is formatted like the printed
        // amounts, so the two compare as text.
        fb::Query q(conn(), sql);
        q.Open();
        return listing::MoneyText(q.FieldByIndex(0).AsDecimal());
    }

    // Known only after SetUp has inserted the families, since the ids are read back from the
    // engine.
    qint64 famRent = 0, famFuel = 0;
};

// 1 January 2024 is a Monday. The dossier has rows on the first three days and none on d4, which
// serves as the quiet day and as an end date after all movements.
const QDate d1(2024, 1, 1), d2(2024, 1, 2), d3(2024, 1, 3), d4(2024, 1, 4);

// Describes each column as its name followed by its domain, in column order, so comparing two
// lists checks names, types and order together. Firebird gives a column without a named domain a
// generated one, new at each creation, so two creations compare equal only when the columns use
// named domains.
QStringList tableColumns(fb::Connection& c, const QString& table) {
    fb::Query q(c,
                QStringLiteral("SELECT TRIM(RDB$FIELD_NAME) || ' ' || TRIM(RDB$FIELD_SOURCE) FROM "
                               "RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = :T ORDER BY RDB$FIELD_POSITION"));
    q.ParamByName(QStringLiteral("T")).AsString(table);
    QStringList l;
    for (q.Open(); !q.Eof(); q.Next()) l << q.FieldByIndex(0).AsString();
    return l;
}

// Returns -1 when the table does not exist, which no relation type uses. In Firebird's catalogue,
// 0 is an ordinary table and 4 a global temporary table that keeps its rows on commit. The name
// must be in upper case, as the engine stores unquoted names.
int tableType(fb::Connection& c, const QString& table) {
    fb::Query q(c, QStringLiteral("SELECT RDB$RELATION_TYPE FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = :T"));
    q.ParamByName(QStringLiteral("T")).AsString(table);
    q.Open();
    return q.Eof() ? -1 : int(q.FieldByIndex(0).AsInteger());
}

} // namespace tillrpt

using namespace tillrpt;

TEST_F(TillMoneyListings, WorkTablesAreTemporaryAndTheUpgradeDropsThePlainOnesLeftBefore) {
    // The four definitions are checked one by one, then again after the upgrade. A new work table
    // has to be added to this list to be covered.
    const std::vector<const WorkTableDef*> tables{&ReceiptsExpensesTable(), &TillSituationTable(),
                                                  &ChequeStatementTable(), &PeriodicRecapTable()};
    for (const WorkTableDef* t : tables) {
        SCOPED_TRACE(t->name.toStdString());
        EXPECT_EQ(tableType(conn(), t->name), 4);
        // Read before the table is dropped: this is the layout the test dossier came with, and the
        // one EnsureWorkTable has to reproduce from the definition in the program.
        const QStringList schema = tableColumns(conn(), t->name);
        EXPECT_EQ(schema.size(), t->columnNames().size());
        exec(QStringLiteral("DROP TABLE ") + t->name);
        // The table is missing at this point, so this has to create it. If the definition and the
        // dossier's script drift apart, in a column, a type or the order, the next comparison
        // fails.
        EnsureWorkTable(conn(), *t);
        EXPECT_EQ(tableColumns(conn(), t->name), schema);
    }
    // An older dossier: plain tables per user and the shared comparison table.
    for (const char* t : {"W_SIT_CAISSE", "W_SJ"}) exec(QStringLiteral("DROP TABLE ") + t);
    exec("CREATE TABLE SIT_CAISSE_MANAGER (TYPE_SIT CHAR(1))");
    exec("CREATE TABLE SJ_ALI (ID SMALLINT)");
    exec("CREATE TABLE T_REC_DEP (TYPE_DEP SMALLINT)");
    // Sets the recorded version back, as otherwise the dossier would count as up to date and the
    // upgrade would have nothing to do.
    exec("UPDATE T_SCHEMA_VERSION SET VERSION_NO = 4");
    EXPECT_TRUE(UpgradeSchemaWhenOlder(conn()));
    EXPECT_EQ(DossierSchemaVersion(conn()), ProgramSchemaVersion());
    for (const char* t : {"SIT_CAISSE_MANAGER", "SJ_ALI", "T_REC_DEP"})
        EXPECT_EQ(tableType(conn(), QLatin1String(t)), -1) << t;
    // Two of these were dropped above, so finding type 4 for all four shows that the upgrade also
    // creates the missing ones.
    for (const WorkTableDef* t : tables) EXPECT_EQ(tableType(conn(), t->name), 4) << t->name.toStdString();
    // A customer's table of another name stays.
    EXPECT_NE(tableType(conn(), QStringLiteral("SIT_TIERS")), -1);
}

// ---------------------------------------------------------------- till situation

TEST_F(TillMoneyListings, TillSituationStartsFromTheOpeningBalanceAndRunsItsBalanceRowByRow) {
    TfrmRptSit_Caisse rpt;
    rpt.DateD = d1;
    rpt.DateF = d3;
    const auto pages = run(rpt);
    EXPECT_EQ(one(pages, "lTitle"), QStringLiteral("Situation de la caisse"));
    EXPECT_EQ(one(pages, "lPeriode"), QStringLiteral("Période du 01/01/2024 au 03/01/2024"));
    // Opening row first (no date), then by date in the order written:
    // receipts, supplier payments, the day's tickets' cash (50.00 + 99.90 on
    // the 2nd, the cheque of 20.00 aside; 10.00 + 30.00 - 30.00 on the 3rd),
    // expenses; amounts placed by their sign.
    EXPECT_EQ(texts(pages, "dbDATE_SIT"),
              L({"01/01/2024", "02/01/2024", "02/01/2024", "02/01/2024", "02/01/2024", "03/01/2024", "03/01/2024",
                 "03/01/2024", "03/01/2024", "03/01/2024", "03/01/2024"}));
    // Twelve labels against eleven dates above: the opening row has a label and no date. Within 2
    // January the order is receipts, supplier, tickets, expenses, whatever the time of each
    // movement.
    EXPECT_EQ(texts(pages, "dbLIBELLE"),
              L({"Situation au 31/12/2023 ...", "Client.: ALPHA", "Client.: BETA", "Four.: FOUR UN",
                 "Tickets de caisse", "Loyer janvier", "Client.: BETA", "Client.: ALPHA", "Four.: FOUR DEUX",
                 "Tickets de caisse", "Gasoil", "Remboursement divers"}));
    // The last two non-zero receipts before the end show the sign rule: FOUR DEUX's -20 and the
    // tickets' 10.00 stand in this column, and the expense of -5 closes it as 5.00. No amount
    // prints below zero in either column.
    EXPECT_EQ(texts(pages, "dbMT_R"),
              L({"1 000.00", "300.00", "0.00", "0.00", "149.90", "0.00", "400.00", "0.00", "20.00", "10.00", "0.00",
                 "5.00"}));
    EXPECT_EQ(texts(pages, "dbMT_D"),
              L({"0.00", "0.00", "50.00", "150.00", "0.00", "80.00", "0.00", "0.00", "0.00", "0.00", "30.00", "0.00"}));
    // Each balance is the one above it plus the row's receipt less its expense: 1 000.00 + 300.00
    // = 1 300.00, then - 50.00 = 1 250.00, and so on down to 1 569.90 + 5.00 = 1 574.90. A row of
    // the wrong order would show here even with correct totals.
    EXPECT_EQ(texts(pages, "dbSOLDE"),
              L({"1 000.00", "1 300.00", "1 250.00", "1 100.00", "1 249.90", "1 169.90", "1 569.90", "1 569.90",
                 "1 589.90", "1 599.90", "1 569.90", "1 574.90"}));
    // The opening row is part of this total: 1000 + 300 + 149.90 + 400 + 20 + 10 + 5 = 1884.90.
    // Less the 310 of expenses, that gives the closing balance.
    EXPECT_EQ(one(pages, "totMT_R"), QStringLiteral("1 884.90"));
    EXPECT_EQ(one(pages, "totMT_D"), QStringLiteral("310.00"));
    EXPECT_EQ(one(pages, "lTotal"), QStringLiteral("SOLDE AU  03/01/2024 :"));
    EXPECT_EQ(one(pages, "totSOLDE"), QStringLiteral("1 574.90"));
    // The opening row in bold, the expenses in italics.
    const auto& items = pages.pages.at(0);
    // The indexes follow the labels checked above: 0 is the opening row, 1 a receipt, 4 the
    // tickets and 5 the first expense. Adding a movement to SetUp shifts them.
    EXPECT_TRUE(items.allNamed(QStringLiteral("dbLIBELLE")).at(0)->font.bold());
    EXPECT_TRUE(items.allNamed(QStringLiteral("dbLIBELLE")).at(5)->font.italic());
    EXPECT_FALSE(items.allNamed(QStringLiteral("dbLIBELLE")).at(1)->font.italic());
    EXPECT_FALSE(items.allNamed(QStringLiteral("dbLIBELLE")).at(4)->font.italic());
    // The till's money by the engine: opening + cash in + the tickets' cash -
    // cash out - expenses.
    EXPECT_EQ(sqlMoney("SELECT (SELECT MT_SOLDE FROM SOLDE_CAISSE WHERE ID_CAISSE = 0) + "
                       "(SELECT SUM(MONTANT) FROM FVCR WHERE CHQ = 0 AND DATE_VCR <= '2024-01-03') + "
                       "(SELECT SUM(MT_ESP - MT_REM) FROM FENT_CS WHERE DFACT <= '2024-01-03') - "
                       "(SELECT SUM(MONTANT) FROM FVFR WHERE CHQ = 0 AND DATE_VFR <= '2024-01-03') - "
                       "(SELECT SUM(MONTANT) FROM FDEP WHERE DATE_DEP <= '2024-01-03') FROM RDB$DATABASE"),
              QStringLiteral("1 574.90"));

    // Printing again from the preview: the same pages, nothing computed again.
    EXPECT_EQ(rpt.Pages().allTexts(), pages.allTexts());
    // Asking for the pages a second time must reuse the first result. Computing again would fill
    // the work table anew and could print other figures than the preview showed.
    EXPECT_EQ(rpt.Computations(), 1);
}

TEST_F(TillMoneyListings, TheOpeningBalanceAtTheYearsStartLaterAtZeroAndUnderTheSettingsWords) {
    // The cases run in order on one dossier and depend on it: the third deletes the stored
    // opening, and the fourth runs without it. Its 274.90 is 574.90 less the 300 received on 1
    // January, because with the setting's words in the company name nothing earlier than the
    // period is carried in.
    struct Case {
        const char* what;
        QDate from;
        const char* company;
        bool dropStoredOpening;
        const char* openingRow; // nullptr: no opening row
        const char* final;
    } cases[] = {
        {"from 1 January: the stored opening", d1, "SARL NARDEX TEST", false, "1 000.00", "1 574.90"},
        {"from 2 January: the till at the end of 1 January", d2, "SARL NARDEX TEST", false, "1 300.00", "1 574.90"},
        {"an opening of 0 prints no row", d1, "SARL NARDEX TEST", true, nullptr, "574.90"},
        {"a company named with the setting's words", d2, "SARL DODAVIDUD", false, nullptr, "274.90"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WC().CompanyStatut = QString::fromLatin1(c.company);
        // The deletion lasts for the cases that follow; the flag of the fourth case is false
        // because the row is already gone.
        if (c.dropStoredOpening) exec("DELETE FROM SOLDE_CAISSE");
        TfrmRptSit_Caisse rpt;
        rpt.DateD = c.from;
        rpt.DateF = d3;
        const auto pages = run(rpt);
        const QStringList labels = texts(pages, "dbLIBELLE");
        ASSERT_FALSE(labels.isEmpty());
        // The first label shows whether there is an opening row. Without one, the listing begins
        // directly with a movement, which is why the list was checked to be non-empty first.
        EXPECT_EQ(labels.first().startsWith(QStringLiteral("Situation au ")), c.openingRow != nullptr);
        if (c.openingRow) {
            // The opening is dated the day before the period: a start on 2 January prints
            // "Situation au 01/01/2024 ...".
            EXPECT_EQ(labels.first(),
                      QStringLiteral("Situation au ") + listing::DateText(c.from.addDays(-1)) + QStringLiteral(" ..."));
            EXPECT_EQ(texts(pages, "dbMT_R").first(), QString::fromLatin1(c.openingRow));
            // Printed amounts separate the thousands with a space, "1 300.00", so the space is
            // removed before the text is read as money.
            EXPECT_EQ(rpt.Opening(), Money::fromString(QString::fromLatin1(c.openingRow).remove(QLatin1Char(' '))));
        }
        EXPECT_EQ(one(pages, "totSOLDE"), QString::fromLatin1(c.final));
    }
}

TEST_F(TillMoneyListings, ChequeStatementListsTheChequesAloneFromZero) {
    TfrmRptEtat_Vrs_Chq rpt;
    rpt.DateD = d2;
    rpt.DateF = d2;
    auto pages = run(rpt);
    EXPECT_EQ(one(pages, "lPeriode"), QStringLiteral("Journée du 02/01/2024"));
    // ALPHA's cheque and the day's tickets' cheque (20.00).
    EXPECT_EQ(texts(pages, "dbLIBELLE"), L({"CL: ALPHA - Chq 1", "CL: Tickets de caisse"}));

    // A new listing object for the longer period, as one that has given its pages keeps them.
    TfrmRptEtat_Vrs_Chq all;
    all.DateD = d1;
    all.DateF = d3;
    pages = run(all);
    EXPECT_EQ(one(pages, "lTitle"), QStringLiteral("Etat des versements par chèque"));
    EXPECT_EQ(texts(pages, "dbLIBELLE"), L({"CL: ALPHA - Chq 1", "CL: Tickets de caisse", "FR: FOUR UN - Chq four"}));
    EXPECT_EQ(texts(pages, "dbMT_R"), L({"200.00", "20.00", "0.00"}));
    EXPECT_EQ(texts(pages, "dbMT_D"), L({"0.00", "0.00", "250.00"}));
    // 200 received, + 20 = 220, then - 250 paid to FOUR UN = -30. The balance may go below zero,
    // since this statement counts cheques and not the money in the till.
    EXPECT_EQ(texts(pages, "dbSOLDE"), L({"200.00", "220.00", "-30.00"}));
    // The query has no dates because all the cheques of the dossier lie inside the period; a
    // cheque added on another day would need them here.
    EXPECT_EQ(one(pages, "totSOLDE"),
              sqlMoney("SELECT (SELECT SUM(MONTANT) FROM FVCR WHERE CHQ = 1) + (SELECT SUM(MT_CHQ) FROM FENT_CS) - "
                       "(SELECT SUM(MONTANT) FROM FVFR WHERE CHQ = 1) FROM RDB$DATABASE"));
}

// Started on any day, the cheque statement opens with the cheques dated
// before it, so that it closes on the balance of the whole period; its
// printed totals are the sums of its printed rows, the opening row included.
TEST_F(TillMoneyListings, ChequeStatementOpensWithTheChequesBeforeItsPeriod) {
    // Cheques: 200 and a ticket's 20 in on 02/01, 250 out on 03/01.
    const struct {
        // Only the start varies. The end is always 4 January, so each case has to close on the
        // same -30.00 however much of it comes from the opening row.
        QDate from;
        QStringList labels;
        // The opening row falls in one column by its sign. Starting on 3 January it is 220.00
        // among the receipts; starting on 4 January it is 200 + 20 - 250 = -30, printed as 30.00
        // among the expenses with receipts at 0.00.
        const char* receipts;
        const char* expenses;
    } cases[] = {
        {d1, L({"CL: ALPHA - Chq 1", "CL: Tickets de caisse", "FR: FOUR UN - Chq four"}), "220.00", "250.00"},
        {d3, L({"Situation au 02/01/2024 ...", "FR: FOUR UN - Chq four"}), "220.00", "250.00"},
        {d4, L({"Situation au 03/01/2024 ..."}), "0.00", "30.00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(listing::DateText(c.from).toStdString());
        TfrmRptEtat_Vrs_Chq rpt;
        rpt.DateD = c.from;
        rpt.DateF = d4;
        const auto pages = run(rpt);
        EXPECT_EQ(texts(pages, "dbLIBELLE"), c.labels);
        EXPECT_EQ(one(pages, "totSOLDE"), QStringLiteral("-30.00"));
        EXPECT_EQ(rpt.FinalBalance(), Money::fromString(QStringLiteral("-30")));
        // the totals are what the rows printed
        Money in, out;
        // Adds up the amounts as printed rather than reading them from the listing, so a total
        // that leaves out the opening row, or counts a row that is not shown, is caught.
        for (const QString& t : texts(pages, "dbMT_R")) in += Money::fromString(QString(t).remove(QLatin1Char(' ')));
        for (const QString& t : texts(pages, "dbMT_D")) out += Money::fromString(QString(t).remove(QLatin1Char(' ')));
        EXPECT_EQ(listing::MoneyText(in), QString::fromLatin1(c.receipts));
        EXPECT_EQ(listing::MoneyText(out), QString::fromLatin1(c.expenses));
        EXPECT_EQ(one(pages, "totMT_R"), QString::fromLatin1(c.receipts));
        EXPECT_EQ(one(pages, "totMT_D"), QString::fromLatin1(c.expenses));
    }
}

TEST_F(TillMoneyListings, TwoConnectionsKeepTheirOwnTillRows) {
    // Another workstation fills its own till situation of one day meanwhile.
    std::unique_ptr<fb::Connection> other = db->openAnother();
    TfrmRptSit_Caisse mine;
    mine.DateD = d1;
    mine.DateF = d3;
    const auto first = run(mine);
    // This listing is given the second connection; the first one was built without any and works
    // on the data module's.
    TfrmRptSit_Caisse theirs(other.get());
    theirs.DateD = d2;
    theirs.DateF = d2;
    const auto theirPages = run(theirs);
    EXPECT_EQ(texts(theirPages, "dbLIBELLE").size(), 5); // opening, BETA, FOUR UN, the tickets, Loyer
    // Compares again after the other connection has filled its rows: the first listing still gives
    // its own pages.
    EXPECT_EQ(mine.Pages().allTexts(), first.allTexts());
    // Both counts read the same table name. The rows of a temporary table belong to the connection
    // that wrote them, so 12 and 5 stand side by side; in a plain shared table each connection
    // would see the rows of the other.
    EXPECT_EQ(sqltest::scalar(DM()->NARDEX, QStringLiteral("SELECT COUNT(*) FROM W_SIT_CAISSE")), 12);
    EXPECT_EQ(sqltest::scalar(*other, QStringLiteral("SELECT COUNT(*) FROM W_SIT_CAISSE")), 5);
}

// ---------------------------------------------------------------- daily till

TEST_F(TillMoneyListings, DailyTillPrintsEveryCalendarDay) {
    // The period ends on a day without movements, so the listing must take its days from the
    // calendar and not from the rows it finds.
    TfrmRptEtatCaisse rpt;
    rpt.DateD = d1;
    rpt.DateF = d4;
    auto pages = run(rpt);
    EXPECT_EQ(one(pages, "lTitle"), QStringLiteral("C A I S S E"));
    EXPECT_EQ(one(pages, "lPeriode"), QStringLiteral("Période du 01/01/2024  au 04/01/2024"));
    EXPECT_EQ(texts(pages, "dbJOUR"),
              L({"Lundi  01/01/2024", "Mardi  02/01/2024", "Mercredi  03/01/2024", "Jeudi  04/01/2024"}));
    // Cash received with the tickets' cash (cheques left out), expenses alone
    // as what goes out.
    EXPECT_EQ(texts(pages, "dbENTREES"), L({"300.00", "99.90", "410.00", "0.00"}));
    // Signs are not moved between columns here: the refund lowers the receipts, -50 + 149.90 =
    // 99.90, and the expense of -5 lowers what goes out, 30 - 5 = 25.00. The till situation would
    // print both in the opposite column.
    EXPECT_EQ(texts(pages, "dbSORTIES"), L({"0.00", "80.00", "25.00", "0.00"}));
    // Each day stands alone, with no balance carried over: 99.90 - 80.00 = 19.90 and 410.00 -
    // 25.00 = 385.00. The four days add up to the 704.90 checked below.
    EXPECT_EQ(texts(pages, "dbNET"), L({"300.00", "19.90", "385.00", "0.00"}));
    EXPECT_EQ(one(pages, "lTotal"), QStringLiteral("T O T A U X "));
    EXPECT_EQ(one(pages, "totENTREES"),
              sqlMoney("SELECT (SELECT SUM(MONTANT) FROM FVCR WHERE CHQ = 0 AND DATE_VCR BETWEEN '2024-01-01' AND "
                       "'2024-01-04') + (SELECT SUM(MT_ESP - MT_REM) FROM FENT_CS WHERE DFACT BETWEEN '2024-01-01' "
                       "AND '2024-01-04') FROM RDB$DATABASE"));
    EXPECT_EQ(one(pages, "totSORTIES"),
              sqlMoney("SELECT SUM(MONTANT) FROM FDEP WHERE DATE_DEP BETWEEN '2024-01-01' AND '2024-01-04'"));
    EXPECT_EQ(one(pages, "totNET"), QStringLiteral("704.90"));
    // The quiet day on light grey, the others on white.
    int grey = 0;
    // Shading is told by the fill of the rectangles, so this counts the backgrounds of the rows
    // and needs no name for them.
    for (const report::Item& i : pages.pages.at(0).items)
        if (i.kind == report::ItemKind::Rect && i.fill == QColor(0xEF, 0xEF, 0xEF)) ++grey;
    EXPECT_EQ(grey, 1);

    // Two whole years check the calendar: 2024 is a leap year and gives 366 rows, 2023 gives 365.
    // Nothing was booked in 2023, and its days print all the same.
    struct Case {
        QDate from, to;
        int rows;
        const char* caption;
    } cases[] = {
        {d2, d2, 1, "Journée du Mardi  02/01/2024"},
        {d1, QDate(2024, 12, 31), 366, "Période du 01/01/2024  au 31/12/2024"},
        {QDate(2023, 1, 1), QDate(2023, 12, 31), 365, "Période du 01/01/2023  au 31/12/2023"},
    };
    for (const Case& c : cases) {
        TfrmRptEtatCaisse r;
        r.DateD = c.from;
        r.DateF = c.to;
        pages = run(r);
        EXPECT_EQ(texts(pages, "dbJOUR").size(), c.rows);
        // Takes the first heading, because a year runs over several pages and the heading may
        // print on each; the helper for a single item would return its count instead.
        EXPECT_EQ(texts(pages, "lPeriode").first(), QString::fromUtf8(c.caption));
    }
}

TEST_F(TillMoneyListings, TheTwoTillPapersSayWhatTheyCountAndDifferByTheSupplierPaymentsAlone) {
    // 01/01 to 03/01: the recap's net 704.90; the situation's receipts less
    // expenses, its opening row aside, 574.90: the cash paid to suppliers
    // (150 - 20) is the whole difference, and each paper's heading says so.
    TfrmRptSit_Caisse situation;
    situation.DateD = d1;
    situation.DateF = d3;
    const auto sit = run(situation);
    TfrmRptEtatCaisse recap;
    recap.DateD = d1;
    recap.DateF = d3;
    const auto rec = run(recap);
    EXPECT_EQ(one(sit, "lSubTitle"),
              QStringLiteral("Espèces : versements clients, tickets de caisse, versements fournisseurs et dépenses "
                             "(chèques non compris)"));
    EXPECT_EQ(one(rec, "lSubTitle"),
              QStringLiteral("Sorties : dépenses et avoirs financiers remboursés en espèces "
                             "(versements fournisseurs et chèques non compris)"));
    // Takes out the thousands space before parsing, so the amounts compared are the ones on paper.
    auto amount = [](const QString& t) { return Money::fromString(QString(t).remove(QLatin1Char(' '))); };
    // The opening must come off, as the printed receipts include it: 1884.90 - 1000 - 310 =
    // 574.90.
    const Money situationNet = amount(one(sit, "totMT_R")) - situation.Opening() - amount(one(sit, "totMT_D"));
    const Money recapNet = amount(one(rec, "totNET"));
    EXPECT_EQ(situationNet, Money::fromString(QStringLiteral("574.90")));
    EXPECT_EQ(recapNet, Money::fromString(QStringLiteral("704.90")));
    EXPECT_EQ(listing::MoneyText(recapNet - situationNet),
              sqlMoney("SELECT SUM(MONTANT) FROM FVFR WHERE CHQ = 0 AND DATE_VFR BETWEEN '2024-01-01' AND "
                       "'2024-01-03'"));
    // The cheque statement counts the cheques alone and says nothing more.
    TfrmRptEtat_Vrs_Chq cheques;
    EXPECT_TRUE(texts(run(cheques), "lSubTitle").isEmpty());
}

// ---------------------------------------------------------------- payment situation

TEST_F(TillMoneyListings, PaymentSituationListsEveryPartyAndCountsACreditNoteOnlyThroughItsPayment) {
    // Builds a new listing at each call. The test adds and changes rows between calls, and a
    // listing that has given its pages would not read them again.
    auto situation = [&](const char* side) {
        TfrmRptEtat_Pmt rpt;
        rpt.Side = QLatin1String(side);
        rpt.DateD = d2;
        rpt.DateF = d3;
        return run(rpt);
    };
    auto pages = situation("C");
    EXPECT_EQ(one(pages, "lTitle"), QStringLiteral("SITUATION DES PAIEMENTS PAR CLIENT"));
    EXPECT_EQ(one(pages, "lblOPENING"), QStringLiteral("Sld au 01/01/2024"));
    // GAMMA has neither invoice nor payment and is still listed, with zeros in its amounts.
    EXPECT_EQ(texts(pages, "dbNOM"), L({"ALPHA", "BETA", "GAMMA"}));
    // ALPHA: 100 + nothing - 300 before; invoices 1 200 and 5 plus a ticket of 50;
    // a cheque of 200, a zero and the ticket paid when made. BETA: invoice 400,
    // paid 400 - 50.
    EXPECT_EQ(texts(pages, "dbOPENING"), L({"-200.00", "0.00", "0.00"}));
    EXPECT_EQ(texts(pages, "dbINVOICED"), L({"1 255.00", "400.00", "0.00"}));
    EXPECT_EQ(texts(pages, "dbPAID"), L({"250.00", "350.00", "0.00"}));
    // The rest is opening + invoiced - paid: -200 + 1255 - 250 = 805 for ALPHA, and 0 + 400 - 350
    // = 50 for BETA.
    EXPECT_EQ(texts(pages, "dbRESTE"), L({"805.00", "50.00", "0.00"}));
    // Two dates for three customers, as GAMMA has none to print. ALPHA's last document stays on 2
    // January: the credit note of the 3rd has no payment row yet and does not count.
    EXPECT_EQ(texts(pages, "dbLAST_DOC"), L({"02/01/2024", "03/01/2024"}));
    EXPECT_EQ(texts(pages, "dbLAST_PAY"), L({"03/01/2024", "03/01/2024"}));
    EXPECT_EQ(one(pages, "lTotal"), QStringLiteral("Totaux"));
    EXPECT_EQ(one(pages, "totRESTE"), QStringLiteral("855.00"));
    // The rest is each customer's balance at the end of the period, as the
    // engine sums it from the stored rows.
    const QString balances = sqlMoney(
        "SELECT (SELECT SUM(OLDSOLDE) FROM FCL) + (SELECT SUM(MTHT + MTTVA + MT_TH + MTTMB - MTREMISE) FROM FENT "
        "WHERE DFACT <= '2024-01-03') - (SELECT SUM(MONTANT) FROM FVCR WHERE DATE_VCR <= '2024-01-03') FROM "
        "RDB$DATABASE");
    // 100 of old balance + 1605 of invoices - 850 of payments = 855. The query leaves out the
    // tickets because ALPHA's 50 is both invoiced and paid, and changes no balance.
    EXPECT_EQ(one(pages, "totRESTE"), balances);

    // The credit note of ALPHA booked with its payment row, refunded in cash:
    // ALPHA took the money instead of the credit, so nothing changes, and the
    // note's row is no payment.
    vcr(6, 500, "2024-01-03", "15:00", "100", 0, "AF00001", "Avoir 1");
    // Computed again with the credit note's row in place. The three figures must equal the first
    // ones; counting that row as an ordinary payment would raise the paid amount to 350 and lower
    // the rest to 705.
    pages = situation("C");
    EXPECT_EQ(texts(pages, "dbINVOICED").first(), QStringLiteral("1 255.00"));
    EXPECT_EQ(texts(pages, "dbPAID").first(), QStringLiteral("250.00"));
    EXPECT_EQ(texts(pages, "dbRESTE").first(), QStringLiteral("805.00"));
    // On credit, it lowers what was invoiced: counted once, through its row.
    exec("UPDATE FENT_AF SET MP = 2 WHERE ID_FACT = 1");
    pages = situation("C");
    // 1255 - 100 = 1155, and the rest falls by the same 100 to 705. Taking the amount from both
    // the note and its row would give 1055.
    EXPECT_EQ(texts(pages, "dbINVOICED").first(), QStringLiteral("1 155.00"));
    EXPECT_EQ(texts(pages, "dbPAID").first(), QStringLiteral("250.00"));
    EXPECT_EQ(texts(pages, "dbRESTE").first(), QStringLiteral("705.00"));
    // The same balance asked of the general figures for this customer, so that the paper and the
    // rest of the program agree on how a credit note counts.
    EXPECT_EQ(texts(pages, "dbRESTE").first(),
              Figures(conn(), 2024).PartyBalanceAt(PartySide::Customer, 500, QDate(2024, 1, 3), QTime()).toString(2));

    // Suppliers: FOUR UN 357 invoiced, 150 + 250 paid; FOUR DEUX 100 invoiced, -20 paid;
    // the supplier credit note is not booked: it does not count.
    pages = situation("F");
    EXPECT_EQ(one(pages, "lblNOM"), QStringLiteral("Fournisseur"));
    // Sorted by name and not by id: FOUR DEUX is 701 and comes before FOUR UN, 700.
    EXPECT_EQ(texts(pages, "dbNOM"), L({"FOUR DEUX", "FOUR UN"}));
    EXPECT_EQ(texts(pages, "dbINVOICED"), L({"100.00", "357.00"}));
    EXPECT_EQ(texts(pages, "dbPAID"), L({"-20.00", "400.00"}));
    // 100 - (-20) = 120 for FOUR DEUX, whose refund raises what is still owed to it, and 357 - 400
    // = -43 for FOUR UN, paid beyond its invoice.
    EXPECT_EQ(texts(pages, "dbRESTE"), L({"120.00", "-43.00"}));
}

// ---------------------------------------------------------------- payment listings

TEST_F(TillMoneyListings, PaymentListingsNumberEveryRowReadAndPrintTheChosenOnes) {
    // The cases show the values of mode: 0 takes cash, 1 cheques and 2 both. The totals follow:
    // 300 + 200 - 50 + 400 = 850 for both, 650 without the cheque, and 450 without the invoice's
    // payment. The supplier case asks for cheques and still gets 150 + 250 - 20 = 380.
    struct Case {
        const char* what;
        const char* side;
        int mode;
        bool manual;
        QStringList numbers, names;
        const char* total;
    } cases[] = {
        {"every customer payment", "C", 2, false, L({"1", "2", "3", "4"}), L({"ALPHA", "ALPHA", "BETA", "BETA"}),
         "850.00"},
        {"by hand only: the invoice's row is skipped", "C", 2, true, L({"1", "2", "3"}), L({"ALPHA", "ALPHA", "BETA"}),
         "450.00"},
        {"cheques", "C", 1, false, L({"1"}), L({"ALPHA"}), "200.00"},
        {"cash", "C", 0, false, L({"1", "2", "3"}), L({"ALPHA", "BETA", "BETA"}), "650.00"},
        {"suppliers ignore the mode", "F", 1, false, L({"1", "2", "3"}), L({"FOUR UN", "FOUR UN", "FOUR DEUX"}),
         "380.00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TfrmRptListVrs rpt;
        rpt.Side = QLatin1String(c.side);
        rpt.ModePmt = c.mode;
        rpt.ManualOnly = c.manual;
        rpt.DateD = d1;
        rpt.DateF = d3;
        const auto pages = run(rpt);
        // The zero payment appears in none of the customer cases, which is why five stored
        // payments give four numbers at most.
        EXPECT_EQ(texts(pages, "dbNO"), c.numbers);
        EXPECT_EQ(texts(pages, "dbNOM"), c.names);
        EXPECT_EQ(one(pages, "totMONTANT"), QString::fromLatin1(c.total));
        EXPECT_EQ(one(pages, "lVersion"), QStringLiteral("Nardex ") + WC().AppVersion);
    }
}

TEST_F(TillMoneyListings, TurnoverListingGivesEachPaymentTheTurnoverToItsDate) {
    // The turnover beside a payment is the customer's cumulated figure up to that date, not the
    // amount of one document, so it can repeat or fall from one payment to the next.
    TfrmRptListCA_Vrs rpt;
    rpt.ModePmt = 2;
    rpt.DateD = d1;
    rpt.DateF = d3;
    const auto pages = run(rpt);
    // ALPHA paid three times: no turnover on 1 January, 1 205 + 50 on the 2nd,
    // and on the 3rd the credit note of -100 besides; the zero payment prints
    // for its turnover.
    EXPECT_EQ(texts(pages, "dbNOM"), L({"ALPHA", "ALPHA", "BETA", "BETA", "ALPHA"}));
    EXPECT_EQ(texts(pages, "dbCA"), L({"0.00", "1 255.00", "0.00", "400.00", "1 155.00"}));
    // Four amounts for five rows: the last row, ALPHA's zero payment, prints its turnover and
    // leaves the amount blank.
    EXPECT_EQ(texts(pages, "dbMONTANT"), L({"300.00", "200.00", "-50.00", "400.00"}));
    // Adds the column as printed: 0 + 1255 + 0 + 400 + 1155 = 2810. ALPHA's turnover is cumulated,
    // so part of it is in this sum twice; it is not the turnover of the period.
    EXPECT_EQ(one(pages, "totCA"), QStringLiteral("2 810.00"));
    EXPECT_EQ(one(pages, "totMONTANT"), QStringLiteral("850.00"));
}

// ---------------------------------------------------------------- expenses

TEST_F(TillMoneyListings, ExpenseListingByFamilyWithAndWithoutDetail) {
    TfrmrptListRD all;
    all.WithDetail = true;
    all.DateD = d1;
    all.DateF = d3;
    auto pages = run(all);
    EXPECT_EQ(one(pages, "lTitle"), QStringLiteral("Listing des Dépenses"));
    // Families by id: LOYER, CARBURANT, then the vanished one.
    EXPECT_EQ(texts(pages, "dbLIBELLE"), L({"LOYER", "CARBURANT", "????"}));
    // The vanished family still weighs on the total: 80 + 30 - 5 = 105. Joining the expenses to
    // their families would lose the -5 and break the comparison with the engine below.
    EXPECT_EQ(texts(pages, "dbTOT_DEP"), L({"80.00", "30.00", "-5.00"}));
    EXPECT_EQ(texts(pages, "sdLIBELLE"), L({"Loyer janvier", "Gasoil", "Remboursement divers"}));
    EXPECT_EQ(one(pages, "lTotal"), QStringLiteral("TOTAL GENERAL "));
    EXPECT_EQ(one(pages, "totTOT_DEP"),
              sqlMoney("SELECT SUM(MONTANT) FROM FDEP WHERE DATE_DEP BETWEEN '2024-01-01' AND '2024-01-03'"));

    // A single family is chosen and the detail is not asked for, so no detail line prints, and no
    // general total either, which would repeat the family's own.
    TfrmrptListRD fuel;
    fuel.IdFam = famFuel;
    fuel.DateD = d1;
    fuel.DateF = d3;
    pages = run(fuel);
    EXPECT_EQ(texts(pages, "dbLIBELLE"), L({"CARBURANT"}));
    EXPECT_TRUE(texts(pages, "sdLIBELLE").isEmpty());
    EXPECT_TRUE(texts(pages, "lTotal").isEmpty());
}

// ---------------------------------------------------------------- till ticket recaps

TEST_F(TillMoneyListings, TicketRecapsTakeTheTimeWindowOfEachDay) {
    TfrmRptRecap_Caisse rpt;
    rpt.DateD = d2;
    rpt.DateF = d3;
    // The hours apply to each day of the period, not from the first moment to the last: 10:00 to
    // 12:00 on both days. The end is included, as the ticket of 12:00:00 is listed.
    rpt.TimeD = QTime(10, 0);
    rpt.TimeF = QTime(12, 0);
    auto pages = run(rpt);
    // 12:30 on the 2nd and the morning tickets of the 3rd are outside.
    EXPECT_EQ(texts(pages, "dbID_FACT"), L({"1", "3"}));
    EXPECT_EQ(texts(pages, "dbMOMENT"), L({"02/01/2024  10:15:00", "02/01/2024  12:00:00"}));
    // Cheques count here as well as cash: MARTIN's 20.00 was paid by cheque, and DUPONT's 50.00 is
    // after the discount of 10.
    EXPECT_EQ(texts(pages, "dbTOTAL"), L({"50.00", "20.00"}));
    EXPECT_EQ(one(pages, "totTOTAL"), QStringLiteral("70.00"));

    // No hours are given this time, so the vendor's tickets of both days are taken whatever their
    // time: 20 at 12:00 and 10 at 08:05.
    TfrmRptRecap_Caisse one2;
    one2.IdVendor = 2;
    one2.DateD = d2;
    one2.DateF = d3;
    pages = run(one2);
    EXPECT_EQ(one(pages, "lSubTitle"), QStringLiteral("Vendeur : MARTIN  Ali"));
    EXPECT_EQ(one(pages, "totTOTAL"), QStringLiteral("30.00"));

    // Per vendor: ZORRO's tickets sum to 0 and he is left out; rows by name.
    TfrmRptRecap_Caisse_Glob glob;
    glob.DateD = d2;
    glob.DateF = d3;
    pages = run(glob);
    EXPECT_EQ(texts(pages, "dbVENDEUR"), L({"DUPONT  Jean", "MARTIN  Ali"}));
    EXPECT_EQ(texts(pages, "dbTOTAL"), L({"149.90", "30.00"}));
    EXPECT_EQ(texts(pages, "dbNO"), L({"1", "2"}));
}

TEST_F(TillMoneyListings, HistogramCountsWholeDaysAndScalesItsBars) {
    // The hours are indexed from 0 to 23 by the start of the hour: index 12 holds the tickets of
    // 12:00 and 12:30, worth 20 and 99.
    TfrmRptHisto_Vente rpt;
    rpt.DateD = d2;
    rpt.DateF = d3;
    const auto pages = run(rpt);
    ASSERT_EQ(pages.count(), 1);
    // 99.90 counts 99; the 12:30 ticket is in the 12-13 bar.
    EXPECT_EQ(rpt.HourTotals()[12], 119);
    EXPECT_EQ(rpt.HourCounts()[12], 2);
    // 30 and -30 cancel out, yet both tickets are counted just below. An hour can have tickets and
    // no amount.
    EXPECT_EQ(rpt.HourTotals()[9], 0);
    EXPECT_EQ(rpt.HourCounts()[9], 2);
    // The total adds the whole amounts, 10 + 0 + 50 + 119 = 179, and not the 179.90 of the
    // tickets. The shares are taken from it, hence 119 / 179 = 66.48%.
    EXPECT_EQ(rpt.Total(), 179);
    EXPECT_EQ(rpt.Tickets(), 6);
    const report::Page& p = pages.pages.at(0);
    EXPECT_EQ(p.findNamed(QStringLiteral("lTaux_12"))->text, QStringLiteral("66.48%"));
    EXPECT_EQ(p.findNamed(QStringLiteral("lTot_12"))->text, QStringLiteral("119"));
    EXPECT_EQ(p.findNamed(QStringLiteral("lNb_9"))->text, QStringLiteral("2"));
    EXPECT_EQ(p.findNamed(QStringLiteral("lTot_9")), nullptr); // a total of 0 prints no amount
    EXPECT_EQ(p.findNamed(QStringLiteral("Rect_9")), nullptr); // nor a bar
    EXPECT_EQ(p.findNamed(QStringLiteral("Rect_11")), nullptr);
    const report::Item* bar12 = p.findNamed(QStringLiteral("Rect_12"));
    const report::Item* bar10 = p.findNamed(QStringLiteral("Rect_10"));
    ASSERT_TRUE(bar12 && bar10);
    // With the largest hour at 119, under the full height of 510, the bars are not scaled: one
    // unit of height for each unit of money.
    EXPECT_DOUBLE_EQ(bar12->rect.height(), 119);
    EXPECT_DOUBLE_EQ(bar10->rect.height(), 50);
    // The bars have different heights, so sharing a bottom edge shows that they grow upwards from
    // one line.
    EXPECT_DOUBLE_EQ(bar12->rect.bottom(), bar10->rect.bottom()); // one base line
    EXPECT_EQ(p.findNamed(QStringLiteral("lTotCA"))->text, QStringLiteral("179 : Chiffre d'affaire"));

    // Above 510 the largest bar takes the full height and the others follow in proportion: 510 of
    // 1020 gives 510 × 510 / 1020 = 255. At 510 or less the amount itself is the height. An amount
    // of 1 out of 1020 still gives a bar of 1, while zero and negative totals give none.
    struct Bar {
        qint64 total, largest;
        int height;
    } bars[] = {{1020, 1020, 510}, {510, 1020, 255}, {1, 1020, 1}, {1, 600, 1},
                {510, 510, 510},   {300, 300, 300},  {0, 300, 0},  {-5, 300, 0}};
    for (const Bar& b : bars) EXPECT_EQ(TfrmRptHisto_Vente::BarHeight(b.total, b.largest), b.height) << b.total;
    EXPECT_EQ(TfrmRptHisto_Vente::ShareText(1, 3), QStringLiteral("33.33%"));
    EXPECT_EQ(TfrmRptHisto_Vente::ShareText(0, 3), QStringLiteral("0.00%"));
    EXPECT_EQ(TfrmRptHisto_Vente::ShareText(5, 0), QString()); // no share of a total of 0
    EXPECT_EQ(TfrmRptHisto_Vente::ShareText(-30, 100), QStringLiteral("-30.00%"));
}

// ---------------------------------------------------------------- periodic recaps

TEST_F(TillMoneyListings, SalesRecapGroupsItsMovementsAndComparesTheNetTakings) {
    // ALPHA's credit note of 100.00 in cash, with the payment row its window
    // writes: the refund is listed with the credit notes, not as takings.
    vcr(6, 500, "2024-01-03", "15:00", "100", 0, "AF00001", "Vers. Espèces");
    TfrmRptSJ rpt;
    rpt.DateD = d2;
    rpt.DateF = d3;
    const auto pages = run(rpt);
    EXPECT_EQ(texts(pages, "lTitle").first(), QStringLiteral("RECAP. PERIODIQUE"));
    EXPECT_EQ(texts(pages, "lPeriode").first(), QStringLiteral("Période du 02/01/2024  au 03/01/2024"));
    const QStringList names = texts(pages, "dbNOM");
    // Returns the names printed between a group's caption and its "Total " line. A caption that is
    // not found gives an empty list, since the loop then stops at once, so a missing group fails
    // the comparison rather than reading from the top.
    auto group = [&](const QString& caption) {
        QStringList lines;
        const int at = int(names.indexOf(caption));
        for (int i = at + 1; at >= 0 && i < names.size() && !names[i].startsWith(QStringLiteral("Total ")); ++i)
            lines << names[i];
        return lines;
    };
    // BETA's refund is the one line here: ALPHA's cheque has its own group, the zero payment is
    // dropped, the payment of invoice 000001 goes with the takings, and the credit note's row goes
    // with the credit notes.
    EXPECT_EQ(group(QStringLiteral("Versements")), L({"BETA"}));
    // Each ticket again under the takings; rows of one date in the order written.
    EXPECT_EQ(group(QStringLiteral("Encaissements")),
              L({"DUPONT", "DUPONT", "MARTIN", "BETA", "MARTIN", "ZORRO", "ZORRO"}));
    EXPECT_EQ(group(QStringLiteral("Chèques")), L({"ALPHA"}));
    EXPECT_EQ(group(QStringLiteral("Factures payées")), L({"BETA"}));
    EXPECT_EQ(group(QStringLiteral("Factures impayées")), L({"ALPHA"})); // the text-only invoice is left out
    EXPECT_EQ(group(QStringLiteral("Dépenses")), L({"Loyer janvier", "Gasoil", "Remboursement divers"}));
    EXPECT_EQ(group(QStringLiteral("Avoirs Financiers")), L({"ALPHA"}));
    EXPECT_EQ(group(QStringLiteral("Versements Fournisseurs")), L({"FOUR UN", "FOUR UN", "FOUR DEUX"}));
    EXPECT_TRUE(names.contains(QStringLiteral("Total Encaissements")));
    // The tickets' 50 + 99.90 + 20 + 10 + 30 - 30 = 179.90, plus the 400 of the paid invoice.
    // Group 3 below is the tickets alone.
    EXPECT_EQ(rpt.GroupTotal(1), Money::fromString(QStringLiteral("579.90")));
    EXPECT_EQ(rpt.GroupTotal(3), Money::fromString(QStringLiteral("179.90")));
    EXPECT_EQ(rpt.GroupTotal(7), Money::fromString(QStringLiteral("-100")));
    // The group numbers restart at 1.
    EXPECT_EQ(texts(pages, "dbNO").mid(0, 3), L({"1", "1", "2"}));
    EXPECT_EQ(texts(pages, "vSum0"), L({"1 779.90"})); // CA: tickets 179.90 + invoices 1 600
    EXPECT_EQ(texts(pages, "vSum1"), L({"-50.00"}));
    EXPECT_EQ(texts(pages, "vSum2"), L({"579.90"}));
    EXPECT_EQ(texts(pages, "vSum3"), L({"-205.00"})); // 105 + |-100|
    // The figures fit 1779.90 of turnover - 579.90 of takings + 50, the payments being at -50:
    // what the period leaves unpaid.
    EXPECT_EQ(texts(pages, "vSum4"), L({"1 250.00"}));
    // -50 of payments + 579.90 of takings - 205 of expenses and refunds = 324.90, the net the
    // recap works out. It is set against the 1200 recorded.
    EXPECT_EQ(texts(pages, "vSum5"), L({"324.90"}));
    EXPECT_EQ(texts(pages, "vSum6"), L({"1 200.00"}));
    // 1200 - 324.90 = 875.10, the gap between the recorded and the computed net. Taking off the
    // 380 paid to suppliers leaves the 495.10 of the last line.
    EXPECT_EQ(texts(pages, "vSum7"), L({"875.10"}));
    // Cash and cheques together, 150 + 250 - 20, unlike the till papers, which count the supplier
    // cash alone.
    EXPECT_EQ(texts(pages, "vSum8"), L({"380.00"}));
    EXPECT_EQ(texts(pages, "vSum9"), L({"495.10"}));
    EXPECT_EQ(texts(pages, "vSum6").first(),
              sqlMoney("SELECT SUM(MT_NET) FROM NET_R WHERE DATE_NET BETWEEN '2024-01-02' AND '2024-01-03'"));
    EXPECT_EQ(texts(pages, "vSum8").first(),
              sqlMoney("SELECT SUM(MONTANT) FROM FVFR WHERE DATE_VFR BETWEEN '2024-01-02' AND '2024-01-03'"));

    // One day, and without supplier payments: the last two lines do not print.
    TfrmRptSJ day1;
    day1.DateD = d1;
    day1.DateF = d1;
    const auto dayPages = run(day1);
    EXPECT_EQ(one(dayPages, "lPeriode"), QStringLiteral("Journée du Lundi  01/01/2024"));
    EXPECT_EQ(texts(dayPages, "vSum1"), L({"300.00"}));
    // Nothing was paid to a supplier on 1 January, so the line of that amount and the line derived
    // from it are both left off the page.
    EXPECT_TRUE(texts(dayPages, "vSum8").isEmpty());
    EXPECT_TRUE(texts(dayPages, "lSum9").isEmpty());

    // Enough lines for a page: the second column fills after the first.
    for (int i = 0; i < 90; ++i) dep(100 + i, famRent, "2024-01-05", "1", "Petite dépense");
    TfrmRptSJ many;
    many.DateD = QDate(2024, 1, 5);
    many.DateF = QDate(2024, 1, 5);
    const auto manyPages = run(many);
    const report::Page& first = manyPages.pages.at(0);
    // Half of the page width separates the two columns: a name that starts left of it belongs to
    // the first.
    const double half = first.size.width() / 2;
    int left = 0, right = 0;
    for (const report::Item* i : first.allNamed(QStringLiteral("dbNOM"))) (i->rect.x() < half ? left : right)++;
    // A filled first column and at least one line in the second are enough; exact counts would tie
    // the test to the row height and the page size.
    EXPECT_GT(left, 20);
    EXPECT_GT(right, 0);
}

TEST_F(TillMoneyListings, SupplierRecapCountsItsCreditNotesThroughTheirPaymentsOnly) {
    TfrmRptSJFour rpt;
    rpt.DateD = d2;
    rpt.DateF = d3;
    const auto pages = run(rpt);
    EXPECT_EQ(one(pages, "lTitle"), QStringLiteral("RECAP. PERIODIQUE - Fournisseur"));
    const QStringList names = texts(pages, "dbNOM");
    // (captions and totals print trimmed; the blank line after a group prints nothing)
    EXPECT_EQ(names,
              L({"Versements", "FOUR UN", "FOUR DEUX", "Total Versements", "Chèques", "FOUR UN", "Total Chèques",
                 "Factures payées", "FOUR UN", "Total Factures payées", "Factures impayées", "FOUR DEUX",
                 "Total Factures impayées", "Avoirs Financiers", "FOUR UN", "Total Avoirs Financiers"}));

    EXPECT_EQ(texts(pages, "vSum0"), L({"457.00"}));
    // Cash only: 150 - 20 = 130. The cheque of 250 is listed in its own group and stays out of
    // this line and of the balance under it.
    EXPECT_EQ(texts(pages, "vSum1"), L({"130.00"}));
    EXPECT_EQ(texts(pages, "vSum2"), L({"50.00"})); // as stored
    EXPECT_EQ(texts(pages, "vSum3"), L({"327.00"})); // 457 - 130: the note waits for its payment row
}

TEST_F(TillMoneyListings, SupplierRecapListsEachCreditNoteOnceUnderItsOwnCaptionNeverAsAPayment) {
    // FOUR UN's note 00001 (50.00, in cash) gets the row its window writes;
    // FOUR DEUX's 00002 (30.00) is on credit, FOUR UN's 00003 (20.00) refunded
    // by cheque: each with its row of the note's amount, CHQ 1 by cheque only.
    doc("FENT_AF_FR", 2, "00002", "2024-01-03", "ID_FOUR", 701, "30", "0", "0", 2);
    doc("FENT_AF_FR", 3, "00003", "2024-01-02", "ID_FOUR", 700, "20", "0", "0", 1);
    // Writes the payment row of a credit note, which vfr cannot do because it leaves the reference
    // empty. The reference, AF_F and the note's number, is what lets the recap recognise the row
    // as a note and not a payment.
    auto noteRow = [&](int id, int party, const QDate& d, const char* ref, const char* amount, int chq) {
        rows::Insert(conn(), QStringLiteral("FVFR"),
                     {{QStringLiteral("ID_VFR"), id},
                      {QStringLiteral("ID_FOUR"), party},
                      {QStringLiteral("DATE_VFR"), d},
                      {QStringLiteral("TIME_VFR"), QTime(14, 0)},
                      {QStringLiteral("MONTANT"), QLatin1String(amount)},
                      {QStringLiteral("CHQ"), chq},
                      {QStringLiteral("ID"), QLatin1String(ref)},
                      {QStringLiteral("LIBELLE"), QStringLiteral("Avoir")}});
    };
    noteRow(10, 700, d3, "AF_F00001", "50", 0);
    noteRow(11, 701, d3, "AF_F00002", "30", 0);
    noteRow(12, 700, d2, "AF_F00003", "20", 1);
    TfrmRptSJFour rpt;
    rpt.DateD = d2;
    rpt.DateF = d3;
    const auto pages = run(rpt);
    EXPECT_EQ(texts(pages, "dbNOM"),
              L({"Versements", "FOUR UN", "FOUR DEUX", "Total Versements", "Chèques", "FOUR UN", "Total Chèques",
                 "Factures payées", "FOUR UN", "Total Factures payées", "Factures impayées", "FOUR DEUX",
                 "Total Factures impayées", "Avoirs Financiers", "FOUR UN", "FOUR UN", "FOUR DEUX",
                 "Total Avoirs Financiers"}));
    // In cash: 150.00 paid, 20.00 given back; by cheque 250.00 paid. The
    // notes are no payments, whatever their mode: each is listed once, under
    // its own caption.
    EXPECT_EQ(rpt.GroupTotal(0), Money(130));
    // Still the one cheque of 250. The note refunded by cheque also has CHQ at 1, and counting by
    // that mark alone would give 270.
    EXPECT_EQ(rpt.GroupTotal(1), Money(250));
    EXPECT_EQ(texts(pages, "vSum0"), L({"457.00"}));
    EXPECT_EQ(texts(pages, "vSum1"), L({"130.00"}));
    EXPECT_EQ(texts(pages, "vSum2"), L({"100.00"}));
    // 457 - 130 - 30: the notes refunded (in cash, by cheque) leave the
    // balance where it was, the one on credit lowers it by its amount; the
    // cheques stay out of this balance.
    EXPECT_EQ(texts(pages, "vSum3"), L({"297.00"}));
}

TEST_F(TillMoneyListings, RecapLinesOfADayFollowTheirTimeToItsLastDigitThenTheirNumber) {
    // A payment without a time first; equal times by their number; times
    // apart by a ten-thousandth of a second in their order, whatever their number.
    vfr(50, 701, "2024-01-09", "", "1", 0, "Sans heure");
    vfr(51, 700, "2024-01-09", "08:00", "3", 0, "A");
    vfr(52, 700, "2024-01-09", "08:00", "4", 0, "B");
    vfr(53, 701, "2024-01-09", "08:00", "5", 0, "C");
    // The lowest number gets the latest time: if the recap sorted by number before time, this row
    // would come ahead of the other three of 08:00.
    vfr(49, 700, "2024-01-09", "08:00", "2", 0, "D");
    // Set in SQL because the helper writes hours and minutes only. Firebird keeps times to a
    // ten-thousandth of a second while QTime stops at the millisecond, so rows sorted by a QTime
    // would find these times equal and fall back on the numbers.
    exec("UPDATE FVFR SET TIME_VFR = TIME '08:00:00.0001' WHERE ID_VFR = 53");
    exec("UPDATE FVFR SET TIME_VFR = TIME '08:00:00.0002' WHERE ID_VFR = 49");
    TfrmRptSJFour rpt;
    rpt.DateD = rpt.DateF = QDate(2024, 1, 9);
    const auto pages = run(rpt);
    // The order by number is 50, 51, 52, 53, 49: no time, two equal times in number order, then
    // .0001 and .0002.
    EXPECT_EQ(texts(pages, "dbNOM"),
              L({"Versements", "FOUR DEUX", "FOUR UN", "FOUR UN", "FOUR DEUX", "FOUR UN", "Total Versements"}));
    // The filter keeps the texts with a decimal point, which are the amounts. The last one is the
    // group's total, 1 + 3 + 4 + 5 + 2 = 15.
    EXPECT_EQ(texts(pages, "dbMONTANT").filter(QStringLiteral(".")),
              L({"1.00", "3.00", "4.00", "5.00", "2.00", "15.00"}));
}

TEST_F(TillMoneyListings, AStoppedRecapPrintsWhatItWrote) {
    {
        TfrmRptSJ rpt;
        rpt.DateD = d2;
        rpt.DateF = d3;
        // Answers the confirmation box with yes. The script must be in place before the run, as
        // nobody is there to close the box.
        MsgBoxScript boxes({mrYes});
        // Escape as soon as the information window shows.
        QTimer::singleShot(0, [] {
            // Runs when events are first handled, which here is during the build. If no
            // information window is up at that moment, no key is sent and the check that the recap
            // was stopped fails.
            if (TfrmInfos* info = visibleInfoWindow()) QTest::keyClick(info, Qt::Key_Escape);
        });
        const auto pages = run(rpt);
        EXPECT_TRUE(rpt.Stopped());
        EXPECT_EQ(boxes.texts(), L({"Voulez-vous vraiment arrêter le traitement ?"}));
        const int lines = int(texts(pages, "dbNOM").filter(QStringLiteral("Total")).size());
        // Stopping does not throw the work away: at least one group is closed with its total on
        // the printed pages.
        EXPECT_GE(lines, 1);
        // The sales recap test finds 18 lines in eight groups for these dates, some 34 names with
        // captions and totals, so fewer than 30 shows that the build really ended early.
        EXPECT_LT(texts(pages, "dbNOM").size(), 30);
        EXPECT_EQ(visibleInfoWindow(), nullptr);
    }
}

TEST_F(TillMoneyListings, AFailedRecapBuildKeepsNothingAndPassesTheErrorOn) {
    // Expenses that cannot be read in their order: the build fails once the
    // payments, the tickets and the invoices are read.
    exec("ALTER TABLE FDEP DROP TIME_DEP");
    TfrmRptSJ rpt;
    rpt.DateD = d2;
    rpt.DateF = d3;
    // Calls Pages directly and not the helper, so that the error reaches the test. Which type is
    // thrown does not matter here, only that it is passed on.
    EXPECT_ANY_THROW(rpt.Pages());
    // The window is closed on the way out of the error too; left open, it would stay on screen
    // with no work behind it.
    EXPECT_EQ(visibleInfoWindow(), nullptr);
    // A failure is not a stop by the user: a caller that sees this flag set would take the recap
    // for a partial one that may be printed.
    EXPECT_FALSE(rpt.Stopped());
    EXPECT_FALSE(DM()->NARDEX.InTransaction()); // the reading was rolled back
}

// ---------------------------------------------------------------- the command line

TEST_F(TillMoneyListings, EveryListingRendersThroughTheCommandLine) {
    QTemporaryDir dir;
    // The names must be spelled as the listings are registered, including the small r of
    // TfrmrptListRD. A listing added to the register is covered once it is named here.
    const QStringList classes{QStringLiteral("TfrmRptSit_Caisse"),
                              QStringLiteral("TfrmRptEtatCaisse"),
                              QStringLiteral("TfrmRptEtat_Vrs_Chq"),
                              QStringLiteral("TfrmRptEtat_Pmt"),
                              QStringLiteral("TfrmRptListVrs"),
                              QStringLiteral("TfrmRptListCA_Vrs"),
                              QStringLiteral("TfrmrptListRD"),
                              QStringLiteral("TfrmRptSJ"),
                              QStringLiteral("TfrmRptSJFour"),
                              QStringLiteral("TfrmRptRecap_Caisse"),
                              QStringLiteral("TfrmRptRecap_Caisse_Glob"),
                              QStringLiteral("TfrmRptHisto_Vente")};
    for (const QString& cls : classes) {
        SCOPED_TRACE(cls.toStdString());
        QString msg;
        report::ReportPages written;
        const QString file = dir.filePath(cls + QStringLiteral(".pdf"));
        // The dates are written day first, as on the printed pages. An exit code other than 0 ends
        // the test at that listing, with the command's own message, since there would be no file
        // to look at.
        ASSERT_EQ(RunPdfCommand({cls, QStringLiteral("0"), file, QStringLiteral("DateD=02/01/2024"),
                                 QStringLiteral("DateF=03/01/2024")},
                                &msg, &written),
                  0)
            << msg.toStdString();
        EXPECT_GE(written.count(), 1);
        EXPECT_TRUE(QFile::exists(file));
    }
}
