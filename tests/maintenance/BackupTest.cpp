// The backup window: gbak's backup of the open database, its file name, a
// failure never passed off as success, a good older backup never lost, the
// password kept out of the command line and the log.
#include <QDateTime>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QStatusBar>
#include <QStringList>
#include <QThread>
#include <unistd.h>
#include "MaintenanceFixture.h"
#include "maintenance/Register.h"
#include "maintenance/USaveRestore.h"
#include "core/MenuRegistry.h"

using namespace mtest;

namespace {

// Drives the backup window on a temporary dossier, either with the real gbak or with a shell
// script that installFakeGbak puts in its place. MsgBoxScript and ModalScript answer the dialogs
// and record them, so a test can run a click to its end and then compare messages, files and
// database state. Backups go in through btnSaveClick, with its checks and folder choice, or
// straight through BackupTo with a full path. The dossier's connection is closed while gbak runs,
// so tests look at dm->NARDEX again afterwards.
TEST(BackupFileNameTest, DossierYearDateAndUnitOnTwoDigits) {
    const QDate day(2025, 3, 5);
    struct Case {
        // The unit counts as a signed byte: 3 is padded to _03 and 127 is the highest that gives a
        // suffix. 255 reads as -1 and, like 0, leaves the name without one.
        int unit;
        const char* expected;
    } cases[] = {
        {3, "D01_NARDEX_2024_20250305_03.Fbk"},    {12, "D01_NARDEX_2024_20250305_12.Fbk"},
        {127, "D01_NARDEX_2024_20250305_127.Fbk"}, {255, "D01_NARDEX_2024_20250305.Fbk"},
        {0, "D01_NARDEX_2024_20250305.Fbk"},       {200, "D01_NARDEX_2024_20250305.Fbk"}, // -56 as a signed byte
    };
    for (const Case& c : cases)
        EXPECT_EQ(BackupFileName(QStringLiteral("D01"), 2024, day, c.unit), QString::fromLatin1(c.expected))
            << "unit " << c.unit;
    // Another dossier code and the last day of a year; unit 1 is padded to 01.
    EXPECT_EQ(BackupFileName(QStringLiteral("A7"), 2031, QDate(2031, 12, 31), 1), "A7_NARDEX_2031_20311231_01.Fbk");
}

TEST_F(MaintenanceTest, WindowModesShowTheirCaptionAndButton) {
    // The handlers looked up below exist only once the menu has been registered.
    RegisterMaintenanceMenu();
    ASSERT_TRUE(RegisteredMenuHandler(QStringLiteral("mnSaveRestore")));
    ASSERT_TRUE(RegisteredMenuHandler(QStringLiteral("Restaurer1")));
    ASSERT_TRUE(RegisteredExitBackup());
    struct Seen {
        // Values are copied out while the dialog is open, because the handler that made it has
        // returned by the time they are checked.
        QString title;
        bool save, restore;
        QString saveHint, restoreHint, closeHint;
    };
    std::vector<Seen> seen;
    ModalScript modal;
    // Runs in place of the user for each dialog shown. A dialog of another class adds nothing to
    // seen, so the size check below fails instead of the test passing on the wrong window.
    auto look = [&](QDialog* d) {
        auto* f = qobject_cast<TfrmSaveRestore*>(d);
        // isHidden tells whether the button itself was hidden, whatever the state of its parent
        // window, which isVisible would mix in.
        if (f)
            seen.push_back({f->windowTitle(), !f->btnSave->isHidden(), !f->btnRestore->isHidden(),
                            f->btnSave->toolTip(), f->btnRestore->toolTip(), f->btnClose->toolTip()});
        return int(QDialog::Rejected);
    };
    // One step for each of the two openings, taken in order: the backup first, then the restore.
    modal.push(look);
    modal.push(look);
    RegisteredMenuHandler(QStringLiteral("mnSaveRestore"))(nullptr);
    RegisteredMenuHandler(QStringLiteral("Restaurer1"))(nullptr);
    // Must stop the test here, since seen[0] and seen[1] are read without any other check.
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].title, "Sauvegarde");
    EXPECT_TRUE(seen[0].save);
    EXPECT_FALSE(seen[0].restore);
    EXPECT_EQ(seen[1].title, "Restauration");
    EXPECT_FALSE(seen[1].save);
    EXPECT_TRUE(seen[1].restore);
    EXPECT_EQ(seen[0].saveHint, "Préparer la sauvegarde");
    EXPECT_EQ(seen[0].restoreHint, "Préparer la restauration");
    EXPECT_EQ(seen[0].closeHint, "Fermer cet écran");
}

TEST_F(MaintenanceTest, BackupThroughTheWindowWritesTheNamedFileAndReopensTheDatabase) {
    // Unit 3 is what puts _03 at the end of the file name expected below.
    WC().UnitId = 3;
    const QString folder = root.path() + QStringLiteral("/backups");
    ASSERT_TRUE(QDir().mkpath(folder));
    MsgBoxScript box;
    ModalScript modal({chooseFolder(folder)});
    TfrmSaveRestore frm;
    frm.SetMode(TfrmSaveRestore::Mode::Save);
    // Starts as true so that the check after the run also fails if GbakStarted is never emitted.
    bool connectedDuringRun = true;
    // Looks at the connection at the moment gbak starts; both the real connection and the
    // DbConnected flag must already be down.
    QObject::connect(&frm, &TfrmSaveRestore::GbakStarted,
                     [&](qint64) { connectedDuringRun = dm->NARDEX.IsOpen() || WC().DbConnected; });
    clickButton(&frm, QStringLiteral("btnSave"));
    const QString expected = folder + QLatin1Char('/') + BackupFileName(QStringLiteral("D01"), 2024, SessionToday(), 3);
    EXPECT_TRUE(expected.endsWith(QStringLiteral("_03.Fbk")));
    ASSERT_TRUE(QFileInfo(expected).isFile()) << box.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_GT(QFileInfo(expected).size(), 0);
    // Masks the group and other read bits and expects none of them to remain, as the backup holds
    // the whole dossier.
    EXPECT_EQ(QFileInfo(expected).permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup),
              QFileDevice::Permissions());
    // Beside it, its digest in the companion file a restore checks.
    EXPECT_EQ(
        QDir(folder).entryList(QDir::Files),
        (QStringList{QFileInfo(expected).fileName(), QFileInfo(expected).fileName() + QStringLiteral(".sha256")}));
    // The companion has the layout of sha256sum: the digest in lower-case hex, two spaces, the
    // bare file name without its folder, and a newline.
    EXPECT_EQ(QString::fromUtf8(fileBytes(BackupDigestFile(expected))),
              QString::fromLatin1(QCryptographicHash::hash(fileBytes(expected), QCryptographicHash::Sha256).toHex()) +
                  QStringLiteral("  ") + QFileInfo(expected).fileName() + QLatin1Char('\n'));
    EXPECT_EQ(QFileInfo(BackupDigestFile(expected)).permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup),
              QFileDevice::Permissions());
    EXPECT_FALSE(connectedDuringRun);
    EXPECT_TRUE(dm->NARDEX.IsOpen());
    EXPECT_TRUE(WC().DbConnected);
    // The success message is the only one; the file name it gives is the full path, after a
    // carriage return.
    ASSERT_EQ(box.calls.size(), 1u);
    EXPECT_EQ(box.calls[0].text, QStringLiteral("Sauvegarde terminée :\r") + expected);
    EXPECT_TRUE(frm.btnSave->isEnabled());
    EXPECT_TRUE(frm.btnClose->isEnabled());
    EXPECT_TRUE(frm.pBar->isHidden());
    // A query on the reopened connection shows that it really works and still reaches the
    // dossier's data, beyond the IsOpen flag.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM FCL WHERE ID_CLIENT = 5")), 1);
}

TEST_F(MaintenanceTest, SecondBackupTheSameDayReplacesTheFirstOnlyWhenItSucceeds) {
    const QString folder = root.path() + QStringLiteral("/backups");
    ASSERT_TRUE(QDir().mkpath(folder));
    // Unit 255 gives a name without suffix. Both runs of the day share this name, which is what
    // makes the second replace the first.
    const QString file = folder + QLatin1Char('/') + BackupFileName(QStringLiteral("D01"), 2024, SessionToday(), 255);
    MsgBoxScript box;
    TfrmSaveRestore frm;
    ASSERT_TRUE(frm.BackupTo(file));
    const QByteArray first = fileBytes(file);
    ASSERT_FALSE(first.isEmpty());

    // A good second run replaces it.
    for (int i = 0; i < 300; ++i)
        exec(QStringLiteral("INSERT INTO FCL (ID_CLIENT, NOM) VALUES (%1, 'CLIENT %1')").arg(100 + i));
    ASSERT_TRUE(frm.BackupTo(file));
    const QByteArray second = fileBytes(file);
    EXPECT_NE(second, first);
    EXPECT_GT(second.size(), first.size());
    const QByteArray secondDigest = fileBytes(BackupDigestFile(file));
    // The companion has to change together with the backup; a digest left from the first run would
    // not match the second file.
    EXPECT_TRUE(secondDigest.startsWith(QCryptographicHash::hash(second, QCryptographicHash::Sha256).toHex() + "  "));

    // Runs that fail leave it as it was: gbak's error with a partial file, a
    // success code with an empty or missing file, gbak killed.
    struct Case {
        const char* name;
        // Body of the fake gbak. The loop over its arguments leaves the last one in $last, the
        // file gbak was asked to write, and kill -9 $$ makes the shell end by a signal instead of
        // an exit code.
        const char* script;
        // A fragment looked for anywhere in the message, not the whole text.
        const char* expectedLine;
    } cases[] = {
        {"disk full",
         "for a; do last=$a; done\nprintf 'PARTIAL' > \"$last\"\n"
         "echo 'gbak: ERROR:No space left on device'\necho 'gbak:Exiting before completion due to "
         "errors'\nexit 1",
         "Le disque de destination est plein. La sauvegarde n'a pas pu être écrite dans le dossier"},
        {"empty file", "for a; do last=$a; done\n: > \"$last\"\nexit 0", "vide ou absent"},
        {"no file", "exit 0", "vide ou absent"},
        {"killed", "echo 'gbak: working'\nkill -9 $$", "arrêté anormalement"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        installFakeGbak(QString::fromUtf8(c.script));
        // Drops the previous case's messages, so that the count of one below speaks of this run
        // alone.
        box.calls.clear();
        EXPECT_FALSE(frm.BackupTo(file));
        // Backup and digest must both be byte for byte those of the last good run, so the pair
        // still matches.
        EXPECT_EQ(fileBytes(file), second);
        EXPECT_EQ(fileBytes(BackupDigestFile(file)), secondDigest);
        // Exactly two files in the folder: no partial or temporary file from the failed run stays
        // behind.
        EXPECT_EQ(QDir(folder).entryList(QDir::Files),
                  (QStringList{QFileInfo(file).fileName(), QFileInfo(BackupDigestFile(file)).fileName()}));
        ASSERT_EQ(box.calls.size(), 1u);
        EXPECT_EQ(box.calls[0].type, mtError);
        EXPECT_TRUE(box.calls[0].text.startsWith(QStringLiteral("La sauvegarde a échoué !\r")));
        EXPECT_TRUE(box.calls[0].text.contains(QString::fromUtf8(c.expectedLine))) << box.calls[0].text.toStdString();
        // LastFailure carries the same text as the box, for callers that need the reason after
        // BackupTo has returned false.
        EXPECT_EQ(frm.LastFailure, box.calls[0].text);
        EXPECT_TRUE(dm->NARDEX.IsOpen());
    }
}

// A folder that is not there, a path through a plain file, a folder closed
// to the user: the message names the folder and says why, in French, and
// nothing is written.
TEST_F(MaintenanceTest, BackupIntoAFolderThatCannotBeWrittenSaysWhy) {
    // Table digests taken first, to show at the end that the failed runs changed nothing in the
    // dossier either.
    const auto before = digests();
    // A plain file used as if it were a folder: the path exists, yet the message must be the one
    // for a missing folder.
    const QString blocker = root.path() + QStringLiteral("/not-a-folder");
    ASSERT_TRUE(writeFile(blocker, "x"));
    const QString closed = root.path() + QStringLiteral("/closed");
    ASSERT_TRUE(QDir().mkpath(closed));
    // Read and enter but not write, so that the refusal can only come from the missing write
    // permission.
    QFile::setPermissions(closed, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    const QString kept =
        QStringLiteral("\rAucune sauvegarde n'a été faite ; choisissez un autre dossier, puis recommencez.");
    const struct {
        QString folder, reason;
    } cases[] = {
        {root.path() + QStringLiteral("/absent"),
         QStringLiteral("Le dossier de destination %1/absent n'existe pas.").arg(root.path())},
        {blocker, QStringLiteral("Le dossier de destination %1 n'existe pas.").arg(blocker)},
        {closed,
         QStringLiteral("Le dossier de destination %1 n'est pas accessible en écriture à l'utilisateur de "
                        "ce poste.")
             .arg(closed)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder.toStdString());
        if (::geteuid() == 0 && c.folder == closed) continue; // root writes anywhere
        const QString file = c.folder + QStringLiteral("/D01_NARDEX_2024_20250305.Fbk");
        MsgBoxScript box;
        TfrmSaveRestore frm;
        EXPECT_FALSE(frm.BackupTo(file));
        // The whole text is compared: the heading, the reason for this folder, then the advice, in
        // a single message box.
        EXPECT_EQ(box.texts(), QStringList{QStringLiteral("La sauvegarde a échoué !\r") + c.reason + kept});
        EXPECT_FALSE(QFileInfo::exists(file));
        ASSERT_TRUE(dm->NARDEX.IsOpen());
    }
    QFile::setPermissions(closed, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_SAME_TABLES(before, digests());
}

TEST_F(MaintenanceTest, PasswordReachesGbakThroughItsEnvironmentOnly) {
    WC().DbPassword = QStringLiteral("Zx9-secret-Pw");
    // A gbak that stays a moment before becoming the real one, so that its
    // process can be looked at.
    installFakeGbak(QStringLiteral("sleep 0.3\nexec ") + QStandardPaths::findExecutable(QStringLiteral("gbak")) +
                    QStringLiteral(" \"$@\""));
    QByteArray cmdline, environ;
    const QString file = root.path() + QStringLiteral("/b.Fbk");
    MsgBoxScript box;
    TfrmSaveRestore frm;
    // At most 20 tries of 10 ms, about 200 ms, which stays within the script's 0.3 s sleep.
    QObject::connect(&frm, &TfrmSaveRestore::GbakStarted, [&](qint64 pid) {
        // Read while the child is still the waiting shell (just after the start
        // it may still be between fork and exec).
        for (int i = 0; i < 20 && cmdline.isEmpty(); ++i) {
            // Linux shows a process's arguments and environment here, each entry ended by a NUL
            // byte.
            cmdline = fileBytes(QStringLiteral("/proc/%1/cmdline").arg(pid));
            environ = fileBytes(QStringLiteral("/proc/%1/environ").arg(pid));
            if (cmdline.isEmpty()) QThread::msleep(10);
        }
    });
    ASSERT_TRUE(frm.BackupTo(file)) << frm.LastFailure.toStdString();
    // An empty read would let the check that the password is absent pass without having looked at
    // anything.
    ASSERT_FALSE(cmdline.isEmpty());
    EXPECT_TRUE(cmdline.contains("-b"));
    EXPECT_TRUE(cmdline.contains(WC().DatabaseName.toUtf8()));
    EXPECT_FALSE(cmdline.contains("Zx9-secret-Pw"));
    // Splitting on NUL compares whole entries, so the variable's name and its full value must both
    // match.
    EXPECT_TRUE(environ.split('\0').contains("ISC_PASSWORD=Zx9-secret-Pw"));
    EXPECT_TRUE(environ.split('\0').contains("ISC_USER=SYSDBA"));
    // Nothing the run leaves behind holds it.
    const QString log = TfrmSaveRestore::LogFilePath();
    ASSERT_TRUE(QFileInfo(log).isFile());
    // Qt reports the owner's rights under Owner and, for the current user, again under User. Both
    // are masked out, and any bit left over belongs to the group or others, or is an execute
    // right.
    EXPECT_EQ(QFileInfo(log).permissions() &
                  ~(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser),
              QFileDevice::Permissions());
    // Hidden files are included, so a dot file left by the run is searched as well; the backup
    // itself lies in one of these folders.
    for (const QString& dir : {WC().TempDir, WC().AppDir, root.path()})
        for (const QFileInfo& fi : QDir(dir).entryInfoList(QDir::Files | QDir::Hidden))
            EXPECT_FALSE(fileBytes(fi.absoluteFilePath()).contains("Zx9-secret-Pw")) << fi.fileName().toStdString();
    for (const MsgBoxCall& c : box.calls) EXPECT_FALSE(c.text.contains(QStringLiteral("Zx9-secret-Pw")));
}

TEST_F(MaintenanceTest, TheLogKeepsTheLastRunsOnly) {
    // Prints one line per run, to be counted in the log, and writes a non-empty file, since an
    // empty one would count as a failure.
    installFakeGbak(QStringLiteral("for a; do last=$a; done\necho \"run $$\"\nprintf 'DATA' > \"$last\"\nexit 0"));
    MsgBoxScript box;
    TfrmSaveRestore frm;
    // Without this each successful run would show a message; the empty box at the end confirms
    // that none did.
    frm.ReportSuccess = false;
    const QString file = root.path() + QStringLiteral("/b.Fbk");
    // Five runs more than the log keeps, so the five oldest have to drop out.
    for (int i = 0; i < TfrmSaveRestore::kLogRuns + 5; ++i) ASSERT_TRUE(frm.BackupTo(file));
    const QString log = QString::fromUtf8(fileBytes(TfrmSaveRestore::LogFilePath()));
    // Headers and output lines are counted apart: equal counts show that old runs leave the log
    // whole, not a header without its output.
    EXPECT_EQ(log.count(QStringLiteral("==== ")), TfrmSaveRestore::kLogRuns);
    EXPECT_EQ(log.count(QStringLiteral("\nrun ")), TfrmSaveRestore::kLogRuns);
    EXPECT_TRUE(log.contains(QStringLiteral("Code de sortie : 0")));
    EXPECT_TRUE(box.calls.empty());
}

TEST_F(MaintenanceTest, ServerWorkstationsAreRefusedBothOperations) {
    // A server address marks this post as a workstation, and both operations are then refused.
    WC().ServerAddress = QStringLiteral("192.168.1.10");
    MsgBoxScript box;
    ModalScript modal;
    TfrmSaveRestore frm;
    frm.btnSaveClick();
    frm.btnRestoreClick();
    EXPECT_EQ(box.texts(),
              (QStringList{QStringLiteral("La sauvegarde de la base de données ne se fait que sur le "
                                          "serveur !"),
                           QStringLiteral("La restauration de la base de données ne se fait que sur le "
                                          "serveur !")}));
    // No dialog was shown and no log was written, so the refusal comes before the folder is asked
    // for and before gbak is started.
    EXPECT_TRUE(modal.shown.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(TfrmSaveRestore::LogFilePath()));
}

TEST_F(MaintenanceTest, BackupWithoutTheRightIsDenied) {
    // The rights table counts only for a user who is not a supervisor, here number 4, whose row
    // below leaves writing refused for this menu entry.
    WC().IsSupervisor = false;
    WC().CurrentUserId = 4;
    exec(
        QStringLiteral("INSERT INTO T_SECUR (ID_USER, OBJECT_NAME, TYPE_ACCES, TV_LEVEL, NB_CHILD, OBJECT_TYPE) "
                       "VALUES (4, 'MNSAVERESTORE', 1, 0, 0, 0)"));
    MsgBoxScript box;
    ModalScript modal;
    TfrmSaveRestore frm;
    frm.btnSaveClick();
    EXPECT_EQ(box.texts(), QStringList{QStringLiteral("Alerte de sécurité : Ecriture non autorisée !")});
    EXPECT_TRUE(modal.shown.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(TfrmSaveRestore::LogFilePath()));
}

TEST_F(MaintenanceTest, WithoutGbakTheBackupSaysSoAndWritesNothing) {
    // The temporary folder holds no gbak. PATH must change before the window is built, as
    // GbakPresent is already read right after construction.
    qputenv("PATH", root.path().toLocal8Bit());
    const QString folder = root.path() + QStringLiteral("/backups");
    ASSERT_TRUE(QDir().mkpath(folder));
    MsgBoxScript box;
    ModalScript modal({chooseFolder(folder)});
    TfrmSaveRestore frm;
    EXPECT_FALSE(frm.GbakPresent);
    frm.btnSaveClick();
    ASSERT_EQ(box.calls.size(), 1u);
    // Only the fragment naming gbak is checked, and the folder must stay empty.
    EXPECT_TRUE(box.calls[0].text.contains(QStringLiteral("gbak est introuvable")));
    EXPECT_TRUE(QDir(folder).entryList(QDir::Files).isEmpty());
    EXPECT_TRUE(dm->NARDEX.IsOpen());
}

} // namespace
