// The program ended by a signal: it runs as a child process on a program
// folder of its own with a dossier, logs in through the test login, and is
// sent SIGTERM or SIGINT (or killed outright); then the database tells what it
// recorded and the next start must open the dossier again.
#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <csignal>
#include <gtest/gtest.h>
#include <memory>
#include "fb/Connection.h"
#include "fb/Query.h"
#include "core/WorkingContext.h"
#include "support/DossierDb.h"
#include "support/SqlHelpers.h"

namespace {

constexpr int kStartMs = 90000; // a start on a loaded machine
constexpr int kEndMs = 5000; // "within a few seconds"

class ProgramEndTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(home.isValid());
        ASSERT_TRUE(QFileInfo(program()).isExecutable()) << "no program at " << program().toStdString();
        const QString dir = home.path() + QStringLiteral("/D01/");
        ASSERT_TRUE(QDir().mkpath(dir));
        dbPath = dir + QStringLiteral("D01_NARDEX_%1.FDB").arg(QDate::currentDate().year());
        ASSERT_TRUE(CopyTemplateDossier(dbPath));
        fb::Connection c;
        c.Open(dbPath, WC().DbUser, WC().DbPassword);
        // A simple user (whose sessions T_LOGGING records) and an administrator.
        c.ExecuteImmediate(
            QStringLiteral("INSERT INTO T_USERS (ID_USER, USER_ID, PW, ACCESS, IS_BLOQUED, NOM, PRENOM, TYPE_USER) "
                           "VALUES (1, 'JEAN', 'SECRET', 0, 0, 'NOM JEAN', 'PRENOM', 1)"));
        c.ExecuteImmediate(
            QStringLiteral("INSERT INTO T_USERS (ID_USER, USER_ID, PW, ACCESS, IS_BLOQUED, NOM, PRENOM, TYPE_USER) "
                           "VALUES (2, 'ADMIN2', 'BOSS', 0, 0, 'NOM ADMIN2', 'PRENOM', 0)"));
        c.Commit();
        c.Close();
    }
    void TearDown() override {
        if (proc && proc->state() != QProcess::NotRunning) {
            proc->kill();
            proc->waitForFinished(5000);
        }
    }

    static QString program() { return QCoreApplication::applicationDirPath() + QStringLiteral("/nardex"); }

    // Starts the program with the test login and waits until its session runs.
    ::testing::AssertionResult start(const QString& login) {
        proc = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("NARDEX_HOME"), home.path());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("NARDEX_TEST_LOGIN"), login);
        proc->setProcessEnvironment(env);
        proc->setWorkingDirectory(home.path());
        proc->setProgram(program());
        proc->start();
        if (!proc->waitForStarted(10000)) return ::testing::AssertionFailure() << "the program did not start";
        QElapsedTimer t;
        t.start();
        errors.clear();
        while (t.elapsed() < kStartMs) {
            proc->waitForReadyRead(200);
            errors += QString::fromLocal8Bit(proc->readAllStandardError());
            if (errors.contains(QStringLiteral("nardex: session started"))) return ::testing::AssertionSuccess();
            if (proc->state() == QProcess::NotRunning)
                return ::testing::AssertionFailure() << "the program ended: " << errors.toStdString();
        }
        return ::testing::AssertionFailure() << "no session after " << kStartMs << " ms: " << errors.toStdString();
    }

    // Sends the signal and waits for the end; the time it took, -1 when it
    // did not end.
    qint64 endWith(int sig) {
        QElapsedTimer t;
        t.start();
        ::kill(pid_t(proc->processId()), sig);
        if (!proc->waitForFinished(kEndMs * 4)) return -1;
        return t.elapsed();
    }

    qint64 scalar(const QString& sql) {
        fb::Connection c;
        c.Open(dbPath, WC().DbUser, WC().DbPassword);
        const qint64 v = sqltest::scalar(c, sql, sqltest::Read::Fresh);
        c.Close();
        return v;
    }

    QTemporaryDir home{QDir::tempPath() + QStringLiteral("/nardex-end-XXXXXX")};
    QString dbPath;
    std::unique_ptr<QProcess> proc;
    QString errors;
};

TEST_F(ProgramEndTest, TerminateAndInterruptEndTheSessionCleanlyAndTheNextStartOpensTheDossier) {
    ASSERT_TRUE(start(QStringLiteral("JEAN:SECRET")));
    const qint64 ms = endWith(SIGTERM);
    ASSERT_GE(ms, 0) << "still running after SIGTERM";
    EXPECT_LT(ms, kEndMs);
    EXPECT_EQ(proc->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(proc->exitCode(), 0);
    // The log-off is recorded.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM T_LOGGING WHERE ID_USER=1 AND DATE_LOG_OFF IS NOT NULL"), 1);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM T_LOGGING WHERE ID_USER=1 AND DATE_LOG_OFF IS NULL"), 0);

    // The next start opens the dossier, and the same user logs in without the
    // "déjà connecté(e)" question (which would hold the login up).
    ASSERT_TRUE(start(QStringLiteral("JEAN:SECRET")));
    const qint64 ms2 = endWith(SIGINT);
    ASSERT_GE(ms2, 0) << "still running after SIGINT";
    EXPECT_LT(ms2, kEndMs);
    EXPECT_EQ(proc->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM T_LOGGING WHERE ID_USER=1 AND DATE_LOG_OFF IS NOT NULL"), 2);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM T_LOGGING WHERE ID_USER=1 AND DATE_LOG_OFF IS NULL"), 0);
}

TEST_F(ProgramEndTest, AfterAKillTheNextStartOpensTheDossier) {
    ASSERT_TRUE(start(QStringLiteral("JEAN:SECRET")));
    ::kill(pid_t(proc->processId()), SIGKILL);
    ASSERT_TRUE(proc->waitForFinished(kEndMs));
    // Nothing could be recorded: the session stays open in T_LOGGING (the next
    // login of that user asks "déjà connecté(e)").
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM T_LOGGING WHERE ID_USER=1 AND DATE_LOG_OFF IS NULL"), 1);

    ASSERT_TRUE(start(QStringLiteral("ADMIN2:BOSS")));
    const qint64 ms = endWith(SIGTERM);
    ASSERT_GE(ms, 0);
    EXPECT_LT(ms, kEndMs);
}

} // namespace
