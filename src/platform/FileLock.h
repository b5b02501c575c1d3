#pragma once
// A lock on a mark file that the system gives up when the process ends,
// however it ends: an advisory lock (flock) held on the open file. A mark
// file that no live process holds (left by a killed program, empty or not)
// is simply taken over; its contents (the holder's process id) are only for
// the messages.
//
// The mark file is removed when the lock is given up, while still held, and
// a taker that finds the name gone or given to another file after its lock
// was granted starts again: two programs never hold two files of one name.
// Two locks of one file in one process exclude each other too.
#include <QString>

class FileLock {
public:
    enum class Result {
        Taken, // held now
        Busy, // another holder has it
        Failed // the mark file cannot be made here (folder not writable...)
    };

    explicit FileLock(const QString& file) : m_file(file) {}
    ~FileLock() { Unlock(); }
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    // Takes the lock at once, or says why not.
    Result TryLock();
    // Waits at most `timeoutMs` for the lock (Busy when it did not come), the
    // `waiting` callback called between attempts (to keep a window alive).
    Result Lock(int timeoutMs, void (*waiting)() = nullptr);
    // Gives the lock up and removes the mark file (nothing when not held).
    void Unlock();
    bool IsLocked() const { return m_fd >= 0; }
    QString FileName() const { return m_file; }

    // The process id written in the mark file by its holder (0 when none can
    // be read).
    static qint64 WrittenPid(const QString& file);
    // True when a process (this one included, through another FileLock) holds
    // the lock of `file` now.
    static bool IsHeld(const QString& file);
    // Removes `file` when it is a mark that no process holds (a leftover of a
    // killed program). True when it was removed.
    static bool RemoveWhenUnheld(const QString& file);

private:
    QString m_file;
    int m_fd = -1;
};
