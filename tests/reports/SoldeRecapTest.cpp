// The supplier and customer recaps (balances and turnover) on a small dossier
// whose figures are worked out by hand: both modes, both sorts with negative
// amounts, zero rows, a representative, the balance-time boundaries, each
// total against the database's own sums, each party against the balance
// function, the command line, and two workstations printing at once.
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include "core/UDM.h"
#include "core/WorkingContext.h"
#include "fb/Query.h"
#include "money/Figures.h"
#include "platform/Format.h"
#include "printing/RptLayout.h"
#include "report/PageModel.h"
#include "reports/Register.h"
#include "reports/URptSoldeClient.h"
#include "reports/URptSoldeFour.h"
#include "support/ListingRun.h"
#include "support/PdfFiles.h"
#include "support/Rows.h"
#include "support/SessionFixture.h"
#include "support/TestEnv.h"
#include "support/Workstations.h"

namespace {

// Keeps page order and leaves out nothing, so the size of the list also tells how many times the
// item was printed.
QStringList recapTexts(const report::ReportPages& pages, const char* name) {
    QStringList l;
    for (const report::Page& p : pages.pages)
        for (const report::Item* i : p.allNamed(QString::fromLatin1(name))) l << i->text;
    return l;
}

// An item that is missing reads as "<absent>", which lets a test expect its absence with a plain
// comparison, as is done for the subtitle.
QString recapText(const report::ReportPages& pages, const char* name) {
    const QStringList l = recapTexts(pages, name);
    return l.isEmpty() ? QStringLiteral("<absent>") : l.first();
}

// The dossier of every case (exercise 2024). Worked out by hand:
//
// customers        balance 30/06   balance 01/07   balance 31/12   turnover 01/01-30/06
//  10 ALPHA (1)        500.00         1 100.00        1 100.00        3 700.00
//  11 BETA (2)         400.00           400.00          400.00          580.00
//  12 GAMMA (1)       -200.00          -200.00         -200.00         -200.00
//  13 DELTA (1)          0               0              999.00          500.00
//  14 EPSILON (2)      -50.00           -50.00          -50.00            0
//  15 ZETA          12 345.67        12 345.67       12 345.67       12 345.67
//
// ALPHA: opening 1 000, invoices 1 000 (01/03) and 2 000 (30/06 23:59:58), paid
// 2 000 (05/03) and 1 500 (30/06 23:59); the invoice of 700 at 23:59:59 on 30/06
// and the payment of 100 at 00:00 on 01/07 are after the end of 30/06. BETA: an
// invoice of 400 and a till ticket of 150 + 50 - 20 under the text '11', paid
// when made: in his turnover, not his balance (the tickets of '' and 'DIVERS'
// belong to nobody). GAMMA: a financial credit note
// of -200 with its payment row of 200. DELTA: 500 invoiced and paid, 999 on
// 02/07. EPSILON: an opening of -50. ZETA: 10 000 + 1 900 VAT + 100 oil tax +
// 445.67 stamp - 100 discount.
//
// suppliers           balance 30/06 12:00   turnover 01/01-30/06
//  20 FOUR ALPHA           500.00              1 400.00
//  21 FOUR BETA          2 000.00              2 380.00
//  22 FOUR GAMMA          -250.00               -250.00
//  23 FOUR ZERO              0                   700.00
//
// FOUR ALPHA: opening 300, purchases of 1 000 at 11:59:59 and 400 at 12:00 on
// 30/06, paid 800. FOUR BETA: 2 000 + 380 VAT, paid 380; 50 on 01/07. FOUR
// GAMMA: a financial credit note of 250 (stored positive) with its payment row
// of 250. FOUR ZERO: 700 bought and paid.
const char* const kDossier[] = {
    "INSERT INTO FCOM (ID_COM, NOM) VALUES (1, 'COMMERCIAL UN')",
    "INSERT INTO FCOM (ID_COM, NOM) VALUES (2, 'COMMERCIAL DEUX')",
    "INSERT INTO FCL (ID_CLIENT, NOM, ID_COM, OLDSOLDE, MT_DIVERS) VALUES (10, 'ALPHA', 1, 1000, 777)",
    "INSERT INTO FCL (ID_CLIENT, NOM, ID_COM, MT_DIVERS) VALUES (11, 'BETA', 2, 777)",
    "INSERT INTO FCL (ID_CLIENT, NOM, ID_COM) VALUES (12, 'GAMMA', 1)",
    "INSERT INTO FCL (ID_CLIENT, NOM, ID_COM) VALUES (13, 'DELTA', 1)",
    "INSERT INTO FCL (ID_CLIENT, NOM, ID_COM, OLDSOLDE) VALUES (14, 'EPSILON', 2, -50)",
    "INSERT INTO FCL (ID_CLIENT, NOM) VALUES (15, 'ZETA')",
    "INSERT INTO FENT (ID_FACT, NOFACT, DFACT, HFACT, ID_CLIENT, MP, AVOIR, MTHT) "
    "VALUES (1, '000001', '2024-03-01', '10:00', 10, 0, 1, 1000)",
    "INSERT INTO FENT (ID_FACT, NOFACT, DFACT, HFACT, ID_CLIENT, MP, AVOIR, MTHT) "
    "VALUES (2, '000002', '2024-06-30', '23:59:58', 10, 0, 1, 2000)",
    "INSERT INTO FENT (ID_FACT, NOFACT, DFACT, HFACT, ID_CLIENT, MP, AVOIR, MTHT) "
    "VALUES (3, '000003', '2024-06-30', '23:59:59', 10, 0, 1, 700)",
    "INSERT INTO FENT (ID_FACT, NOFACT, DFACT, HFACT, ID_CLIENT, MP, AVOIR, MTHT) "
    "VALUES (4, '000004', '2024-05-10', '09:00', 11, 0, 1, 400)",
    "INSERT INTO FENT (ID_FACT, NOFACT, DFACT, HFACT, ID_CLIENT, MP, AVOIR, MTHT) "
    "VALUES (5, '000005', '2024-04-01', '09:00', 13, 0, 1, 500)",
    "INSERT INTO FENT (ID_FACT, NOFACT, DFACT, HFACT, ID_CLIENT, MP, AVOIR, MTHT) "
    "VALUES (6, '000006', '2024-07-02', '09:00', 13, 0, 1, 999)",
    "INSERT INTO FENT (ID_FACT, NOFACT, DFACT, HFACT, ID_CLIENT, MP, AVOIR, MTHT, MTTVA, MT_TH, MTTMB, MTREMISE) "
    "VALUES (7, '000007', '2024-02-15', '11:00', 15, 0, 1, 10000, 1900, 100, 445.67, 100)",
    "INSERT INTO FENT_AF (ID_FACT, NOFACT, DFACT, HFACT, ID_CLIENT, MP, AVOIR, MTHT) "
    "VALUES (1, '00001', '2024-04-20', '10:00', 12, 2, -1, -200)",
    "INSERT INTO FVCR (ID_VCR, ID_CLIENT, DATE_VCR, TIME_VCR, MONTANT, CHQ, ID) "
    "VALUES (1, 10, '2024-03-05', '10:00', 2000, 0, '')",
    "INSERT INTO FVCR (ID_VCR, ID_CLIENT, DATE_VCR, TIME_VCR, MONTANT, CHQ, ID) "
    "VALUES (2, 10, '2024-06-30', '23:59:00', 1500, 0, '')",
    "INSERT INTO FVCR (ID_VCR, ID_CLIENT, DATE_VCR, TIME_VCR, MONTANT, CHQ, ID) "
    "VALUES (3, 10, '2024-07-01', '00:00:00', 100, 0, '')",
    "INSERT INTO FVCR (ID_VCR, ID_CLIENT, DATE_VCR, TIME_VCR, MONTANT, CHQ, ID) "
    "VALUES (4, 12, '2024-04-20', '10:00', 200, 0, 'AF00001')",
    "INSERT INTO FVCR (ID_VCR, ID_CLIENT, DATE_VCR, TIME_VCR, MONTANT, CHQ, ID) "
    "VALUES (5, 13, '2024-04-02', '10:00', 500, 0, '')",

    "INSERT INTO FFR (ID_FOUR, NOM, OLDSOLDE, MT_DIVERS) VALUES (20, 'FOUR ALPHA', 300, 777)",
    "INSERT INTO FFR (ID_FOUR, NOM) VALUES (21, 'FOUR BETA')",
    "INSERT INTO FFR (ID_FOUR, NOM) VALUES (22, 'FOUR GAMMA')",
    "INSERT INTO FFR (ID_FOUR, NOM) VALUES (23, 'FOUR ZERO')",
    "INSERT INTO FENT_H (ID_FACT, NOFACT, DFACT, HFACT, ID_FOUR, MP, AVOIR, MTHT) "
    "VALUES (1, '000001', '2024-06-30', '11:59:59', 20, 0, 1, 1000)",
    "INSERT INTO FENT_H (ID_FACT, NOFACT, DFACT, HFACT, ID_FOUR, MP, AVOIR, MTHT) "
    "VALUES (2, '000002', '2024-06-30', '12:00:00', 20, 0, 1, 400)",
    "INSERT INTO FENT_H (ID_FACT, NOFACT, DFACT, HFACT, ID_FOUR, MP, AVOIR, MTHT, MTTVA) "
    "VALUES (3, '000003', '2024-05-05', '09:00', 21, 0, 1, 2000, 380)",
    "INSERT INTO FENT_H (ID_FACT, NOFACT, DFACT, HFACT, ID_FOUR, MP, AVOIR, MTHT) "
    "VALUES (4, '000004', '2024-03-01', '09:00', 23, 0, 1, 700)",
    "INSERT INTO FENT_H (ID_FACT, NOFACT, DFACT, HFACT, ID_FOUR, MP, AVOIR, MTHT) "
    "VALUES (5, '000005', '2024-07-01', '08:00', 21, 0, 1, 50)",
    "INSERT INTO FENT_AF_FR (ID_FACT, NOFACT, DFACT, HFACT, ID_FOUR, MP, AVOIR, MTHT) "
    "VALUES (1, '00001', '2024-04-10', '10:00', 22, 2, 1, 250)",
    "INSERT INTO FVFR (ID_VFR, ID_FOUR, DATE_VFR, TIME_VFR, MONTANT, CHQ, ID) "
    "VALUES (1, 20, '2024-06-01', '10:00', 800, 0, '')",
    "INSERT INTO FVFR (ID_VFR, ID_FOUR, DATE_VFR, TIME_VFR, MONTANT, CHQ, ID) "
    "VALUES (2, 22, '2024-04-10', '10:00', 250, 0, 'AF_F00001')",
    "INSERT INTO FVFR (ID_VFR, ID_FOUR, DATE_VFR, TIME_VFR, MONTANT, CHQ, ID) "
    "VALUES (3, 23, '2024-03-02', '10:00', 700, 0, '')",
    "INSERT INTO FVFR (ID_VFR, ID_FOUR, DATE_VFR, TIME_VFR, MONTANT, CHQ, ID) "
    "VALUES (4, 21, '2024-06-30', '11:00', 380, 0, '')",
};

// The printed rows, one text per row: "number code name amount".
QStringList printedRows(const report::ReportPages& p) {
    // The four columns are gathered separately and joined again by position, which holds as long
    // as each row prints one item of each name.
    const QStringList no = recapTexts(p, "dbNO"), code = recapTexts(p, "dbCODE"), name = recapTexts(p, "dbNOM"),
                      amount = recapTexts(p, "dbSOLDE");
    QStringList rows;
    // The row numbers set the count. A shorter column yields an empty text through value(i), so a
    // missing cell shows up as a failed comparison and not as an index out of range.
    for (int i = 0; i < no.size(); ++i)
        rows << QStringLiteral("%1 %2 %3 %4").arg(no[i], code.value(i), name.value(i), amount.value(i));
    return rows;
}

// Each printed party's amount, by its code.
std::map<qint64, Money> printedAmounts(const report::ReportPages& p) {
    std::map<qint64, Money> m;
    const QStringList code = recapTexts(p, "dbCODE"), amount = recapTexts(p, "dbSOLDE");
    // The thousands are separated by a space in print, so "12 345.67" must become "12345.67"
    // before it is read as an amount. A code printed twice would keep its last amount.
    for (int i = 0; i < code.size(); ++i) m[code[i].toLongLong()] = Money::fromString(amount.value(i).remove(' '));
    return m;
}

// Base of the single-workstation tests. Results are checked by several routes: texts worked out by
// hand, totals that the helpers below compute in SQL from the source rows, and the amounts of
// Figures for each party. The SQL helpers repeat the rules of the recaps on purpose, so a change
// to a rule has to be made here too.
class SoldeRecapTest : public SessionFixture {
protected:
    // The customers must exist in the dossier before a recap runs, and the year set here is the
    // one the listings fall back on when a test gives no dates.
    void SetUp() override {
        SessionFixture::SetUp();
        SetLocaleFormats();
        WorkingContext& wc = WC();
        wc.ExerciseYear = 2024;
        wc.CompanyStatut = QStringLiteral("SARL NARDEX TEST");
        for (const char* sql : kDossier) exec(QString::fromLatin1(sql));
        // This ticket is worth 150 + 50 - 20 = 180. With the invoice of 400 it makes BETA's
        // turnover of 580, while his balance stays at 400.
        rows::Ticket(
            conn(), 1, QDate(2024, 5, 11),
            {{"ID_CLIENT", "11"}, {"HFACT", QTime(10, 0)}, {"MT_CHQ", "150"}, {"MT_ESP", "50"}, {"MT_REM", "20"}});
        // An empty customer text matches no customer code, so these 80 must appear in no total;
        // the same goes for the 300 of the next ticket.
        rows::Ticket(conn(), 2, QDate(2024, 5, 11), {{"ID_CLIENT", ""}, {"HFACT", QTime(10, 5)}, {"MT_ESP", "80"}});
        rows::Ticket(conn(), 3, QDate(2024, 5, 12),
                     {{"ID_CLIENT", "DIVERS"}, {"HFACT", QTime(10, 0)}, {"MT_ESP", "300"}});
        openDataModule(true);
        RegisterReportsListings();
    }

    // The failure is recorded with EXPECT because a function that returns a value cannot use
    // ASSERT. Empty pages are then returned, so the caller's own checks fail instead of reading a
    // missing result.
    report::ReportPages run(TRptListing& rpt) {
        rpt.Unattended = true; // no information window
        auto pages = RunListingHeadless(rpt);
        EXPECT_TRUE(pages.has_value());
        return pages.value_or(report::ReportPages());
    }

    // Some totals below add sums over no rows at all, such as the payments of the second
    // representative's customers. SQL gives NULL there, and the arithmetic relies on AsDecimal
    // reading it as 0.
    Money sum(const QString& sql) {
        fb::Query q(conn(), sql);
        q.Open();
        return q.FieldByIndex(0).AsDecimal();
    }

    // The totals of the rows, summed by the database straight from them (a
    // missing part of a total counts 0).
    static QString docTotal() {
        // The COALESCE around each part matters because one NULL would make the whole sum NULL and
        // drop the document. ZETA's invoice has every part: 10 000 + 1 900 + 100 + 445.67 - 100 =
        // 12 345.67.
        return QStringLiteral(
            "COALESCE(MTHT, 0) + COALESCE(MTTVA, 0) + COALESCE(MT_TH, 0) + COALESCE(MTTMB, 0) - COALESCE(MTREMISE, 0)");
    }
    // Tickets hold their amount in other columns than invoices do, so they need an expression of
    // their own: two amounts received, less the reduction.
    static QString ticketTotal() {
        return QStringLiteral("COALESCE(MT_CHQ, 0) + COALESCE(MT_ESP, 0) - COALESCE(MT_REM, 0)");
    }
    // Rows made before `t` on the day `d`, or on an earlier day.
    static QString before(const QString& dateCol, const QString& timeCol, const QDate& d, const QTime& t) {
        // The comparison is strict: a row made exactly at `t` is left out. With a cut at 12:00:00
        // the purchase of 11:59:59 counts and the one of 12:00:00 does not. The condition is
        // wrapped in brackets because callers join it to others with AND, which binds tighter than
        // its OR.
        return QStringLiteral("(%1 < '%2' OR (%1 = '%2' AND %3 < '%4'))")
            .arg(dateCol, d.toString(Qt::ISODate), timeCol, t.toString(QStringLiteral("HH:mm:ss.zzz")));
    }
    // Both ends are included and the hour plays no part, so the invoice of 30/06 at 23:59:59
    // belongs to a turnover up to 30/06 although it is missing from the balance of that day. That
    // is why ALPHA's turnover is 1 000 + 2 000 + 700 = 3 700.
    static QString period(const QDate& from, const QDate& to) {
        return QStringLiteral("DFACT BETWEEN '%1' AND '%2'").arg(from.toString(Qt::ISODate), to.toString(Qt::ISODate));
    }
    // Zero and negative numbers mean no filter. A customer without a representative, like ZETA,
    // then counts in the full recap but drops out as soon as a representative is asked for.
    static QString customers(int com) {
        return com > 0 ? QStringLiteral("(SELECT ID_CLIENT FROM FCL WHERE ID_COM = %1)").arg(com)
                       : QStringLiteral("(SELECT ID_CLIENT FROM FCL)");
    }
    // Till tickets name their customer as text.
    static QString ticketsOf(const QString& who) {
        // The customer number is turned into text and not the other way round, since casting
        // 'DIVERS' or an empty text to a number would make the query fail. `who` arrives with its
        // own brackets, so it can follow IN directly.
        return QStringLiteral(
                   "TRIM(ID_CLIENT) IN (SELECT CAST(ID_CLIENT AS VARCHAR(10)) FROM FCL WHERE ID_CLIENT IN %1)")
            .arg(who);
    }

    // The customers' balances at the end of `d` (the customers of `com` only
    // when above 0).
    Money customerBalanceTotal(const QDate& d, int com = -1) {
        // A balance is the opening plus the invoices less the payments. Tickets are left out
        // because they are paid when made. The credit notes are left out because their payment row
        // already lowers the balance: GAMMA's 200 in FVCR gives -200, and adding the note itself
        // would give -400.
        const QString who = customers(com);
        // Together with the strict comparison in before(), this leaves out the last second of the
        // day. ALPHA's invoice of 23:59:59 on 30/06 therefore enters the balance of 01/07: 500 +
        // 700 - 100 = 1 100.
        const QTime end(23, 59, 59);
        const QString docCut = before(QStringLiteral("DFACT"), QStringLiteral("HFACT"), d, end);
        return sum(QStringLiteral("SELECT SUM(COALESCE(OLDSOLDE, 0)) FROM FCL WHERE ID_CLIENT IN %1").arg(who)) +
            sum(QStringLiteral("SELECT SUM(%1) FROM FENT WHERE ID_CLIENT IN %2 AND %3").arg(docTotal(), who, docCut)) -
            sum(QStringLiteral("SELECT SUM(MONTANT) FROM FVCR WHERE ID_CLIENT IN %1 AND %2")
                    .arg(who, before(QStringLiteral("DATE_VCR"), QStringLiteral("TIME_VCR"), d, end)));
    }

    Money customerTurnoverTotal(const QDate& from, const QDate& to, int com = -1) {
        // Here tickets and credit notes do count, and payments and openings do not. The customers'
        // credit notes are stored negative, so their sum is added; for GAMMA that gives -200.
        const QString who = customers(com), inPeriod = period(from, to);
        return sum(QStringLiteral("SELECT SUM(%1) FROM FENT WHERE ID_CLIENT IN %2 AND %3")
                       .arg(docTotal(), who, inPeriod)) +
            sum(QStringLiteral("SELECT SUM(%1) FROM FENT_CS WHERE %2 AND %3")
                    .arg(ticketTotal(), ticketsOf(who), inPeriod)) +
            sum(QStringLiteral("SELECT SUM(%1) FROM FENT_AF WHERE ID_CLIENT IN %2 AND %3")
                    .arg(docTotal(), who, inPeriod));
    }

    // Suppliers differ from customers in the cut, which is a time given by the caller and not the
    // end of the day. As on the customer side, the credit note comes in through its payment row:
    // FOUR GAMMA has no purchase, so 0 - 250 = -250. The opening has no date and counts whatever
    // the cut.
    Money supplierBalanceTotal(const QDate& d, const QTime& t) {
        return sum(QStringLiteral("SELECT SUM(COALESCE(OLDSOLDE, 0)) FROM FFR")) +
            sum(QStringLiteral("SELECT SUM(%1) FROM FENT_H WHERE %2")
                    .arg(docTotal(), before(QStringLiteral("DFACT"), QStringLiteral("HFACT"), d, t))) -
            sum(QStringLiteral("SELECT SUM(MONTANT) FROM FVFR WHERE %1")
                    .arg(before(QStringLiteral("DATE_VFR"), QStringLiteral("TIME_VFR"), d, t)));
    }

    // Supplier credit notes are stored positive, unlike those of the customers, so they are
    // subtracted: FOUR GAMMA's 250 counts as -250. Adding them as on the customer side would move
    // the total by twice their amount.
    Money supplierTurnoverTotal(const QDate& from, const QDate& to) {
        const QString inPeriod = period(from, to);
        return sum(QStringLiteral("SELECT SUM(%1) FROM FENT_H WHERE %2").arg(docTotal(), inPeriod)) -
            sum(QStringLiteral("SELECT SUM(%1) FROM FENT_AF_FR WHERE %2").arg(docTotal(), inPeriod));
    }

    // Every party of the side: the printed amount is the balance function's
    // for that party, and a party not printed has a balance of 0.
    void expectBalancesOfTheFunction(const report::ReportPages& p, PartySide side, const QDate& d, const QTime& t) {
        // The loop runs over the parties in the database and not over the printed rows, so a party
        // wrongly left out of the print is caught as well.
        const std::map<qint64, Money> printed = printedAmounts(p);
        const QString ids = side == PartySide::Customer ? QStringLiteral("SELECT ID_CLIENT FROM FCL")
                                                        : QStringLiteral("SELECT ID_FOUR FROM FFR");
        // A new Figures object is made for each check, on the fixture's connection and for the
        // year of the dossier.
        Figures figures(conn(), 2024);
        for (const QString& id : sqltest::column(conn(), ids)) {
            SCOPED_TRACE(id.toStdString());
            const auto it = printed.find(id.toLongLong());
            // An absent party is compared with a zero amount. DELTA on 30/06 passes because 500
            // invoiced less 500 paid is 0; had he owed something, his absence would fail here.
            EXPECT_EQ(figures.PartyBalanceAt(side, id.toLongLong(), d, t), it == printed.end() ? Money() : it->second);
        }
    }
    // A turnover recap of the year up to `d`: each party's printed turnover is
    // the turnover function's (the follow-up's, the editors' and the payment
    // lists'), the financial credit notes taken off on both sides.
    void expectTurnoversOfTheFunction(const report::ReportPages& p, PartySide side, const QDate& d) {
        // The turnover function takes an end date and no start, so the recap compared with it must
        // begin on 1 January and cover all the parties of the side. The callers check this before
        // they come here.
        const std::map<qint64, Money> printed = printedAmounts(p);
        const QString ids = side == PartySide::Customer ? QStringLiteral("SELECT ID_CLIENT FROM FCL")
                                                        : QStringLiteral("SELECT ID_FOUR FROM FFR");
        Figures figures(conn(), 2024);
        for (const QString& id : sqltest::column(conn(), ids)) {
            SCOPED_TRACE(id.toStdString());
            const auto it = printed.find(id.toLongLong());
            EXPECT_EQ(figures.PartyTurnoverTo(side, id.toLongLong(), d), it == printed.end() ? Money() : it->second);
        }
    }
};

} // namespace

// Runs one listing per case and compares the printed rows with the hand-worked ones, then the
// numeric total with the database. The same balances are asked for by name and by amount, so that
// a difference between those two cases can come from the sort alone.
TEST_F(SoldeRecapTest, CustomerRecapPrintsEachModeSortAndRepresentative) {
    // An empty `from` leaves the start date unset, which a balance does not need. The value -1 in
    // `com` stands for no representative.
    struct Case {
        const char* what;
        const char* mode;
        QDate from, to;
        bool byAmount;
        qint64 com;
        QStringList rows;
        const char* total;
        const char* caption;
    } cases[] = {
        {"balances at the end of 30 June, by name: DELTA's 0 is neither numbered nor totalled",
         "SLD",
         {},
         QDate(2024, 6, 30),
         false,
         -1,
         {"1 10 ALPHA 500.00", "2 11 BETA 400.00", "3 14 EPSILON -50.00", "4 12 GAMMA -200.00", "5 15 ZETA 12 345.67"},
         "12 995.67",
         "Au 30/06/2024"},
        {"the same by amount: largest first, negative amounts last",
         "SLD",
         {},
         QDate(2024, 6, 30),
         true,
         -1,
         {"1 15 ZETA 12 345.67", "2 10 ALPHA 500.00", "3 11 BETA 400.00", "4 14 EPSILON -50.00", "5 12 GAMMA -200.00"},
         "12 995.67",
         "Au 30/06/2024"},
        {"the next day: the invoice of 23:59:59 and the payment of midnight count",
         "SLD",
         QDate(2024, 12, 1), // the start date plays no part in a balance
         QDate(2024, 7, 1),
         false,
         -1,
         {"1 10 ALPHA 1 100.00", "2 11 BETA 400.00", "3 14 EPSILON -50.00", "4 12 GAMMA -200.00",
          "5 15 ZETA 12 345.67"},
         "13 595.67",
         "Au 01/07/2024"},
        {"the customers of the second representative",
         "SLD",
         {},
         QDate(2024, 6, 30),
         false,
         2,
         {"1 11 BETA 400.00", "2 14 EPSILON -50.00"},
         "350.00",
         "Au 30/06/2024"},
        {"turnover of the half year: the credit note lowers it, EPSILON's 0 is left out",
         "CA",
         QDate(2024, 1, 1),
         QDate(2024, 6, 30),
         false,
         -1,
         {"1 10 ALPHA 3 700.00", "2 11 BETA 580.00", "3 13 DELTA 500.00", "4 12 GAMMA -200.00", "5 15 ZETA 12 345.67"},
         "16 925.67",
         "Du 01/01/2024 Au 30/06/2024"},
        {"turnover of the first representative by amount",
         "CA",
         QDate(2024, 1, 1),
         QDate(2024, 6, 30),
         true,
         1,
         {"1 10 ALPHA 3 700.00", "2 13 DELTA 500.00", "3 12 GAMMA -200.00"},
         "4 000.00",
         "Du 01/01/2024 Au 30/06/2024"},
        {"turnover of April alone: only GAMMA's credit note and DELTA's invoice",
         "ca",
         QDate(2024, 4, 1),
         QDate(2024, 4, 30),
         true,
         -1,
         {"1 13 DELTA 500.00", "2 12 GAMMA -200.00"},
         "300.00",
         "Du 01/04/2024 Au 30/04/2024"},
    };
    // A new listing is made for each case because a listing keeps the amounts it has computed;
    // reusing one could print the previous case's figures.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TFrmRptSoldeClient rpt;
        rpt.Mode = QString::fromLatin1(c.mode);
        rpt.DateD = c.from;
        rpt.DateF = c.to;
        rpt.SortByAmount = c.byAmount;
        rpt.IdCom = c.com;
        // The name is handed over by the caller along with the number. The case of the first
        // representative leaves it as the listing starts out, and the subtitle check below uses
        // whatever the listing holds.
        if (c.com == 2) rpt.SalesmanName = QStringLiteral("COMMERCIAL DEUX");
        const report::ReportPages p = run(rpt);
        // One case passes the mode in lower case, "ca", and must still print a turnover. The test
        // folds the case here to expect the same.
        const bool turnover = QString::fromLatin1(c.mode).toUpper() == QLatin1String("CA");
        // The item checks below take the first text found, so one page is required first. A
        // failure here ends the whole test, not just the current case.
        ASSERT_EQ(p.count(), 1);
        EXPECT_EQ(printedRows(p), c.rows);
        EXPECT_EQ(recapText(p, "totSOLDE"), QString::fromLatin1(c.total));
        // The printed text was checked just above; this compares the listing's own numeric total
        // with one drawn from the source rows, so a mistake in the hand-worked figures would show
        // too.
        EXPECT_EQ(rpt.Total(QStringLiteral("SOLDE")),
                  turnover ? customerTurnoverTotal(c.from, c.to, int(c.com)) : customerBalanceTotal(c.to, int(c.com)));
        // A recap limited to one representative is kept out, since the customers it rightly omits
        // would be taken for zero: BETA's 580 would fail against an absent row. April alone is
        // kept out because the function counts from the start of the year.
        if (turnover && c.from == QDate(2024, 1, 1) && c.com <= 0)
            expectTurnoversOfTheFunction(p, PartySide::Customer, c.to);
        EXPECT_EQ(recapText(p, "lTitle"),
                  turnover ? QStringLiteral("RECAP DES C.A CLIENTS") : QStringLiteral("RECAP DES SOLDES CLIENTS"));
        EXPECT_EQ(recapText(p, "lblSOLDE"), turnover ? QStringLiteral("C. Affaire") : QStringLiteral("Solde"));
        EXPECT_EQ(recapText(p, "lPeriode"), QString::fromUtf8(c.caption));
        // Without a representative the subtitle must be missing altogether, not printed empty.
        EXPECT_EQ(recapText(p, "lSubTitle"),
                  c.com > 0 ? QStringLiteral("Commercial : ") + rpt.SalesmanName : QStringLiteral("<absent>"));
    }
}

// Neither a mode nor a representative is set, so this also pins the default of the listing:
// balances of all the customers, under the heading "Solde".
TEST_F(SoldeRecapTest, CustomerRecapHeadingAndColumns) {
    TFrmRptSoldeClient rpt;
    rpt.DateF = QDate(2024, 6, 30);
    const report::ReportPages p = run(rpt);
    EXPECT_EQ(recapText(p, "lStatut"), QStringLiteral("SARL NARDEX TEST"));
    // The lists are joined whole rather than by their first text, so a column heading printed
    // twice would fail as well.
    EXPECT_EQ(recapTexts(p, "lblNO") + recapTexts(p, "lblCODE") + recapTexts(p, "lblNOM") + recapTexts(p, "lblSOLDE"),
              QStringList({"No", "Code", "Client", "Solde"}));
    EXPECT_EQ(recapText(p, "lTotal"), QStringLiteral("Total : "));
    EXPECT_EQ(recapText(p, "lPage"), QStringLiteral("Page : 1"));
}

TEST_F(SoldeRecapTest, EachCustomerBalanceIsTheBalanceFunctionsAtTheEndOfTheDay) {
    // The dates stand on both sides of the midnight boundary and at both ends of the year. On 1
    // January the openings alone count, 1 000 - 50 = 950; on 31 December DELTA's 999 has come in,
    // which makes 14 594.67.
    for (const QDate& d : {QDate(2024, 6, 30), QDate(2024, 7, 1), QDate(2024, 12, 31), QDate(2024, 1, 1)}) {
        SCOPED_TRACE(d.toString(Qt::ISODate).toStdString());
        TFrmRptSoldeClient rpt;
        rpt.DateF = d;
        const report::ReportPages p = run(rpt);
        expectBalancesOfTheFunction(p, PartySide::Customer, d, QTime(23, 59, 59));
        EXPECT_EQ(rpt.Total(QStringLiteral("SOLDE")), customerBalanceTotal(d));
    }
}

// The three balance cases move the cut by one second around noon, and FOUR ALPHA shows the result:
// 300 - 800 = -500 at 11:59:59, 500 at 12:00:00 once the 1 000 is in, and 900 at 12:00:01 with the
// 400 added.
TEST_F(SoldeRecapTest, SupplierRecapPrintsEachModeSortAndTheCutAtTheTimeOfPrinting) {
    // `at` is left empty for turnovers, which go by whole days; in the balance cases it fixes the
    // cut so that the result does not depend on when the test runs.
    struct Case {
        const char* what;
        const char* mode;
        QDate from, to;
        QTime at;
        bool byAmount;
        QStringList rows;
        const char* total;
        const char* caption;
    } cases[] = {
        {"balances of 30 June printed at noon: the purchase of 12:00 is not in yet, FOUR ZERO is left out",
         "SLD",
         {},
         QDate(2024, 6, 30),
         QTime(12, 0),
         false,
         {"1 20 FOUR ALPHA 500.00", "2 21 FOUR BETA 2 000.00", "3 22 FOUR GAMMA -250.00"},
         "2 250.00",
         "Au 30/06/2024"},
        {"one second later it is",
         "SLD",
         {},
         QDate(2024, 6, 30),
         QTime(12, 0, 1),
         true,
         {"1 21 FOUR BETA 2 000.00", "2 20 FOUR ALPHA 900.00", "3 22 FOUR GAMMA -250.00"},
         "2 650.00",
         "Au 30/06/2024"},
        {"printed one second before noon: the purchase of 11:59:59 is not in either",
         "SLD",
         {},
         QDate(2024, 6, 30),
         QTime(11, 59, 59),
         false,
         {"1 20 FOUR ALPHA -500.00", "2 21 FOUR BETA 2 000.00", "3 22 FOUR GAMMA -250.00"},
         "1 250.00",
         "Au 30/06/2024"},
        {"turnover of the half year by amount: the credit note is taken off",
         "CA",
         QDate(2024, 1, 1),
         QDate(2024, 6, 30),
         {},
         true,
         {"1 21 FOUR BETA 2 380.00", "2 20 FOUR ALPHA 1 400.00", "3 23 FOUR ZERO 700.00", "4 22 FOUR GAMMA -250.00"},
         "4 230.00",
         "Période du 01/01/2024 Au 30/06/2024"},
        {"turnover of April: a supplier with only a credit note prints its negative",
         "CA",
         QDate(2024, 4, 1),
         QDate(2024, 4, 30),
         {},
         false,
         {"1 22 FOUR GAMMA -250.00"},
         "-250.00",
         "Période du 01/04/2024 Au 30/04/2024"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TfrmRptSoldeFour rpt;
        rpt.Mode = QString::fromLatin1(c.mode);
        rpt.DateD = c.from;
        rpt.DateF = c.to;
        rpt.BalanceTime = c.at;
        rpt.SortByValue = c.byAmount;
        const report::ReportPages p = run(rpt);
        // The listing is asked which mode it took, and the expected titles and totals follow its
        // answer. The rows of the case stay fixed, so a mode read wrongly still fails on them.
        const bool turnover = rpt.Turnover();
        ASSERT_EQ(p.count(), 1);
        EXPECT_EQ(printedRows(p), c.rows);
        EXPECT_EQ(recapText(p, "totSOLDE"), QString::fromLatin1(c.total));
        // The database total must use the very time given to the listing; with any other cut the
        // two could differ by the purchases around noon.
        EXPECT_EQ(rpt.Total(QStringLiteral("SOLDE")),
                  turnover ? supplierTurnoverTotal(c.from, c.to) : supplierBalanceTotal(c.to, c.at));
        if (!turnover) expectBalancesOfTheFunction(p, PartySide::Supplier, c.to, c.at);
        // Limited to the period that starts with the year, for the same reason as on the customer
        // side: April alone would not match a turnover counted from 1 January.
        if (turnover && c.from == QDate(2024, 1, 1)) expectTurnoversOfTheFunction(p, PartySide::Supplier, c.to);
        EXPECT_EQ(
            recapText(p, "lTitle"),
            turnover ? QStringLiteral("RECAP DES C.A FOURNISSEURS") : QStringLiteral("RECAP DES SOLDES FOURNISSEURS"));
        EXPECT_EQ(recapText(p, "lblSOLDE"), turnover ? QStringLiteral("C. Affaire") : QStringLiteral("Solde"));
        // The caption of the turnovers holds an accented letter, so it must be read as UTF-8; read
        // as Latin-1 it would become two characters.
        EXPECT_EQ(recapText(p, "lPeriode"), QString::fromUtf8(c.caption));
    }
}

TEST_F(SoldeRecapTest, SupplierBalanceWithoutATimeTakesTheTimeOfPrinting) {
    // a purchase on the balance date one hour after now, and one an hour before
    // (both on the day before when it is too near midnight to say)
    const QTime now = QTime::currentTime();
    const QDate d(2024, 6, 30);
    // QTime wraps at midnight, so at 23:30 one hour later would be 00:30 and would count as
    // already past. Outside these limits the two purchases are not inserted and the other checks
    // still run. The extra five seconds leave a margin for the printing itself.
    const bool room = now > QTime(1, 0, 5) && now < QTime(22, 59, 55);
    if (room) {
        // Both purchases go to FOUR ZERO, whose balance is otherwise 0, and their amounts differ
        // so that the result tells which one was counted: 11 for the later, 22 for the earlier, 33
        // for both.
        exec(QStringLiteral("INSERT INTO FENT_H (ID_FACT, NOFACT, DFACT, HFACT, ID_FOUR, MP, AVOIR, MTHT) VALUES "
                            "(10, '000010', '2024-06-30', '%1', 23, 0, 1, 11)")
                 .arg(now.addSecs(3600).toString(QStringLiteral("HH:mm:ss"))));
        exec(QStringLiteral("INSERT INTO FENT_H (ID_FACT, NOFACT, DFACT, HFACT, ID_FOUR, MP, AVOIR, MTHT) VALUES "
                            "(11, '000011', '2024-06-30', '%1', 23, 0, 1, 22)")
                 .arg(now.addSecs(-3600).toString(QStringLiteral("HH:mm:ss"))));
    }
    TfrmRptSoldeFour rpt;
    rpt.DateF = d;
    const report::ReportPages p = run(rpt);
    // BalanceTime was not set before the run, so a valid value here was filled in by the listing.
    // The checks below reuse it, because taking the clock again would give a slightly later cut.
    ASSERT_TRUE(rpt.BalanceTime.isValid());
    // The chosen time must lie between the start of the test and now, which shows that it was
    // taken during the run and is not a fixed hour.
    EXPECT_GE(rpt.BalanceTime, now);
    EXPECT_LE(rpt.BalanceTime, QTime::currentTime());
    expectBalancesOfTheFunction(p, PartySide::Supplier, d, rpt.BalanceTime);
    EXPECT_EQ(rpt.Total(QStringLiteral("SOLDE")), supplierBalanceTotal(d, rpt.BalanceTime));
    if (room) {
        EXPECT_EQ(printedAmounts(p)[23], Money(22)); // the one of an hour before alone
    }
}

// The recap sorts its rows itself: the names must come in the engine's own
// order of the stored texts (Windows-1252 bytes, trailing blanks left out), not
// in the characters' Unicode order.
TEST_F(SoldeRecapTest, NamesPrintInTheEnginesOrderOfTheStoredTexts) {
    // Nearly all the openings are 40, so in the sort by amount these parties tie and the name has
    // to decide, then the code. The two of 70 and the one of -40 check that the amount still goes
    // first.
    struct Party {
        int id;
        QVariant name; // null: no name
        int opening;
    } const parties[] = {
        {30, QStringLiteral("\u00C9COLE"), 40}, // É, 0xC9
        {31, QStringLiteral("\u00E9cole"), 40}, // é, 0xE9
        {32, QStringLiteral("\u20ACURO"), 40}, // €, 0x80: before the letters with accents, after "z"
        {33, QStringLiteral("\u0152UVRE"), -40}, // Œ, 0x8C
        {34, QStringLiteral("zoo"), 40},
        {35, QStringLiteral("ZOO"), 70},
        {36, QStringLiteral("AB "), 40}, // the same name as "AB": by code
        {37, QStringLiteral("AB"), 40},
        {38, QStringLiteral("AB\t"), 40}, // after "AB": only trailing blanks are left out
        {39, QStringLiteral("AB!"), 40},
        {40, QVariant(), 40}, // no name: first
        {41, QStringLiteral(""), 70},
    };
    for (const Party& party : parties) {
        fb::Query q(conn(), QStringLiteral("INSERT INTO FFR (ID_FOUR, NOM, OLDSOLDE) VALUES (:ID, :NOM, :OPENING)"));
        q.ParamByName(QStringLiteral("ID")).AsInteger(party.id);
        // A missing name and an empty one are stored differently, NULL and '', because the engine
        // may place them differently and the recap has to follow it.
        if (party.name.isNull())
            q.ParamByName(QStringLiteral("NOM")).SetNull();
        else
            q.ParamByName(QStringLiteral("NOM")).AsString(party.name.toString());
        q.ParamByName(QStringLiteral("OPENING")).AsInteger(party.opening);
        q.ExecSQL();
    }
    // The recap reads through the data module's connection, not this one, so the rows must be
    // committed before it can see them.
    conn().Commit();
    // On 1 January only the openings count (FOUR ALPHA's 300 among them).
    const QString engine = QStringLiteral("SELECT ID_FOUR FROM FFR WHERE OLDSOLDE <> 0 ORDER BY ");
    // Both sorts share the order of names, in the second as the tie-break, so each is checked
    // against a query of its own.
    for (const bool byAmount : {false, true}) {
        SCOPED_TRACE(byAmount ? "by amount" : "by name");
        TfrmRptSoldeFour rpt;
        rpt.DateF = QDate(2024, 1, 1);
        rpt.BalanceTime = QTime(8, 0);
        rpt.SortByValue = byAmount;
        // The expected order is not written out by hand but asked of the engine, on the stored
        // names themselves. The code ends both ORDER BY lists because "AB " and "AB" compare as
        // equal and would otherwise come in no fixed order.
        const QStringList expected = sqltest::column(
            conn(),
            engine + (byAmount ? QStringLiteral("OLDSOLDE DESC, NOM, ID_FOUR") : QStringLiteral("NOM, ID_FOUR")));
        // Twelve suppliers from the table above and FOUR ALPHA. Without this check a failed
        // insertion could leave two shorter lists that agree.
        ASSERT_EQ(expected.size(), 13);
        EXPECT_EQ(recapTexts(run(rpt), "dbCODE"), expected);
    }
}

// Pages() is called twice on one listing with a payment committed in between, to show that the
// second print comes from the stored amounts and not from a new reading of the dossier.
TEST_F(SoldeRecapTest, ComputedOnceIntoTheWorkTableAndThePartyTablesAreNotWritten) {
    TFrmRptSoldeClient rpt;
    rpt.DateF = QDate(2024, 6, 30);
    rpt.SortByAmount = true;
    // Set by hand because this test calls Pages() directly and does not go through run(), which
    // would set it.
    rpt.Unattended = true;
    const report::ReportPages first = rpt.Pages();
    // a payment committed meanwhile does not change a print from the same preview
    exec(
        "INSERT INTO FVCR (ID_VCR, ID_CLIENT, DATE_VCR, TIME_VCR, MONTANT, CHQ, ID) "
        "VALUES (9, 15, '2024-06-01', '10:00', 345.67, 0, '')");
    // Had it computed again, ZETA would now print 12 345.67 - 345.67 = 12 000.00 and the texts
    // would differ.
    const report::ReportPages second = rpt.Pages();
    EXPECT_EQ(first.allTexts(), second.allTexts());
    EXPECT_EQ(rpt.Computations(), 1);
    EXPECT_EQ(rpt.RowsPrinted(), 5);
    // one row per party of a non-zero amount, on this connection only
    EXPECT_EQ(sqltest::scalar(dm->NARDEX, QStringLiteral("SELECT COUNT(*) FROM W_PARTY_AMOUNT")), 5);
    // The same count from the fixture's own connection finds nothing, so two connections can fill
    // the table without seeing each other's rows.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM W_PARTY_AMOUNT")), 0);
    // the old scratch columns keep what they held
    EXPECT_EQ(scalar(QStringLiteral("SELECT CAST(SUM(MT_DIVERS) AS INTEGER) FROM FCL")), 2 * 777);
    EXPECT_EQ(scalar(QStringLiteral("SELECT CAST(SUM(MT_DIVERS) AS INTEGER) FROM FFR")), 777);
    // a new listing computes again
    TFrmRptSoldeClient again;
    again.DateF = QDate(2024, 6, 30);
    // This is the counterpart of the second print above: the payment of 345.67 was committed, and
    // a new listing does take it into account.
    EXPECT_EQ(printedAmounts(run(again))[15], Money::fromString(QStringLiteral("12000")));
}

TEST_F(SoldeRecapTest, AReversedTurnoverPeriodIsRefusedBeforeAnyComputation) {
    // Must exist before the listings run, so that their message boxes are collected here instead
    // of waiting for an answer.
    MsgBoxScript boxes;
    // The plus sign turns each lambda into a plain function pointer. Two lambdas have two
    // different types, and without it the list would have no common type for `make`.
    for (auto make : {+[]() -> std::unique_ptr<TRptPartyRecap> { return std::make_unique<TfrmRptSoldeFour>(); },
                      +[]() -> std::unique_ptr<TRptPartyRecap> { return std::make_unique<TFrmRptSoldeClient>(); }}) {
        std::unique_ptr<TRptPartyRecap> rpt = make();
        rpt->Mode = QStringLiteral("CA");
        rpt->DateD = QDate(2024, 7, 1);
        rpt->DateF = QDate(2024, 6, 30);
        // The refusal shows as a missing result, not as an empty set of pages. The count on the
        // next line proves that it came before the amounts were worked out.
        EXPECT_FALSE(RunListingHeadless(*rpt).has_value());
        EXPECT_EQ(rpt->Computations(), 0);
    }
    // Exactly one message per listing is expected, so a second box for the same refusal would fail
    // too.
    EXPECT_EQ(boxes.texts(),
              QStringList({"La date de début est postérieure à la date de fin !",
                           "La date de début est postérieure à la date de fin !"}));
}

TEST_F(SoldeRecapTest, TheInformationWindowShowsWhileTheAmountsAreComputed) {
    TFrmRptSoldeClient rpt;
    // No dates are given, so the turnover must cover the whole of the open year, as the caption
    // checked below confirms.
    rpt.Mode = QStringLiteral("CA");
    // run() is avoided because it sets Unattended, which would suppress the window this test wants
    // to pass through.
    const auto pages = RunListingHeadless(rpt); // not unattended: the window comes and goes
    ASSERT_TRUE(pages.has_value());
    // The half-year total of 16 925.67 plus the invoice of 2 July: 16 925.67 + 999 = 17 924.67.
    EXPECT_EQ(recapText(*pages, "totSOLDE"), QStringLiteral("17 924.67")); // the whole year: DELTA's 999 too
    EXPECT_EQ(recapText(*pages, "lPeriode"), QStringLiteral("Du 01/01/2024 Au 31/12/2024"));
}

// The fields are given as text, in more than one form: a date as 01/01/2024 or 2024-06-30, a yes
// as 1 or "oui". The cases without fields check the defaults, which are the balances for the end
// of the open year.
TEST_F(SoldeRecapTest, CommandLinePrintsBothRecapsWithOrWithoutFields) {
    QTemporaryDir dir;
    report::ReportPages written;
    QString msg;
    // `args` starts with the name of the listing and goes on with the optional fields; the output
    // file is put between them in the loop.
    struct Case {
        QStringList args;
        QStringList rows;
        const char* total;
        const char* title;
    } cases[] = {
        // no field: the balances at the end of the open year
        {{"TFrmRptSoldeClient"},
         {"1 10 ALPHA 1 100.00", "2 11 BETA 400.00", "3 13 DELTA 999.00", "4 14 EPSILON -50.00", "5 12 GAMMA -200.00",
          "6 15 ZETA 12 345.67"},
         "14 594.67",
         "RECAP DES SOLDES CLIENTS"},
        {{"TFrmRptSoldeClient", "Mode=CA", "DateD=01/01/2024", "DateF=2024-06-30", "SortByAmount=1", "IdCom=1",
          "SalesmanName=COMMERCIAL UN"},
         {"1 10 ALPHA 3 700.00", "2 13 DELTA 500.00", "3 12 GAMMA -200.00"},
         "4 000.00",
         "RECAP DES C.A CLIENTS"},
        {{"TfrmRptSoldeFour"},
         {"1 20 FOUR ALPHA 900.00", "2 21 FOUR BETA 2 050.00", "3 22 FOUR GAMMA -250.00"},
         "2 700.00",
         "RECAP DES SOLDES FOURNISSEURS"},
        {{"TfrmRptSoldeFour", "Mode=CA", "DateD=01/04/2024", "DateF=30/04/2024", "SortByValue=oui"},
         {"1 22 FOUR GAMMA -250.00"},
         "-250.00",
         "RECAP DES C.A FOURNISSEURS"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        // Each case writes to a file of its own, so the PDF read back at the end cannot be left
        // over from the case before.
        const QString file = dir.filePath(QStringLiteral("recap%1.pdf").arg(++n));
        // The order is fixed: listing name, "0", output file, then the fields. That is why the
        // first argument is split from the rest.
        QStringList args{c.args.first(), QStringLiteral("0"), file};
        args += c.args.mid(1);
        // The pages also come back in `written`, which allows the same row checks as in the other
        // tests. Stopping here on a failure keeps the checks below from reading the pages of an
        // earlier case.
        ASSERT_EQ(RunPdfCommand(args, &msg, &written), 0) << msg.toStdString();
        EXPECT_EQ(printedRows(written), c.rows);
        EXPECT_EQ(recapText(written, "totSOLDE"), QString::fromLatin1(c.total));
        // The title is looked for in the text of the PDF itself, which shows that the file was
        // really written and not just the pages in memory.
        EXPECT_TRUE(PdfText(file).contains(QString::fromLatin1(c.title)));
    }
    // A value that is neither yes nor no must give exit code 1 and a message naming the listing,
    // the field and the value, rather than being taken as a no.
    EXPECT_EQ(RunPdfCommand({QStringLiteral("TfrmRptSoldeFour"), QStringLiteral("0"), dir.filePath("x.pdf"),
                             QStringLiteral("SortByValue=peut-être")},
                            &msg),
              1);
    EXPECT_EQ(msg, QStringLiteral("Valeur incorrecte pour TfrmRptSoldeFour, champ SortByValue : peut-être"));
}

// ---------------------------------------------------------------- two workstations

namespace {

// Shared by the child, which makes this number of prints, and by the parent, which expects the
// same number to be reported.
constexpr int kPrintsPerWorkstation = 15;

} // namespace

// Run by the test below as a workstation of its own: the first prints the
// balances of 30 June, the second those of 1 July, again and again.
TEST(SoldeRecapWorkstationChild, PrintsTheCustomerRecap) {
    const Workstation station;
    // The test is part of the same program, so an ordinary run of the suite meets it too. Without
    // a parent there is no shared database or start signal, and it steps aside.
    if (!station.isChild()) GTEST_SKIP() << "only as a child process of the two-workstation test";
    WorkstationSession session(station);
    // The child is a process of its own, so the formats and the year set by the fixture above do
    // not reach it and have to be set again.
    SetLocaleFormats();
    WC().ExerciseYear = 2024;
    const bool first = station.number == 1;
    // The two stations expect different totals, 600 apart, because ALPHA goes from 500 to 1 100
    // between the two dates. With equal totals, amounts taken from the other station would go
    // unnoticed.
    const QString expected = first ? QStringLiteral("12 995.67") : QStringLiteral("13 595.67");
    // Holds both children until they are ready, so that their prints overlap; started freely, the
    // first could finish before the second begins.
    station.waitForGo();
    // Errors are counted and reported to the parent, so one wrong print does not stop the
    // remaining ones.
    int wrong = 0;
    for (int i = 0; i < kPrintsPerWorkstation; ++i) {
        TFrmRptSoldeClient rpt;
        rpt.Unattended = true;
        rpt.DateF = first ? QDate(2024, 6, 30) : QDate(2024, 7, 1);
        // Alternates the two sorts, so both run while the other station is printing.
        rpt.SortByAmount = i % 2 == 1;
        const report::ReportPages p = rpt.Pages();
        if (recapText(p, "totSOLDE") != expected) ++wrong;
        // ALPHA is checked by himself because he is the customer whose balance differs between the
        // two days. A print with both faults counts twice, which does no harm since the parent
        // expects 0.
        if (printedAmounts(p)[10] != (first ? Money(500) : Money(1100))) ++wrong;
    }
    // The names differ by station so that the parent can tell them apart. The number of prints is
    // reported last, after the loop has run to its end.
    Workstation::report(first ? "wrong1" : "wrong2", wrong);
    Workstation::report(first ? "prints1" : "prints2", kPrintsPerWorkstation);
}

TEST(SoldeRecapWorkstations, TwoWorkstationsPrintingAtOnceEachGetTheirOwnAmounts) {
    Workstations ws(QStringLiteral("solde-recap.fdb"));
    ASSERT_TRUE(ws.ok()) << ws.error().toStdString();
    // The dossier goes in before the children start. The till tickets of the fixture are not
    // needed, since these prints are balances and tickets do not enter them.
    for (const char* sql : kDossier) ws.exec(QString::fromLatin1(sql));
    ASSERT_TRUE(ws.start(QStringLiteral("SoldeRecapWorkstationChild.PrintsTheCustomerRecap")));
    ws.go();
    ASSERT_TRUE(ws.finish());
    // Checked along with the errors because a child that skipped or stopped early would also
    // report no wrong print.
    EXPECT_EQ(ws.total("prints1"), kPrintsPerWorkstation);
    EXPECT_EQ(ws.total("prints2"), kPrintsPerWorkstation);
    EXPECT_EQ(ws.total("wrong1"), 0);
    EXPECT_EQ(ws.total("wrong2"), 0);
    // nothing was written into the dossier's own rows
    EXPECT_EQ(ws.scalar(QStringLiteral("SELECT CAST(SUM(MT_DIVERS) AS INTEGER) FROM FCL")), 2 * 777);
}
