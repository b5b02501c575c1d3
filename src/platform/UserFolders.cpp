#include "platform/UserFolders.h"

#include <QDir>
#include <QFile>
#include <cerrno>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString currentUserName() {
    if (const passwd* pw = getpwuid(geteuid()); pw && pw->pw_name && *pw->pw_name)
        return QString::fromLocal8Bit(pw->pw_name);
    return QString::number(geteuid());
}

// A real folder (not a link) owned by this user, made private if it was not.
bool isOwnFolder(const QString& path) {
    struct stat st {};
    if (lstat(QFile::encodeName(path).constData(), &st) != 0) return false;
    if (!S_ISDIR(st.st_mode) || st.st_uid != geteuid()) return false;
    if ((st.st_mode & 0777) != 0700 && chmod(QFile::encodeName(path).constData(), 0700) != 0) return false;
    return true;
}

} // namespace

QString UserTempFolder() {
    const QString base = QDir(QDir::tempPath()).absolutePath();
    const QString path = base + QStringLiteral("/nardex-") + currentUserName();
    const QByteArray native = QFile::encodeName(path);
    if (mkdir(native.constData(), 0700) == 0 || errno == EEXIST) {
        if (isOwnFolder(path)) return path;
    }
    // Missing and not creatable, or someone else's: a new folder of our own.
    QByteArray pattern = native + "-XXXXXX";
    if (mkdtemp(pattern.data())) return QFile::decodeName(pattern);
    return QString();
}
