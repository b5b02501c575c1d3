// What killed backups, exit backups and year builds left goes at the next
// start, in every folder the program writes such files to; what a live
// program is writing stays.
#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <unistd.h>
#include "DMTestUtil.h"
#include "core/UDM.h"
#include "core/UStartup.h"
#include "core/WorkingContext.h"
#include "platform/FileLock.h"
#include "platform/Format.h"
#include "support/DossierDb.h"
#include "support/TestEnv.h"

using namespace dmtest;

namespace {

// The id of a process that has ended.
qint64 deadPid() {
    QProcess p;
    p.start(QStringLiteral("true"), {});
    p.waitForFinished();
    return p.processId() > 0 ? p.processId() : 999999;
}

void writeFile(const QString& path) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(QByteArray(4096, 'x'));
}

} // namespace

TEST(KilledLeftovers, TheNextStartRemovesWhatKilledWritersLeftAndKeepsWhatLiveOnesWrite) {
    SavedWorkingContext guard;
    MsgBoxScript box;
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString data = root.path() + QStringLiteral("/data/");
    const QString settings = root.path() + QStringLiteral("/settings/");
    const QString backups = root.path() + QStringLiteral("/backups/");
    const QString monday = settings + DayNames[2] + QLatin1Char('/');
    for (const QString& f : {data, settings, backups, monday}) ASSERT_TRUE(QDir().mkpath(f));

    WorkingContext& wc = WC();
    wc.DossierCode = QStringLiteral("D21");
    wc.ExerciseYear = 2026;
    wc.ServerAddress.clear();
    wc.DossierDataDir = data;
    wc.DossierSettingsDir = settings;
    wc.DatabaseFileName = DossierDatabaseFileName(wc.DossierCode, 2026);
    wc.DatabaseName = data + wc.DatabaseFileName;
    wc.CurrentUserId = -1;
    ASSERT_TRUE(CopyTemplateDossier(wc.DatabaseName));
    RememberBackupFolder(backups);

    const QString dead = QString::number(deadPid());
    const QString live = QString::number(qint64(::getppid()));
    const QString nextYear = data + DossierDatabaseFileName(wc.DossierCode, 2027);
    const QString otherYear = data + DossierDatabaseFileName(wc.DossierCode, 2028);
    const QStringList gone = {
        backups + QStringLiteral("D21_NARDEX_2026_20261216.Fbk.partiel-") + dead, // a killed backup
        monday + QStringLiteral("D21_NARDEX_2026_3.fbk.partiel-") + dead, // a killed exit backup
        nextYear + QStringLiteral(".tmp"), // a killed build of the next year
    };
    const QStringList kept = {
        backups + QStringLiteral("D21_NARDEX_2026_20261217.Fbk.partiel-") + live, // another program's backup
        otherYear + QStringLiteral(".tmp"), // a year another program is building
        backups + QStringLiteral("D21_NARDEX_2026_20261216.Fbk"), // a backup
    };
    for (const QString& f : gone + kept) writeFile(f);
    FileLock building(otherYear + QStringLiteral(".lock"));
    ASSERT_EQ(building.TryLock(), FileLock::Result::Taken);

    {
        TDM dm;
        ASSERT_TRUE(wc.DbConnected) << dm.LastError.toStdString();
        dm.CloseDatabase();
    }
    for (const QString& f : gone) EXPECT_FALSE(QFileInfo::exists(f)) << f.toStdString();
    for (const QString& f : kept) EXPECT_TRUE(QFileInfo::exists(f)) << f.toStdString();
    EXPECT_TRUE(box.calls.empty()) << box.texts().join(QLatin1Char('|')).toStdString();
}
