// Time of a backup of a dossier of a year's 1,000,000 sales lines through the backup
// window's routine (the shared connection closed, gbak run and checked, the
// file on the disk and its SHA-256 written beside it, the file renamed, the
// connection opened again), beside the same backup made by hand: the
// connection let go, the same gbak command on the same file, the file flushed
// to the disk, its SHA-256 computed and written beside it and flushed, the
// database attached again, as a careful engineer
// makes a backup that survives a power cut and is known whole when restored
// (written here, not the program's); gbak alone is printed beside. And the
// exit backup (gbak alone, no fingerprint).
//
//   bench_backup [runs]      (default 5 runs of each; medians)
//
// Target: the window's backup within 1.2 times the same backup by hand.
#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <fcntl.h>
#include <unistd.h>
#include <cstdio>
#include <vector>

#include "BenchUtil.h"
#include "core/UDM.h"
#include "core/USchema.h"
#include "core/USchemaUpgrade.h"
#include "core/WorkingContext.h"
#include "fb/Connection.h"
#include "maintenance/UAutoSave.h"
#include "maintenance/USaveRestore.h"
#include "ui/UMsgBox.h"

using namespace bench;

namespace {

// A year's sales lines (bench/YearDossier.h); a hundredth in the quick run.
const int kArticles = bench::sized(25000);
const int kCustomers = bench::sized(5000);
const int kInvoices = bench::sized(100000); // 10 lines each: 1,000,000 sales lines
constexpr int kLinesPerInvoice = 10;


void fill(fb::Connection& c) {
    c.ExecuteImmediate(QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= %1) DO BEGIN "
                                      "INSERT INTO FART (ID_ART, CODE_B, DESIG, P_VENTE, P_HA, TVA, VISIBLE) VALUES "
                                      "(:I, '613' || LPAD(:I, 9, '0'), 'ARTICLE ' || :I, 100 + MOD(:I, 900), "
                                      "80 + MOD(:I, 700), 19, 1); I = I + 1; END END")
                           .arg(kArticles));
    c.ExecuteImmediate(QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= %1) DO BEGIN "
                                      "INSERT INTO FCL (ID_CLIENT, NOM) VALUES (:I, 'CLIENT ' || :I); "
                                      "I = I + 1; END END")
                           .arg(kCustomers));
    c.ExecuteImmediate(
        QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 1; DECLARE N INTEGER; BEGIN WHILE (I <= %1) DO BEGIN "
                       "INSERT INTO FENT (ID_FACT, NOFACT, DFACT, ID_CLIENT, MP, AVOIR, MTHT, MTTVA) VALUES (:I, "
                       "LPAD(:I, 6, '0'), DATEADD(MOD(:I, 360) DAY TO DATE '2024-01-01'), MOD(:I, %3) + 1, 0, 1, "
                       "1000 + MOD(:I, 500), 190); N = 1; WHILE (N <= %2) DO BEGIN "
                       "INSERT INTO FDET (ID_FACT, NUM, ID_ART, DESIG, QTE, P_UNIT, TVA, REMISE, AVOIR, CTL, "
                       "ID_DEPOT) VALUES (:I, :N, MOD(:I * 37 + :N * 7919, %4) + 1, 'ARTICLE VENDU', 1 + MOD(:N, 5), "
                       "100, 19, 0, 1, '1', 1); N = N + 1; END I = I + 1; END END")
            .arg(kInvoices)
            .arg(kLinesPerInvoice)
            .arg(kCustomers)
            .arg(kArticles));
    c.Commit();
}

// The file's bytes on the disk, as a careful engineer flushes a backup.
bool flushToDisk(const QString& file) {
    const int fd = ::open(QFile::encodeName(file).constData(), O_RDONLY);
    if (fd < 0) return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

// The backup's SHA-256, hex, written beside it and flushed; empty on failure.
QByteArray fingerprint(const QString& file) {
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly)) return {};
    QCryptographicHash h(QCryptographicHash::Sha256);
    if (!h.addData(&in)) return {};
    const QByteArray hex = h.result().toHex();
    QFile out(file + QStringLiteral(".sha256"));
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(hex + "\n") != hex.size() + 1) return {};
    out.close();
    return flushToDisk(out.fileName()) ? hex : QByteArray();
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int runs = runsArg(argc, argv, 5);
    QTemporaryDir dir;
    WorkingContext& wc = WC();
    wc.AppDir = dir.path() + QStringLiteral("/app/");
    wc.TempDir = dir.path() + QStringLiteral("/temp/");
    wc.DossierSettingsDir = wc.AppDir + QStringLiteral("D01/");
    wc.DossierCode = QStringLiteral("D01");
    wc.ExerciseYear = 2024;
    wc.DatabaseFileName = QStringLiteral("D01_NARDEX_2024.FDB");
    wc.DossierDataDir = dir.path() + QStringLiteral("/data/");
    wc.DatabaseName = wc.DossierDataDir + wc.DatabaseFileName;
    wc.IsSupervisor = true;
    for (const QString& d : {wc.AppDir, wc.TempDir, wc.DossierSettingsDir, wc.DossierDataDir}) QDir().mkpath(d);
    // No dialog stops the runs; a failure is printed.
    SetMsgBoxResponder([](const MsgBoxCall& c) {
        std::printf("  message: %s\n", c.text.toUtf8().constData());
        return int(mrOk);
    });

    try {
        QElapsedTimer t;
        t.start();
        {
            fb::Connection c;
            // the schema written with forced writes off, then on as the program's dossiers
            bench::createBenchDossier(c, wc.DatabaseName);
            SeedDossierRows(c);
            UpgradeSchema(c);
            if (c.InTransaction()) c.Commit();
            fill(c);
            MarkYearBuilt(c);
            c.Commit();
            c.Close();
        }
        {
            fb::Connection c;
            c.Open(wc.DatabaseName, wc.DbUser, wc.DbPassword);
            requireForcedWrites(c);
        }
        std::printf("Dossier: %d articles, %d customers, %d sales lines (%lld bytes), built in %.0f ms\n", kArticles,
                    kCustomers, kInvoices * kLinesPerInvoice, QFileInfo(wc.DatabaseName).size(), ms(t));
        const QString gbak = GbakProgram();
        if (gbak.isEmpty()) {
            std::printf("gbak not found\n");
            return 1;
        }

        TDM dm(nullptr, true);
        if (!dm.NARDEX.IsOpen()) {
            std::printf("cannot open: %s\n", dm.LastError.toUtf8().constData());
            return 1;
        }
        SetDM(&dm);

        const QString byWindow = dir.path() + QStringLiteral("/window.fbk");
        const QString byHand = dir.path() + QStringLiteral("/hand.fbk");
        std::vector<double> windowTimes, handTimes, gbakTimes, exitTimes;
        TfrmSaveRestore frm;
        frm.ReportSuccess = false;
        for (int i = 0; i <= runs; ++i) { // the first round warms the file cache and is not counted
            t.restart();
            const bool ok = frm.BackupTo(byWindow);
            const double w = ms(t);
            if (!ok) return 1;

            // By hand: the session's connection let go (the embedded engine
            // keeps the file for one process at a time), the same gbak command
            // on the same file, the file flushed and fingerprinted, and the
            // database attached again, as the window must do it.
            QFile::remove(byHand);
            t.restart();
            dm.CloseDatabase();
            const double closed = ms(t);
            QProcess p;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("ISC_USER"), wc.DbUser);
            env.insert(QStringLiteral("ISC_PASSWORD"), wc.DbPassword);
            p.setProcessEnvironment(env);
            p.start(gbak, {QStringLiteral("-b"), wc.DatabaseName, byHand});
            p.waitForFinished(-1);
            const double g = ms(t) - closed;
            if (p.exitCode() != 0) {
                std::printf("gbak by hand failed: %s\n", p.readAll().constData());
                return 1;
            }
            const bool flushed = flushToDisk(byHand);
            const QByteArray print = fingerprint(byHand);
            {
                fb::Connection again;
                again.Open(wc.DatabaseName, wc.DbUser, wc.DbPassword);
                again.Close();
            }
            const double h = ms(t);
            if (!flushed || print.isEmpty()) {
                std::printf("the backup by hand could not be flushed or fingerprinted\n");
                return 1;
            }
            dm.OpenDatabase();

            t.restart();
            const bool exitOk = RunExitBackup(nullptr);
            const double x = ms(t);
            if (!exitOk) return 1;
            if (i == 0) continue;
            windowTimes.push_back(w);
            handTimes.push_back(h);
            gbakTimes.push_back(g);
            exitTimes.push_back(x);
        }
        const double w = median(windowTimes), h = median(handTimes), g = median(gbakTimes), x = median(exitTimes);
        std::printf("Backup file: %lld bytes (load %s)\n", QFileInfo(byWindow).size(), qPrintable(machineLoad()));
        std::printf("gbak alone:                %8.0f ms\n", g);
        std::printf("by hand (gbak, flushed, SHA-256 beside): %8.0f ms\n", h);
        std::printf("window's BackupTo:         %8.0f ms\n", w);
        // Both backups hold the dossier: files of the same size, near enough (their headers' dates).
        const qint64 sw = QFileInfo(byWindow).size(), sh = QFileInfo(byHand).size();
        measuredRows(QStringLiteral("the window's backup file (bytes)"), sw);
        check(QStringLiteral("the window's backup against the one by hand"), sh > 0 && qAbs(sw - sh) * 100 <= sh,
              QStringLiteral("%1 bytes, by hand %2").arg(sw).arg(sh));
        verdict("window's BackupTo / the same backup by hand", h > 0 ? w / h : 0, 1.2);
        std::printf("window's BackupTo / gbak alone: %.2fx\n", g > 0 ? w / g : 0);
        std::printf("exit backup (RunExitBackup): %6.0f ms  (%.2f x gbak alone)\n", x, g > 0 ? x / g : 0);
        SetDM(nullptr);
    } catch (const std::exception& e) {
        std::printf("failed: %s\n", e.what());
        return 1;
    }
    return bench::exitCode();
}
