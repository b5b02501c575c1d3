// A backup or a restore killed between any two of its file operations: the
// next start opens the old database or the restored one, never none, and
// every backup file stands beside its own digest.
#include <QProcessEnvironment>
#include <sys/stat.h>
#include "MaintenanceFixture.h"
#include "core/UStartup.h"
#include "maintenance/USaveRestore.h"
#include "platform/IniFile.h"
#include "support/StopPoint.h"
#include "support/TestEnv.h"

using namespace mtest;

namespace {

const char kKillRoot[] = "NARDEX_TEST_KILL_ROOT";
const char kKillDo[] = "NARDEX_TEST_KILL_DO";
const char kKillFile[] = "NARDEX_TEST_KILL_FILE";


struct stat statOf(const QString& file) {
    struct stat st {};
    if (::stat(QFile::encodeName(file).constData(), &st) != 0) st.st_ino = 0;
    return st;
}

class BackupRestoreKill : public MaintenanceTest {
protected:
    // Runs the child that backs up into or restores from `file`, killed at
    // `point`; the parent's connection is closed meanwhile.
    void killAt(const char* what, const QString& file, const QString& point) {
        SetDM(nullptr);
        dm.reset();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QLatin1String(kKillRoot), root.path());
        env.insert(QLatin1String(kKillDo), QLatin1String(what));
        env.insert(QLatin1String(kKillFile), file);
        const QString failure =
            KillChildAtStopPoint(QStringLiteral("BackupRestoreKillChild.RunsWhatTheEnvironmentSays"), point, env);
        ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();
    }
    // The next start: the data module opens the year without a word.
    void start() {
        MsgBoxScript box;
        dm = std::make_unique<TDM>(nullptr, true);
        ASSERT_TRUE(dm->NARDEX.IsOpen()) << dm->LastError.toStdString();
        EXPECT_FALSE(dm->NewDatabaseThisStart);
        EXPECT_TRUE(box.calls.empty()) << box.texts().join(QLatin1Char('|')).toStdString();
        SetDM(dm.get());
    }
    static QStringList digestLines(const QString& backup) {
        QStringList out;
        QFile f(BackupDigestFile(backup));
        if (!f.open(QIODevice::ReadOnly)) return out;
        for (const QString& l : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n')))
            if (!l.trimmed().isEmpty()) out << l.trimmed().left(64);
        return out;
    }
};

} // namespace

// Run by the kill tests as a process of their own.
TEST(BackupRestoreKillChild, RunsWhatTheEnvironmentSays) {
    const QString root = qEnvironmentVariable(kKillRoot);
    if (root.isEmpty()) GTEST_SKIP() << "only as the kill tests' child process";
    UseMaintenanceFolder(root);
    MsgBoxScript box({}, mrYes);
    TDM dm;
    ASSERT_TRUE(dm.NARDEX.IsOpen()) << dm.LastError.toStdString();
    dm.MenuLookup = [](const QString&) { return true; };
    TfrmSaveRestore frm;
    frm.ReportSuccess = false;
    if (qEnvironmentVariable(kKillDo) == QLatin1String("backup"))
        EXPECT_TRUE(frm.BackupTo(qEnvironmentVariable(kKillFile))) << frm.LastFailure.toStdString();
    else
        EXPECT_TRUE(frm.RestoreFrom(qEnvironmentVariable(kKillFile))) << frm.LastFailure.toStdString();
}

TEST_F(BackupRestoreKill, ARestoreKilledAtAnyStepLeavesTheOldOrTheRestoredDatabase) {
    const QString backup = root.path() + QStringLiteral("/good.fbk");
    {
        MsgBoxScript box;
        TfrmSaveRestore frm;
        frm.ReportSuccess = false;
        ASSERT_TRUE(frm.BackupTo(backup)) << frm.LastFailure.toStdString();
    }
    const auto restored = digests();
    exec(QStringLiteral("INSERT INTO FFR (ID_FOUR, NOM) VALUES (8, 'APRES LA SAUVEGARDE')"));
    const auto old = digests();
    ASSERT_NE(old, restored);

    for (const char* point : {"restore-checked", "restore-kept", "restore-replaced"}) {
        SCOPED_TRACE(point);
        // Under the loosest umask: the restored copy is its owner's only.
        const mode_t umaskBefore = ::umask(0);
        killAt("restore", backup, QLatin1String(point));
        ::umask(umaskBefore);
        if (HasFatalFailure()) return;
        const QString live = WC().DatabaseName;
        const QString fresh = live + QStringLiteral(".restauration");
        const bool replaced0 = QLatin1String(point) == QLatin1String("restore-replaced");
        EXPECT_EQ(QFileInfo(fresh).isFile(), !replaced0);
        if (!replaced0) {
            EXPECT_EQ(statOf(fresh).st_mode & 0777, 0600u);
        }
        ASSERT_TRUE(QFileInfo(live).isFile());
        const bool replaced = QLatin1String(point) == QLatin1String("restore-replaced");
        // From the moment the old file has its dated name, it holds the old
        // data (read while nothing else has the database open).
        const QStringList kept =
            QDir(WC().DossierDataDir)
                .entryList({WC().DatabaseFileName + QStringLiteral(".avant-restauration-*")}, QDir::Files, QDir::Time);
        if (QLatin1String(point) != QLatin1String("restore-checked")) {
            ASSERT_FALSE(kept.isEmpty());
            fb::Connection c;
            c.Open(WC().DossierDataDir + kept.first(), WC().DbUser, WC().DbPassword);
            EXPECT_SAME_TABLES(old, tableDigests(c));
            c.Close();
        }
        start();
        if (HasFatalFailure()) return;
        EXPECT_SAME_TABLES(replaced ? restored : old, digests());
        // What the cut-off restore left is gone: its copy, and a kept name
        // that is only a second name of the live file (it would change as
        // the user works).
        EXPECT_FALSE(QFileInfo::exists(fresh));
        const struct stat liveStat = statOf(live);
        for (const QString& k :
             QDir(WC().DossierDataDir)
                 .entryList({WC().DatabaseFileName + QStringLiteral(".avant-restauration-*")}, QDir::Files)) {
            const struct stat keptStat = statOf(WC().DossierDataDir + k);
            EXPECT_FALSE(keptStat.st_dev == liveStat.st_dev && keptStat.st_ino == liveStat.st_ino) << k.toStdString();
        }
    }
}

TEST_F(BackupRestoreKill, ABackupKilledAtAnyStepLeavesEachBackupBesideItsOwnDigest) {
    // This morning's backup of the same name, with its digest.
    const QString backup = root.path() + QStringLiteral("/D01_NARDEX_2024_20240506.Fbk");
    {
        MsgBoxScript box;
        TfrmSaveRestore frm;
        frm.ReportSuccess = false;
        ASSERT_TRUE(frm.BackupTo(backup)) << frm.LastFailure.toStdString();
    }
    const QString morning = FileSha256(backup);
    exec(QStringLiteral("INSERT INTO FFR (ID_FOUR, NOM) VALUES (9, 'L APRES-MIDI')"));
    const auto afternoon = digests();

    for (const char* point :
         {"backup-written", "backup-companion-widened", "backup-renamed", "backup-companion-written"}) {
        SCOPED_TRACE(point);
        killAt("backup", backup, QLatin1String(point));
        if (HasFatalFailure()) return;
        start();
        if (HasFatalFailure()) return;
        // The backup of that name is there, and its digest accepts it.
        ASSERT_TRUE(QFileInfo(backup).isFile());
        const QString now = FileSha256(backup);
        EXPECT_TRUE(digestLines(backup).contains(now)) << digestLines(backup).join(QLatin1Char(' ')).toStdString();
        const bool renamed = QLatin1String(point) == QLatin1String("backup-renamed") ||
            QLatin1String(point) == QLatin1String("backup-companion-written");
        if (!renamed) {
            EXPECT_EQ(now, morning);
        }

        // A restore of it is accepted without a word about its digest, and
        // gives back what it holds.
        MsgBoxScript box({}, mrYes);
        TfrmSaveRestore frm;
        ASSERT_TRUE(frm.RestoreFrom(backup)) << frm.LastFailure.toStdString();
        for (const QString& t : box.texts()) EXPECT_FALSE(t.contains(QStringLiteral("empreinte"))) << t.toStdString();
        if (renamed) {
            EXPECT_SAME_TABLES(afternoon, digests());
        }
        // The afternoon's data back in the live database for the next point.
        exec(QStringLiteral("UPDATE OR INSERT INTO FFR (ID_FOUR, NOM) VALUES (9, 'L APRES-MIDI') MATCHING (ID_FOUR)"));
    }
    // What the killed backups left beside it goes with the next backup there.
    {
        MsgBoxScript box;
        TfrmSaveRestore frm;
        frm.ReportSuccess = false;
        ASSERT_TRUE(frm.BackupTo(backup)) << frm.LastFailure.toStdString();
    }
    const QStringList left =
        QDir(root.path())
            .entryList({QStringLiteral("*.tmp"), QStringLiteral("*.partiel*"), QStringLiteral("*.sha256.*")},
                       QDir::Files);
    EXPECT_TRUE(left.isEmpty()) << left.join(QLatin1Char(' ')).toStdString();
}

// A backup killed in a folder no backup was remembered in yet, and gbak's
// listing as a killed program left it in the temporary folder: the next start
// leaves nothing of them, and forgets the folder once it is clear.
TEST_F(BackupRestoreKill, WhatAKilledBackupLeftGoesAtTheNextStartWhereverItWasWritten) {
    const QString elsewhere = root.path() + QStringLiteral("/cle-usb");
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    ASSERT_NE(StoredBackupFolder(), elsewhere);
    killAt("backup", elsewhere + QStringLiteral("/sauve.fbk"), QStringLiteral("backup-written"));
    if (HasFatalFailure()) return;
    const QStringList killed = QDir(elsewhere).entryList(QDir::Files);
    ASSERT_EQ(killed.size(), 1);
    EXPECT_TRUE(killed[0].startsWith(QStringLiteral("sauve.fbk.partiel-"))) << killed[0].toStdString();
    const QString listing = WC().TempDir + QStringLiteral("IBGBAK.TXT.partiel-%1").arg(EndedProcessId());
    {
        QFile f(listing);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("==== gbak");
    }

    start();
    if (HasFatalFailure()) return;
    EXPECT_EQ(QDir(elsewhere).entryList(QDir::Files), QStringList());
    EXPECT_FALSE(QFileInfo::exists(listing));
    EXPECT_EQ(IniFile(DossierIniFile()).ReadString(QStringLiteral("SAUVEGARDE"), QStringLiteral("EN_COURS")),
              QString());
}
