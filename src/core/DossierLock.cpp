#include "core/DossierLock.h"

#include <QFileInfo>
#include "platform/FileLock.h"
#include <map>
#include <memory>

namespace {

// The marks this process holds: one lock file per database file, released with
// its last holder.
struct Held {
    std::unique_ptr<FileLock> lock;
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
    m_fresh = false;
    const QString key = keyOf(databaseFile);
    if (!m_file.isEmpty() && keyOf(m_file) == key) return Result::Taken;
    auto& marks = heldMarks();
    auto it = marks.find(key);
    if (it == marks.end()) {
        auto lock = std::make_unique<FileLock>(LockFileOf(key));
        // The system gives the lock up when its program ends, killed or not:
        // a mark that no running program holds is taken over, empty or not.
        switch (lock->TryLock()) {
        case FileLock::Result::Taken: break;
        case FileLock::Result::Failed: return Result::Unmarked;
        case FileLock::Result::Busy: m_ownerPid = FileLock::WrittenPid(LockFileOf(key)); return Result::InUse;
        }
        it = marks.emplace(key, Held{std::move(lock), 0}).first;
        m_fresh = true;
    }
    ++it->second.holders;
    Release();
    m_file = key;
    return Result::Taken;
}

bool DossierLock::HeldElsewhere(const QString& databaseFile) {
    const QString key = keyOf(databaseFile);
    if (heldMarks().count(key)) return false;
    return FileLock::IsHeld(LockFileOf(key));
}

void DossierLock::Release() {
    if (m_file.isEmpty()) return;
    auto& marks = heldMarks();
    auto it = marks.find(m_file);
    if (it != marks.end() && --it->second.holders <= 0) marks.erase(it);
    m_file.clear();
}
