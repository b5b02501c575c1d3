// The year closing and the central export on the year of a shop's dossier
// (YearDossier.h) and on a tenth of it, to show how each grows with the rows.
//
//   bench_closing [runs] [whole runs] [steps]     (default 3, and 0 on the whole year; every step)
//
// With 0 runs, each side is timed once, without a warming run. `steps` names
// the steps to measure, separated by commas (customers, suppliers, stock,
// average, loans, points, export); the others are left out, and the whole
// closing's verdict with them unless all its steps ran. With
// NARDEX_BENCH_POINTS_DUMP=<file> nothing is timed: the old points step runs
// once on points of every kind and the customers' points it leaves are written
// to <file>-<customers>, to compare two builds.
//
// The closed year is a copy of the year's dossier, given three packagings,
// articles sold in packs, loyalty points and loans; the next year is built
// from it as the program builds a year (TDM::CreateYearDatabase: the master
// data copied, forced writes on), so its triggers and its writes are the
// program's.
//
// Each step of the closing (maintenance/YearClosing: its grouped reading of the
// closed year and its writes into the next year, one transaction) beside the
// best statements for the same work on the same connections: the same grouped
// reads of the closed year, then the same rows loaded into a temporary table of
// the next year and written by one set-based statement (INSERT ... SELECT or
// MERGE) through the same triggers, committed; in turns, medians. Then the
// central export of the year (its database created, filled and zipped) beside
// the same database created and filled by prepared statements copying the
// rows, then packed by `zip -9`.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>
#include <map>

#include "BenchUtil.h"
#include "YearDossier.h"
#include "core/UDM.h"
#include "core/Settings.h"
#include "core/UStartup.h"
#include "core/WorkingContext.h"
#include "fb/Connection.h"
#include "fb/Query.h"
#include "fb/RowBlocks.h"
#include "fb/Script.h"
#include "maintenance/UExport_To_Central.h"
#include "maintenance/YearClosing.h"
#include "platform/Format.h"

using namespace bench;

namespace {

constexpr int kYear = 2026;

QString loadText() { return machineLoad().section(QLatin1Char(' '), 0, 2); }

qint64 countOf(fb::Connection& c, const QString& sql) {
    fb::Query q(c, sql);
    q.Open();
    const qint64 n = q.FieldByIndex(0).AsInteger();
    q.Close();
    c.Commit();
    return n;
}

// What the year's dossier lacks for the closing to carry everything: three
// packagings with articles sold in packs of 12, loyalty points on the till's
// turnover, 500 loan parties with 5,000 loans and borrowings, a till balance.
void completeClosedYear(fb::Connection& c) {
    const QStringList sql{
        QStringLiteral("DELETE FROM FEMB"),
        QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= 3) DO BEGIN "
                       "INSERT INTO FEMB (ID_EMB, NO_ORD, DIMINUTIF, LIBELLE, PRIX) VALUES (:I, :I, 'E' || :I, "
                       "'CAISSE ' || :I, 50); I = I + 1; END END"),
        // the insert trigger gives packagings ids of its own: the articles name 1 to 3
        QStringLiteral("UPDATE FEMB SET ID_EMB = NO_ORD"),
        QStringLiteral("UPDATE FART SET COND = 12, ID_EMBALLAGE = NULLIF(MOD(ID_ART, 4), 0) WHERE MOD(ID_ART, 8) <> 0"),
        QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= 500) DO BEGIN "
                       "INSERT INTO T_TIERS (ID_TIERS, NOM) VALUES (:I, 'TIERS ' || :I); I = I + 1; END END"),
        QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= 5000) DO BEGIN "
                       "INSERT INTO T_PRET (ID_PRET, ID_TIERS, PRET_EMPRUNT, TYPE_PRET, DATE_P, MONTANT, NOTA) "
                       "VALUES (:I, MOD(:I, 500) + 1, MOD(:I / 3, 2), MOD(:I, 3) / 2, DATE '2026-03-01', "
                       "100 + MOD(:I, 7) * 10, 'PRET'); I = I + 1; END END"),
        QStringLiteral("DELETE FROM SOLDE_CAISSE"),
        QStringLiteral("INSERT INTO SOLDE_CAISSE (ID_CAISSE, MT_SOLDE) VALUES (0, 15000)"),
    };
    for (const QString& s : sql) c.ExecuteImmediate(s);
    // The generated year has no settings row until a first opening seeds it:
    // seeded here, so that the closing counts packs and loyalty points.
    DossierSettings::SeedValues(QDate(kYear, 1, 1)).SeedParams(c);
    c.ExecuteImmediate(QStringLiteral("UPDATE T_PARAMS SET USE_PACK = 1, CA_POINT = 100, VAL_POINT = 1"));
    // A third of the customers bring points of their own (some with halves).
    c.ExecuteImmediate(
        QStringLiteral("UPDATE FCL SET OLD_NB_POINT = MOD(ID_CLIENT, 7) * 2.5 WHERE MOD(ID_CLIENT, 3) = 0"));
    c.Commit();
}

// The tables the best statements load their rows into, in the next year.
void createWorkTables(fb::Connection& c) {
    const QStringList sql{
        QStringLiteral("CREATE GLOBAL TEMPORARY TABLE BENCH_PARTY (ID INTEGER, OLDSOLDE NUMERIC(15, 2), "
                       "NB_POINT NUMERIC(15, 2)) ON COMMIT DELETE ROWS"),
        QStringLiteral("CREATE GLOBAL TEMPORARY TABLE BENCH_PACK (TYPE_TIERS CHAR(1), ID_TIERS INTEGER, "
                       "ID_EMB SMALLINT, QTE INTEGER) ON COMMIT DELETE ROWS"),
        QStringLiteral("CREATE GLOBAL TEMPORARY TABLE BENCH_STK (N INTEGER, ID_ART INTEGER, ID_DEPOT SMALLINT, "
                       "QTE NUMERIC(15, 4), P_UNIT NUMERIC(15, 2)) ON COMMIT DELETE ROWS"),
        QStringLiteral("CREATE GLOBAL TEMPORARY TABLE BENCH_STK_OLD (ID_ART INTEGER, QTE NUMERIC(18, 4)) "
                       "ON COMMIT DELETE ROWS"),
        QStringLiteral("CREATE GLOBAL TEMPORARY TABLE BENCH_LOAN (N INTEGER, ID_TIERS INTEGER, PRET_EMPRUNT "
                       "SMALLINT, TYPE_PRET SMALLINT, MONTANT NUMERIC(15, 4)) ON COMMIT DELETE ROWS"),
    };
    for (const QString& s : sql) c.ExecuteImmediate(s);
    c.Commit();
}

// The fastest block form found for loading rows: blocks of 256 rows.
constexpr int kLoadBlock = 256;

// ---- the best statements of each step, given the step's rows

void bestParties(YearClosing& closing, fb::Connection& src, fb::Connection& dst, bool customers) {
    // The same grouped reads of the closed year.
    const std::map<qint64, Money> balances = closing.Balances(customers);
    const std::map<qint64, Money> points = customers ? closing.LoyaltyPointsByClient() : std::map<qint64, Money>();
    const std::vector<YearClosing::Packaging> packs = closing.PackagingBalances(customers);
    const Money till = customers ? closing.TillBalance() : Money();
    const QString type = customers ? QStringLiteral("C") : QStringLiteral("F");
    {
        fb::RowBlocks load(dst,
                           QStringLiteral("INSERT INTO BENCH_PARTY (ID, OLDSOLDE, NB_POINT) VALUES (:ID, :S, :P);"),
                           {{"ID", "INTEGER"}, {"S", "NUMERIC(15, 2)"}, {"P", "NUMERIC(15, 2)"}}, kLoadBlock);
        for (const auto& [id, balance] : balances) {
            const auto p = points.find(id);
            load.add({id, QVariant::fromValue(balance), QVariant::fromValue(p == points.end() ? Money() : p->second)});
        }
        load.flush();
        fb::RowBlocks packLoad(dst,
                               QStringLiteral("INSERT INTO BENCH_PACK (TYPE_TIERS, ID_TIERS, ID_EMB, QTE) "
                                              "VALUES (:T, :ID, :E, :Q);"),
                               {{"T", "CHAR(1)"}, {"ID", "INTEGER"}, {"E", "SMALLINT"}, {"Q", "INTEGER"}}, kLoadBlock);
        for (const YearClosing::Packaging& p : packs) packLoad.add({type, p.party, p.packaging, p.quantity});
        packLoad.flush();
    }
    fb::Query del(dst, QStringLiteral("DELETE FROM SLD_EMB WHERE TYPE_TIERS = ?"));
    del.ParamByIndex(0).AsString(type);
    del.ExecSQL();
    dst.ExecuteImmediate(
        customers ? QStringLiteral("MERGE INTO FCL C USING BENCH_PARTY P ON C.ID_CLIENT = P.ID WHEN MATCHED "
                                   "THEN UPDATE SET OLDSOLDE = P.OLDSOLDE, NB_POINT = COALESCE(C.NB_POINT, "
                                   "0) - COALESCE(C.OLD_NB_POINT, 0) + P.NB_POINT, OLD_NB_POINT = P.NB_POINT")
                  : QStringLiteral("MERGE INTO FFR F USING BENCH_PARTY P ON F.ID_FOUR = P.ID WHEN MATCHED "
                                   "THEN UPDATE SET OLDSOLDE = P.OLDSOLDE"));
    dst.ExecuteImmediate(
        QStringLiteral("INSERT INTO SLD_EMB (TYPE_TIERS, ID_TIERS, ID_EMB, QTE) SELECT TYPE_TIERS, "
                       "ID_TIERS, ID_EMB, QTE FROM BENCH_PACK"));
    if (customers) {
        dst.ExecuteImmediate(QStringLiteral("DELETE FROM SOLDE_CAISSE WHERE ID_CAISSE = 0"));
        fb::Query q(dst, QStringLiteral("INSERT INTO SOLDE_CAISSE (ID_CAISSE, MT_SOLDE) VALUES (0, ?)"));
        q.ParamByIndex(0).AsDecimal(till);
        q.ExecSQL();
    }
    dst.Commit();
    if (src.InTransaction()) src.Commit();
}

void bestStock(YearClosing& closing, fb::Connection& src, fb::Connection& dst, StockValuation valuation) {
    const std::vector<YearClosing::StockRow> rows = closing.FinalStock(valuation);
    // As the program writes it: the triggers carry the depots, the articles
    // take the sum of their rows (less the opening stock replaced) in one
    // statement.
    {
        fb::Query ctx(dst,
                      QStringLiteral("SELECT RDB$SET_CONTEXT('USER_TRANSACTION', 'STK_INIT_ARTICLES', '1') "
                                     "FROM RDB$DATABASE"));
        ctx.Open();
    }
    dst.ExecuteImmediate(
        QStringLiteral("INSERT INTO BENCH_STK_OLD (ID_ART, QTE) SELECT ID_ART, SUM(COALESCE(QTE, "
                       "0)) FROM T_STK_INIT WHERE ID_ART IS NOT NULL GROUP BY ID_ART"));
    dst.ExecuteImmediate(QStringLiteral("DELETE FROM T_STK_INIT"));
    {
        fb::RowBlocks load(
            dst,
            QStringLiteral("INSERT INTO BENCH_STK (N, ID_ART, ID_DEPOT, QTE, P_UNIT) "
                           "VALUES (:N, :A, :D, :Q, :P);"),
            {{"N", "INTEGER"}, {"A", "INTEGER"}, {"D", "SMALLINT"}, {"Q", "NUMERIC(15, 4)"}, {"P", "NUMERIC(15, 2)"}},
            kLoadBlock);
        int n = 0;
        for (const YearClosing::StockRow& r : rows)
            load.add({++n, r.article, r.depot, QVariant::fromValue(r.quantity), QVariant::fromValue(r.price)});
        load.flush();
    }
    dst.ExecuteImmediate(
        QStringLiteral("INSERT INTO QTE_IN_DEPOT (ID_DEPOT, ID_ART, QT_ST) SELECT DISTINCT "
                       "S.ID_DEPOT, S.ID_ART, 0 FROM BENCH_STK S JOIN FDEPOT D ON D.ID_DEPOT = "
                       "S.ID_DEPOT JOIN FART A ON A.ID_ART = S.ID_ART WHERE NOT EXISTS (SELECT 1 "
                       "FROM QTE_IN_DEPOT Q WHERE Q.ID_DEPOT = S.ID_DEPOT AND Q.ID_ART = S.ID_ART)"));
    fb::Query ins(dst,
                  QStringLiteral("INSERT INTO T_STK_INIT (ID_ART, ID_DEPOT, DLC, DATE_SLD, QTE, P_UNIT) SELECT "
                                 "ID_ART, ID_DEPOT, NULL, ?, QTE, P_UNIT FROM BENCH_STK ORDER BY N"));
    ins.ParamByIndex(0).AsDate(QDate(kYear + 1, 1, 1));
    ins.ExecSQL();
    dst.ExecuteImmediate(QStringLiteral(
        "MERGE INTO FART A USING (SELECT ID_ART, SUM(Q) AS Q FROM (SELECT ID_ART, QTE AS Q FROM BENCH_STK "
        "UNION ALL SELECT ID_ART, -QTE FROM BENCH_STK_OLD) GROUP BY ID_ART) S ON A.ID_ART = S.ID_ART "
        "WHEN MATCHED THEN UPDATE SET QT_ST = COALESCE(A.QT_ST, 0) + S.Q, QTE_IN = COALESCE(A.QTE_IN, 0) + S.Q"));
    dst.Commit();
    if (src.InTransaction()) src.Commit();
}

void bestLoans(YearClosing& closing, fb::Connection& src, fb::Connection& dst) {
    const std::vector<YearClosing::LoanRow> rows = closing.LoanBalances();
    dst.ExecuteImmediate(QStringLiteral("DELETE FROM T_PRET WHERE ID_PRET = 0"));
    {
        fb::RowBlocks load(
            dst,
            QStringLiteral("INSERT INTO BENCH_LOAN (N, ID_TIERS, PRET_EMPRUNT, TYPE_PRET, MONTANT) "
                           "VALUES (:N, :T, :S, :K, :M);"),
            {{"N", "INTEGER"}, {"T", "INTEGER"}, {"S", "SMALLINT"}, {"K", "SMALLINT"}, {"M", "NUMERIC(15, 4)"}},
            kLoadBlock);
        int n = 0;
        for (const YearClosing::LoanRow& r : rows)
            load.add({++n, r.party, r.side, r.type, QVariant::fromValue(r.amount)});
        load.flush();
    }
    fb::Query ins(dst,
                  QStringLiteral("INSERT INTO T_PRET (ID_PRET, ID_TIERS, PRET_EMPRUNT, TYPE_PRET, DATE_P, "
                                 "MONTANT, NOTA) SELECT 0, ID_TIERS, PRET_EMPRUNT, TYPE_PRET, ?, MONTANT, ? "
                                 "FROM BENCH_LOAN ORDER BY N"));
    ins.ParamByIndex(0).AsDate(QDate(kYear, 1, 1));
    ins.ParamByIndex(1).AsString(QStringLiteral("SOLDE ANNEE ") + QString::number(kYear));
    ins.ExecSQL();
    dst.Commit();
    if (src.InTransaction()) src.Commit();
}

void bestOldPoints(YearClosing& closing, fb::Connection& src, fb::Connection& dst) {
    const std::map<qint64, Money> points = closing.LoyaltyPointsByClient();
    {
        fb::RowBlocks load(dst, QStringLiteral("INSERT INTO BENCH_PARTY (ID, NB_POINT) VALUES (:ID, :P);"),
                           {{"ID", "INTEGER"}, {"P", "NUMERIC(15, 2)"}}, kLoadBlock);
        for (const auto& [id, p] : points) load.add({id, qlonglong(p.roundDecimals(0).integerPart())});
        load.flush();
    }
    // A customer with nothing to add keeps his row (his points stay what they
    // are), unless he had none at all, which become 0.
    dst.ExecuteImmediate(
        QStringLiteral("MERGE INTO FCL C USING BENCH_PARTY P ON C.ID_CLIENT = P.ID WHEN MATCHED "
                       "AND (P.NB_POINT <> 0 OR C.NB_POINT IS NULL) "
                       "THEN UPDATE SET NB_POINT = COALESCE(C.NB_POINT, 0) + P.NB_POINT"));
    dst.Commit();
    if (src.InTransaction()) src.Commit();
}

// ---- the export's bare copy

// Copies the rows of `columns` of `table` by one prepared statement.
void copyTable(fb::Connection& src, fb::Connection& dst, const QString& table, const QString& columns) {
    const int n = int(columns.count(QLatin1Char(','))) + 1;
    QStringList marks;
    for (int i = 0; i < n; ++i) marks << QStringLiteral("?");
    fb::Query s(src, QStringLiteral("SELECT %1 FROM %2").arg(columns, table));
    fb::Query ins(dst, QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table, columns, marks.join(',')));
    for (s.Open(); !s.Eof(); s.Next()) {
        for (int i = 0; i < n; ++i) ins.ParamByIndex(i).AsVariant(s.FieldByIndex(i).AsVariant());
        ins.ExecSQL();
    }
}

// The columns each table of the export receives.
const std::vector<std::pair<const char*, const char*>> kExportColumns{
    {"FART",
     "ID_ART, CODE_B, IS_PERISSABLE, REF, ID_FAM, ID_MARK, DESIG, RAYON, COND, EMBALLAGE, ID_EMBALLAGE, UM, STK_AL, "
     "QT_ST, QT_SI, POIDS, PU_SI, P_HA, P_VENTE, TVA, TX_HUILE, PV1, PV2, PV3, PV4, PV5, QTE_IN, QTE_OUT, TO_EXPORT, "
     "VISIBLE, TEST_STK, TYPE_STK, DATEC, DATEM, ID_USER"},
    {"FCL",
     "ID_CLIENT, NOM, ID_COM, ID_CAT, ID_FAM, ADR, VILLE, ID_WIL, TEL, FAX, BLACKLIST, MF, RC, AI, CB, NIS, "
     "CREDIT_MAX, OLDSOLDE, CURSOLDE, MT_DIVERS, DATEC, DATEM, ID_USER"},
    {"FFR",
     "ID_FOUR, NOM, CONTACT, ACTIVITE, ADR, VILLE, ID_WIL, TEL, MOB, FAX, EMAIL, SITE, MF, RC, AI, CB, "
     "OLDSOLDE, CURSOLDE, MT_DIVERS, DATEC, DATEM, ID_USER"},
    {"FFAM", "ID_FAM, LIBELLE"},
    {"FFAM_DEP", "ID_FAM, LIBELLE"},
    {"FFAM_FCL", "ID_FAM, LIBELLE"},
    {"FENT",
     "ID_FACT, NOFACT, DFACT, HFACT, REMISE, ID_CLIENT, ID_CHAUF, MP, BNQ, CHQ, NB, AVOIR, MTHT, MTTVA, "
     "MTREMISE, MTTMB, MT_VERSE, MT_TH, DATE_ECH, DATEM, USERID"},
    {"FDET", "ID_FACT, NUM, ID_ART, QTE, P_UNIT, TVA, REMISE, AVOIR, CTL, ID_DEPOT, TX_HUILE"},
    {"FENT_H",
     "ID_FACT, NOFACT, DFACT, HFACT, REMISE, ID_FOUR, ID_CHAUF, MP, BNQ, CHQ, NB, AVOIR, MTHT, MTTVA, "
     "MTREMISE, MTTMB, MT_TH, NOFACTFOUR, DFACTFOUR, DATEM, USERID"},
    {"FDET_H", "ID_FACT, NUM, ID_ART, QTE, P_UNIT, TVA, REMISE, AVOIR, CTL, ID_DEPOT, TX_HUILE"},
    {"T_STK_INIT", "ID_ART, DLC, DATE_SLD, QTE, P_UNIT"},
    {"NET_R", "DATE_NET, MT_NET"},
    {"FVCR", "ID_VCR, ID_CLIENT, DATE_VCR, TIME_VCR, MONTANT, CHQ, LIBELLE, ID, DATEM, USERID"},
    {"FVFR", "ID_VFR, ID_FOUR, DATE_VFR, TIME_VFR, MONTANT, CHQ, LIBELLE, ID, DATEM, USERID"},
    {"MVT_STK", "ID_MVT, DATE_MVT, ID_ART, SENS, P_UNIT, QTE, LIBELLE, USERID, DATEM, ID_DEPOT"},
    {"FDEP", "ID_DEP, ID_FAM, DATE_DEP, TIME_DEP, MONTANT, LIBELLE, DATEC, DATEM, ID_USER"},
};

void bareExport(fb::Connection& src, const QString& databaseFile, const QString& archive) {
    QFile::remove(databaseFile);
    QFile::remove(archive);
    {
        fb::Connection exp;
        exp.Create(databaseFile, WC().DbUser, WC().DbPassword, 4096, QStringLiteral("WIN1252"));
        fb::Script(exp).Run(CentralExportSchema());
        if (exp.InTransaction()) exp.Commit();
        for (const auto& [table, columns] : kExportColumns)
            copyTable(src, exp, QString::fromLatin1(table), QString::fromLatin1(columns));
        exp.Commit();
        exp.Close();
    }
    src.Commit();
    QProcess::execute(QStringLiteral("zip"),
                      {QStringLiteral("-9"), QStringLiteral("-q"), QStringLiteral("-j"), archive, databaseFile});
    QFile::remove(databaseFile);
}

// Pages the engine has written for the attachment `c` so far (with forced
// writes on, each one waits for the disk).
qint64 pageWrites(fb::Connection& c) {
    fb::Query q(c,
                QStringLiteral("SELECT I.MON$PAGE_WRITES FROM MON$IO_STATS I JOIN MON$ATTACHMENTS A ON "
                               "A.MON$STAT_ID = I.MON$STAT_ID WHERE A.MON$ATTACHMENT_ID = CURRENT_CONNECTION"));
    q.Open();
    const qint64 n = q.Eof() ? 0 : q.FieldByIndex(0).AsInteger();
    q.Close();
    c.Commit();
    return n;
}

// Times `a` and `b` in turns: with `runs` 0, once each without a warming run
// (a step of the whole year takes minutes); counts the pages each side writes.
struct Measured {
    PairTimes t;
    double pagesA = 0, pagesB = 0;
};
Measured alternate(fb::Connection& written, int runs, const std::function<void()>& a, const std::function<void()>& b) {
    Measured m;
    int na = 0, nb = 0;
    const auto counted = [&written](const std::function<void()>& f, double& pages, int& n) {
        return [&written, &f, &pages, &n] {
            const qint64 before = pageWrites(written);
            f();
            pages += double(pageWrites(written) - before);
            ++n;
        };
    };
    const std::function<void()> ca = counted(a, m.pagesA, na), cb = counted(b, m.pagesB, nb);
    if (runs == 0)
        m.t = {timeMs(ca), timeMs(cb)};
    else
        m.t = timeAlternating(runs, ca, cb);
    m.pagesA /= qMax(1, na);
    m.pagesB /= qMax(1, nb);
    return m;
}

// One measure of the closing on the year of `sizes`.
bool measure(const char* title, const YearSizes& sizes, int runs, const QStringList& chosen) {
    QTemporaryDir dir;
    const QString closedPath = yearDossierCopy(dir.path(), sizes, DossierDatabaseFileName(WC().DossierCode, kYear));
    const QString nextPath = dir.path() + QLatin1Char('/') + DossierDatabaseFileName(WC().DossierCode, kYear + 1);
    fb::Connection closed, next;
    closed.Open(closedPath, WC().DbUser, WC().DbPassword);
    completeClosedYear(closed);
    {
        // The next year as the program builds it, seeded from the closed one.
        QElapsedTimer t;
        t.start();
        WC().DossierDataDir = dir.path() + QLatin1Char('/');
        TDM dm(nullptr, false);
        if (!dm.CreateYearDatabase(nextPath)) {
            std::printf("  the next year could not be built: %s\n", qPrintable(dm.LastError));
            return false;
        }
        std::printf("%s: next year built by the program in %.1f s\n", title, t.nsecsElapsed() / 1e9);
    }
    YearClosing::OpenNextYear(next, nextPath, WC().DbUser, WC().DbPassword);
    createWorkTables(next);
    std::printf("  next year's page cache: %lld pages\n",
                countOf(next, QStringLiteral("SELECT MON$PAGE_BUFFERS FROM MON$DATABASE")));
    std::printf("  closed year: %lld articles, %lld customers, %lld sale lines; next year: forced writes %s\n",
                countOf(closed, QStringLiteral("SELECT COUNT(*) FROM FART")),
                countOf(closed, QStringLiteral("SELECT COUNT(*) FROM FCL")),
                countOf(closed, QStringLiteral("SELECT COUNT(*) FROM FDET")),
                countOf(next, QStringLiteral("SELECT MON$FORCED_WRITES FROM MON$DATABASE")) ? "on" : "off");
    std::fflush(stdout);

    const QString dump = qEnvironmentVariable("NARDEX_BENCH_POINTS_DUMP");
    if (!dump.isEmpty()) {
        // The customers' points after the step, on points of every kind: a
        // third of the customers with points to add (some with halves, from
        // the closed year as completed above), half of the next year's with
        // points of their own, the others none.
        next.ExecuteImmediate(
            QStringLiteral("UPDATE FCL SET NB_POINT = MOD(ID_CLIENT, 5) WHERE MOD(ID_CLIENT, 2) = 0"));
        next.Commit();
    }
    YearClosing closing(closed, next, kYear);
    if (!dump.isEmpty()) {
        closing.AddOldPoints();
        QFile f(dump + QLatin1Char('-') + QString::number(sizes.customers));
        if (f.open(QIODevice::WriteOnly)) {
            fb::Query q(next, QStringLiteral("SELECT ID_CLIENT, NB_POINT FROM FCL ORDER BY ID_CLIENT"));
            for (q.Open(); !q.Eof(); q.Next())
                f.write((q.FieldByIndex(0).AsString() + QLatin1Char('|') +
                         (q.FieldByIndex(1).IsNull() ? QStringLiteral("null") : q.FieldByIndex(1).AsString()) +
                         QLatin1Char('\n'))
                            .toUtf8());
            q.Close();
            next.Commit();
        }
        std::printf("  the customers' points after the step written to %s\n", qPrintable(f.fileName()));
        next.Close();
        closed.Close();
        return true;
    }
    struct Step {
        const char* key;
        const char* what;
        bool inWhole;
        std::function<void()> feature, best;
    };
    const std::vector<Step> steps{
        {"customers", "customers (balances, points, packaging, till)", true, [&] { closing.CarryClients(); },
         [&] { bestParties(closing, closed, next, true); }},
        {"suppliers", "suppliers (balances, packaging)", true, [&] { closing.CarrySuppliers(); },
         [&] { bestParties(closing, closed, next, false); }},
        {"stock", "stock at the last purchase price", true, [&] { closing.CarryStock(StockValuation::LastPrice); },
         [&] { bestStock(closing, closed, next, StockValuation::LastPrice); }},
        {"average", "stock at the average cost", false, [&] { closing.CarryStock(StockValuation::AverageCost); },
         [&] { bestStock(closing, closed, next, StockValuation::AverageCost); }},
        {"loans", "loans and borrowings", true, [&] { closing.CarryLoans(); },
         [&] { bestLoans(closing, closed, next); }},
        {"points", "old points added", true, [&] { closing.AddOldPoints(); },
         [&] { bestOldPoints(closing, closed, next); }},
    };
    bool allMet = true;
    bool wholeRan = true;
    double whole = 0;
    std::printf("  each step against the same reads and set-based writes (medians of %d; load %s)\n", runs,
                qPrintable(loadText()));
    for (const Step& s : steps) {
        if (!chosen.isEmpty() && !chosen.contains(QLatin1String(s.key))) {
            if (s.inWhole) wholeRan = false;
            continue;
        }
        if (QLatin1String(s.key) == QLatin1String("points")) {
            // How many customers have points to add: the others' rows stay as
            // they are (those with no points at all get 0).
            int none = 0;
            const std::map<qint64, Money> points = closing.LoyaltyPointsByClient();
            for (const auto& [id, p] : points) none += p.roundDecimals(0).integerPart() == 0;
            closed.Commit();
            std::printf("  %zu customers, %d with no points to add; next year: %lld without points\n", points.size(),
                        none, countOf(next, QStringLiteral("SELECT COUNT(*) FROM FCL WHERE NB_POINT IS NULL")));
        }
        const Measured m = alternate(next, runs, s.feature, s.best);
        const PairTimes& t = m.t;
        std::printf("  %-46s step %9.1f ms   best %9.1f ms   (load %s)\n", s.what, t.a, t.b, qPrintable(loadText()));
        std::printf("  %-46s pages written: step %.0f, best %.0f\n", "", m.pagesA, m.pagesB);
        allMet = verdict("step / best statements", t.ratio(), 1.5) && allMet;
        if (s.inWhole) whole += t.a;
        std::fflush(stdout);
    }
    std::printf("  next year: %lld opening-stock rows, %lld packaging balances, %lld loan rows\n",
                countOf(next, QStringLiteral("SELECT COUNT(*) FROM T_STK_INIT")),
                countOf(next, QStringLiteral("SELECT COUNT(*) FROM SLD_EMB")),
                countOf(next, QStringLiteral("SELECT COUNT(*) FROM T_PRET WHERE ID_PRET = 0")));
    if (wholeRan) allMet = verdict("whole closing (its five steps), s", whole / 1000, 60, " s") && allMet;

    // The central export of the closed year (not with single runs: it copies
    // the whole year several times).
    if (runs == 0 || (!chosen.isEmpty() && !chosen.contains(QStringLiteral("export")))) {
        next.Close();
        closed.Close();
        return allMet;
    }
    closed.SetReadSnapshot(false);
    const QString exportDb = dir.path() + QStringLiteral("/export.fdb");
    const QString archive = dir.path() + QStringLiteral("/NARDEX_1_2026.DAT");
    const QString bareDb = dir.path() + QStringLiteral("/bare.fdb");
    const QString bareArchive = dir.path() + QStringLiteral("/bare.zip");
    PairTimes exp;
    try {
        exp = timeAlternating(
            runs,
            [&] {
                ExportToCentral(closed, exportDb, archive);
                closed.Commit();
            },
            [&] { bareExport(closed, bareDb, bareArchive); });
    } catch (const fb::Error& e) {
        // The central file keeps its article codes as small integers: a year
        // of more articles than they count is refused, nothing written.
        std::printf("  central export refused: %s\n", qPrintable(e.message().simplified()));
        if (closed.InTransaction()) closed.Rollback();
        next.Close();
        closed.Close();
        return allMet;
    }
    std::printf("  central export: archive %lld bytes, bare archive %lld bytes (load %s)\n", QFile(archive).size(),
                QFile(bareArchive).size(), qPrintable(loadText()));
    std::printf("  export (created, filled, zipped)               %9.1f ms\n", exp.a);
    std::printf("  bare prepared copy plus zip -9                 %9.1f ms\n", exp.b);
    allMet = verdict("export / bare copy and zip", exp.ratio(), 1.3) && allMet;
    next.Close();
    closed.Close();
    return allMet;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int runs = quickMode() ? 1 : argc > 1 ? qMax(0, QString::fromLocal8Bit(argv[1]).toInt()) : 3;
    const int wholeRuns = argc > 2 ? qMax(0, QString::fromLocal8Bit(argv[2]).toInt()) : 0;
    const QStringList chosen =
        argc > 3 ? QString::fromLocal8Bit(argv[3]).split(QLatin1Char(','), Qt::SkipEmptyParts) : QStringList();
    SetLocaleFormats();
    managerSession();
    WC().DossierCode = QStringLiteral("B01");
    WC().ServerAddress.clear();
    bool allMet = measure("a tenth of the year", tenthOfYear(), runs, chosen);
    allMet = measure("the year", YearSizes(), wholeRuns, chosen) && allMet;
    return bench::exitCode(allMet);
}
