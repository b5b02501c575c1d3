// Loyalty points: the estimate shown for an empty figure (never written), the
// recomputation for one customer and for all, the settings at zero.
#include <gtest/gtest.h>
#include <QLabel>
#include "PartyTestUtil.h"
#include "masterdata/UClient.h"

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
        insert(QStringLiteral("FENT_CS"),
               {{QStringLiteral("ID_FACT"), id},
                {QStringLiteral("ID_CLIENT"), QString::number(client)},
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
