#include "core/DossierLock.h"

#include <QFileInfo>
#include <QLockFile>
#include <map>
#include <memory>

namespace {

// The marks this process holds: one lock file per database file, released with
// its last holder.
struct Held {
    std::unique_ptr<QLockFile> lock;
    int holders = 0;
};
std::map<QString, Held>& heldMarks() {
    static std::map<QString, Held> marks;
    return marks;
}

QString keyOf(const QString& databaseFile) { return QFileInfo(databaseFile).absoluteFilePath(); }

} // namespace

QString DossierLock::LockFileOf(const QString& databaseFile) { return databaseFile + QStringLiteral(".verrou"); }

DossierLock::Result DossierLock::Acquire(const QString& databaseFile) {
    m_ownerPid = 0;
    const QString key = keyOf(databaseFile);
    if (!m_file.isEmpty() && keyOf(m_file) == key) return Result::Taken;
    auto& marks = heldMarks();
    auto it = marks.find(key);
    if (it == marks.end()) {
        auto lock = std::make_unique<QLockFile>(LockFileOf(key));
        // Only a mark whose program no longer runs is stale, however old.
        lock->setStaleLockTime(0);
        if (!lock->tryLock(0)) {
            if (lock->error() != QLockFile::LockFailedError) return Result::Unmarked;
            qint64 pid = 0;
            QString host, app;
            if (lock->getLockInfo(&pid, &host, &app)) m_ownerPid = pid;
            return Result::InUse;
        }
        it = marks.emplace(key, Held{std::move(lock), 0}).first;
    }
    ++it->second.holders;
    Release();
    m_file = key;
    return Result::Taken;
}

bool DossierLock::HeldElsewhere(const QString& databaseFile) {
    const QString key = keyOf(databaseFile);
    if (heldMarks().count(key)) return false;
    QLockFile probe(LockFileOf(key));
    probe.setStaleLockTime(0);
    if (probe.tryLock(0)) {
        probe.unlock();
        return false;
    }
    return probe.error() == QLockFile::LockFailedError;
}

void DossierLock::Release() {
    if (m_file.isEmpty()) return;
    auto& marks = heldMarks();
    auto it = marks.find(m_file);
    if (it != marks.end() && --it->second.holders <= 0) marks.erase(it);
    m_file.clear();
}
