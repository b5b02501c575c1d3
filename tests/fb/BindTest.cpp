// Several parameters bound in one call.
#include <gtest/gtest.h>
#include "fb/Query.h"
#include "support/FbTestDb.h"

using fb::Query;

namespace {

TEST(Bind, EveryKindOfValueInOneCallAsParamByNameWouldBindIt) {
    FbTestDb db;
    fb::Connection& c = db.conn();
    c.ExecuteImmediate(
        QStringLiteral("CREATE TABLE T (ID BIGINT, NAME VARCHAR(20), AMOUNT NUMERIC(15,4), "
                       "D DATE, TM TIME, TS TIMESTAMP, FLAG BOOLEAN, NOTE VARCHAR(10))"));
    // Firebird carries out DDL at commit, so the INSERT can name T only after this.
    c.Commit();
    // 5000000000 lies past 2^32 (4294967296), so an ID cut to 32 bits would no longer match the
    // WHERE of the SELECT below.
    const qint64 big = 5000000000LL;
    const QDate day(2026, 3, 31);
    const QTime time(14, 5, 9);
    const QString name = QStringLiteral("Élise l'Oranaise");
    Query ins(c,
              QStringLiteral("INSERT INTO T (ID, NAME, AMOUNT, D, TM, TS, FLAG, NOTE) "
                             "VALUES (:ID, :NAME, :AMOUNT, :D, :TM, :TS, :FLAG, :NOTE)"));
    // Bind hands back something ExecSQL can be called on, so binding and running make one chain;
    // nullptr binds NULL.
    ins.Bind({{"ID", big},
              {"name", name}, // names as ParamByName takes them: case ignored
              {"AMOUNT", Money::fromString(QStringLiteral("1250.7525"))},
              {"D", day},
              {"TM", time},
              {"TS", QDateTime(day, time)},
              {"FLAG", true},
              {"NOTE", nullptr}})
        .ExecSQL();
    // A later Bind changes only what it names.
    ins.Bind({{"ID", 7}, {"NOTE", "deux"}}).ExecSQL();

    Query q(c, QStringLiteral("SELECT * FROM T WHERE ID=:ID"));
    q.Bind({{"ID", big}}).Open();
    ASSERT_FALSE(q.Eof());
    EXPECT_EQ(q.FieldByName("NAME").AsString(), name);
    EXPECT_EQ(q.FieldByName("AMOUNT").AsDecimal(), Money::fromString(QStringLiteral("1250.7525")));
    EXPECT_EQ(q.FieldByName("D").AsDate(), day);
    EXPECT_EQ(q.FieldByName("TM").AsTime(), time);
    EXPECT_EQ(q.FieldByName("TS").AsDateTime(), QDateTime(day, time));
    EXPECT_TRUE(q.FieldByName("FLAG").AsBoolean());
    EXPECT_TRUE(q.FieldByName("NOTE").IsNull());
    q.Close();
    q.Bind({{"ID", 7}}).Open();
    ASSERT_FALSE(q.Eof());
    EXPECT_EQ(q.FieldByName("NOTE").AsString(), "deux");
    // Row 7 was run with only ID and NOTE named, so its NAME is the one left in the parameter by
    // the first Bind.
    EXPECT_EQ(q.FieldByName("NAME").AsString(), name);
}

TEST(Bind, AnUnknownNameIsRefusedAsByParamByName) {
    FbTestDb db;
    Query q(db.conn(), QStringLiteral("SELECT 1 FROM RDB$DATABASE WHERE 1=:ONE"));
    // ONE is in the statement and TWO is not: one good pair in the list does not save the call.
    EXPECT_THROW(q.Bind({{"ONE", 1}, {"TWO", 2}}), fb::Error);
}

} // namespace
