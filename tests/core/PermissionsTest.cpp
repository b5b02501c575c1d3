// What the program creates on disk is closed to other users whatever the umask
// it was started with: folders 0700, files 0600, the year databases included.
#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <sys/stat.h>

#include "DMTestUtil.h"
#include "core/UDM.h"
#include "core/UStartup.h"
#include "core/WorkingContext.h"
#include "support/TestEnv.h"

using namespace dmtest;

namespace {

int modeOf(const QString& path) {
    struct stat st {};
    if (lstat(QFile::encodeName(path).constData(), &st) != 0) return -1;
    return int(st.st_mode & 07777);
}

// Puts the process's umask back when the test ends.
struct UmaskGuard {
    mode_t saved;
    explicit UmaskGuard(mode_t m) : saved(umask(m)) {}
    ~UmaskGuard() { umask(saved); }
};

} // namespace

TEST(Permissions, WithUmask000NothingTheProgramCreatesIsOpenToOthers) {
    SavedWorkingContext guard;
    UmaskGuard mask(0);
    MsgBoxScript box;
    QDir(testHome() + QStringLiteral("D21")).removeRecursively();
    QDir(testHome() + QStringLiteral("Temp")).removeRecursively();
    QFile::remove(testHome() + QStringLiteral("firebird.conf"));
    QFile::remove(testHome() + QStringLiteral("NARDEX.INI"));
    {
        QFile ini(testHome() + QStringLiteral("NARDEX.INI"));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write("[PARAM]\r\nCD_DOSSIER=D21\r\nNOM_DOSSIER=Dossier 21\r\nEXER=2026\r\n");
    }
    ASSERT_EQ(LoadWorkingContext(), StartupResult::Ok);
    EXPECT_EQ(modeOf(testHome() + QStringLiteral("Temp")), 0700);
    EXPECT_EQ(modeOf(WC().DossierSettingsDir), 0700);
    EXPECT_EQ(modeOf(testHome() + QStringLiteral("firebird.conf")), 0600);
    EXPECT_EQ(modeOf(testHome() + QStringLiteral("NARDEX.INI")), 0600);

    // The year's database in a data folder of several levels still to make.
    WorkingContext& wc = WC();
    wc.DossierDataDir = testHome() + QStringLiteral("data/deep/D21/");
    wc.DatabaseName = wc.DossierDataDir + DossierDatabaseFileName(QStringLiteral("D21"), 2026);
    {
        TDM dm;
        ASSERT_TRUE(wc.DbConnected) << dm.LastError.toStdString();
        dm.CloseDatabase();
    }
    EXPECT_EQ(modeOf(testHome() + QStringLiteral("data")), 0700);
    EXPECT_EQ(modeOf(testHome() + QStringLiteral("data/deep")), 0700);
    EXPECT_EQ(modeOf(wc.DossierDataDir), 0700);
    EXPECT_EQ(modeOf(wc.DatabaseName), 0600);

    // A file the program writes later under this umask is private too.
    const QString later = wc.TempDir + QStringLiteral("/export.txt");
    {
        QFile f(later);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    EXPECT_EQ(modeOf(later) & 077, 0);
    EXPECT_TRUE(box.calls.empty());
}

TEST(Permissions, MakePrivateDirLeavesExistingFoldersAlone) {
    UmaskGuard mask(0);
    const QString base = testHome() + QStringLiteral("shared-parent");
    QDir(base).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(base));
    QFile::setPermissions(base,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                              QFileDevice::ReadGroup | QFileDevice::ExeGroup);
    ASSERT_TRUE(MakePrivateDir(base + QStringLiteral("/a/b")));
    EXPECT_EQ(modeOf(base), 0750);
    EXPECT_EQ(modeOf(base + QStringLiteral("/a")), 0700);
    EXPECT_EQ(modeOf(base + QStringLiteral("/a/b")), 0700);
    // A file in the way is no folder.
    QFile f(base + QStringLiteral("/file"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    EXPECT_FALSE(MakePrivateDir(base + QStringLiteral("/file/sub")));
}
