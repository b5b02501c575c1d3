#pragma once
// The mark that a program on this workstation works on a local year database:
// a lock file beside it (the database's name + ".verrou"), held while the data
// module works on the file. The embedded engine holds the file itself for one
// process only, and a second program that attached to it would wait on the
// engine's lock with no word; it looks at this mark first and says the dossier
// is open elsewhere instead. A program that ended without releasing it (killed)
// leaves a mark that no process holds any more (the system gives up the lock
// of a program that ends, however it ends), which the next one takes over.
//
// Several data modules of one process may hold the mark of one file together
// (tests, a second attachment): the file is released with the last of them.
// Databases reached through a server are shared by design and take no mark.
#include <QString>

class DossierLock {
public:
    enum class Result {
        Taken, // held now (or already held by this process)
        InUse, // another running program of this workstation holds it
        Unmarked // the mark cannot be written here (folder not writable...): the opening goes on without it
    };

    DossierLock() = default;
    ~DossierLock() { Release(); }
    DossierLock(const DossierLock&) = delete;
    DossierLock& operator=(const DossierLock&) = delete;

    // Holds the mark of `databaseFile` (a local path), giving up the mark of
    // another file this lock held, once the new one is taken. When another
    // program holds it, the one held before is kept.
    Result Acquire(const QString& databaseFile);
    // Gives the mark up (nothing when none is held).
    void Release();
    // The database file whose mark is held (empty when none).
    QString HeldFile() const { return m_file; }
    // Process id of the program that held the mark at the last InUse answer.
    qint64 OwnerPid() const { return m_ownerPid; }
    // True when the last Acquire took the mark for this process (no data
    // module of this process held it before).
    bool FreshlyTaken() const { return m_fresh; }

    // The lock file of a database file.
    static QString LockFileOf(const QString& databaseFile);
    // True when another running program of this workstation holds the mark of
    // `databaseFile` (this process's own marks do not count).
    static bool HeldElsewhere(const QString& databaseFile);

private:
    QString m_file;
    qint64 m_ownerPid = 0;
    bool m_fresh = false;
};
