// A customer's statement over the closed year against the year closing: the
// statement's closing balance is the balance the money services give at 31/12
// and the one the closing carries into the next year, till tickets on account
// included.
#include <QFile>
#include "MaintenanceFixture.h"
#include "support/Rows.h"
#include "maintenance/YearClosing.h"
#include "money/Figures.h"
#include "money/Statement.h"

using namespace mtest;

namespace {

class StatementClosingTest : public ClosingYearsTest {
protected:
    void SetUp() override {
        ClosingYearsTest::SetUp();
        if (HasFatalFailure()) return;
        // Customer 6, opened at 255: invoices 7 140 and 1 190, a credit note
        // of -595, payments 1 000 and -100 (a refund), a financial credit note
        // of 1 000 booked as its payment row; till tickets charged to him of
        // 600 (cheque 250 + cash 400 - discount 50) and 0; another customer's
        // ticket and an anonymous one.
        rows::Ticket(
            dm->NARDEX, 1, QDate(2024, 6, 1),
            {{"ID_CLIENT", "6"}, {"HFACT", QTime(11, 0)}, {"MT_CHQ", "250"}, {"MT_ESP", "400"}, {"MT_REM", "50"}});
        rows::Ticket(dm->NARDEX, 2, QDate(2024, 6, 2),
                     {{"ID_CLIENT", "6"}, {"HFACT", QTime(11, 0)}, {"MT_CHQ", "0"}, {"MT_ESP", "0"}, {"MT_REM", "0"}});
        rows::Ticket(dm->NARDEX, 3, QDate(2024, 6, 1),
                     {{"ID_CLIENT", "5"}, {"HFACT", QTime(11, 0)}, {"MT_CHQ", "0"}, {"MT_ESP", "80"}, {"MT_REM", "0"}});
        rows::Ticket(dm->NARDEX, 4, QDate(2024, 6, 1),
                     {{"ID_CLIENT", ""}, {"HFACT", QTime(12, 0)}, {"MT_CHQ", "0"}, {"MT_ESP", "45"}, {"MT_REM", "0"}});
        for (const char* sql : {
                 "INSERT INTO FCL (ID_CLIENT, NOM, OLDSOLDE) VALUES (6, 'CLIENT B', 255)",
                 "INSERT INTO FENT (ID_FACT, NOFACT, NOFACT1, DFACT, HFACT, ID_CLIENT, MP, AVOIR, MTHT, MTTVA, "
                 "MTREMISE, MTTMB, MT_TH) VALUES (10, '000010', 'J10', '2024-03-01', '10:00:00', 6, 2, 1, 6000, "
                 "1140, 0, 0, 0)",
                 "INSERT INTO FENT (ID_FACT, NOFACT, NOFACT1, DFACT, HFACT, ID_CLIENT, MP, AVOIR, MTHT, MTTVA, "
                 "MTREMISE, MTTMB, MT_TH) VALUES (11, '000011', 'J11', '2024-09-01', '10:00:00', 6, 2, 1, 1000, "
                 "190, 0, 0, 0)",
                 "INSERT INTO FENT (ID_FACT, NOFACT, NOFACT1, DFACT, HFACT, ID_CLIENT, MP, AVOIR, MTHT, MTTVA, "
                 "MTREMISE, MTTMB, MT_TH) VALUES (12, '000012', 'J12', '2024-10-01', '10:00:00', 6, 2, -1, -500, "
                 "-95, 0, 0, 0)",
                 "INSERT INTO FVCR (ID_VCR, ID_CLIENT, DATE_VCR, TIME_VCR, MONTANT, CHQ, ID, LIBELLE) "
                 "VALUES (1, 6, '2024-04-01', '09:00:00', 1000, 0, '', 'VERS')",
                 "INSERT INTO FVCR (ID_VCR, ID_CLIENT, DATE_VCR, TIME_VCR, MONTANT, CHQ, ID, LIBELLE) "
                 "VALUES (2, 6, '2024-11-01', '09:00:00', -100, 0, '', 'REMB')",
                 "INSERT INTO FENT_AF (ID_FACT, NOFACT, DFACT, ID_CLIENT, MP, AVOIR, MTHT, MTTVA, MTREMISE, MTTMB) "
                 "VALUES (1, '00001', '2024-05-01', 6, 2, -1, -1000, 0, 0, 0)",
                 "INSERT INTO FVCR (ID_VCR, ID_CLIENT, DATE_VCR, TIME_VCR, MONTANT, CHQ, ID, LIBELLE) "
                 "VALUES (3, 6, '2024-05-01', '09:00:00', 1000, 1, 'AF00001', 'AVOIR')",
             })
            exec(QString::fromUtf8(sql));
        openNextYear();
        if (HasFatalFailure()) return;
        next.ExecuteImmediate(QStringLiteral("INSERT INTO FCL (ID_CLIENT, NOM) VALUES (6, 'CLIENT B')"));
        next.Commit();
        openClosedYear();
    }
    Money carried(qint64 client) {
        fb::Query q(next, QStringLiteral("SELECT OLDSOLDE FROM FCL WHERE ID_CLIENT = :ID"));
        q.ParamByName(QStringLiteral("ID")).AsInteger(client);
        q.Open();
        const Money m = q.Eof() ? Money() : q.FieldByIndex(0).AsDecimal();
        q.Close();
        next.Commit();
        return m;
    }
};

} // namespace

TEST_F(StatementClosingTest, TheYearsStatementClosesOnTheBalanceTheClosingCarries) {
    const QDate end(2024, 12, 31);
    // 255 + 7 140 + 1 190 - 595 - 1 000 + 100 - 1 000; his tickets were paid
    // when made
    const Money expected = Money::fromString(QStringLiteral("6090"));
    const Statement year = BuildStatement(dm->NARDEX, CustomerStatementRules(false), 6, QDate(2024, 1, 1), end, 2024);
    EXPECT_EQ(year.closing(), expected);
    EXPECT_EQ(year.rows.back().balance, expected);
    EXPECT_EQ(PartyBalanceAt(dm->NARDEX, PartySide::Customer, 6, end, QTime()), expected);
    QStringList tickets;
    for (const StatementRow& r : year.rows)
        if (r.type == QLatin1String("T")) tickets << r.label + QLatin1Char('|') + r.debit.toString(2);
    EXPECT_EQ(
        tickets,
        (QStringList{QStringLiteral("TICKET DE CAISSE N° 1|600.00"), QStringLiteral("TICKET DE CAISSE N° 2|0.00")}));
    // A statement from July opens on the balance that holds the June ticket.
    const Statement secondHalf =
        BuildStatement(dm->NARDEX, CustomerStatementRules(false), 6, QDate(2024, 7, 1), end, 2024);
    EXPECT_EQ(secondHalf.closing(), expected);

    YearClosing closing(closed, next, 2024);
    EXPECT_EQ(closing.Balances(true).at(6), expected);
    ASSERT_EQ(closing.CarryClients(), YearClosing::Outcome::Done);
    EXPECT_EQ(carried(6), expected);
}
