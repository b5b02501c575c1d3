// The program's start on a dossier it must not open as it is: under
// "nardex --pdf" no box opens, the French message goes to the standard error
// and the program ends with a failure, the cut-off year moved aside; and at a
// new dossier's first run, a program ended at the administrator's password
// question asks it again at the next start.
#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <csignal>
#include <gtest/gtest.h>
#include "core/WorkingContext.h"
#include "fb/Connection.h"
#include "support/DossierDb.h"

namespace {

QString program() { return QCoreApplication::applicationDirPath() + QStringLiteral("/nardex"); }

void prepare(QProcess& p, const QString& home, const QString& login) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("NARDEX_HOME"), home);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.remove(QStringLiteral("NARDEX_TEST_LOGIN"));
    if (!login.isEmpty()) env.insert(QStringLiteral("NARDEX_TEST_LOGIN"), login);
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(home);
}

// Reads the error output until one of `texts` shows; the one that did, empty
// when none did in time or the program ended first.
QString waitForOneOf(QProcess& p, QString& output, const QStringList& texts, int ms = 90000) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        p.waitForReadyRead(200);
        output += QString::fromLocal8Bit(p.readAllStandardError());
        for (const QString& text : texts)
            if (output.contains(text)) return text;
        if (p.state() == QProcess::NotRunning) return QString();
    }
    return QString();
}

} // namespace

TEST(StartWithoutYear, PdfCommandLineOnACutOffYearOpensNoBoxAndEndsWithItsMessage) {
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString dir = home.path() + QStringLiteral("/D01/");
    ASSERT_TRUE(QDir().mkpath(dir));
    const QString db = dir + QStringLiteral("D01_NARDEX_%1.FDB").arg(QDate::currentDate().year());
    ASSERT_TRUE(CopyTemplateDossier(db));
    {
        fb::Connection c;
        c.Open(db, WC().DbUser, WC().DbPassword);
        c.ExecuteImmediate(QStringLiteral("UPDATE T_YEAR_BUILD SET BUILD_STATE = 0"));
        c.Commit();
        c.Close();
    }
    QProcess p;
    prepare(p, home.path(), QString());
    p.start(program(),
            {QStringLiteral("--pdf"), QStringLiteral("RptFact"), QStringLiteral("1"),
             home.path() + QStringLiteral("/f.pdf")});
    ASSERT_TRUE(p.waitForStarted(10000));
    const bool ended = p.waitForFinished(90000);
    if (!ended) {
        p.kill();
        p.waitForFinished(5000);
    }
    const QString err = QString::fromLocal8Bit(p.readAllStandardError());
    ASSERT_TRUE(ended) << "the program waits on a box nobody sees: " << err.toStdString();
    EXPECT_NE(p.exitCode(), 0);
    EXPECT_TRUE(err.contains(QStringLiteral("avait été interrompue avant la fin"))) << err.toStdString();
    EXPECT_FALSE(err.contains(QStringLiteral("nardex: showing"))) << err.toStdString();
    // The cut-off file is kept under a dated name; nothing was built in its place.
    const QStringList aside =
        QDir(dir).entryList({QFileInfo(db).fileName() + QStringLiteral(".interrompu-*")}, QDir::Files);
    EXPECT_EQ(aside.size(), 1) << QDir(dir).entryList(QDir::Files).join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(err.contains(dir + aside.value(0))) << err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(db));
    EXPECT_FALSE(QFileInfo::exists(home.path() + QStringLiteral("/f.pdf")));
}

TEST(StartWithoutYear, TheAdministratorsPasswordIsAskedAgainWhileTheNewDossierHasNoUser) {
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString question = QStringLiteral("nardex: showing dialog frmChangePassWord");
    const QString refused = QStringLiteral("Aucun utilisateur n'est enregistré");
    for (int run = 0; run < 3; ++run) {
        SCOPED_TRACE(run);
        QProcess p;
        // A login without ":" types nothing: the dialogs wait for the user.
        prepare(p, home.path(), QStringLiteral("WAIT"));
        p.start(program(), {});
        ASSERT_TRUE(p.waitForStarted(10000));
        QString output;
        const QString seen = waitForOneOf(p, output, {question, refused});
        EXPECT_EQ(seen, question) << output.toStdString();
        // Ended at the question, as a shutdown or a kill would.
        ::kill(pid_t(p.processId()), SIGTERM);
        if (!p.waitForFinished(20000)) {
            p.kill();
            p.waitForFinished(5000);
        }
        if (seen != question) break;
    }
}
