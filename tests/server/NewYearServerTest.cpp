// On a server installation the year's file cannot be renamed from the
// workstation: a year whose build was cut off is told by its build marker and
// built again through the server, with a message.
#include <gtest/gtest.h>
#include "core/UDM.h"
#include "core/USchema.h"
#include "core/USession.h"
#include "core/WorkingContext.h"
#include "fb/Query.h"
#include "support/FbServer.h"
#include "support/TestEnv.h"
#include "support/SavedWorkingContext.h"
#include "support/SqlHelpers.h"
#include "support/StopPoint.h"
#include "support/Workstations.h"

namespace {

qint64 scalar(fb::Connection& c, const QString& sql) { return sqltest::scalar(c, sql, sqltest::Read::Fresh); }

const QString kCutOff = QStringLiteral(
    "La création de l'exercice 2026 avait été interrompue avant la fin.\rL'exercice va être créé à nouveau à "
    "partir de l'exercice précédent.");

// The working context of a workstation of a server installation on dossier D15.
void useServerYear(const QString& database, const QString& user, const QString& password) {
    WorkingContext& wc = WC();
    wc.OptServerInstall = true;
    wc.ServerAddress = QStringLiteral("127.0.0.1");
    wc.DbUser = user;
    wc.DbPassword = password;
    wc.DossierCode = QStringLiteral("D15");
    wc.ExerciseYear = 2026;
    wc.DatabaseName = database;
    wc.CurrentUserId = -1;
}

} // namespace

// Run by the kill test below as a workstation of its own: opens the year named
// by the environment, which rebuilds it, and is killed where NARDEX_TEST_STOP_AT
// says.
TEST(NewYearOnServerChild, OpensTheYearNamedByTheEnvironment) {
    const Workstation station;
    if (!station.isChild()) GTEST_SKIP() << "only as the server kill test's child process";
    useServerYear(station.db, station.user, station.password);
    WC().DossierCode = QStringLiteral("D16");
    MsgBoxScript box;
    TDM dm;
    EXPECT_TRUE(WC().DbConnected) << dm.LastError.toStdString();
}

TEST(NewYearOnServer, AYearWhoseBuildWasCutOffIsBuiltAgainThroughTheServer) {
    Workstations ws(QStringLiteral("D15_NARDEX_2025.FDB"));
    ASSERT_TRUE(ws.ok()) << ws.error().toStdString();
    FbServer& server = ws.server();
    const QString yearN = ws.path();
    const QString folder = ws.folder();
    const QString yearN1 = folder + QStringLiteral("D15_NARDEX_2026.FDB");

    SavedWorkingContext savedWc;
    useServerYear(server.connectionString(yearN1), server.user(), server.password());
    WorkingContext& wc = WC();
    wc.DossierDataDir = folder;
    {
        // Year N has a user and articles.
        fb::Connection c;
        c.Open(server.connectionString(yearN), wc.DbUser, wc.DbPassword);
        c.ExecuteImmediate(
            QStringLiteral("INSERT INTO T_USERS (ID_USER, USER_ID, ACCESS, NOM, PRENOM, TYPE_USER) "
                           "VALUES (1, 'MANAGER', 9, 'ADMIN', 'ADMIN', 0)"));
        c.ExecuteImmediate(QStringLiteral("INSERT INTO FART (ID_ART, DESIG, QT_ST) VALUES (7, 'EAU', 12)"));
        c.Commit();
        // Year N+1 was cut off after its schema, through the server.
        fb::Connection n1;
        n1.Create(wc.DatabaseName, wc.DbUser, wc.DbPassword);
        CreateDossierSchema(n1);
        n1.Close();
    }

    MsgBoxScript box;
    {
        TDM dm;
        ASSERT_TRUE(wc.DbConnected) << dm.LastError.toStdString();
        EXPECT_TRUE(dm.NewDatabaseThisStart);
        EXPECT_EQ(box.texts(),
                  QStringList{QStringLiteral("La création de l'exercice 2026 avait été interrompue avant "
                                             "la fin.\rL'exercice va être créé à nouveau à partir de "
                                             "l'exercice précédent.")});
        fb::Connection& c = dm.NARDEX;
        EXPECT_EQ(scalar(c, QStringLiteral("SELECT COUNT(*) FROM T_YEAR_BUILD WHERE BUILD_STATE = 1")), 1);
        EXPECT_EQ(scalar(c, QStringLiteral("SELECT COUNT(*) FROM T_YEAR_BUILD WHERE BUILD_STATE = 0")), 0);
        EXPECT_EQ(scalar(c, QStringLiteral("SELECT COUNT(*) FROM T_USERS")), 1);
        EXPECT_EQ(scalar(c, QStringLiteral("SELECT QT_ST FROM FART WHERE ID_ART = 7")), 0);
        EXPECT_EQ(scalar(c, QStringLiteral("SELECT COUNT(*) FROM FWIL")), 48);
        dm.CloseDatabase();
        // The next start opens it as it is.
        ASSERT_TRUE(dm.OpenDatabase()) << dm.LastError.toStdString();
        EXPECT_FALSE(dm.NewDatabaseThisStart);
        EXPECT_EQ(box.calls.size(), 1u);
        dm.CloseDatabase();
    }
    savedWc.restore();
}

// A workstation killed at one stop point of the year's build on the server;
// each stop point is a case and a process of its own
// (NARDEX_ONE_PER_CASE_server), so that no process builds the year five times.
class NewYearOnServerKill : public ::testing::TestWithParam<const char*> {};

TEST_P(NewYearOnServerKill, AWorkstationKilledWhileRebuildingAYearLeavesItToBeBuiltAgain) {
    const char* point = GetParam();
    Workstations ws(QStringLiteral("D16_NARDEX_2025.FDB"));
    ASSERT_TRUE(ws.ok()) << ws.error().toStdString();
    FbServer& server = ws.server();
    const QString yearN = ws.path();
    const QString yearN1 = server.connectionString(ws.folder() + QStringLiteral("D16_NARDEX_2026.FDB"));
    SavedWorkingContext savedWc;
    useServerYear(yearN1, server.user(), server.password());
    WC().DossierCode = QStringLiteral("D16");
    {
        fb::Connection c;
        c.Open(server.connectionString(yearN), server.user(), server.password());
        c.ExecuteImmediate(
            QStringLiteral("INSERT INTO T_USERS (ID_USER, USER_ID, ACCESS, NOM, PRENOM, TYPE_USER) "
                           "VALUES (1, 'MANAGER', 9, 'ADMIN', 'ADMIN', 0)"));
        c.ExecuteImmediate(
            QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= 2000) DO BEGIN "
                           "INSERT INTO FART (ID_ART, DESIG, QT_ST) VALUES (:I, 'ART ' || :I, 5); "
                           "I = I + 1; END END"));
        c.Commit();
        // Cut off after its schema.
        fb::Connection n1;
        n1.Create(yearN1, server.user(), server.password());
        CreateDossierSchema(n1);
        n1.Close();
    }

    const QString failure =
        KillChildAtStopPoint(QStringLiteral("NewYearOnServerChild.OpensTheYearNamedByTheEnvironment"),
                             QLatin1String(point), ws.childEnvironment(yearN1));
    ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();
    {
        // What the killed build left says it is not complete.
        fb::Connection c;
        c.Open(yearN1, server.user(), server.password());
        EXPECT_EQ(scalar(c, QStringLiteral("SELECT COUNT(*) FROM T_YEAR_BUILD WHERE BUILD_STATE = 0")), 1);
        c.Close();
    }

    MsgBoxScript box;
    {
        TDM dm;
        ASSERT_TRUE(WC().DbConnected) << dm.LastError.toStdString();
        EXPECT_EQ(box.texts(), QStringList{kCutOff});
        fb::Connection& c = dm.NARDEX;
        EXPECT_EQ(scalar(c, QStringLiteral("SELECT COUNT(*) FROM T_YEAR_BUILD WHERE BUILD_STATE = 1")), 1);
        EXPECT_EQ(scalar(c, QStringLiteral("SELECT COUNT(*) FROM FART")), 2000);
        EXPECT_EQ(scalar(c, QStringLiteral("SELECT COUNT(*) FROM FART WHERE QT_ST <> 0")), 0);
        EXPECT_EQ(scalar(c, QStringLiteral("SELECT COUNT(*) FROM T_USERS")), 1);
        EXPECT_EQ(scalar(c, QStringLiteral("SELECT COUNT(*) FROM RDB$TRIGGERS WHERE RDB$TRIGGER_INACTIVE = 1")), 0);
        dm.CloseDatabase();
    }
    // Year N is as it was.
    {
        fb::Connection c;
        c.Open(server.connectionString(yearN), server.user(), server.password());
        EXPECT_EQ(scalar(c, QStringLiteral("SELECT COUNT(*) FROM FART WHERE QT_ST = 5")), 2000);
        EXPECT_EQ(scalar(c, QStringLiteral("SELECT COUNT(*) FROM T_USERS")), 1);
    }
    savedWc.restore();
}

INSTANTIATE_TEST_SUITE_P(Points, NewYearOnServerKill, ::testing::Values("upgraded", "copying", "copied", "activated"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

// A server's year that holds documents, whose build mark says interrupted
// (a mark put back by hand, a tool, an old copy), is never dropped: the
// workstation that opens it asks what to do and names what it holds.
TEST(NewYearOnServer, AYearWithDocumentsAndACutOffMarkIsAQuestionNeverADrop) {
    Workstations ws(QStringLiteral("D17_NARDEX_2026.FDB"));
    ASSERT_TRUE(ws.ok()) << ws.error().toStdString();
    FbServer& server = ws.server();
    SavedWorkingContext savedWc;
    useServerYear(server.connectionString(ws.path()), server.user(), server.password());
    WC().DossierCode = QStringLiteral("D17");
    WC().DossierDataDir = ws.folder();
    ws.exec(QStringLiteral("INSERT INTO FCL (ID_CLIENT, NOM) VALUES (1, 'CLIENT FIDELE')"));
    ws.exec(
        QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= 300) DO BEGIN "
                       "INSERT INTO FENT (ID_FACT, NOFACT, ID_CLIENT, MP, AVOIR, DFACT) "
                       "VALUES (:I, LPAD(:I, 6, '0'), 1, 0, 1, DATE '2026-12-14' - 300 + :I); "
                       "I = I + 1; END END"));
    ws.exec(
        QStringLiteral("INSERT INTO FVCR (ID_VCR, ID_CLIENT, DATE_VCR, MONTANT) "
                       "VALUES (1, 1, DATE '2026-12-10', 500)"));
    ws.exec(QStringLiteral("UPDATE T_YEAR_BUILD SET BUILD_STATE = 0"));
    const QString question = QStringLiteral(
        "La base de données de l'exercice 2026 porte la marque d'une création interrompue, mais elle contient 301 "
        "pièce(s), la dernière du 14/12/2026 :\r");
    {
        MsgBoxScript box({mrNo});
        TDM dm;
        EXPECT_FALSE(WC().DbConnected);
        ASSERT_EQ(box.calls.size(), 1u) << box.texts().join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(box.calls[0].text.startsWith(question + WC().DatabaseName)) << box.calls[0].text.toStdString();
        EXPECT_TRUE(dm.LastError.contains(QStringLiteral("Rien n'a été modifié"))) << dm.LastError.toStdString();
    }
    EXPECT_EQ(ws.scalar(QStringLiteral("SELECT COUNT(*) FROM FENT")), 300);
    EXPECT_EQ(ws.scalar(QStringLiteral("SELECT COUNT(*) FROM T_YEAR_BUILD WHERE BUILD_STATE = 0")), 1);
    {
        MsgBoxScript box({mrYes});
        TDM dm;
        ASSERT_TRUE(WC().DbConnected) << dm.LastError.toStdString();
        EXPECT_FALSE(dm.NewDatabaseThisStart);
        EXPECT_EQ(box.calls.size(), 1u);
        EXPECT_EQ(scalar(dm.NARDEX, QStringLiteral("SELECT COUNT(*) FROM FENT")), 300);
        EXPECT_EQ(scalar(dm.NARDEX, QStringLiteral("SELECT COUNT(*) FROM FVCR")), 1);
        EXPECT_EQ(scalar(dm.NARDEX, QStringLiteral("SELECT COUNT(*) FROM T_YEAR_BUILD WHERE BUILD_STATE = 0")), 0);
        dm.CloseDatabase();
    }
    savedWc.restore();
}

// A cut-off year without documents is dropped and built again as before; when
// another workstation still has it open, the drop cannot be made and the user
// reads why, in words about the year.
TEST(NewYearOnServer, ACutOffYearOpenOnAnotherWorkstationIsSaidSo) {
    Workstations ws(QStringLiteral("D18_NARDEX_2026.FDB"));
    ASSERT_TRUE(ws.ok()) << ws.error().toStdString();
    FbServer& server = ws.server();
    SavedWorkingContext savedWc;
    useServerYear(server.connectionString(ws.path()), server.user(), server.password());
    WC().DossierCode = QStringLiteral("D18");
    ws.exec(QStringLiteral("UPDATE T_YEAR_BUILD SET BUILD_STATE = 0")); // ws.conn() stays attached
    MsgBoxScript box;
    TDM dm;
    EXPECT_FALSE(WC().DbConnected);
    EXPECT_EQ(box.texts(), QStringList{kCutOff});
    EXPECT_TRUE(dm.LastError.startsWith(QStringLiteral(
        "La création de l'exercice 2026 avait été interrompue avant la fin, et sa base inachevée n'a pas pu être "
        "créée à nouveau : elle est ouverte sur un autre poste.")))
        << dm.LastError.toStdString();
    EXPECT_EQ(ws.scalar(QStringLiteral("SELECT COUNT(*) FROM T_YEAR_BUILD WHERE BUILD_STATE = 0")), 1);
    savedWc.restore();
}
