#include "platform/FileLock.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/SafeFiles.h"

namespace {

QByteArray lockPathOf(const QString& path) { return QFile::encodeName(path); }

// The stop point just after a mark file is made, before its lock is asked
// for: "lock-file-created:<suffix>" ("lock", "verrou"...).
void stopAfterCreation(const QString& file) {
    const QByteArray point = "lock-file-created:" + QFileInfo(file).suffix().toLatin1();
    StopPoint(point.constData());
}

// True when the open `fd` is still the file that `path` names.
bool stillNamed(int fd, const QByteArray& path) {
    struct stat held {
    }, named{};
    if (::fstat(fd, &held) != 0 || ::lstat(path.constData(), &named) != 0) return false;
    return held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

} // namespace

FileLock::Result FileLock::TryLock() {
    if (m_fd >= 0) return Result::Taken;
    const QByteArray path = lockPathOf(m_file);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0) return Result::Failed;
        stopAfterCreation(m_file);
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int err = errno;
            ::close(fd);
            return err == EWOULDBLOCK ? Result::Busy : Result::Failed;
        }
        // The holder before may have removed the name between our open and
        // our lock: that file is no mark any more.
        if (!stillNamed(fd, path)) {
            ::close(fd);
            continue;
        }
        // Who holds it, for the messages of the others.
        const QByteArray pid = QByteArray::number(QCoreApplication::applicationPid()) + '\n';
        if (::ftruncate(fd, 0) == 0) {
            ssize_t written = ::pwrite(fd, pid.constData(), size_t(pid.size()), 0);
            Q_UNUSED(written);
        }
        ::fchmod(fd, 0600);
        m_fd = fd;
        return Result::Taken;
    }
    return Result::Failed;
}

FileLock::Result FileLock::Lock(int timeoutMs, void (*waiting)()) {
    QElapsedTimer t;
    t.start();
    for (;;) {
        const Result r = TryLock();
        if (r != Result::Busy || t.elapsed() >= timeoutMs) return r;
        if (waiting) waiting();
        QThread::msleep(50);
    }
}

void FileLock::Unlock() {
    if (m_fd < 0) return;
    const QByteArray path = lockPathOf(m_file);
    // Removed while held, and only when the name is still ours.
    if (stillNamed(m_fd, path)) ::unlink(path.constData());
    ::close(m_fd);
    m_fd = -1;
}

qint64 FileLock::WrittenPid(const QString& file) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) return 0;
    bool ok = false;
    const qint64 pid = f.readLine(32).trimmed().toLongLong(&ok);
    return ok && pid > 0 ? pid : 0;
}

bool FileLock::IsHeld(const QString& file) {
    const int fd = ::open(lockPathOf(file).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return false;
    const bool held = ::flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    return held;
}

bool FileLock::RemoveWhenUnheld(const QString& file) {
    const QByteArray path = lockPathOf(file);
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return false;
    bool removed = false;
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && stillNamed(fd, path)) removed = ::unlink(path.constData()) == 0;
    ::close(fd);
    return removed;
}
