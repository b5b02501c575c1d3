#pragma once
// Several workstations on one dossier through the private Firebird server
// (FbServer.h): the test copies the dossier onto the server, starts child
// processes of its own program that each play a workstation (one test of the
// program, picked by a gtest filter), lets them go at the same moment, waits
// for them and gathers what they report; it then looks into the dossier.
//
// In the test:
//     Workstations ws(QStringLiteral("invoices.fdb"));
//     ASSERT_TRUE(ws.ok()) << ws.error().toStdString();
//     ASSERT_TRUE(ws.start(QStringLiteral("InvoiceNumbersChild.SavesInvoices")));
//     ws.go();
//     ASSERT_TRUE(ws.finish());
//     EXPECT_EQ(ws.scalar(QStringLiteral("SELECT COUNT(*) FROM FENT")), 400);
// In the child test:
//     const Workstation station;
//     if (!station.isChild()) GTEST_SKIP() << "only as a child process";
//     WorkstationSession session(station); // DM() on the dossier, MANAGER logged on
//     station.waitForGo();
#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <memory>
#include <vector>
#include "fb/Connection.h"

class FbServer;
class QProcess;
class TDM;

// The parent's side: the dossier on the server and the workstations' processes.
class Workstations {
public:
    // Starts the private server when needed and copies the template dossier
    // onto it as `fileName` (a name, or a path under the server's database
    // folder). ok() is false, with error(), when either fails.
    explicit Workstations(const QString& fileName);
    ~Workstations(); // kills the workstations still running, closes conn()
    Workstations(const Workstations&) = delete;
    Workstations& operator=(const Workstations&) = delete;

    bool ok() const { return m_ok; }
    QString error() const { return m_error; }
    FbServer& server() const;
    QString path() const { return m_path; } // the file, on the server's machine
    QString folder() const; // its folder, with a trailing "/"
    QString db() const { return m_db; } // "127.0.0.1/port:/path/file.fdb"
    QString user() const;
    QString password() const;

    // An attachment of the test's own to the dossier, opened on first use.
    fb::Connection& conn();
    // One value read through conn(), commits around it: sees what the
    // workstations committed; -1 without a row or for NULL.
    qint64 scalar(const QString& sql);
    // Runs a statement through conn() and commits it.
    void exec(const QString& sql);
    // Makes the working context a workstation of a server installation on
    // `database` (default: the dossier): server address, database and login.
    void useInWorkingContext(const QString& database = QString()) const;

    // What a workstation's process is given: the database (default: the
    // dossier), the server's login and folder, the start signal.
    QProcessEnvironment childEnvironment(const QString& database = QString()) const;
    // Starts `count` processes of this program running `childTest` (a gtest
    // filter); each learns its number (1..count) from Workstation::number.
    // False, with a test failure, when one does not start.
    bool start(const QString& childTest, int count = 2);
    // Lets every workstation go at once, as soon as each has said it is ready
    // (Workstation::waitForGo); waits up to `timeoutMs` for that.
    void go(int timeoutMs = 60000);
    // Waits up to `timeoutMs` for each workstation (killed when it takes
    // longer), expecting each to end with exit code 0. False when one had to
    // be killed.
    bool finish(int timeoutMs = 600000);
    // The sum of the values the finished workstations reported under `key`
    // (Workstation::report).
    qint64 total(const char* key) const;

private:
    bool m_ok = false;
    QString m_error;
    QString m_path;
    QString m_db;
    QString m_go;
    std::unique_ptr<fb::Connection> m_conn;
    std::vector<std::unique_ptr<QProcess>> m_children;
    std::vector<QByteArray> m_outputs;
};

// The child's side: what its parent gave this workstation.
class Workstation {
public:
    Workstation(); // reads the environment

    // False when the test runs on its own, not as a workstation: it skips.
    bool isChild() const { return !db.isEmpty(); }
    // Puts the server's login into the working context (DbUser, DbPassword).
    void login() const;
    // Waits until the parent lets every workstation go (at most timeoutMs).
    void waitForGo(int timeoutMs = 60000) const;
    // A value for the parent's Workstations::total (one line of output).
    static void report(const char* key, qint64 value);

    QString db;
    QString user;
    QString password;
    int number = 0; // 1, 2, ... in the order they were started
private:
    QString m_go;
};

// A child workstation's session: the server's login (Workstation::login),
// MANAGER (T_USERS id 1) logged on in the current year, with the supervisor's
// rights or, without them, with what T_SECUR gives user 1, and a data module
// of its own attached to the dossier, installed as DM() while the session
// lives.
class WorkstationSession {
public:
    explicit WorkstationSession(const Workstation& station, bool supervisor = false);
    ~WorkstationSession(); // DM() is none again
    WorkstationSession(const WorkstationSession&) = delete;
    WorkstationSession& operator=(const WorkstationSession&) = delete;

    TDM& dm() const { return *m_dm; }

private:
    std::unique_ptr<TDM> m_dm;
};
