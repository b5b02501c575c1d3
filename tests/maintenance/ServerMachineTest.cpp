// The server machine of a server installation runs the program too: its
// program folder (SERVER_INSTALL=1, an empty IP_ADR) works in the dossier
// through its own server while a workstation is attached, and backs it up,
// creates the next year, closes the year and restores there.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include "core/UDM.h"
#include "core/UExercice.h"
#include "core/UStartup.h"
#include "core/WorkingContext.h"
#include "fb/Connection.h"
#include "fb/Query.h"
#include "maintenance/UCloture.h"
#include "maintenance/USaveRestore.h"
#include "support/FbServer.h"
#include "support/TestEnv.h"

namespace {

void writeProgramIni(const QString& folder, const QStringList& lines) {
    ASSERT_TRUE(QDir().mkpath(folder));
    QFile f(folder + QStringLiteral("NARDEX.INI"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(lines.join(QStringLiteral("\r\n")).toUtf8() + "\r\n");
}

// The working context a program started from `folder` reads.
void startFrom(const QString& folder) {
    qputenv("NARDEX_HOME", folder.toUtf8());
    MsgBoxScript box;
    ASSERT_EQ(LoadWorkingContext(), StartupResult::Ok) << box.texts().join(QLatin1Char('|')).toStdString();
    WorkingContext& wc = WC();
    wc.IsSupervisor = true;
    wc.CurrentUserId = -1;
}

// Every row of `sql` as its values joined by "|", read after what the other
// attachments committed.
QStringList rowsOf(fb::Connection& c, const QString& sql) {
    if (c.InTransaction()) c.Commit();
    QStringList rows;
    {
        fb::Query q(c, sql);
        for (q.Open(); !q.Eof(); q.Next()) {
            QStringList values;
            for (int i = 0; i < q.FieldCount(); ++i) values << q.FieldByIndex(i).AsString();
            rows << values.join(QLatin1Char('|'));
        }
    }
    c.Commit();
    return rows;
}

} // namespace

TEST(ServerMachine, BacksUpCreatesTheNextYearClosesAndRestoresThroughItsOwnServer) {
    FbServer& server = FbServer::instance();
    ASSERT_TRUE(server.ok()) << "Serveur Firebird indisponible : " << server.error().toStdString();
    // The dossier's folder on the server machine: D01 under its data folder.
    const QString probe = server.copyDossier(QStringLiteral("server-machine-probe.fdb"));
    ASSERT_FALSE(probe.isEmpty());
    QFile::remove(probe);
    const QString dataRoot = QFileInfo(probe).absolutePath() + QStringLiteral("/server-machine/");
    ASSERT_TRUE(QDir().mkpath(dataRoot + QStringLiteral("D01")));
    const QString live = server.copyDossier(QStringLiteral("server-machine/D01/D01_NARDEX_2024.FDB"));
    ASSERT_FALSE(live.isEmpty());
    const QString next = dataRoot + QStringLiteral("D01/D01_NARDEX_2025.FDB");

    // Two program folders: the server machine's and a workstation's.
    QTemporaryDir root(QDir::tempPath() + QStringLiteral("/nardex-server-machine-XXXXXX"));
    ASSERT_TRUE(root.isValid());
    const QString serverFolder = root.path() + QStringLiteral("/serveur/");
    const QString stationFolder = root.path() + QStringLiteral("/poste2/");
    const QStringList install{QStringLiteral("[INSTALLATION]"), QStringLiteral("SERVER_INSTALL=1"),
                              QStringLiteral("LOCAL_SERVER=") + server.host(),
                              QStringLiteral("DB_USER=") + server.user(),
                              QStringLiteral("DB_PASSWORD=") + server.password()};
    const QStringList param{QStringLiteral("[PARAM]"), QStringLiteral("DB_WORKDIR=") + dataRoot,
                            QStringLiteral("CD_DOSSIER=D01"), QStringLiteral("EXER=2024")};
    writeProgramIni(serverFolder, install + param + QStringList{QStringLiteral("IP_ADR=")});
    writeProgramIni(stationFolder, install + param + QStringList{QStringLiteral("IP_ADR=") + server.host()});

    const QByteArray savedHome = qgetenv("NARDEX_HOME");
    const WorkingContext saved = WC();
    struct Restored {
        QByteArray home;
        WorkingContext wc;
        ~Restored() {
            SetDM(nullptr);
            qputenv("NARDEX_HOME", home);
            WC() = wc;
        }
    } restored{savedHome, saved};

    // The workstation works in the dossier through the server, and stays attached.
    startFrom(stationFolder);
    if (HasFatalFailure()) return;
    const QString stationYear = WC().DatabaseName;
    ASSERT_EQ(stationYear, server.connectionString(live));
    fb::Connection station;
    station.Open(stationYear, WC().DbUser, WC().DbPassword);
    station.ExecuteImmediate(
        QStringLiteral("INSERT INTO FCL (ID_CLIENT, NOM, OLDSOLDE) VALUES (41, 'CLIENT DU POSTE 2', 150)"));
    station.Commit();

    // The server machine opens the same dossier meanwhile, through its server.
    startFrom(serverFolder);
    if (HasFatalFailure()) return;
    EXPECT_TRUE(WC().ServerAddress.isEmpty());
    EXPECT_EQ(WC().DatabaseName, live);
    TDM dm(nullptr, true);
    ASSERT_TRUE(dm.NARDEX.IsOpen()) << dm.LastError.toStdString();
    dm.MenuLookup = [](const QString&) { return true; };
    SetDM(&dm);
    EXPECT_EQ(rowsOf(dm.NARDEX, QStringLiteral("SELECT NOM FROM FCL WHERE ID_CLIENT = 41")),
              QStringList{QStringLiteral("CLIENT DU POSTE 2")});

    // Backup, with the workstation attached.
    const QString backup = root.path() + QStringLiteral("/D01_NARDEX_2024.fbk");
    {
        MsgBoxScript box;
        TfrmSaveRestore frm;
        frm.ReportSuccess = false;
        ASSERT_TRUE(frm.BackupTo(backup)) << frm.LastFailure.toStdString();
        EXPECT_GT(QFileInfo(backup).size(), 0);
        EXPECT_TRUE(box.calls.empty()) << box.texts().join(QLatin1Char('|')).toStdString();
    }
    // What the workstation writes after the backup.
    station.ExecuteImmediate(QStringLiteral("INSERT INTO FCL (ID_CLIENT, NOM) VALUES (42, 'APRÈS LA SAUVEGARDE')"));
    station.Commit();

    // The next year, asked for with F8, made through the server.
    {
        MsgBoxScript box({}, mrYes);
        TfrmChangeYear frm;
        frm.UpDown1->SetPosition(2025);
        frm.btnOkClick();
        EXPECT_EQ(WC().ExerciseYear, 2025) << box.texts().join(QLatin1Char('|')).toStdString();
        ASSERT_TRUE(dm.NARDEX.IsOpen()) << box.texts().join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(QFileInfo::exists(next));
    }
    fb::Connection stationNext;
    stationNext.Open(server.connectionString(next), WC().DbUser, WC().DbPassword);
    EXPECT_EQ(rowsOf(stationNext, QStringLiteral("SELECT NOM, OLDSOLDE FROM FCL WHERE ID_CLIENT = 41")),
              QStringList{QStringLiteral("CLIENT DU POSTE 2|0")});

    // Back in 2024, the customers' step of the closing carries the balance.
    {
        MsgBoxScript box({}, mrYes);
        TfrmChangeYear frm;
        frm.UpDown1->SetPosition(2024);
        frm.btnOkClick();
        ASSERT_EQ(WC().ExerciseYear, 2024);
        ASSERT_TRUE(dm.NARDEX.IsOpen());
    }
    {
        MsgBoxScript box({}, mrYes);
        TfrmCloture frm;
        frm.FormShow();
        ASSERT_TRUE(frm.Connected()) << box.texts().join(QLatin1Char('|')).toStdString();
        frm.btnClientClick();
        EXPECT_EQ(frm.DoneSteps(), QStringList{QStringLiteral("CLIENTS")})
            << box.texts().join(QLatin1Char('|')).toStdString();
        frm.reject();
    }
    EXPECT_EQ(rowsOf(stationNext, QStringLiteral("SELECT OLDSOLDE FROM FCL WHERE ID_CLIENT = 41")),
              QStringList{QStringLiteral("150")});
    stationNext.Close();

    // The restore waits until the workstation has left, then puts the backup back.
    station.Close();
    {
        MsgBoxScript box({}, mrYes);
        TfrmSaveRestore frm;
        ASSERT_TRUE(frm.RestoreFrom(backup)) << frm.LastFailure.toStdString();
        ASSERT_TRUE(dm.NARDEX.IsOpen());
    }
    station.Open(stationYear, WC().DbUser, WC().DbPassword);
    EXPECT_EQ(rowsOf(station, QStringLiteral("SELECT ID_CLIENT FROM FCL WHERE ID_CLIENT IN (41, 42) ORDER BY 1")),
              QStringList{QStringLiteral("41")});
    station.Close();
    dm.CloseDatabase();
}
