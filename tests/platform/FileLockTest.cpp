// Locks on mark files that the system releases with their process, and the
// one writer of private files, under the loosest umask.
#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <stdexcept>
#include <sys/stat.h>

#include "platform/FileLock.h"
#include "platform/IniFile.h"
#include "platform/SafeFiles.h"
#include "support/StopPoint.h"

namespace {

const char kChildLock[] = "NARDEX_TEST_FILE_LOCK";

int modeOf(const QString& file) {
    struct stat st {};
    if (::stat(QFile::encodeName(file).constData(), &st) != 0) return -1;
    return int(st.st_mode & 0777);
}

// The umask 000 for the test's span: what the writers create must not
// depend on it.
struct LooseUmask {
    mode_t before = ::umask(0);
    ~LooseUmask() { ::umask(before); }
};

} // namespace

// Run by the kill test below as a process of its own: holds the lock named by
// the environment until it is killed.
TEST(FileLockChild, HoldsTheLockNamedByTheEnvironment) {
    const QString file = qEnvironmentVariable(kChildLock);
    if (file.isEmpty()) GTEST_SKIP() << "only as the lock test's child process";
    FileLock lock(file);
    ASSERT_EQ(lock.TryLock(), FileLock::Result::Taken);
    StopPoint("test-lock-held");
}

// A program killed just after it made its mark file, or while it held the
// lock, leaves nothing that keeps the next one waiting; a live holder is
// waited for no longer than asked, and is named by its process id.
TEST(FileLock, AMarkThatNoLiveProcessHoldsIsTakenAtOnce) {
    QTemporaryDir dir;
    const QString file = dir.path() + QStringLiteral("/D01_NARDEX_2026.FDB.lock");
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QLatin1String(kChildLock), file);

    for (const char* point : {"lock-file-created:lock", "test-lock-held"}) {
        SCOPED_TRACE(point);
        const QString failure = KillChildAtStopPoint(QStringLiteral("FileLockChild.HoldsTheLockNamedByTheEnvironment"),
                                                     QLatin1String(point), env);
        ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();
        ASSERT_TRUE(QFileInfo::exists(file)); // the mark the killed program left
        QElapsedTimer t;
        t.start();
        FileLock lock(file);
        EXPECT_EQ(lock.Lock(5000), FileLock::Result::Taken);
        EXPECT_LT(t.elapsed(), 1000);
        EXPECT_EQ(FileLock::WrittenPid(file), QCoreApplication::applicationPid());
        lock.Unlock();
        EXPECT_FALSE(QFileInfo::exists(file)); // given up with its mark file
    }

    // A live holder (another lock, even of this process): Busy after the wait
    // asked for, and taken once it is given up.
    FileLock holder(file);
    ASSERT_EQ(holder.TryLock(), FileLock::Result::Taken);
    EXPECT_TRUE(FileLock::IsHeld(file));
    EXPECT_FALSE(FileLock::RemoveWhenUnheld(file));
    FileLock waiter(file);
    QElapsedTimer t;
    t.start();
    EXPECT_EQ(waiter.Lock(300), FileLock::Result::Busy);
    EXPECT_GE(t.elapsed(), 300);
    EXPECT_LT(t.elapsed(), 3000);
    EXPECT_EQ(modeOf(file), 0600);
    holder.Unlock();
    EXPECT_FALSE(FileLock::IsHeld(file));
    EXPECT_EQ(waiter.TryLock(), FileLock::Result::Taken);
    waiter.Unlock();

    // A mark left by a killed program is removed once nobody holds it.
    {
        QFile left(file);
        ASSERT_TRUE(left.open(QIODevice::WriteOnly));
    }
    EXPECT_TRUE(FileLock::RemoveWhenUnheld(file));
    EXPECT_FALSE(QFileInfo::exists(file));

    // A folder where no mark can be made.
    FileLock nowhere(dir.path() + QStringLiteral("/absent/x.lock"));
    EXPECT_EQ(nowhere.TryLock(), FileLock::Result::Failed);
}

// Every file written through the one writer of private files is its owner's
// only whatever the umask, replaces the old one only when complete, and a
// writer that fails leaves the old file and no partial behind.
TEST(PrivateFiles, AreTheirOwnersOnlyUnderAnyUmaskAndWholeOrNotAtAll) {
    QTemporaryDir dir;
    LooseUmask loose;
    const QString file = dir.path() + QStringLiteral("/export.txt");
    ASSERT_TRUE(WritePrivateFile(file, QByteArray("premier")));
    EXPECT_EQ(modeOf(file), 0600);

    // A writer that opens the partial again (as libxlsxwriter and QPdfWriter
    // do) keeps its mode.
    ASSERT_TRUE(WritePrivateFile(file, [](const QString& partial) {
        EXPECT_EQ(modeOf(partial), 0600);
        QFile out(partial);
        return out.open(QIODevice::WriteOnly | QIODevice::Truncate) && out.write("second") == 6;
    }));
    EXPECT_EQ(modeOf(file), 0600);

    // An existing file readable by all is replaced by a private one.
    const QString shared = dir.path() + QStringLiteral("/shared.txt");
    {
        QFile f(shared);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old");
    }
    ASSERT_EQ(modeOf(shared), 0666);
    ASSERT_TRUE(WritePrivateFile(shared, QByteArray("new")));
    EXPECT_EQ(modeOf(shared), 0600);

    // Failures: the file keeps what it held, nothing else is left.
    EXPECT_FALSE(WritePrivateFile(file, [](const QString&) { return false; }));
    EXPECT_THROW(WritePrivateFile(file, [](const QString&) -> bool { throw std::runtime_error("coupure"); }),
                 std::runtime_error);
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), QByteArray("second"));
    }
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files),
              (QStringList{QStringLiteral("export.txt"), QStringLiteral("shared.txt")}));

    // INI files, the dossier's settings, go through it too.
    const QString ini = dir.path() + QStringLiteral("/D01/Nardex.ini");
    ASSERT_TRUE(IniFile(ini).WriteString(QStringLiteral("Param"), QStringLiteral("EXER"), QStringLiteral("2026")));
    EXPECT_EQ(modeOf(ini), 0600);

    // What a killed writer left (a process that no longer runs) goes at the
    // next write of the same file; a running program's partial stays.
    const QString dead = file + QStringLiteral(".partiel-999999999");
    const QString running = file + QStringLiteral(".partiel-1");
    for (const QString& f : {dead, running}) {
        QFile left(f);
        ASSERT_TRUE(left.open(QIODevice::WriteOnly));
    }
    ASSERT_TRUE(WritePrivateFile(file, QByteArray("troisième")));
    EXPECT_FALSE(QFileInfo::exists(dead));
    EXPECT_TRUE(QFileInfo::exists(running));
}
