/*
 * Plays several workstations on one dossier by running the test program again as child processes.
 * The parent copies the dossier to the server, passes each child its connection and number in
 * environment variables, and releases them together by creating a file they all poll for. Children
 * answer with "key value" lines on standard output, which finish() collects and total() adds up,
 * so the order is start, go, finish, total. In a child, a session fills the global working context
 * and installs its own data module as DM().
 */
#include "support/Workstations.h"
#include "support/StartLine.h"

#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>
#include <gtest/gtest.h>
#include <cstdio>
#include "core/UDM.h"
#include "core/WorkingContext.h"
#include "support/FbServer.h"
#include "support/SqlHelpers.h"
#include "support/TestEnv.h"

namespace {

// What a workstation's process learns from its parent.
const QString kDb = QStringLiteral("NARDEX_TEST_WS_DB");
const QString kUser = QStringLiteral("NARDEX_TEST_WS_USER");
const QString kPassword = QStringLiteral("NARDEX_TEST_WS_PASSWORD");
const QString kGo = QStringLiteral("NARDEX_TEST_WS_GO");
const QString kNumber = QStringLiteral("NARDEX_TEST_WS_NUMBER");

} // namespace

Workstations::Workstations(const QString& fileName) {
    FbServer& s = FbServer::instance();
    if (!s.ok()) {
        m_error = QStringLiteral("Serveur Firebird indisponible : ") + s.error();
        return;
    }
    m_path = s.copyDossier(fileName);
    if (m_path.isEmpty()) {
        m_error = QStringLiteral("copie du dossier impossible sur le serveur : ") + fileName;
        return;
    }
    m_db = s.connectionString(m_path);
    // Only the file name counts: "sub/invoices.fdb" gives "invoices.fdb-go" in testHome(), so two
    // dossiers of the same name in different folders would share one signal.
    m_go = testHome() + QFileInfo(fileName).fileName() + QStringLiteral("-go");
    QFile::remove(m_go);
    m_ok = true;
}

// Children go first, so none is still working on the dossier when the parent's own attachment
// commits and closes.
Workstations::~Workstations() {
    for (auto& p : m_children) {
        if (p->state() != QProcess::NotRunning) {
            p->kill();
            p->waitForFinished(10000);
        }
    }
    if (m_conn && m_conn->IsOpen()) {
        if (m_conn->InTransaction()) m_conn->Commit();
        m_conn->Close();
    }
    // The name is still empty when the constructor gave up early.
    if (!m_go.isEmpty()) QFile::remove(m_go);
}

FbServer& Workstations::server() const { return FbServer::instance(); }

QString Workstations::folder() const { return QFileInfo(m_path).absolutePath() + QLatin1Char('/'); }

QString Workstations::user() const { return server().user(); }

QString Workstations::password() const { return server().password(); }

fb::Connection& Workstations::conn() {
    if (!m_conn) m_conn = std::make_unique<fb::Connection>();
    if (!m_conn->IsOpen()) m_conn->Open(m_db, user(), password());
    return *m_conn;
}

qint64 Workstations::scalar(const QString& sql) { return sqltest::scalar(conn(), sql, sqltest::Read::Fresh); }

void Workstations::exec(const QString& sql) { sqltest::exec(conn(), sql); }

void Workstations::useInWorkingContext(const QString& database) const {
    WorkingContext& wc = WC();
    wc.OptServerInstall = true;
    wc.ServerAddress = QStringLiteral("127.0.0.1");
    wc.DatabaseName = database.isEmpty() ? m_db : database;
    wc.DbUser = user();
    wc.DbPassword = password();
}

// Starts from the parent's whole environment, since setting a QProcess environment replaces the
// inherited one instead of adding to it.
QProcessEnvironment Workstations::childEnvironment(const QString& database) const {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(kDb, database.isEmpty() ? m_db : database);
    env.insert(kUser, user());
    env.insert(kPassword, password());
    env.insert(kGo, m_go);
    env.insert(QStringLiteral("NARDEX_FB_SERVER_DIR"), server().dir());
    return env;
}

bool Workstations::start(const QString& childTest, int count) {
    // A signal left by an earlier go() would release the new children at once, each as soon as it
    // looked.
    QFile::remove(m_go);
    for (int i = 1; i <= count; ++i) {
        auto p = std::make_unique<QProcess>();
        QProcessEnvironment env = childEnvironment();
        env.insert(kNumber, QString::number(i));
        p->setProcessEnvironment(env);
        p->start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=") + childTest});
        // On failure the children already started stay in m_children, where the destructor kills
        // them.
        if (!p->waitForStarted(10000)) {
            ADD_FAILURE() << "poste " << i << " non démarré : " << p->errorString().toStdString();
            return false;
        }
        m_children.push_back(std::move(p));
    }
    return true;
}

void Workstations::go(int timeoutMs) {
    // Every workstation attached, its window open and waiting: no fixed pause.
    if (!WaitUntilReadyForGo(m_go, int(m_children.size()), timeoutMs)) ADD_FAILURE() << "postes non prêts";
    // The file's existence is the whole signal, so it is created empty. It is created even when
    // some workstation was not ready, which lets the others proceed.
    QFile f(m_go);
    if (!f.open(QIODevice::WriteOnly)) ADD_FAILURE() << "signal de départ impossible : " << m_go.toStdString();
}

// The limit applies to each child in turn, not to the whole: two children at 600000 ms may take
// twenty minutes.
bool Workstations::finish(int timeoutMs) {
    bool all = true;
    m_outputs.clear();
    for (std::size_t i = 0; i < m_children.size(); ++i) {
        QProcess& p = *m_children[i];
        const bool finished = p.waitForFinished(timeoutMs);
        if (!finished) {
            p.kill();
            p.waitForFinished(10000);
            all = false;
        }
        // Read once the process has ended, so the text is complete; a killed child still
        // contributes the lines it had written.
        const QByteArray out = p.readAllStandardOutput();
        EXPECT_TRUE(finished) << "poste " << i + 1 << " toujours en cours après " << timeoutMs << " ms";
        EXPECT_EQ(p.exitCode(), 0) << "poste " << i + 1 << " :\n"
                                   << out.toStdString() << p.readAllStandardError().toStdString();
        m_outputs.push_back(out);
    }
    // m_outputs outlives the processes for total(), until the next finish() clears it.
    m_children.clear();
    return all;
}

// The space in the tag keeps key "saved" from matching "savedLate 5". Lines "saved 3" and "saved
// 4" from two children give 7; other output, such as gtest's own, is passed over.
qint64 Workstations::total(const char* key) const {
    const QByteArray tag = QByteArray(key) + ' ';
    qint64 sum = 0;
    for (const QByteArray& out : m_outputs) {
        for (const QByteArray& line : out.split('\n'))
            if (line.startsWith(tag)) sum += line.mid(tag.size()).trimmed().toLongLong();
    }
    return sum;
}

// Outside a child process the variables are unset, which leaves the strings empty and number 0;
// isChild() relies on the empty db.
Workstation::Workstation()
    : db(qEnvironmentVariable(kDb.toLatin1().constData())),
      user(qEnvironmentVariable(kUser.toLatin1().constData())),
      password(qEnvironmentVariable(kPassword.toLatin1().constData())),
      number(qEnvironmentVariableIntValue(kNumber.toLatin1().constData())),
      m_go(qEnvironmentVariable(kGo.toLatin1().constData())) {}

void Workstation::login() const {
    WC().DbUser = user;
    WC().DbPassword = password;
}

void Workstation::waitForGo(int timeoutMs) const {
    // Readiness is announced before polling, because the parent's go() waits for it before
    // creating the file. Reaching the time limit simply returns, without a test failure.
    MarkReadyForGo(m_go);
    QElapsedTimer t;
    t.start();
    while (!QFileInfo::exists(m_go) && t.elapsed() < timeoutMs) QThread::msleep(5);
}

void Workstation::report(const char* key, qint64 value) {
    std::printf("%s %lld\n", key, static_cast<long long>(value));
    // Output to a pipe is buffered; flushing hands the line over even if the process is killed
    // later.
    std::fflush(stdout);
}

// login() must come first, as Open takes its user and password from the working context. The
// module becomes DM() only once it is attached.
WorkstationSession::WorkstationSession(const Workstation& station, bool supervisor) {
    station.login();
    WorkingContext& wc = WC();
    wc.CurrentUserName = QStringLiteral("MANAGER");
    wc.CurrentUserId = 1;
    wc.IsSupervisor = supervisor;
    wc.ExerciseYear = QDate::currentDate().year();
    m_dm = std::make_unique<TDM>(nullptr, false);
    m_dm->NARDEX.Open(station.db, wc.DbUser, wc.DbPassword);
    SetDM(m_dm.get());
}

WorkstationSession::~WorkstationSession() {
    // DM() holds a plain pointer to the module owned here, so it is cleared before m_dm is
    // destroyed, unless another module has been installed since.
    if (DM() == m_dm.get()) SetDM(nullptr);
}
