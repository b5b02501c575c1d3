#pragma once
// A year of a shop's dossier for the timing programs: 100,000 articles of 50
// families with 20,000 extra barcodes, 5,000 customers with 50,000 customer
// prices, 2,000 suppliers, three depots, 200,000 invoices of 1,000,000 lines
// (each header stating what its lines give), 200,000
// payment rows on each side, 100,000 till tickets of 300,000 lines, purchase
// invoices, and a year of stock moves and transfers.
//
// It is generated once (server-side loops in one transaction, the stock
// triggers off while the rows go in) and kept as a file under the build folder
// (NARDEX_BENCH_CACHE_DIR, or the environment variable of that name), named
// after the generator's and the schema's versions: every timing program of a
// run, and the later runs, open the same file. A program that writes works on
// its own copy (yearDossierCopy).
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QString>
#include <QStringList>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <stdexcept>
#include <vector>

#include "BenchUtil.h"
#include "core/URecalcStock.h"
#include "core/USchema.h"
#include "core/USchemaUpgrade.h"
#include "fb/Connection.h"
#include "fb/Query.h"
#include "platform/Money.h"

namespace bench {

// What the year holds.
struct YearSizes {
    int articles = 100000;
    int extraBarcodes = 20000;
    int customers = 5000;
    int customerPrices = 50000;
    int suppliers = 2000;
    int depots = 3;
    int invoices = 200000;
    int invoiceLines = 1000000;
    int payments = 200000; // on each side
    int tickets = 100000;
    int ticketLines = 300000;
    int purchases = 20000;
    int purchaseLines = 100000;
    int stockMoves = 50000;
    int transfers = 2000;
    int transferLines = 20000;
};

// A tenth of the year (the same depots), to show how a measure grows with the rows.
inline YearSizes tenthOfYear() {
    YearSizes n;
    for (int* v : {&n.articles, &n.extraBarcodes, &n.customers, &n.customerPrices, &n.suppliers, &n.invoices,
                   &n.invoiceLines, &n.payments, &n.tickets, &n.ticketLines, &n.purchases, &n.purchaseLines,
                   &n.stockMoves, &n.transfers, &n.transferLines})
        *v /= 10;
    return n;
}

// A hundredth of `n` (the same depots, at least one of each): the quick run's year.
inline YearSizes hundredth(YearSizes n) {
    for (int* v : {&n.articles, &n.extraBarcodes, &n.customers, &n.customerPrices, &n.suppliers, &n.invoices,
                   &n.invoiceLines, &n.payments, &n.tickets, &n.ticketLines, &n.purchases, &n.purchaseLines,
                   &n.stockMoves, &n.transfers, &n.transferLines})
        *v = std::max(1, *v / 100);
    return n;
}

// Change when the generated rows change: the cached file is then made again.
constexpr int kYearGeneratorVersion = 8;

inline QString benchCacheDir() {
    QString dir = qEnvironmentVariable("NARDEX_BENCH_CACHE_DIR");
#ifdef NARDEX_BENCH_CACHE_DIR
    if (dir.isEmpty()) dir = QStringLiteral(NARDEX_BENCH_CACHE_DIR);
#endif
    if (dir.isEmpty()) dir = QDir::tempPath() + QStringLiteral("/nardex-bench");
    QDir().mkpath(dir);
    return dir;
}

namespace detail {

// The triggers of the tables the generator fills, switched off or on.
inline void setLoadTriggers(fb::Connection& c, bool active) {
    QStringList names;
    {
        fb::Query q(c,
                    QStringLiteral("SELECT TRIM(RDB$TRIGGER_NAME) FROM RDB$TRIGGERS WHERE RDB$RELATION_NAME IN "
                                   "('FDET', 'FDET_CS', 'FDET_H', 'MVT_STK', 'FDET_TR', 'FENT', 'FENT_CS', 'FENT_H', "
                                   "'FVCR', 'FVFR', 'FART', 'FENT_TR') AND COALESCE(RDB$SYSTEM_FLAG, 0) = 0"));
        for (q.Open(); !q.Eof(); q.Next()) names << q.FieldByIndex(0).AsString();
    }
    c.Commit();
    for (const QString& n : names)
        c.ExecuteImmediate(QStringLiteral("ALTER TRIGGER %1 %2")
                               .arg(n, active ? QStringLiteral("ACTIVE") : QStringLiteral("INACTIVE")));
    c.Commit();
}

// Rows one server-side loop inserts: `rows` runs for I = 1..count; with
// `lines`, each row is followed by `perRow` lines, `lines` running for
// N = 1..perRow. `before` runs first (the seeded rows a table gives up).
struct Fill {
    int count;
    QString rows;
    int perRow = 0;
    QString lines = {};
    QString before = {};
};

// A timed step of the generator: its loops, then the statements that follow
// them (generators set past the inserted numbers).
struct Step {
    const char* what;
    std::vector<Fill> fills;
    QStringList after = {};
};

inline void runFill(fb::Connection& c, const Fill& f) {
    if (!f.before.isEmpty()) c.ExecuteImmediate(f.before);
    QString body = f.rows;
    QString declare;
    if (!f.lines.isEmpty()) {
        body += QStringLiteral(" N = 1; WHILE (N <= %1) DO BEGIN %2 N = N + 1; END").arg(f.perRow).arg(f.lines);
        declare = QStringLiteral("DECLARE N INTEGER;");
    }
    c.ExecuteImmediate(QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 1; %1 BEGIN WHILE (I <= %2) DO BEGIN "
                                      "%3 I = I + 1; END END")
                           .arg(declare)
                           .arg(f.count)
                           .arg(body));
}

// The pre-tax total of an invoice of `lines` lines (quantities 1 + N mod 5 at
// 20, 19 % VAT): its header states what its lines give, as the editor saves it.
inline Money invoiceHt(int lines) {
    int quantity = 0;
    for (int n = 1; n <= lines; ++n) quantity += 1 + n % 5;
    return Money(quantity * 20);
}

// The article families of the year.
inline constexpr int kFamilies = 50;

inline std::vector<Step> yearSteps(const YearSizes& n) {
    // Dates run through the year in the order of the numbers.
    const auto day = [](int count) {
        return QStringLiteral("DATEADD(DAY, ((:I - 1) * 365) / %1, DATE '2026-01-01')").arg(count);
    };
    const auto per = [](int lines, int rows) { return qMax(1, lines / rows); };
    return {
        {"master data",
         {
             {n.depots,
              // The table's trigger numbers a new depot from its own
              // generator: the depot takes back the number every stock row,
              // line and transfer of the dossier gives it.
              QStringLiteral("INSERT INTO FDEPOT (ID_DEPOT, LIBELLE) VALUES (:I, 'DEPOT ' || :I);"
                             "UPDATE FDEPOT SET ID_DEPOT = :I WHERE LIBELLE = 'DEPOT ' || :I;"),
              0,
              {},
              QStringLiteral("DELETE FROM FDEPOT")},
             // The families the articles name (MOD(:I, 50) + 1), renumbered
             // as the depots are: every article is listed under its family.
             {kFamilies,
              QStringLiteral("INSERT INTO FFAM (ID_FAM, LIBELLE) VALUES (:I, 'FAMILLE ' || :I);"
                             "UPDATE FFAM SET ID_FAM = :I WHERE LIBELLE = 'FAMILLE ' || :I;"),
              0,
              {},
              QStringLiteral("DELETE FROM FFAM")},
             {n.articles,
              QStringLiteral(
                  "INSERT INTO FART (ID_ART, CODE_B, REF, DESIG, ID_FAM, P_VENTE, P_HA, TVA, QT_ST, VISIBLE, "
                  "TO_EXPORT, DATEC) VALUES (:I, '613' || LPAD(:I, 9, '0'), 'R' || :I, "
                  "DECODE(MOD(:I, 7), 0, 'Huile ', 1, 'SUCRE ', 2, 'Café ', 3, 'LAIT ', 4, 'Farine ', 5, 'EAU ', "
                  "'Savon ') || 'ARTICLE ' || :I || IIF(MOD(:I, 1000) = 0, ' RARE', ''), MOD(:I, %1) + 1, "
                  "10 + MOD(:I, 90), 5 + MOD(:I, 40), IIF(MOD(:I, 3) = 0, 9, 19), 1000, 1, "
                  "IIF(MOD(:I, 5000) = 0, 1, 0), DATE '2026-01-01');"
                  "IF (MOD(:I, 100) = 0) THEN INSERT INTO T_OTHER_PRICE (ID_PRICE, ID_ART, QTE_MIN, QTE_MAX, "
                  "PRIX) VALUES (:I, :I, 10, 100000, 8);")
                  .arg(kFamilies)},
             {n.extraBarcodes,
              QStringLiteral("INSERT INTO CODE_B (ID_CODE_B, ID_ART, CODE_B) VALUES (:I, MOD(:I * 5, %1) + 1, "
                             "'890' || LPAD(:I, 9, '0'));")
                  .arg(n.articles)},
             {n.depots,
              // The opening stock, 300 in each depot; the quantities in stock
              // are computed from it and the year's movements once loaded.
              QStringLiteral("INSERT INTO T_STK_INIT (ID_ART, DATE_SLD, QTE, P_UNIT, ID_DEPOT) SELECT ID_ART, "
                             "DATE '2026-01-01', 300, P_HA, :I FROM FART;")},
             {n.customers,
              QStringLiteral("INSERT INTO FCL (ID_CLIENT, NOM, ID_CAT) VALUES (:I, 'CLIENT ' || :I, -1);"),
              0,
              {},
              QStringLiteral("DELETE FROM FCL")},
             {n.suppliers, QStringLiteral("INSERT INTO FFR (ID_FOUR, NOM) VALUES (:I, 'FOURNISSEUR ' || :I);")},
             {n.customerPrices,
              QStringLiteral("INSERT INTO PV_CLT (ID_CLIENT, ID_ART, P_VENTE) VALUES (MOD(:I, %1) + 1, "
                             "MOD(:I * 7, %2) + 1, 9);")
                  .arg(n.customers)
                  .arg(n.articles)},
             {n.customerPrices / 10,
              QStringLiteral("INSERT INTO T_QUOTA_CLT (ID_CLIENT, ID_ART, QTE_C, QTE_P) VALUES (MOD(:I, %1) + 1, "
                             "MOD(:I * 11, %2) + 1, 100, 0);")
                  .arg(n.customers)
                  .arg(n.articles)},
         },
         // The keys given past what the rows hold, as the program's own
         // inserts leave them: a document or a customer made on the dossier
         // gets a key of its own.
         {QStringLiteral("SET GENERATOR GEN_ID_ART TO %1").arg(n.articles),
          // A family or depot made on the dossier draws past the numbers given.
          QStringLiteral("EXECUTE BLOCK AS DECLARE V BIGINT; BEGIN V = GEN_ID(GEN_ID_TABLE, 0); "
                         "IF (V < %1) THEN V = GEN_ID(GEN_ID_TABLE, %1 - V); END")
              .arg(qMax(kFamilies, n.depots)),
          QStringLiteral("SET GENERATOR GEN_ID_PRICE TO %1").arg(n.articles),
          QStringLiteral("SET GENERATOR GEN_ID_CLIENT TO %1").arg(n.customers),
          QStringLiteral("SET GENERATOR GEN_ID_FOUR TO %1").arg(n.suppliers)}},
        {"invoices and their lines",
         {
             {n.invoices,
              QStringLiteral("INSERT INTO FENT (ID_FACT, NOFACT, DFACT, HFACT, ID_CLIENT, MP, AVOIR, MTHT, MTTVA, "
                             "MTREMISE, MTTMB, MT_TH, REMISE, MT_VERSE, ID_CHAUF, USERID) VALUES (:I, "
                             "LPAD(:I, 6, '0'), %1, TIME '10:00', MOD(:I, %2) + 1, MOD(:I, 3), 1, %3, %4, 0, 0, 0, "
                             "0, 0, -1, 'MANAGER');")
                  .arg(day(n.invoices))
                  .arg(n.customers)
                  .arg(invoiceHt(per(n.invoiceLines, n.invoices)).toString(2),
                       (invoiceHt(per(n.invoiceLines, n.invoices)) * Money::fromString(QStringLiteral("0.19")))
                           .truncDecimals(2)
                           .toString(2)),
              per(n.invoiceLines, n.invoices),
              QStringLiteral("INSERT INTO FDET (ID_FACT, NUM, ID_ART, QTE, DESIG, P_UNIT, TVA, REMISE, AVOIR, CTL, "
                             "P_HA, ID_DEPOT, TX_HUILE) VALUES (:I, :N, MOD(:I * 13 + :N * 7919, %1) + 1, "
                             "1 + MOD(:N, 5), 'ARTICLE', 20, 19, 0, 1, '1', 5, MOD(:N, %2) + 1, 0);")
                  .arg(n.articles)
                  .arg(n.depots)},
         },
         {QStringLiteral("SET GENERATOR GEN_ID_FENT TO %1").arg(n.invoices)}},
        {"payment rows",
         {
             {n.payments,
              QStringLiteral("INSERT INTO FVCR (ID_VCR, ID_CLIENT, DATE_VCR, TIME_VCR, MONTANT, CHQ, LIBELLE, ID, "
                             "DATEM, USERID) VALUES (:I, MOD(:I, %1) + 1, %2, TIME '10:00', 119, 0, 'Pmt', "
                             "IIF(:I <= %3, 'F' || LPAD(:I, 6, '0'), 'V' || :I), %2, 'MANAGER');")
                  .arg(n.customers)
                  .arg(day(n.payments))
                  .arg(n.invoices)},
             {n.payments,
              QStringLiteral("INSERT INTO FVFR (ID_VFR, ID_FOUR, DATE_VFR, TIME_VFR, MONTANT, CHQ, LIBELLE, ID, "
                             "DATEM, USERID) VALUES (:I, MOD(:I, %1) + 1, %2, TIME '10:00', 119, 0, 'Pmt', "
                             "IIF(:I <= %3, 'H' || LPAD(:I, 6, '0'), 'V' || :I), %2, 'MANAGER');")
                  .arg(n.suppliers)
                  .arg(day(n.payments))
                  .arg(n.purchases)},
         },
         {QStringLiteral("SET GENERATOR GEN_ID_VCR TO %1").arg(n.payments),
          QStringLiteral("SET GENERATOR GEN_ID_VFR TO %1").arg(n.payments)}},
        {"till tickets",
         {
             {n.tickets,
              // Paid in cash, the sum of its lines (one unit at 50.00 each,
              // tax included), as the till writes a ticket; one in ten
              // charged to the shop's account customer (1), whose statement
              // is then a long one, the others anonymous.
              QStringLiteral("INSERT INTO FENT_CS (ID_FACT, ID_CLIENT, DFACT, HFACT, MT_CHQ, MT_ESP, MTREMISE, "
                             "MT_REM) VALUES (:I, IIF(MOD(:I, 10) = 0, '1', ''), %1, "
                             "TIME '11:00', 0, %2, 0, 0);")
                  .arg(day(n.tickets))
                  .arg(per(n.ticketLines, n.tickets) * 50),
              per(n.ticketLines, n.tickets),
              QStringLiteral("INSERT INTO FDET_CS (ID_FACT, NUM, ID_ART, QTE, P_HA, P_UNIT, TVA, ID_DEPOT) VALUES "
                             "(:I, :N, MOD(:I * 17 + :N, %1) + 1, 1, 5, 50, 19, MOD(:I + :N, %2) + 1);")
                  .arg(n.articles)
                  .arg(n.depots)},
         },
         {QStringLiteral("SET GENERATOR GEN_ID_FENT_CS TO %1").arg(n.tickets)}},
        {"purchases, moves and transfers",
         {
             {n.purchases,
              // Lines of 10 at 5.00, 19 % VAT: the header states what they give.
              QStringLiteral("INSERT INTO FENT_H (ID_FACT, NOFACT, DFACT, HFACT, ID_FOUR, MP, AVOIR, REMISE, MTHT, "
                             "MTTVA, MTREMISE, MTTMB, MT_TH, MT_VERSE, USERID) VALUES (:I, LPAD(:I, 6, '0'), %1, "
                             "TIME '09:00', MOD(:I, %2) + 1, 0, 1, 0, %3, %4, 0, 0, 0, 0, 'MANAGER');")
                  .arg(day(n.purchases))
                  .arg(n.suppliers)
                  .arg(Money(per(n.purchaseLines, n.purchases) * 50).toString(2),
                       (Money(per(n.purchaseLines, n.purchases) * 50) * Money::fromString(QStringLiteral("0.19")))
                           .truncDecimals(2)
                           .toString(2)),
              per(n.purchaseLines, n.purchases),
              QStringLiteral("INSERT INTO FDET_H (ID_FACT, NUM, ID_ART, DESIG, QTE, P_HA, P_UNIT, TVA, REMISE, AVOIR, "
                             "CTL, ID_DEPOT, TX_HUILE) VALUES (:I, :N, MOD(:I * 19 + :N, %1) + 1, 'ARTICLE', 10, 5, "
                             "5, 19, 0, 1, '1', 1, 0);")
                  .arg(n.articles)},
             {n.stockMoves,
              QStringLiteral("INSERT INTO MVT_STK (ID_MVT, DATE_MVT, ID_ART, SENS, QTE, ID_DEPOT) VALUES (:I, %1, "
                             "MOD(:I * 23, %2) + 1, 1, IIF(MOD(:I, 2) = 0, 2, -1), MOD(:I, %3) + 1);")
                  .arg(day(n.stockMoves))
                  .arg(n.articles)
                  .arg(n.depots)},
             {n.transfers,
              QStringLiteral("INSERT INTO FENT_TR (ID_FACT, NOFACT, DFACT, ID_DEPOT_SRC, ID_DEPOT_DST) VALUES (:I, "
                             "LPAD(:I, 5, '0'), %1, 1, 2);")
                  .arg(day(n.transfers)),
              per(n.transferLines, n.transfers),
              QStringLiteral("INSERT INTO FDET_TR (ID_FACT, NUM, ID_ART, QTE) VALUES (:I, :N, "
                             "MOD(:I * 29 + :N, %1) + 1, 1);")
                  .arg(n.articles)},
         },
         {QStringLiteral("SET GENERATOR GEN_ID_FENT_H TO %1").arg(n.purchases),
          QStringLiteral("SET GENERATOR GEN_ID_MVT_STK TO %1").arg(n.stockMoves)}},
    };
}

// The generated year read as the program reads it: every header states what
// its lines give, and every article's stock is the sum of its depots'. A
// mismatch stops the generation (a year the program would not write).
inline void checkYearAgrees(fb::Connection& c) {
    const struct {
        const char* what;
        const char* sql;
    } checks[] = {
        {"sales invoices whose totals are not their lines'",
         "SELECT COUNT(*) FROM FENT E WHERE E.MTHT IS DISTINCT FROM (SELECT SUM(D.QTE * D.P_UNIT) FROM FDET D "
         "WHERE D.ID_FACT = E.ID_FACT) OR E.MTTVA IS DISTINCT FROM (SELECT SUM(D.QTE * D.P_UNIT * D.TVA / 100) "
         "FROM FDET D WHERE D.ID_FACT = E.ID_FACT) OR E.MTREMISE IS DISTINCT FROM 0 OR E.MTTMB IS DISTINCT FROM 0 "
         "OR E.MT_TH IS DISTINCT FROM 0"},
        {"purchase invoices whose totals are not their lines'",
         "SELECT COUNT(*) FROM FENT_H E WHERE E.MTHT IS DISTINCT FROM (SELECT SUM(D.QTE * D.P_UNIT) FROM FDET_H D "
         "WHERE D.ID_FACT = E.ID_FACT) OR E.MTTVA IS DISTINCT FROM (SELECT SUM(D.QTE * D.P_UNIT * D.TVA / 100) "
         "FROM FDET_H D WHERE D.ID_FACT = E.ID_FACT) OR E.MTREMISE IS DISTINCT FROM 0 OR E.MTTMB IS DISTINCT FROM 0 "
         "OR E.MT_TH IS DISTINCT FROM 0"},
        {"till tickets whose amount is not their lines'",
         "SELECT COUNT(*) FROM FENT_CS E WHERE COALESCE(E.MT_ESP, 0) + COALESCE(E.MT_CHQ, 0) - COALESCE(E.MT_REM, 0) "
         "IS DISTINCT FROM (SELECT "
         "SUM(D.QTE * D.P_UNIT) FROM FDET_CS D WHERE D.ID_FACT = E.ID_FACT)"},
        {"articles whose stock is not their depots'",
         "SELECT COUNT(*) FROM (SELECT A.ID_ART FROM QTE_IN_DEPOT Q JOIN FART A ON A.ID_ART = Q.ID_ART GROUP BY "
         "A.ID_ART, A.QT_ST HAVING A.QT_ST IS DISTINCT FROM SUM(Q.QT_ST)) X"},
    };
    for (const auto& k : checks) {
        fb::Query q(c, QString::fromLatin1(k.sql));
        q.Open();
        const qint64 wrong = q.FieldByIndex(0).AsInteger();
        q.Close();
        if (wrong != 0) {
            std::fprintf(stderr, "  the generated year is not as the program writes it: %lld %s\n",
                         static_cast<long long>(wrong), k.what);
            std::exit(3);
        }
    }
    c.Commit();
}

inline void timed(const char* what, const std::function<void()>& f) {
    QElapsedTimer t;
    t.start();
    f();
    std::printf("    %s: %.1f s\n", what, t.nsecsElapsed() / 1e9);
    std::fflush(stdout);
}

inline void generate(const QString& path, const YearSizes& n) {
    fb::Connection c;
    createBenchDossier(c, path, false);
    SeedDossierRows(c);
    UpgradeSchema(c);
    if (c.InTransaction()) c.Commit();
    // The report catalogue, as the program writes it into a new dossier: a
    // dossier without it shows an empty report tree to whoever tries it.
    {
        fb::Query q(c, QStringLiteral("SELECT COUNT(*) FROM RAPPORT"));
        q.Open();
        if (q.FieldByIndex(0).AsInteger() == 0)
            throw std::runtime_error(
                "the year's dossier holds no report catalogue (RAPPORT): the program that "
                "builds it registers no report");
    }
    c.Commit();
    setLoadTriggers(c, false);
    for (const Step& s : yearSteps(n)) {
        timed(s.what, [&] {
            for (const Fill& f : s.fills) runFill(c, f);
            for (const QString& sql : s.after) c.ExecuteImmediate(sql);
            c.Commit();
        });
    }
    setLoadTriggers(c, true);
    // The quantities in stock as the program keeps them: from the opening
    // stock and the year's movements, by the stock triggers' arithmetic.
    timed("quantities in stock", [&] {
        StockRecalcOptions o;
        o.multiDepot = n.depots > 1;
        RecalcStockSteps(c, o);
        c.Commit();
    });
    checkYearAgrees(c);
    timed("statistics of the indexes", [&] {
        QStringList indexes;
        {
            fb::Query q(c,
                        QStringLiteral("SELECT TRIM(RDB$INDEX_NAME) FROM RDB$INDICES WHERE "
                                       "COALESCE(RDB$SYSTEM_FLAG, 0) = 0"));
            for (q.Open(); !q.Eof(); q.Next()) indexes << q.FieldByIndex(0).AsString();
        }
        c.Commit();
        for (const QString& i : indexes) c.ExecuteImmediate(QStringLiteral("SET STATISTICS INDEX %1").arg(i));
        c.Commit();
    });
    // The last step, as the program's own build: the year is complete, so the
    // program opens it as a year rather than as a build that was cut off.
    MarkYearBuilt(c);
    c.Commit();
    c.Close();
    setForcedWrites(path, true);
}

} // namespace detail

// The path of the year's dossier, generated at the first call of any timing
// program (and again when the generator or the schema changed).
// In the quick run (quickMode), a hundredth of the sizes asked.
inline QString yearDossierPath(const YearSizes& asked = YearSizes()) {
    const YearSizes sizes = quickMode() ? hundredth(asked) : asked;
    const QString dir = benchCacheDir();
    // A year of other sizes is kept under a name of its own (its invoices).
    const QString sized =
        sizes.invoices == YearSizes().invoices ? QString() : QStringLiteral("_i%1").arg(sizes.invoices);
    const QString path =
        dir + QStringLiteral("/year_g%1_s%2%3.fdb").arg(kYearGeneratorVersion).arg(ProgramSchemaVersion()).arg(sized);
    QLockFile lock(path + QStringLiteral(".lock"));
    lock.setStaleLockTime(0);
    lock.lock();
    if (QFileInfo::exists(path)) {
        // A year generated before its dossiers had forced writes on.
        setForcedWrites(path, true);
        return path;
    }
    const QString partial = path + QStringLiteral(".tmp");
    QFile::remove(partial);
    std::printf("  generating the year's dossier (%d invoices, %d articles) into %s\n", sizes.invoices, sizes.articles,
                qPrintable(path));
    QElapsedTimer t;
    t.start();
    detail::generate(partial, sizes);
    QFile::rename(partial, path);
    std::printf("  year's dossier generated in %.1f s\n", t.nsecsElapsed() / 1e9);
    return path;
}

// A copy of the year's dossier in `dir` (named `fileName`), for a timing
// program that writes.
inline QString yearDossierCopy(const QString& dir, const YearSizes& sizes = YearSizes(),
                               const QString& fileName = QStringLiteral("year_copy.fdb")) {
    const QString copy = dir + QLatin1Char('/') + fileName;
    requireDiskFolder(copy);
    QFile::remove(copy);
    QFile::copy(yearDossierPath(sizes), copy);
    QFile(copy).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    return copy;
}

// A dossier of several depots names its default one, as a shop does before
// it brings documents from elsewhere: their lines enter or leave that depot.
// The year's dossier keeps no settings row: one is made as the settings
// window makes it, its flags off. Committed.
inline void nameDefaultDepot(fb::Connection& c) {
    fb::Query n(c,
                QStringLiteral("INSERT INTO T_PARAMS (FMT_NO_FACT, FACT_BY_FACT, ENTETE, NO_BON, NORD_BON, USE_PACK, "
                               "USE_MAJ, USE_BON_CAISSE, PRINT_PACK, PRINT_PU, PRINT_DESIG, PRINT_OLD_SOLDE, "
                               "DISPLAY_QT_ST, MODIF_DESIG, MODIF_TICKET, DEC_STK, DEC_CRD_MAX, SAISIE_RAPIDE, "
                               "DEFAULT_MP) SELECT 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 FROM "
                               "RDB$DATABASE WHERE NOT EXISTS (SELECT 1 FROM T_PARAMS)"));
    n.ExecSQL();
    fb::Query d(c,
                QStringLiteral("UPDATE T_PARAMS SET ID_DEPOT_DEF = (SELECT MIN(ID_DEPOT) FROM FDEPOT) "
                               "WHERE (SELECT ID_DEPOT FROM V_COUNTER_DEPOT) = -1"));
    d.ExecSQL();
    c.Commit();
}

} // namespace bench
