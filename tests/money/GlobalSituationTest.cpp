// The global situation at 15/03/2024 on a small dossier worked out by hand.
//
// Stock (family: articles, stock at the date x average cost):
//   1 OUTILS   VIS    opening 10 at 5.00, bought 10 at 8.00, 4 invoiced: 16 x 6.50 = 104.00
//              ECROU  never bought: a move of +2, at its P_HA 3.00      =   6.00
//   2 (no FFAM row)  NEG  1 invoiced, P_HA 4.00: -1 x 4.00             =  -4.00
//   6 (no FFAM row)  PLUS +1 and MOINS -1 at P_HA 2.00: the family sums to 0 and goes
//   stock total 106.00
// Money: customer payments 100.00 (on the day) - 20.00 (a financial credit note's row,
// its note gone: a refund in cash by its own CHQ), one after the day not counted;
// supplier payment 30.00; expenses 5.00 (one on the day not counted):
// 80.00 - 30.00 - 5.00 = 45.00.
// Customers, as every balance takes them at the end of the day: ALPHA 50.00 opening
// + 119.00 invoiced + 10.00 and 40.00 of tickets (the day's among them) - 100.00 paid
// = 119.00; BETA invoiced 30.00 on the day; GAMMA 0 (hidden).
// Suppliers: FOURNI 80.00 bought - 30.00 paid = 50.00; CREDIT opening -20.00.
// Créances 106.00 + 149.00 = 255.00; Dettes 30.00; écart 225.00.
#include <gtest/gtest.h>
#include "fb/Query.h"
#include "money/Figures.h"
#include "money/GlobalSituation.h"
#include "support/Rows.h"
#include "support/SessionFixture.h"

namespace {

const QDate D(2024, 3, 15);

class GlobalSituationTest : public SessionFixture {
protected:
    void SetUp() override {
        SessionFixture::SetUp();
        WC().ExerciseYear = 2024;
        for (const char* t : {"FDET", "FENT", "FDET_H", "FENT_H", "FVCR", "FVFR", "FART", "FFAM", "FCL", "FFR", "FDEP",
                              "T_STK_INIT", "MVT_STK", "FDET_CS", "FENT_CS"})
            exec(QStringLiteral("DELETE FROM ") + t);
        rows::Insert(conn(), QStringLiteral("FFAM"), {{"ID_FAM", 1}, {"LIBELLE", "OUTILS"}});
        exec("UPDATE FFAM SET ID_FAM = 1"); // numbered by its trigger
        article(1, "VIS", 1, "9.00");
        article(2, "ECROU", 1, "3.00");
        article(3, "NEG", 2, "4.00");
        article(4, "PLUS", 6, "2.00");
        article(5, "MOINS", 6, "2.00");
        rows::Insert(conn(), QStringLiteral("T_STK_INIT"), {{"ID_ART", 1}, {"QTE", "10"}, {"P_UNIT", "5.00"}});
        rows::Header(conn(), QStringLiteral("FENT_H"), 1, QStringLiteral("000001"), QDate(2024, 2, 10),
                     {{"ID_FOUR", 1}, {"AVOIR", 1}, {"MTHT", "80.00"}, {"MTTVA", "0"}, {"MTREMISE", "0"}});
        rows::Line(conn(), QStringLiteral("FDET_H"), 1, 1, 1, "10", "8.00");
        move(1, 2, "2", QDate(2024, 3, 1));
        move(2, 4, "1", QDate(2024, 3, 1));
        move(3, 5, "-1", QDate(2024, 3, 1));
        rows::Client(conn(), 10, QStringLiteral("ALPHA"), {{"OLDSOLDE", "50.00"}});
        rows::Client(conn(), 11, QStringLiteral("BETA"), {{"OLDSOLDE", "0"}});
        rows::Client(conn(), 12, QStringLiteral("GAMMA"), {{"OLDSOLDE", "0"}});
        invoice(1, 10, QDate(2024, 3, 2), "100.00", "19.00");
        rows::Line(conn(), QStringLiteral("FDET"), 1, 1, 1, "4", "25.00");
        rows::Line(conn(), QStringLiteral("FDET"), 1, 2, 3, "1", "0");
        invoice(2, 11, D, "30.00", "0");
        ticket(1, "10", QDate(2024, 3, 14), "10.00");
        ticket(2, "10", D, "40.00");
        payment(1, 10, D, "100.00", QString());
        // A credit note's row whose note is gone: it moves money by its own CHQ
        // (refunded in cash), so it leaves ALPHA's balance as it was.
        payment(2, 10, QDate(2024, 3, 10), "20.00", QStringLiteral("AF000001"));
        payment(3, 11, QDate(2024, 3, 16), "50.00", QString());
        rows::Supplier(conn(), 1, QStringLiteral("FOURNI"), {{"OLDSOLDE", "0"}});
        rows::Supplier(conn(), 2, QStringLiteral("CREDIT"), {{"OLDSOLDE", "-20.00"}});
        rows::Insert(conn(), QStringLiteral("FVFR"),
                     {{"ID_VFR", 1}, {"ID_FOUR", 1}, {"DATE_VFR", QDate(2024, 3, 14)}, {"MONTANT", "30.00"}});
        expense(1, QDate(2024, 3, 14), "5.00");
        expense(2, D, "7.00");
    }
    void article(int id, const char* desig, int fam, const char* pha) {
        rows::Article(conn(), id, QString::fromLatin1(desig), {{"ID_FAM", fam}, {"P_HA", pha}});
    }
    void move(int id, int art, const char* qte, const QDate& d) {
        rows::Insert(conn(), QStringLiteral("MVT_STK"),
                     {{"ID_MVT", id}, {"ID_ART", art}, {"QTE", qte}, {"DATE_MVT", d}, {"P_UNIT", "0"}, {"SENS", 1}});
    }
    void invoice(int id, int client, const QDate& d, const char* ht, const char* tva) {
        rows::Header(conn(), QStringLiteral("FENT"), id, QString::number(id), d,
                     {{"ID_CLIENT", client},
                      {"AVOIR", 1},
                      {"MTHT", ht},
                      {"MTTVA", tva},
                      {"MTREMISE", "0"},
                      {"MTTMB", "0"},
                      {"MT_TH", "0"}});
    }
    void ticket(int id, const char* client, const QDate& d, const char* cash) {
        rows::Ticket(conn(), id, d, {{"ID_CLIENT", client}, {"MT_ESP", cash}, {"MT_CHQ", "0"}, {"MT_REM", "0"}});
    }
    void payment(int id, int client, const QDate& d, const char* amount, const QString& ref) {
        rows::Insert(conn(), QStringLiteral("FVCR"),
                     {{"ID_VCR", id}, {"ID_CLIENT", client}, {"DATE_VCR", d}, {"MONTANT", amount}, {"ID", ref}});
    }
    void expense(int id, const QDate& d, const char* amount) {
        rows::Insert(conn(), QStringLiteral("FDEP"),
                     {{"ID_DEP", id}, {"DATE_DEP", d}, {"MONTANT", amount}, {"LIBELLE", QStringLiteral("LOYER")}});
    }

    static QStringList leaves(const std::vector<SituationLeaf>& l) {
        QStringList out;
        for (const SituationLeaf& x : l)
            out << x.label + " " + (x.hasQty ? x.qty.toString(2) + " " : QString()) + x.amount.toString(2);
        return out;
    }
    static QStringList groups(const SituationSection& s) {
        QStringList out;
        for (const SituationGroup& g : s.groups) out << g.label + " " + g.total.toString(2);
        return out;
    }
};

} // namespace

TEST_F(GlobalSituationTest, TheFourSectionsAndTheBoxes) {
    const GlobalSituation s = ComputeGlobalSituation(conn(), D);
    // stock: the zero family goes with its articles; the unknown family keeps its negative value
    EXPECT_EQ(groups(s.stock), QStringList({"1 - OUTILS 110.00", "2 - Famille ??????? -4.00"}));
    EXPECT_EQ(leaves(s.stock.groups[0].leaves), QStringList({"VIS 16.00 104.00", "ECROU 2.00 6.00"}));
    EXPECT_EQ(s.stock.total, Money(106));
    // money: payments of the day count, expenses of the day do not; the till
    // tickets' money (10.00 + 40.00) beside the customers' payments
    EXPECT_EQ(groups(s.cash),
              QStringList({"Versements Clients 130.00", "Versements aux Fournis. 30.00", "Dépenses 5.00"}));
    EXPECT_EQ(s.cash.total, Money(95));
    // customers without families: directly under the root; GAMMA's 0 is not
    // shown; ALPHA's tickets were paid when made
    EXPECT_EQ(leaves(s.receivables.leaves), QStringList({"ALPHA 69.00", "BETA 30.00"}));
    EXPECT_TRUE(s.receivables.groups.empty());
    // suppliers: a credit balance lowers the debts
    EXPECT_EQ(leaves(s.debts.leaves), QStringList({"FOURNI 50.00", "CREDIT -20.00"}));
    EXPECT_EQ(s.assets(), Money(205));
    EXPECT_EQ(s.liabilities(), Money(30));
    EXPECT_EQ(s.gap(), Money(175));
    EXPECT_TRUE(s.printable);
}

TEST_F(GlobalSituationTest, BalancesAgreeWithTheBalanceFunction) {
    Figures f(conn(), 2024);
    for (const QDate& d : {QDate(2024, 2, 9), QDate(2024, 3, 14), D, QDate(2024, 3, 16)}) {
        const GlobalSituation s = ComputeGlobalSituation(conn(), d);
        Money debts, receivables;
        for (int id : {1, 2}) debts += f.PartyBalanceAt(PartySide::Supplier, id, d, QTime());
        for (int id : {10, 11, 12}) receivables += f.PartyBalanceAt(PartySide::Customer, id, d, QTime());
        EXPECT_EQ(s.debts.total, debts) << d.toString().toStdString();
        EXPECT_EQ(s.receivables.total, receivables) << d.toString().toStdString();
    }
}

TEST_F(GlobalSituationTest, DateEdges) {
    // the day before: the payment and the invoice of the 15th are out (the
    // tickets, paid when made, move no balance)
    const GlobalSituation before = ComputeGlobalSituation(conn(), QDate(2024, 3, 14));
    EXPECT_EQ(leaves(before.receivables.leaves), QStringList({"ALPHA 169.00"}));
    EXPECT_EQ(before.cash.groups[2].total, Money()); // the expense of the 14th: not before the 14th
    // the day after: the ticket and the expense of the 15th, BETA's payment of the 16th
    const GlobalSituation after = ComputeGlobalSituation(conn(), QDate(2024, 3, 16));
    EXPECT_EQ(leaves(after.receivables.leaves), QStringList({"ALPHA 69.00", "BETA -20.00"}));
    EXPECT_EQ(after.cash.groups[2].total, Money(12));
}

TEST_F(GlobalSituationTest, CustomerFamilies) {
    rows::Insert(conn(), QStringLiteral("FFAM_FCL"), {{"ID_FAM", 1}, {"LIBELLE", "DETAIL"}});
    rows::Insert(conn(), QStringLiteral("FFAM_FCL"), {{"ID_FAM", 2}, {"LIBELLE", "GROS"}});
    exec("UPDATE FFAM_FCL SET ID_FAM = IIF(LIBELLE = 'DETAIL', 1, 2)");
    exec("UPDATE FCL SET ID_FAM = 1 WHERE ID_CLIENT = 10");
    exec("UPDATE FCL SET ID_FAM = 9 WHERE ID_CLIENT = 11");
    exec("UPDATE FCL SET ID_FAM = 2 WHERE ID_CLIENT = 12");
    const GlobalSituation s = ComputeGlobalSituation(conn(), D);
    // GROS sums to 0: removed with its customers
    EXPECT_EQ(groups(s.receivables), QStringList({"1 - DETAIL 69.00", "9 - Famille Inconnue ! 30.00"}));
    EXPECT_TRUE(s.receivables.leaves.empty());
    EXPECT_EQ(s.receivables.total, Money(99));
}

TEST_F(GlobalSituationTest, CreditNotesMoveTheMoneyAsTheTillReadsThemAndEnterTheBalancesOnce) {
    // BETA's notes: 119.00 refunded in cash, 500.00 on credit, 60.00 refunded by
    // cheque; FOURNI's: 40.00 refunded in cash, 25.00 on credit. Each with the
    // payment row its window writes (the note's amount, CHQ 1 by cheque only).
    const QDate day(2024, 3, 10);
    // Mode 0 "Espèce", 1 "Chèque", 2 "Terme".
    auto note = [&](bool customer, int id, const char* no, int mp, const char* ht) {
        rows::Header(conn(), customer ? QStringLiteral("FENT_AF") : QStringLiteral("FENT_AF_FR"), id,
                     QString::fromLatin1(no), day,
                     {{customer ? "ID_CLIENT" : "ID_FOUR", customer ? 11 : 1},
                      {"AVOIR", -1},
                      {"MP", mp},
                      {"MTHT", ht},
                      {"MTTVA", "0"}});
    };
    note(true, 2, "00002", 0, "-119.00");
    note(true, 3, "00003", 2, "-500.00");
    note(true, 4, "00004", 1, "-60.00");
    note(false, 1, "00001", 0, "40.00");
    note(false, 2, "00002", 2, "25.00");
    auto row = [&](bool customer, int id, const char* ref, const char* amount, int chq) {
        rows::Insert(conn(), customer ? QStringLiteral("FVCR") : QStringLiteral("FVFR"),
                     {{customer ? "ID_VCR" : "ID_VFR", id},
                      {customer ? "ID_CLIENT" : "ID_FOUR", customer ? 11 : 1},
                      {customer ? "DATE_VCR" : "DATE_VFR", day},
                      {"MONTANT", amount},
                      {"CHQ", chq},
                      {"ID", ref}});
    };
    row(true, 10, "AF00002", "119.00", 0);
    row(true, 11, "AF00003", "500.00", 0);
    row(true, 12, "AF00004", "60.00", 1);
    row(false, 10, "AF_F00001", "40.00", 0);
    row(false, 11, "AF_F00002", "25.00", 0);

    const GlobalSituation s = ComputeGlobalSituation(conn(), D);
    // Money: BETA gave back 119.00 and 60.00 (its note on credit moved nothing);
    // FOURNI gave back 40.00 against the 30.00 paid to it.
    EXPECT_EQ(leaves(s.cash.groups[0].leaves), QStringList({"ALPHA 80.00", "BETA -179.00", "Tickets de caisse 50.00"}));
    EXPECT_EQ(leaves(s.cash.groups[1].leaves), QStringList({"FOURNI -10.00"}));
    EXPECT_EQ(s.cash.total, Money(-44)); // -99.00 + 50.00 + 10.00 - 5.00
    // Balances: a note on credit lowers its party's balance, through its row; a
    // refunded note leaves it (the party took the money instead).
    EXPECT_EQ(leaves(s.receivables.leaves), QStringList({"ALPHA 69.00", "BETA -470.00"}));
    Figures f(conn(), 2024);
    EXPECT_EQ(
        s.debts.total,
        f.PartyBalanceAt(PartySide::Supplier, 1, D, QTime()) + f.PartyBalanceAt(PartySide::Supplier, 2, D, QTime()));
    EXPECT_EQ(leaves(s.debts.leaves), QStringList({"FOURNI 25.00", "CREDIT -20.00"}));
}

TEST_F(GlobalSituationTest, TheStockIsValuedAtTheOneAveragePurchaseCostNetOfDiscounts) {
    // REMISE: opened 10 at 70.00, bought 10 at 100.00 less 10 % on the line
    // and 5 % on the invoice (85.50): (700.00 + 855.00) / 20 = 77.75, 20 in
    // stock worth 1 555.00 (the gross prices would give 85.00 and 1 700.00).
    // RETOUR: bought 10 at 10.00 on that invoice (9.50 after its 5 %), 4 sent
    // back on a credit-note line at 40.00: the average counts what was bought,
    // 9.50 (the signed gross sums would give -10.00); 6 in stock worth 57.00.
    article(6, "REMISE", 1, "99.00");
    article(7, "RETOUR", 1, "99.00");
    rows::Insert(conn(), QStringLiteral("T_STK_INIT"), {{"ID_ART", 6}, {"QTE", "10"}, {"P_UNIT", "70.00"}});
    rows::Header(conn(), QStringLiteral("FENT_H"), 2, QStringLiteral("000002"), QDate(2024, 2, 12),
                 {{"ID_FOUR", 1}, {"AVOIR", 1}, {"REMISE", "5"}, {"MTHT", "0"}, {"MTTVA", "0"}, {"MTREMISE", "0"}});
    rows::Line(conn(), QStringLiteral("FDET_H"), 2, 1, 6, "10", "100.00", {{"REMISE", "10"}});
    rows::Line(conn(), QStringLiteral("FDET_H"), 2, 2, 7, "10", "10.00");
    rows::Header(conn(), QStringLiteral("FENT_H"), 3, QStringLiteral("000003"), QDate(2024, 2, 20),
                 {{"ID_FOUR", 1}, {"AVOIR", -1}, {"MTHT", "0"}, {"MTTVA", "0"}, {"MTREMISE", "0"}});
    rows::Line(conn(), QStringLiteral("FDET_H"), 3, 1, 7, "-4", "40.00");
    const GlobalSituation s = ComputeGlobalSituation(conn(), D);
    ASSERT_FALSE(s.stock.groups.empty());
    EXPECT_EQ(leaves(s.stock.groups[0].leaves),
              QStringList({"VIS 16.00 104.00", "ECROU 2.00 6.00", "REMISE 20.00 1555.00", "RETOUR 6.00 57.00"}));
}
