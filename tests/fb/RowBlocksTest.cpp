// Rows run many at a time: the same rows in the same order as one by one,
// whatever the number of rows against the block's size, a row of several
// statements, a block too large for the engine, and the connection's
// transaction left to the caller.
#include <gtest/gtest.h>
#include "fb/Query.h"
#include "fb/RowBlocks.h"
#include "support/FbTestDb.h"

namespace {

struct RowBlocksTest : ::testing::Test {
    FbTestDb db;
    fb::Connection& c = db.conn();
    void SetUp() override {
        c.ExecuteImmediate(QStringLiteral("CREATE TABLE T (N INTEGER, ID INTEGER, A NUMERIC(15,2), S VARCHAR(20))"));
        c.ExecuteImmediate(QStringLiteral("CREATE TABLE U (ID INTEGER, TOTAL NUMERIC(15,2))"));
        c.ExecuteImmediate(QStringLiteral("CREATE SEQUENCE G"));
        c.Commit();
    }
    QStringList rows(const QString& sql) {
        QStringList out;
        fb::Query q(c, sql);
        for (q.Open(); !q.Eof(); q.Next()) {
            QStringList v;
            for (int i = 0; i < q.FieldCount(); ++i)
                v << (q.FieldByIndex(i).IsNull() ? QStringLiteral("null") : q.FieldByIndex(i).AsString());
            out << v.join(QLatin1Char('|'));
        }
        return out;
    }
};

} // namespace

TEST_F(RowBlocksTest, RowsGoInInTheirOrderWhateverTheirNumber) {
    // The sequence numbers the rows as the engine runs them.
    const QString rowSql = QStringLiteral(
        "INSERT INTO T (N, ID, A, S) VALUES (NEXT VALUE FOR G, :ID, :A, :S); "
        "UPDATE OR INSERT INTO U (ID, TOTAL) VALUES (MOD(:ID, 3), "
        "COALESCE((SELECT TOTAL FROM U WHERE ID = MOD(:ID, 3)), 0) + :A) "
        "MATCHING (ID);");
    for (int count : {0, 1, 7, 8, 9, 64, 150}) {
        SCOPED_TRACE(count);
        c.ExecuteImmediate(QStringLiteral("DELETE FROM T"));
        c.ExecuteImmediate(QStringLiteral("DELETE FROM U"));
        c.ExecuteImmediate(QStringLiteral("ALTER SEQUENCE G RESTART WITH 0"));
        c.Commit();
        fb::RowBlocks blocks(c, rowSql, {{"ID", "INTEGER"}, {"A", "NUMERIC(15,2)"}, {"S", "VARCHAR(20)"}}, 8);
        QStringList expected;
        Money totals[3];
        for (int i = 0; i < count; ++i) {
            const Money a = Money::fromString(QStringLiteral("%1.25").arg(i));
            const QVariant s = i % 5 == 0 ? QVariant() : QVariant(QStringLiteral("É%1").arg(i));
            blocks.add({1000 - i, QVariant::fromValue(a), s});
            expected << QStringLiteral("%1|%2|%3|%4")
                            .arg(i + 1)
                            .arg(1000 - i)
                            .arg(a.toString(), s.isNull() ? QStringLiteral("null") : s.toString());
            totals[(1000 - i) % 3] += a;
        }
        blocks.flush();
        EXPECT_EQ(blocks.rows(), count);
        EXPECT_EQ(rows(QStringLiteral("SELECT N, ID, A, S FROM T ORDER BY N")), expected);
        for (int k = 0; k < 3 && count > 3; ++k)
            EXPECT_EQ(rows(QStringLiteral("SELECT TOTAL FROM U WHERE ID = %1").arg(k)),
                      QStringList{totals[k].toString()});
        c.Commit();
    }
}

TEST_F(RowBlocksTest, ABlockTooLargeForTheEngineIsHalvedAndTheCallerCommits) {
    // Wide values: 2,048 rows of them pass the engine's limits on a
    // statement and its parameters.
    fb::RowBlocks blocks(c, QStringLiteral("INSERT INTO T (N, ID, S) VALUES (NEXT VALUE FOR G, :ID, LEFT(:S, 20));"),
                         {{"ID", "INTEGER"}, {"S", "VARCHAR(8000)"}}, 2048);
    for (int i = 0; i < 2100; ++i) blocks.add({i, QStringLiteral("ligne %1").arg(i)});
    blocks.flush();
    EXPECT_LT(blocks.blockRows(), 2048);
    EXPECT_GT(blocks.blockRows(), 1);
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*), MIN(ID), MAX(ID) FROM T")), QStringList{"2100|0|2099"});
    c.Rollback();
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM T")), QStringList{"0"});
}

TEST_F(RowBlocksTest, OneObjectServesBatchesOfTransactionsAndPreparesEachBlockOnce) {
    fb::RowBlocks blocks(c, QStringLiteral("INSERT INTO T (N, ID) VALUES (NEXT VALUE FOR G, :ID);"),
                         {{"ID", "INTEGER"}}, 8);
    int next = 0;
    const auto batch = [&](int count) {
        for (int i = 0; i < count; ++i) blocks.add({next++});
        blocks.flush();
        c.Commit();
    };
    // 8, then the rest of 13 as 4 + 1 rows: three blocks.
    batch(13);
    const int prepared = blocks.blocksPrepared();
    EXPECT_EQ(prepared, 3);
    EXPECT_EQ(blocks.blockRows(), 8);
    // The same sizes in later transactions prepare nothing new; 7 = 4 + 2 + 1.
    batch(13);
    batch(21);
    EXPECT_EQ(blocks.blocksPrepared(), prepared);
    batch(7);
    EXPECT_EQ(blocks.blocksPrepared(), prepared + 1);
    // Rows gathered in a transaction rolled back are forgotten, not run in
    // the next one.
    for (int i = 0; i < 3; ++i) blocks.add({-1});
    c.Rollback();
    blocks.discard();
    batch(2);
    EXPECT_EQ(blocks.rows(), 13 + 13 + 21 + 7 + 2);
    QStringList expected;
    for (int i = 0; i < next; ++i) expected << QString::number(i);
    EXPECT_EQ(rows(QStringLiteral("SELECT ID FROM T ORDER BY N")), expected);
}

TEST_F(RowBlocksTest, APaddedTailRunsInTheFullBlockAndSkipsItsOtherPlaces) {
    // Two statements a row: the places skipped run neither.
    const QString rowSql = QStringLiteral(
        "INSERT INTO T (N, ID, S) VALUES (NEXT VALUE FOR G, :ID, :S); "
        "UPDATE OR INSERT INTO U (ID, TOTAL) VALUES (:ID, 1) MATCHING (ID);");
    fb::RowBlocks blocks(c, rowSql, {{"ID", "INTEGER"}, {"S", "VARCHAR(20)"}}, 8, fb::RowBlocks::Tail::Padded);
    int next = 0;
    QStringList expected;
    for (int count : {3, 8, 13, 1, 0, 7}) {
        SCOPED_TRACE(count);
        for (int i = 0; i < count; ++i, ++next) {
            const QVariant s = next % 4 == 0 ? QVariant() : QVariant(QStringLiteral("ligne %1").arg(next));
            blocks.add({next, s});
            expected << QStringLiteral("%1|%2|%3")
                            .arg(next + 1)
                            .arg(next)
                            .arg(s.isNull() ? QStringLiteral("null") : s.toString());
        }
        blocks.flush();
        c.Commit();
        EXPECT_EQ(rows(QStringLiteral("SELECT N, ID, S FROM T ORDER BY N")), expected);
        EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*), COALESCE(SUM(TOTAL), 0) FROM U")),
                  QStringList{QStringLiteral("%1|%2").arg(next).arg(next)});
    }
    // One block, whatever the counts.
    EXPECT_EQ(blocks.blocksPrepared(), 1);
    EXPECT_EQ(blocks.rows(), next);
}

// A set-based statement per block: whatever the number of rows against the
// block's size, every row meets the statement once, a condition leaves the
// rows it skips unwritten, and a block beyond the engine's limit on a
// statement's contexts is halved.
TEST_F(RowBlocksTest, ARowSetStatementMeetsEveryRowOnceAndWritesOnlyWhatItsConditionLets) {
    const QString merge = QStringLiteral(
        "MERGE INTO U USING %ROWS% S ON U.ID = S.ID "
        "WHEN MATCHED AND (S.A <> 0 OR U.TOTAL IS NULL) THEN UPDATE SET TOTAL = COALESCE(U.TOTAL, 0) + S.A "
        "WHEN NOT MATCHED THEN INSERT (ID, TOTAL) VALUES (S.ID, -S.A)");
    struct Case {
        int count, maxRows;
    } cases[] = {{0, 8}, {1, 8}, {7, 8}, {8, 8}, {9, 8}, {150, 8}, {600, 1024}};
    for (const Case& k : cases) {
        SCOPED_TRACE(QStringLiteral("%1 rows by %2").arg(k.count).arg(k.maxRows).toStdString());
        c.ExecuteImmediate(QStringLiteral("DELETE FROM U"));
        // Rows 0 to 99 are there, every third without a total; the others come.
        c.ExecuteImmediate(
            QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < 100) DO BEGIN "
                           "INSERT INTO U (ID, TOTAL) VALUES (:I, IIF(MOD(:I, 3) = 0, NULL, 10)); "
                           "I = I + 1; END END"));
        c.Commit();
        fb::RowSetBlocks blocks(c, merge, {{"ID", "INTEGER"}, {"A", "NUMERIC(15,2)"}}, k.maxRows);
        QStringList expected;
        int written = 0;
        for (int i = 0; i < k.count; ++i) {
            // every other row has nothing to add
            const Money a = i % 2 ? Money::fromString(QStringLiteral("%1.5").arg(i)) : Money();
            blocks.add({i, QVariant::fromValue(a)});
            const bool there = i < 100, noTotal = i % 3 == 0;
            const Money total = !there ? -a : noTotal ? a : Money(10) + a;
            expected << QStringLiteral("%1|%2").arg(i).arg(total.roundDecimals(2).toString());
            written += !there || !a.isZero() || noTotal;
        }
        for (int i = k.count; i < 100; ++i) expected << QStringLiteral("%1|%2").arg(i).arg(i % 3 ? "10" : "null");
        blocks.flush();
        EXPECT_EQ(blocks.rows(), k.count);
        EXPECT_EQ(blocks.written(), written);
        QStringList got = rows(QStringLiteral("SELECT ID, TOTAL FROM U ORDER BY ID"));
        for (QString& r : got)
            if (r.endsWith(QLatin1String(".00"))) r.chop(3);
        for (QString& r : expected)
            if (r.endsWith(QLatin1String(".00"))) r.chop(3);
        EXPECT_EQ(got, expected);
        c.Commit();
    }
}

// A WIN1252 column's text given as its bytes is stored as the same text given
// as a text: NULL, empty, accents and the euro sign, blanks beyond the column;
// a character the code page lacks is refused both ways.
TEST_F(RowBlocksTest, AWin1252TextGivenAsItsBytesIsStoredAsTheTextAndRefusedAsIt) {
    c.ExecuteImmediate(
        QStringLiteral("CREATE TABLE W (ID INTEGER, C CHAR(10) CHARACTER SET WIN1252, "
                       "V VARCHAR(10) CHARACTER SET WIN1252)"));
    c.Commit();
    const QString rowSql = QStringLiteral("INSERT INTO W (ID, C, V) VALUES (:ID, :C, :V);");
    fb::RowBlocks asText(c, rowSql, {{"ID", "INTEGER"}, {"C", "TYPE OF COLUMN W.C"}, {"V", "TYPE OF COLUMN W.V"}});
    const QByteArray c10 = fb::Win1252TextType(10);
    fb::RowBlocks asBytes(c, rowSql, {{"ID", "INTEGER"}, {"C", c10.constData()}, {"V", c10.constData()}});
    const QVariant texts[] = {QVariant(),
                              QString(),
                              QStringLiteral(""),
                              QStringLiteral("Crème €œ"),
                              QStringLiteral("ab") + QString(15, QLatin1Char(' ')),
                              QStringLiteral(" x ")};
    int id = 0;
    for (const QVariant& t : texts) {
        asText.add({++id, t, t});
        asBytes.add({id + 100, fb::Win1252Text(t, 10), fb::Win1252Text(t, 10)});
    }
    asText.flush();
    asBytes.flush();
    c.Commit();
    const QString read = QStringLiteral(
        "SELECT MOD(ID, 100), C, V, OCTET_LENGTH(V), IIF(C IS NULL, 'null', '') FROM W WHERE ID %1 100 ORDER BY ID");
    EXPECT_EQ(rows(read.arg(QLatin1Char('>'))), rows(read.arg(QLatin1Char('<'))));
    EXPECT_EQ(rows(read.arg(QLatin1Char('>'))).size(), 6);
    for (const QString& bad : {QStringLiteral("Złoty"), QStringLiteral("N") + QChar(0x81)}) {
        SCOPED_TRACE(bad.toStdString());
        asText.add({1, bad, bad});
        EXPECT_THROW(asText.flush(), fb::Error);
        asText.discard();
        c.Rollback();
        try {
            fb::Win1252Text(bad, 10);
            ADD_FAILURE() << "accepted";
        } catch (const fb::Error& e) {
            // Said in French, naming the text.
            EXPECT_EQ(e.message(),
                      QStringLiteral("Le texte « %1 » contient un caractère que la base de données ne "
                                     "peut pas enregistrer (jeu de caractères Windows-1252).")
                          .arg(bad));
        }
    }
}
