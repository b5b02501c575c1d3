/*
 * Feeds SQL scripts to fb::Script, first through its splitter alone, then against a scratch
 * Firebird database. One schema script serves the first three tests: its statements are counted,
 * its rows and trigger are read back, and an upgrade script is then run over it. The upgrade runs
 * twice on the same connection, once stopping at the first error and once collecting errors, so
 * the state left by the first run has to be undone in between. The last test covers an error that
 * only appears at commit.
 */
#include <gtest/gtest.h>
#include "fb/Query.h"
#include "fb/Script.h"
#include "support/FbTestDb.h"
#include "support/SqlHelpers.h"

namespace {

using sqltest::scalar;

// Holds eight statements to run: domain, table, generator, COMMIT WORK, trigger, two inserts and
// COMMIT. The SET lines, CREATE DATABASE and both SET TERM lines must not come out as statements,
// so adding or removing one of the eight shifts the indexes tested below.
const char* const kSchema = R"(
SET SQL DIALECT 3;
SET NAMES UTF8;
CREATE DATABASE 'x.fdb' USER 'SYSDBA' PASSWORD 'y';
/* Domains; a ';' inside a comment does not end anything */
CREATE DOMAIN CHAR_20 AS VARCHAR(20) CHARACTER SET WIN1252;
-- a line comment; with a terminator
CREATE TABLE FART (ID_ART INTEGER NOT NULL PRIMARY KEY, DESIG CHAR_20, QT_ST NUMERIC(15,4) DEFAULT 0);
CREATE GENERATOR GEN_ID_ART;
COMMIT WORK;

SET TERM ^ ;
CREATE TRIGGER FART_BI FOR FART ACTIVE BEFORE INSERT POSITION 0 AS
BEGIN
  /* a body with ; inside */
  IF (NEW.ID_ART IS NULL OR NEW.ID_ART = 0) THEN
    NEW.ID_ART = GEN_ID(GEN_ID_ART, 1);
  NEW.DESIG = COALESCE(NEW.DESIG, 'Sans nom ; ici');
END^
SET TERM ; ^

INSERT INTO FART (ID_ART, DESIG) VALUES (0, 'Désignation : un');
INSERT INTO FART (ID_ART) VALUES (0);
COMMIT;
)";

} // namespace

TEST(Script, SplitsOnTerminatorsOutsideLiteralsAndComments) {
    const QStringList s = fb::Script::SplitStatements(QString::fromUtf8(kSchema));
    // Fatal on a wrong count, because the lines below index up to s[7].
    ASSERT_EQ(s.size(), 8) << s.join(QStringLiteral("\n---\n")).toStdString();
    EXPECT_TRUE(s[0].startsWith(QStringLiteral("CREATE DOMAIN")));
    EXPECT_TRUE(s[1].startsWith(QStringLiteral("CREATE TABLE FART")));
    EXPECT_EQ(s[3], QStringLiteral("COMMIT WORK"));
    EXPECT_TRUE(s[4].startsWith(QStringLiteral("CREATE TRIGGER")));
    // Ending in END shows two things: the ^ terminator is cut off, and the semicolons inside the
    // body did not split the trigger while SET TERM was in force.
    EXPECT_TRUE(s[4].endsWith(QStringLiteral("END")));
    EXPECT_TRUE(s[4].contains(QStringLiteral("'Sans nom ; ici'")));
    EXPECT_EQ(s[7], QStringLiteral("COMMIT"));
    // A last statement without terminator, and a script of comments only.
    EXPECT_EQ(fb::Script::SplitStatements(QStringLiteral("SELECT 1 FROM RDB$DATABASE")).size(), 1);
    // The last semicolon is a real terminator outside the comments, but with only comments before
    // it no empty statement may be returned.
    EXPECT_TRUE(fb::Script::SplitStatements(QStringLiteral("-- rien ;\n/* ; */ ;")).isEmpty());
}

TEST(Script, RunsSchemaWithTriggerBodyAndCommits) {
    FbTestDb db;
    fb::Script script(db.conn());
    EXPECT_TRUE(script.Run(QString::fromUtf8(kSchema)).isEmpty());
    // The script ends with COMMIT, so no transaction may be left open behind it.
    EXPECT_FALSE(db.conn().InTransaction());
    fb::Query q(db.conn(), QStringLiteral("SELECT ID_ART, DESIG FROM FART ORDER BY ID_ART"));
    q.Open();
    // Both rows were inserted with ID_ART 0. The trigger replaces that with the next generator
    // value, giving 1 and then 2.
    EXPECT_EQ(q.FieldByIndex(0).AsInteger(), 1);
    // The accent and the colon inside the literal must both reach the WIN1252 column unchanged.
    EXPECT_EQ(q.FieldByIndex(1).AsString(), QStringLiteral("Désignation : un"));
    q.Next();
    EXPECT_EQ(q.FieldByIndex(0).AsInteger(), 2);
    // The second insert gives no DESIG, so this text comes from the COALESCE in the trigger,
    // semicolon included.
    EXPECT_EQ(q.FieldByIndex(1).AsString(), QStringLiteral("Sans nom ; ici"));
}

TEST(Script, StopsAtTheFirstFailureUnlessIgnoring) {
    FbTestDb db;
    fb::Connection& c = db.conn();
    // Leaves rows 1 and 2 in FART; the upgrade's insert of ID_ART 1 depends on that to hit a
    // duplicate key.
    fb::Script(c).Run(QString::fromUtf8(kSchema));
    const QString upgrade = QStringLiteral(
        "ALTER TABLE FART ADD P_VENTE NUMERIC(15,4);\n"
        "ALTER TABLE FART ADD DESIG VARCHAR(10);\n" // exists: fails
        "INSERT INTO FART (ID_ART, DESIG) VALUES (1, 'double');\n" // duplicate key: fails
        "INSERT INTO FART (ID_ART, DESIG) VALUES (10, 'dix');\n"
        "UPDATE FART SET QT_ST = 1/0 WHERE ID_ART = 10;\n" // fails, leaves row 10 as it was
        "CREATE INDEX FART_DESIG ON FART (DESIG);\n");

    fb::Script strict(c);
    try {
        strict.Run(upgrade);
        ADD_FAILURE() << "no error";
    } catch (const fb::Error& e) {
        // The statement and the engine's text are kept for the log, never in the message shown.
        EXPECT_TRUE(e.engineMessage().contains(QStringLiteral("DESIG"))) << e.engineMessage().toStdString();
        EXPECT_FALSE(e.message().contains(QStringLiteral("ALTER TABLE"))) << e.message().toStdString();
    }
    // Rolling back first proves the point of the next check: P_VENTE is still there, so it cannot
    // have been pending in the open transaction.
    c.Rollback();
    EXPECT_EQ(scalar(c,
                     QStringLiteral("SELECT COUNT(*) FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = 'FART' "
                                    "AND RDB$FIELD_NAME = 'P_VENTE'")),
              1); // the DDL before the failure was committed as it ran
    // Without this drop the first ALTER would fail in the second run too, giving four failures
    // instead of three.
    c.ExecuteImmediate(QStringLiteral("ALTER TABLE FART DROP P_VENTE"));
    c.Commit();

    fb::Script lenient(c);
    lenient.SetIgnoreErrors(true);
    const QStringList failures = lenient.Run(upgrade);
    ASSERT_EQ(failures.size(), 3) << failures.join(QStringLiteral("\n---\n")).toStdString();
    EXPECT_TRUE(failures[0].startsWith(QStringLiteral("ALTER TABLE FART ADD DESIG")));
    EXPECT_TRUE(failures[1].contains(QStringLiteral("'double'")));
    EXPECT_TRUE(failures[2].startsWith(QStringLiteral("UPDATE FART")));
    c.Commit();
    // Rows 1 and 2 of the schema plus row 10; the duplicate added nothing.
    EXPECT_EQ(scalar(c, QStringLiteral("SELECT COUNT(*) FROM FART")), 3);
    // Row 10 keeps the column's DEFAULT 0, since the division by zero undid only its own UPDATE.
    EXPECT_EQ(scalar(c, QStringLiteral("SELECT QT_ST FROM FART WHERE ID_ART = 10")), 0);
    EXPECT_EQ(scalar(c, QStringLiteral("SELECT COUNT(*) FROM RDB$INDICES WHERE RDB$INDEX_NAME = 'FART_DESIG'")), 1);
    EXPECT_EQ(scalar(c,
                     QStringLiteral("SELECT COUNT(*) FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = 'FART' "
                                    "AND RDB$FIELD_NAME = 'P_VENTE'")),
              1);
}

TEST(Script, IgnoringErrorsSurvivesAFailureAtCommitTime) {
    FbTestDb db;
    fb::Connection& c = db.conn();
    // A unique index over duplicate rows fails when its creation is committed; the row
    // inserted before it must stay and the script carries on.
    const QStringList failures = [&] {
        fb::Script s(c);
        s.SetIgnoreErrors(true);
        return s.Run(
            QStringLiteral("CREATE TABLE T (A INTEGER);\n"
                           "INSERT INTO T VALUES (1);\n"
                           "INSERT INTO T VALUES (1);\n"
                           "CREATE UNIQUE INDEX T_A ON T (A);\n"
                           "INSERT INTO T VALUES (2);\n"));
    }();
    EXPECT_EQ(failures.size(), 1);
    c.Commit();
    // Values 1, 1 and 2: both duplicates stay, and the insert after the failed index went in.
    EXPECT_EQ(scalar(c, QStringLiteral("SELECT COUNT(*) FROM T")), 3);
}
