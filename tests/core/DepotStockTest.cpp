// Stock per depot by the one rule of the stock triggers: depots keep the
// article's four decimals, a move creates the depot row it lands on, and a
// till ticket stays in the depot that sold it; the recalculation gives back
// the same figures.
#include <gtest/gtest.h>
#include "core/UInfos.h"
#include "core/URecalcStock.h"
#include "fb/Query.h"
#include "support/DossierDb.h"
#include "support/Rows.h"
#include "support/SqlHelpers.h"

namespace {

class DepotStockTest : public DossierDbTest {
protected:
    // Two depots, 1 and 2, two articles; no depot stock row yet.
    void SetUp() override {
        DossierDbTest::SetUp();
        for (const char* sql :
             {"DELETE FROM FDEPOT", "DELETE FROM QTE_IN_DEPOT",
              "INSERT INTO FDEPOT (ID_DEPOT, LIBELLE) VALUES (1, 'MAGASIN')",
              "INSERT INTO FDEPOT (ID_DEPOT, LIBELLE) VALUES (2, 'ENTREPOT')",
              // the insert trigger numbers depots its own way
              "UPDATE FDEPOT SET ID_DEPOT = IIF(LIBELLE = 'MAGASIN', 1, 2)", "UPDATE T_PARAMS SET ID_DEPOT_DEF = -1",
              "INSERT INTO FART (ID_ART, DESIG) VALUES (1, 'Huile 5L')",
              "INSERT INTO FART (ID_ART, DESIG) VALUES (2, 'Sucre 1kg')"})
            exec(sql);
        conn().Commit();
    }
    void exec(const char* sql) { sqltest::exec(conn(), QString::fromUtf8(sql)); }
    QString article(int a) {
        return sqltest::text(conn(), QStringLiteral("SELECT QT_ST FROM FART WHERE ID_ART = %1").arg(a));
    }
    // "depot:quantity" of the article's depot rows.
    QString depots(int a) {
        return sqltest::text(conn(),
                             QStringLiteral("SELECT LIST(R, ' ') FROM (SELECT ID_DEPOT || ':' || QT_ST AS R "
                                            "FROM QTE_IN_DEPOT WHERE ID_ART = %1 ORDER BY ID_DEPOT)")
                                 .arg(a));
    }
    // The recalculation from the movements, all depots and articles.
    void recalc() {
        exec("UPDATE QTE_IN_DEPOT SET QT_ST = -77");
        exec("UPDATE FART SET QT_ST = 1000");
        conn().Commit();
        TfrmInfos infos;
        RecalcStockQuantities(conn(), {false, true}, &infos);
    }
};

} // namespace

// Purchases and a transfer with three decimals: the depots hold what the
// movements give and add up to the article, before and after a recalculation.
TEST_F(DepotStockTest, DepotsKeepTheArticlesPrecision) {
    for (const char* sql : {
             "INSERT INTO FENT_H (ID_FACT, NOFACT, ID_FOUR, MP, AVOIR) VALUES (1, '000001', 1, 0, 1)",
             "INSERT INTO FDET_H (ID_FACT, NUM, ID_ART, QTE, AVOIR, ID_DEPOT) VALUES (1, 1, 1, 50.125, 1, 1)",
             "INSERT INTO FDET_H (ID_FACT, NUM, ID_ART, QTE, AVOIR, ID_DEPOT) VALUES (1, 2, 1, 35.662, 1, 1)",
             "INSERT INTO FENT_TR (ID_FACT, NOFACT, ID_DEPOT_SRC, ID_DEPOT_DST) VALUES (1, '00001', 1, 2)",
             "INSERT INTO FDET_TR (ID_FACT, NUM, ID_ART, QTE) VALUES (1, 1, 1, 9.875)",
             "UPDATE FDET_TR SET QTE = 9.88",
         })
        exec(sql);
    EXPECT_EQ(article(1), QStringLiteral("85.787"));
    EXPECT_EQ(depots(1), QStringLiteral("1:75.9070 2:9.8800"));
    recalc();
    EXPECT_EQ(article(1), QStringLiteral("85.787"));
    EXPECT_EQ(depots(1), QStringLiteral("1:75.9070 2:9.8800"));
}

// One depot and no depot row for the article: the tickets' lines, a sale and a
// transfer's destination each give the depot its row; a depot that does not
// exist gets none.
TEST_F(DepotStockTest, AMoveCreatesTheDepotRowItLandsOn) {
    exec("DELETE FROM FDEPOT WHERE ID_DEPOT = 2");
    rows::Ticket(conn(), 1, QDate());
    exec("INSERT INTO FDET_CS (ID_FACT, NUM, ID_ART, QTE) VALUES (1, 1, 1, 17)");
    exec("INSERT INTO FDET_CS (ID_FACT, NUM, ID_ART, QTE) VALUES (1, 2, 1, 17.5)");
    EXPECT_EQ(article(1), QStringLiteral("-34.5"));
    EXPECT_EQ(depots(1), QStringLiteral("1:-34.5000"));

    exec("INSERT INTO FENT (ID_FACT, NOFACT, ID_CLIENT, MP, AVOIR) VALUES (1, '000001', 1, 0, 1)");
    exec("INSERT INTO FDET (ID_FACT, NUM, ID_ART, QTE, AVOIR, CTL, ID_DEPOT) VALUES (1, 1, 2, 2, 1, '1', 1)");
    exec("INSERT INTO FENT_TR (ID_FACT, NOFACT, ID_DEPOT_SRC, ID_DEPOT_DST) VALUES (1, '00001', 9, 1)");
    exec("INSERT INTO FDET_TR (ID_FACT, NUM, ID_ART, QTE) VALUES (1, 1, 2, 5)");
    EXPECT_EQ(depots(2), QStringLiteral("1:3.0000"));
    EXPECT_EQ(sqltest::scalar(conn(), QStringLiteral("SELECT COUNT(*) FROM QTE_IN_DEPOT WHERE ID_DEPOT = 9")), 0);
    recalc();
    EXPECT_EQ(depots(1), QStringLiteral("1:-34.5000"));
    EXPECT_EQ(depots(2), QStringLiteral("1:3.0000"));
}

// The counter sells from depot 1, then the default depot becomes 2: each
// ticket line stays in the depot that sold it, through a recalculation and a
// deletion; the separate till program's lines name no depot and get the
// counter's, a line that names one keeps it.
TEST_F(DepotStockTest, ATicketStaysInTheDepotThatSoldIt) {
    exec("INSERT INTO T_STK_INIT (ID_ART, QTE, ID_DEPOT) VALUES (1, 10, 1)");
    exec("INSERT INTO T_STK_INIT (ID_ART, QTE, ID_DEPOT) VALUES (1, 10, 2)");
    rows::Ticket(conn(), 1, QDate());
    exec("UPDATE T_PARAMS SET ID_DEPOT_DEF = 1");
    exec("INSERT INTO FDET_CS (ID_FACT, NUM, ID_ART, QTE) VALUES (1, 1, 1, 3)");
    exec("UPDATE T_PARAMS SET ID_DEPOT_DEF = 2");
    exec("INSERT INTO FDET_CS (ID_FACT, NUM, ID_ART, QTE) VALUES (1, 2, 1, 1)");
    EXPECT_EQ(sqltest::text(conn(),
                            QStringLiteral("SELECT LIST(ID_DEPOT, '/') FROM (SELECT ID_DEPOT FROM FDET_CS "
                                           "ORDER BY NUM)")),
              QStringLiteral("1/2"));
    EXPECT_EQ(depots(1), QStringLiteral("1:7.0000 2:9.0000"));
    recalc();
    EXPECT_EQ(depots(1), QStringLiteral("1:7.0000 2:9.0000"));
    EXPECT_EQ(article(1), QStringLiteral("16"));

    exec("UPDATE FDET_CS SET QTE = 4 WHERE NUM = 1");
    EXPECT_EQ(depots(1), QStringLiteral("1:6.0000 2:9.0000"));
    exec("DELETE FROM FDET_CS WHERE NUM = 1");
    EXPECT_EQ(depots(1), QStringLiteral("1:10.0000 2:9.0000"));
    exec("INSERT INTO FDET_CS (ID_FACT, NUM, ID_ART, QTE, ID_DEPOT) VALUES (1, 3, 1, 2, 1)");
    EXPECT_EQ(depots(1), QStringLiteral("1:8.0000 2:9.0000"));
    EXPECT_EQ(article(1), QStringLiteral("17"));
}
