// A disk that fills up during a backup, a year's creation or an exchange
// export: the user reads
// a French sentence naming the folder, and everything is as it was. The disk
// is a small tmpfs mounted in a user and mount namespace of the test's own
// (`unshare -Urm`), so no root is needed; the case runs in that child.
#include <QCoreApplication>
#include <QProcess>
#include <QStorageInfo>
#include "MaintenanceFixture.h"
#include "core/UStartup.h"
#include "maintenance/UExpToNardex.h"
#include "maintenance/USaveRestore.h"
#include "support/TestEnv.h"

using namespace mtest;

namespace {

const char* const kSmallDisk = "NARDEX_TEST_SMALL_DISK";

// Fills the disk of `folder` but for about `left` bytes.
void fillBut(const QString& folder, qint64 left) {
    QFile filler(folder + QStringLiteral("/filler"));
    ASSERT_TRUE(filler.open(QIODevice::WriteOnly));
    const QByteArray block(64 * 1024, 'f');
    QStorageInfo disk(folder);
    while (true) {
        disk.refresh();
        if (disk.bytesAvailable() <= left + block.size()) break;
        ASSERT_EQ(filler.write(block), block.size());
        filler.flush();
    }
}

class FullDiskChild : public MaintenanceTest {};

} // namespace

TEST(FullDisk, ABackupAndAYearCreationOnAFullDiskSaySoAndChangeNothing) {
    QTemporaryDir mount;
    ASSERT_TRUE(mount.isValid());
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QLatin1String(kSmallDisk), mount.path());
    // The engine's lock files of its own: in the namespace, the shared lock
    // folder of the system's account is no longer this user's.
    QTemporaryDir locks;
    ASSERT_TRUE(locks.isValid());
    env.insert(QStringLiteral("FIREBIRD_LOCK"), locks.path());
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QStringLiteral("unshare"),
                {QStringLiteral("-Urm"), QStringLiteral("sh"), QStringLiteral("-c"),
                 QStringLiteral("mount -t tmpfs -o size=6m none \"$0\" && exec \"$@\""), mount.path(),
                 QCoreApplication::applicationFilePath(), QStringLiteral("--gtest_filter=FullDiskChild.*")});
    ASSERT_TRUE(child.waitForStarted()) << "unshare cannot be started";
    ASSERT_TRUE(child.waitForFinished(180000));
    const QString out = QString::fromLocal8Bit(child.readAll());
    if (child.exitCode() != 0 && out.contains(QStringLiteral("Operation not permitted")))
        GTEST_SKIP() << "no user namespace here: " << out.toStdString();
    EXPECT_EQ(child.exitCode(), 0) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("[  PASSED  ] 1 test"))) << out.toStdString();
}

TEST_F(FullDiskChild, OnASmallDisk) {
    const QString small = qEnvironmentVariable(kSmallDisk);
    if (small.isEmpty()) GTEST_SKIP() << "run by FullDisk in a namespace of its own";
    ASSERT_TRUE(QStorageInfo(small).bytesTotal() < 16 * 1024 * 1024) << "not the small disk";

    // An earlier backup of the same name stays as it was.
    const QString backup = small + QStringLiteral("/b.fbk");
    {
        QFile f(backup);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("an earlier backup");
    }
    fillBut(small, 48 * 1024);
    {
        MsgBoxScript box;
        TfrmSaveRestore frm;
        frm.ReportSuccess = false;
        EXPECT_FALSE(frm.BackupTo(backup));
        EXPECT_TRUE(frm.LastFailure.startsWith(
            QStringLiteral("La sauvegarde a échoué !\rLe disque de destination est plein. La "
                           "sauvegarde n'a pas pu être écrite dans le dossier ") +
            small + QLatin1Char('.')))
            << frm.LastFailure.toStdString();
        EXPECT_FALSE(frm.LastFailure.contains(QStringLiteral("gbak"))) << frm.LastFailure.toStdString();
        ASSERT_EQ(box.texts().size(), 1);
        EXPECT_EQ(box.texts()[0], frm.LastFailure);
    }
    EXPECT_EQ(fileBytes(backup), QByteArray("an earlier backup"));
    EXPECT_EQ(QDir(small).entryList(QDir::Files), (QStringList{QStringLiteral("b.fbk"), QStringLiteral("filler")}));

    // The next year built on that disk.
    const QString year = small + QLatin1Char('/') + DossierDatabaseFileName(WC().DossierCode, 2027);
    dm->CloseDatabase();
    EXPECT_FALSE(dm->CreateYearDatabase(year));
    EXPECT_EQ(dm->LastError,
              QStringLiteral("Le disque est plein : l'exercice 2027 n'a pas pu être créé dans le dossier ") + small +
                  QStringLiteral(".\rRien n'a été changé ; libérez de la place sur ce disque, puis recommencez."));
    EXPECT_EQ(QDir(small).entryList(QDir::Files), (QStringList{QStringLiteral("b.fbk"), QStringLiteral("filler")}));
    ASSERT_TRUE(dm->OpenDatabase()) << dm->LastError.toStdString();

    // The exchange file, on a disk with no room at all.
    exec(QStringLiteral("UPDATE FART SET TO_EXPORT = 1"));
    {
        QFile filler(small + QStringLiteral("/filler"));
        ASSERT_TRUE(filler.open(QIODevice::Append));
        const QByteArray block(4096, 'f');
        while (filler.write(block) == block.size() && filler.flush()) {}
    }
    const QString exchange = small + QStringLiteral("/Envoi.ndx");
    try {
        exch::WriteExchangeFile(dm->NARDEX, QStringLiteral("A"), {}, exchange, false);
        ADD_FAILURE() << "written on a full disk";
    } catch (const std::exception& e) {
        EXPECT_EQ(QString::fromUtf8(e.what()), QStringLiteral("le disque est plein dans le dossier ") + small);
    }
    EXPECT_EQ(QDir(small).entryList(QDir::Files), (QStringList{QStringLiteral("b.fbk"), QStringLiteral("filler")}));
}
