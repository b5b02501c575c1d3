// What the database does by itself: the stock triggers' arithmetic on articles
// and depots, the id triggers, the events posted on commit and the procedures.
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>
#include <ostream>
#include "fb/Error.h"
#include "fb/EventListener.h"
#include "fb/Query.h"
#include "support/DossierDb.h"

#include "support/Printers.h"
#include "support/Rows.h"

namespace {

// Holds either an article's three stock columns as read, or a signed change in them. The defaulted
// comparison needs all three to match, so a movement booked in the wrong column fails even when
// QT_ST is right.
struct Stock {
    Money st, in, out; // FART.QT_ST, QTE_IN, QTE_OUT
    bool operator==(const Stock&) const = default;
};
// GoogleTest finds this by argument-dependent lookup and prints the columns by name when a
// comparison fails. Its callers are templates inside GoogleTest, hence maybe_unused.
[[maybe_unused]] void PrintTo(const Stock& s, std::ostream* os) {
    *os << "{QT_ST " << s.st.toString().toStdString() << ", QTE_IN " << s.in.toString().toStdString() << ", QTE_OUT "
        << s.out.toString().toStdString() << "}";
}

// Tests take a Snapshot, run one SQL statement, then give expectDelta the change they expect. The
// triggers do all the stock arithmetic in between; the only direct writes to stock are the zero
// rows that open the depots.
class TriggerTest : public DossierDbTest {
protected:
    // The base set-up comes first because the inserts need its connection. Articles 1 and 2 then
    // start with no stock, and depots 1 and 2 hold a zero row for each of them, which the triggers
    // can update.
    void SetUp() override {
        DossierDbTest::SetUp();
        exec("INSERT INTO FART (ID_ART, DESIG) VALUES (1, 'Huile 5L')");
        exec("INSERT INTO FART (ID_ART, DESIG) VALUES (2, 'Sucre 1kg')");
        // Depot stock rows of depots 1 and 2; depot 3 has none.
        for (int d : {1, 2})
            for (int a : {1, 2})
                exec(QStringLiteral("INSERT INTO QTE_IN_DEPOT (ID_DEPOT, ID_ART, QT_ST) VALUES (%1, %2, 0)")
                         .arg(d)
                         .arg(a));
        // Committed so that a Rollback() in a test undoes that test's lines only, and so that a
        // second connection can see the articles.
        conn().Commit();
    }

    // Leaves the transaction open: a test reads its own uncommitted changes through the same
    // connection and calls Commit() or Rollback() itself when that matters.
    qint64 exec(const QString& sql) {
        fb::Query q(conn(), sql);
        return q.ExecSQL();
    }
    qint64 exec(const char* sql) { return exec(QString::fromLatin1(sql)); }

    Stock art(int id) {
        fb::Query q(conn(), QStringLiteral("SELECT QT_ST, QTE_IN, QTE_OUT FROM FART WHERE ID_ART = :ID"));
        q.ParamByName(QStringLiteral("ID")).AsInteger(id);
        q.Open();
        EXPECT_FALSE(q.Eof());
        // In SQL a sum with one NULL operand is NULL, so a line without a quantity could wipe out
        // the article's stock. This is tested on its own, before the value is read as a decimal.
        EXPECT_FALSE(q.FieldByName(QStringLiteral("QT_ST")).IsNull()) << "stock devenu NULL";
        return {q.FieldByName(QStringLiteral("QT_ST")).AsDecimal(), q.FieldByName(QStringLiteral("QTE_IN")).AsDecimal(),
                q.FieldByName(QStringLiteral("QTE_OUT")).AsDecimal()};
    }
    // Depot stock; nullopt when the depot row does not exist.
    std::optional<Money> depot(int d, int a) {
        fb::Query q(conn(), QStringLiteral("SELECT QT_ST FROM QTE_IN_DEPOT WHERE ID_DEPOT = :D AND ID_ART = :A"));
        q.ParamByName(QStringLiteral("D")).AsInteger(d);
        q.ParamByName(QStringLiteral("A")).AsInteger(a);
        q.Open();
        // Keeps "no row" apart from "a row at zero", which the tests on depot 3 rely on.
        if (q.Eof()) return std::nullopt;
        return q.FieldByName(QStringLiteral("QT_ST")).AsDecimal();
    }
    // A missing row gives an absurd quantity instead of a plausible 0. Two missing rows still
    // differ by 0, so the absence of a row has to be tested with depot() itself.
    Money dep(int d, int a) { return depot(d, a).value_or(Money(-999999)); }

    // Article and depot stock at one moment.
    struct Snapshot {
        // In the depot fields the first digit is the depot and the second the article: d12 is
        // article 2 in depot 1. snap() fills the fields by position, so the two orders must stay
        // the same.
        Stock a1, a2;
        Money d11, d12, d21, d22;
    };
    Snapshot snap() { return {art(1), art(2), dep(1, 1), dep(1, 2), dep(2, 1), dep(2, 2)}; }
    // Expects the change since `before`: article deltas (QT_ST, QTE_IN, QTE_OUT) and depot deltas.
    void expectDelta(const Snapshot& before, Stock a1, Stock a2, Money d11, Money d12, Money d21, Money d22) {
        // All six values are compared each time, including those expected to stay still, so a
        // trigger that also touches the wrong article or depot is caught.
        const Snapshot now = snap();
        EXPECT_EQ(now.a1, (Stock{before.a1.st + a1.st, before.a1.in + a1.in, before.a1.out + a1.out})) << "article 1";
        EXPECT_EQ(now.a2, (Stock{before.a2.st + a2.st, before.a2.in + a2.in, before.a2.out + a2.out})) << "article 2";
        EXPECT_EQ(now.d11 - before.d11, d11) << "dépôt 1, article 1";
        EXPECT_EQ(now.d12 - before.d12, d12) << "dépôt 1, article 2";
        EXPECT_EQ(now.d21 - before.d21, d21) << "dépôt 2, article 1";
        EXPECT_EQ(now.d22 - before.d22, d22) << "dépôt 2, article 2";
    }
};

// Serves both as "no change" in expectDelta and as the stock of an article on which nothing
// remains booked.
const Stock none{0, 0, 0};

// --- sales lines (FDET): QT_ST - QTE x AVOIR, QTE_OUT + QTE x AVOIR, depot - QTE x AVOIR ---

TEST_F(TriggerTest, SalesLineInsertByKindOfLine) {
    struct Case {
        const char* what;
        // Pasted as it stands after ID_FACT and NUM in the insert, so it must give the five
        // columns in this order.
        const char* values; // ID_ART, QTE, AVOIR, CTL, ID_DEPOT
        Stock a1;
        Money d11;
    };
    // The expected values follow from QTE x AVOIR. A credit line of 5 with AVOIR -1 gives -5, so
    // QT_ST rises by 5 and QTE_OUT falls by 5. The raw values count ten-thousandths: 0.25 is 2500.
    // Lines with ID_ART -1 match no article, so even a quantity of 4 moves nothing.
    const Case cases[] = {
        {"ligne article", "1, 5, 1, '1', 1", {-5, 0, 5}, -5},
        {"ligne d'avoir", "1, 5, -1, '1', 1", {5, 0, -5}, 5},
        {"quantité signée", "1, -3, 1, '1', 1", {3, 0, -3}, 3},
        {"fraction", "1, 0.25, 1, '1', 1", {Money::fromRaw(-2500), 0, Money::fromRaw(2500)}, Money::fromRaw(-2500)},
        {"ligne texte", "-1, 0, 0, '2', 1", none, 0},
        {"sous-total avec quantité", "-1, 4, 1, '5', 1", none, 0},
        {"sans dépôt", "1, 2, 1, '1', -1", {-2, 0, 2}, 0},
        {"dépôt sans ligne de stock", "1, 2, 1, '1', 3", {-2, 0, 2}, 0},
        {"quantité absente", "1, NULL, 1, '1', 1", none, 0},
    };
    int num = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Taken again for each case, because the lines pile up on invoice 1 and the stock keeps
        // what the earlier cases moved.
        const Snapshot before = snap();
        exec(QStringLiteral("INSERT INTO FDET (ID_FACT, NUM, ID_ART, QTE, AVOIR, CTL, ID_DEPOT) VALUES (1, %1, %2)")
                 .arg(++num)
                 .arg(QString::fromLatin1(c.values)));
        expectDelta(before, c.a1, none, c.d11, 0, 0, 0);
    }
    // The case that sells from depot 3 has run by now: its article moved by 2, and the depot must
    // still have no row.
    EXPECT_FALSE(depot(3, 1).has_value()) << "aucun trigger ne crée une ligne de stock de dépôt";
}

// AVOIR is left out of the insert and must read back as 1. The movement is then 4 x 1, the same as
// for a line that gives its sign.
TEST_F(TriggerTest, SalesLineWithoutSignGetsOneAndMovesStock) {
    exec("INSERT INTO FDET (ID_FACT, NUM, ID_ART, QTE, ID_DEPOT) VALUES (1, 1, 1, 4, 1)");
    fb::Query q(conn(), QStringLiteral("SELECT AVOIR FROM FDET WHERE ID_FACT = 1"));
    q.Open();
    EXPECT_EQ(q.FieldByName(QStringLiteral("AVOIR")).AsInteger(), 1);
    EXPECT_EQ(art(1), (Stock{-4, 0, 4}));
    EXPECT_EQ(dep(1, 1), Money(-4));
}

// One line is carried through a chain of updates, each step starting from the state the last one
// left. The rule under test is that an update gives back what the old line took, then takes what
// the new line asks, on whichever article and depot each version names.
TEST_F(TriggerTest, SalesLineUpdateAndDelete) {
    exec("INSERT INTO FDET (ID_FACT, NUM, ID_ART, QTE, AVOIR, CTL, ID_DEPOT) VALUES (1, 1, 1, 2, 1, '1', 1)");
    Snapshot s = snap();
    exec("UPDATE FDET SET QTE = 7 WHERE ID_FACT = 1");
    // From 2 to 7: 2 come back and 7 leave, a net change of -5.
    expectDelta(s, {-5, 0, 5}, none, -5, 0, 0, 0);

    s = snap();
    // Changes a column that plays no part in the stock, so what is given back and what is taken
    // must cancel out.
    exec("UPDATE FDET SET DESIG = 'autre libellé' WHERE ID_FACT = 1");
    expectDelta(s, none, none, 0, 0, 0, 0);

    // Another depot: the old depot gets its 7 back, the new one loses them.
    s = snap();
    exec("UPDATE FDET SET ID_DEPOT = 2 WHERE ID_FACT = 1");
    // The article's own totals stay still: the 7 are sold either way, only the place they left
    // from changes.
    expectDelta(s, none, none, 7, 0, -7, 0);

    // Another article and another quantity at once.
    s = snap();
    exec("UPDATE FDET SET ID_ART = 2, QTE = 3 WHERE ID_FACT = 1");
    // The old line was 7 of article 1 and the new one is 3 of article 2, both in depot 2. So d21
    // gains 7 while d22 loses 3.
    expectDelta(s, {7, 0, -7}, {-3, 0, 3}, 0, 0, 7, -3);

    // Article and depot together, and into a credit note.
    s = snap();
    exec("UPDATE FDET SET ID_ART = 1, ID_DEPOT = 1, AVOIR = -1 WHERE ID_FACT = 1");
    // Both articles gain 3 for different reasons: article 2 gets its sale back in depot 2, and
    // article 1 receives the credited 3 in depot 1, since 3 x -1 adds to stock.
    expectDelta(s, {3, 0, -3}, {3, 0, -3}, 3, 0, 0, 3);

    // Into a text line: nothing stays on any article or depot.
    s = snap();
    exec("UPDATE FDET SET ID_ART = -1, AVOIR = 0, QTE = 0, CTL = '2' WHERE ID_FACT = 1");
    expectDelta(s, {-3, 0, 3}, none, -3, 0, 0, 0);
    // Each step above was checked only against the one before. These absolute values show that the
    // whole chain comes back to zero.
    EXPECT_EQ(art(1), none);
    EXPECT_EQ(art(2), none);
    for (int d : {1, 2})
        for (int a : {1, 2}) EXPECT_EQ(dep(d, a), Money(0));

    // Deleting after 2 -> 7 gives the 7 back.
    exec("INSERT INTO FDET (ID_FACT, NUM, ID_ART, QTE, AVOIR, CTL, ID_DEPOT) VALUES (2, 1, 2, 2, 1, '1', 2)");
    // The quantity is changed before the delete so that the two can be told apart: giving back the
    // 2 first inserted would leave 5 missing.
    exec("UPDATE FDET SET QTE = 7 WHERE ID_FACT = 2");
    s = snap();
    exec("DELETE FROM FDET WHERE ID_FACT = 2");
    expectDelta(s, none, {7, 0, -7}, 0, 0, 0, 7);
    // The text line deletes without moving anything.
    s = snap();
    exec("DELETE FROM FDET WHERE ID_FACT = 1");
    expectDelta(s, none, none, 0, 0, 0, 0);
    EXPECT_EQ(art(2), none);
}

// --- purchase lines (FDET_H): QT_ST and QTE_IN + QTE x AVOIR, depot + QTE x AVOIR ---

TEST_F(TriggerTest, PurchaseLines) {
    // Purchases move QT_ST and QTE_IN together and leave QTE_OUT alone. Three lines are built up
    // here, with a sign of 1, a sign of -1 and no sign, then deleted together at the end.
    Snapshot s = snap();
    exec("INSERT INTO FDET_H (ID_FACT, NUM, ID_ART, QTE, AVOIR, ID_DEPOT) VALUES (1, 1, 1, 10, 1, 1)");
    expectDelta(s, {10, 10, 0}, none, 10, 0, 0, 0);

    s = snap();
    exec("INSERT INTO FDET_H (ID_FACT, NUM, ID_ART, QTE, AVOIR, ID_DEPOT) VALUES (2, 1, 2, 4, -1, 2)");
    // A return to the supplier lowers QTE_IN instead of raising QTE_OUT, so QTE_IN may go below
    // zero.
    expectDelta(s, none, {-4, -4, 0}, 0, 0, 0, -4);

    s = snap();
    exec("INSERT INTO FDET_H (ID_FACT, NUM, ID_ART, QTE, ID_DEPOT) VALUES (3, 1, 2, 6, -1)");
    expectDelta(s, none, {6, 6, 0}, 0, 0, 0, 0); // sign defaults to 1, no depot

    s = snap();
    exec("UPDATE FDET_H SET QTE = 12 WHERE ID_FACT = 1");
    expectDelta(s, {2, 2, 0}, none, 2, 0, 0, 0);

    s = snap();
    exec("UPDATE FDET_H SET ID_DEPOT = 2 WHERE ID_FACT = 1");
    expectDelta(s, none, none, -12, 0, 12, 0);

    s = snap();
    exec("UPDATE FDET_H SET ID_ART = 2, QTE = 5 WHERE ID_FACT = 1");
    // The line was already in depot 2 with 12, so article 1 loses those 12 there and article 2
    // gains 5 in the same depot.
    expectDelta(s, {-12, -12, 0}, {5, 5, 0}, 0, 0, -12, 5);

    s = snap();
    exec("DELETE FROM FDET_H WHERE ID_FACT IN (1, 2, 3)");
    // One statement deletes three rows and each must be undone. The lines then stand at 5, -4 and
    // 6, so article 2 changes by -5 + 4 - 6 = -7. Depot 2 changes by only -5 + 4 = -1, because the
    // third line has no depot.
    expectDelta(s, none, {-5 + 4 - 6, -5 + 4 - 6, 0}, 0, 0, 0, -5 + 4);
    EXPECT_EQ(art(1), none);
    EXPECT_EQ(art(2), none);
}

// --- stock moves (MVT_STK, signed QTE): QT_ST and QTE_IN + QTE, depot + QTE ---

TEST_F(TriggerTest, StockMoves) {
    // The quantity already carries its sign and SENS is not multiplied in: SENS -1 with QTE -3
    // must give -3, not +3. A move out lowers QTE_IN and never touches QTE_OUT.
    Snapshot s = snap();
    exec("INSERT INTO MVT_STK (ID_MVT, ID_ART, SENS, QTE, ID_DEPOT) VALUES (1, 1, -1, -3, 1)");
    expectDelta(s, {-3, -3, 0}, none, -3, 0, 0, 0);

    s = snap();
    exec("UPDATE MVT_STK SET QTE = 2, SENS = 1 WHERE ID_MVT = 1");
    // From -3 to 2: undoing the removal gives 3 back and the entry adds 2, so 5 in all.
    expectDelta(s, {5, 5, 0}, none, 5, 0, 0, 0);

    s = snap();
    exec("UPDATE MVT_STK SET ID_ART = 2, ID_DEPOT = 2 WHERE ID_MVT = 1");
    expectDelta(s, {-2, -2, 0}, {2, 2, 0}, -2, 0, 0, 2);

    s = snap();
    exec("DELETE FROM MVT_STK WHERE ID_MVT = 1");
    expectDelta(s, none, {-2, -2, 0}, 0, 0, 0, -2);
}

// --- opening stock (T_STK_INIT): the article and the row's depot ---

TEST_F(TriggerTest, OpeningStockMovesTheArticleAndItsDepot) {
    Snapshot s = snap();
    exec("INSERT INTO T_STK_INIT (ID_ART, QTE, ID_DEPOT) VALUES (1, 20, 1)");
    expectDelta(s, {20, 20, 0}, none, 20, 0, 0, 0);

    s = snap();
    // No WHERE is needed, here or below, as the table is expected to hold just the row inserted
    // above.
    exec("UPDATE T_STK_INIT SET QTE = 25");
    expectDelta(s, {5, 5, 0}, none, 5, 0, 0, 0);

    s = snap();
    exec("UPDATE T_STK_INIT SET ID_ART = 2");
    // The depot follows the article: depot 1 gives up 25 of article 1 and receives 25 of article
    // 2.
    expectDelta(s, {-25, -25, 0}, {25, 25, 0}, -25, 25, 0, 0);

    s = snap();
    exec("UPDATE T_STK_INIT SET ID_DEPOT = 2");
    expectDelta(s, none, none, 0, -25, 0, 25);

    s = snap();
    exec("DELETE FROM T_STK_INIT");
    expectDelta(s, none, {-25, -25, 0}, 0, 0, 0, -25);
}

// --- transfers (FDET_TR): from the header's source depot to its destination ---

TEST_F(TriggerTest, TransferLines) {
    // The header must exist before its lines, because a line names no depot and the trigger takes
    // both from the header.
    exec("INSERT INTO FENT_TR (ID_FACT, NOFACT, ID_DEPOT_SRC, ID_DEPOT_DST) VALUES (1, '00001', 1, 2)");
    Snapshot s = snap();
    exec("INSERT INTO FDET_TR (ID_FACT, NUM, ID_ART, QTE) VALUES (1, 1, 1, 10)");
    // A transfer moves goods between depots only, so the article's totals stay still in every step
    // of this test.
    expectDelta(s, none, none, -10, 0, 10, 0);

    s = snap();
    exec("UPDATE FDET_TR SET QTE = 4 WHERE ID_FACT = 1");
    // From 10 to 4: the source gets 6 back and the destination gives up the same 6.
    expectDelta(s, none, none, 6, 0, -6, 0);

    s = snap();
    exec("UPDATE FDET_TR SET ID_ART = 2 WHERE ID_FACT = 1");
    expectDelta(s, none, none, 4, -4, -4, 4);

    // Moved onto another transfer whose way is the other way round.
    exec("INSERT INTO FENT_TR (ID_FACT, NOFACT, ID_DEPOT_SRC, ID_DEPOT_DST) VALUES (2, '00002', 2, 1)");
    s = snap();
    exec("UPDATE FDET_TR SET ID_FACT = 2 WHERE ID_FACT = 1");
    // The change is twice the quantity. Undoing the first transfer gives depot 1 its 4 back, and
    // the reversed one brings it 4 more, so depot 1 gains 8 and depot 2 loses 8.
    expectDelta(s, none, none, 0, 8, 0, -8);

    s = snap();
    exec("DELETE FROM FDET_TR");
    // The line now belongs to transfer 2, so the delete must undo a move from depot 2 to depot 1,
    // not the way it was first entered.
    expectDelta(s, none, none, 0, -4, 0, 4);
    for (int d : {1, 2})
        for (int a : {1, 2}) EXPECT_EQ(dep(d, a), Money(0));

    // A line without its header moves nothing; a destination that is no
    // depot gets no stock row, the source still gives its quantity.
    s = snap();
    exec("INSERT INTO FDET_TR (ID_FACT, NUM, ID_ART, QTE) VALUES (99, 1, 1, 5)");
    expectDelta(s, none, none, 0, 0, 0, 0);
    exec("INSERT INTO FENT_TR (ID_FACT, NOFACT, ID_DEPOT_SRC, ID_DEPOT_DST) VALUES (3, '00003', 1, 3)");
    s = snap();
    exec("INSERT INTO FDET_TR (ID_FACT, NUM, ID_ART, QTE) VALUES (3, 1, 1, 5)");
    expectDelta(s, none, none, -5, 0, 0, 0);
    EXPECT_FALSE(depot(3, 1).has_value());
}

// --- till-ticket lines (FDET_CS): no sign; the article and the depot the
// counter sells from (the only depot, else the default one); with several
// depots and none to sell from the line is refused, as the counter refuses
// the sale; a dossier without depots keeps its stock by article alone ---

TEST_F(TriggerTest, TillTicketLinesLeaveTheCountersDepot) {
    // Starts from a known list of depots. The stock rows made in SetUp are in another table and
    // stay, so the depot deltas can still be read once the depots themselves are gone.
    exec("DELETE FROM FDEPOT");
    exec("INSERT INTO FDEPOT (ID_DEPOT, LIBELLE) VALUES (1, 'MAGASIN')");
    exec("INSERT INTO FDEPOT (ID_DEPOT, LIBELLE) VALUES (2, 'ENTREPOT')");
    exec("UPDATE FDEPOT SET ID_DEPOT = IIF(LIBELLE = 'MAGASIN', 1, 2)"); // the insert trigger numbers its own way
    // The order of the cases matters, as each set-up adds to those before it. The fourth removes
    // depot 2 while it is still the default, which shows that a single depot wins over the
    // setting; the fifth then removes the last one.
    struct Case {
        const char* what;
        const char* setUp;
        int depot; // 0: none
        bool refused;
    } cases[] = {
        {"two depots, no default: refused", "UPDATE T_PARAMS SET ID_DEPOT_DEF = -1", 0, true},
        {"two depots, a default that is gone: refused", "UPDATE T_PARAMS SET ID_DEPOT_DEF = 7", 0, true},
        {"two depots, the default one", "UPDATE T_PARAMS SET ID_DEPOT_DEF = 2", 2, false},
        {"the only depot, whatever the default", "DELETE FROM FDEPOT WHERE ID_DEPOT = 2", 1, false},
        {"no depot at all: the article alone", "DELETE FROM FDEPOT", 0, false},
    };
    int id = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        exec(c.setUp);
        ++id;
        // Gives the expected change for one depot: the quantity if this case sells from it,
        // otherwise 0. With depot 2 as the default, d(1, -2) is 0 and d(2, -2) is -2.
        auto d = [&](int depot, int q) { return c.depot == depot ? Money(q) : Money(0); };
        Snapshot s = snap();
        const QString insert = QStringLiteral("INSERT INTO FDET_CS (ID_FACT, NUM, ID_ART, QTE) VALUES (%1, 1, 1, 2)");
        if (c.refused) {
            // Written out instead of EXPECT_THROW because the message matters as well: it must
            // name the setting the user has to fill in.
            try {
                exec(insert.arg(id));
                ADD_FAILURE() << "a ticket line left no depot of the dossier";
            } catch (const fb::Error& e) {
                EXPECT_TRUE(e.message().contains(QStringLiteral("« Dépôt » de l'onglet « Facturation »")))
                    << e.message().toStdString();
            }
            // The refused insert must leave no trace, neither in the depots nor in the article's
            // totals.
            expectDelta(s, none, none, 0, 0, 0, 0);
            // A line naming a depot the dossier does not hold is refused too.
            EXPECT_THROW(
                exec(QStringLiteral("INSERT INTO FDET_CS (ID_FACT, NUM, ID_ART, QTE, ID_DEPOT) VALUES (%1, 1, 1, 2, 7)")
                         .arg(id)),
                fb::Error);
            expectDelta(s, none, none, 0, 0, 0, 0);
            // No line was stored, so there is nothing to update or delete.
            continue;
        }
        exec(insert.arg(id));
        expectDelta(s, {-2, 0, 2}, none, d(1, -2), 0, d(2, -2), 0);

        s = snap();
        exec(QStringLiteral("UPDATE FDET_CS SET QTE = 5 WHERE ID_FACT = %1").arg(id));
        expectDelta(s, {-3, 0, 3}, none, d(1, -3), 0, d(2, -3), 0);

        s = snap();
        exec(QStringLiteral("UPDATE FDET_CS SET ID_ART = 2 WHERE ID_FACT = %1").arg(id));
        // The line stands at 5 by now, so article 1 gets 5 back and article 2 gives up 5, both in
        // the depot this case sells from.
        expectDelta(s, {5, 0, -5}, {-5, 0, 5}, d(1, 5), d(1, -5), d(2, 5), d(2, -5));

        s = snap();
        exec(QStringLiteral("DELETE FROM FDET_CS WHERE ID_FACT = %1").arg(id));
        // Deleting the line brings the stock back to where the case began.
        expectDelta(s, none, {5, 0, -5}, 0, d(1, 5), 0, d(2, 5));
    }
}

// The triggers write in the same transaction as the line that fires them, so undoing the lines
// undoes the stock. The articles and depot rows survive because SetUp committed them.
TEST_F(TriggerTest, RollbackTakesTheStockBackWithTheLines) {
    exec("INSERT INTO FDET (ID_FACT, NUM, ID_ART, QTE, AVOIR, CTL, ID_DEPOT) VALUES (1, 1, 1, 9, 1, '1', 1)");
    exec("INSERT INTO FDET_H (ID_FACT, NUM, ID_ART, QTE, AVOIR, ID_DEPOT) VALUES (1, 1, 2, 9, 1, 2)");
    conn().Rollback();
    EXPECT_EQ(art(1), none);
    EXPECT_EQ(art(2), none);
    EXPECT_EQ(dep(1, 1), Money(0));
    EXPECT_EQ(dep(2, 2), Money(0));
}

// --- id triggers: the generator's value replaces any supplied id ---

TEST_F(TriggerTest, IdTriggersReplaceTheSuppliedId) {
    // Where an insert supplies an id it is 777, which must not be kept. T_SECUR supplies none and
    // must be numbered in the same way.
    struct Case {
        const char* table;
        const char* idCol;
        const char* insert;
        const char* gen;
    };
    const Case cases[] = {
        {"FFAM", "ID_FAM", "INSERT INTO FFAM (ID_FAM, LIBELLE) VALUES (777, 'Boissons')", "GEN_ID_TABLE"},
        {"FFAM_FCL", "ID_FAM", "INSERT INTO FFAM_FCL (ID_FAM, LIBELLE) VALUES (777, 'Grossistes')", "GEN_ID_TABLE"},
        {"FFAM_DEP", "ID_FAM", "INSERT INTO FFAM_DEP (ID_FAM, LIBELLE) VALUES (777, 'Loyer')", "GEN_ID_TABLE"},
        {"FMARK", "ID_MARK", "INSERT INTO FMARK (ID_MARK, LIBELLE) VALUES (777, 'M')", "GEN_ID_TABLE"},
        {"FCOM", "ID_COM", "INSERT INTO FCOM (ID_COM, NOM) VALUES (777, 'C')", "GEN_ID_TABLE"},
        {"FCHAUF", "ID_CHAUF", "INSERT INTO FCHAUF (ID_CHAUF, NOM) VALUES (777, 'C')", "GEN_ID_TABLE"},
        {"FCAMION", "ID_CAMION", "INSERT INTO FCAMION (ID_CAMION, LIBELLE) VALUES (777, 'C')", "GEN_ID_TABLE"},
        {"FDEPOT", "ID_DEPOT", "INSERT INTO FDEPOT (ID_DEPOT, LIBELLE) VALUES (777, 'Dépôt')", "GEN_ID_TABLE"},
        {"FEMB", "ID_EMB", "INSERT INTO FEMB (ID_EMB, NO_ORD, LIBELLE) VALUES (777, 1, 'Casier')", "GEN_ID_TABLE"},
        {"RAPPORT", "ID_RAPPORT",
         "INSERT INTO RAPPORT (ID_RAPPORT, GROUPE_ID, TITRE, VISIBLE) VALUES (777, 1, 'Essai', 1)", "GEN_ID_TABLE"},
        {"T_SECUR", "ID_SECUR",
         "INSERT INTO T_SECUR (ID_USER, OBJECT_NAME, TYPE_ACCES, TV_LEVEL, NB_CHILD, OBJECT_TYPE) "
         "VALUES (1, 'MNUFACT', 2, 0, 0, 0)",
         "GEN_ID_SECUR"},
        {"T_SECUR_CS", "ID_SECUR",
         "INSERT INTO T_SECUR_CS (ID_SECUR, ID_VENDOR, OBJECT_NAME, OBJECT_TYPE, TYPE_ACCES, TV_LEVEL, NB_CHILD) "
         "VALUES (777, 1, 'X', 0, 2, 0, 0)",
         "GEN_ID_SECUR_CS"},
    };
    // A step of 0 reads the generator without advancing it. It is read again for each table
    // because most of them share GEN_ID_TABLE, which the previous case has moved on.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        fb::Query g(conn(), QStringLiteral("SELECT GEN_ID(%1, 0) FROM RDB$DATABASE").arg(QString::fromLatin1(c.gen)));
        g.Open();
        const qint64 before = g.FieldByIndex(0).AsInteger();
        g.Close();
        exec(c.insert);
        fb::Query q(
            conn(),
            QStringLiteral("SELECT MAX(%1) FROM %2").arg(QString::fromLatin1(c.idCol), QString::fromLatin1(c.table)));
        q.Open();
        // The highest id stands for the new row. Being exactly one above the earlier reading, it
        // also shows that the insert drew from the generator once and not twice.
        EXPECT_EQ(q.FieldByIndex(0).AsInteger(), before + 1);
    }
}

// --- events: one notification per commit, whatever the number of rows ---

TEST_F(TriggerTest, EventReachesTheListenerOncePerCommit) {
    fb::EventListener listener(conn(), {QStringLiteral("FENT UPDATED"), QStringLiteral("FENT_CS UPDATED")});
    QSignalSpy spy(&listener, &fb::EventListener::EventReceived);
    QTest::qWait(300); // let the registration settle
    // Drops anything delivered while registering, so that the counts below come from the writer
    // alone.
    spy.clear();

    // The changes come from a second connection, as from another workstation, with a transaction
    // of its own to commit or roll back.
    auto writer = db->openAnother();
    auto run = [&](const QString& sql) {
        fb::Query q(*writer, sql);
        q.ExecSQL();
    };
    run(QStringLiteral("INSERT INTO FENT (ID_FACT, NOFACT, ID_CLIENT, MP, AVOIR) VALUES (1, '000001', 1, 0, 1)"));
    for (int n = 1; n <= 20; ++n)
        run(QStringLiteral("INSERT INTO FDET (ID_FACT, NUM, ID_ART, QTE, AVOIR, CTL) VALUES (1, %1, 1, 1, 1, '1')")
                .arg(n));
    QTest::qWait(300);
    EXPECT_EQ(spy.count(), 0) << "rien avant la validation";
    writer->Commit();

    ASSERT_TRUE(spy.wait(5000));
    // wait() returns at the first signal. The extra pause gives a second delivery time to arrive,
    // without which the count of 1 would prove little.
    QTest::qWait(500);
    // An assertion, because the next lines index into the spy and need an entry there.
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).toString(), QStringLiteral("FENT UPDATED"));
    EXPECT_GE(spy.at(0).at(1).toInt(), 1); // the engine's count of posts; one delivery

    // A rolled-back change posts nothing; the next commit posts again.
    spy.clear();
    run(QStringLiteral("UPDATE FDET SET QTE = 2 WHERE ID_FACT = 1"));
    writer->Rollback();
    QTest::qWait(500);
    // Silence can only be shown by letting time pass, hence the fixed pause in place of wait().
    EXPECT_EQ(spy.count(), 0);

    // Only a line is deleted and no statement here touches the header, yet the event expected is
    // the header's: a change to lines counts as a change to their invoice.
    run(QStringLiteral("DELETE FROM FDET WHERE ID_FACT = 1 AND NUM = 20"));
    writer->Commit();
    ASSERT_TRUE(spy.wait(5000));
    QTest::qWait(300);
    EXPECT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).toString(), QStringLiteral("FENT UPDATED"));

    // A forced log-off request posts DISCONNECT, not one of the names listened to.
    spy.clear();
    run(QStringLiteral("INSERT INTO T_LOG_OFF (ID_USER, ID_USER_LOGGED_OFF, PGM) VALUES (1, 2, 'F')"));
    writer->Commit();
    QTest::qWait(500);
    EXPECT_EQ(spy.count(), 0);
    writer.reset();
}

// --- stored procedures ---

// A catalogue beyond 32,767 articles: an article drawn from the generator at
// 100000 moves its stock and its depot rows like any other.
TEST_F(TriggerTest, ArticleIdBeyondTheSmallIntegerRange) {
    // The article inserted next must come out as 100000, a value that does not fit in a 16-bit
    // integer. Any id variable or parameter that narrow in the triggers or procedures would fail
    // on it.
    exec("ALTER SEQUENCE GEN_ID_ART RESTART WITH 99999");
    conn().Commit();
    {
        fb::Query q(conn(),
                    QStringLiteral("INSERT INTO FART (ID_ART, DESIG) VALUES (NEXT VALUE FOR GEN_ID_ART, "
                                   "'Article 100000') RETURNING ID_ART"));
        q.Open();
        ASSERT_FALSE(q.Eof());
        // RETURNING gives the id actually stored, after any trigger has had its say. The
        // statements below write 100000 as a literal, so the test stops if it is not that.
        ASSERT_EQ(q.FieldByIndex(0).AsInteger(), 100000);
    }
    const int a = 100000;
    for (int d : {1, 2})
        exec(QStringLiteral("INSERT INTO QTE_IN_DEPOT (ID_DEPOT, ID_ART, QT_ST) VALUES (%1, %2, 0)").arg(d).arg(a));
    conn().Commit();

    exec("INSERT INTO FDET_H (ID_FACT, NUM, ID_ART, QTE, AVOIR, ID_DEPOT) VALUES (1, 1, 100000, 20, 1, 1)");
    exec("INSERT INTO FDET (ID_FACT, NUM, ID_ART, QTE, AVOIR, CTL, ID_DEPOT) VALUES (1, 1, 100000, 5, 1, '1', 1)");
    // The ticket line names no depot and is expected to leave the article alone, which is why
    // depot 1 ends at 10 below and not at 8.
    exec("INSERT INTO FDET_CS (ID_FACT, NUM, ID_ART, QTE) VALUES (1, 1, 100000, 2)");
    exec(
        "INSERT INTO MVT_STK (ID_MVT, DATE_MVT, ID_ART, SENS, QTE, ID_DEPOT) "
        "VALUES (1, CURRENT_DATE, 100000, -1, -1, 1)");
    exec("INSERT INTO FENT_TR (ID_FACT, NOFACT, ID_DEPOT_SRC, ID_DEPOT_DST) VALUES (1, '00001', 1, 2)");
    exec("INSERT INTO FDET_TR (ID_FACT, NUM, ID_ART, QTE) VALUES (1, 1, 100000, 4)");
    conn().Commit();
    EXPECT_EQ(art(a), (Stock{12, 19, 7})); // 20 bought, 5 + 2 sold, 1 taken out
    EXPECT_EQ(dep(1, a), Money(10)); // 20 - 5 - 1 - 4 transferred
    EXPECT_EQ(dep(2, a), Money(4));
    EXPECT_EQ(art(1), none); // nothing spilled onto another article

    exec("UPDATE FDET SET QTE = 8 WHERE ID_FACT = 1 AND ID_ART = 100000");
    exec("DELETE FROM FDET_TR WHERE ID_FACT = 1");
    // Three more sold takes QT_ST from 12 to 9 and QTE_OUT from 7 to 10. Deleting the transfer
    // changes neither; it gives depot 1 its 4 back, so 10 - 3 + 4 = 11.
    EXPECT_EQ(art(a), (Stock{9, 19, 10}));
    EXPECT_EQ(dep(1, a), Money(11));
    EXPECT_EQ(dep(2, a), Money(0));

    fb::Query st(conn(), QStringLiteral("SELECT * FROM GET_QTE_STK(100000, CURRENT_DATE)"));
    st.Open();
    // QTE_STK is the sum of the stock moves alone, here the one removal, and not the stock on
    // hand, which is 9.
    EXPECT_EQ(st.FieldByName(QStringLiteral("QTE_STK")).AsDecimal(), Money(-1));
}

// The rows lie on both sides of the moment asked for, by date or by time, so each total shows
// which of them the procedure counts.
TEST_F(TriggerTest, ProceduresSumUpToTheGivenMoment) {
    exec("INSERT INTO FCL (ID_CLIENT, NOM, OLDSOLDE) VALUES (5, 'Client', 100)");
    // The amount due is 40 + 10 + 1 - 1 = 50: net, tax and stamp added, discount taken off.
    exec(
        "INSERT INTO FENT (ID_FACT, NOFACT, DFACT, HFACT, ID_CLIENT, MP, AVOIR, MTHT, MTTVA, MTTMB, MTREMISE) "
        "VALUES (1, '000001', '2024-03-10', '10:00:00', 5, 0, 1, 40, 10, 1, 1)");
    exec(
        "INSERT INTO FENT (ID_FACT, NOFACT, DFACT, HFACT, ID_CLIENT, MP, AVOIR, MTHT, MTTVA, MTTMB, MTREMISE) "
        "VALUES (2, '000002', '2024-03-10', '15:00:00', 5, 0, 1, 30, 0, 0, 0)");
    // Its hour is later than 12:00 but its day is earlier, so it must be counted: the hour matters
    // only on the day asked for.
    exec(
        "INSERT INTO FENT (ID_FACT, NOFACT, DFACT, HFACT, ID_CLIENT, MP, AVOIR, MTHT, MTTVA, MTTMB, MTREMISE) "
        "VALUES (3, '000003', '2024-03-09', '23:00:00', 5, 0, 1, 5, 0, 0, 0)");
    exec(
        "INSERT INTO FVCR (ID_VCR, ID_CLIENT, DATE_VCR, TIME_VCR, MONTANT) VALUES (1, 5, '2024-03-10', '09:00:00', "
        "20)");
    exec(
        "INSERT INTO FVCR (ID_VCR, ID_CLIENT, DATE_VCR, TIME_VCR, MONTANT) VALUES (2, 5, '2024-03-10', '12:00:00', 7)");
    rows::Ticket(conn(), 1, QDate(2024, 3, 1),
                 {{"ID_CLIENT", "5"}, {"HFACT", QTime(8, 0)}, {"MT_CHQ", "2"}, {"MT_ESP", "3"}});

    fb::Query q(conn(), QStringLiteral("SELECT * FROM GET_SLD_CLT(5, '12:00:00', '2024-03-10')"));
    q.Open();
    EXPECT_EQ(q.FieldByName(QStringLiteral("OLD_SOLDE")).AsDecimal(), Money(100));
    EXPECT_EQ(q.FieldByName(QStringLiteral("TOT_VENTE")).AsDecimal(), Money(55)); // 50 + 5; 15:00 is later
    // The ticket's cheque and cash amounts together: 2 + 3.
    EXPECT_EQ(q.FieldByName(QStringLiteral("TOT_CAISSE")).AsDecimal(), Money(5));
    EXPECT_EQ(q.FieldByName(QStringLiteral("TOT_VCR")).AsDecimal(), Money(20)); // 12:00 is not before 12:00
    q.Close();

    fb::Query ca(conn(), QStringLiteral("SELECT * FROM GET_CA_CLIENT(5, '2024-03-10')"));
    ca.Open();
    // This procedure takes a date without an hour, so the 15:00 invoice counts as well: 50 + 30 +
    // 5.
    EXPECT_EQ(ca.FieldByName(QStringLiteral("TOT_VENTE")).AsDecimal(), Money(85));
    EXPECT_EQ(ca.FieldByName(QStringLiteral("TOT_CAISSE")).AsDecimal(), Money(5));
    ca.Close();

    exec("INSERT INTO FDET (ID_FACT, NUM, ID_ART, QTE, AVOIR, CTL) VALUES (1, 1, 1, 4, 1, '1')");
    exec("INSERT INTO FDET (ID_FACT, NUM, ID_ART, QTE, AVOIR, CTL) VALUES (3, 1, 1, 1, -1, '1')");
    exec("INSERT INTO T_STK_INIT (ID_ART, QTE) VALUES (1, 50)");
    // Dated the day after the one asked for, so that no move at all falls within the period.
    exec("INSERT INTO MVT_STK (ID_MVT, DATE_MVT, ID_ART, SENS, QTE) VALUES (1, '2024-03-11', 1, -1, -2)");
    fb::Query st(conn(), QStringLiteral("SELECT * FROM GET_QTE_STK(1, '2024-03-10')"));
    st.Open();
    EXPECT_EQ(st.FieldByName(QStringLiteral("QTE_SLD_INIT")).AsDecimal(), Money(50));
    EXPECT_EQ(st.FieldByName(QStringLiteral("QTE_VENTE")).AsDecimal(), Money(3)); // 4 sold, 1 credited
    // A sum over no rows is NULL in SQL, not 0, so whoever calls the procedure must be ready for a
    // NULL here.
    EXPECT_TRUE(st.FieldByName(QStringLiteral("QTE_STK")).IsNull()); // the move is later
}

} // namespace
