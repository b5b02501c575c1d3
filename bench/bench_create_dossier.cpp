// Time to create a dossier database (full schema and seeded rows) through the
// program's own code, beside the time isql-fb needs for the same statements.
//
//   bench_create_dossier [runs]      (default 3 runs; the best time of each side)
//
// The database password reaches isql-fb through ISC_PASSWORD in its environment,
// never its command line.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

#include "core/USchema.h"
#include "core/USchemaUpgrade.h"
#include "core/WorkingContext.h"
#include "BenchUtil.h"
#include "fb/Connection.h"
#include "fb/Error.h"
#include "fb/Query.h"

namespace {

// The table name is joined into the SQL text because a parameter can stand for a value but not for
// an identifier; the callers here pass fixed names.
qint64 count(fb::Connection& c, const QString& table) {
    fb::Query q(c, QStringLiteral("SELECT COUNT(*) FROM ") + table);
    q.Open();
    return q.FieldByIndex(0).AsInteger();
}

// Creates one dossier database through the program's code; returns the milliseconds.
double createWithProgram(const QString& path) {
    // Each run reuses the same path, so the previous run's file goes first, before the clock
    // starts.
    QFile::remove(path);
    QElapsedTimer t;
    t.start();
    fb::Connection c;
    c.Create(path, WC().DbUser, WC().DbPassword, 4096, QStringLiteral("WIN1252"));
    CreateDossierSchema(c);
    SeedDossierRows(c);
    // The close is inside the measured time, as the isql-fb side also runs until its process has
    // ended.
    c.Close();
    // Nanoseconds over 1e6 keep the fraction: 2,500,000 ns gives 2.5 ms.
    return t.nsecsElapsed() / 1e6;
}

// The same statements through isql-fb; returns the milliseconds, or -1 on failure.
double createWithIsql(const QString& isql, const QString& path, const QString& scriptPath) {
    QFile::remove(path);
    QString quoted = path;
    // A quote inside an SQL literal is written twice: /tmp/l'an becomes '/tmp/l''an' in the CREATE
    // DATABASE line.
    quoted.replace(QLatin1Char('\''), QLatin1String("''"));
    QFile f(scriptPath);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return -1;
    // Page size and character set must stay equal to those given to Create in createWithProgram,
    // or the two sides no longer do the same work.
    f.write(
        QStringLiteral("CREATE DATABASE '%1' PAGE_SIZE 4096 DEFAULT CHARACTER SET WIN1252;\n").arg(quoted).toUtf8());
    f.write(DossierSchemaScript().toUtf8());
    f.write("\n");
    f.write(SeedScript().toUtf8());
    // Closing flushes the script to disk before the other process reads it; writing it stays
    // outside the measured time.
    f.close();

    QProcess p;
    // The process environment replaces the inherited one whole, so it starts as a copy of the
    // system's and gains only the password.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ISC_PASSWORD"), WC().DbPassword);
    p.setProcessEnvironment(env);
    QElapsedTimer t;
    t.start();
    // The arguments go as a list, with no shell to quote for. UTF8 matches the script's toUtf8
    // encoding, and -bail stops at the first failing statement.
    p.start(isql,
            {QStringLiteral("-user"), WC().DbUser, QStringLiteral("-ch"), QStringLiteral("UTF8"),
             QStringLiteral("-bail"), QStringLiteral("-q"), QStringLiteral("-i"), scriptPath});
    // False covers a program that could not start as well as one still running after 600,000 ms,
    // ten minutes.
    if (!p.waitForFinished(600000)) return -1;
    const double ms = t.nsecsElapsed() / 1e6;
    const QByteArray err = p.readAllStandardError();
    // Any text on the error stream counts as a failure, even with exit code 0.
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0 || !err.trimmed().isEmpty()) {
        std::fprintf(stderr, "isql-fb a échoué (%d) : %s\n", p.exitCode(), err.constData());
        return -1;
    }
    return ms;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int runs = bench::runsArg(argc, argv, 3);

    QString isql = QStandardPaths::findExecutable(QStringLiteral("isql-fb"));
    if (isql.isEmpty()) isql = QStandardPaths::findExecutable(QStringLiteral("isql"));
    if (isql.isEmpty()) {
        std::fprintf(stderr, "isql-fb introuvable\n");
        return 2;
    }
    // The folder and the files in it are deleted when dir goes out of scope, on the early returns
    // too.
    QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/nardex-bench-XXXXXX"));
    if (!dir.isValid()) return 2;
    const QString programDb = dir.filePath(QStringLiteral("program.fdb"));
    const QString isqlDb = dir.filePath(QStringLiteral("isql.fdb"));
    const QString script = dir.filePath(QStringLiteral("dossier.sql"));
    bench::requireDiskFolder(programDb);

    // Starts above any real time, so the first run always replaces it.
    double bestProgram = 1e18, bestIsql = 1e18;
    try {
        for (int i = 0; i < runs; ++i) {
            const double a = createWithProgram(programDb);
            const double b = createWithIsql(isql, isqlDb, script);
            if (b < 0) return 1;
            std::printf("run %d: program %.1f ms, isql-fb %.1f ms\n", i + 1, a, b);
            bestProgram = std::min(bestProgram, a);
            bestIsql = std::min(bestIsql, b);
        }
        // Both databases hold the same rows.
        for (const QString& db : {programDb, isqlDb}) {
            fb::Connection c;
            c.Open(db, WC().DbUser, WC().DbPassword);
            std::printf("%s: RAPPORT %lld rows, FWIL %lld rows\n", qPrintable(QFileInfo(db).fileName()),
                        count(c, QStringLiteral("RAPPORT")), count(c, QStringLiteral("FWIL")));
            c.Close();
        }
    } catch (const fb::Error& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 1;
    }
    // Below 1 the program is the faster: 300 ms against 250 ms gives 1.20, within the target.
    const double ratio = bestProgram / bestIsql;
    std::printf("create dossier (best of %d): program %.1f ms, isql-fb %.1f ms, ratio %.2f (target <= 1.50)\n", runs,
                bestProgram, bestIsql, ratio);
    return bench::exitCode(bench::verdict("create dossier: program / isql-fb", ratio, 1.5));
}
