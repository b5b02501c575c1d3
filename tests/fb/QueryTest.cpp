/*
 * Drives fb::Query and fb::Connection against a live Firebird engine and checks what comes back:
 * values, error texts, transactions and statement reuse. Tests on the Db fixture share its one
 * connection and mostly follow the same path: create a table, commit so that Firebird makes it
 * usable, bind and run, then read the rows back through fields. Second connections are opened
 * where visibility, locks or ownership matter. The later tests count the prepared statements a
 * connection keeps, so there the scope in which a Query lives is part of what is tested. The last
 * test works without the fixture, on a database file held by another process.
 */
#include <gtest/gtest.h>
#include <QBuffer>
#include <QImage>
#include <QPainter>
#include "fb/Query.h"
#include "support/FbTestDb.h"
#include <QProcess>
#include <QTemporaryDir>

using fb::Query;

namespace {

// GoogleTest builds a new fixture for each test, which lets so many of them create their own table
// T. The member order matters: c is bound from db, so db has to be declared, and thereby
// constructed, first.
struct Db : ::testing::Test {
    FbTestDb db;
    fb::Connection& c = db.conn();
    // Runs the text on c and commits nothing; a test that creates a table has to commit before it
    // uses it.
    void exec(const QString& sql) { c.ExecuteImmediate(sql); }
};

} // namespace

// Reads the settings back from Firebird's own system tables. The WIN1252 default matters to later
// tests, which count one byte per character and expect an error for letters that character set
// lacks.
TEST_F(Db, CreatedWithPageSizeAndWin1252) {
    Query q(c, QStringLiteral("SELECT MON$PAGE_SIZE, MON$SQL_DIALECT FROM MON$DATABASE"));
    q.Open();
    EXPECT_EQ(q.FieldByName(QStringLiteral("MON$PAGE_SIZE")).AsInteger(), 4096);
    EXPECT_EQ(q.FieldByIndex(1).AsInteger(), 3);
    q.Close();
    Query cs(c, QStringLiteral("SELECT RDB$CHARACTER_SET_NAME FROM RDB$DATABASE"));
    cs.Open();
    // The system column is a blank-padded CHAR, so this equality also relies on AsString trimming
    // the trailing blanks.
    EXPECT_EQ(cs.FieldByIndex(0).AsString(), QStringLiteral("WIN1252"));
}

// Each value goes into a column of four decimals and one of two, then is read back as Money, as
// text and as a variant, so that a detour through floating point would show.
TEST_F(Db, ExactDecimalsBothWays) {
    exec(QStringLiteral("CREATE TABLE T (ID INTEGER, A NUMERIC(15,4), B NUMERIC(15,2), C DOUBLE PRECISION)"));
    c.Commit();
    // 0.0001 is the smallest step four decimals can hold. -9999999999999.99 scaled by 10000 has 17
    // digits, more than a double can be relied on to keep, yet it fits a 64-bit integer.
    const QStringList values = {QStringLiteral("0.0001"), QStringLiteral("12.3456"),
                                QStringLiteral("-9999999999999.99"), QStringLiteral("0.01"), QStringLiteral("-0.5")};
    int id = 0;
    for (const QString& v : values) {
        Query ins(c, QStringLiteral("INSERT INTO T (ID, A, B) VALUES (:ID, :A, :B)"));
        ins.ParamByName(QStringLiteral("ID")).AsInteger(++id);
        ins.ParamByName(QStringLiteral("A")).AsDecimal(Money::fromString(v));
        // The lower-case name reaches :B, as parameter names are matched without regard to case.
        ins.ParamByName(QStringLiteral("b")).AsDecimal(Money::fromString(v));
        EXPECT_EQ(ins.ExecSQL(), 1);
    }
    c.Commit();
    Query q(c, QStringLiteral("SELECT ID, A, B, CAST(A AS VARCHAR(30)) AS ATXT FROM T ORDER BY ID"));
    q.Open();
    // IDs were given out in list order and the SELECT sorts by ID, so row and list entry advance
    // together.
    for (const QString& v : values) {
        ASSERT_FALSE(q.Eof());
        const Money m = Money::fromString(v);
        // NUMERIC(15,2) holds what has two decimals exactly; 0.0001 and 12.3456 are rounded by the engine.
        EXPECT_EQ(q.FieldByName(QStringLiteral("A")).AsDecimal(), m) << v.toStdString();
        // For example 12.3456 comes back as 12.35 and 0.0001 as 0, while -0.5 is unchanged.
        EXPECT_EQ(q.FieldByName(QStringLiteral("B")).AsDecimal(), m.roundDecimals(2)) << v.toStdString();
        // AsString drops the zeros that only fill up the scale: the column has four decimals, yet
        // 0.01 reads as "0.01" and not "0.0100".
        EXPECT_EQ(q.FieldByName(QStringLiteral("A")).AsString(), v);
        // Here the engine itself writes the text, with its full scale, so it is compared as an
        // amount and not letter by letter.
        EXPECT_EQ(Money::fromString(q.FieldByName(QStringLiteral("ATXT")).AsString()), m);
        // The variant must carry a Money; a double inside it would pass a loose comparison and
        // lose exactness.
        const QVariant var = q.FieldByName(QStringLiteral("A")).AsVariant();
        ASSERT_EQ(var.metaType(), QMetaType::fromType<Money>());
        EXPECT_EQ(var.value<Money>(), m);
        q.Next();
    }
    EXPECT_TRUE(q.Eof());
    q.Close();

    // Values bound from text and from a QVariant reach the column exactly too.
    Query upd(c, QStringLiteral("UPDATE T SET A = :V, B = :W WHERE ID = 1"));
    upd.ParamByName(QStringLiteral("V")).AsString(QStringLiteral("12.3456"));
    upd.ParamByName(QStringLiteral("W"))
        .AsVariant(QVariant::fromValue(Money::fromString(QStringLiteral("-9999999999999.99"))));
    upd.ExecSQL();
    Query r(c, QStringLiteral("SELECT A, B FROM T WHERE ID = 1"));
    r.Open();
    EXPECT_EQ(r.FieldByIndex(0).AsDecimal(), Money::fromString(QStringLiteral("12.3456")));
    // raw() counts ten-thousandths: 9999999999999.99 times 10000 is 99999999999999900. The column
    // keeps hundredths, so reading it has to multiply by 100 without overflow or rounding.
    EXPECT_EQ(r.FieldByIndex(1).AsDecimal().raw(), -99999999999999900LL);
}

// Money has four decimals, so a column with a finer scale loses digits when read as one. The
// digits are dropped and not rounded, unlike what the engine does when it stores into a coarser
// column.
TEST_F(Db, DecimalsBeyondFourPlacesAreCut) {
    Query q(c,
            QStringLiteral("SELECT CAST(1.23459 AS NUMERIC(18,5)), CAST(-1.23459 AS NUMERIC(18,5)), "
                           "CAST(7 AS NUMERIC(9,0)), CAST(2.5 AS NUMERIC(4,1)) FROM RDB$DATABASE"));
    q.Open();
    EXPECT_EQ(q.FieldByIndex(0).AsDecimal(), Money::fromString(QStringLiteral("1.2345")));
    // The negative case tells cutting toward zero from rounding down: flooring -1.23459 would give
    // -1.2346.
    EXPECT_EQ(q.FieldByIndex(1).AsDecimal(), Money::fromString(QStringLiteral("-1.2345")));
    EXPECT_EQ(q.FieldByIndex(2).AsDecimal(), Money(7));
    EXPECT_EQ(q.FieldByIndex(3).AsDecimal(), Money::fromString(QStringLiteral("2.5")));
    // AsInteger rounds where AsDecimal cuts: 2.5 becomes 3.
    EXPECT_EQ(q.FieldByIndex(3).AsInteger(), 3);
    // Text is made from the column's own scale and not by way of Money, so the fifth decimal
    // survives.
    EXPECT_EQ(q.FieldByIndex(0).AsString(), QStringLiteral("1.23459"));
}

TEST_F(Db, FrenchTextThroughWin1252Columns) {
    exec(QStringLiteral("CREATE TABLE T (ID INTEGER, C CHAR(40), V VARCHAR(60), M BLOB SUB_TYPE TEXT)"));
    c.Commit();
    // Œ and € are in WIN1252 but not in Latin-1, so a conversion that mixed up the two would fail
    // on the last text.
    const QStringList texts = {QStringLiteral("Espèce"), QStringLiteral("Désignation"),
                               QStringLiteral("Régularisations des stocks évaluées"), QStringLiteral("Œuvre à 5 €")};
    int id = 0;
    for (const QString& t : texts) {
        // :T stands in three places and is bound once; the one value has to be converted for a
        // CHAR, a VARCHAR and a text blob.
        Query ins(c, QStringLiteral("INSERT INTO T (ID, C, V, M) VALUES (:ID, :T, :T, :T)"));
        ins.ParamByName(QStringLiteral("ID")).AsInteger(++id);
        ins.ParamByName(QStringLiteral("T")).AsString(t);
        ins.ExecSQL();
    }
    c.Commit();
    Query q(c, QStringLiteral("SELECT C, V, M, CHAR_LENGTH(V), OCTET_LENGTH(V), OCTET_LENGTH(M) FROM T ORDER BY ID"));
    q.Open();
    for (const QString& t : texts) {
        ASSERT_FALSE(q.Eof());
        EXPECT_EQ(q.FieldByName(QStringLiteral("C")).AsString(), t); // CHAR: trailing blanks trimmed
        EXPECT_EQ(q.FieldByName(QStringLiteral("V")).AsString(), t);
        EXPECT_EQ(q.FieldByName(QStringLiteral("M")).AsString(), t);
        // QString::size counts UTF-16 units, which for these texts equals the number of
        // characters. "Œuvre à 5 €" has 11; as UTF-8 it would take 15 bytes, so the byte counts
        // below would catch a wrong encoding.
        EXPECT_EQ(q.FieldByIndex(3).AsInteger(), t.size());
        EXPECT_EQ(q.FieldByIndex(4).AsInteger(), t.size()); // one byte a character: stored as WIN1252
        EXPECT_EQ(q.FieldByIndex(5).AsInteger(), t.size());
        q.Next();
    }
    // Searching with an accented parameter finds the row.
    Query f(c, QStringLiteral("SELECT ID FROM T WHERE V = :V"));
    // "Désignation" is the second text, hence ID 2. The match works only if the parameter is
    // encoded like the stored column.
    f.ParamByName(QStringLiteral("V")).AsString(QStringLiteral("Désignation"));
    f.Open();
    ASSERT_FALSE(f.Eof());
    EXPECT_EQ(f.FieldByIndex(0).AsInteger(), 2);
}

// A letter the column's character set lacks must stop the INSERT with an error and not be stored
// as a substitute.
TEST_F(Db, CharacterOutsideWin1252GivesAClearError) {
    exec(QStringLiteral("CREATE TABLE T (V VARCHAR(20), M BLOB SUB_TYPE TEXT)"));
    c.Commit();
    // Blob contents reach the engine apart from the row's other values, so the VARCHAR and the
    // blob are each tried.
    for (const char* col : {"V", "M"}) {
        Query ins(c, QStringLiteral("INSERT INTO T (%1) VALUES (:V)").arg(QLatin1String(col)));
        ins.ParamByName(QStringLiteral("V")).AsString(QStringLiteral("Prix \u0628\u064A\u0639 \u4E2D"));
        try {
            ins.ExecSQL();
            // Reached only if the INSERT went through; without this line a silent success would
            // pass the test.
            ADD_FAILURE() << "no error for column " << col;
        } catch (const fb::Error& e) {
            EXPECT_FALSE(e.message().isEmpty());
            EXPECT_TRUE(e.message().contains(QStringLiteral("caractère"))) << e.message().toStdString();
            EXPECT_NE(e.gdsCode(), 0);
        }
    }
    // The connection is still usable.
    c.Rollback();
    // Ends on an accented text that WIN1252 does have, showing that neither the connection nor the
    // column is left unusable by the two failures.
    Query ok(c, QStringLiteral("INSERT INTO T (V) VALUES (:V)"));
    ok.ParamByName(QStringLiteral("V")).AsString(QStringLiteral("été"));
    EXPECT_EQ(ok.ExecSQL(), 1);
}

// First checks the rewriting of the text alone, then runs statements with repeated names on the
// engine. Firebird knows only positional ? marks, so the names have to be resolved before the text
// is sent.
TEST_F(Db, NamedParametersRepeatAndSkipLiteralsAndComments) {
    QStringList names;
    // The line comment ends at the \n, which is why :A right after it counts again while :Z before
    // it does not.
    const QString sql = Query::parseParams(
        QStringLiteral(
            "SELECT ':X', \":Y\" FROM T -- :Z\n WHERE A = :A /* :B */ AND B = :a AND C = ? AND D=:Long_Name1"),
        names);
    EXPECT_EQ(sql,
              QStringLiteral("SELECT ':X', \":Y\" FROM T -- :Z\n WHERE A = ? /* :B */ AND B = ? AND C = ? AND D=?"));
    // One entry per ? in order of appearance, in upper case. A repeated name is listed again and a
    // bare ? gives an empty entry, so the list lines up with the engine's positions.
    EXPECT_EQ(names, (QStringList{QStringLiteral("A"), QStringLiteral("A"), QString(), QStringLiteral("LONG_NAME1")}));

    exec(QStringLiteral("CREATE TABLE T (ID INTEGER, LO INTEGER, HI INTEGER, S VARCHAR(10))"));
    c.Commit();
    // Three places, two names: :N fills both LO and HI, giving 41 and 42. The b in 'a:b' belongs
    // to the literal, so HasParam("B") has to be false.
    Query ins(c, QStringLiteral("INSERT INTO T (ID, LO, HI, S) VALUES (:ID, :N, :N + 1, 'a:b')"));
    ins.ParamByName(QStringLiteral("ID")).AsInteger(1);
    ins.ParamByName(QStringLiteral("n")).AsInteger(41);
    EXPECT_TRUE(ins.HasParam(QStringLiteral("N")));
    EXPECT_FALSE(ins.HasParam(QStringLiteral("B")));
    EXPECT_EQ(ins.ParamCount(), 2);
    ins.ExecSQL();
    // With V at 42 both uses hold: 42 lies between LO 41 and HI 42, and is above 0.
    Query q(c, QStringLiteral("SELECT LO, HI, S FROM T WHERE :V BETWEEN LO AND HI AND :V > 0"));
    q.ParamByName(QStringLiteral("V")).AsInteger(42);
    q.Open();
    ASSERT_FALSE(q.Eof());
    EXPECT_EQ(q.FieldByName(QStringLiteral("HI")).AsInteger(), 42);
    EXPECT_EQ(q.FieldByName(QStringLiteral("S")).AsString(), QStringLiteral("a:b"));
    // An unknown name throws, for parameters and fields alike, so a typing error cannot pass as a
    // NULL.
    EXPECT_THROW(q.ParamByName(QStringLiteral("NOPE")), fb::Error);
    EXPECT_THROW(q.FieldByName(QStringLiteral("NOPE")), fb::Error);
}

TEST_F(Db, ExecuteBlockTakesParametersInItsDeclarationsOnly) {
    // The body's :names are the block's variables; the input declarations
    // bind the program's parameters, one of them twice.
    Query q(c,
            QStringLiteral("EXECUTE BLOCK (A INTEGER = :A, S VARCHAR(10) = :S, B INTEGER = :A) "
                           "RETURNS (N INTEGER, T VARCHAR(20)) AS DECLARE K INTEGER = 0; BEGIN "
                           "WHILE (K < 3) DO BEGIN K = K + 1; N = :A * 10 + :K + :B; "
                           "SELECT :S || ':' || :K FROM RDB$DATABASE INTO :T; SUSPEND; END END"));
    // The header has three places but two names, since :A feeds both A and B. The :K, :B, :N-like
    // names after AS stay in the text for the engine to resolve as variables.
    EXPECT_EQ(q.ParamCount(), 2);
    q.ParamByName(QStringLiteral("A")).AsInteger(4);
    q.ParamByName(QStringLiteral("S")).AsString(QStringLiteral("x"));
    q.Open();
    QStringList rows;
    for (; !q.Eof(); q.Next())
        rows << QString::number(q.FieldByIndex(0).AsInteger()) + QLatin1Char(' ') + q.FieldByIndex(1).AsString();
    // With A and B both 4, each row's N is 4 * 10 + K + 4: 45, 46 and 47 for K from 1 to 3, and T
    // joins S and K as "x:1".
    EXPECT_EQ(rows, (QStringList{QStringLiteral("45 x:1"), QStringLiteral("46 x:2"), QStringLiteral("47 x:3")}));
    // Other statements keep every :name a parameter, AS or not.
    Query p(c, QStringLiteral("SELECT CAST(:V AS INTEGER) AS X FROM RDB$DATABASE WHERE :W = 1"));
    EXPECT_EQ(p.ParamCount(), 2);
}

// Writes one row full of values and one full of NULLs with the same Query, then reads both by
// several accessors.
TEST_F(Db, NullsDatesTimesAndBooleans) {
    exec(
        QStringLiteral("CREATE TABLE T (ID INTEGER, D DATE, TM TIME, TS TIMESTAMP, N NUMERIC(15,2), "
                       "S VARCHAR(10), B BOOLEAN, F DOUBLE PRECISION)"));
    c.Commit();
    Query ins(c, QStringLiteral("INSERT INTO T VALUES (:ID, :D, :TM, :TS, :N, :S, :B, :F)"));
    ins.ParamByName(QStringLiteral("ID")).AsInteger(1);
    ins.ParamByName(QStringLiteral("D")).AsDate(QDate(2024, 2, 29));
    // The 123 milliseconds have to survive: Firebird keeps times in ten-thousandths of a second.
    ins.ParamByName(QStringLiteral("TM")).AsTime(QTime(23, 59, 58, 123));
    ins.ParamByName(QStringLiteral("TS")).AsDateTime(QDateTime(QDate(1999, 12, 31), QTime(8, 5, 0)));
    ins.ParamByName(QStringLiteral("N")).AsDecimal(Money::fromString(QStringLiteral("3.5")));
    ins.ParamByName(QStringLiteral("S")).AsString(QStringLiteral("x"));
    ins.ParamByName(QStringLiteral("B")).AsBoolean(true);
    ins.ParamByName(QStringLiteral("F")).AsDouble(0.25);
    ins.ExecSQL();
    // Every parameter NULL: unassigned, SetNull, invalid date, null variant.
    ins.ParamByName(QStringLiteral("ID")).AsInteger(2);
    // The parameters still hold the first row's values, so each one has to be overwritten; an
    // invalid QDate counts as NULL.
    ins.ParamByName(QStringLiteral("D")).AsDate(QDate());
    ins.ParamByName(QStringLiteral("TM")).SetNull();
    ins.ParamByName(QStringLiteral("TS")).AsVariant(QVariant());
    ins.ParamByName(QStringLiteral("N")).SetNull();
    ins.ParamByName(QStringLiteral("S")).SetNull();
    ins.ParamByName(QStringLiteral("B")).SetNull();
    ins.ParamByName(QStringLiteral("F")).SetNull();
    ins.ExecSQL();
    c.Commit();

    Query q(c, QStringLiteral("SELECT * FROM T ORDER BY ID"));
    q.Open();
    EXPECT_EQ(q.FieldByName(QStringLiteral("D")).AsDate(), QDate(2024, 2, 29));
    // Text is in day/month/year order, whatever form the engine itself would use.
    EXPECT_EQ(q.FieldByName(QStringLiteral("D")).AsString(), QStringLiteral("29/02/2024"));
    EXPECT_EQ(q.FieldByName(QStringLiteral("TM")).AsTime(), QTime(23, 59, 58, 123));
    EXPECT_EQ(q.FieldByName(QStringLiteral("TS")).AsDateTime(), QDateTime(QDate(1999, 12, 31), QTime(8, 5, 0)));
    EXPECT_EQ(q.FieldByName(QStringLiteral("TS")).AsVariant().toDateTime(),
              QDateTime(QDate(1999, 12, 31), QTime(8, 5, 0)));
    EXPECT_TRUE(q.FieldByName(QStringLiteral("B")).AsBoolean());
    EXPECT_DOUBLE_EQ(q.FieldByName(QStringLiteral("F")).AsDouble(), 0.25);
    for (int i = 0; i < q.FieldCount(); ++i) EXPECT_FALSE(q.FieldByIndex(i).IsNull());
    q.Next();
    ASSERT_FALSE(q.Eof());
    // Starts at 1 because column 0 is the ID, which is 2 and not NULL in this row.
    for (int i = 1; i < q.FieldCount(); ++i) {
        const fb::Field& f = q.FieldByIndex(i);
        EXPECT_TRUE(f.IsNull()) << f.Name().toStdString();
        EXPECT_FALSE(f.AsVariant().isValid());
        // Qt treats a null QString as equal to an empty one, so IsNull is what tells NULL from
        // empty text. The other accessors likewise give a neutral value for NULL and do not throw.
        EXPECT_EQ(f.AsString(), QString());
        EXPECT_EQ(f.AsDecimal(), Money());
    }
    EXPECT_FALSE(q.FieldByName(QStringLiteral("D")).AsDate().isValid());
    q.Next();
    EXPECT_TRUE(q.Eof());

    // NULL compared through a parameter, and IS NULL through a repeated name.
    Query n(c, QStringLiteral("SELECT COUNT(*) FROM T WHERE S = :S OR (:S IS NULL AND S IS NULL)"));
    // S = NULL is never true in SQL, so only the second half of the condition can match. It finds
    // the second row alone, and both uses of :S have to be NULL for that.
    n.ParamByName(QStringLiteral("S")).SetNull();
    n.Open();
    EXPECT_EQ(n.FieldByIndex(0).AsInteger(), 1);
}

// Compares bytes, since JPEG is lossy and pixels would not match the drawn image. The decoding
// further down only shows that the bytes still make a picture of the same size.
TEST_F(Db, PictureBlobRoundTrip) {
    exec(QStringLiteral("CREATE TABLE PIC (ID INTEGER, IMG BLOB SUB_TYPE 0)"));
    c.Commit();
    QImage img(48, 32, QImage::Format_RGB32);
    img.fill(Qt::white);
    // The painter is a temporary that ends with this statement, so the drawing is finished before
    // the image is saved.
    QPainter(&img).fillRect(4, 4, 20, 10, Qt::red);
    QByteArray jpeg;
    QBuffer buf(&jpeg);
    buf.open(QIODevice::WriteOnly);
    ASSERT_TRUE(img.save(&buf, "JPG"));
    ASSERT_GT(jpeg.size(), 100);
    // 200000 bytes exceed the 65535 that one Firebird blob segment can hold, so this value has to
    // be written and read in several pieces.
    QByteArray big(200000, '\0');
    // Steps of 7 run through all 256 byte values before repeating, zero included, so a read that
    // stopped at a zero byte or converted text would show.
    for (int i = 0; i < big.size(); ++i) big[i] = char(i * 7);

    Query ins(c, QStringLiteral("INSERT INTO PIC (ID, IMG) VALUES (:ID, :IMG)"));
    ins.ParamByName(QStringLiteral("ID")).AsInteger(1);
    ins.ParamByName(QStringLiteral("IMG")).AsBlob(jpeg);
    ins.ExecSQL();
    ins.ParamByName(QStringLiteral("ID")).AsInteger(2);
    ins.ParamByName(QStringLiteral("IMG")).AsBlob(big);
    ins.ExecSQL();
    c.Commit();

    Query q(c, QStringLiteral("SELECT IMG FROM PIC ORDER BY ID"));
    q.Open();
    const QByteArray back = q.FieldByIndex(0).AsBlob();
    EXPECT_EQ(back, jpeg);
    QImage loaded;
    ASSERT_TRUE(loaded.loadFromData(back, "JPG"));
    EXPECT_EQ(loaded.size(), img.size());
    EXPECT_EQ(q.FieldByIndex(0).AsVariant().toByteArray(), jpeg);
    q.Next();
    EXPECT_EQ(q.FieldByIndex(0).AsBlob(), big);
}

TEST_F(Db, TransactionsRollbackAndCommit) {
    exec(QStringLiteral("CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY)"));
    c.Commit();
    // The commit ended the transaction and no new one begins until a statement needs it.
    EXPECT_FALSE(c.InTransaction());
    Query ins(c, QStringLiteral("INSERT INTO T (ID) VALUES (:ID)"));
    ins.ParamByName(QStringLiteral("ID")).AsInteger(1);
    ins.ExecSQL();
    EXPECT_TRUE(c.InTransaction()); // started on demand, nothing committed by itself
    auto other = db.connect();
    // The query goes when the lambda returns, but nothing here commits, so the connection counted
    // on keeps its transaction open. For the second connection both counts therefore run in one
    // transaction.
    auto count = [](fb::Connection& cn) {
        Query q(cn, QStringLiteral("SELECT COUNT(*) FROM T"));
        q.Open();
        return q.FieldByIndex(0).AsInteger();
    };
    EXPECT_EQ(count(*other), 0); // not visible before commit
    c.Rollback();
    EXPECT_FALSE(c.InTransaction());
    EXPECT_EQ(count(c), 0);

    // ID is still bound to 1: the rollback undid the row, not the parameters. The same statement
    // can thus insert it again.
    ins.ExecSQL();
    c.Commit();
    EXPECT_EQ(count(*other), 1); // read committed: the other connection sees it at once
    other->Commit();

    // A failing statement leaves the transaction usable; a duplicate key names the problem.
    try {
        // A third run with ID 1, now committed in the table, breaks the primary key.
        ins.ExecSQL();
        ADD_FAILURE();
    } catch (const fb::Error& e) {
        EXPECT_FALSE(e.message().isEmpty());
        EXPECT_NE(e.sqlCode(), 0);
    }
    // No rollback in between: the new row goes in after the failure, and the count of 2 below is
    // made of IDs 1 and 2.
    ins.ParamByName(QStringLiteral("ID")).AsInteger(2);
    ins.ExecSQL();
    c.Commit();
    EXPECT_EQ(count(c), 2);
    other->Close();
}

TEST_F(Db, OpenCursorSurvivesCommitRetainingAndIsClosedByCommit) {
    exec(QStringLiteral("CREATE TABLE T (ID INTEGER)"));
    c.Commit();
    for (int i = 1; i <= 3; ++i) {
        Query ins(c, QStringLiteral("INSERT INTO T VALUES (:I)"));
        ins.ParamByName(QStringLiteral("I")).AsInteger(i);
        ins.ExecSQL();
    }
    c.Commit();
    Query q(c, QStringLiteral("SELECT ID FROM T ORDER BY ID"));
    // Open already stands on the first row, ID 1. One Next after the retaining commit must
    // therefore give 2, which shows that the cursor kept its place.
    q.Open();
    c.CommitRetaining();
    q.Next();
    EXPECT_EQ(q.FieldByIndex(0).AsInteger(), 2);
    c.Commit();
    // A plain commit ends the cursor. The query then reports Eof, so a loop over it stops instead
    // of fetching from a closed cursor.
    EXPECT_FALSE(q.Active());
    EXPECT_TRUE(q.Eof());
    q.Open(); // prepared statement still usable in the next transaction
    EXPECT_EQ(q.FieldByIndex(0).AsInteger(), 1);
}

// Checks what ExecSQL returns, the number of rows touched, and how a RETURNING row is read: by
// FieldByName straight after ExecSQL, with no Open.
TEST_F(Db, ReturningAndProcedures) {
    exec(QStringLiteral("CREATE SEQUENCE GEN_T"));
    exec(QStringLiteral("CREATE TABLE T (ID INTEGER, NAME VARCHAR(20))"));
    c.Commit();
    Query ins(c, QStringLiteral("INSERT INTO T (ID, NAME) VALUES (NEXT VALUE FOR GEN_T, :N) RETURNING ID"));
    ins.ParamByName(QStringLiteral("N")).AsString(QStringLiteral("a"));
    EXPECT_EQ(ins.ExecSQL(), 1);
    EXPECT_EQ(ins.FieldByName(QStringLiteral("ID")).AsInteger(), 1);
    // Runs again with the same bound name; the sequence moves on to 2, and the returned field has
    // to show the new row and not the earlier one.
    ins.ExecSQL();
    EXPECT_EQ(ins.FieldByName(QStringLiteral("ID")).AsInteger(), 2);
    Query upd(c, QStringLiteral("UPDATE T SET NAME = :N"));
    upd.ParamByName(QStringLiteral("N")).AsString(QStringLiteral("b"));
    // With no WHERE the update touches both inserted rows, hence 2. A statement that matches
    // nothing returns 0 and is not an error.
    EXPECT_EQ(upd.ExecSQL(), 2);
    Query del(c, QStringLiteral("DELETE FROM T WHERE ID = -1"));
    EXPECT_EQ(del.ExecSQL(), 0);
}

// Covers three ways to have no attachment: closed under an open query, never opened, and failed to
// open. Each must end in fb::Error.
TEST_F(Db, ClosedConnectionGivesAnErrorNotACrash) {
    Query q(c, QStringLiteral("SELECT 1 FROM RDB$DATABASE"));
    q.Open();
    EXPECT_FALSE(q.Eof());
    c.Close();
    // Closing the connection also closes its open queries, and a later Open on one of them throws
    // until the connection is back.
    EXPECT_FALSE(q.Active());
    EXPECT_THROW(q.Open(), fb::Error);
    fb::Connection none;
    EXPECT_THROW(none.ExecuteImmediate(QStringLiteral("COMMIT")), fb::Error);
    fb::Connection bad;
    try {
        bad.Open(db.folder() + QStringLiteral("/MISSING.FDB"), FbTestDb::user(), FbTestDb::password());
        ADD_FAILURE();
    } catch (const fb::Error& e) {
        EXPECT_FALSE(e.message().isEmpty());
    }
    c.Open(db.path(), FbTestDb::user(), FbTestDb::password());
    q.Open(); // prepared again on the new attachment
    EXPECT_EQ(q.FieldByIndex(0).AsInteger(), 1);
}

// A kept statement is one per text, shared and left open by nobody: a second
// use closes the first's rows; it outlives the attachment and comes back
// prepared on the next one, and goes with its connection.
TEST_F(Db, AKeptStatementIsOnePerTextAndOutlivesTheAttachment) {
    exec(QStringLiteral("CREATE TABLE T (ID INTEGER)"));
    c.Commit();
    exec(QStringLiteral("INSERT INTO T (ID) VALUES (1)"));
    exec(QStringLiteral("INSERT INTO T (ID) VALUES (2)"));
    const QString sql = QStringLiteral("SELECT ID FROM T WHERE ID >= :FROM_ID ORDER BY ID");
    // Kept hands out a reference to a statement the connection owns, so callers share one object
    // for one text and do not delete it.
    Query& q = c.Kept(sql);
    q.ParamByName(QStringLiteral("FROM_ID")).AsInteger(1);
    q.Open();
    EXPECT_EQ(q.FieldByIndex(0).AsInteger(), 1);
    Query& again = c.Kept(sql);
    EXPECT_EQ(&again, &q);
    // Merely asking for the same text again closed the rows the first user had open. Code holding
    // such a reference must not ask for the text again while it still reads.
    EXPECT_FALSE(q.Active());
    EXPECT_NE(&c.Kept(QStringLiteral("SELECT ID FROM T")), &q);
    // Commits the two inserted rows before the detach, as the new attachment reads ID 2 further
    // down.
    c.Commit();
    c.Close();
    c.Open(db.path(), FbTestDb::user(), FbTestDb::password());
    Query& reopened = c.Kept(sql);
    // Same address after the reconnect, so references taken before the close stay valid. The
    // parameter is bound anew, and starting from 2 skips row 1.
    EXPECT_EQ(&reopened, &q);
    reopened.ParamByName(QStringLiteral("FROM_ID")).AsInteger(2);
    reopened.Open();
    ASSERT_FALSE(reopened.Eof());
    EXPECT_EQ(reopened.FieldByIndex(0).AsInteger(), 2);
    {
        fb::Connection other;
        other.Open(db.path(), FbTestDb::user(), FbTestDb::password());
        Query& mine = other.Kept(sql);
        // Statements are kept per connection: the same text on another one gives another object.
        EXPECT_NE(&mine, &q);
        mine.ParamByName(QStringLiteral("FROM_ID")).AsInteger(1);
        mine.Open();
        EXPECT_TRUE(mine.Active());
    } // its kept statements go with it, rows still open
}

namespace {

// Statements of the attachment whose text is `engineSql`, as the engine
// lists them (its monitoring tables, read in a transaction of their own).
qint64 statementsOfText(fb::Connection& c, const QString& engineSql) {
    // Firebird freezes its monitoring tables at their first reading in a transaction, so an older
    // transaction could show an outdated list. Work pending on c is committed by this, which
    // callers have to allow for.
    if (c.InTransaction()) c.Commit();
    Query q(c,
            QStringLiteral("SELECT COUNT(*) FROM MON$STATEMENTS WHERE MON$ATTACHMENT_ID=CURRENT_CONNECTION "
                           "AND MON$SQL_TEXT=:TXT"));
    // The engine knows the text after the names were replaced, so callers pass it with ? in place
    // of :ID.
    q.ParamByName(QStringLiteral("TXT")).AsString(engineSql);
    q.Open();
    const qint64 n = q.FieldByIndex(0).AsInteger();
    q.Close();
    // Ends the transaction the reading started, so that a later call gets a new view of the
    // tables.
    c.Commit();
    return n;
}

} // namespace

// A query let go of leaves its statement prepared on the attachment, and the
// next query of the same text takes it, whatever the values bound then
// (texts of other lengths, a NULL, an amount), with its own rows.
TEST_F(Db, AQueryLetGoOfLeavesItsStatementForTheNextOfTheSameText) {
    // The cache size is zero until set, so without this no statement would be left behind for the
    // next query.
    c.SetStatementCacheSize(64);
    exec(QStringLiteral("CREATE TABLE T (ID INTEGER, NAME VARCHAR(40), AMOUNT NUMERIC(15,2))"));
    c.Commit();
    const QString insert = QStringLiteral("INSERT INTO T (ID, NAME, AMOUNT) VALUES (:ID, :NAME, :AMOUNT)");
    // The middle row has a NULL name between a short and a long one, so a length or NULL mark left
    // over from the row before would show.
    const struct {
        int id;
        QVariant name;
        QString amount;
    } rows[] = {{1, QStringLiteral("Ré"), QStringLiteral("10.5")},
                {2, QVariant(), QStringLiteral("-3")},
                {3, QStringLiteral("une désignation bien plus longue"), QStringLiteral("0.01")}};
    for (const auto& r : rows) {
        // Declared inside the loop on purpose: each pass destroys its Query and so gives the
        // statement back for the next pass to take.
        Query ins(c, insert);
        ins.Bind({{QStringLiteral("ID"), r.id}, {QStringLiteral("NAME"), r.name}});
        ins.ParamByName(QStringLiteral("AMOUNT")).AsDecimal(Money::fromString(r.amount));
        EXPECT_EQ(ins.ExecSQL(), 1);
    }
    // Three queries have come and gone, yet one statement is kept, since all had the same text.
    // The SELECT below adds the second.
    EXPECT_EQ(c.StatementsKept(), 1);
    const QString select = QStringLiteral("SELECT NAME, AMOUNT FROM T WHERE ID=:ID");
    for (const auto& r : rows) {
        Query q(c, select);
        q.ParamByName(QStringLiteral("ID")).AsInteger(r.id);
        q.Open();
        ASSERT_FALSE(q.Eof()) << r.id;
        EXPECT_EQ(q.FieldByName(QStringLiteral("NAME")).IsNull(), r.name.isNull()) << r.id;
        EXPECT_EQ(q.FieldByName(QStringLiteral("NAME")).AsString(), r.name.toString()) << r.id;
        EXPECT_EQ(q.FieldByName(QStringLiteral("AMOUNT")).AsDecimal(), Money::fromString(r.amount)) << r.id;
    }
    EXPECT_EQ(c.StatementsKept(), 2);
    // One statement of each text stands on the attachment, none freed and
    // prepared again for each query.
    EXPECT_EQ(statementsOfText(c, QStringLiteral("SELECT NAME, AMOUNT FROM T WHERE ID=?")), 1);
    const int kept = c.StatementsKept(); // the monitoring's own too
    // Two queries of one text alive together each have their own.
    {
        // With the insert, the select and the monitoring query kept, the count is 3. a takes the
        // kept select and b, finding none free, prepares its own, so 2 are left while both live.
        Query a(c, select), b(c, select);
        a.ParamByName(QStringLiteral("ID")).AsInteger(1);
        b.ParamByName(QStringLiteral("ID")).AsInteger(3);
        a.Open();
        b.Open();
        EXPECT_EQ(a.FieldByIndex(0).AsString(), QStringLiteral("Ré"));
        EXPECT_EQ(b.FieldByIndex(0).AsString(), QStringLiteral("une désignation bien plus longue"));
        // Both have rows open at once with different IDs, so sharing one statement would have
        // closed or mixed up the other's rows.
        EXPECT_EQ(c.StatementsKept(), kept - 1);
    }
    // Both select statements come back, one more than before: 3, then 2 while they were in use,
    // now 4. One text can thus be kept more than once.
    EXPECT_EQ(c.StatementsKept(), kept + 1);
}

// The statements kept never stand in the way of a change of structure made
// through the connection (a table they read dropped, made again with other
// columns, read again by the same text), nor outlive the attachment; there
// are never more than the cache's size.
TEST_F(Db, KeptStatementsGiveWayToChangesOfStructureAndToTheDetach) {
    EXPECT_EQ(c.StatementCacheSize(), 0); // none kept unless asked
    c.SetStatementCacheSize(64);
    const QString select = QStringLiteral("SELECT * FROM T");
    // DDL can go through ExecuteImmediate or through a Query; both have to let go of the kept
    // statements first, so the whole cycle is run once for each.
    const std::function<void(const QString&)> ways[] = {
        [&](const QString& sql) { exec(sql); },
        [&](const QString& sql) { Query(c, sql).ExecSQL(); },
    };
    for (const auto& run : ways) {
        exec(QStringLiteral("CREATE TABLE T (ID INTEGER)"));
        c.Commit();
        {
            Query q(c, select);
            q.Open();
        }
        // Makes sure a statement on T really is kept; otherwise the DROP below would prove
        // nothing.
        ASSERT_GE(c.StatementsKept(), 1);
        // Firebird refuses to drop a table that a prepared statement still uses, so the kept ones
        // have to be freed before the change takes effect.
        run(QStringLiteral("DROP TABLE T"));
        c.Commit();
        EXPECT_EQ(c.StatementsKept(), 0);
        exec(QStringLiteral("CREATE TABLE T (ID INTEGER, NAME VARCHAR(10))"));
        c.Commit();
        {
            Query q(c, select);
            q.Open();
            // The text is the same but the table now has two columns. A statement left from the
            // old table would still describe one.
            EXPECT_EQ(q.FieldCount(), 2);
        }
        c.Commit();
        run(QStringLiteral("DROP TABLE T"));
        c.Commit();
    }
    // Lowers the limit from 64 to 2, then lets go of three different texts: each temporary Query
    // ends with its own statement, and the count must stop at 2.
    c.SetStatementCacheSize(2);
    for (const char* sql : {"SELECT 1 FROM RDB$DATABASE", "SELECT 2 FROM RDB$DATABASE", "SELECT 3 FROM RDB$DATABASE"})
        Query(c, QLatin1String(sql)).Open();
    EXPECT_EQ(c.StatementsKept(), 2);
    c.Close();
    EXPECT_EQ(c.StatementsKept(), 0);
    c.Open(db.path(), FbTestDb::user(), FbTestDb::password());
    // One of the texts used before the close; it has to be prepared on the new attachment, as a
    // statement handle does not outlive the old one.
    Query q(c, QStringLiteral("SELECT 3 FROM RDB$DATABASE"));
    q.Open();
    EXPECT_EQ(q.FieldByIndex(0).AsInteger(), 3);
}

TEST_F(Db, LockedRowWaitsThenFailsWithAClearMessage) {
    exec(QStringLiteral("CREATE TABLE T (ID INTEGER, N INTEGER)"));
    c.Commit();
    exec(QStringLiteral("INSERT INTO T VALUES (1, 0)"));
    c.Commit();
    auto other = db.connect();
    // Everything runs on one thread and c commits only after b's attempt, so b's wait can end only
    // by this timeout.
    other->SetLockTimeout(1);
    Query a(c, QStringLiteral("UPDATE T SET N = 1 WHERE ID = 1"));
    // Left uncommitted, so the row stays locked by c's transaction while the other connection
    // tries to change it.
    a.ExecSQL();
    Query b(*other, QStringLiteral("UPDATE T SET N = 2 WHERE ID = 1"));
    try {
        b.ExecSQL();
        ADD_FAILURE() << "no lock conflict";
    } catch (const fb::Error& e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Enregistrement en cours de modification")))
            << e.message().toStdString();
    }
    // Gives up the other side first; c can then commit its own update, which the conflict did not
    // touch.
    other->Rollback();
    c.Commit();
    other->Close();
}

TEST_F(Db, AnEngineFailureReadsAsFrenchSentencesAndKeepsTheEngineTextForTheLog) {
    exec(QStringLiteral("CREATE TABLE T (ID INTEGER, Q NUMERIC(15,4), P NUMERIC(15,2), D VARCHAR(3))"));
    c.Commit();
    // Values picked to overflow: Q is stored as 999999999990000 and P as 9999900, and their
    // product, about 10^22, is past the 64-bit limit of about 9.2 * 10^18. D is filled to its
    // three characters.
    exec(QStringLiteral("INSERT INTO T VALUES (1, 99999999999, 99999, 'abc')"));
    c.Commit();
    struct Case {
        const char* name;
        QString sql;
        QString user;
        const char* engine; // a piece of the engine's text, kept for the log
    };
    // The second sentence depends on the kind of statement: a failed reading says that nothing was
    // modified, a failed writing that nothing of the operation was saved.
    const Case cases[] = {
        {"overflow in a reading", QStringLiteral("SELECT Q * P * (100 - 0) FROM T"),
         QStringLiteral("Un nombre dépasse la capacité de la base de données.\n"
                        "Les données n'ont pas pu être lues ; rien n'a été modifié."),
         "overflow"},
        {"text too long in a writing", QStringLiteral("UPDATE T SET D = 'abcdef'"),
         QStringLiteral("Un texte est trop long pour son champ.\nRien de cette opération n'a été enregistré."),
         "truncation"},
        {"unknown column", QStringLiteral("UPDATE T SET NOPE = 1"),
         QStringLiteral("La base de données a refusé l'opération.\nRien de cette opération n'a été enregistré."),
         "NOPE"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        try {
            Query q(c, k.sql);
            // A SELECT may fail only when a row is computed, so it is opened and read to its end;
            // the others run through ExecSQL.
            if (k.sql.startsWith(QLatin1String("SELECT"))) {
                for (q.Open(); !q.Eof(); q.Next()) {}
            } else
                q.ExecSQL();
            ADD_FAILURE() << "no error";
        } catch (const fb::Error& e) {
            EXPECT_EQ(e.message(), k.user);
            // Code that catches a std::exception and shows what() gets the same sentence, as
            // UTF-8.
            EXPECT_EQ(QString::fromUtf8(e.what()), k.user);
            EXPECT_TRUE(e.engineMessage().contains(QLatin1String(k.engine), Qt::CaseInsensitive))
                << e.engineMessage().toStdString();
            // The log text also holds the statement, which the user's message leaves out.
            EXPECT_TRUE(e.engineMessage().contains(k.sql)) << e.engineMessage().toStdString();
        }
        // Each case starts in a new transaction, whatever the failed one left behind.
        c.Rollback();
    }
}

// A reading transaction kept open (a search kept between keystrokes) sees each
// commit of others, refuses to write, and does not hold back the oldest active
// transaction, which a writing one left open would (the engine's clean-up of
// old record versions waits for it).
TEST_F(Db, AReadCommittedOnlyTransactionKeptOpenHoldsNothingBack) {
    exec(QStringLiteral("CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY)"));
    c.Commit();
    // The query ends on return but the transaction it started does not, and that is what keeps the
    // "kept" connection's transaction open between calls.
    auto scalar = [](fb::Connection& cn, const QString& sql) {
        Query q(cn, sql);
        q.Open();
        return q.FieldByIndex(0).AsVariant().toLongLong();
    };
    auto writer = db.connect();
    for (const bool readOnly : {true, false}) {
        SCOPED_TRACE(readOnly ? "read committed only" : "writing");
        auto kept = db.connect();
        // Set before the first statement, since the transaction starts with that one. A new
        // connection is made for each mode.
        kept->SetReadCommittedOnly(readOnly);
        // Starts the transaction and notes its number; numbers grow, so they can be compared with
        // the oldest active one below.
        const qint64 keptId = scalar(*kept, QStringLiteral("SELECT CURRENT_TRANSACTION FROM RDB$DATABASE"));
        const qint64 before = scalar(*kept, QStringLiteral("SELECT COUNT(*) FROM T"));
        // The row count plus one serves as the next free key: 1 in the first round, 2 in the
        // second.
        writer->ExecuteImmediate(QStringLiteral("INSERT INTO T (ID) VALUES (%1)").arg(before + 1));
        writer->Commit();
        // Same transaction as the count before, yet it sees the new row: both modes read what
        // others have committed since.
        EXPECT_EQ(scalar(*kept, QStringLiteral("SELECT COUNT(*) FROM T")), before + 1);
        const qint64 oldestActive = scalar(*writer, QStringLiteral("SELECT MON$OLDEST_ACTIVE FROM MON$DATABASE"));
        writer->Commit();
        if (readOnly) {
            // An oldest active number above keptId means the engine does not count the still open
            // transaction among the active ones. In the writing mode it does, so the number cannot
            // pass keptId.
            EXPECT_GT(oldestActive, keptId);
            EXPECT_THROW(kept->ExecuteImmediate(QStringLiteral("INSERT INTO T (ID) VALUES (100)")), fb::Error);
        } else {
            EXPECT_LE(oldestActive, keptId);
        }
        // The refused write did not end the transaction; it is closed explicitly.
        EXPECT_TRUE(kept->InTransaction());
        kept->Rollback();
        kept->Close();
    }
    writer->Close();
}

// One statement prepared once and run for row after row, each row binding its
// own values: every type, NULL in every place and values after it, a place
// given another kind of value than the row before, texts of every length up
// to their column's, accents in a WIN1252 and a UTF8 column. What is stored is
// what each row bound, and a text longer than its column is still refused.
TEST_F(Db, OneStatementRunRowAfterRowStoresEachRowsOwnValues) {
    exec(
        QStringLiteral("CREATE TABLE T (ID INTEGER, I INTEGER, BIG BIGINT, N NUMERIC(15,4), M NUMERIC(15,2), "
                       "D DATE, TM TIME, TS TIMESTAMP, W VARCHAR(10), U VARCHAR(10) CHARACTER SET UTF8, "
                       "C CHAR(10), B BOOLEAN, X BLOB SUB_TYPE TEXT)"));
    c.Commit();
    // Wraps an amount as a Money variant, so it is bound exactly and not as a double or a text.
    const auto money = [](const char* v) { return QVariant::fromValue(Money::fromString(QLatin1String(v))); };
    const QDate day(2026, 3, 31);
    const QTime noon(12, 0, 1, 230);
    const QDateTime stamp(QDate(2025, 12, 31), QTime(23, 59, 59, 990));
    // I, BIG, N, M, D, TM, TS, W, U, C, B, X; a null QVariant is NULL.
    const std::vector<QVariantList> rows = {
        {7, qint64(9000000000000000001LL), money("12.3456"), money("-0.05"), day, noon, stamp, QStringLiteral("Espèce"),
         QStringLiteral("Désigné"), QStringLiteral("é"), true, QStringLiteral("Œuvre")},
        {QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(),
         QVariant(), QVariant(), QVariant()},
        {-8, qint64(-1), money("0.0001"), money("99999999999.99"), QDate(2000, 2, 29), QTime(0, 0), stamp,
         QStringLiteral("àéèêëîïôùû"), QStringLiteral("\u0628\u064A\u0639 \u4E2D"), QStringLiteral("ÀÉÈÊËÎÏÔÙÛ"), false,
         QString()},
        // Another kind of value in the same places: the engine converts.
        {QStringLiteral("42"), 3.0, 5, QStringLiteral("1.5"), QStringLiteral("2026-01-02"), QVariant(),
         QStringLiteral("2026-01-02 03:04:05"), 12, QString(), QString(), QVariant(), QStringLiteral("z")},
        {1, qint64(2), money("3"), money("4"), day, noon, QVariant(), QStringLiteral("a"), QStringLiteral("€"),
         QStringLiteral("c"), true, QVariant()},
    };
    // Thirteen names in column order, which the binding by index below relies on.
    Query ins(c, QStringLiteral("INSERT INTO T VALUES (:ID, :I, :BIG, :N, :M, :D, :TM, :TS, :W, :U, :C, :B, :X)"));
    int id = 0;
    for (const QVariantList& row : rows) {
        ins.ParamByName(QStringLiteral("ID")).AsInteger(++id);
        // Index 0 is :ID, bound by name just above, so entry 0 of a row goes to index 1, which is
        // :I.
        for (int i = 0; i < row.size(); ++i) ins.ParamByIndex(i + 1).AsVariant(row[i]);
        EXPECT_EQ(ins.ExecSQL(), 1) << id;
    }
    // A text one character too long, in each text column, then a row that fits.
    for (const char* col : {"W", "U", "C"}) {
        // Clears the twelve values after the ID, so the column under test is the only one that can
        // be at fault, also after the previous column's failure.
        for (int i = 1; i <= 12; ++i) ins.ParamByIndex(i).SetNull();
        ins.ParamByName(QStringLiteral("ID")).AsInteger(99);
        // Eleven characters for columns of ten. In UTF-8 they take 22 bytes, so the limit has to
        // be counted in characters, as the ten accented letters stored above show.
        ins.ParamByName(QLatin1String(col)).AsString(QStringLiteral("éèêëàâîïôùû"));
        try {
            ins.ExecSQL();
            ADD_FAILURE() << "no error for column " << col;
        } catch (const fb::Error& e) {
            EXPECT_TRUE(e.message().startsWith(QStringLiteral("Un texte est trop long pour son champ.")))
                << e.message().toStdString();
        }
    }
    // C still holds the text that was just refused and would fail this row too. The ID goes from 5
    // to 6, and nothing with ID 99 was stored.
    ins.ParamByName(QStringLiteral("C")).SetNull();
    ins.ParamByName(QStringLiteral("ID")).AsInteger(++id);
    ins.ParamByName(QStringLiteral("W")).AsString(QStringLiteral("fin"));
    EXPECT_EQ(ins.ExecSQL(), 1);
    c.Commit();

    // The texts follow AsString: filler zeros dropped, dates day first, times cut to the second
    // (12:00:01.230 reads 12:00:01). A NULL and an empty text look alike here, so the flags
    // further down tell them apart.
    const QStringList expected = {
        "1|7|9000000000000000001|12.3456|-0.05|31/03/2026|12:00:01|31/12/2025 23:59:59|Espèce|Désigné|é|True|Œuvre",
        "2||||||||||||",
        "3|-8|-1|0.0001|99999999999.99|29/02/2000|00:00:00|31/12/2025 23:59:59|àéèêëîïôùû|\u0628\u064A\u0639 "
        "\u4E2D|ÀÉÈÊËÎÏÔÙÛ|False|",
        "4|42|3|5|1.5|02/01/2026||02/01/2026 03:04:05|12||||z",
        "5|1|2|3|4|31/03/2026|12:00:01||a|€|c|True|",
        "6||||||||fin||||",
    };
    Query q(c, QStringLiteral("SELECT * FROM T ORDER BY ID"));
    QStringList got;
    for (q.Open(); !q.Eof(); q.Next()) {
        QStringList values;
        for (int i = 0; i < q.FieldCount(); ++i) values << q.FieldByIndex(i).AsString();
        got << values.join(QLatin1Char('|'));
    }
    // Joined into one string, so a failure prints all the rows side by side.
    EXPECT_EQ(got.join(QLatin1Char('\n')).toStdString(), expected.join(QLatin1Char('\n')).toStdString());
    // The NULLs are NULL, the empty texts empty, whatever the row before bound.
    Query nulls(c, QStringLiteral("SELECT ID, I IS NULL, W IS NULL, X IS NULL, TS IS NULL FROM T ORDER BY ID"));
    QStringList flags;
    for (nulls.Open(); !nulls.Eof(); nulls.Next())
        flags << QStringLiteral("%1:%2%3%4%5")
                     .arg(nulls.FieldByIndex(0).AsString(), nulls.FieldByIndex(1).AsString().left(1),
                          nulls.FieldByIndex(2).AsString().left(1), nulls.FieldByIndex(3).AsString().left(1),
                          nulls.FieldByIndex(4).AsString().left(1));
    // The four letters stand for I, W, X and TS. Row 3 bound a null QString to X and has F there:
    // that is an empty text, while a null QVariant gives NULL, as X and TS in row 5 show.
    EXPECT_EQ(flags.join(QLatin1Char(' ')).toStdString(), "1:FFFF 2:TTTT 3:FFFF 4:FFFF 5:FFTT 6:TFTT");
}

// A database another program of the workstation holds (its own embedded
// engine) is told as such, not as a file missing or unreadable.
TEST(Attach, AFileHeldByAnotherProgramIsToldAsSuch) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("HELD.FDB"));
    {
        fb::Connection made;
        // Creates the file and lets go of it at once, so that the other process is the only one
        // holding it later.
        made.Create(path, FbTestDb::user(), FbTestDb::password());
        made.Close();
    }
    // isql holds the file open with its own engine while it waits on its input.
    QProcess holder;
    holder.start(QStringLiteral("isql-fb"), {QStringLiteral("-q"), path, QStringLiteral("-user"), FbTestDb::user()});
    ASSERT_TRUE(holder.waitForStarted(10000));
    holder.write("SELECT 'READY' FROM RDB$DATABASE;\n");
    QByteArray out;
    // Waits up to 300 times 100 ms, about 30 seconds, for the answer. The process having started
    // is not enough; only a query result proves that it has the database open.
    for (int i = 0; i < 300 && !out.contains("READY"); ++i) {
        holder.waitForReadyRead(100);
        out += holder.readAllStandardOutput();
    }
    ASSERT_TRUE(out.contains("READY")) << out.constData();
    fb::Connection c;
    QString message;
    try {
        // If this succeeds the message stays empty and the check at the end fails, so no separate
        // failure line is needed.
        c.Open(path, FbTestDb::user(), FbTestDb::password());
    } catch (const fb::Error& e) {
        message = e.message();
    }
    // The end of its input makes isql quit. This comes before the check so that the process is
    // gone whatever the result, and the temporary folder can be removed.
    holder.closeWriteChannel();
    holder.waitForFinished(10000);
    EXPECT_TRUE(
        message.startsWith(QStringLiteral("Le fichier de la base de données est ouvert par un autre programme")))
        << message.toStdString();
}
