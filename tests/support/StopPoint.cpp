/*
 * Runs one test of this program as a child, reads its standard output until the stop point's
 * message appears, then kills it; also supplies the id of a finished process.
 */
#include "support/StopPoint.h"
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <sys/wait.h>
#include <unistd.h>

QString KillChildAtStopPoint(const QString& childTest, const QString& point, QProcessEnvironment env) {
    env.insert(QStringLiteral("NARDEX_TEST_STOP_AT"), point);
    QProcess child;
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::SeparateChannels);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=") + childTest});
    if (!child.waitForStarted(10000)) return QStringLiteral("the child did not start");
    const QByteArray stopped = "STOPPED " + point.toLatin1();
    QByteArray out;
    QElapsedTimer t;
    t.start();
    // Output accumulates, so a message split over two reads is still found; the wait also ends
    // after 180 s or when the child exits.
    while (!out.contains(stopped) && t.elapsed() < 180000 && child.state() == QProcess::Running) {
        child.waitForReadyRead(500);
        out += child.readAllStandardOutput();
    }
    if (!out.contains(stopped)) {
        child.kill();
        child.waitForFinished(10000);
        return QStringLiteral("no stop at %1: ").arg(point) + QString::fromLocal8Bit(out) +
            QString::fromLocal8Bit(child.readAllStandardError());
    }
    child.kill(); // SIGKILL
    if (!child.waitForFinished(10000)) return QStringLiteral("the killed child did not end");
    return QString();
}

qint64 EndedProcessId() {
    // _exit skips the exit handlers and stdio buffers copied from the parent; waitpid then reaps
    // the child, so no zombie keeps the id.
    const pid_t pid = ::fork();
    if (pid == 0) ::_exit(0);
    ::waitpid(pid, nullptr, 0);
    return pid;
}
