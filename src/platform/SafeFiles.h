#pragma once
// File operations that a kill at any moment cannot leave half done, and files
// private to their owner whatever the umask.
//
// A file is replaced by rename(2) over it (the old or the new one is in place
// at every instant), kept under another name by a hard link (or a copy that
// takes its name only when complete), and each step is made durable (the file
// and its folder synced) before the next one starts.
#include <QByteArray>
#include <QFileDevice>
#include <QString>
#include <functional>

// Test hook: when NARDEX_TEST_STOP_AT names this point, the process writes
// "STOPPED <point>" on its standard output and waits there to be killed.
void StopPoint(const char* name);

// Renames `from` to `to` in one step, replacing a `to` that exists; the folder
// of `to` is synced afterwards. False (errno set) when it cannot.
bool RenameOver(const QString& from, const QString& to);

// Gives `file` a second name `kept` (a new name: an existing `kept` is never
// replaced): a hard link, or where the file system has none a copy written
// under a temporary name and renamed once complete, with the file's own mode.
// False when it cannot.
bool KeepUnderName(const QString& file, const QString& kept);

// Moves `file` to a new name `aside` that does not exist yet (never replacing
// one). False when it cannot.
bool MoveAside(const QString& file, const QString& aside);

// `base` when no such file exists, else `base` + "-2", "-3"... the first free
// one.
QString FreeName(const QString& base);

// Creates `file` (or empties it) with the mode 0600, whatever the umask, so
// that what is written into it afterwards is never readable by others; an
// existing file is given the mode too. False when it cannot.
bool CreatePrivateFile(const QString& file);

// The one way a file that holds the dossier's data is written (workbooks,
// exports, sheets, INI files, PDFs, baskets, backups' companions): private to
// its user whatever the umask, and whole or not at all. `fill` writes the
// contents into `partial`, a new empty file of mode 0600 beside `file` (a
// writer that opens it again keeps that mode); when `fill` returns true the
// partial is made durable, given the mode 0600 again and renamed over `file`
// in one step. When `fill` fails or throws, the partial goes and `file` is
// left as it was. What a killed writer left of its partial is removed the
// next time the same file is written, or at the next start of the dossier
// (RemoveLeftPartials). False (and nothing changed) when it cannot.
// What a killed writer of any file of that folder left is removed too.
// With `why`, a failure says in French what failed and in which folder
// (WriteFailureReason): the reason `fill` gave, else the step's own.
bool WritePrivateFile(const QString& file, const std::function<bool(const QString& partial)>& fill,
                      QString* why = nullptr);
bool WritePrivateFile(const QString& file, const QByteArray& contents, QString* why = nullptr);
// Removes what killed writers left beside `file` (the partials of
// WritePrivateFile whose process no longer runs, and the temporary names a
// library gave them while it rewrote them: "<partial>.XXXXXX"). The number
// removed.
int RemoveLeftPartials(const QString& file);
// The same for every file of `folder`.
int RemoveLeftPartialsIn(const QString& folder);

// Why a file could not be written, in French, naming its folder: "le disque
// est plein dans le dossier …" when the system said so (`systemText`, e.g.
// "No space left on device") or the disk has no room left, else "impossible
// d'écrire dans le dossier …" with the system's words.
QString WriteFailureReason(const QString& file, const QString& systemText = QString());
// The system's text of a failed file operation ("Permission denied", as
// strerror or a Qt file's errorString gives it) in French; a text not known
// here stays as it is.
QString SystemErrorInFrench(const QString& text);

// The message of a file the user asked for that could not be written: the
// file, the reason (WriteFailureReason's, or the writer's), and what was kept
// (an earlier file of that name is unchanged, or none was made).
QString FileNotWrittenText(const QString& file, const QString& reason);

// Ends the writing of an open file: the writes the device refused at any
// time, its buffer flushed, its data synced to the disk and the size the disk
// holds checked against what was written; then closes it. False, with the
// reason (WriteFailureReason) in *why, when any of these failed.
bool FinishWrittenFile(QFileDevice& out, QString* why = nullptr);

// Gives an existing regular file the mode 0600 (a link is not followed).
// False when it is no regular file or its mode cannot be set.
bool MakeOwnerOnly(const QString& file);

// Writes the file's data and its folder's entry to the disk.
bool SyncFile(const QString& file);
bool SyncFolderOf(const QString& file);

// True when the file system that holds `path` (a file or a folder, or the
// nearest folder of it that exists) has no room left for this user: fewer
// than `margin` bytes available.
bool NoRoomLeft(const QString& path, qint64 margin = 1024 * 1024);
// True when a tool's or the engine's text tells of a full disk ("No space
// left on device", "Disk full").
bool TellsOfFullDisk(const QString& text);
