#pragma once
// The program itself run by a bench as a user runs it (`nardex --pdf ...`), a
// process of its own: its exit code, its wall time and its resident peak.
#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <cerrno>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace bench {

struct ChildRun {
    int status = -1; // the program's exit code; -1 when it did not end normally
    qint64 peakKb = 0; // its resident peak
    double ms = 0;
};

// The program built beside the bench, or the one NARDEX_PROGRAM names.
inline QString programPath() {
    const QString program = qEnvironmentVariable("NARDEX_PROGRAM");
    return program.isEmpty() ? QCoreApplication::applicationDirPath() + QStringLiteral("/nardex") : program;
}

// Runs `program` with `args` (no shell: the arguments go as they are) and the
// environment given on top of this process's; its exit code and resident peak.
inline ChildRun runProgram(const QString& program, const QStringList& args, const QStringList& env) {
    std::vector<QByteArray> argBytes{QFile::encodeName(program)};
    for (const QString& a : args) argBytes.push_back(a.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& a : argBytes) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<QByteArray> envBytes;
    for (const QString& e : env) envBytes.push_back(e.toLocal8Bit());
    for (char** e = environ; *e; ++e) {
        const QByteArray kept(*e);
        const QByteArray name = kept.left(kept.indexOf('=') + 1);
        if (std::none_of(envBytes.begin(), envBytes.end(), [&](const QByteArray& b) { return b.startsWith(name); }))
            envBytes.push_back(kept);
    }
    std::vector<char*> envp;
    for (QByteArray& e : envBytes) envp.push_back(e.data());
    envp.push_back(nullptr);

    ChildRun r;
    QElapsedTimer t;
    t.start();
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), envp.data()) != 0) return r;
    int status = 0;
    struct rusage usage {};
    while (wait4(pid, &status, 0, &usage) < 0)
        if (errno != EINTR) return r;
    r.ms = t.nsecsElapsed() / 1e6;
    r.peakKb = usage.ru_maxrss; // kB on Linux
    if (WIFEXITED(status)) r.status = WEXITSTATUS(status);
    return r;
}

// A program folder `home` whose dossier D01 holds the year `year` of the
// database `database` (moved there) as the session opens it: the database's
// path in it, empty when the folder cannot be written.
inline QString programFolder(const QString& home, const QString& database, int year) {
    QDir().mkpath(home + QStringLiteral("/D01"));
    const QString db = home + QStringLiteral("/D01/D01_NARDEX_%1.FDB").arg(year);
    if (database != db && !QFile::rename(database, db)) return QString();
    QFile ini(home + QStringLiteral("/NARDEX.INI"));
    if (!ini.open(QIODevice::WriteOnly)) return QString();
    ini.write(QStringLiteral("[PARAM]\r\nCD_DOSSIER=D01\r\nNOM_DOSSIER=Banc\r\nEXER=%1\r\n").arg(year).toLatin1());
    return db;
}

} // namespace bench
