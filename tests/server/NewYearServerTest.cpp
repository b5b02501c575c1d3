// On a server installation the year's file cannot be renamed from the
// workstation: a year whose build was cut off is told by its build marker and
// built again through the server, with a message.
#include <QFileInfo>
#include <gtest/gtest.h>
#include "core/UDM.h"
#include "core/USchema.h"
#include "core/USession.h"
#include "core/WorkingContext.h"
#include "fb/Query.h"
#include "support/FbServer.h"
#include "support/TestEnv.h"

namespace {

qint64 scalar(fb::Connection& c, const QString& sql) {
    fb::Query q(c, sql);
    q.Open();
    const qint64 v = q.Eof() ? -1 : q.FieldByIndex(0).AsInteger();
    c.Commit();
    return v;
}

} // namespace

TEST(NewYearOnServer, AYearWhoseBuildWasCutOffIsBuiltAgainThroughTheServer) {
    FbServer& server = FbServer::instance();
    ASSERT_TRUE(server.ok()) << "Serveur Firebird indisponible : " << server.error().toStdString();
    const QString yearN = server.copyDossier(QStringLiteral("D15_NARDEX_2025.FDB"));
    ASSERT_FALSE(yearN.isEmpty());
    const QString folder = QFileInfo(yearN).absolutePath() + QLatin1Char('/');
    const QString yearN1 = folder + QStringLiteral("D15_NARDEX_2026.FDB");

    const WorkingContext saved = WC();
    WorkingContext& wc = WC();
    wc.OptServerInstall = true;
    wc.ServerAddress = QStringLiteral("127.0.0.1");
    wc.DbUser = server.user();
    wc.DbPassword = server.password();
    wc.DossierCode = QStringLiteral("D15");
    wc.ExerciseYear = 2026;
    wc.DossierDataDir = folder;
    wc.DatabaseName = server.connectionString(yearN1);
    wc.CurrentUserId = -1;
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
    WC() = saved;
}
