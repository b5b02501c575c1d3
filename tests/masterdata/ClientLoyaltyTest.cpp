// Loyalty points: the estimate shown for an empty figure (never written), the
// recomputation for one customer and for all, the settings at zero.
#include <gtest/gtest.h>
#include <QLabel>
#include <map>
#include <random>
#include "PartyTestUtil.h"
#include "masterdata/UClient.h"
#include "money/Figures.h"

using namespace partytest;

namespace {

class ClientLoyalty : public PartyTest {
protected:
    void SetUp() override {
        PartyTest::SetUp();
        insert(QStringLiteral("FART"), {{QStringLiteral("ID_ART"), 1}, {QStringLiteral("NOT_FIDEL"), 0}});
        insert(QStringLiteral("FART"), {{QStringLiteral("ID_ART"), 2}, {QStringLiteral("NOT_FIDEL"), 1}});
    }
    void settings(double caPoint, double valPoint) {
        ASSERT_EQ(UpdateDossierParams(conn(), QStringLiteral("CA_POINT=%1, VAL_POINT=%2").arg(caPoint).arg(valPoint)),
                  1);
    }
    // A till ticket of the customer with one line per (article, qty, price).
    void ticket(int id, int client, std::initializer_list<std::tuple<int, double, double>> lines, double cash = 0) {
        rows::Ticket(conn(), id, QDate(),
                     {{QStringLiteral("ID_CLIENT"), QString::number(client)},
                      {QStringLiteral("MT_ESP"), cash},
                      {QStringLiteral("MT_CHQ"), 0.0},
                      {QStringLiteral("MT_REM"), 0.0}});
        int n = 0;
        for (const auto& [art, qte, pu] : lines)
            insert(QStringLiteral("FDET_CS"),
                   {{QStringLiteral("ID_FACT"), id},
                    {QStringLiteral("NUM"), ++n},
                    {QStringLiteral("ID_ART"), art},
                    {QStringLiteral("QTE"), qte},
                    {QStringLiteral("P_UNIT"), pu}});
    }
    QString points(int id) {
        return text(QStringLiteral("SELECT CAST(NB_POINT AS VARCHAR(20)) FROM FCL WHERE ID_CLIENT=%1").arg(id));
    }
};

TEST_F(ClientLoyalty, AllCustomersRecomputedInOneStepWithBonusesAndCarriedPoints) {
    settings(100, 2);
    addClient(1, QStringLiteral("A"), {{QStringLiteral("NB_POINT"), 0.0}, {QStringLiteral("OLD_NB_POINT"), 0.0}});
    addClient(2, QStringLiteral("B"), {{QStringLiteral("NB_POINT"), 0.0}, {QStringLiteral("OLD_NB_POINT"), 7.5}});
    addClient(3, QStringLiteral("C"), {{QStringLiteral("NB_POINT"), 9.0}, {QStringLiteral("OLD_NB_POINT"), 1.0}});
    // A: 1 234.56 of loyal turnover over two tickets, an excluded article beside.
    ticket(1, 1, {{1, 1, 1000.0}, {2, 3, 500.0}});
    ticket(2, 1, {{1, 2, 117.28}});
    // B: 300 of turnover, bonuses worth 4 points x 2 = 400 of turnover: above it.
    ticket(3, 2, {{1, 1, 300.0}});
    insert(QStringLiteral("T_BONUS"),
           {{QStringLiteral("ID_BONUS"), 1},
            {QStringLiteral("ID_FACT"), 3},
            {QStringLiteral("ID_CLIENT"), 2},
            {QStringLiteral("MONTANT"), 8.0}});
    // C: 250 of turnover, a bonus worth 1 point (2 / 2 x 100 = 100): 1.50 + 1 carried.
    ticket(4, 3, {{1, 1, 250.0}});
    insert(QStringLiteral("T_BONUS"),
           {{QStringLiteral("ID_BONUS"), 2},
            {QStringLiteral("ID_FACT"), 4},
            {QStringLiteral("ID_CLIENT"), 3},
            {QStringLiteral("MONTANT"), 2.0}});
    TfrmClient w;
    w.IdClient = 2;
    w.show();
    MsgBoxScript box({mrYes});
    w.mnRecalcPointOfAllClick();
    EXPECT_EQ(box.texts(), QStringList{QStringLiteral("Etes-vous sûr de vouloir recalculer les points ?")});
    EXPECT_EQ(points(1), QStringLiteral("12.34"));
    EXPECT_EQ(points(2), QStringLiteral("7.50"));
    EXPECT_EQ(points(3), QStringLiteral("2.50"));
    EXPECT_EQ(w.IdClient, 2);
    EXPECT_EQ(w.lPoints->text(), QStringLiteral("7.50"));
}

// Every customer's points as one customer's computation gives them: each
// ticket's loyal turnover cut to four decimals, the bonuses' quotient and
// product to the nearest 0.0001, the points cut to hundredths, never below 0.
TEST_F(ClientLoyalty, AllCustomersGetTheFiguresOfTheOneCustomerRule) {
    settings(33.33, 0.32);
    const Money caPoint = Money::fromRaw(333300), valPoint = Money::fromRaw(3200);
    std::mt19937 rng(20261216);
    const auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    const int customers = 60;
    for (int id = 1; id <= customers; ++id) {
        QMap<QString, QVariant> more{{QStringLiteral("NB_POINT"), 999.0}};
        // Some carried points, some empty.
        if (id % 7 != 0) more[QStringLiteral("OLD_NB_POINT")] = Money::fromRaw(pick(0, 5000) * 100).toString(4);
        addClient(id, QStringLiteral("C%1").arg(id, 3, 10, QLatin1Char('0')), more);
    }
    // Tickets name their customer as text: padded, a leading zero or a name
    // that no customer reads the same, or none.
    const QStringList otherNames{QStringLiteral("  5"), QStringLiteral("05"), QStringLiteral("ABC"), QString()};
    int ticketId = 0, bonusId = 0;
    for (int t = 0; t < 400; ++t) {
        const int client = pick(1, customers - 10); // the last ten have no ticket
        const QString name = t < 8 ? otherNames[t % otherNames.size()] : QString::number(client);
        rows::Ticket(conn(), ++ticketId, QDate(),
                     {{QStringLiteral("ID_CLIENT"), name.isNull() ? QVariant() : QVariant(name)},
                      {QStringLiteral("MT_ESP"), 0.0}});
        const int lines = pick(1, 4);
        for (int n = 1; n <= lines; ++n) {
            // Quantities to four decimals (a return now and then), so that the
            // products carry six.
            const int qty = pick(1, 40000) * (pick(0, 19) == 0 ? -1 : 1);
            insert(QStringLiteral("FDET_CS"),
                   {{QStringLiteral("ID_FACT"), ticketId},
                    {QStringLiteral("NUM"), n},
                    {QStringLiteral("ID_ART"), pick(1, 3) == 3 ? 2 : 1},
                    {QStringLiteral("QTE"), Money::fromRaw(qty).toString(4)},
                    {QStringLiteral("P_UNIT"), Money::fromRaw(pick(1, 99999) * 100).toString(4)}});
        }
    }
    // Bonuses, to the cent: some customers without a ticket, a negative one.
    for (int b = 0; b < 50; ++b) {
        const int client = pick(1, customers);
        insert(QStringLiteral("T_BONUS"),
               {{QStringLiteral("ID_BONUS"), ++bonusId},
                {QStringLiteral("ID_FACT"), 1},
                {QStringLiteral("ID_CLIENT"), client},
                {QStringLiteral("MONTANT"), Money::fromRaw(pick(b == 0 ? -500 : 1, 3000) * 100).toString(4)}});
    }
    // A customer on the edge of a hundredth: 333.29 + 0.009999 cut to 333.2999,
    // 9.99 points where a rounded ticket would give 10.00.
    addClient(customers + 1, QStringLiteral("EDGE"), {{QStringLiteral("OLD_NB_POINT"), 0.0}});
    ticket(++ticketId, customers + 1, {{1, 1, 333.29}});
    rows::Ticket(conn(), ++ticketId, QDate(),
                 {{QStringLiteral("ID_CLIENT"), QString::number(customers + 1)}, {QStringLiteral("MT_ESP"), 0.0}});
    insert(QStringLiteral("FDET_CS"),
           {{QStringLiteral("ID_FACT"), ticketId},
            {QStringLiteral("NUM"), 1},
            {QStringLiteral("ID_ART"), 1},
            {QStringLiteral("QTE"), QStringLiteral("0.0101")},
            {QStringLiteral("P_UNIT"), QStringLiteral("0.99")}});
    // The expected figures, customer by customer.
    std::map<QString, Money> turnover;
    {
        conn().Commit();
        fb::Query q(conn(),
                    QStringLiteral("SELECT E.ID_CLIENT, SUM(L.QTE * L.P_UNIT) FROM FDET_CS L JOIN FENT_CS E "
                                   "ON E.ID_FACT = L.ID_FACT JOIN FART A ON A.ID_ART = L.ID_ART "
                                   "WHERE A.NOT_FIDEL = 0 GROUP BY E.ID_CLIENT, L.ID_FACT"));
        for (q.Open(); !q.Eof(); q.Next())
            turnover[q.FieldByIndex(0).AsString().trimmed()] += q.FieldByIndex(1).AsDecimal();
    }
    const auto decimal = [&](const QString& sql) {
        fb::Query q(conn(), sql);
        q.Open();
        return q.FieldByIndex(0).AsDecimal();
    };
    std::map<int, QString> expected;
    int positive = 0;
    for (int id = 1; id <= customers + 1; ++id) {
        const Money bonus = decimal(QStringLiteral("SELECT SUM(MONTANT) FROM T_BONUS WHERE ID_CLIENT=%1").arg(id));
        const Money old = decimal(QStringLiteral("SELECT OLD_NB_POINT FROM FCL WHERE ID_CLIENT=%1").arg(id));
        const auto ca = turnover.find(QString::number(id));
        const Money p = LoyaltyPoints(ca == turnover.end() ? Money() : ca->second, bonus, caPoint, valPoint, old);
        if (p > old) ++positive;
        expected[id] = p.toString(2);
    }
    conn().Commit();
    ASSERT_GT(positive, 20); // the figures earn points, not only the carried ones
    ASSERT_EQ(expected[customers + 1], QStringLiteral("9.99"));
    TfrmClient w;
    w.show();
    MsgBoxScript box({mrYes});
    w.mnRecalcPointOfAllClick();
    QStringList wrong;
    for (const auto& [id, want] : expected) {
        const QString got = points(id);
        if (got != want) wrong << QStringLiteral("%1: %2 instead of %3").arg(id).arg(got, want);
    }
    EXPECT_TRUE(wrong.isEmpty()) << wrong.join(QStringLiteral("; ")).toStdString();
}

TEST_F(ClientLoyalty, SettingAtZeroStopsWithItsMessageAndWritesNothing) {
    addClient(1, QStringLiteral("A"), {{QStringLiteral("NB_POINT"), 3.0}});
    ticket(1, 1, {{1, 1, 1000.0}});
    for (auto [ca, val] : {std::pair{100.0, 0.0}, std::pair{0.0, 2.0}}) {
        settings(ca, val);
        TfrmClient w;
        w.show();
        MsgBoxScript box({mrYes});
        w.mnRecalcPointOfAllClick();
        EXPECT_EQ(box.texts().last(),
                  QStringLiteral("La valeur du point ou son chiffre d'affaire est égale à zéro !\rLe traitement va "
                                 "s'arrêter."));
        EXPECT_EQ(points(1), QStringLiteral("3.00"));
    }
}

TEST_F(ClientLoyalty, OneCustomerRecomputedAfterItsQuestion) {
    settings(100, 1);
    addClient(1, QStringLiteral("DUPONT"), {{QStringLiteral("NB_POINT"), 0.0}, {QStringLiteral("OLD_NB_POINT"), 2.0}});
    ticket(1, 1, {{1, 1, 1234.56}});
    TfrmClient w;
    w.IdClient = 1;
    w.show();
    {
        MsgBoxScript box({mrNo});
        w.mnRecalcPointClick();
        EXPECT_EQ(box.texts(),
                  QStringList{QStringLiteral("Etes-vous sûr de vouloir recalculer les points pour DUPONT ?")});
        EXPECT_EQ(points(1), QStringLiteral("0.00"));
    }
    MsgBoxScript box({mrYes});
    w.mnRecalcPointClick();
    EXPECT_EQ(box.texts().last(), QStringLiteral("Calcul terminé !"));
    EXPECT_EQ(points(1), QStringLiteral("14.34"));
    EXPECT_EQ(w.lPoints->text(), QStringLiteral("14.34"));
}

TEST_F(ClientLoyalty, EmptyFigureShowsItsEstimateWithoutWriting) {
    settings(100, 1);
    addClient(1, QStringLiteral("DUPONT"));
    ticket(1, 1, {}, 1234.56);
    TfrmClient w;
    w.IdClient = 1;
    w.show();
    EXPECT_EQ(w.lPoints->text(), QStringLiteral("12.34"));
    EXPECT_EQ(points(1), QString()); // still empty
}

} // namespace
