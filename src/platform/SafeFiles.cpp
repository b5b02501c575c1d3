/*
 * Writes, copies and renames files so that a target name shows either its earlier contents or
 * complete new ones. WritePrivateFile is the main path: it fills a partial beside the target,
 * syncs it, then renames it over the target. Partials carry the writer's process id, by which
 * later runs recognise and remove those of dead processes. Failures are turned into French
 * sentences that look at the disk's room and the folder before the system's own words.
 */
#include "platform/SafeFiles.h"
#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QThread>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {

QByteArray native(const QString& path) { return QFile::encodeName(path); }

// Opens the path anew just to sync it; fsync acts on the file, not on what this descriptor wrote,
// so opening for reading is enough. It serves folders too, whose sync makes a new or changed name
// last.
bool syncPath(const QByteArray& path, int flags) {
    const int fd = ::open(path.constData(), flags | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

// A copy of `from` into `to` (which must not exist), with the mode of `from`.
bool copyInto(const QString& from, const QString& to) {
    struct stat st {};
    const int in = ::open(native(from).constData(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return false;
    if (::fstat(in, &st) != 0) {
        ::close(in);
        return false;
    }
    const mode_t mode = st.st_mode & 0777;
    // O_EXCL refuses an existing name. Only the owner's bits are given during the copy: a file of
    // mode 0644 is 0600 until its contents are complete, then fchmod sets 0644, whatever the
    // umask.
    const int out = ::open(native(to).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode & 0600);
    if (out < 0) {
        ::close(in);
        return false;
    }
    bool ok = true;
    char buffer[1 << 16];
    for (;;) {
        const ssize_t n = ::read(in, buffer, sizeof buffer);
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            ok = false;
            break;
        }
        ssize_t done = 0;
        // write may take fewer bytes than asked, so the rest is offered again from where it
        // stopped.
        while (done < n) {
            const ssize_t w = ::write(out, buffer + done, size_t(n - done));
            if (w < 0) {
                if (errno == EINTR) continue;
                ok = false;
                break;
            }
            done += w;
        }
        if (!ok) break;
    }
    ok = ok && ::fchmod(out, mode) == 0 && ::fsync(out) == 0;
    ::close(in);
    // close stands first so that it runs even after a failure; its own error also makes the copy
    // fail, and the incomplete file is then removed.
    ok = ::close(out) == 0 && ok;
    if (!ok) ::unlink(native(to).constData());
    return ok;
}

} // namespace

// Holds the program for ever at the named place when the environment variable equals that name,
// after announcing it on standard output. The variable is read once per process. The flush matters
// because nothing after it would send the line.
void StopPoint(const char* name) {
    static const QByteArray wanted = qgetenv("NARDEX_TEST_STOP_AT");
    if (wanted.isEmpty() || wanted != name) return;
    std::fprintf(stdout, "STOPPED %s\n", name);
    std::fflush(stdout);
    for (;;) QThread::sleep(1);
}

bool SyncFile(const QString& file) { return syncPath(native(file), O_RDONLY); }

bool SyncFolderOf(const QString& file) {
    return syncPath(native(QFileInfo(file).absolutePath()), O_RDONLY | O_DIRECTORY);
}

// rename replaces the target in one step but works only within one file system. Once it has
// succeeded the new file is in place, so a failed folder sync does not change the result.
bool RenameOver(const QString& from, const QString& to) {
    if (std::rename(native(from).constData(), native(to).constData()) != 0) return false;
    SyncFolderOf(to);
    return true;
}

// The link is refused when `kept` exists, so an earlier kept file is never overwritten. Both names
// then lead to the same file: writing into `file` in place would change `kept` too, whereas
// replacing it by a rename leaves `kept` as it was.
bool KeepUnderName(const QString& file, const QString& kept) {
    if (::link(native(file).constData(), native(kept).constData()) == 0) {
        SyncFolderOf(kept);
        return true;
    }
    if (errno == EEXIST) return false;
    // No hard links here (some shared folders): a complete copy, then its name.
    const QString partial = kept + QStringLiteral(".partiel");
    ::unlink(native(partial).constData());
    if (!copyInto(file, partial)) return false;
    if (::link(native(partial).constData(), native(kept).constData()) != 0) {
        ::unlink(native(partial).constData());
        return false;
    }
    ::unlink(native(partial).constData());
    SyncFolderOf(kept);
    return true;
}

bool MoveAside(const QString& file, const QString& aside) {
    // link then unlink: an `aside` that appeared meanwhile is never replaced.
    if (::link(native(file).constData(), native(aside).constData()) != 0) {
        if (errno == EEXIST) return false;
        // No hard links: a plain rename, refused when the name is taken.
        if (QFileInfo::exists(aside)) return false;
        return RenameOver(file, aside);
    }
    // The new name is synced before the old one is removed, so a power cut between the two steps
    // leaves the file at least one name.
    SyncFolderOf(aside);
    // On this failure the file remains under both names.
    if (::unlink(native(file).constData()) != 0) return false;
    SyncFolderOf(file);
    return true;
}

// For "a.txt" the names tried are "a.txt", "a.txt-2", "a.txt-3" and so on. exists follows links
// and is false for a dangling one, hence the separate link test. The name is not reserved: another
// process may take it before the caller does.
QString FreeName(const QString& base) {
    if (!QFileInfo::exists(base) && !QFileInfo(base).isSymLink()) return base;
    for (int i = 2;; ++i) {
        const QString candidate = base + QLatin1Char('-') + QString::number(i);
        if (!QFileInfo::exists(candidate) && !QFileInfo(candidate).isSymLink()) return candidate;
    }
}

// An existing file is emptied, but its mode would stay, as the mode given to open counts only at
// creation; hence the fchmod. A symbolic link as last element makes the open fail.
bool CreatePrivateFile(const QString& file) {
    const int fd = ::open(native(file).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return false;
    const bool ok = ::fchmod(fd, 0600) == 0;
    return ::close(fd) == 0 && ok;
}

// lstat looks at the name itself, so a link, a folder or a device is refused before chmod is
// reached.
bool MakeOwnerOnly(const QString& file) {
    const QByteArray path = native(file);
    struct stat st {};
    if (::lstat(path.constData(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    return (st.st_mode & 0777) == 0600 || ::chmod(path.constData(), 0600) == 0;
}

namespace {

// The partial of `file` written by the process `pid`.
QString partialOf(const QString& file, qint64 pid) { return file + QStringLiteral(".partiel-") + QString::number(pid); }

} // namespace

namespace {

// Removes the partials of `folder` whose name starts with `prefix` and ends
// with the id of a process that no longer runs, or with that id and the six
// characters of a temporary name a library made of the partial (libzip
// rewrites an archive into "<archive>.XXXXXX" beside it).
int removeDeadPartials(const QDir& dir, const QString& prefix) {
    static const QRegularExpression form(QStringLiteral("\\.partiel-(\\d+)(?:\\.[A-Za-z0-9]{6})?$"));
    int removed = 0;
    for (const QString& name : dir.entryList({prefix + QStringLiteral("*.partiel-*")}, QDir::Files | QDir::Hidden)) {
        const QRegularExpressionMatch m = form.match(name);
        if (!m.hasMatch()) continue;
        const qint64 pid = m.captured(1).toLongLong();
        // A partial of a running program (this one included) is its own.
        if (pid <= 0 || pid == QCoreApplication::applicationPid()) continue;
        // Signal 0 sends nothing and only asks whether the process exists. A refusal such as EPERM
        // means that it does, under another user, so ESRCH alone allows the removal.
        if (::kill(pid_t(pid), 0) == 0 || errno != ESRCH) continue;
        if (QFile::remove(dir.filePath(name))) ++removed;
    }
    return removed;
}

} // namespace

int RemoveLeftPartials(const QString& file) {
    const QFileInfo fi(file);
    return removeDeadPartials(fi.absoluteDir(), fi.fileName());
}

// With an empty prefix, the partials of every file in the folder are considered.
int RemoveLeftPartialsIn(const QString& folder) { return removeDeadPartials(QDir(folder), QString()); }

namespace {
QString systemText(int error) { return QString::fromLocal8Bit(std::strerror(error)); }
} // namespace

QString SystemErrorInFrench(const QString& text) {
    const QString said = text.trimmed();
    if (said.isEmpty()) return said;
    // The system's words (strerror's, which Qt's file errors repeat) for the
    // causes a user meets when a file is written.
    static const std::pair<int, const char*> kCauses[] = {
        {ENOENT, "fichier ou dossier introuvable"},
        {EACCES, "accès refusé"},
        {EPERM, "opération non permise"},
        {EROFS, "disque en lecture seule"},
        {ENOSPC, "le disque est plein"},
        {EDQUOT, "le quota de l'utilisateur est atteint"},
        {ENOTDIR, "un élément du chemin n'est pas un dossier"},
        {EISDIR, "un dossier porte ce nom"},
        {ENAMETOOLONG, "nom de fichier trop long"},
        {EEXIST, "le fichier existe déjà"},
        {EIO, "erreur de lecture ou d'écriture du disque"},
        {EMFILE, "trop de fichiers ouverts"},
        {ETXTBSY, "fichier en cours d'utilisation"},
        {EFBIG, "fichier trop grand"},
    };
    // The system's text is asked for at each call because strerror follows the current locale; "No
    // space left on device" thus matches ENOSPC and gives "le disque est plein".
    for (const auto& [code, french] : kCauses)
        if (said.compare(systemText(code), Qt::CaseInsensitive) == 0) return QString::fromUtf8(french);
    // Words of the system not known here stay as the system gave them.
    return said;
}

// The causes are tried from the most telling: a full disk, a missing folder, then the system's
// words, if there are any. The result is never empty, which FileNotWrittenText relies on when it
// capitalises the first letter. The parameter hides the helper function of the same name.
QString WriteFailureReason(const QString& file, const QString& systemText) {
    const QString folder = QFileInfo(QFileInfo(file).absoluteFilePath()).absolutePath();
    if (TellsOfFullDisk(systemText) || NoRoomLeft(file))
        return QStringLiteral("le disque est plein dans le dossier %1").arg(folder);
    if (!QFileInfo(folder).isDir()) return QStringLiteral("le dossier %1 n'existe pas").arg(folder);
    const QString said = SystemErrorInFrench(systemText);
    if (said.isEmpty()) return QStringLiteral("impossible d'écrire dans le dossier %1").arg(folder);
    return QStringLiteral("impossible d'écrire dans le dossier %1 (%2)").arg(folder, said);
}

QString FileNotWrittenText(const QString& file, const QString& reason) {
    QString why = reason.trimmed();
    if (why.isEmpty()) why = WriteFailureReason(file);
    why[0] = why[0].toUpper();
    if (!why.endsWith(QLatin1Char('.'))) why += QLatin1Char('.');
    // The closing sentence is true only for writers that leave the target alone until their file
    // is complete, as WritePrivateFile does.
    const bool earlier = QFileInfo(file).isFile();
    return QStringLiteral("Impossible d'écrire le fichier : ") + file + QLatin1Char('\r') + why + QLatin1Char('\r') +
        (earlier ? QStringLiteral("Le fichier qui portait déjà ce nom est inchangé.")
                 : QStringLiteral("Aucun fichier n'a été créé."));
}

// Each stage runs only while the earlier ones succeeded, so the first failure is the one reported.
// The device is closed in all cases and cannot be written to afterwards.
bool FinishWrittenFile(QFileDevice& out, QString* why) {
    QString failure;
    bool ok = out.isOpen() && out.error() == QFileDevice::NoError;
    if (!ok) failure = out.errorString();
    // Qt's own buffer has to reach the system first: fsync covers only what the system already
    // holds.
    if (ok && !out.flush()) {
        ok = false;
        failure = out.errorString();
    }
    struct stat st {};
    if (ok && ::fsync(out.handle()) != 0) {
        ok = false;
        failure = systemText(errno);
    }
    // What the disk holds is at least what was handed to it.
    if (ok && (::fstat(out.handle(), &st) != 0 || qint64(st.st_size) < out.pos())) {
        ok = false;
        failure = systemText(errno ? errno : EIO);
    }
    if (!ok && why) *why = WriteFailureReason(out.fileName(), failure);
    out.close();
    // Closing can fail as well, so success is decided only after it.
    if (ok && out.error() != QFileDevice::NoError) {
        ok = false;
        if (why) *why = WriteFailureReason(out.fileName(), out.errorString());
    }
    return ok;
}

// `fill` receives the partial's path, may put its own reason in *why, and returns false to give
// up. The partial lies in the target's folder because the final rename cannot cross file systems.
bool WritePrivateFile(const QString& file, const std::function<bool(const QString& partial)>& fill, QString* why) {
    QString reason;
    // Cleared so that any text found after `fill` fails is the writer's own and not one left from
    // an earlier call.
    if (why) why->clear();
    const QString target = QFileInfo(file).absoluteFilePath();
    RemoveLeftPartialsIn(QFileInfo(target).absolutePath());
    const QString partial = partialOf(target, QCoreApplication::applicationPid());
    const QByteArray partialPath = native(partial);
    ::unlink(partialPath.constData());
    const int fd = ::open(partialPath.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        if (why) *why = WriteFailureReason(target, systemText(errno));
        return false;
    }
    // The umask may only take bits away: 0600 is set again, whatever it was.
    bool ok = ::fchmod(fd, 0600) == 0;
    ok = ::close(fd) == 0 && ok;
    if (!ok) reason = WriteFailureReason(target, systemText(errno));
    // An exception from `fill` reaches the caller unchanged, once the partial is removed.
    try {
        if (ok && !fill(partial)) {
            ok = false;
            // The writer's own reason, else the disk's, read while the
            // partial still takes its room.
            reason = why && !why->isEmpty() ? *why : WriteFailureReason(target);
        }
    } catch (...) {
        ::unlink(partialPath.constData());
        throw;
    }
    // A writer that replaced the partial by a file of its own gets the mode
    // too; a link is never followed.
    if (ok && !(MakeOwnerOnly(partial) && SyncFile(partial) && RenameOver(partial, target))) {
        ok = false;
        reason = WriteFailureReason(target, systemText(errno));
    }
    if (!ok) ::unlink(partialPath.constData());
    if (why) *why = ok ? QString() : reason;
    return ok;
}

bool WritePrivateFile(const QString& file, const QByteArray& contents, QString* why) {
    return WritePrivateFile(
        file,
        [&contents, why](const QString& partial) {
            QFile out(partial);
            if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
                if (why) *why = WriteFailureReason(partial, out.errorString());
                return false;
            }
            const bool written = out.write(contents) == contents.size();
            // FinishWrittenFile is called before `written` is looked at, so the file is closed
            // even after a short write.
            return FinishWrittenFile(out, why) && written;
        },
        why);
}

bool NoRoomLeft(const QString& path, qint64 margin) {
    QFileInfo fi(path);
    QString existing = fi.absoluteFilePath();
    // statvfs needs an existing path, so the search climbs to the nearest one: for
    // "/srv/new/a.txt" with no "new" folder, it asks about "/srv". The root is its own parent,
    // which ends the loop.
    while (!existing.isEmpty() && !QFileInfo::exists(existing)) {
        const QString up = QFileInfo(existing).absolutePath();
        if (up == existing) break;
        existing = up;
    }
    struct statvfs vfs {};
    // When the room cannot be measured the answer is false, so an unknown state is not reported as
    // a full disk.
    if (existing.isEmpty() || ::statvfs(native(existing).constData(), &vfs) != 0) return false;
    // f_bavail counts the blocks open to ordinary users, in units of f_frsize: 1000 blocks of 4096
    // bytes are 4096000 bytes, below a margin of 5000000.
    return qint64(vfs.f_bavail) * qint64(vfs.f_frsize) < margin;
}

// Knows only these English wordings and the code's name; WriteFailureReason therefore also
// measures the room with NoRoomLeft.
bool TellsOfFullDisk(const QString& text) {
    return text.contains(QLatin1String("No space left"), Qt::CaseInsensitive) ||
        text.contains(QLatin1String("Disk full"), Qt::CaseInsensitive) || text.contains(QLatin1String("ENOSPC"));
}
