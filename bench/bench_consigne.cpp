// Packaging voucher timings: the fill of the work table plus one generation,
// for a customer with 200 earlier invoices, in a dossier that holds only him
// and in one that also holds 5 000 other customers and 200 000 sales lines.
//
//   bench_consigne [other customers] [other sales lines]
//
// The two figures should agree within 20 %: the fill reads the customer's own
// history through the customer index, whatever the dossier holds besides.
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "BenchUtil.h"
#include "core/UDM.h"
#include "core/USchema.h"
#include "core/USchemaUpgrade.h"
#include "core/WorkingContext.h"
#include "fb/Connection.h"
#include "fb/Query.h"
#include "printing/URptFact_Consigne.h"

using namespace bench;

namespace {


// Invoices of one customer, `lines` lines each, dated one a day before 15/03.
void addInvoices(fb::Connection& c, qint64 client, qint64& nextId, int invoices, int lines, const QDate& last) {
    fb::Query h(c,
                QStringLiteral("INSERT INTO FENT (ID_FACT, NOFACT, DFACT, HFACT, ID_CLIENT, MP, AVOIR, MTHT, "
                               "MTTVA, MTREMISE, MTTMB) VALUES (:ID, :NO, :D, '09:00:00', :CL, 0, 1, 1000, 190, "
                               "0, 0)"));
    fb::Query d(c,
                QStringLiteral("INSERT INTO FDET (ID_FACT, NUM, ID_ART, QTE, P_UNIT, TVA, REMISE, AVOIR, CTL) "
                               "VALUES (:ID, :NUM, :ART, 24, 50, 19, 0, 1, '1')"));
    for (int i = 0; i < invoices; ++i) {
        const qint64 id = nextId++;
        h.ParamByName(QStringLiteral("ID")).AsInteger(id);
        h.ParamByName(QStringLiteral("NO")).AsString(QString::number(id).rightJustified(6, QLatin1Char('0')));
        h.ParamByName(QStringLiteral("D")).AsDate(last.addDays(-(i % 60)));
        h.ParamByName(QStringLiteral("CL")).AsInteger(client);
        h.ExecSQL();
        for (int n = 1; n <= lines; ++n) {
            d.ParamByName(QStringLiteral("ID")).AsInteger(id);
            d.ParamByName(QStringLiteral("NUM")).AsInteger(n);
            d.ParamByName(QStringLiteral("ART")).AsInteger(9010 + (n % 3));
            d.ExecSQL();
        }
    }
}

void buildDossier(const QString& path, int otherCustomers, int otherLines) {
    fb::Connection c;
    // the schema written with forced writes off, then on as the program's dossiers
    bench::createBenchDossier(c, path);
    SeedDossierRows(c);
    c.ExecuteImmediate(QStringLiteral("INSERT INTO FCL (ID_CLIENT, NOM, OLDSOLDE) VALUES (500, 'CLIENT BENCH', 0)"));
    c.ExecuteImmediate(QStringLiteral("INSERT INTO FEMB (ID_EMB, NO_ORD, LIBELLE) VALUES (1, 1, 'Casier')"));
    c.ExecuteImmediate(QStringLiteral("INSERT INTO FEMB (ID_EMB, NO_ORD, LIBELLE) VALUES (2, 2, 'Caisse')"));
    c.ExecuteImmediate(QStringLiteral("UPDATE FEMB SET ID_EMB = NO_ORD"));
    for (int a = 0; a < 3; ++a)
        c.ExecuteImmediate(QStringLiteral("INSERT INTO FART (ID_ART, DESIG, COND, ID_EMBALLAGE) VALUES (%1, "
                                          "'Boisson %1', 12, %2)")
                               .arg(9010 + a)
                               .arg(a == 2 ? 2 : 1));
    c.ExecuteImmediate(
        QStringLiteral("INSERT INTO SLD_EMB (TYPE_TIERS, ID_TIERS, ID_EMB, QTE) VALUES ('C', 500, 1, 10)"));
    c.Commit();
    qint64 nextId = 1000;
    addInvoices(c, 500, nextId, 200, 3, QDate(2024, 3, 14));
    c.Commit();
    // the rest of the dossier: other customers and their sales
    fb::Query cl(c, QStringLiteral("INSERT INTO FCL (ID_CLIENT, NOM, OLDSOLDE) VALUES (:ID, :NOM, 0)"));
    for (int i = 0; i < otherCustomers; ++i) {
        cl.ParamByName(QStringLiteral("ID")).AsInteger(1000 + i);
        cl.ParamByName(QStringLiteral("NOM")).AsString(QStringLiteral("CLIENT %1").arg(i));
        cl.ExecSQL();
    }
    c.Commit();
    const int linesPerInvoice = 10;
    const int invoices = otherLines / linesPerInvoice;
    for (int i = 0; i < invoices; ++i) {
        addInvoices(c, 1000 + (i % std::max(1, otherCustomers)), nextId, 1, linesPerInvoice, QDate(2024, 3, 14));
        if (i % 2000 == 1999) c.Commit();
    }
    // the voucher's invoice
    c.ExecuteImmediate(
        QStringLiteral("INSERT INTO FENT (ID_FACT, NOFACT, DFACT, HFACT, ID_CLIENT, MP, AVOIR, MTHT, "
                       "MTTVA, MTREMISE, MTTMB) VALUES (1, '000001', '2024-03-15', '10:30:00', 500, 0, "
                       "1, 1000, 190, 0, 0)"));
    for (int n = 1; n <= 5; ++n)
        c.ExecuteImmediate(QStringLiteral("INSERT INTO FDET (ID_FACT, NUM, ID_ART, QTE, P_UNIT, TVA, REMISE, AVOIR, "
                                          "CTL) VALUES (1, %1, %2, 24, 50, 19, 0, 1, '1')")
                               .arg(n)
                               .arg(9010 + n % 3));
    c.Commit();
    c.Close();
}

// Best of 20: a new voucher each time (fill, then one generation).
double timeVoucher(const QString& path) {
    TDM dm(nullptr, false);
    SetDM(&dm);
    dm.NARDEX.Open(path, WC().DbUser, WC().DbPassword);
    double best = 1e12;
    for (int run = 0; run < 21; ++run) {
        TfrmRptFact_Consigne v;
        v.IdFact = 1;
        v.IdClient = 500;
        v.PrintBalances = true;
        QElapsedTimer t;
        t.start();
        const report::ReportPages pages = v.Pages();
        const double elapsed = ms(t);
        if (run > 0) best = std::min(best, elapsed); // the first run warms the cache
        if (pages.count() != 1) std::printf("unexpected page count %d\n", pages.count());
    }
    dm.NARDEX.Close();
    SetDM(nullptr);
    return best;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int others = argc > 1 ? std::max(0, atoi(argv[1])) : sized(5000);
    const int otherLines = argc > 2 ? std::max(0, atoi(argv[2])) : sized(200000);
    WC().ExerciseYear = 2024;
    WC().PrintOldBalance = true;
    QTemporaryDir dir;
    // NARDEX_BENCH_DIR keeps the two dossiers there (to look at the engine's plans)
    if (!qEnvironmentVariableIsEmpty("NARDEX_BENCH_DIR")) dir.setAutoRemove(false);
    WC().DossierSettingsDir = dir.path() + QLatin1Char('/');
    const QString base =
        qEnvironmentVariableIsEmpty("NARDEX_BENCH_DIR") ? dir.path() : qEnvironmentVariable("NARDEX_BENCH_DIR");
    const QString small = base + QStringLiteral("/SMALL.FDB"), large = base + QStringLiteral("/LARGE.FDB");
    QFile::remove(small);
    QFile::remove(large);
    QElapsedTimer build;
    build.start();
    buildDossier(small, 0, 0);
    buildDossier(large, others, otherLines);
    std::printf("dossiers built in %.1f s\n", ms(build) / 1000);
    const double a = timeVoucher(small);
    const double b = timeVoucher(large);
    std::printf("packaging voucher, customer with 200 earlier invoices (fill + generation, best of 20):\n");
    std::printf("  dossier with that customer only                       %8.2f ms\n", a);
    std::printf("  with %d other customers and %d sales lines  %8.2f ms  (%+.1f %%)\n", others, otherLines, b,
                (b - a) / a * 100);
    return bench::exitCode(bench::verdict("with the other customers / alone", b / a, 1.2));
}
