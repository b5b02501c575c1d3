// The program's start as a user meets it: from the process's start to the
// login dialog on the screen, the splash's two seconds included (target:
// 2.5 s), on a copy of the year's dossier, with the machine's load.
//
//   bench_start [runs]     (default 5 starts; their median is judged)
//
// The program folder is a temporary folder of its own (TMPDIR, on a disk):
// the year's dossier as dossier D01, exercise 2026, and its NARDEX.INI. The
// program built beside this bench (`nardex`) starts there without a display;
// as a test drives it, it says on its error output which dialog it shows, and
// it is ended by SIGTERM once the login dialog is shown. A start that shows
// another window first, or none, is a failed check.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <csignal>
#include <cstdio>

#include "BenchUtil.h"
#include "YearDossier.h"

using namespace bench;

namespace {

constexpr const char* kLoginShown = "nardex: showing dialog frmPassWord";

struct Start {
    double ms = 0; // to the login dialog; 0 when it did not show
    QString firstShown; // the first window the program said it showed
    QString output;
};

// One start of the program in `home`, ended once the login dialog showed (or
// after a minute).
Start startOnce(const QString& program, const QString& home) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("NARDEX_HOME"), home);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // The test drive: each dialog shown is said on the error output. The
    // login it would type is never reached: the program ends first.
    env.insert(QStringLiteral("NARDEX_TEST_LOGIN"), QStringLiteral("MANAGER:"));
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(home);
    p.setProcessChannelMode(QProcess::SeparateChannels);
    p.setStandardOutputFile(QProcess::nullDevice());
    Start s;
    QElapsedTimer t;
    t.start();
    p.start(program, {});
    if (!p.waitForStarted(30000)) {
        s.output = p.errorString();
        return s;
    }
    while (t.elapsed() < 60000 && p.state() != QProcess::NotRunning) {
        p.waitForReadyRead(5);
        s.output += QString::fromLocal8Bit(p.readAllStandardError());
        if (s.output.contains(QLatin1String(kLoginShown))) {
            s.ms = t.nsecsElapsed() / 1e6;
            break;
        }
    }
    const qsizetype at = s.output.indexOf(QLatin1String("nardex: showing "));
    if (at >= 0) s.firstShown = s.output.mid(at).section(QLatin1Char('\n'), 0, 0);
    if (p.state() != QProcess::NotRunning) {
        ::kill(pid_t(p.processId()), SIGTERM);
        if (!p.waitForFinished(30000)) {
            p.kill();
            p.waitForFinished(5000);
        }
    }
    return s;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int runs = quickMode() ? 1 : runsArg(argc, argv, 5);
    const QString program = QCoreApplication::applicationDirPath() + QStringLiteral("/nardex");
    if (!check(QStringLiteral("the program beside the bench"), QFileInfo(program).isExecutable(), program))
        return exitCode(false);

    QTemporaryDir home;
    const QString dossier = home.path() + QStringLiteral("/D01");
    QDir().mkpath(dossier);
    yearDossierCopy(dossier, YearSizes(), QStringLiteral("D01_NARDEX_2026.FDB"));
    {
        QFile ini(home.filePath(QStringLiteral("NARDEX.INI")));
        ini.open(QIODevice::WriteOnly);
        ini.write("[PARAM]\r\nCD_DOSSIER=D01\r\nNOM_DOSSIER=Dossier d'essai\r\nEXER=2026\r\n");
        ini.close();
        ini.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    }

    // A first start, untimed: the files the program reads (its own, the
    // engine's, the dossier's) are then in the system's cache, as at every
    // start of a workstation but its first of the day.
    const Start first = startOnce(program, home.path());
    if (!check(QStringLiteral("the login dialog at the first start"), first.ms > 0,
               first.firstShown.isEmpty() ? first.output.right(600) : first.firstShown))
        return exitCode(false);

    std::vector<double> times;
    bool ok = true;
    for (int i = 0; i < runs; ++i) {
        const Start s = startOnce(program, home.path());
        ok = check(QStringLiteral("the login dialog, start %1").arg(i + 1), s.ms > 0,
                   s.firstShown.isEmpty() ? s.output.right(600) : s.firstShown) &&
            ok;
        ok = check(QStringLiteral("the first window of start %1").arg(i + 1),
                   s.firstShown == QLatin1String(kLoginShown), s.firstShown) &&
            ok;
        std::printf("  start %d: login dialog at %.0f ms (load %s)\n", i + 1, s.ms, qPrintable(machineLoad()));
        std::fflush(stdout);
        if (s.ms > 0) times.push_back(s.ms);
    }
    if (!ok || times.empty()) return exitCode(false);
    std::printf("Start on the year's dossier to the login dialog: median %.0f ms of %d starts (load %s)\n",
                median(times), runs, qPrintable(machineLoad()));
    ok = verdict("start to the login dialog", median(times) / 1000.0, 2.5, " s") && ok;
    return exitCode(ok);
}
