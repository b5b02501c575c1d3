// Timing of the migration from the earlier edition: a generated year of 20,000
// sales invoices and 100,000 lines in Paradox tables (written here with pxlib,
// as the tests write theirs) carried into a dossier year, beside the bare
// work: the same tables read with pxlib and the same header and line rows
// inserted by prepared statements in one transaction, ids counted here.
//
//   bench_migration [runs]      (default 3 runs of each measure; medians)
//
// Target: the migration within 1.5 times the reading plus the bare inserts.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QHash>
#include <QTemporaryDir>
#include <cstdio>
#include <vector>

#include "BenchUtil.h"
#include "core/UDM.h"
#include "core/USession.h"
#include "core/WorkingContext.h"
#include "fb/Connection.h"
#include "fb/Query.h"
#include "maintenance/UImportFromNardex.h"
#include "platform/ParadoxTable.h"

using bench::median;
using bench::ms;

namespace {

constexpr int kInvoices = 20000;
constexpr int kLines = 100000;
constexpr int kArticles = 5000;
constexpr char A = 0x01, D = 0x02, N = 0x06, L = 0x09; // alpha, date, number, logical

struct Col {
    const char* name;
    char type;
    int length;
};

ParadoxTable table(std::initializer_list<Col> cols) {
    ParadoxTable t;
    for (const Col& c : cols) t.fields.push_back({QString::fromLatin1(c.name), c.type, c.length});
    return t;
}

void write(const QString& folder, const char* file, const ParadoxTable& t) {
    QString error;
    if (!WriteParadoxTable(QDir(folder).filePath(QString::fromLatin1(file)), t, &error))
        throw std::runtime_error(error.toStdString());
}

// The year folder: the sales invoices and their lines; every other table the
// migration reads is there, empty.
void writeYear(const QString& y) {
    ParadoxTable fent = table({{"NOFACT", A, 6},
                               {"DFACT", D, 4},
                               {"CLIENT", A, 6},
                               {"MP", A, 2},
                               {"BNQ", A, 20},
                               {"CHQ", A, 20},
                               {"AVOIR", L, 1},
                               {"MTHT", N, 8},
                               {"MTTVA", N, 8},
                               {"MTREMISE", N, 8},
                               {"MTTMB", N, 8}});
    ParadoxTable fdet = table({{"NOFACT", A, 6},
                               {"NO", A, 3},
                               {"CODE", A, 8},
                               {"DESIG", A, 40},
                               {"QTE", N, 8},
                               {"P_UNIT", N, 8},
                               {"TVA", N, 8}});
    const QDate first(2015, 1, 1);
    for (int i = 0; i < kInvoices; ++i) {
        const QString no = QString::number(i + 1).rightJustified(5, QLatin1Char('0'));
        fent.rows.push_back({no, first.addDays(i % 360), QString::number(1 + i % 300), QStringLiteral("0"), QString(),
                             QString(), i % 50 == 0, 1250.5, 237.6, 0.0, 12.5});
    }
    for (int l = 0; l < kLines; ++l) {
        const int invoice = l / (kLines / kInvoices);
        const int art = 1 + (l * 37) % kArticles;
        fdet.rows.push_back({QString::number(invoice + 1).rightJustified(5, QLatin1Char('0')),
                             QString::number(1 + l % (kLines / kInvoices)), QString::number(art),
                             QStringLiteral("ARTICLE %1").arg(art), double(1 + l % 7), 250.1, 19.0});
    }
    write(y, "FENT.DB", fent);
    write(y, "FDET.DB", fdet);
    write(y, "HFACT.DB",
          table({{"NOFACT", A, 6},
                 {"DFACT", D, 4},
                 {"FOUR", A, 6},
                 {"NOFACTFOUR", A, 10},
                 {"DFACTFOUR", D, 4},
                 {"MP", A, 2},
                 {"BNQ", A, 20},
                 {"CHQ", A, 20},
                 {"REMISE", N, 8},
                 {"AVOIR", L, 1},
                 {"MTHT", N, 8},
                 {"MTTVA", N, 8},
                 {"MTREMISE", N, 8},
                 {"MTTMB", N, 8}}));
    write(y, "HFDETAIL.DB",
          table({{"NOFACT", A, 6}, {"CODE", A, 8}, {"QTE", N, 8}, {"P_UNIT", N, 8}, {"TVA", N, 8}, {"CTL", A, 1}}));
    write(y, "FENTP.DB",
          table({{"NOFACT", A, 6},
                 {"DFACT", D, 4},
                 {"CLIENT", A, 6},
                 {"MP", A, 2},
                 {"REMISE", N, 8},
                 {"MTHT", N, 8},
                 {"MTTVA", N, 8},
                 {"MTREMISE", N, 8},
                 {"MTTMB", N, 8}}));
    write(y, "FDETP.DB",
          table({{"NOFACT", A, 6},
                 {"NO", A, 3},
                 {"CODE", A, 8},
                 {"DESIG", A, 40},
                 {"QTE", N, 8},
                 {"P_UNIT", N, 8},
                 {"TVA", N, 8},
                 {"CTL", A, 1}}));
    write(y, "FENTBL.DB",
          table({{"NOFACT", A, 6}, {"DFACT", D, 4}, {"CLIENT", A, 6}, {"MTHT", N, 8}, {"MTTVA", N, 8}, {"NB", A, 30}}));
    write(y, "FDETBL.DB",
          table({{"NOFACT", A, 6},
                 {"CODE", A, 8},
                 {"DESIG", A, 40},
                 {"QTE", N, 8},
                 {"P_UNIT", N, 8},
                 {"TVA", N, 8},
                 {"CTL", A, 1}}));
    write(y, "SI.DB", table({{"CODE", A, 8}, {"SI", N, 8}}));
    write(y, "VCR.DB",
          table({{"CD_CLIENT", A, 6},
                 {"LIBELLE", A, 40},
                 {"ID", A, 8},
                 {"VDATE", D, 4},
                 {"CHQ", L, 1},
                 {"MONTANT", N, 8}}));
    write(y, "VFR.DB",
          table({{"CD_FOUR", A, 6}, {"LIBELLE", A, 40}, {"ID", A, 8}, {"VDATE", D, 4}, {"MONTANT", N, 8}}));
}

void fill(fb::Connection& c) {
    c.ExecuteImmediate(QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= %1) DO BEGIN "
                                      "INSERT INTO FART (ID_ART, DESIG, P_VENTE, TVA) VALUES (:I, 'ARTICLE ' || :I, "
                                      "100, 19); I = I + 1; END END")
                           .arg(kArticles));
    c.Commit();
}

const char* const kTables[] = {"FDET",   "FENT",   "FDET_H", "FENT_H",     "FDET_P", "FENT_P",
                               "FDET_L", "FENT_L", "FVCR",   "T_STK_INIT", "FVFR"};
const char* const kFiles[] = {"FENT.DB",   "FDET.DB",   "HFACT.DB", "HFDETAIL.DB", "FENTP.DB", "FDETP.DB",
                              "FENTBL.DB", "FDETBL.DB", "SI.DB",    "VCR.DB",      "VFR.DB"};

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int runs = bench::runsArg(argc, argv, 3);
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/MIGRATION_NARDEX_2026.FDB");
    const QString year = dir.path() + QStringLiteral("/OLD/A2015");
    QDir().mkpath(year);
    bench::managerSession();
    try {
        writeYear(year);
        {
            fb::Connection c;
            bench::createQuickDossier(c, path);
            fill(c);
            c.Close();
        }
        TDM dm(nullptr, false);
        dm.NARDEX.Open(path, WC().DbUser, WC().DbPassword);
        SetDM(&dm);
        auto reset = [&] {
            dm.WriteStep([&] {
                for (const char* t : kTables)
                    fb::Query(dm.NARDEX, QStringLiteral("DELETE FROM ") + QLatin1String(t)).ExecSQL();
            });
        };
        auto migrateOnce = [&] {
            reset();
            QElapsedTimer t;
            t.start();
            migr::MigrateYear(dm, year);
            return ms(t);
        };
        // The same tables read, the same rows written bare.
        auto bareOnce = [&] {
            reset();
            QElapsedTimer t;
            t.start();
            std::vector<ParadoxTable> old(std::size(kFiles));
            for (size_t i = 0; i < std::size(kFiles); ++i) {
                QString error;
                if (!ReadParadoxTable(QDir(year).filePath(QString::fromLatin1(kFiles[i])), old[i], &error))
                    throw std::runtime_error(error.toStdString());
            }
            const ParadoxTable& fent = old[0];
            const ParadoxTable& fdet = old[1];
            dm.WriteStep([&] {
                fb::Query head(dm.NARDEX,
                               QStringLiteral("INSERT INTO FENT (ID_FACT, NOFACT, NOFACT1, DFACT, HFACT, ID_CLIENT, "
                                              "ID_CHAUF, MP, BNQ, CHQ, AVOIR, REMISE, MTHT, MTTVA, MTREMISE, MTTMB, "
                                              "MT_VERSE, NB, DATEM, USERID) VALUES (:ID, :NO, :OLDNO, :D, "
                                              "CURRENT_TIME, :CL, -1, :MP, :BNQ, :CHQ, :AV, 0, :HT, :TVA, :REM, :TMB, "
                                              "0, NULL, CURRENT_DATE, 'MANAGER')"));
                fb::Query line(dm.NARDEX,
                               QStringLiteral("INSERT INTO FDET (ID_FACT, NUM, ID_ART, DESIG, QTE, P_HA, P_UNIT, TVA, "
                                              "REMISE, CTL) VALUES (:ID, :NUM, :ART, :DESIG, :QTE, 0, :PU, :TVA, 0, "
                                              "'1')"));
                QHash<QString, std::vector<const QVariantList*>> lines;
                for (const QVariantList& l : fdet.rows) lines[l[0].toString().trimmed()].push_back(&l);
                qint64 id = 0;
                for (const QVariantList& h : fent.rows) {
                    ++id;
                    const QString no = h[0].toString().trimmed();
                    const int sign = h[6].toBool() ? -1 : 1;
                    head.Bind({{"ID", id},
                               {"NO", QString::number(id).rightJustified(6, QLatin1Char('0'))},
                               {"OLDNO", no},
                               {"D", h[1].toDate()},
                               {"CL", h[2].toString().toLongLong()},
                               {"MP", h[3].toString().toLongLong()},
                               {"BNQ", h[4].toString()},
                               {"CHQ", h[5].toString()},
                               {"AV", sign},
                               {"HT", Money::fromDouble(h[7].toDouble()) * Money(sign)},
                               {"TVA", Money::fromDouble(h[8].toDouble()) * Money(sign)},
                               {"REM", Money::fromDouble(h[9].toDouble()) * Money(sign)},
                               {"TMB", Money::fromDouble(h[10].toDouble()) * Money(sign)}});
                    head.ExecSQL();
                    for (const QVariantList* l : lines.value(no)) {
                        line.Bind({{"ID", id},
                                   {"NUM", (*l)[1].toString().toLongLong()},
                                   {"ART", (*l)[2].toString().toLongLong()},
                                   {"DESIG", (*l)[3].toString().trimmed()},
                                   {"QTE", Money::fromDouble((*l)[4].toDouble()) * Money(sign)},
                                   {"PU", Money::fromDouble((*l)[5].toDouble())},
                                   {"TVA", Money::fromDouble((*l)[6].toDouble())}});
                        line.ExecSQL();
                    }
                }
            });
            return ms(t);
        };
        std::vector<double> migrations, bares, ratios;
        for (int r = 0; r <= runs; ++r) {
            const double tBare = bareOnce();
            const double tMigration = migrateOnce();
            if (r == 0) continue;
            migrations.push_back(tMigration);
            bares.push_back(tBare);
            ratios.push_back(tMigration / tBare);
        }
        {
            fb::Query q(dm.NARDEX,
                        QStringLiteral("SELECT (SELECT COUNT(*) FROM FENT), (SELECT COUNT(*) FROM FDET) "
                                       "FROM RDB$DATABASE"));
            q.Open();
            std::printf("Migrated %lld invoices and %lld lines\n", q.FieldByIndex(0).AsInteger(),
                        q.FieldByIndex(1).AsInteger());
        }
        std::printf(
            "Migration of %d invoices and %d lines: %.0f ms, pxlib reading and bare inserts %.0f ms: x%.2f "
            "(median of the runs' ratios; target 1.5)\n",
            kInvoices, kLines, median(migrations), median(bares), median(ratios));
        bench::verdict("migration / pxlib reading and bare inserts", median(ratios), 1.5);
        SetDM(nullptr);
    } catch (const std::exception& e) {
        std::printf("failed: %s\n", e.what());
        return 1;
    }
    return 0;
}
