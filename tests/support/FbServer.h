#pragma once
// A real Firebird 3 server on 127.0.0.1 for the tests of several workstations.
//
// Under CTest, the run's server is shared: the fixture test fbserver.start
// starts it before the tests and fbserver.stop stops it after them, and every
// test program is given its folder as NARDEX_FB_SERVER_DIR (CMakeLists.txt).
// That server is used and left running; each program copies its databases
// into a folder of its own there, removed when the program ends.
//
// A test program run alone starts a private server on its first use
// (scripts/fb-server.sh): its own folder in the temporary folder, its own port
// (NARDEX_FB_SERVER_PORT, else a free one), its own security database and
// SYSDBA password. It is stopped by stop(), by the test environment below at
// the end of the run, or, should the test program die, by the script's watcher
// when this process has gone. The case watchdog does not count the wait for it
// to start.
//
// When the server cannot be started, ok() is false and error() says why: the
// tests that need it fail with that message, they are never skipped.
#include <QString>
#include <gtest/gtest.h>

class FbServer {
public:
    static FbServer& instance(); // starts the server on the first call
    ~FbServer();

    bool ok() const { return m_ok; }
    QString error() const { return m_error; }
    int port() const { return m_port; }
    QString host() const { return QStringLiteral("127.0.0.1/%1").arg(m_port); }
    // "127.0.0.1/port:/path/file.fdb"
    QString connectionString(const QString& databasePath) const;
    QString user() const { return QStringLiteral("SYSDBA"); }
    QString password() const { return m_password; }
    // The server's folder: a child process given it as NARDEX_FB_SERVER_DIR uses
    // this same server.
    QString dir() const { return m_dir; }

    // A fresh copy of the test dossier database, in a folder the server's user
    // may write; returns the file's path (empty with a test failure when the
    // copy cannot be made). No local engine has it open.
    QString copyDossier(const QString& name);

    void stop();

    // Starts the server before the first test and stops it after the last.
    class Environment : public ::testing::Environment {
    public:
        void SetUp() override { FbServer::instance(); }
        void TearDown() override { FbServer::instance().stop(); }
    };

private:
    FbServer();
    void start();
    bool useExisting(const QString& dir);
    void shareWithServer(const QString& path, bool isFolder) const;

    bool m_ok = false;
    bool m_ownServer = false;
    QString m_error;
    QString m_dir;
    int m_port = 0;
    QString m_password;
    qint64 m_serverUid = -1;
};
