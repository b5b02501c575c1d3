/*
 * Runs one test of this same program in its own mount namespace, and fills the small disk from
 * inside that child. The environment variable named by kSmallDisk links the two sides:
 * RunOnSmallDisk sets it to the mount point, and SmallDiskFolder reads it back in the child. Both
 * temporary folders are locals of RunOnSmallDisk, so they outlast the wait for the child.
 */
#include "support/SmallDisk.h"
#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStorageInfo>
#include <QTemporaryDir>

namespace {
const char kSmallDisk[] = "NARDEX_TEST_SMALL_DISK";
} // namespace

SmallDiskRun RunOnSmallDisk(const QString& childTest, const QString& size) {
    SmallDiskRun run;
    QTemporaryDir mount;
    // The engine's lock files of its own: in the namespace, the shared lock
    // folder of the system's account is no longer this user's.
    QTemporaryDir locks;
    if (!mount.isValid() || !locks.isValid()) {
        run.failure = QStringLiteral("no temporary folder");
        return run;
    }
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QLatin1String(kSmallDisk), mount.path());
    env.insert(QStringLiteral("FIREBIRD_LOCK"), locks.path());
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    // sh takes the mount path as $0 and the size as $1; shift drops the size, so exec replaces the
    // shell with this program and its filter.
    child.start(QStringLiteral("unshare"),
                {QStringLiteral("-Urm"), QStringLiteral("sh"), QStringLiteral("-c"),
                 QStringLiteral("mount -t tmpfs -o size=\"$1\" none \"$0\" && shift && exec \"$@\""), mount.path(),
                 size, QCoreApplication::applicationFilePath(), QStringLiteral("--gtest_filter=") + childTest});
    if (!child.waitForStarted()) {
        run.unavailable = true;
        run.failure = QStringLiteral("unshare cannot be started");
        return run;
    }
    if (!child.waitForFinished(180000)) {
        child.kill();
        child.waitForFinished();
        run.failure = QStringLiteral("the child did not end: ") + QString::fromLocal8Bit(child.readAll());
        return run;
    }
    const QString out = QString::fromLocal8Bit(child.readAll());
    if (child.exitCode() != 0 && out.contains(QStringLiteral("Operation not permitted"))) {
        run.unavailable = true;
        run.failure = out;
        return run;
    }
    // Exit code 0 is not enough: a skipped test also exits with 0, but then no single pass is
    // printed.
    if (child.exitCode() != 0 || !out.contains(QStringLiteral("[  PASSED  ] 1 test"))) run.failure = out;
    return run;
}

QString SmallDiskFolder() { return qEnvironmentVariable(kSmallDisk); }

bool FillDiskBut(const QString& folder, qint64 left) {
    QFile filler(folder + QStringLiteral("/filler"));
    if (!filler.open(QIODevice::Append)) return false;
    QStorageInfo disk(folder);
    // Block sizes run 65536, 8192, 1024; each is written while it still leaves `left` bytes, so
    // the smaller ones narrow the gap.
    for (qint64 block = 64 * 1024; block >= 512; block /= 8) {
        const QByteArray bytes(block, 'f');
        for (;;) {
            disk.refresh();
            if (disk.bytesAvailable() < left + block) break;
            if (filler.write(bytes) != bytes.size() || !filler.flush()) break;
        }
    }
    if (left == 0) {
        // The last bytes, one at a time, until the disk refuses.
        while (filler.write("f", 1) == 1 && filler.flush()) {}
    }
    return true;
}
