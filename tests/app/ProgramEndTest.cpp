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
#include <QThread>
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
        prepareDossier();
    }
    // The dossier with its two users, as SetUp leaves it.
    void prepareDossier() {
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

    // Starts a program on the test's program folder with the test login (a
    // login without ":" types nothing: the login dialog stays open).
    // `then`: what the user does once the session runs (NARDEX_TEST_THEN).
    static std::unique_ptr<QProcess> launch(const QString& programFolder, const QString& login,
                                            const QString& then = QString()) {
        auto p = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("NARDEX_HOME"), programFolder);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("NARDEX_TEST_LOGIN"), login);
        if (!then.isEmpty()) env.insert(QStringLiteral("NARDEX_TEST_THEN"), then);
        p->setProcessEnvironment(env);
        p->setWorkingDirectory(programFolder);
        p->setProgram(program());
        p->start();
        return p;
    }
    // Reads the program's error output until `text` shows in it.
    static ::testing::AssertionResult waitFor(QProcess& p, QString& output, const QString& text, int ms = kStartMs) {
        if (!p.waitForStarted(10000)) return ::testing::AssertionFailure() << "the program did not start";
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms) {
            p.waitForReadyRead(200);
            output += QString::fromLocal8Bit(p.readAllStandardError());
            if (output.contains(text)) return ::testing::AssertionSuccess();
            if (p.state() == QProcess::NotRunning)
                return ::testing::AssertionFailure() << "the program ended: " << output.toStdString();
        }
        return ::testing::AssertionFailure()
            << "no \"" << text.toStdString() << "\" after " << ms << " ms: " << output.toStdString();
    }
    // Starts the program with the test login and waits until its session runs.
    ::testing::AssertionResult start(const QString& login) {
        proc = launch(home.path(), login);
        errors.clear();
        return waitFor(*proc, errors, QStringLiteral("nardex: session started"));
    }
    // Sends the signal to `p` and waits for its end; the time it took, -1 when
    // it did not end.
    static qint64 endWith(QProcess& p, int sig) {
        QElapsedTimer t;
        t.start();
        ::kill(pid_t(p.processId()), sig);
        if (!p.waitForFinished(kEndMs * 4)) return -1;
        return t.elapsed();
    }

    // Sends the signal and waits for the end; the time it took, -1 when it
    // did not end.
    qint64 endWith(int sig) { return endWith(*proc, sig); }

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

// A second program started on the dossier the first one works on (the
// embedded engine holds the file for one process): it says the dossier is open
// elsewhere and offers to try again, instead of waiting on the file with no
// word; a signal ends it there. The first one goes on, and once it has ended
// the dossier opens again.
TEST_F(ProgramEndTest, ASecondProgramOnTheSameDossierSaysItIsOpenElsewhere) {
    ASSERT_TRUE(start(QStringLiteral("JEAN:SECRET")));
    std::unique_ptr<QProcess> second = launch(home.path(), QStringLiteral("ADMIN2:BOSS"));
    QString output;
    ASSERT_TRUE(waitFor(*second, output,
                        QStringLiteral("nardex: showing message Le dossier D01 (exercice %1) est déjà ouvert dans un "
                                       "autre programme sur ce poste.")
                            .arg(QDate::currentDate().year()),
                        kStartMs / 3));
    EXPECT_FALSE(output.contains(QStringLiteral("session started")));
    const qint64 ms = endWith(*second, SIGTERM);
    ASSERT_GE(ms, 0) << "the second program is still running after SIGTERM";
    EXPECT_LT(ms, kEndMs);
    EXPECT_EQ(second->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second->exitCode(), 1);

    // The first program has not noticed anything.
    ASSERT_EQ(proc->state(), QProcess::Running);
    const qint64 first = endWith(SIGTERM);
    ASSERT_GE(first, 0);
    EXPECT_LT(first, kEndMs);
    EXPECT_EQ(proc->exitCode(), 0);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM T_LOGGING WHERE ID_USER=1 AND DATE_LOG_OFF IS NULL"), 0);

    ASSERT_TRUE(start(QStringLiteral("ADMIN2:BOSS")));
    ASSERT_GE(endWith(SIGTERM), 0);
}

// Whatever modal state the program is in when SIGTERM comes (the login, the
// first run's choice of MANAGER's password on a dossier this start created,
// the question about a session left open, the closing question, a dialog of
// the session, a question over that dialog), the first signal ends it within
// a few seconds and shows no window or question after the signal, with the
// clean end (exit code 0, never the forced end) and nothing half-written: the
// log-off recorded for a session that ran, nothing else changed. Each state is
// a case and a process of its own (NARDEX_ONE_PER_CASE_app): each starts the
// program, some twice.
enum class Before { Nothing, DossierRemoved, SessionLeftOpen };
struct ModalState {
    const char* id;
    Before before;
    const char* login;
    const char* then; // the user's steps once the session runs
    const char* shown;
    qint64 openSessionsAfter; // JEAN's sessions without a log-off
    qint64 usersAfter; // rows of T_USERS
};
const ModalState kModalStates[] = {
    {"LoginDialog", Before::Nothing, "-", "", "nardex: showing dialog frmPassWord", 0, 2},
    {"FirstRunManagersPassword", Before::DossierRemoved, "-", "", "nardex: showing dialog frmChangePassWord", 0, 0},
    {"SessionLeftOpenByAKilledProgram", Before::SessionLeftOpen, "JEAN:SECRET", "", "est déjà connecté(e) !", 1, 2},
    {"ClosingQuestion", Before::Nothing, "JEAN:SECRET", "menu:mnClose",
     "nardex: showing message Voulez-vous faire une sauvegarde ?", 0, 2},
    {"DialogOfTheSession", Before::Nothing, "JEAN:SECRET", "menu:mnChangePassWord",
     "nardex: showing dialog frmChangePassWord", 0, 2},
    {"QuestionOverADialog", Before::Nothing, "JEAN:SECRET", "menu:mnChangePassWord;close",
     "nardex: showing message Voulez-vous faire une sauvegarde ?", 0, 2},
};

class ProgramEndModal : public ProgramEndTest, public ::testing::WithParamInterface<ModalState> {};

TEST_P(ProgramEndModal, TheFirstSignalEndsTheModalState) {
    const ModalState& c = GetParam();
    switch (c.before) {
    case Before::Nothing: break;
    case Before::DossierRemoved: ASSERT_TRUE(QFile::remove(dbPath)); break;
    case Before::SessionLeftOpen:
        ASSERT_TRUE(start(QStringLiteral("JEAN:SECRET")));
        ::kill(pid_t(proc->processId()), SIGKILL);
        ASSERT_TRUE(proc->waitForFinished(kEndMs));
        break;
    }
    proc = launch(home.path(), QString::fromUtf8(c.login), QString::fromUtf8(c.then));
    errors.clear();
    ASSERT_TRUE(waitFor(*proc, errors, QString::fromUtf8(c.shown)));
    // Once the dialog has settled.
    QThread::msleep(300);
    errors += QString::fromLocal8Bit(proc->readAllStandardError());
    const qsizetype before = errors.size();
    const qint64 ms = endWith(SIGTERM);
    ASSERT_GE(ms, 0) << "still running after SIGTERM: " << errors.toStdString();
    errors += QString::fromLocal8Bit(proc->readAllStandardError());
    const QString after = errors.mid(before);
    EXPECT_LT(ms, kEndMs);
    EXPECT_EQ(proc->exitStatus(), QProcess::NormalExit);
    EXPECT_FALSE(after.contains(QStringLiteral("nardex: showing"))) << after.toStdString();
    // Always the clean end, never the forced one.
    EXPECT_EQ(proc->exitCode(), 0) << errors.toStdString();
    EXPECT_FALSE(after.contains(QStringLiteral("fin forcée"))) << after.toStdString();
    // The dossier opens again and holds what it held: the log-off of a
    // session that ran, the session a killed program left open, no MANAGER of
    // a first run whose password was never chosen.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM T_LOGGING WHERE ID_USER=1 AND DATE_LOG_OFF IS NULL"), c.openSessionsAfter);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM T_USERS"), c.usersAfter);
}

INSTANTIATE_TEST_SUITE_P(States, ProgramEndModal, ::testing::ValuesIn(kModalStates),
                         [](const ::testing::TestParamInfo<ModalState>& info) { return std::string(info.param.id); });

} // namespace
