// Balances at a moment, turnover, stock at a date, loyalty points and packaging
// balances computed from the stored rows.
#include <gtest/gtest.h>
#include <ostream>
#include "core/UDM.h"
#include "core/WorkingContext.h"
#include "fb/Query.h"
#include "money/Figures.h"
#include "support/DossierDb.h"
#include "support/Rows.h"

#include "support/Printers.h"

namespace {

const QDate D1(2026, 3, 9), D2(2026, 3, 10), D3(2026, 3, 11);

class BalanceTest : public DossierDbTest {
protected:
    void SetUp() override {
        DossierDbTest::SetUp();
        WC().ExerciseYear = 2026;
        dm = std::make_unique<TDM>(nullptr, false);
        dm->NARDEX.Open(db->path(), WC().DbUser, WC().DbPassword);
        SetDM(dm.get());
        fig = std::make_unique<Figures>(dm->NARDEX, WC().ExerciseYear);
    }
    void TearDown() override {
        fig.reset();
        SetDM(nullptr);
        dm.reset();
        DossierDbTest::TearDown();
    }
    // Runs a statement in the open transaction; the rows it touched.
    qint64 exec(const QString& sql) {
        fb::Query q(dm->NARDEX, sql);
        return q.ExecSQL();
    }
    static QString d(const QDate& date) { return date.toString(QStringLiteral("''yyyy-MM-dd''")); }
    Money fieldOf(const QString& sql) {
        fb::Query q(dm->NARDEX, sql);
        q.Open();
        return q.FieldByIndex(0).AsDecimal();
    }

    // A sales invoice of one customer: header only (the balance reads the totals).
    void invoice(int id, int client, const QDate& date, const QString& time, const QString& mtht,
                 const QString& mttva = QStringLiteral("0"), const QString& mtth = QStringLiteral("NULL")) {
        exec(QStringLiteral("INSERT INTO FENT (ID_FACT, NOFACT, DFACT, HFACT, ID_CLIENT, MP, AVOIR, MTHT, MTTVA, "
                            "MTREMISE, MTTMB, MT_TH) VALUES (%1, '%2', %3, '%4', %5, 0, 1, %6, %7, 0, 0, %8)")
                 .arg(id)
                 .arg(id, 6, 10, QLatin1Char('0'))
                 .arg(d(date), time)
                 .arg(client)
                 .arg(mtht, mttva, mtth));
    }
    void payment(int id, int client, const QDate& date, const QString& time, const QString& amount, int chq = 0,
                 const QString& ref = QStringLiteral("")) {
        exec(QStringLiteral("INSERT INTO FVCR (ID_VCR, ID_CLIENT, DATE_VCR, TIME_VCR, MONTANT, CHQ, ID) "
                            "VALUES (%1, %2, %3, '%4', %5, %6, '%7')")
                 .arg(id)
                 .arg(client)
                 .arg(d(date), time, amount)
                 .arg(chq)
                 .arg(ref));
    }
    // The settings row these figures read, in place of the dossier's own.
    void params(const QString& extra = QString()) {
        exec(QStringLiteral("DELETE FROM T_PARAMS"));
        exec(
            QStringLiteral("INSERT INTO T_PARAMS (FMT_NO_FACT, FACT_BY_FACT, ENTETE, NO_BON, NORD_BON, USE_PACK, "
                           "USE_MAJ, USE_BON_CAISSE, PRINT_PACK, PRINT_PU, PRINT_DESIG, PRINT_OLD_SOLDE, "
                           "DISPLAY_QT_ST, MODIF_DESIG, MODIF_TICKET, DEFAULT_MP, DEC_STK, DEC_CRD_MAX, "
                           "SAISIE_RAPIDE) VALUES (0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0)"));
        if (!extra.isEmpty()) {
            ASSERT_EQ(exec(QStringLiteral("UPDATE T_PARAMS SET ") + extra), 1);
        }
    }

    std::unique_ptr<TDM> dm;
    std::unique_ptr<Figures> fig;
};

// The moment rule: a row counts when dated before the day, or on the day before
// the time; no time means the whole day.
TEST_F(BalanceTest, CustomerBalanceFollowsTheMomentRule) {
    exec("INSERT INTO FCL (ID_CLIENT, NOM, OLDSOLDE) VALUES (1, 'Client A', 1000)");
    exec("INSERT INTO FCL (ID_CLIENT, NOM, OLDSOLDE) VALUES (2, 'Client B', 7)");
    invoice(1, 1, D2, "09:00:00", "400", "76"); // 476, MT_TH left NULL
    invoice(2, 1, D3, "08:00:00", "100");
    invoice(3, 2, D1, "08:00:00", "999"); // another customer
    payment(1, 1, D2, "10:00:00", "300");
    payment(2, 2, D1, "10:00:00", "5");
    // A till ticket of the customer: ID_CLIENT is text there.
    rows::Ticket(dm->NARDEX, 1, D2,
                 {{"ID_CLIENT", "1"}, {"HFACT", QTime(11, 0)}, {"MT_CHQ", "20"}, {"MT_ESP", "70"}, {"MT_REM", "10"}});

    struct Case {
        QDate date;
        QTime time;
        const char* expected;
    };
    const Case cases[] = {
        {D1, QTime(23, 0), "1000"}, {D2, QTime(9, 0), "1000"}, // the invoice of 09:00 is not before 09:00
        {D2, QTime(9, 1), "1476"},  {D2, QTime(10, 0), "1476"}, // the payment of 10:00 counts at 10:01, not at 10:00
        {D2, QTime(10, 1), "1176"}, {D2, QTime(11, 30), "1176"}, // the ticket, paid when made, leaves it
        {D2, QTime(), "1176"}, // no time: the whole day
        {D3, QTime(7, 59), "1176"}, {QDate(), QTime(), "1276"}, // no date: end of the open year
    };
    for (const Case& c : cases)
        EXPECT_EQ(fig->PartyBalanceAt(PartySide::Customer, 1, c.date, c.time),
                  Money::fromString(QLatin1String(c.expected)))
            << c.date.toString().toStdString() << " " << c.time.toString().toStdString();
    EXPECT_EQ(fig->PartyBalanceAt(PartySide::Customer, 2, D3, QTime(12, 0)), Money(7 + 999 - 5));
}

TEST_F(BalanceTest, CustomerWithoutRowsHasZeroBalance) {
    exec("INSERT INTO FCL (ID_CLIENT, NOM) VALUES (3, 'Nouveau')");
    EXPECT_EQ(fig->PartyBalanceAt(PartySide::Customer, 3, D2, QTime(12, 0)), Money());
    EXPECT_EQ(fig->PartyBalanceAt(PartySide::Customer, 404, D2, QTime(12, 0)), Money());
    EXPECT_EQ(fig->PartyTurnoverTo(PartySide::Customer, 3, D2), Money());
    EXPECT_EQ(fig->PartyBalanceAt(PartySide::Supplier, 404, D2, QTime(12, 0)), Money());
}

// A financial credit note is stored with negative totals and writes a payment
// row "AF" + number of its absolute total: booked on credit ("Terme"), the
// balance counts it once.
TEST_F(BalanceTest, FinancialCreditNoteCountsOnceInBalanceAndLowersTurnover) {
    exec("INSERT INTO FCL (ID_CLIENT, NOM, OLDSOLDE) VALUES (1, 'Client A', 1000)");
    invoice(1, 1, D1, "09:00:00", "500");
    exec(QStringLiteral("INSERT INTO FENT_AF (ID_FACT, NOFACT, DFACT, HFACT, ID_CLIENT, MP, AVOIR, MTHT, MTTVA, "
                        "MTREMISE, MTTMB, MT_TH) VALUES (1, '00001', %1, '10:00:00', 1, 2, -1, -200, -38, 0, 0, 0)")
             .arg(d(D2)));
    payment(1, 1, D2, "10:00:00", "238", 0, "AF00001");

    EXPECT_EQ(fig->PartyBalanceAt(PartySide::Customer, 1, D2, QTime(10, 0)), Money(1500));
    EXPECT_EQ(fig->PartyBalanceAt(PartySide::Customer, 1, D2, QTime(10, 1)), Money(1500 - 238));
    EXPECT_EQ(fig->PartyTurnoverTo(PartySide::Customer, 1, D1), Money(500));
    EXPECT_EQ(fig->PartyTurnoverTo(PartySide::Customer, 1, D2), Money(500 - 238));
}

// Refunded in cash or by cheque, a financial credit note gives its party the
// money instead of the credit: the balance stays where it was, and the refund
// leaves the till (a supplier's comes in); a cheque stays out of the till.
TEST_F(BalanceTest, RefundedCreditNoteLeavesTheBalanceAndMovesTheTill) {
    // Mode 0 "Espèce", 1 "Chèque", 2 "Terme".
    auto note = [&](bool customer, int id, int party, int mp, const char* total) {
        exec(QStringLiteral("INSERT INTO %1 (ID_FACT, NOFACT, DFACT, HFACT, %2, MP, AVOIR, MTHT, MTTVA, MTREMISE, "
                            "MTTMB, MT_TH) VALUES (%3, '%4', %5, '10:00:00', %6, %7, -1, %8, 0, 0, 0, 0)")
                 .arg(customer ? "FENT_AF" : "FENT_AF_FR", customer ? "ID_CLIENT" : "ID_FOUR")
                 .arg(id)
                 .arg(id, 5, 10, QLatin1Char('0'))
                 .arg(d(D2))
                 .arg(party)
                 .arg(mp)
                 .arg(QString::fromLatin1(customer ? "-" : "") + QLatin1String(total)));
    };
    // The row each note's window writes: its amount, CHQ 1 by cheque only.
    auto row = [&](bool customer, int id, int party, const char* amount, int chq, int note) {
        exec(QStringLiteral("INSERT INTO %1 VALUES (%2, %3, %4, '10:00:00', %5, %6, '%7')")
                 .arg(customer ? "FVCR (ID_VCR, ID_CLIENT, DATE_VCR, TIME_VCR, MONTANT, CHQ, ID)"
                               : "FVFR (ID_VFR, ID_FOUR, DATE_VFR, TIME_VFR, MONTANT, CHQ, ID)")
                 .arg(id)
                 .arg(party)
                 .arg(d(D2), QLatin1String(amount))
                 .arg(chq)
                 .arg(QString::fromLatin1(customer ? "AF" : "AF_F") +
                      QStringLiteral("%1").arg(note, 5, 10, QLatin1Char('0'))));
    };
    // A customer at 500.00 whose note of 100.00 is refunded in cash.
    exec("INSERT INTO FCL (ID_CLIENT, NOM, OLDSOLDE) VALUES (1, 'Rembourse', 500)");
    note(true, 1, 1, 0, "100");
    row(true, 1, 1, "100", 0, 1);
    // A customer who paid 200.00, took a ticket of 142.80 and had two notes
    // refunded, 50.00 in cash and 30.00 by cheque.
    exec("INSERT INTO FCL (ID_CLIENT, NOM, OLDSOLDE) VALUES (2, 'Ticket', 0)");
    payment(2, 2, D1, "09:00:00", "200");
    rows::Ticket(dm->NARDEX, 1, D1,
                 {{"ID_CLIENT", "2"}, {"HFACT", QTime(11, 0)}, {"MT_CHQ", "0"}, {"MT_ESP", "142.80"}, {"MT_REM", "0"}});
    note(true, 2, 2, 0, "50");
    row(true, 3, 2, "50", 0, 2);
    note(true, 3, 2, 1, "30");
    row(true, 4, 2, "30", 1, 3);
    // A supplier at 300.00 whose note of 100.00 is refunded to the shop in cash.
    exec("INSERT INTO FFR (ID_FOUR, NOM, OLDSOLDE) VALUES (3, 'Fournisseur', 300)");
    note(false, 1, 3, 0, "100");
    row(false, 1, 3, "100", 0, 1);

    struct Case {
        const char* who;
        PartySide side;
        int id;
        const char* before;
        const char* after;
    };
    const Case cases[] = {
        {"customer refunded in cash", PartySide::Customer, 1, "500", "500"},
        {"customer with a ticket and two refunds", PartySide::Customer, 2, "-200", "-200"},
        {"supplier refunding the shop in cash", PartySide::Supplier, 3, "300", "300"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(fig->PartyBalanceAt(c.side, c.id, D2, QTime(9, 0)), Money::fromString(QLatin1String(c.before)))
            << c.who;
        EXPECT_EQ(fig->PartyBalanceAt(c.side, c.id, D2, QTime()), Money::fromString(QLatin1String(c.after))) << c.who;
    }
    // The till: 200.00 received and the ticket's 142.80 in cash, then 100.00
    // and 50.00 given back in cash, 100.00 received back from the supplier;
    // the cheque of 30.00 stays out of it.
    const Money ticket = Money::fromString(QStringLiteral("142.80"));
    EXPECT_EQ(fig->TillBalanceAt(0, D2, QTime(9, 0)), Money(200) + ticket);
    EXPECT_EQ(fig->TillBalanceAt(0, D2, QTime()), Money(200 - 100 - 50 + 100) + ticket);
    // Every party's balance in one statement (the closing's and the recaps')
    // says the same.
    for (PartySide side : {PartySide::Customer, PartySide::Supplier}) {
        fb::Query q(dm->NARDEX, PartyBalancesSql(side, true));
        q.ParamByName(QStringLiteral("D")).AsDate(D3);
        q.Open();
        for (; !q.Eof(); q.Next())
            for (const Case& c : cases)
                if (c.side == side && c.id == q.FieldByIndex(0).AsInteger()) {
                    EXPECT_EQ(q.FieldByIndex(1).AsDecimal(), Money::fromString(QLatin1String(c.after))) << c.who;
                }
    }
}

TEST_F(BalanceTest, SupplierBalanceAndTurnover) {
    exec("INSERT INTO FFR (ID_FOUR, NOM, OLDSOLDE) VALUES (4, 'Fournisseur', 50)");
    exec("INSERT INTO FFR (ID_FOUR, NOM, OLDSOLDE) VALUES (5, 'Autre', 0)");
    exec(QStringLiteral("INSERT INTO FENT_H (ID_FACT, NOFACT, DFACT, HFACT, ID_FOUR, MP, AVOIR, MTHT, MTTVA, "
                        "MTREMISE, MTTMB, MT_TH) VALUES (1, '000001', %1, '14:00:00', 4, 0, 1, 1000, 190, 10, 0, 0)")
             .arg(d(D2)));
    exec(QStringLiteral("INSERT INTO FENT_H (ID_FACT, NOFACT, DFACT, HFACT, ID_FOUR, MP, AVOIR, MTHT, MTTVA, "
                        "MTREMISE, MTTMB, MT_TH) VALUES (2, '000002', %1, '14:00:00', 5, 0, 1, 77, 0, 0, 0, 0)")
             .arg(d(D2)));
    exec(QStringLiteral("INSERT INTO FVFR (ID_VFR, ID_FOUR, DATE_VFR, TIME_VFR, MONTANT, CHQ, ID) "
                        "VALUES (1, 4, %1, '15:00:00', 400, 0, '')")
             .arg(d(D2)));
    exec(QStringLiteral("INSERT INTO FENT_AF_FR (ID_FACT, NOFACT, DFACT, HFACT, ID_FOUR, MP, AVOIR, MTHT, MTTVA, "
                        "MTREMISE, MTTMB, MT_TH) VALUES (1, '00001', %1, '16:00:00', 4, 2, -1, -100, 0, 0, 0, 0)")
             .arg(d(D2)));
    exec(QStringLiteral("INSERT INTO FVFR (ID_VFR, ID_FOUR, DATE_VFR, TIME_VFR, MONTANT, CHQ, ID) "
                        "VALUES (2, 4, %1, '16:00:00', 100, 0, 'AF_F00001')")
             .arg(d(D2)));

    EXPECT_EQ(fig->PartyBalanceAt(PartySide::Supplier, 4, D2, QTime(14, 0)), Money(50));
    EXPECT_EQ(fig->PartyBalanceAt(PartySide::Supplier, 4, D2, QTime(14, 30)), Money(50 + 1180));
    EXPECT_EQ(fig->PartyBalanceAt(PartySide::Supplier, 4, D2, QTime(15, 30)), Money(50 + 1180 - 400));
    EXPECT_EQ(fig->PartyBalanceAt(PartySide::Supplier, 4, D2, QTime()), Money(50 + 1180 - 400 - 100));
    EXPECT_EQ(fig->PartyTurnoverTo(PartySide::Supplier, 4, D1), Money());
    EXPECT_EQ(fig->PartyTurnoverTo(PartySide::Supplier, 4, D2), Money(1180 - 100));
}

TEST_F(BalanceTest, TillBalanceCountsCashOnly) {
    exec("INSERT INTO SOLDE_CAISSE (ID_CAISSE, MT_SOLDE) VALUES (1, 5000)");
    payment(1, 9, D1, "09:00:00", "300.25", 0);
    payment(2, 9, D1, "09:00:00", "1000", 1); // a cheque does not go through the till
    payment(3, 9, D2, "09:00:00", "80", 0); // after the moment
    exec(QStringLiteral("INSERT INTO FVFR (ID_VFR, ID_FOUR, DATE_VFR, TIME_VFR, MONTANT, CHQ) "
                        "VALUES (1, 4, %1, '10:00:00', 200, 0)")
             .arg(d(D1)));
    exec(QStringLiteral("INSERT INTO FVFR (ID_VFR, ID_FOUR, DATE_VFR, TIME_VFR, MONTANT, CHQ) "
                        "VALUES (2, 4, %1, '10:00:00', 700, 1)")
             .arg(d(D1)));
    exec(QStringLiteral("INSERT INTO FDEP (ID_DEP, DATE_DEP, TIME_DEP, MONTANT) VALUES (1, %1, '11:00:00', 50)")
             .arg(d(D1)));
    EXPECT_EQ(fig->TillBalanceAt(1, D2, QTime(8, 0)), Money::fromString(QStringLiteral("5050.25")));
    EXPECT_EQ(fig->TillBalanceAt(2, D2, QTime(8, 0)), Money::fromString(QStringLiteral("50.25"))); // no row: from 0
    EXPECT_EQ(fig->TillBalanceAt(1, D1, QTime(10, 30)), Money::fromString(QStringLiteral("5100.25")));
}

// A row of the day whose time was left empty counts as made at midnight: it is in
// the day's figure at any time of the day, as it is without a time.
TEST_F(BalanceTest, RowsOfTheDayWithoutATimeCountAtMidnight) {
    exec("INSERT INTO FCL (ID_CLIENT, NOM, OLDSOLDE) VALUES (1, 'Client A', 1000)");
    exec(QStringLiteral("INSERT INTO FENT (ID_FACT, NOFACT, DFACT, HFACT, ID_CLIENT, MP, AVOIR, MTHT, MTTVA, "
                        "MTREMISE, MTTMB, MT_TH) VALUES (1, '000001', %1, NULL, 1, 0, 1, 500, 0, 0, 0, 0)")
             .arg(d(D2)));
    exec(QStringLiteral("INSERT INTO FVCR (ID_VCR, ID_CLIENT, DATE_VCR, TIME_VCR, MONTANT, CHQ, ID) "
                        "VALUES (1, 1, %1, NULL, 200, 0, '')")
             .arg(d(D2)));
    exec("INSERT INTO FFR (ID_FOUR, NOM, OLDSOLDE) VALUES (4, 'Fournisseur', 50)");
    exec(QStringLiteral("INSERT INTO FENT_H (ID_FACT, NOFACT, DFACT, HFACT, ID_FOUR, MP, AVOIR, MTHT, MTTVA, "
                        "MTREMISE, MTTMB, MT_TH) VALUES (1, '000001', %1, NULL, 4, 0, 1, 700, 0, 0, 0, 0)")
             .arg(d(D2)));
    exec(QStringLiteral("INSERT INTO FVFR (ID_VFR, ID_FOUR, DATE_VFR, TIME_VFR, MONTANT, CHQ, ID) "
                        "VALUES (1, 4, %1, NULL, 300, 0, '')")
             .arg(d(D2)));
    exec(QStringLiteral("INSERT INTO FDEP (ID_DEP, DATE_DEP, TIME_DEP, MONTANT) VALUES (1, %1, NULL, 40)").arg(d(D2)));
    exec("INSERT INTO SOLDE_CAISSE (ID_CAISSE, MT_SOLDE) VALUES (1, 5000)");

    for (const QTime& t : {QTime(), QTime(0, 0, 1), QTime(8, 0), QTime(23, 59)}) {
        const std::string at = t.toString().toStdString();
        EXPECT_EQ(fig->PartyBalanceAt(PartySide::Customer, 1, D2, t), Money(1000 + 500 - 200)) << at;
        EXPECT_EQ(fig->PartyBalanceAt(PartySide::Supplier, 4, D2, t), Money(50 + 700 - 300)) << at;
        EXPECT_EQ(fig->TillBalanceAt(1, D2, t), Money(5000 + 200 - 300 - 40)) << at;
    }
    // The day before, none of them counts yet.
    EXPECT_EQ(fig->PartyBalanceAt(PartySide::Customer, 1, D1, QTime(23, 0)), Money(1000));
    EXPECT_EQ(fig->PartyBalanceAt(PartySide::Supplier, 4, D1, QTime(23, 0)), Money(50));
    EXPECT_EQ(fig->TillBalanceAt(1, D1, QTime(23, 0)), Money(5000));
}

class StockAtTest : public BalanceTest {
protected:
    void SetUp() override {
        BalanceTest::SetUp();
        exec("INSERT INTO FART (ID_ART, DESIG) VALUES (1, 'Huile 5L')");
        for (int dep : {1, 2})
            exec(QStringLiteral("INSERT INTO QTE_IN_DEPOT (ID_DEPOT, ID_ART, QT_ST) VALUES (%1, 1, 0)").arg(dep));
        exec("INSERT INTO T_STK_INIT (ID_ART, QTE, ID_DEPOT) VALUES (1, 100, 1)");
        // D1: purchase of 50.5 into depot 1
        exec(QStringLiteral("INSERT INTO FENT_H (ID_FACT, NOFACT, DFACT, HFACT, ID_FOUR, MP, AVOIR) "
                            "VALUES (1, '000001', %1, '08:00:00', 4, 0, 1)")
                 .arg(d(D1)));
        exec("INSERT INTO FDET_H (ID_FACT, NUM, ID_ART, QTE, AVOIR, CTL, ID_DEPOT) VALUES (1, 1, 1, 50.5, 1, '1', 1)");
        // D2: sale of 10 from depot 1, till ticket of 4
        invoice(1, 1, D2, "09:00:00", "0");
        exec("INSERT INTO FDET (ID_FACT, NUM, ID_ART, QTE, AVOIR, CTL, ID_DEPOT) VALUES (1, 1, 1, 10, 1, '1', 1)");
        exec("INSERT INTO FDET (ID_FACT, NUM, ID_ART, QTE, AVOIR, CTL, ID_DEPOT) VALUES (1, 2, -1, 0, 0, '2', 1)");
        rows::Ticket(dm->NARDEX, 1, D2, {{"ID_CLIENT", "1"}, {"HFACT", QTime(12, 0)}});
        exec("INSERT INTO FDET_CS (ID_FACT, NUM, ID_ART, QTE, P_UNIT) VALUES (1, 1, 1, 4, 100)");
        // D3: credit note taking 3 back into depot 1, stock move SENS 1 with QTE -5,
        // transfer of 20 from depot 1 to depot 2
        invoice(2, 1, D3, "09:00:00", "0");
        exec("INSERT INTO FDET (ID_FACT, NUM, ID_ART, QTE, AVOIR, CTL, ID_DEPOT) VALUES (2, 1, 1, 3, -1, '1', 1)");
        exec(QStringLiteral("INSERT INTO MVT_STK (ID_MVT, DATE_MVT, ID_ART, SENS, QTE, ID_DEPOT) "
                            "VALUES (1, %1, 1, 1, -5, 1)")
                 .arg(d(D3)));
        exec(QStringLiteral("INSERT INTO FENT_TR (ID_FACT, NOFACT, DFACT, HFACT, ID_DEPOT_SRC, ID_DEPOT_DST) "
                            "VALUES (1, '000001', %1, '10:00:00', 1, 2)")
                 .arg(d(D3)));
        exec("INSERT INTO FDET_TR (ID_FACT, NUM, ID_ART, QTE) VALUES (1, 1, 1, 20)");
    }
};

TEST_F(StockAtTest, ArticleStockAtADateUsesTheTriggersFormula) {
    EXPECT_EQ(fig->ArticleStockAt(1, D1.addDays(-1)), Money(100));
    EXPECT_EQ(fig->ArticleStockAt(1, D1), Money::fromString(QStringLiteral("150.5")));
    EXPECT_EQ(fig->ArticleStockAt(1, D2), Money::fromString(QStringLiteral("136.5"))); // - 10 - 4
    EXPECT_EQ(fig->ArticleStockAt(1, D3), Money::fromString(QStringLiteral("134.5"))); // + 3 - 5
    // Up to the end of the open year it is the stock the triggers keep.
    EXPECT_EQ(fig->ArticleStockAt(1, QDate()), fieldOf(QStringLiteral("SELECT QT_ST FROM FART WHERE ID_ART = 1")));
    EXPECT_EQ(fig->DepotStockAt(1, -1, D3), fig->ArticleStockAt(1, D3));
}

TEST_F(StockAtTest, DepotStockIgnoresTillTicketsAndFollowsTransfers) {
    EXPECT_EQ(fig->DepotStockAt(1, 1, D1), Money::fromString(QStringLiteral("150.5")));
    EXPECT_EQ(fig->DepotStockAt(1, 1, D2), Money::fromString(QStringLiteral("140.5"))); // the ticket stays out
    EXPECT_EQ(fig->DepotStockAt(1, 1, D3), Money::fromString(QStringLiteral("118.5"))); // + 3 - 5 - 20
    EXPECT_EQ(fig->DepotStockAt(1, 2, D2), Money());
    EXPECT_EQ(fig->DepotStockAt(1, 2, D3), Money(20));
    // Depot 2's figure is what the triggers hold for it (no opening stock there).
    EXPECT_EQ(fig->DepotStockAt(1, 2, QDate()),
              fieldOf(QStringLiteral("SELECT QT_ST FROM QTE_IN_DEPOT WHERE ID_DEPOT = 2 AND ID_ART = 1")));
}

TEST_F(BalanceTest, LoyaltyPoints) {
    params("CA_POINT = 100, VAL_POINT = 10");
    exec("INSERT INTO FCL (ID_CLIENT, NOM, OLD_NB_POINT) VALUES (1, 'Fidèle', 3)");
    exec("INSERT INTO FART (ID_ART, DESIG, NOT_FIDEL) VALUES (1, 'A', 0)");
    exec("INSERT INTO FART (ID_ART, DESIG, NOT_FIDEL) VALUES (2, 'Exclu', 1)");
    exec("INSERT INTO FART (ID_ART, DESIG) VALUES (3, 'Sans réglage')");
    rows::Ticket(dm->NARDEX, 1, D1, {{"ID_CLIENT", "1"}});
    rows::Ticket(dm->NARDEX, 2, D2, {{"ID_CLIENT", "1"}});
    rows::Ticket(dm->NARDEX, 3, D2, {{"ID_CLIENT", "2"}});
    exec("INSERT INTO FDET_CS (ID_FACT, NUM, ID_ART, QTE, P_UNIT) VALUES (1, 1, 1, 10, 100)"); // 1000
    exec("INSERT INTO FDET_CS (ID_FACT, NUM, ID_ART, QTE, P_UNIT) VALUES (1, 2, 2, 1, 500)"); // excluded
    exec("INSERT INTO FDET_CS (ID_FACT, NUM, ID_ART, QTE, P_UNIT) VALUES (2, 1, 1, 2.5, 100)"); // 250
    exec("INSERT INTO FDET_CS (ID_FACT, NUM, ID_ART, QTE, P_UNIT) VALUES (2, 2, 3, 1, 100)"); // NULL: excluded
    exec("INSERT INTO FDET_CS (ID_FACT, NUM, ID_ART, QTE, P_UNIT) VALUES (3, 1, 1, 50, 100)"); // other customer
    exec("INSERT INTO T_BONUS (ID_BONUS, ID_FACT, ID_CLIENT, ID_VENDOR, MONTANT) VALUES (1, 1, 1, 1, 20)");
    // (1250 - (20 / 10) x 100) / 100 = 10.50, plus 3 of the past.
    EXPECT_EQ(fig->ClientLoyaltyPoints(1), Money::fromString(QStringLiteral("13.5")));

    // The points are cut to two decimals, never rounded: 1250 / 3 = 416.666... -> 416.66
    ASSERT_EQ(exec("UPDATE T_PARAMS SET CA_POINT = 3"), 1);
    exec("DELETE FROM T_BONUS");
    EXPECT_EQ(fig->ClientLoyaltyPoints(1), Money::fromString(QStringLiteral("419.66")));
    // Bonuses above what was earned give no negative points.
    exec("INSERT INTO T_BONUS (ID_BONUS, ID_FACT, ID_CLIENT, ID_VENDOR, MONTANT) VALUES (2, 1, 1, 1, 100000)");
    EXPECT_EQ(fig->ClientLoyaltyPoints(1), Money(3));
    ASSERT_EQ(exec("UPDATE T_PARAMS SET VAL_POINT = 0"), 1);
    EXPECT_EQ(fig->ClientLoyaltyPoints(1), Money());
}

TEST_F(BalanceTest, PackagingBalanceOfCustomerAndSupplier) {
    params();
    exec("INSERT INTO FART (ID_ART, DESIG, ID_EMBALLAGE, COND) VALUES (1, 'Eau 1.5L x12', 7, 12)");
    exec("INSERT INTO FART (ID_ART, DESIG, ID_EMBALLAGE, COND) VALUES (2, 'Autre caisse', 8, 6)");
    exec("INSERT INTO SLD_EMB (TYPE_TIERS, ID_TIERS, ID_EMB, QTE) VALUES ('C', 1, 7, 5)");
    exec("INSERT INTO SLD_EMB (TYPE_TIERS, ID_TIERS, ID_EMB, QTE) VALUES ('F', 1, 7, 40)");
    invoice(1, 1, D1, "09:00:00", "0");
    exec("INSERT INTO FDET (ID_FACT, NUM, ID_ART, QTE, AVOIR, CTL) VALUES (1, 1, 1, 24, 1, '1')");
    exec("INSERT INTO FDET (ID_FACT, NUM, ID_ART, QTE, AVOIR, CTL) VALUES (1, 2, 2, 60, 1, '1')"); // other type
    invoice(2, 1, D2, "09:00:00", "0");
    exec("INSERT INTO FDET (ID_FACT, NUM, ID_ART, QTE, AVOIR, CTL) VALUES (2, 1, 1, 12, -1, '1')"); // credit line
    invoice(3, 1, D3, "09:00:00", "0");
    exec("INSERT INTO FDET (ID_FACT, NUM, ID_ART, QTE, AVOIR, CTL) VALUES (3, 1, 1, 120, 1, '1')"); // after the date
    exec(QStringLiteral("INSERT INTO FENT_EMB_CL (ID_FACT, ID_CLIENT, DFACT) VALUES (1, 1, %1)").arg(d(D2)));
    exec("INSERT INTO FDET_EMB_CL (ID_FACT, ID_EMB, QTE) VALUES (1, 7, 3)");
    exec("INSERT INTO FDET_EMB_CL (ID_FACT, ID_EMB, QTE) VALUES (1, 8, 2)");

    EXPECT_EQ(fig->PackagingBalance(PartySide::Customer, 1, D2, 7), 5 + 24 - 12 - 3); // by units
    EXPECT_EQ(fig->PackagingBalance(PartySide::Customer, 1, D1, 7), 5 + 24);
    ASSERT_EQ(exec("UPDATE T_PARAMS SET USE_PACK = 1"), 1);
    EXPECT_EQ(fig->PackagingBalance(PartySide::Customer, 1, D2, 7), 5 + 2 - 1 - 3); // by packs
    EXPECT_EQ(fig->PackagingBalance(PartySide::Customer, 1, D2, 8), 10 - 2);
    EXPECT_EQ(fig->PackagingBalance(PartySide::Customer, 2, D2, 7), 0);

    // Supplier: purchases bring packs in, returns to the supplier take them out.
    exec(QStringLiteral("INSERT INTO FENT_H (ID_FACT, NOFACT, DFACT, ID_FOUR, MP, AVOIR) "
                        "VALUES (1, '000001', %1, 1, 0, 1)")
             .arg(d(D1)));
    exec("INSERT INTO FDET_H (ID_FACT, NUM, ID_ART, QTE, AVOIR, CTL) VALUES (1, 1, 1, 66, 1, '1')"); // 5.5 packs
    exec(QStringLiteral("INSERT INTO FENT_EMB_FR (ID_FACT, ID_FOUR, ANNEE, DFACT) VALUES (1, 1, 2026, %1)").arg(d(D2)));
    exec("INSERT INTO FDET_EMB_FR (ID_FACT, ID_EMB, QTE) VALUES (1, 7, 10)");
    // 66 bottles by 12 fill 5 whole crates, not 5.5 rounded to 6
    EXPECT_EQ(fig->PackagingBalance(PartySide::Supplier, 1, D2, 7), 40 + 5 - 10);
    EXPECT_EQ(LinePacks(Money(66), Money(12), true), 5);
}

} // namespace
