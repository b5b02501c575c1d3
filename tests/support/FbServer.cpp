#include "support/FbServer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <csignal>
#include <sys/types.h>
#include <unistd.h>
#include "support/DossierDb.h"
#include "support/Watchdog.h"

namespace {

QString scriptPath() {
#ifdef QT_TESTCASE_SOURCEDIR
    return QStringLiteral(QT_TESTCASE_SOURCEDIR "/scripts/fb-server.sh");
#else
    return QCoreApplication::applicationDirPath() + QStringLiteral("/../scripts/fb-server.sh");
#endif
}

bool portAnswers(int port) {
    QTcpSocket s;
    s.connectToHost(QHostAddress::LocalHost, quint16(port));
    return s.waitForConnected(2000);
}

QString readText(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return QString();
    return QString::fromUtf8(f.readAll()).trimmed();
}

// Real user id of a running process, -1 when unknown.
qint64 processUid(qint64 pid) {
    const QString status = readText(QStringLiteral("/proc/%1/status").arg(pid));
    for (const QString& line : status.split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1String("Uid:"))) {
            const QStringList parts = line.mid(4).simplified().split(QLatin1Char(' '));
            if (!parts.isEmpty()) return parts.first().toLongLong();
        }
    }
    return -1;
}

bool processAlive(qint64 pid) { return pid > 0 && ::kill(pid_t(pid), 0) == 0; }

// This process's copies of the dossier for the server, removed by stop() or
// at the process's end.
QString g_dbFolder;

} // namespace

FbServer& FbServer::instance() {
    static FbServer server;
    return server;
}

FbServer::~FbServer() {
    // A server of its own is stopped by the script's watcher once this
    // process has gone (with the copies inside its folder); on a shared one,
    // this process's copies go now.
    if (!m_ownServer && !g_dbFolder.isEmpty()) QDir(g_dbFolder).removeRecursively();
}

FbServer::FbServer() {
    const QString existing = qEnvironmentVariable("NARDEX_FB_SERVER_DIR");
    if (!existing.isEmpty()) {
        if (!useExisting(existing))
            m_error = QStringLiteral("Serveur Firebird de NARDEX_FB_SERVER_DIR (%1) inutilisable : %2")
                          .arg(existing, m_error);
        return;
    }
    start();
}

bool FbServer::useExisting(const QString& dir) {
    m_dir = dir;
    m_port = readText(dir + QStringLiteral("/port")).toInt();
    m_password = readText(dir + QStringLiteral("/SYSDBA.password"));
    const qint64 pid = readText(dir + QStringLiteral("/firebird.pid")).toLongLong();
    if (m_port <= 0 || m_password.isEmpty() || !processAlive(pid)) {
        m_error = QStringLiteral("port, mot de passe ou processus absent");
        return false;
    }
    if (!portAnswers(m_port)) {
        m_error = QStringLiteral("rien n'écoute sur le port %1").arg(m_port);
        return false;
    }
    m_serverUid = processUid(pid);
    m_ok = true;
    return true;
}

void FbServer::start() {
    const QString script = scriptPath();
    if (!QFileInfo::exists(script)) {
        m_error = QStringLiteral("script introuvable : ") + script;
        return;
    }
    // The script picks a free port itself, starting one server at a time on
    // the machine.
    const int wanted = qEnvironmentVariableIntValue("NARDEX_FB_SERVER_PORT");
    const QString port = wanted > 0 ? QString::number(wanted) : QStringLiteral("auto");

    QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/nardex-fbserver-XXXXXX"));
    if (!dir.isValid()) {
        m_error = QStringLiteral("dossier temporaire impossible : ") + dir.errorString();
        return;
    }
    dir.setAutoRemove(false); // the script removes it when it stops the server
    m_dir = dir.path();

    // Waiting for the server (and for another program's server to start
    // first) is no part of the case that needs it.
    const WatchdogPause waiting;
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("NARDEX_FB_OWNER_PID"), QString::number(QCoreApplication::applicationPid()));
    p.setProcessEnvironment(env);
    p.setProgram(QStringLiteral("bash"));
    p.setArguments({script, QStringLiteral("start"), m_dir, port});
    p.start();
    const bool finished = p.waitForFinished(300000);
    const QString err = QString::fromUtf8(p.readAllStandardError()).trimmed();
    if (!finished || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        if (!finished) p.kill();
        m_error = QStringLiteral("serveur Firebird non démarré (scripts/fb-server.sh) : ") +
            (err.isEmpty() ? p.errorString() : err);
        QDir(m_dir).removeRecursively();
        return;
    }
    m_port = readText(m_dir + QStringLiteral("/port")).toInt();
    m_password = readText(m_dir + QStringLiteral("/SYSDBA.password"));
    m_serverUid = processUid(readText(m_dir + QStringLiteral("/firebird.pid")).toLongLong());
    m_ownServer = true;
    m_ok = !m_password.isEmpty() && m_port > 0;
    if (!m_ok) m_error = QStringLiteral("port ou mot de passe du serveur illisible dans ") + m_dir;
}

void FbServer::stop() {
    if (!g_dbFolder.isEmpty()) {
        QDir(g_dbFolder).removeRecursively();
        g_dbFolder.clear();
    }
    if (!m_ownServer) {
        m_ok = false;
        return;
    }
    QProcess p;
    p.setProgram(QStringLiteral("bash"));
    p.setArguments({scriptPath(), QStringLiteral("stop"), m_dir});
    p.start();
    if (!p.waitForFinished(60000)) p.kill();
    m_ownServer = false;
    m_ok = false;
    if (m_error.isEmpty()) m_error = QStringLiteral("serveur Firebird arrêté");
}

QString FbServer::connectionString(const QString& databasePath) const {
    return host() + QLatin1Char(':') + databasePath;
}

void FbServer::shareWithServer(const QString& path, bool isFolder) const {
    // The server may run as another user (root through the package's service,
    // for instance): it must then be able to write the database and its folder.
    if (m_serverUid < 0 || m_serverUid == qint64(::getuid())) return;
    QFileDevice::Permissions all = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
        QFileDevice::WriteGroup | QFileDevice::ReadOther | QFileDevice::WriteOther;
    if (isFolder) all |= QFileDevice::ExeOwner | QFileDevice::ExeGroup | QFileDevice::ExeOther;
    QFile::setPermissions(path, all);
}

QString FbServer::copyDossier(const QString& name) {
    QString tpl;
    try {
        tpl = TemplateDossierPath();
    } catch (const std::exception& e) {
        ADD_FAILURE() << "base modèle : " << e.what();
        return QString();
    }
    if (g_dbFolder.isEmpty()) {
        // A folder of this process's inside the server's own folder: gone with
        // the server, even after a crash, and apart from the copies of the
        // other programs that share the server. A server's folder this process
        // may not write (a server of another user) gets them in the
        // temporary folder.
        const QString shared = m_dir + QStringLiteral("/db");
        const bool inServerDir = QDir().mkpath(shared) && QFileInfo(shared).isWritable();
        QTemporaryDir d(inServerDir ? shared + QStringLiteral("/XXXXXX")
                                    : QDir::tempPath() + QStringLiteral("/nardex-serverdb-XXXXXX"));
        if (!d.isValid()) {
            ADD_FAILURE() << "dossier des bases du serveur impossible : " << d.errorString().toStdString();
            return QString();
        }
        d.setAutoRemove(false);
        g_dbFolder = d.path();
        if (inServerDir) shareWithServer(shared, true);
        shareWithServer(g_dbFolder, true);
    }
    const QString path = g_dbFolder + QLatin1Char('/') + name;
    QFile::remove(path);
    if (!QFile::copy(tpl, path)) {
        ADD_FAILURE() << "copie impossible vers " << path.toStdString();
        return QString();
    }
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    shareWithServer(path, false);
    return path;
}
