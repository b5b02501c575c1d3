// Files that hold the dossier's data are their owner's only whatever the
// umask the program was started with: the exchange file, the central export's
// archive, a backup and its companion, the year database a restore writes.
#include <sys/stat.h>
#include "MaintenanceFixture.h"
#include "maintenance/UExpToNardex.h"
#include "maintenance/UExport_To_Central.h"
#include "maintenance/USaveRestore.h"
#include "support/TestEnv.h"

using namespace mtest;

namespace {

// The process's umask set to `mask` while it lives.
class UmaskScope {
public:
    explicit UmaskScope(mode_t mask) : m_old(::umask(mask)) {}
    ~UmaskScope() { ::umask(m_old); }

private:
    mode_t m_old;
};

int modeOf(const QString& file) {
    struct stat st {};
    return ::stat(QFile::encodeName(file).constData(), &st) == 0 ? int(st.st_mode & 0777) : -1;
}

} // namespace

TEST_F(MaintenanceTest, DataFilesAreWrittenForTheirOwnerOnlyWhateverTheUmask) {
    exec(QStringLiteral("UPDATE FART SET TO_EXPORT = 1"));
    const QString folder = root.path() + QStringLiteral("/out");
    ASSERT_TRUE(QDir().mkpath(folder));
    UmaskScope open(0);

    // The exchange file, written anew and then appended to.
    const QString ndx = folder + QStringLiteral("/Envoi.ndx");
    ASSERT_EQ(exch::WriteExchangeFile(dm->NARDEX, QStringLiteral("A"), {}, ndx, false), 1);
    EXPECT_EQ(modeOf(ndx), 0600);
    QFile::setPermissions(ndx, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther);
    ASSERT_EQ(exch::WriteExchangeFile(dm->NARDEX, QStringLiteral("A"), {}, ndx, true), 1);
    EXPECT_EQ(modeOf(ndx), 0600);

    // The central export's archive.
    {
        MsgBoxScript box;
        TfrmExport_To_Central frm;
        ASSERT_TRUE(frm.ExportTo(folder)) << box.texts().join(QLatin1Char('|')).toStdString();
    }
    const QStringList archives = QDir(folder).entryList({QStringLiteral("*.zip")}, QDir::Files);
    ASSERT_EQ(archives.size(), 1);
    EXPECT_EQ(modeOf(folder + QLatin1Char('/') + archives[0]), 0600);

    // A backup and its companion.
    {
        MsgBoxScript box;
        TfrmSaveRestore frm;
        frm.ReportSuccess = false;
        const QString backup = folder + QStringLiteral("/b.fbk");
        ASSERT_TRUE(frm.BackupTo(backup)) << frm.LastFailure.toStdString();
        EXPECT_EQ(modeOf(backup), 0600);
        EXPECT_EQ(modeOf(BackupDigestFile(backup)), 0600);

        // Restored, the year's database is its owner's only too.
        MsgBoxScript answers({mrYes});
        TfrmSaveRestore again;
        ASSERT_TRUE(again.RestoreFrom(backup)) << again.LastFailure.toStdString();
        EXPECT_EQ(modeOf(WC().DatabaseName), 0600);
    }
}
