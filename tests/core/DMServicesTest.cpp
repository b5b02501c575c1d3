// The data module's shared services on a real dossier database.
#include <gtest/gtest.h>
#include <QFileInfo>
#include <QSignalSpy>

#include "DMTestUtil.h"
#include "core/UDM.h"
#include "ui/UDBGrid.h"
#include "ui/UMsgBox.h"
#include "ui/UQueryModel.h"
#include "core/WorkingContext.h"
#include "fb/Error.h"
#include "fb/Query.h"
#include "fb/Script.h"
#include "support/DossierDb.h"
#include "support/Rows.h"
#include "support/TestEnv.h"

using namespace dmtest;

namespace {

// Runs the data module against a real dossier database and checks its commits, writing steps,
// numbering, rights, log-on records, look-ups, barcodes, line order, events and grid layouts. Two
// connections to the same file are at work: conn() seeds rows and reads results back, while dm
// writes through its own connection NARDEX. A result seen through conn() has therefore really been
// committed by the module. SetUp gives each test an ordinary user without a day offset, and
// MsgBoxScript records the messages that a call shows.
class DMServices : public DossierDbTest {
protected:
    // The base class creates the database, so it goes first. The supervisor flag is off because it
    // would grant every right, and the day offset is zero because it would shift the dates written
    // by LogOn.
    void SetUp() override {
        DossierDbTest::SetUp();
        WC().IsSupervisor = false;
        WC().CurrentUserId = -1;
        WC().SessionDayOffset = 0;
        dm = dmOn(db->path());
    }
    // The module goes before the base tears down the database that the module is still connected
    // to.
    void TearDown() override {
        dm.reset();
        DossierDbTest::TearDown();
    }
    // A fresh read is asked for so that rows just committed through the module's connection are
    // seen, not an older view of the data.
    qint64 count(const QString& sql) { return scalar(conn(), sql, sqltest::Read::Fresh); }
    void run(const QString& sql) { exec(conn(), sql); }

    // Built with the fixture, before SetUp changes the working context.
    SavedWorkingContext guard;
    std::unique_ptr<TDM> dm;
};

// Leaves the transaction open: the caller's Commit or the surrounding writing step decides whether
// the row stays.
void insertOn(fb::Connection& c, const QString& sql) { c.ExecuteImmediate(sql); }

} // namespace

// ------------------------------------------------------------------ commit, writing steps

TEST_F(DMServices, AFailingCommitRollsBackShowsBothMessagesAndTellsTheCaller) {
    // The trigger runs at every commit in this database but raises only where the transaction has
    // set REFUSE to 1, so other commits pass. The terminator is changed to ^ because the trigger
    // body itself contains semicolons.
    fb::Script(conn()).Run(
        QStringLiteral("CREATE EXCEPTION E_REFUSED 'Validation refusée par le serveur';\n"
                       "SET TERM ^ ;\n"
                       "CREATE TRIGGER TR_REFUSE ACTIVE ON TRANSACTION COMMIT AS BEGIN\n"
                       "  IF (RDB$GET_CONTEXT('USER_TRANSACTION', 'REFUSE') = '1') THEN EXCEPTION E_REFUSED;\n"
                       "END^\n"
                       "SET TERM ; ^\n"
                       "COMMIT;\n"));
    // The assignment destroys the earlier module and its connection, so the reference n may only
    // be taken afterwards.
    dm = dmOn(db->path());
    fb::Connection& n = dm->NARDEX;
    // The flag belongs to the current transaction, so this must run after the insert and before
    // the commit, on the same connection. It disappears with the rollback and does not affect the
    // next commit.
    auto refuse = [&n] {
        fb::Query q(n, QStringLiteral("SELECT RDB$SET_CONTEXT('USER_TRANSACTION', 'REFUSE', '1') FROM RDB$DATABASE"));
        q.Open();
    };

    MsgBoxScript box;
    insertOn(n, QStringLiteral("INSERT INTO FCL (ID_CLIENT, NOM) VALUES (40, 'REFUSE')"));
    refuse();
    EXPECT_FALSE(dm->Commit());
    // One box carries both texts: the server's reason first, then the sentence saying that the
    // data was restored.
    ASSERT_EQ(box.calls.size(), 1u);
    EXPECT_EQ(box.calls[0].type, int(mtError));
    EXPECT_TRUE(box.calls[0].text.contains(QStringLiteral("Validation refusée par le serveur")));
    EXPECT_TRUE(box.calls[0].text.endsWith(
        QStringLiteral("\rLes informations n'ont pas été enregistrées ! Elles ont été restaurées.")));
    // A refused commit must not leave its transaction open, or the next commit would take up the
    // same rows again.
    EXPECT_FALSE(n.InTransaction());
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM FCL WHERE ID_CLIENT = 40")), 0);

    // The same through a writing step: the caller is told.
    EXPECT_FALSE(dm->WriteStep([&] {
        insertOn(n, QStringLiteral("INSERT INTO FCL (ID_CLIENT, NOM) VALUES (41, 'REFUSE')"));
        refuse();
    }));
    // The total is now two, so the refused step showed exactly one message of its own.
    EXPECT_EQ(box.calls.size(), 2u);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM FCL WHERE ID_CLIENT = 41")), 0);

    // Nothing pending is left for the next commit.
    EXPECT_TRUE(dm->Commit());
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM FCL WHERE ID_CLIENT IN (40, 41)")), 0);
}

TEST_F(DMServices, AWritingStepIsAllOrNothing) {
    fb::Connection& n = dm->NARDEX;
    MsgBoxScript box;
    // A failure after a first statement (and a commit asked inside the step).
    EXPECT_THROW(dm->WriteStep([&] {
        insertOn(n, QStringLiteral("INSERT INTO FCL (ID_CLIENT, NOM) VALUES (50, 'A')"));
        // Inside a step Commit reports success without committing; otherwise the first row 50
        // would outlive the failure that follows.
        EXPECT_TRUE(dm->Commit());
        insertOn(n, QStringLiteral("INSERT INTO FCL (ID_CLIENT, NOM) VALUES (50, 'DOUBLON')")); // primary key
    }),
                 fb::Error);
    EXPECT_FALSE(n.InTransaction());
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM FCL WHERE ID_CLIENT = 50")), 0);

    // A denied write ends the step silently, with nothing written either.
    EXPECT_THROW(dm->WriteStep([&] {
        insertOn(n, QStringLiteral("INSERT INTO FCL (ID_CLIENT, NOM) VALUES (51, 'B')"));
        // This exception type is rolled back and passed on unchanged, so the caller can tell a
        // denied write from a database error.
        throw SilentAbort{};
    }),
                 SilentAbort);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM FCL WHERE ID_CLIENT = 51")), 0);

    // A nested step belongs to the outer one.
    EXPECT_THROW(dm->WriteStep([&] {
        // The inner step ends normally but must not commit, because the outer one can still fail,
        // as it does on the next statement.
        dm->WriteStep([&] { insertOn(n, QStringLiteral("INSERT INTO FCL (ID_CLIENT, NOM) VALUES (52, 'C')")); });
        throw fb::Error(QStringLiteral("plus loin"));
    }),
                 fb::Error);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM FCL WHERE ID_CLIENT = 52")), 0);

    EXPECT_TRUE(dm->WriteStep([&] {
        insertOn(n, QStringLiteral("INSERT INTO FCL (ID_CLIENT, NOM) VALUES (53, 'D')"));
        insertOn(n, QStringLiteral("INSERT INTO FCL (ID_CLIENT, NOM) VALUES (54, 'E')"));
    }));
    // Read through the other connection, this shows that the outermost step committed by itself.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM FCL WHERE ID_CLIENT IN (53, 54)")), 2);
    EXPECT_TRUE(box.calls.empty());
}

// A step that meets a conflict is rolled back and run again as a whole: what
// its failed attempts wrote is gone, a step nested in it is not retried on its
// own (the outer one is), and any other error ends the step at once.
TEST_F(DMServices, ARetriedStepRunsAgainAsAWholeOnAConflictOnly) {
    fb::Connection& n = dm->NARDEX;
    MsgBoxScript box;
    // Throwing a ready-made conflict replaces a second connection that would have to collide at
    // the right moment.
    const fb::Error conflict(QStringLiteral("deadlock"), -913, 335544336);
    int outer = 0, inner = 0;
    EXPECT_TRUE(dm->WriteStepRetried([&] {
        ++outer;
        insertOn(n, QStringLiteral("INSERT INTO FCL (ID_CLIENT, NOM) VALUES (60, 'A')"));
        // Attempts 1 and 2 throw here and attempt 3 passes. Had the inner step retried on its own,
        // inner would have run ahead of outer instead of both ending at 3.
        dm->WriteStepRetried([&] {
            ++inner;
            if (outer < 3) throw conflict;
        });
    }));
    EXPECT_EQ(outer, 3);
    EXPECT_EQ(inner, 3);
    // Had a failed attempt left its row 60 behind, the next one would have broken the primary key.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM FCL WHERE ID_CLIENT = 60")), 1);

    int runs = 0;
    // A duplicate key would fail the same way again, so it is not retried: one run, then the error
    // reaches the caller.
    EXPECT_THROW(dm->WriteStepRetried([&] {
        ++runs;
        insertOn(n, QStringLiteral("INSERT INTO FCL (ID_CLIENT, NOM) VALUES (60, 'DOUBLON')"));
    }),
                 fb::Error);
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(n.InTransaction());
    EXPECT_TRUE(box.calls.empty());
}

// ------------------------------------------------------------------ generators, numbers, navigation

TEST_F(DMServices, GeneratorsAre64Bit) {
    // 4294967296 is 2 to the power 32, so the next value no longer fits in 32 bits and would come
    // back as 1 if it were cut.
    run(QStringLiteral("ALTER SEQUENCE GEN_ID_FENT RESTART WITH 4294967296"));
    EXPECT_EQ(dm->GenId(QStringLiteral("GEN_ID_FENT")), Q_INT64_C(4294967297));
    EXPECT_EQ(dm->GenId(QStringLiteral("GEN_ID_FENT")), Q_INT64_C(4294967298));
    // The argument must be a plain generator name; text that goes on with SQL is refused with an
    // error.
    EXPECT_THROW(dm->GenId(QStringLiteral("GEN_ID_FENT, 1000) FROM RDB$DATABASE --")), fb::Error);
}

TEST_F(DMServices, DocumentNumbersContinueNumerically) {
    auto doc = [this](int id, const QString& no) {
        run(QStringLiteral("INSERT INTO FENT (ID_FACT, NOFACT, ID_CLIENT, MP, AVOIR) VALUES (%1, '%2', 1, 0, 1)")
                .arg(id)
                .arg(no));
    };
    // An empty table starts the numbering at 1.
    EXPECT_EQ(dm->NextDocNumber(QStringLiteral("FENT")), 1);
    doc(1, QStringLiteral("000099"));
    // Leading zeros do not count: 000099 is read as 99, so 100 follows.
    EXPECT_EQ(dm->NextDocNumber(QStringLiteral("FENT")), 100);
    doc(2, QStringLiteral("99"));
    EXPECT_EQ(dm->NextDocNumber(QStringLiteral("FENT")), 100);
    doc(3, QStringLiteral("9999"));
    doc(4, QStringLiteral("10000"));
    // Compared as text, 9999 would rank above 10000 and the result would be 10000 again, a number
    // already in use.
    EXPECT_EQ(dm->NextDocNumber(QStringLiteral("FENT")), 10001);
    doc(5, QStringLiteral("12A")); // not a number: ignored
    doc(6, QStringLiteral("ZZZZZZ")); // the greatest text
    EXPECT_EQ(dm->NextDocNumber(QStringLiteral("FENT")), 10001);
    EXPECT_EQ(dm->NextDocNumber(QStringLiteral("FENT_L")), 1);
    EXPECT_THROW(dm->NextDocNumber(QStringLiteral("FENT WHERE 1=0 --")), fb::Error);
    // A name followed by a line break is no plain name.
    EXPECT_THROW(dm->NextDocNumber(QStringLiteral("FENT\n")), fb::Error);
}

TEST_F(DMServices, FirstLastPriorNextFollowTheNumbersOrder) {
    const QStringList numbers{QStringLiteral("9998"), QStringLiteral("9999"), QStringLiteral("10000"),
                              QStringLiteral("10001")};
    // The ids run from 11 to 14 in the same order as the numbers, so 9998 is id 11 and 10001 is id
    // 14.
    for (int i = 0; i < numbers.size(); ++i)
        run(QStringLiteral("INSERT INTO FENT (ID_FACT, NOFACT, ID_CLIENT, MP, AVOIR) VALUES (%1, '%2', 1, 0, 1)")
                .arg(i + 11)
                .arg(numbers[i]));
    const QString fent = QStringLiteral("FENT"), id = QStringLiteral("ID_FACT");
    // In text order 10000 would come first and the answer would be 13.
    EXPECT_EQ(dm->FirstLastDocId(fent, id, true), 11);
    EXPECT_EQ(dm->FirstLastDocId(fent, id, false), 14);
    // Zero stands for "no document" when the table is empty.
    EXPECT_EQ(dm->FirstLastDocId(QStringLiteral("FENT_L"), id, true), 0);
    const QString P = QStringLiteral("P"), N = QStringLiteral("N");
    // The call takes a document number and returns an id: before 10000 comes 9999, which is id 12.
    EXPECT_EQ(dm->PriorNextDocId(fent, QStringLiteral("10000"), P), 12);
    EXPECT_EQ(dm->PriorNextDocId(fent, QStringLiteral("9999"), N), 13);
    EXPECT_EQ(dm->PriorNextDocId(fent, QStringLiteral("9998"), N), 12);
    // Nothing lies before the first number or after the last, and both ends answer 0.
    EXPECT_EQ(dm->PriorNextDocId(fent, QStringLiteral("9998"), P), 0);
    EXPECT_EQ(dm->PriorNextDocId(fent, QStringLiteral("10001"), N), 0);
    EXPECT_EQ(dm->PriorNextDocId(fent, QStringLiteral("10001"), P), 13);
    EXPECT_EQ(dm->PriorNextDocId(QString(), QStringLiteral("1"), P), 0);
}

TEST_F(DMServices, SubTotalAboveAddsTheLinesUpToThePreviousSubTotal) {
    run(QStringLiteral("INSERT INTO FENT (ID_FACT, NOFACT, ID_CLIENT, MP, AVOIR) VALUES (7, '000007', 1, 0, 1)"));
    // Quantities and prices are kept as text so that they reach the SQL exactly as written, with
    // no floating-point rounding.
    struct Line {
        int num;
        const char* ctl;
        const char* qte;
        const char* pu;
        const char* rem;
    };
    const Line lines[] = {
        {1, "1", "2", "10", "5"}, {2, "1", "1.5", "3.33", "0"}, {3, "5", "0", "0", "0"},
        {4, "1", "3", "2", "10"}, {5, "2", "0", "0", "0"},      {6, "1", "1", "1.25", "0"},
    };
    for (const Line& l : lines)
        run(QStringLiteral("INSERT INTO FDET (ID_FACT, NUM, ID_ART, QTE, P_UNIT, REMISE, AVOIR, CTL) "
                           "VALUES (7, %1, -1, %2, %3, %4, 1, '%5')")
                .arg(l.num)
                .arg(QString::fromLatin1(l.qte), QString::fromLatin1(l.pu), QString::fromLatin1(l.rem),
                     QString::fromLatin1(l.ctl)));
    const QString fdet = QStringLiteral("FDET");
    EXPECT_EQ(dm->SubTotalAbove(fdet, 7, 1), Money());
    // 2 x 10 + 1.5 x 3.33 = 24.995. The 5 in REMISE is not deducted, and the third decimal is
    // kept.
    EXPECT_EQ(dm->SubTotalAbove(fdet, 7, 3), Money::fromString(QStringLiteral("24.995")));
    EXPECT_EQ(dm->SubTotalAbove(fdet, 7, 7), Money::fromString(QStringLiteral("7.25")));
    // A document without lines gives zero, not an error.
    EXPECT_EQ(dm->SubTotalAbove(fdet, 8, 7), Money());
}

// ------------------------------------------------------------------ rights

TEST_F(DMServices, RightsFollowTheRowsLevelsAndTheSupervisor) {
    // Level 0 refuses everything, 1 allows reading and 2 also allows writing. Names are stored in
    // capitals while the cases below use mixed case, so the look-up must not depend on case.
    const char* rows[][2] = {{"MNFACT", "0"},       {"MNLISTART", "1"},   {"MNCLIENT", "2"}, {"FACT_OLD_FV", "1"},
                             {"FACT_ONCE_FV", "2"}, {"FACT_OLD_HA", "0"}, {"REPORT_12", "0"}};
    for (auto& r : rows)
        run(QStringLiteral("INSERT INTO T_SECUR (ID_USER, OBJECT_NAME, TYPE_ACCES, TV_LEVEL, NB_CHILD, OBJECT_TYPE) "
                           "VALUES (5, '%1', %2, 0, 0, 0)")
                .arg(QString::fromLatin1(r[0]), QString::fromLatin1(r[1])));
    MsgBoxScript box;
    struct Case {
        const char* object;
        bool read, write;
    };
    const Case cases[] = {
        {"mnFact", false, false},    {"mnListArt", true, false},
        {"mnClient", true, true},    {"mnFournisseur", true, true}, // no row: allowed
        {"REPORT_12", false, false}, {"REPORT_13", true, true},
    };
    for (const Case& c : cases) {
        const QString o = QString::fromLatin1(c.object);
        EXPECT_EQ(dm->CanRead(o, 5), c.read) << c.object;
        EXPECT_EQ(dm->CanWrite(o, 5), c.write) << c.object;
        EXPECT_TRUE(dm->CanRead(o, 6)) << c.object; // another user has no rows
        EXPECT_TRUE(dm->CanWrite(o, 6)) << c.object;
    }
    // Document rights: granted without a row or at level 1 exactly.
    EXPECT_TRUE(dm->HasDocRight(QStringLiteral("FACT_OLD_FV"), 5));
    // Level 2 gives full access to a menu but does not grant a document right, where only level 1
    // or a missing row counts.
    EXPECT_FALSE(dm->HasDocRight(QStringLiteral("FACT_ONCE_FV"), 5));
    EXPECT_FALSE(dm->HasDocRight(QStringLiteral("FACT_OLD_HA"), 5));
    EXPECT_TRUE(dm->HasDocRight(QStringLiteral("FACT_OLD_VCR"), 5));
    // The supervisor has every right.
    WC().IsSupervisor = true;
    // The same objects were refused to user 5 above; with the flag set, his rows no longer matter.
    EXPECT_TRUE(dm->CanRead(QStringLiteral("mnFact"), 5));
    EXPECT_TRUE(dm->CanWrite(QStringLiteral("mnListArt"), 5));
    EXPECT_TRUE(dm->HasDocRight(QStringLiteral("FACT_ONCE_FV"), 5));
    EXPECT_TRUE(box.calls.empty()); // no menu lookup installed: no message
}

TEST_F(DMServices, UnknownMenuNamesAreReportedExceptReports) {
    // Stands in for the main menu and knows a single name, so every other one counts as unknown.
    dm->MenuLookup = [](const QString& name) {
        return name.compare(QStringLiteral("mnFact"), Qt::CaseInsensitive) == 0;
    };
    MsgBoxScript box;
    EXPECT_TRUE(dm->CanWrite(QStringLiteral("mnFact"), 5));
    EXPECT_TRUE(box.calls.empty());
    // An unknown name is only reported: with no row against it the right is still granted, and the
    // caller gets true.
    EXPECT_TRUE(dm->CanWrite(QStringLiteral("mnInconnu"), 5));
    ASSERT_EQ(box.calls.size(), 1u);
    EXPECT_EQ(box.calls[0].text, QStringLiteral("Menu inconnu ... mnInconnu"));
    EXPECT_TRUE(dm->CanRead(QStringLiteral("REPORT_44"), 5));
    // Still one message, so the report name was accepted without being looked up among the menus.
    EXPECT_EQ(box.calls.size(), 1u);
    EXPECT_FALSE(dm->MenuExists(QStringLiteral("mnAutre")));
}

// ------------------------------------------------------------------ log-on records, clock

TEST_F(DMServices, LogOnLogOffAndIsLoggedOn) {
    WC().WorkstationIP = QStringLiteral("192.168.1.20");
    EXPECT_FALSE(dm->IsLoggedOn(7));
    dm->LogOn(7);
    EXPECT_TRUE(dm->IsLoggedOn(7));
    EXPECT_FALSE(dm->IsLoggedOn(8));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM T_LOGGING WHERE ID_USER = 7 AND PGM = 'F' AND "
                                   "ADR_IP = '192.168.1.20' AND DATE_LOG_ON = CURRENT_DATE AND DATE_LOG_OFF IS NULL")),
              1);
    // Logging on again adds a row instead of reusing the open one, and one LogOff must then close
    // both, hence the count of 2 below.
    dm->LogOn(7); // a second open session
    dm->LogOff(7);
    EXPECT_FALSE(dm->IsLoggedOn(7));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM T_LOGGING WHERE ID_USER = 7 AND DATE_LOG_OFF = CURRENT_DATE "
                                   "AND TIME_LOG_OFF IS NOT NULL")),
              2);
    // Till operators' records (program "C") are not this program's.
    run(QStringLiteral("INSERT INTO T_LOGGING (ID_USER, DATE_LOG_ON, PGM) VALUES (9, CURRENT_DATE, 'C')"));
    EXPECT_FALSE(dm->IsLoggedOn(9));
    dm->LogOff(9);
    // LogOff left the till row open because it touches only rows with this program's letter.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM T_LOGGING WHERE ID_USER = 9 AND DATE_LOG_OFF IS NULL")), 1);

    // A session dated by the login's chosen day records that day.
    WC().SessionDayOffset = -3;
    const QDate shifted = QDate::currentDate().addDays(-3);
    EXPECT_EQ(dm->ServerDateTime().date(), shifted);
    // The first ten characters are the day as dd/MM/yyyy.
    EXPECT_EQ(dm->ServerNow().left(10), shifted.toString(QStringLiteral("dd/MM/yyyy")));
    // Ten characters for the date, one separator and eight for the time make 19.
    EXPECT_EQ(dm->ServerNow().size(), 19);
    dm->LogOn(11);
    // The check has to use the shifted day as well; looking for today's date would miss the row
    // just written.
    EXPECT_TRUE(dm->IsLoggedOn(11));
    EXPECT_EQ(
        count(QStringLiteral("SELECT COUNT(*) FROM T_LOGGING WHERE ID_USER = 11 AND DATE_LOG_ON = CURRENT_DATE - 3")),
        1);
}

// ------------------------------------------------------------------ names, barcode, articles

TEST_F(DMServices, NameLookUps) {
    // Client and supplier share id 3 on purpose, so only the flag given to PartyName decides which
    // name comes back.
    run(QStringLiteral("INSERT INTO FCL (ID_CLIENT, NOM) VALUES (3, 'SARL ATLAS')"));
    run(QStringLiteral("INSERT INTO FFR (ID_FOUR, NOM) VALUES (3, 'GROSSISTE EST')"));
    run(QStringLiteral("INSERT INTO FART (ID_ART, DESIG) VALUES (3, 'EAU 1.5L')"));
    run(QStringLiteral("INSERT INTO FCHAUF (ID_CHAUF, NOM) VALUES (0, 'SAÏD')"));
    run(QStringLiteral("INSERT INTO FFAM (ID_FAM, LIBELLE) VALUES (0, 'BOISSONS')"));
    // The keys of the driver and the family are read back from their tables rather than taken to
    // be the 0 that was inserted.
    const qint64 driver = scalar(conn(), QStringLiteral("SELECT ID_CHAUF FROM FCHAUF"));
    const qint64 family = scalar(conn(), QStringLiteral("SELECT ID_FAM FROM FFAM"));
    EXPECT_EQ(dm->PartyName(false, 3), QStringLiteral("SARL ATLAS"));
    EXPECT_EQ(dm->PartyName(true, 3), QStringLiteral("GROSSISTE EST"));
    // Four question marks replace the name when no row has the id, so the caller gets a text to
    // show and no exception.
    EXPECT_EQ(dm->PartyName(true, 4), QStringLiteral("????"));
    EXPECT_EQ(dm->ArticleName(3), QStringLiteral("EAU 1.5L"));
    EXPECT_EQ(dm->ArticleName(4), QStringLiteral("????"));
    EXPECT_EQ(dm->DriverName(driver), QStringLiteral("SAÏD"));
    EXPECT_EQ(dm->FamilyName(family), QStringLiteral("BOISSONS"));
    EXPECT_EQ(dm->FamilyName(family + 100), QStringLiteral("????"));
}

TEST_F(DMServices, NewBarcodeIsAnEan13FreeCode) {
    // 123456 keeps its last five digits 23456: 989858523456 and its check digit 6.
    EXPECT_EQ(dm->NewBarcode(123456), QStringLiteral("9898585234566"));
    // Short ids are padded to five digits: 7 becomes 00007, which gives 989858500007 and the check
    // digit 9.
    EXPECT_EQ(dm->NewBarcode(7), QStringLiteral("9898585000079"));
    run(QStringLiteral("INSERT INTO FART (ID_ART, DESIG, CODE_B) VALUES (1, 'A', '9898585234566')"));
    // The first code is taken, so the part moves on to 23457. The weighted sum is 36 + 3 x 37 =
    // 147, and 3 brings it up to 150.
    EXPECT_EQ(dm->NewBarcode(123456), QStringLiteral("9898585234573"));
    // Past 99999 the part starts again at 00001: the code keeps 13 digits.
    run(QStringLiteral("INSERT INTO FART (ID_ART, DESIG, CODE_B) VALUES (2, 'B', '%1')").arg(dm->NewBarcode(99999)));
    // The code for 99999 was stored just above, so the search has to go past the end of the range.
    const QString wrapped = dm->NewBarcode(99999);
    EXPECT_EQ(wrapped.size(), 13);
    EXPECT_EQ(wrapped.left(12), QStringLiteral("989858500001"));
    // A negative id also starts at 00001 and so puts no minus sign into the code.
    EXPECT_EQ(dm->NewBarcode(-5).left(12), QStringLiteral("989858500001"));
}

TEST_F(DMServices, NewBarcodeSkipsTheExtraCodesOfArticles) {
    // 9898585234566 is already article 1's extra bar code; the next one is its
    // own code of article 2: the first free code comes after both.
    run(QStringLiteral("INSERT INTO FART (ID_ART, DESIG, CODE_B) VALUES (1, 'A', '613')"));
    run(QStringLiteral("INSERT INTO FART (ID_ART, DESIG, CODE_B) VALUES (2, 'B', '9898585234573')"));
    run(QStringLiteral("INSERT INTO CODE_B (ID_CODE_B, ID_ART, CODE_B) VALUES (1, 1, '9898585234566')"));
    // 23456 is taken in CODE_B and 23457 in FART, so 23458 is used. Its sum is 36 + 3 x 38 = 150,
    // already a multiple of ten, so the check digit is 0.
    EXPECT_EQ(dm->NewBarcode(123456), QStringLiteral("9898585234580"));
}

TEST_F(DMServices, ArticleIsUsedByAnyLineOrStockTable) {
    const qint64 art = 77;
    run(QStringLiteral("INSERT INTO FART (ID_ART, DESIG) VALUES (77, 'ARTICLE')"));
    run(QStringLiteral("INSERT INTO CODE_B (ID_CODE_B, ID_ART, CODE_B) VALUES (1, 77, '123')"));
    run(QStringLiteral("INSERT INTO QTE_IN_DEPOT (ID_DEPOT, ID_ART, QT_ST) VALUES (1, 77, 0)"));
    EXPECT_FALSE(dm->ArticleIsUsed(art)); // its own barcodes and a zero depot row are no use
    // Each entry pairs an insert with the table it fills, which is needed to remove the row again.
    const char* uses[][2] = {
        {"INSERT INTO FDET (ID_FACT, NUM, ID_ART, QTE, AVOIR, CTL) VALUES (1, 1, 77, 1, 1, '1')", "FDET"},
        {"INSERT INTO FDET_H (ID_FACT, NUM, ID_ART, QTE, AVOIR) VALUES (1, 1, 77, 1, 1)", "FDET_H"},
        {"INSERT INTO FDET_CS (ID_FACT, NUM, ID_ART, QTE) VALUES (1, 1, 77, 1)", "FDET_CS"},
        {"INSERT INTO FDET_AF (ID_FACT, NUM, ID_ART, QTE) VALUES (1, 1, 77, 1)", "FDET_AF"},
        {"INSERT INTO FDET_C_CLT (ID_FACT, NUM, ID_ART, QTE) VALUES (1, 1, 77, 1)", "FDET_C_CLT"},
        {"INSERT INTO FDET_TR (ID_FACT, NUM, ID_ART, QTE) VALUES (1, 1, 77, 1)", "FDET_TR"},
        {"INSERT INTO MVT_STK (ID_MVT, ID_ART, SENS, QTE) VALUES (1, 77, 1, 1)", "MVT_STK"},
        {"INSERT INTO T_STK_INIT (ID_ART, QTE) VALUES (77, 4)", "T_STK_INIT"},
        {"INSERT INTO T_NO_SERIE (ID_FACT, TYPE_ID, ID_ART, NO_SERIE) VALUES (1, 0, 77, 'SN1')", "T_NO_SERIE"},
    };
    for (auto& u : uses) {
        const QString table = QString::fromLatin1(u[1]);
        run(QString::fromLatin1(u[0]));
        EXPECT_TRUE(dm->ArticleIsUsed(art)) << u[1];
        // The neighbouring id stays unused, so the search goes by article and not by whether the
        // table has rows.
        EXPECT_FALSE(dm->ArticleIsUsed(art + 1)) << u[1];
        // Emptying the table before the next entry makes each positive answer come from that
        // entry's table alone.
        run(QStringLiteral("DELETE FROM %1 WHERE ID_ART = 77").arg(table));
        EXPECT_FALSE(dm->ArticleIsUsed(art)) << u[1];
    }
}

TEST_F(DMServices, EnsureDepotStockRowWritesOneZeroRow) {
    dm->EnsureDepotStockRow(12, 2);
    dm->EnsureDepotStockRow(12, 2);
    // Two calls leave one row, so callers may repeat the call without checking first.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM QTE_IN_DEPOT WHERE ID_ART = 12 AND ID_DEPOT = 2")), 1);
    EXPECT_EQ(
        count(QStringLiteral("SELECT COUNT(*) FROM QTE_IN_DEPOT WHERE ID_ART = 12 AND ID_DEPOT = 2 AND QT_ST = 0")), 1);
    run(QStringLiteral("UPDATE QTE_IN_DEPOT SET QT_ST = 8 WHERE ID_ART = 12"));
    dm->EnsureDepotStockRow(12, 2);
    // The existing quantity 8 is kept: the call adds a missing row and never resets a stock.
    EXPECT_EQ(count(QStringLiteral("SELECT QT_ST FROM QTE_IN_DEPOT WHERE ID_ART = 12 AND ID_DEPOT = 2")), 8);
    dm->EnsureDepotStockRow(12, 3);
    // Rows are per article and depot, so depot 3 gets its own beside that of depot 2.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM QTE_IN_DEPOT WHERE ID_ART = 12")), 2);
}

TEST_F(DMServices, RenumberLinesFollowsTheGivenOrder) {
    struct Case {
        QList<int> nums;
        // Line numbers in the sequence wanted; a number from nums that is missing here is a line
        // the query does not return.
        QList<int> order;
    };
    // Lines 1,2,3 walked as 3,1,2 become 2,3,1; lines numbered 5,6,7 (with a
    // unique (ID_FACT, NUM) key) and a query that forgets a line.
    const Case cases[] = {{{1, 2, 3}, {3, 1, 2}}, {{5, 6, 7}, {7, 5, 6}}, {{1, 2, 3, 4}, {4, 2, 1}}};
    int doc = 30;
    for (const Case& c : cases) {
        ++doc;
        for (int n : c.nums)
            run(QStringLiteral("INSERT INTO FDET (ID_FACT, NUM, ID_ART, DESIG, QTE, AVOIR, CTL) "
                               "VALUES (%1, %2, -1, 'L%2', 0, 0, '2')")
                    .arg(doc)
                    .arg(n));
        QStringList whens;
        // For the order 3,1,2 this yields WHEN 3 THEN 0 WHEN 1 THEN 1 WHEN 2 THEN 2, so the sort
        // follows the positions in the list.
        for (int i = 0; i < c.order.size(); ++i) whens << QStringLiteral("WHEN %1 THEN %2").arg(c.order[i]).arg(i);
        // The query belongs to the module's own connection and is handed over unopened.
        fb::Query ordered(dm->NARDEX,
                          QStringLiteral("SELECT NUM FROM FDET WHERE ID_FACT = %1 AND NUM IN (%2) "
                                         "ORDER BY CASE NUM %3 END")
                              .arg(doc)
                              .arg([&] {
                                  QStringList s;
                                  for (int n : c.order) s << QString::number(n);
                                  return s.join(QLatin1Char(','));
                              }())
                              .arg(whens.join(QLatin1Char(' '))));
        dm->RenumberLines(ordered, QStringLiteral("FDET"), doc);
        QStringList got;
        // Ends any transaction conn() still has open, so the query below reads the new numbers.
        conn().Commit();
        fb::Query q(conn(), QStringLiteral("SELECT NUM, DESIG FROM FDET WHERE ID_FACT = %1 ORDER BY NUM").arg(doc));
        for (q.Open(); !q.Eof(); q.Next())
            got << QStringLiteral("%1=%2").arg(q.FieldByIndex(0).AsInteger()).arg(q.FieldByIndex(1).AsString());
        QStringList want;
        int i = 0;
        for (int n : c.order) want << QStringLiteral("%1=L%2").arg(++i).arg(n);
        // Lines the query forgot go to the end in their old order. For the last case the result is
        // 1=L4, 2=L2, 3=L1, 4=L3.
        for (int n : c.nums)
            if (!c.order.contains(n)) want << QStringLiteral("%1=L%2").arg(++i).arg(n);
        EXPECT_EQ(got, want);
    }
}

TEST_F(DMServices, BuildInsertSQL) {
    const QStringList f{QStringLiteral("ID_ART"), QStringLiteral("DESIG"), QStringLiteral("QT_ST")};
    EXPECT_EQ(TDM::BuildInsertSQL(f, QStringLiteral("FART"), QStringLiteral("I")),
              QStringLiteral("INSERT INTO FART ( ID_ART, DESIG, QT_ST ) VALUES ( :ID_ART, :DESIG, :QT_ST )"));
    // Only the insert mode is covered here; with "U" the result is an empty string, not an update
    // statement.
    EXPECT_EQ(TDM::BuildInsertSQL(f, QStringLiteral("FART"), QStringLiteral("U")), QString());
}

// ------------------------------------------------------------------ events

TEST_F(DMServices, AForcedLogOffRequestReachesTheNamedUserOnce) {
    MsgBoxScript box;
    // This is the sender of the requests below; the forced log-off signal carries the name from
    // this row.
    run(
        QStringLiteral("INSERT INTO T_USERS (ID_USER, USER_ID, ACCESS, NOM, PRENOM, TYPE_USER) "
                       "VALUES (2, 'ADMIN2', 9, 'BENALI', 'KARIM', 0)"));
    // The user is set before the connection is set up, so the module already knows whose requests
    // concern it when events arrive.
    WC().CurrentUserId = 4;
    dm->SetupConnection();
    // Both spies are attached before any request is written, so no signal can slip by unrecorded.
    QSignalSpy forced(dm.get(), &TDM::ForcedLogOff);
    QSignalSpy tickets(dm.get(), &TDM::TillTicketsChanged);

    // A request for someone else: nothing happens, it stays for them.
    run(QStringLiteral("INSERT INTO T_LOG_OFF (ID_USER, ID_USER_LOGGED_OFF, PGM) VALUES (2, 9, 'F')"));
    // Here the timeout is the wanted result: wait returns false when no signal came.
    EXPECT_FALSE(forced.wait(1500));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM T_LOG_OFF")), 1);

    // A request for the current user from another workstation.
    run(QStringLiteral("INSERT INTO T_LOG_OFF (ID_USER, ID_USER_LOGGED_OFF, PGM) VALUES (2, 4, 'F')"));
    ASSERT_TRUE(forced.wait(5000));
    // Leaves time for a repeated signal to show up before the count is checked.
    QTest::qWait(800);
    ASSERT_EQ(forced.count(), 1);
    // Family name, two spaces, first name.
    EXPECT_EQ(forced.at(0).at(0).toString(), QStringLiteral("BENALI  KARIM"));
    // The served request is deleted, so it cannot log the same user off again at a later event.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM T_LOG_OFF WHERE ID_USER_LOGGED_OFF = 4")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM T_LOG_OFF WHERE ID_USER_LOGGED_OFF = 9")), 1);

    // A till ticket written elsewhere.
    rows::Ticket(conn(), 1, QDate());
    ASSERT_TRUE(tickets.wait(5000));
    // The ticket's event reaches its own signal and does not set off the log-off a second time.
    EXPECT_EQ(forced.count(), 1);
    EXPECT_TRUE(box.calls.empty());
}

// A grid layout written inside a larger writing step goes with that step: when
// the step fails, the layout is not written either.
TEST_F(DMServices, GridLayoutsAreWrittenWithTheDataModulesWritingStep) {
    const GridLayoutStore store = dm->GridStore(QStringLiteral("alice"));
    // Sharing the module's connection is what lets a layout write join the step around it; on
    // another connection it would survive the rollback.
    EXPECT_EQ(store.conn, &dm->NARDEX);
    GridLayoutRow row;
    row.fieldName = QStringLiteral("DESIG");
    row.title = QStringLiteral("Désignation");
    EXPECT_THROW(dm->WriteStep([&] {
        // Success here means only that the rows were written within the open step; the error
        // thrown next still undoes them.
        ASSERT_TRUE(StoreGridLayoutRows(store, QStringLiteral("GRDART"), {row}));
        throw fb::Error(QStringLiteral("refusé"));
    }),
                 fb::Error);
    // The user name is stored in capitals although the store was asked for with "alice".
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM T_GRID WHERE USER_NAME = 'ALICE'")), 0);
    // Outside any step the same call commits by itself.
    EXPECT_TRUE(StoreGridLayoutRows(store, QStringLiteral("GRDART"), {row}));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM T_GRID WHERE USER_NAME = 'ALICE'")), 1);
}

// The same user's layout held by another workstation's unfinished write: the
// data module's layout write waits, tries once more, then leaves that layout
// standing without a word to the user (the log says so) and leaves no
// transaction open.
TEST_F(DMServices, AGridLayoutMeetingAnotherWorkstationsWriteIsLeftWithoutAMessage) {
    const GridLayoutStore store = dm->GridStore(QStringLiteral("alice"));
    GridLayoutRow mine;
    mine.fieldName = QStringLiteral("DESIG");
    mine.title = QStringLiteral("Désignation");
    mine.width = 70;
    // A first layout has to be committed, so that both sides then compete for an existing row.
    ASSERT_TRUE(StoreGridLayoutRows(store, QStringLiteral("GRDART"), {mine}));
    std::unique_ptr<fb::Connection> other = db->openAnother();
    // Left uncommitted on purpose: the open transaction holds the row while the module tries to
    // write it.
    other->ExecuteImmediate(QStringLiteral("UPDATE T_GRID SET FLD_WIDTH = 90 WHERE USER_NAME = 'ALICE'"));
    // Limits the wait for the locked row; without it the write could wait for a commit that this
    // same test makes only later.
    dm->NARDEX.SetLockTimeout(1);
    MsgBoxScript box;
    mine.width = 40;
    QString error;
    // True and an empty error although width 40 was not written: giving way to the other
    // workstation does not count as a failure.
    EXPECT_TRUE(StoreGridLayoutRows(store, QStringLiteral("GRDART"), {mine}, &error)) << error.toStdString();
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    EXPECT_TRUE(box.calls.empty()) << box.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(dm->NARDEX.InTransaction());
    // Commits only after the module has given up, so the 90 found below is the other side's value
    // and not the first 70 or the rejected 40.
    other->Commit();
    // The other workstation's layout stands.
    EXPECT_EQ(count(QStringLiteral("SELECT MAX(FLD_WIDTH) FROM T_GRID WHERE USER_NAME = 'ALICE'")), 90);
    // Still one row, so the abandoned write neither removed the layout nor added a second one.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM T_GRID WHERE USER_NAME = 'ALICE'")), 1);
}
