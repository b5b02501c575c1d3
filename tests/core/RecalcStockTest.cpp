// Stock recomputation: it must give back exactly what the stock triggers keep,
// all or nothing; and the index activation.
#include <QLabel>
#include <QProgressBar>
#include <gtest/gtest.h>
#include <map>
#include <ostream>
#include "core/UDM.h"
#include "core/UInfos.h"
#include "ui/UMsgBox.h"
#include "core/URecalcStock.h"
#include "core/WorkingContext.h"
#include "fb/Error.h"
#include "fb/Query.h"
#include "support/DossierDb.h"
#include "support/SqlHelpers.h"

#include "support/Printers.h"
#include "support/Rows.h"

namespace {

using Key = std::pair<qint64, qint64>; // depot, article

class RecalcStockTest : public DossierDbTest {
protected:
    qint64 depA = 0, depB = 0;

    qint64 exec(const QString& sql) {
        fb::Query q(conn(), sql);
        return q.ExecSQL();
    }
    qint64 exec(const char* sql) { return exec(QString::fromUtf8(sql)); }
    qint64 scalar(const QString& sql) { return sqltest::scalar(conn(), sql); }
    QString sub(const char* sql) { // $A and $B stand for the two depots
        return QString::fromUtf8(sql)
            .replace(QStringLiteral("$A"), QString::number(depA))
            .replace(QStringLiteral("$B"), QString::number(depB));
    }
    void run(const char* sql) { exec(sub(sql)); }

    std::map<qint64, Money> articles() {
        std::map<qint64, Money> m;
        fb::Query q(conn(), QStringLiteral("SELECT ID_ART, QT_ST FROM FART"));
        q.Open();
        for (; !q.Eof(); q.Next()) {
            EXPECT_FALSE(q.FieldByName(QStringLiteral("QT_ST")).IsNull());
            m[q.FieldByName(QStringLiteral("ID_ART")).AsInteger()] = q.FieldByName(QStringLiteral("QT_ST")).AsDecimal();
        }
        return m;
    }
    std::map<Key, Money> depots() {
        std::map<Key, Money> m;
        fb::Query q(conn(), QStringLiteral("SELECT ID_DEPOT, ID_ART, QT_ST FROM QTE_IN_DEPOT"));
        q.Open();
        for (; !q.Eof(); q.Next())
            m[{q.FieldByName(QStringLiteral("ID_DEPOT")).AsInteger(),
               q.FieldByName(QStringLiteral("ID_ART")).AsInteger()}] =
                q.FieldByName(QStringLiteral("QT_ST")).AsDecimal();
        return m;
    }

    // Four articles (4 never moves), two depots, every depot stock row present
    // before the first movement so that the triggers follow every one of them.
    void createMasterData() {
        for (int a = 1; a <= 4; ++a)
            exec(QStringLiteral("INSERT INTO FART (ID_ART, CODE_B, DESIG) VALUES (%1, 'C%1', 'Article %1')").arg(a));
        exec("INSERT INTO FDEPOT (LIBELLE) VALUES ('Magasin')");
        exec("INSERT INTO FDEPOT (LIBELLE) VALUES ('Entrepôt')");
        depA = scalar(QStringLiteral("SELECT ID_DEPOT FROM FDEPOT WHERE LIBELLE = 'Magasin'"));
        depB = scalar(QStringLiteral("SELECT ID_DEPOT FROM FDEPOT WHERE LIBELLE = 'Entrepôt'"));
        // The counter sells from the shop: the till's tickets leave it.
        exec(QStringLiteral("UPDATE T_PARAMS SET ID_DEPOT_DEF = %1").arg(depA));
        for (qint64 d : {depA, depB})
            for (int a = 1; a <= 4; ++a)
                exec(QStringLiteral("INSERT INTO QTE_IN_DEPOT (ID_DEPOT, ID_ART, QT_ST) VALUES (%1, %2, 0)")
                         .arg(d)
                         .arg(a));
        conn().Commit();
    }

    // A dossier's life, through ordinary inserts, updates and deletes so that
    // the triggers keep the stock.
    void createMovements() {
        // Opening stock, one of them negative.
        run("INSERT INTO T_STK_INIT (ID_ART, QTE, ID_DEPOT) VALUES (1, 100, $A)");
        run("INSERT INTO T_STK_INIT (ID_ART, QTE, ID_DEPOT) VALUES (2, 50, $B)");
        run("INSERT INTO T_STK_INIT (ID_ART, QTE, ID_DEPOT) VALUES (3, -5, $A)");
        // Purchases, a purchase credit line, a purchase line later changed and one deleted.
        run("INSERT INTO FENT_H (ID_FACT, NOFACT, ID_FOUR, MP, AVOIR) VALUES (1, '000001', 1, 0, 1)");
        run("INSERT INTO FDET_H (ID_FACT, NUM, ID_ART, QTE, AVOIR, ID_DEPOT) VALUES (1, 1, 1, 20, 1, $A)");
        run("INSERT INTO FDET_H (ID_FACT, NUM, ID_ART, QTE, ID_DEPOT) VALUES (1, 2, 2, 10.5, $B)");
        run("INSERT INTO FDET_H (ID_FACT, NUM, ID_ART, QTE, AVOIR, ID_DEPOT) VALUES (1, 3, 1, 3, -1, $A)");
        run("INSERT INTO FDET_H (ID_FACT, NUM, ID_ART, QTE, AVOIR, ID_DEPOT) VALUES (1, 4, 3, 8, 1, $A)");
        run("UPDATE FDET_H SET QTE = 9, ID_DEPOT = $B WHERE ID_FACT = 1 AND NUM = 4");
        run("INSERT INTO FDET_H (ID_FACT, NUM, ID_ART, QTE, AVOIR, ID_DEPOT) VALUES (1, 5, 2, 40, 1, $A)");
        run("DELETE FROM FDET_H WHERE ID_FACT = 1 AND NUM = 5");
        // Sales: an invoice with an article line, a line without depot, a text
        // line and a line moved to another article and depot; a credit note.
        run("INSERT INTO FENT (ID_FACT, NOFACT, ID_CLIENT, MP, AVOIR) VALUES (1, '000001', 1, 0, 1)");
        run("INSERT INTO FDET (ID_FACT, NUM, ID_ART, QTE, AVOIR, CTL, ID_DEPOT) VALUES (1, 1, 1, 7, 1, '1', $A)");
        run("INSERT INTO FDET (ID_FACT, NUM, ID_ART, QTE, AVOIR, CTL, ID_DEPOT) VALUES (1, 2, 3, 1.125, 1, '1', -1)");
        run("INSERT INTO FDET (ID_FACT, NUM, ID_ART, QTE, AVOIR, CTL, ID_DEPOT) VALUES (1, 3, -1, 0, 0, '2', $A)");
        run("INSERT INTO FDET (ID_FACT, NUM, ID_ART, QTE, AVOIR, CTL, ID_DEPOT) VALUES (1, 4, 2, 2.25, 1, '1', $B)");
        run("UPDATE FDET SET ID_ART = 1, ID_DEPOT = $A, QTE = 4 WHERE ID_FACT = 1 AND NUM = 4");
        run("INSERT INTO FENT (ID_FACT, NOFACT, ID_CLIENT, MP, AVOIR) VALUES (2, '000002', 1, 0, -1)");
        run("INSERT INTO FDET (ID_FACT, NUM, ID_ART, QTE, AVOIR, CTL, ID_DEPOT) VALUES (2, 1, 1, 2, -1, '1', $A)");
        // Stock moves, signed.
        run("INSERT INTO MVT_STK (ID_MVT, ID_ART, SENS, QTE, ID_DEPOT) VALUES (1, 2, -1, -4, $B)");
        run("INSERT INTO MVT_STK (ID_MVT, ID_ART, SENS, QTE, ID_DEPOT) VALUES (2, 3, 1, 12, $A)");
        run("UPDATE MVT_STK SET QTE = 13 WHERE ID_MVT = 2");
        // A transfer from A to B; a transfer line without header moves nothing.
        run("INSERT INTO FENT_TR (ID_FACT, NOFACT, ID_DEPOT_SRC, ID_DEPOT_DST) VALUES (1, '00001', $A, $B)");
        run("INSERT INTO FDET_TR (ID_FACT, NUM, ID_ART, QTE) VALUES (1, 1, 1, 15)");
        run("INSERT INTO FDET_TR (ID_FACT, NUM, ID_ART, QTE) VALUES (1, 2, 3, 2)");
        run("UPDATE FDET_TR SET QTE = 2.5 WHERE ID_FACT = 1 AND NUM = 2");
        run("INSERT INTO FDET_TR (ID_FACT, NUM, ID_ART, QTE) VALUES (77, 1, 1, 30)");
        // Till tickets: out of the article and of the counter's depot.
        rows::Ticket(conn(), 1, QDate());
        run("INSERT INTO FDET_CS (ID_FACT, NUM, ID_ART, QTE) VALUES (1, 1, 1, 3)");
        run("INSERT INTO FDET_CS (ID_FACT, NUM, ID_ART, QTE) VALUES (1, 2, 2, 0.3333)");
        conn().Commit();
    }

    void scramble() {
        exec("UPDATE FART SET QT_ST = QT_ST * 3 + 1000");
        exec("UPDATE QTE_IN_DEPOT SET QT_ST = -77");
        exec(sub("DELETE FROM QTE_IN_DEPOT WHERE ID_DEPOT = $B AND ID_ART = 1"));
        conn().Commit();
    }
};

TEST_F(RecalcStockTest, GivesBackWhatTheTriggersKept) {
    createMasterData();
    createMovements();
    const auto arts = articles();
    const auto deps = depots();

    // The triggers' own figures, worked out by hand for a few of them.
    EXPECT_EQ(arts.at(1), Money(100 + 20 - 3 - 7 - 4 + 2 - 3));
    EXPECT_EQ(arts.at(2), Money::fromString(QStringLiteral("56.1667"))); // 50 + 10.5 - 4 - 0.3333
    EXPECT_EQ(arts.at(3), Money::fromString(QStringLiteral("15.875"))); // -5 + 9 + 13 - 1.125
    EXPECT_EQ(arts.at(4), Money(0));
    EXPECT_EQ(deps.at({depA, 1}), Money(100 + 20 - 3 - 7 - 4 + 2 - 15 - 3));
    EXPECT_EQ(deps.at({depB, 1}), Money(15));
    EXPECT_EQ(deps.at({depB, 2}), Money::fromString(QStringLiteral("56.5"))); // 50 + 10.5 - 4, the sale moved away
    EXPECT_EQ(deps.at({depA, 2}),
              Money::fromString(QStringLiteral("-0.3333"))); // the ticket, at the article's precision
    EXPECT_EQ(deps.at({depA, 3}), Money::fromString(QStringLiteral("5.5"))); // -5 + 13 - 2.5

    scramble();
    TfrmInfos infos;
    const StockRecalcResult r = RecalcStockQuantities(conn(), {false, true}, &infos);
    EXPECT_FALSE(conn().InTransaction()) << "committed";
    EXPECT_EQ(r.articles, 4);
    EXPECT_EQ(r.depotRows, 8);

    EXPECT_EQ(articles(), arts);
    EXPECT_EQ(depots(), deps);

    // The negative opening stock is reported and kept as it was.
    ASSERT_EQ(r.negativeOpening.size(), 1);
    EXPECT_EQ(r.negativeOpening[0].articleId, 3);
    EXPECT_EQ(r.negativeOpening[0].code, QStringLiteral("C3"));
    EXPECT_EQ(r.negativeOpening[0].quantity, Money(-5));
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM T_STK_INIT WHERE QTE = -5")), 1);

    // The information window showed the work and its bar went to the end.
    EXPECT_EQ(infos.lInfos->text(), QStringLiteral("Mise à jour en cours ..."));
    EXPECT_TRUE(infos.pBar->isVisibleTo(&infos));
    EXPECT_GT(infos.pBar->maximum(), 0);
    EXPECT_EQ(infos.pBar->value(), infos.pBar->maximum());
}

// An older dossier kept the till tickets sold with several depots and none by
// default as leaving no depot (-1); such a ticket is refused now, but the
// ones kept stay out of the depots when the stock is recalculated.
TEST_F(RecalcStockTest, TicketsKeptAsLeavingNoDepotStayOutOfTheDepots) {
    createMasterData();
    exec("UPDATE T_PARAMS SET ID_DEPOT_DEF = -1");
    exec("ALTER TRIGGER FDET_CS_BI0 INACTIVE");
    conn().Commit();
    createMovements();
    exec("UPDATE FDET_CS SET ID_DEPOT = -1");
    exec("ALTER TRIGGER FDET_CS_BI0 ACTIVE");
    conn().Commit();
    const auto arts = articles();
    const auto deps = depots();
    EXPECT_EQ(deps.at({depA, 1}), Money(100 + 20 - 3 - 7 - 4 + 2 - 15));
    EXPECT_EQ(deps.at({depA, 2}), Money(0));

    scramble();
    RecalcStockQuantities(conn(), {false, true});
    EXPECT_EQ(articles(), arts);
    EXPECT_EQ(depots(), deps);
}

TEST_F(RecalcStockTest, OneDepotRewritesTheDepotRowsAsTheTriggersKeepThem) {
    createMasterData();
    createMovements();
    const auto arts = articles();
    const auto deps = depots();
    scramble();
    const StockRecalcResult r = RecalcStockQuantities(conn(), {false, false});
    // The rows there were are rewritten, and the one a pair that moved had
    // lost is back.
    EXPECT_GT(r.depotRows, 0);
    EXPECT_EQ(articles(), arts);
    EXPECT_EQ(depots(), deps);
}

// A depot removed from the list keeps the stock rows its lines left, as the
// triggers keep them: both ways of the recalculation give them back, so an
// article's depots still add up to its stock.
TEST_F(RecalcStockTest, ARemovedDepotsRowsAreKeptOnBothWays) {
    createMasterData();
    createMovements();
    exec(QStringLiteral("DELETE FROM FDEPOT WHERE ID_DEPOT = %1").arg(depB));
    conn().Commit();
    const auto arts = articles();
    const auto deps = depots();
    ASSERT_EQ(deps.at({depB, 1}), Money(15));
    for (bool everyPair : {true, false}) {
        SCOPED_TRACE(everyPair ? "several depots" : "one depot");
        exec("UPDATE FART SET QT_ST = QT_ST * 3 + 1000");
        exec("UPDATE QTE_IN_DEPOT SET QT_ST = -77");
        conn().Commit();
        RecalcStockQuantities(conn(), {false, everyPair});
        EXPECT_EQ(articles(), arts);
        EXPECT_EQ(depots(), deps);
        Money sum;
        for (const auto& [key, q] : depots())
            if (key.second == 1) sum += q;
        EXPECT_EQ(sum, arts.at(1));
    }
}

TEST_F(RecalcStockTest, LinesWithoutTheirDocumentAreRemovedFirst) {
    createMasterData();
    createMovements();
    // Lines left behind by a document that no longer exists, and temporary ones.
    run("INSERT INTO FDET (ID_FACT, NUM, ID_ART, QTE, AVOIR, CTL, ID_DEPOT) VALUES (99, 1, 1, 5, 1, '1', $A)");
    run("INSERT INTO FDET (ID_FACT, NUM, ID_ART, QTE, AVOIR, CTL, ID_DEPOT) VALUES (-4, 1, 2, 1, 1, '1', $B)");
    run("INSERT INTO FDET_H (ID_FACT, NUM, ID_ART, QTE, AVOIR, ID_DEPOT) VALUES (98, 1, 1, 6, 1, $A)");
    run("INSERT INTO FDET_CS (ID_FACT, NUM, ID_ART, QTE) VALUES (97, 1, 1, 2)");
    conn().Commit();
    const Money art1 = articles().at(1);
    const Money art2 = articles().at(2);

    struct Case {
        const char* what;
        bool tillProgram;
        Money art1; // expected after the recomputation
        qint64 tillLines;
    };
    const Case cases[] = {
        // Without the till program its tables are not cleaned; the orphan ticket
        // line still counts, as it did for the triggers.
        {"sans la caisse", false, art1 + 5 - 6, 3},
        {"avec la caisse", true, art1 + 5 - 6 + 2, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RecalcStockQuantities(conn(), {c.tillProgram, true});
        EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM FDET WHERE ID_FACT IN (99, -4)")), 0);
        EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM FDET_H WHERE ID_FACT = 98")), 0);
        EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM FDET_CS")), c.tillLines);
        EXPECT_EQ(articles().at(1), c.art1);
        EXPECT_EQ(articles().at(2), art2 + 1);
    }
}

// --- all or nothing ---

class RecalcStockFailureTest : public RecalcStockTest {
protected:
    void SetUp() override {
        RecalcStockTest::SetUp();
        createMasterData();
        createMovements();
        run("INSERT INTO FDET (ID_FACT, NUM, ID_ART, QTE, AVOIR, CTL, ID_DEPOT) VALUES (99, 1, 1, 5, 1, '1', $A)");
        conn().Commit();
        scramble();
        before = articles();
        beforeDepots = depots();
        conn().Commit();
    }
    void expectUnchanged(bool sameConnection = true) {
        if (sameConnection) {
            EXPECT_FALSE(conn().InTransaction()) << "rolled back";
        }
        EXPECT_EQ(articles(), before);
        EXPECT_EQ(depots(), beforeDepots);
        EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM FDET WHERE ID_FACT = 99")), 1) << "clean-up undone";
    }
    std::map<qint64, Money> before;
    std::map<Key, Money> beforeDepots;
};

TEST_F(RecalcStockFailureTest, ArticleHeldByAnotherWorkstation) {
    auto other = db->openAnother();
    {
        fb::Query q(*other, QStringLiteral("UPDATE FART SET DESIG = 'En cours' WHERE ID_ART = 3"));
        q.ExecSQL(); // holds the row until its commit
    }
    conn().SetLockTimeout(1);
    EXPECT_THROW(RecalcStockQuantities(conn(), {false, true}), fb::Error);
    other->Rollback();
    other.reset();
    expectUnchanged();
}

TEST_F(RecalcStockFailureTest, ErrorInTheDepotPassUndoesTheArticles) {
    conn().ExecuteImmediate(QStringLiteral("CREATE EXCEPTION E_TEST 'Refusé'"));
    conn().Commit();
    conn().ExecuteImmediate(
        QStringLiteral("CREATE TRIGGER QTE_IN_DEPOT_TEST FOR QTE_IN_DEPOT ACTIVE BEFORE INSERT "
                       "POSITION 9 AS BEGIN IF (new.ID_ART = 1) THEN EXCEPTION E_TEST; END"));
    conn().Commit();
    EXPECT_THROW(RecalcStockQuantities(conn(), {false, true}), fb::Error);
    expectUnchanged();
}

// The menu command on the data module's connection: messages only, no success box.
TEST_F(RecalcStockFailureTest, MenuCommandReportsNegativeOpeningStockOrTheFailure) {
    TDM dm(nullptr, false);
    dm.NARDEX.Open(db->path(), WC().DbUser, WC().DbPassword);
    SetDM(&dm);
    QList<MsgBoxCall> calls;
    SetMsgBoxResponder([&calls](const MsgBoxCall& c) {
        calls.append(c);
        return mrOk;
    });

    // A failure: the engine's message and the assurance that nothing changed.
    auto other = db->openAnother();
    {
        fb::Query q(*other, QStringLiteral("UPDATE FART SET DESIG = 'En cours' WHERE ID_ART = 1"));
        q.ExecSQL();
    }
    dm.NARDEX.SetLockTimeout(1);
    EXPECT_FALSE(RunStockRecalc(nullptr));
    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(calls[0].type, mtError);
    EXPECT_TRUE(calls[0].text.endsWith(
        QStringLiteral("La mise à jour a été annulée : aucune quantité en stock n'a été modifiée.")))
        << calls[0].text.toStdString();
    other->Rollback();
    other.reset();
    EXPECT_FALSE(dm.NARDEX.InTransaction()) << "rolled back";
    expectUnchanged(false);

    // Then it runs: one message says what was done and warns about the
    // negative opening stock.
    calls.clear();
    EXPECT_TRUE(RunStockRecalc(nullptr));
    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(calls[0].type, mtWarning);
    EXPECT_TRUE(calls[0].text.startsWith(QStringLiteral("Mise à jour terminée : "))) << calls[0].text.toStdString();
    EXPECT_TRUE(calls[0].text.contains(QStringLiteral("C3 - Article 3 : -5"))) << calls[0].text.toStdString();
    EXPECT_NE(articles(), before);

    SetMsgBoxResponder(nullptr);
    SetDM(nullptr);
    dm.CloseDatabase();
}

TEST(RecalcStockMessage, NegativeOpeningStockList) {
    EXPECT_TRUE(NegativeOpeningStockMessage({}).isEmpty());
    QList<NegativeOpeningStock> rows;
    for (int i = 1; i <= 17; ++i) rows.append({i, QStringLiteral("C%1").arg(i), QString(), Money(-i)});
    rows[1].code.clear();
    const QString text = NegativeOpeningStockMessage(rows);
    EXPECT_TRUE(text.startsWith(QStringLiteral("Attention : le stock initial est négatif pour 17 article(s).\r")));
    EXPECT_TRUE(text.contains(QStringLiteral("\rC1 : -1\r2 : -2\r"))); // the id when the code is empty
    EXPECT_FALSE(text.contains(QStringLiteral("C16")));
    EXPECT_TRUE(text.endsWith(QStringLiteral("\r... (2 autre(s))")));
}

// --- indexes ---

class IndexActivationTest : public DossierDbTest {};

TEST_F(IndexActivationTest, ReactivatesEveryUserIndex) {
    conn().ExecuteImmediate(QStringLiteral("ALTER INDEX IDX_DESIG INACTIVE"));
    conn().ExecuteImmediate(QStringLiteral("ALTER INDEX FDET_IDX1 INACTIVE"));
    conn().Commit();
    auto inactive = [this] {
        fb::Query q(conn(),
                    QStringLiteral("SELECT COUNT(*) FROM RDB$INDICES WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 "
                                   "AND RDB$INDEX_INACTIVE = 1"));
        q.Open();
        return q.FieldByIndex(0).AsInteger();
    };
    ASSERT_EQ(inactive(), 2);
    qint64 userIndexes = 0;
    {
        fb::Query q(conn(), QStringLiteral("SELECT COUNT(*) FROM RDB$INDICES WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0"));
        q.Open();
        userIndexes = q.FieldByIndex(0).AsInteger();
    }
    conn().Commit();

    TfrmInfos infos;
    const IndexActivationResult r = ActivateAllIndices(conn(), &infos);
    EXPECT_EQ(inactive(), 0);
    EXPECT_EQ(r.activated + r.skipped.size(), userIndexes);
    EXPECT_GE(r.activated, 2);
    EXPECT_EQ(infos.lInfos->text(), QStringLiteral("Activation en cours, patientez ..."));
    EXPECT_EQ(infos.pBar->maximum(), userIndexes);
    EXPECT_EQ(infos.pBar->value(), userIndexes);

    // The indexes still serve their queries.
    conn().Commit();
    fb::Query q(conn(), QStringLiteral("SELECT COUNT(*) FROM FART WHERE DESIG = 'x'"));
    q.Open();
    EXPECT_EQ(q.FieldByIndex(0).AsInteger(), 0);
}

} // namespace
