// The year closing and the central export on the year of a shop's dossier
// (YearDossier.h), and the closing on a tenth of it, to show how it grows.
//
//   bench_closing [runs] [export runs] [steps]     (default 5 and 3; every step)
//
// On the year, as a shop meets it: ONE first pass, the user's session attached
// to the year being closed (the program's own opening, as while the closing
// window runs), the next year created by
// the program (TDM::CreateYearDatabase) and then every step once through the
// closing's own code (maintenance/YearClosing, as the closing window runs
// it) and the closing's end (forced writes on again, the file synced), timed
// whole, with the bytes the process wrote (/proc/self/io: the engine is
// embedded) against one and a half times the year's file. Beside it, first pass too:
// the next year made by the bench's own statements (the schema, then the
// master data copied row by row with forced writes off and the plain indexes
// built after the rows, then synced; made before and after the program's
// creation, their mean the reference), and each step's best statements, forced
// writes off from the first to the end, on a copy of the next year as the
// program created it, one after the other, then again on a third copy with the
// steps the window may run together each in a thread and on attachments of
// its own: the closing is judged against the faster of the two forms (the
// window runs its steps side by side only as far as the machine has idle
// cores, and prints how many it ran at once). The rows are compared on every
// side (a step that leaves none fails).
//
// On the tenth, each side is warmed by one run first, then both run in turns,
// `runs` of each, medians printed; a step's ratio is the median of the runs'
// ratios (each pair met the same load). `steps` names the steps to measure,
// separated by commas (customers, suppliers, stock, loans, points, export);
// the others are left out, and the whole closing's verdict with them unless
// all its steps ran. NARDEX_BENCH_YEAR_ONLY=1 leaves the tenth out;
// NARDEX_BENCH_PAGE_BUFFERS=<pages> gives the tenth's next year a page cache
// of its own in its header (labelled in the output; the program's years have
// none). With NARDEX_BENCH_POINTS_DUMP=<file> nothing is timed: the old points
// step runs once on the tenth on points of every kind and the customers'
// points it leaves are written to <file>-<customers>, to compare two builds.
//
// The closed year is a copy of the year's dossier, given three packagings,
// articles sold in packs, loyalty points and loans. The best statements for
// each step are written here: the closed year read by one grouped statement
// per figure (balances, points, packaging, till, stock by article and depot
// with the last purchase price, loans), the rows loaded into a temporary
// table of the next year and written by one set-based statement (INSERT ...
// SELECT or MERGE) through the same triggers, committed; the opening stock as
// the schema lets a writer of many rows write it (see bestStock). After each
// step the rows it leaves in the next year are compared (count and
// fingerprint) with the other side's. Then the central export of the year (its
// database created, filled and zipped) beside the same database created and
// filled by prepared statements copying the rows, then packed by `zip -9`.
#include <sys/resource.h>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <cstdio>
#include <array>
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <thread>
#include <unordered_map>
#include <unistd.h>

#include "BenchUtil.h"
#include "YearDossier.h"
#include "core/UDM.h"
#include "core/USchema.h"
#include "core/USchemaUpgrade.h"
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
// packagings with articles sold in packs of 2, loyalty points on the till's
// turnover, 500 loan parties with 5,000 loans and borrowings, a till balance.
void completeClosedYear(fb::Connection& c) {
    const QStringList sql{
        QStringLiteral("DELETE FROM FEMB"),
        QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= 3) DO BEGIN "
                       "INSERT INTO FEMB (ID_EMB, NO_ORD, DIMINUTIF, LIBELLE, PRIX) VALUES (:I, :I, 'E' || :I, "
                       "'CAISSE ' || :I, 50); I = I + 1; END END"),
        // the insert trigger gives packagings ids of its own: the articles name 1 to 3
        QStringLiteral("UPDATE FEMB SET ID_EMB = NO_ORD"),
        // packs of 2: the year's lines sell and buy 1 to 10 of an article
        QStringLiteral("UPDATE FART SET COND = 2, ID_EMBALLAGE = NULLIF(MOD(ID_ART, 4), 0) WHERE MOD(ID_ART, 8) <> 0"),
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
        QStringLiteral("CREATE GLOBAL TEMPORARY TABLE BENCH_LOAN (N INTEGER, ID_TIERS INTEGER, PRET_EMPRUNT "
                       "SMALLINT, TYPE_PRET SMALLINT, MONTANT NUMERIC(15, 4)) ON COMMIT DELETE ROWS"),
    };
    for (const QString& s : sql) c.ExecuteImmediate(s);
    c.Commit();
}

// The fastest block form found for loading rows: blocks of 256 rows.
constexpr int kLoadBlock = 256;

// ---- the best statements of each step: the closed year read by statements
// written here (not the program's), the next year written set-based

const QDate kYearEnd(kYear, 12, 31);

// A document's total and a ticket's, from their stored header columns.
const char* const kDocTotal =
    "COALESCE(E.MTHT, 0) + COALESCE(E.MTTVA, 0) + COALESCE(E.MT_TH, 0) + COALESCE(E.MTTMB, 0) - COALESCE(E.MTREMISE, "
    "0)";
const char* const kTicketTotal = "COALESCE(E.MT_CHQ, 0) + COALESCE(E.MT_ESP, 0) - COALESCE(E.MT_REM, 0)";

// Runs `sql` on the closed year (its :D the year's last day) and hands each row.
void eachRow(fb::Connection& c, const QString& sql, const std::function<void(fb::Query&)>& row) {
    fb::Query q(c, sql);
    if (q.HasParam(QStringLiteral("D"))) q.ParamByName(QStringLiteral("D")).AsDate(kYearEnd);
    for (q.Open(); !q.Eof(); q.Next()) row(q);
    q.Close();
}

// Till tickets name their customer as text: the customer of `known` whose id
// reads the same, else -1.
qint64 partyOfText(const std::set<qint64>& known, const QString& text) {
    QString t = text;
    while (t.endsWith(QLatin1Char(' '))) t.chop(1);
    bool ok = false;
    const qint64 id = t.toLongLong(&ok);
    return ok && QString::number(id) == t && known.count(id) ? id : -1;
}

// Each customer's loyalty points at 31/12.
std::map<qint64, Money> readPoints(fb::Connection& src) {
    std::map<qint64, Money> points;
    std::set<qint64> known;
    eachRow(src, QStringLiteral("SELECT ID_CLIENT FROM FCL"),
            [&](fb::Query& q) { known.insert(q.FieldByIndex(0).AsInteger()); });
    const auto byText = [&known](const QString& text) { return partyOfText(known, text); };
    // Points: the turnover of the tickets of articles that earn points,
    // less the bonuses paid out, per CA_POINT, cut to hundredths, none
    // below 0, plus the points the customer brought.
    Money caPoint, valPoint;
    eachRow(src, QStringLiteral("SELECT FIRST 1 CA_POINT, VAL_POINT FROM T_PARAMS"), [&](fb::Query& q) {
        caPoint = q.FieldByIndex(0).AsDecimal();
        valPoint = q.FieldByIndex(1).AsDecimal();
    });
    std::map<qint64, std::array<Money, 3>> p; // old, turnover, bonus
    eachRow(src, QStringLiteral("SELECT ID_CLIENT, OLD_NB_POINT FROM FCL"),
            [&](fb::Query& q) { p[q.FieldByIndex(0).AsInteger()][0] = q.FieldByIndex(1).AsDecimal(); });
    eachRow(src,
            QStringLiteral("SELECT E.ID_CLIENT, SUM(L.QTE * L.P_UNIT) FROM FDET_CS L JOIN FENT_CS E ON "
                           "E.ID_FACT = L.ID_FACT JOIN FART A ON A.ID_ART = L.ID_ART WHERE A.NOT_FIDEL = 0 "
                           "GROUP BY E.ID_CLIENT"),
            [&](fb::Query& q) {
                const qint64 id = byText(q.FieldByIndex(0).AsString());
                if (id >= 0) p[id][1] += q.FieldByIndex(1).AsDecimal();
            });
    eachRow(src, QStringLiteral("SELECT ID_CLIENT, SUM(MONTANT) FROM T_BONUS GROUP BY ID_CLIENT"), [&](fb::Query& q) {
        const auto it = p.find(q.FieldByIndex(0).AsInteger());
        if (it != p.end()) it->second[2] = q.FieldByIndex(1).AsDecimal();
    });
    for (const auto& [id, v] : p) {
        if (caPoint.isZero() || valPoint.isZero()) {
            points[id] = Money();
            continue;
        }
        const Money used = (v[2] / valPoint) * caPoint;
        const __int128 hundredths = __int128((v[1] - used).raw()) * 100 / __int128(caPoint.raw());
        const Money earned = Money::fromRaw(int64_t(hundredths * 100));
        points[id] = (earned < Money() ? Money() : earned) + v[0];
    }
    return points;
}

struct PartyRead {
    std::map<qint64, Money> balances, points;
    std::vector<std::array<qint64, 3>> packs; // party, packaging, quantity
    Money till;
};

// The side's balances at 31/12: opening, documents, (tickets,) less payments;
// every party of the side, 0 for those without rows.
PartyRead readParties(fb::Connection& src, bool customers) {
    PartyRead r;
    const QString party = customers ? QStringLiteral("ID_CLIENT") : QStringLiteral("ID_FOUR");
    QString sql = customers ? QStringLiteral(
                                  "SELECT ID, SUM(A) FROM ("
                                  "SELECT ID_CLIENT AS ID, OLDSOLDE AS A FROM FCL "
                                  "UNION ALL SELECT E.ID_CLIENT, %1 FROM FENT E WHERE E.DFACT <= :D "
                                  "UNION ALL SELECT ID_CLIENT, -MONTANT FROM FVCR WHERE DATE_VCR <= :D) "
                                  "GROUP BY ID")
                                  .arg(QLatin1String(kDocTotal))
                            : QStringLiteral(
                                  "SELECT ID, SUM(A) FROM ("
                                  "SELECT ID_FOUR AS ID, OLDSOLDE AS A FROM FFR "
                                  "UNION ALL SELECT E.ID_FOUR, %1 FROM FENT_H E WHERE E.DFACT <= :D "
                                  "UNION ALL SELECT ID_FOUR, -MONTANT FROM FVFR WHERE DATE_VFR <= :D) "
                                  "GROUP BY ID")
                                  .arg(QLatin1String(kDocTotal));
    std::set<qint64> known;
    eachRow(src,
            QStringLiteral("SELECT %1 FROM %2").arg(party, customers ? QStringLiteral("FCL") : QStringLiteral("FFR")),
            [&](fb::Query& q) { known.insert(q.FieldByIndex(0).AsInteger()); });
    eachRow(src, sql, [&](fb::Query& q) {
        const qint64 id = q.FieldByIndex(0).AsInteger();
        if (known.count(id)) r.balances[id] = q.FieldByIndex(1).AsDecimal();
    });
    // A till ticket is paid when it is made: it leaves its customer's
    // balance where it was, and its cash is the till's.
    if (customers) {
        r.points = readPoints(src);
        // The till: its opening balance, cash received less cash paid out and
        // expenses; a financial credit note's row refunds (the other way from
        // its party's payments), and moves no money when the note was on credit.
        eachRow(src,
                QStringLiteral(
                    "SELECT (SELECT FIRST 1 MT_SOLDE FROM SOLDE_CAISSE WHERE ID_CAISSE = 0), "
                    "(SELECT SUM(IIF(V.ID STARTING WITH 'AF', -V.MONTANT, V.MONTANT)) FROM FVCR V "
                    "WHERE V.DATE_VCR <= :D AND V.CHQ = 0 AND NOT (V.ID STARTING WITH 'AF' AND EXISTS (SELECT 1 FROM "
                    "FENT_AF N WHERE N.NOFACT = SUBSTRING(V.ID FROM 3) AND N.MP = 2))), "
                    "(SELECT SUM(IIF(V.ID STARTING WITH 'AF_F', -V.MONTANT, V.MONTANT)) FROM FVFR V "
                    "WHERE V.DATE_VFR <= :D AND V.CHQ = 0 AND NOT (V.ID STARTING WITH 'AF_F' AND EXISTS (SELECT 1 "
                    "FROM FENT_AF_FR N WHERE N.NOFACT = SUBSTRING(V.ID FROM 5) AND N.MP = 2))), "
                    "(SELECT SUM(MONTANT) FROM FDEP WHERE DATE_DEP <= :D), "
                    "(SELECT SUM(COALESCE(MT_ESP, 0) - COALESCE(MT_REM, 0)) FROM FENT_CS WHERE DFACT <= :D) "
                    "FROM RDB$DATABASE"),
                [&](fb::Query& q) {
                    r.till = q.FieldByIndex(0).AsDecimal() + q.FieldByIndex(1).AsDecimal() -
                        q.FieldByIndex(2).AsDecimal() - q.FieldByIndex(3).AsDecimal() + q.FieldByIndex(4).AsDecimal();
                });
    }
    // Packaging: the opening balance, the packs given (whole packs line by
    // line, signed by the line's credit-note sign), less the returns; each
    // part made whole per party and packaging; the parties and packagings the
    // year knows, balances not 0.
    bool usePack = false;
    eachRow(src, QStringLiteral("SELECT FIRST 1 USE_PACK FROM T_PARAMS"),
            [&](fb::Query& q) { usePack = q.FieldByIndex(0).AsInteger() != 0; });
    const QString packs = usePack ? QStringLiteral("IIF(A.COND > 0, TRUNC(L.QTE / A.COND), 0) * L.AVOIR")
                                  : QStringLiteral("TRUNC(L.QTE) * L.AVOIR");
    const QString sfx = customers ? QStringLiteral("CL") : QStringLiteral("FR");
    // The parts by pair: the opening and the returns grouped by the engine
    // (few rows), the documents' lines (a million) read as they lie and added
    // up here, which spares the engine a sort through files; each part made
    // whole per pair.
    std::map<std::pair<qint64, qint64>, qint64> pairs;
    const auto whole = [&pairs](const std::map<std::pair<qint64, qint64>, Money>& part) {
        for (const auto& [k, v] : part) pairs[k] += v.roundDecimals(0).integerPart();
    };
    const auto grouped = [&](const QString& sql) {
        std::map<std::pair<qint64, qint64>, Money> part;
        eachRow(src, sql, [&](fb::Query& q) {
            if (!q.FieldByIndex(1).IsNull())
                part[{q.FieldByIndex(0).AsInteger(), q.FieldByIndex(1).AsInteger()}] += q.FieldByIndex(2).AsDecimal();
        });
        whole(part);
    };
    grouped(QStringLiteral("SELECT ID_TIERS, ID_EMB, SUM(QTE) FROM SLD_EMB WHERE TYPE_TIERS = '%1' GROUP BY 1, 2")
                .arg(customers ? QStringLiteral("C") : QStringLiteral("F")));
    grouped(QStringLiteral("SELECT E.%1, A.ID_EMBALLAGE, %2 FROM %3 L JOIN %4 E ON E.ID_FACT = L.ID_FACT "
                           "JOIN FART A ON A.ID_ART = L.ID_ART WHERE E.DFACT <= :D AND A.ID_EMBALLAGE IS NOT NULL")
                .arg(party, packs, customers ? QStringLiteral("FDET") : QStringLiteral("FDET_H"),
                     customers ? QStringLiteral("FENT") : QStringLiteral("FENT_H")));
    grouped(QStringLiteral("SELECT E.%1, L.ID_EMB, -SUM(L.QTE) FROM FDET_EMB_%2 L JOIN FENT_EMB_%2 E "
                           "ON E.ID_FACT = L.ID_FACT WHERE E.DFACT <= :D GROUP BY 1, 2")
                .arg(party, sfx));
    std::set<qint64> packagings;
    eachRow(src, QStringLiteral("SELECT ID_EMB FROM FEMB"),
            [&](fb::Query& q) { packagings.insert(q.FieldByIndex(0).AsInteger()); });
    for (const auto& [k, q] : pairs)
        if (q != 0 && known.count(k.first) && packagings.count(k.second)) r.packs.push_back({k.first, k.second, q});
    return r;
}

void bestParties(fb::Connection& src, fb::Connection& dst, bool customers) {
    const PartyRead r = readParties(src, customers);
    if (src.InTransaction()) src.Commit();
    const QString type = customers ? QStringLiteral("C") : QStringLiteral("F");
    {
        fb::RowBlocks load(dst,
                           QStringLiteral("INSERT INTO BENCH_PARTY (ID, OLDSOLDE, NB_POINT) VALUES (:ID, :S, :P);"),
                           {{"ID", "INTEGER"}, {"S", "NUMERIC(15, 2)"}, {"P", "NUMERIC(15, 2)"}}, kLoadBlock);
        for (const auto& [id, balance] : r.balances) {
            const auto p = r.points.find(id);
            load.add(
                {id, QVariant::fromValue(balance), QVariant::fromValue(p == r.points.end() ? Money() : p->second)});
        }
        load.flush();
        fb::RowBlocks packLoad(dst,
                               QStringLiteral("INSERT INTO BENCH_PACK (TYPE_TIERS, ID_TIERS, ID_EMB, QTE) "
                                              "VALUES (:T, :ID, :E, :Q);"),
                               {{"T", "CHAR(1)"}, {"ID", "INTEGER"}, {"E", "SMALLINT"}, {"Q", "INTEGER"}}, kLoadBlock);
        for (const auto& p : r.packs) packLoad.add({type, p[0], p[1], p[2]});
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
        q.ParamByIndex(0).AsDecimal(r.till);
        q.ExecSQL();
    }
    dst.Commit();
}

struct StockRead {
    qint64 article, depot;
    Money quantity, price;
};

// The stock at 31/12 by article and depot in one pass over the year's rows,
// and each article's price: its last purchase line's (by date, time, then
// the latest line), the card's when it bought nothing or at 0. The grouped
// rows come in the order of the articles and are walked beside the articles'
// list, one article at a time: first what no depot holds (the article's
// stock less its depots' rows), then each depot of the year with stock.
std::vector<StockRead> readStock(fb::Connection& src) {
    std::set<qint64> depots;
    eachRow(src, QStringLiteral("SELECT ID_DEPOT FROM FDEPOT"),
            [&](fb::Query& q) { depots.insert(q.FieldByIndex(0).AsInteger()); });
    std::unordered_map<qint64, Money> lastPrice;
    eachRow(src,
            QStringLiteral("SELECT ID_ART, P_UNIT FROM (SELECT L.ID_ART, L.P_UNIT, ROW_NUMBER() OVER (PARTITION BY "
                           "L.ID_ART ORDER BY E.DFACT DESC, E.HFACT DESC, L.ID_FACT DESC, L.NUM DESC) AS RN "
                           "FROM FDET_H L JOIN FENT_H E ON E.ID_FACT = L.ID_FACT) WHERE RN = 1 AND P_UNIT <> 0"),
            [&](fb::Query& q) { lastPrice[q.FieldByIndex(0).AsInteger()] = q.FieldByIndex(1).AsDecimal(); });
    std::vector<std::pair<qint64, Money>> articles; // id, card price, by id
    eachRow(src, QStringLiteral("SELECT ID_ART, P_HA FROM FART ORDER BY ID_ART"),
            [&](fb::Query& q) { articles.emplace_back(q.FieldByIndex(0).AsInteger(), q.FieldByIndex(1).AsDecimal()); });
    std::vector<StockRead> out;
    out.reserve(articles.size() * (depots.size() + 1));
    size_t next = 0; // the first article of the list not passed yet
    qint64 current = -1;
    Money price, rest;
    std::vector<StockRead> inDepots;
    const auto finish = [&] {
        if (current < 0) return;
        if (!rest.isZero()) out.push_back({current, -1, rest, price});
        out.insert(out.end(), inDepots.begin(), inDepots.end());
        inDepots.clear();
        rest = Money();
        current = -1;
    };
    eachRow(src,
            QStringLiteral("SELECT ID_ART, ID_DEPOT, SUM(QA), SUM(QD) FROM ("
                           "SELECT ID_ART, ID_DEPOT, QTE AS QA, QTE AS QD FROM T_STK_INIT "
                           "UNION ALL SELECT L.ID_ART, L.ID_DEPOT, L.QTE * L.AVOIR, L.QTE * L.AVOIR FROM FDET_H L "
                           "JOIN FENT_H E ON E.ID_FACT = L.ID_FACT WHERE E.DFACT <= :D "
                           "UNION ALL SELECT ID_ART, ID_DEPOT, QTE, QTE FROM MVT_STK WHERE DATE_MVT <= :D "
                           "UNION ALL SELECT L.ID_ART, L.ID_DEPOT, -L.QTE * L.AVOIR, -L.QTE * L.AVOIR FROM FDET L "
                           "JOIN FENT E ON E.ID_FACT = L.ID_FACT WHERE E.DFACT <= :D "
                           "UNION ALL SELECT L.ID_ART, L.ID_DEPOT, -L.QTE, -L.QTE FROM FDET_CS L "
                           "JOIN FENT_CS E ON E.ID_FACT = L.ID_FACT WHERE E.DFACT <= :D "
                           "UNION ALL SELECT L.ID_ART, E.ID_DEPOT_DST, 0, L.QTE FROM FDET_TR L "
                           "JOIN FENT_TR E ON E.ID_FACT = L.ID_FACT WHERE E.DFACT <= :D "
                           "UNION ALL SELECT L.ID_ART, E.ID_DEPOT_SRC, 0, -L.QTE FROM FDET_TR L "
                           "JOIN FENT_TR E ON E.ID_FACT = L.ID_FACT WHERE E.DFACT <= :D) "
                           "WHERE ID_ART IS NOT NULL GROUP BY ID_ART, ID_DEPOT ORDER BY ID_ART, ID_DEPOT"),
            [&](fb::Query& q) {
                const qint64 article = q.FieldByIndex(0).AsInteger();
                if (article != current) {
                    finish();
                    while (next < articles.size() && articles[next].first < article) ++next;
                    if (next == articles.size() || articles[next].first != article)
                        return; // not an article of the year
                    current = article;
                    const auto last = lastPrice.find(article);
                    price = last != lastPrice.end() ? last->second : articles[next].second;
                }
                rest += q.FieldByIndex(2).AsDecimal();
                const qint64 depot = q.FieldByIndex(1).IsNull() ? -1 : q.FieldByIndex(1).AsInteger();
                const Money inDepot = q.FieldByIndex(3).AsDecimal();
                if (depots.count(depot) && !inDepot.isZero()) {
                    inDepots.push_back({article, depot, inDepot, price});
                    rest -= inDepot;
                }
            });
    finish();
    return out;
}

// Bytes this process has sent to the disk so far (/proc/self/io): the engine
// is embedded, so its page writes and its sort files are counted here.
// What the process wrote: `written` reached the disk (write_bytes), `handed`
// went to the system through write calls (wchar), a page written again before
// the system put it out counted each time.
struct IoBytes {
    qint64 written = -1, cancelled = 0, handed = 0;
};
IoBytes ioBytes() {
    IoBytes b;
    QFile f(QStringLiteral("/proc/self/io"));
    if (!f.open(QIODevice::ReadOnly)) return b;
    for (const QByteArray& line : f.readAll().split('\n')) {
        if (line.startsWith("write_bytes:"))
            b.written = line.mid(12).trimmed().toLongLong();
        else if (line.startsWith("cancelled_write_bytes:"))
            b.cancelled = line.mid(22).trimmed().toLongLong();
        else if (line.startsWith("wchar:"))
            b.handed = line.mid(6).trimmed().toLongLong();
    }
    return b;
}

// Rows written by statements of the bench's own: one prepared EXECUTE BLOCK
// of `perBlock` rows a call (each row's values bound by position, `params`
// and `body` written for row %1), the rest one row a call.
class LeanBlocks {
public:
    using Bind = std::function<void(fb::Query& q, int at, size_t row)>;
    LeanBlocks(fb::Connection& c, QString params, QString body, int paramsPerRow, Bind bind, int perBlock = 64)
        : m_c(c),
          m_params(std::move(params)),
          m_body(std::move(body)),
          m_perRow(paramsPerRow),
          m_bind(std::move(bind)),
          m_perBlock(perBlock) {}
    void run(size_t rows) {
        size_t i = 0;
        if (rows >= size_t(m_perBlock)) {
            fb::Query block(m_c, blockOf(m_perBlock));
            for (; i + size_t(m_perBlock) <= rows; i += size_t(m_perBlock)) {
                for (int r = 0; r < m_perBlock; ++r) m_bind(block, r * m_perRow, i + size_t(r));
                block.ExecSQL();
            }
        }
        if (i == rows) return;
        fb::Query one(m_c, blockOf(1));
        for (; i < rows; ++i) {
            m_bind(one, 0, i);
            one.ExecSQL();
        }
    }

private:
    QString blockOf(int rows) const {
        QStringList params, body;
        for (int r = 0; r < rows; ++r) {
            params << m_params.arg(r);
            body << m_body.arg(r);
        }
        return QStringLiteral("EXECUTE BLOCK (") + params.join(QStringLiteral(", ")) + QStringLiteral(") AS BEGIN ") +
            body.join(QLatin1Char(' ')) + QStringLiteral(" END");
    }
    fb::Connection& m_c;
    QString m_params, m_body;
    int m_perRow;
    Bind m_bind;
    int m_perBlock;
};

void bestStock(fb::Connection& src, fb::Connection& dst) {
    // What the engine writes while it reads the year (the grouped reading's
    // sort files, in its temporary folder) is told apart from the writing.
    const qint64 before = ioBytes().written;
    const std::vector<StockRead> rows = readStock(src);
    if (src.InTransaction()) src.Commit();
    std::printf("  %-46s (of which the best statements' reading of the year: %.0f MB, its sort files)\n", "",
                double(ioBytes().written - before) / 1048576.0);
    // The cheapest form the engine allows: the rows written past their
    // triggers (STK_INIT_SET, this transaction only), then the stock they
    // carry moved once per article (stock and entries) and once per depot
    // row (made where it is missing), each by its key, from sums made here
    // less the opening stock replaced. Each row is reached through its
    // primary key: no statement joins or sorts a whole table.
    {
        fb::Query ctx(dst,
                      QStringLiteral("SELECT RDB$SET_CONTEXT('USER_TRANSACTION', 'STK_INIT_SET', '1') "
                                     "FROM RDB$DATABASE"));
        ctx.Open();
        ctx.Close();
    }
    std::map<qint64, Money> articleSums;
    std::map<std::pair<qint64, qint64>, Money> depotSums;
    const auto take = [&](qint64 article, qint64 depot, const Money& q) {
        if (q.isZero()) return;
        articleSums[article] += q;
        if (depot > 0 && article > 0) depotSums[{depot, article}] += q;
    };
    bool replaces = false;
    eachRow(dst,
            QStringLiteral("SELECT ID_ART, ID_DEPOT, SUM(COALESCE(QTE, 0)) FROM T_STK_INIT WHERE ID_ART IS NOT NULL "
                           "GROUP BY ID_ART, ID_DEPOT"),
            [&](fb::Query& q) {
                replaces = true;
                take(q.FieldByIndex(0).AsInteger(), q.FieldByIndex(1).IsNull() ? -1 : q.FieldByIndex(1).AsInteger(),
                     -q.FieldByIndex(2).AsDecimal());
            });
    if (replaces) dst.ExecuteImmediate(QStringLiteral("DELETE FROM T_STK_INIT"));
    const QDate opening(kYear + 1, 1, 1);
    LeanBlocks(dst, QStringLiteral("A%1 INTEGER = ?, D%1 SMALLINT = ?, Q%1 NUMERIC(15, 4) = ?, P%1 NUMERIC(15, 2) = ?"),
               QStringLiteral("INSERT INTO T_STK_INIT (ID_ART, ID_DEPOT, DATE_SLD, QTE, P_UNIT) VALUES (:A%1, :D%1, "
                              "DATE '") +
                   opening.toString(Qt::ISODate) + QStringLiteral("', :Q%1, :P%1);"),
               4,
               [&](fb::Query& q, int at, size_t i) {
                   const StockRead& r = rows[i];
                   q.ParamByIndex(at).AsInteger(r.article);
                   if (r.depot < 0)
                       q.ParamByIndex(at + 1).AsVariant(QVariant());
                   else
                       q.ParamByIndex(at + 1).AsInteger(r.depot);
                   q.ParamByIndex(at + 2).AsDecimal(r.quantity);
                   q.ParamByIndex(at + 3).AsDecimal(r.price);
               })
        .run(rows.size());
    for (const StockRead& r : rows) take(r.article, r.depot, r.quantity);
    std::vector<std::pair<qint64, Money>> articles;
    for (const auto& [article, sum] : articleSums)
        if (!sum.isZero()) articles.emplace_back(article, sum);
    LeanBlocks(dst, QStringLiteral("A%1 INTEGER = ?, Q%1 NUMERIC(18, 4) = ?"),
               QStringLiteral("UPDATE FART SET QT_ST = COALESCE(QT_ST, 0) + :Q%1, QTE_IN = COALESCE(QTE_IN, 0) + "
                              ":Q%1 WHERE ID_ART = :A%1;"),
               2,
               [&](fb::Query& q, int at, size_t i) {
                   q.ParamByIndex(at).AsInteger(articles[i].first);
                   q.ParamByIndex(at + 1).AsDecimal(articles[i].second);
               })
        .run(articles.size());
    // A depot row takes its sum (one whose sum is 0 is left as it is); a
    // missing one is made when the depot and the article exist.
    const std::vector<std::pair<std::pair<qint64, qint64>, Money>> depots(depotSums.begin(), depotSums.end());
    LeanBlocks(
        dst, QStringLiteral("D%1 INTEGER = ?, A%1 INTEGER = ?, Q%1 NUMERIC(18, 4) = ?"),
        QStringLiteral("IF (:Q%1 <> 0) THEN UPDATE QTE_IN_DEPOT SET QT_ST = COALESCE(QT_ST, 0) + :Q%1 WHERE "
                       "ID_DEPOT = :D%1 AND ID_ART = :A%1; "
                       "IF (NOT EXISTS (SELECT 1 FROM QTE_IN_DEPOT WHERE ID_DEPOT = :D%1 AND ID_ART = :A%1) "
                       "AND EXISTS (SELECT 1 FROM FDEPOT WHERE ID_DEPOT = :D%1) AND EXISTS (SELECT 1 FROM FART "
                       "WHERE ID_ART = :A%1)) THEN INSERT INTO QTE_IN_DEPOT (ID_DEPOT, ID_ART, QT_ST) VALUES "
                       "(:D%1, :A%1, :Q%1);"),
        3,
        [&](fb::Query& q, int at, size_t i) {
            q.ParamByIndex(at).AsInteger(depots[i].first.first);
            q.ParamByIndex(at + 1).AsInteger(depots[i].first.second);
            q.ParamByIndex(at + 2).AsDecimal(depots[i].second);
        },
        32) // four tables a row: the engine takes 256 at most in one statement
        .run(depots.size());
    dst.Commit();
}

void bestLoans(fb::Connection& src, fb::Connection& dst) {
    // Money that left the dossier (type 0) less money that came in, by party
    // of the year and side; the balance's sign gives the opening's type.
    struct Loan {
        qint64 party;
        int side;
        Money balance;
    };
    std::vector<Loan> rows;
    eachRow(src,
            QStringLiteral("SELECT P.ID_TIERS, P.PRET_EMPRUNT, SUM(IIF(COALESCE(P.TYPE_PRET, 0) = 0, P.MONTANT, "
                           "-P.MONTANT)) FROM T_PRET P JOIN T_TIERS T ON T.ID_TIERS = P.ID_TIERS "
                           "WHERE P.PRET_EMPRUNT IN (0, 1) GROUP BY 1, 2 "
                           "HAVING SUM(IIF(COALESCE(P.TYPE_PRET, 0) = 0, P.MONTANT, -P.MONTANT)) <> 0 "
                           "ORDER BY 1, 2"),
            [&](fb::Query& q) {
                rows.push_back(
                    {q.FieldByIndex(0).AsInteger(), int(q.FieldByIndex(1).AsInteger()), q.FieldByIndex(2).AsDecimal()});
            });
    if (src.InTransaction()) src.Commit();
    dst.ExecuteImmediate(QStringLiteral("DELETE FROM T_PRET WHERE ID_PRET = 0"));
    {
        fb::RowBlocks load(
            dst,
            QStringLiteral("INSERT INTO BENCH_LOAN (N, ID_TIERS, PRET_EMPRUNT, TYPE_PRET, MONTANT) "
                           "VALUES (:N, :T, :S, :K, :M);"),
            {{"N", "INTEGER"}, {"T", "INTEGER"}, {"S", "SMALLINT"}, {"K", "SMALLINT"}, {"M", "NUMERIC(15, 4)"}},
            kLoadBlock);
        int n = 0;
        for (const Loan& r : rows) {
            const bool out = r.balance > Money();
            load.add({++n, r.party, r.side, out ? 0 : 1, QVariant::fromValue(out ? r.balance : -r.balance)});
        }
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
}

void bestOldPoints(fb::Connection& src, fb::Connection& dst) {
    const std::map<qint64, Money> points = readPoints(src);
    if (src.InTransaction()) src.Commit();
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
}

// What a step leaves in the next year, as rows (the step's tables); for the
// points, which add each time, what the step changed.
Fingerprint nextYearRows(fb::Connection& next, const QString& key) {
    QStringList sql;
    if (key == QLatin1String("customers"))
        sql << QStringLiteral("SELECT 'C', ID_CLIENT, OLDSOLDE, NB_POINT, OLD_NB_POINT FROM FCL")
            << QStringLiteral("SELECT 'E', TYPE_TIERS, ID_TIERS, ID_EMB, QTE FROM SLD_EMB WHERE TYPE_TIERS = 'C'")
            << QStringLiteral("SELECT 'T', ID_CAISSE, MT_SOLDE FROM SOLDE_CAISSE");
    else if (key == QLatin1String("suppliers"))
        sql << QStringLiteral("SELECT 'F', ID_FOUR, OLDSOLDE FROM FFR")
            << QStringLiteral("SELECT 'E', TYPE_TIERS, ID_TIERS, ID_EMB, QTE FROM SLD_EMB WHERE TYPE_TIERS = 'F'");
    else if (key == QLatin1String("stock"))
        sql << QStringLiteral("SELECT 'S', ID_ART, ID_DEPOT, DLC, DATE_SLD, QTE, P_UNIT FROM T_STK_INIT")
            << QStringLiteral("SELECT 'D', ID_DEPOT, ID_ART, QT_ST FROM QTE_IN_DEPOT")
            << QStringLiteral("SELECT 'A', ID_ART, QT_ST, QTE_IN, QTE_OUT FROM FART");
    else if (key == QLatin1String("loans"))
        sql << QStringLiteral(
            "SELECT ID_TIERS, PRET_EMPRUNT, TYPE_PRET, DATE_P, MONTANT, NOTA FROM T_PRET "
            "WHERE ID_PRET = 0");
    else if (key == QLatin1String("points"))
        sql << QStringLiteral("SELECT ID_CLIENT, NB_POINT FROM FCL");
    Fingerprint f;
    for (const QString& s : sql) {
        fb::Query q(next, s);
        for (q.Open(); !q.Eof(); q.Next()) f.addRow(q);
    }
    if (next.InTransaction()) next.Commit();
    return f;
}

// The customers' points as a step leaves them, by customer (null: none).
std::map<qint64, QVariant> pointsOf(fb::Connection& next) {
    std::map<qint64, QVariant> out;
    fb::Query q(next, QStringLiteral("SELECT ID_CLIENT, NB_POINT FROM FCL"));
    for (q.Open(); !q.Eof(); q.Next()) out[q.FieldByIndex(0).AsInteger()] = q.FieldByIndex(1).AsVariant();
    q.Close();
    next.Commit();
    return out;
}

// What the points step changed: each customer, whether he had points before,
// and what was added (the points before differ from one run to the next, as
// every run adds).
Fingerprint pointsAdded(const std::map<qint64, QVariant>& before, const std::map<qint64, QVariant>& after) {
    Fingerprint f;
    for (const auto& [id, v] : after) {
        const auto b = before.find(id);
        const bool hadNone = b == before.end() || b->second.isNull();
        const Money old = hadNone ? Money() : b->second.value<Money>();
        f.addRow({id, hadNone, v.isNull() ? QVariant() : QVariant::fromValue(v.value<Money>() - old)});
    }
    return f;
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


double mb(qint64 bytes) { return double(bytes) / (1024.0 * 1024.0); }

// Times `a` and `b` in turns (a, b, a, b, ...), `runs` of each, after one
// warming run of each when `warm`; counts the bytes each side writes and
// checks after each run that both sides left the same rows (`rows`). `reset`
// (not timed) puts the next year back as the closing finds it before each run.
struct Measured {
    PairTimes t;
    double pagesA = 0, pagesB = 0; // bytes written by each side, per run
    QString each; // every run's time and bytes written, side by side
};
Measured alternate(int runs, bool warm, const QString& what, const std::function<void()>& a,
                   const std::function<void()>& b, const std::function<Fingerprint()>& rows,
                   const std::function<void()>& reset) {
    Measured m;
    if (warm) {
        a();
        b();
        rows();
    }
    std::vector<double> ta, tb;
    const int n = std::max(1, runs);
    for (int i = 0; i < n; ++i) {
        if (reset) reset();
        qint64 before = ioBytes().written;
        ta.push_back(timeMs(a));
        const qint64 pa = ioBytes().written - before;
        m.pagesA += double(pa);
        const Fingerprint program = rows();
        if (reset) reset();
        before = ioBytes().written;
        tb.push_back(timeMs(b));
        const qint64 pb = ioBytes().written - before;
        m.pagesB += double(pb);
        const Fingerprint best = rows();
        sameRows(what, program, best);
        m.each += QStringLiteral(" %1/%2 ms (%3/%4 MB)")
                      .arg(ta.back(), 0, 'f', 0)
                      .arg(tb.back(), 0, 'f', 0)
                      .arg(mb(pa), 0, 'f', 0)
                      .arg(mb(pb), 0, 'f', 0);
    }
    m.t = pairTimes(ta, tb);
    m.pagesA /= n;
    m.pagesB /= n;
    return m;
}

// The central export of the closed year (its database created, filled and
// zipped) beside the bench's bare copy and zip, `runs` of each in turns. A
// year whose codes the central file cannot hold is refused: where `mayRefuse`
// says so that refusal is the verdict (it must leave neither the database nor
// the archive behind); elsewhere it fails the bench.
bool measureExport(fb::Connection& closed, const QString& dir, int runs, bool mayRefuse = false) {
    closed.SetReadSnapshot(false);
    const QString exportDb = dir + QStringLiteral("/export.fdb");
    const QString archive = dir + QStringLiteral("/NARDEX_1_2026.DAT");
    const QString bareDb = dir + QStringLiteral("/bare.fdb");
    const QString bareArchive = dir + QStringLiteral("/bare.zip");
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
        if (!mayRefuse) return check(QStringLiteral("central export measured"), false);
        return check(QStringLiteral("a refused export leaves no database and no archive"),
                     !QFile::exists(exportDb) && !QFile::exists(archive));
    }
    std::printf("  central export: archive %lld bytes, bare archive %lld bytes (load %s)\n", QFile(archive).size(),
                QFile(bareArchive).size(), qPrintable(loadText()));
    std::printf("  export (created, filled, zipped)               %9.1f ms\n", exp.a);
    std::printf("  bare prepared copy plus zip -9                 %9.1f ms\n", exp.b);
    return verdict("export / bare copy and zip", exp.ratio(), 1.3);
}

// One measure of the closing on the year of `sizes`.
bool measure(const char* title, const YearSizes& sizes, int runs, const QStringList& chosen) {
    const bool warm = runs > 0;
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
        const double built = t.nsecsElapsed() / 1e9;
        std::printf("%s: next year built by the program in %.1f s (load %s)\n", title, built, qPrintable(loadText()));
    }
    if (const int pages = qEnvironmentVariableIntValue("NARDEX_BENCH_PAGE_BUFFERS"); pages > 0) {
        // Labelled: the next year's header asks the engine for a page cache of its own.
        Firebird::ThrowStatusWrapper st(fb::Connection::master()->getStatus());
        Firebird::IXpbBuilder* dpb = fb::Connection::util()->getXpbBuilder(&st, Firebird::IXpbBuilder::DPB, nullptr, 0);
        dpb->insertString(&st, isc_dpb_user_name, WC().DbUser.toUtf8().constData());
        dpb->insertString(&st, isc_dpb_password, WC().DbPassword.toUtf8().constData());
        dpb->insertInt(&st, isc_dpb_set_page_buffers, pages);
        Firebird::IAttachment* att = fb::Connection::master()->getDispatcher()->attachDatabase(
            &st, nextPath.toUtf8().constData(), dpb->getBufferLength(&st), dpb->getBuffer(&st));
        att->detach(&st);
        dpb->dispose();
        st.dispose();
        std::printf("  (labelled: the next year's header sets a page cache of %d pages)\n", pages);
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
    std::map<qint64, QVariant> lastPoints;
    const std::vector<Step> steps{
        {"customers", "customers (balances, points, packaging, till)", true, [&] { closing.CarryClients(); },
         [&] { bestParties(closed, next, true); }},
        {"suppliers", "suppliers (balances, packaging)", true, [&] { closing.CarrySuppliers(); },
         [&] { bestParties(closed, next, false); }},
        {"stock", "stock at the last purchase price", true, [&] { closing.CarryStock(StockValuation::LastPrice); },
         [&] { bestStock(closed, next); }},
        {"loans", "loans and borrowings", true, [&] { closing.CarryLoans(); }, [&] { bestLoans(closed, next); }},
        {"points", "old points added", true, [&] { closing.AddOldPoints(); }, [&] { bestOldPoints(closed, next); }},
    };
    bool allMet = true;
    bool wholeRan = true;
    double whole = 0, wholeBest = 0;
    std::printf("  each step against the bench's own reads and set-based writes, in turns (medians of %d; load %s)\n",
                std::max(1, runs), qPrintable(loadText()));
    for (const Step& s : steps) {
        if (!chosen.isEmpty() && !chosen.contains(QLatin1String(s.key))) {
            if (s.inWhole) wholeRan = false;
            continue;
        }
        const QString key = QLatin1String(s.key);
        std::function<Fingerprint()> rows = [&next, key] { return nextYearRows(next, key); };
        if (key == QLatin1String("points")) {
            // The points add at each run: what each run changed is compared.
            rows = [&next, &lastPoints] {
                const std::map<qint64, QVariant> after = pointsOf(next);
                const Fingerprint f = pointsAdded(lastPoints, after);
                lastPoints = after;
                return f;
            };
            lastPoints = pointsOf(next);
            std::printf("  next year: %lld customers without points\n",
                        countOf(next, QStringLiteral("SELECT COUNT(*) FROM FCL WHERE NB_POINT IS NULL")));
        }
        // The stock step finds the next year without opening stock (the
        // rows a run left are taken out again, their stock with them), as a
        // first closing finds it. The tables are then read through once, so
        // that the engine collects the old versions the reset left before the
        // next run timed, not during it, whichever side runs next.
        std::function<void()> reset;
        if (key == QLatin1String("stock"))
            reset = [&next] {
                next.ExecuteImmediate(QStringLiteral("DELETE FROM T_STK_INIT"));
                next.Commit();
                for (const char* sql : {"SELECT COUNT(QTE) FROM T_STK_INIT", "SELECT COUNT(QT_ST) FROM QTE_IN_DEPOT",
                                        "SELECT COUNT(QT_ST) FROM FART"})
                    countOf(next, QLatin1String(sql));
            };
        const Measured m =
            alternate(runs, warm, QStringLiteral("%1: next year's rows").arg(key), s.feature, s.best, rows, reset);
        // The step wrote rows of its own kind, not only the columns of the
        // parties it updates: a step that carries nothing measures nothing.
        const QString ownRows = key == QLatin1String("customers")
            ? QStringLiteral("FROM SLD_EMB WHERE TYPE_TIERS = 'C'")
            : key == QLatin1String("suppliers") ? QStringLiteral("FROM SLD_EMB WHERE TYPE_TIERS = 'F'")
            : key == QLatin1String("stock")     ? QStringLiteral("FROM T_STK_INIT")
            : key == QLatin1String("loans")     ? QStringLiteral("FROM T_PRET WHERE ID_PRET = 0")
                                                : QString();
        if (!ownRows.isEmpty())
            measuredRows(QStringLiteral("%1: rows written (%2)").arg(key, ownRows),
                         countOf(next, QStringLiteral("SELECT COUNT(*) ") + ownRows));
        const PairTimes& t = m.t;
        std::printf("  %-46s step %9.1f ms   best %9.1f ms   (load %s)\n", s.what, t.a, t.b, qPrintable(loadText()));
        std::printf("  %-46s MB written: step %.0f, best %.0f\n", "", mb(qint64(m.pagesA)), mb(qint64(m.pagesB)));
        if (runs > 1) std::printf("  %-46s each run, step/best:%s\n", "", qPrintable(m.each));
        allMet = verdict("step / best statements", t.ratio(), 1.3) && allMet;
        if (s.inWhole) {
            whole += t.a;
            wholeBest += t.b;
        }
        std::fflush(stdout);
    }
    std::printf("  next year: %lld opening-stock rows, %lld packaging balances, %lld loan rows\n",
                countOf(next, QStringLiteral("SELECT COUNT(*) FROM T_STK_INIT")),
                countOf(next, QStringLiteral("SELECT COUNT(*) FROM SLD_EMB")),
                countOf(next, QStringLiteral("SELECT COUNT(*) FROM T_PRET WHERE ID_PRET = 0")));
    if (wholeRan)
        std::printf("  its five steps: program %.1f s, best statements %.1f s (medians; load %s)\n", whole / 1000,
                    wholeBest / 1000, qPrintable(loadText()));

    next.Close();
    if (runs > 0 && (chosen.isEmpty() || chosen.contains(QStringLiteral("export"))))
        allMet = measureExport(closed, dir.path(), runs) && allMet;
    closed.Close();
    return allMet;
}


// ---- one first pass on the year, as a shop meets it


// The master data a new year takes from the year before, named here: every
// table with all its rows, the stock columns at zero (the opening stock puts
// them in), the id-giving triggers off while their rows go in, each
// generator after the greatest id copied.
struct BareTable {
    const char* table;
    const char* trigger; // switched off during the copy, or ""
    const char* generator; // set after the greatest id, or ""
    const char* id;
};
const std::vector<BareTable> kBareTables{
    {"FCL", "", "GEN_ID_CLIENT", "ID_CLIENT"},
    {"FFR", "", "GEN_ID_FOUR", "ID_FOUR"},
    {"FWIL", "", "GEN_ID_FWIL", "ID_WIL"},
    {"FFAM", "FFAM_BI", "", ""},
    {"FFAM_FCL", "FFAM_FCL_BI", "", ""},
    {"FFAM_DEP", "FFAM_DEP_BI", "", ""},
    {"FCOM", "FCOM_BI", "", ""},
    {"FCHAUF", "FCHAUF_BI", "", ""},
    {"FCAMION", "FCAMION_BI", "", ""},
    {"FMARK", "FMARK_BI", "", ""},
    {"FDEPOT", "FDEPOT_BI", "", ""},
    {"FART", "", "GEN_ID_ART", "ID_ART"},
    {"RAPPORT", "", "", ""},
    {"T_QUOTA_CLT", "", "", ""},
    {"T_RACCOURCIS", "", "", ""},
    {"T_SMALL_GOND", "", "", ""},
    {"FEMB", "FEMB_BI", "", ""},
    {"FDOS", "", "", ""},
    {"PV_CLT", "", "", ""},
    {"T_SECUR", "", "GEN_ID_SECUR", "ID_SECUR"},
    {"T_SECUR_CS", "", "GEN_ID_SECUR_CS", "ID_SECUR"},
    {"T_USERS", "", "GEN_ID_USERS", "ID_USER"},
    {"T_VENDORS", "", "GEN_ID_VENDORS", "ID_VENDOR"},
    {"T_GRID", "", "", ""},
    {"QTE_IN_DEPOT", "", "", ""},
    {"CODE_B", "", "", ""},
    {"T_OTHER_PRICE", "", "GEN_ID_PRICE", "ID_PRICE"},
    {"T_PROMO", "", "GEN_ID_PROMO", "ID_PROMO"},
    {"T_TIERS", "", "GEN_ID_TIERS", "ID_TIERS"},
    {"T_PARAMS", "", "", ""},
    {"T_NO_SERIE", "", "", ""},
};

QStringList columnsOf(fb::Connection& c, const QString& table) {
    QStringList cols;
    fb::Query q(c,
                QStringLiteral("SELECT TRIM(RF.RDB$FIELD_NAME) FROM RDB$RELATION_FIELDS RF JOIN RDB$FIELDS F ON "
                               "F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE WHERE RF.RDB$RELATION_NAME = ? AND "
                               "F.RDB$COMPUTED_BLR IS NULL ORDER BY RF.RDB$FIELD_POSITION"));
    q.ParamByIndex(0).AsString(table);
    for (q.Open(); !q.Eof(); q.Next()) cols << q.FieldByIndex(0).AsString();
    return cols;
}

// The file's pages on the disk, or a failed check.
void syncFile(const QString& path) {
    QFile f(path);
    check(QStringLiteral("%1 synced").arg(path), f.open(QIODevice::ReadOnly) && ::fsync(f.handle()) == 0);
}

// The next year made by the bench's own statements: an empty year (the
// program's schema, which is what a year is), then the master data copied
// row by row by one prepared statement a table, in one transaction with
// forced writes off, the plain indexes built once the rows are in, then the
// file's forced writes set on and the file synced.
// The process's CPU time so far, every thread (the engine's too), in seconds.
double cpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

void bareCreation(const QString& closedPath, const QString& path) {
    QFile::remove(path);
    {
        fb::Connection c;
        c.SetForcedWrites(false);
        c.Create(path, WC().DbUser, WC().DbPassword, 4096, QStringLiteral("WIN1252"));
        // The creation script alone, and its version noted: the report
        // catalogue comes with the closed year's rows below.
        {
            fb::Script script(c);
            script.SetIgnoreErrors(false);
            script.Run(DossierSchemaScript());
        }
        if (c.InTransaction()) c.Commit();
        c.ExecuteImmediate(QStringLiteral("UPDATE OR INSERT INTO T_SCHEMA_VERSION (ID, VERSION_NO) VALUES (1, %1) "
                                          "MATCHING (ID)")
                               .arg(ProgramSchemaVersion()));
        c.Commit();
        fb::Connection src;
        src.Open(closedPath, WC().DbUser, WC().DbPassword);
        for (const BareTable& t : kBareTables)
            if (*t.trigger)
                c.ExecuteImmediate(QStringLiteral("ALTER TRIGGER %1 INACTIVE").arg(QLatin1String(t.trigger)));
        c.Commit();
        // The tables' plain indexes (of no key) are built once from their rows.
        QStringList plain;
        {
            fb::Query q(c,
                        QStringLiteral("SELECT TRIM(I.RDB$INDEX_NAME), TRIM(I.RDB$RELATION_NAME) FROM RDB$INDICES I "
                                       "WHERE COALESCE(I.RDB$SYSTEM_FLAG, 0) = 0 AND I.RDB$FOREIGN_KEY IS NULL "
                                       "AND NOT EXISTS (SELECT 1 FROM RDB$RELATION_CONSTRAINTS R "
                                       "WHERE R.RDB$INDEX_NAME = I.RDB$INDEX_NAME)"));
            for (q.Open(); !q.Eof(); q.Next())
                for (const BareTable& t : kBareTables)
                    if (q.FieldByIndex(1).AsString() == QLatin1String(t.table)) plain << q.FieldByIndex(0).AsString();
        }
        c.Commit();
        for (const QString& index : plain) c.ExecuteImmediate(QStringLiteral("ALTER INDEX %1 INACTIVE").arg(index));
        c.Commit();
        for (const BareTable& t : kBareTables) {
            const QString table = QLatin1String(t.table);
            const QStringList from = columnsOf(src, table);
            QStringList cols;
            for (const QString& col : columnsOf(c, table))
                if (from.contains(col)) cols << col;
            if (cols.isEmpty()) continue;
            QStringList select, marks, quoted;
            for (const QString& col : cols) {
                const bool zero = (table == QLatin1String("FART") &&
                                   (col == QLatin1String("QT_ST") || col == QLatin1String("QTE_IN") ||
                                    col == QLatin1String("QTE_OUT"))) ||
                    (table == QLatin1String("QTE_IN_DEPOT") && col == QLatin1String("QT_ST"));
                select << (zero ? QStringLiteral("0") : QLatin1Char('"') + col + QLatin1Char('"'));
                quoted << QLatin1Char('"') + col + QLatin1Char('"');
                marks << QStringLiteral("?");
            }
            // One prepared statement, a row an execution: blocks of rows
            // (EXECUTE BLOCK) cost the engine more per row on these wide rows.
            fb::Query insert(c,
                             QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                 .arg(table, quoted.join(QLatin1Char(',')), marks.join(QLatin1Char(','))));
            fb::Query q(src, QStringLiteral("SELECT %1 FROM %2").arg(select.join(QLatin1Char(',')), table));
            for (q.Open(); !q.Eof(); q.Next()) {
                for (int i = 0; i < q.FieldCount(); ++i)
                    insert.ParamByIndex(i).AsVariant(q.FieldByIndex(i).AsVariant());
                insert.ExecSQL();
            }
            if (*t.generator) {
                const qint64 top =
                    countOf(c, QStringLiteral("SELECT COALESCE(MAX(%1), 0) FROM %2").arg(QLatin1String(t.id), table));
                const qint64 now = countOf(
                    c, QStringLiteral("SELECT GEN_ID(%1, 0) FROM RDB$DATABASE").arg(QLatin1String(t.generator)));
                if (top > now)
                    countOf(c,
                            QStringLiteral("SELECT GEN_ID(%1, %2) FROM RDB$DATABASE")
                                .arg(QLatin1String(t.generator))
                                .arg(top - now));
            }
        }
        const qint64 table = countOf(src, QStringLiteral("SELECT GEN_ID(GEN_ID_TABLE, 0) FROM RDB$DATABASE"));
        const qint64 now = countOf(c, QStringLiteral("SELECT GEN_ID(GEN_ID_TABLE, 0) FROM RDB$DATABASE"));
        if (table > now)
            countOf(c, QStringLiteral("SELECT GEN_ID(GEN_ID_TABLE, %1) FROM RDB$DATABASE").arg(table - now));
        c.ExecuteImmediate(QStringLiteral("UPDATE T_YEAR_BUILD SET BUILD_STATE = 1"));
        c.Commit();
        for (const BareTable& t : kBareTables)
            if (*t.trigger) c.ExecuteImmediate(QStringLiteral("ALTER TRIGGER %1 ACTIVE").arg(QLatin1String(t.trigger)));
        c.Commit();
        for (const QString& index : plain) {
            c.ExecuteImmediate(QStringLiteral("ALTER INDEX %1 ACTIVE").arg(index));
            c.Commit();
        }
        src.Close();
        c.Close();
    }
    setForcedWrites(path, true);
    syncFile(path);
}

// Reads the file through once: the year a shop closes is the one it works in.
void readThrough(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return;
    while (!f.read(1 << 20).isEmpty()) {}
}

// The year closed as a shop closes it, first pass: the next year created by
// the program, then each step once through the closing's own code, timed
// whole, with the bytes written; beside it the next year made by the bench's
// statements, and each step's best statements on a copy of the next year as
// the program created it, first pass too.
// The closed year completed and its old versions collected, then read
// through as a shop's working year is.
void prepareClosedYear(const QString& closedPath) {
    {
        fb::Connection closed;
        closed.Open(closedPath, WC().DbUser, WC().DbPassword);
        completeClosedYear(closed);
        // The rows completed above read through once, so that their old
        // versions are collected now and not by the timed closing.
        for (const char* sql : {"SELECT COUNT(COND) FROM FART", "SELECT COUNT(OLD_NB_POINT) FROM FCL",
                                "SELECT COUNT(*) FROM FEMB", "SELECT COUNT(*) FROM T_PARAMS"})
            countOf(closed, QLatin1String(sql));
        closed.Commit();
        closed.Close();
    }
    readThrough(closedPath);
}

// The time and bytes of one side of a first pass.
struct Figures {
    double ms = 0;
    qint64 bytes = 0;
};

// The next year created by the program (TDM::CreateYearDatabase) at
// `nextPath`, and by the bench's own statements at `barePath` before and
// after it, their rows compared and their figures printed: the program's
// creation (0 ms when it failed, a failed check).
Figures measureCreation(const QString& closedPath, const QString& nextPath, const QString& barePath, bool& allMet) {
    if (!check(QStringLiteral("bytes written readable (/proc/self/io)"), ioBytes().written >= 0)) return {};
    // The bench's creation runs before the program's and again after it, the
    // reference their mean: a load that rises or falls through the three
    // falls on both sides alike. The second one's figures are printed.
    QElapsedTimer t;
    t.start();
    bareCreation(closedPath, barePath);
    const double bareBefore = t.nsecsElapsed() / 1e9;
    IoBytes io0 = ioBytes();
    const double cpu0 = cpuSeconds();
    t.restart();
    {
        TDM dm(nullptr, false);
        if (!dm.CreateYearDatabase(nextPath)) {
            check(QStringLiteral("next year built"), false, dm.LastError);
            return {};
        }
    }
    const double created = t.nsecsElapsed() / 1e9;
    const double cpu1 = cpuSeconds();
    IoBytes io1 = ioBytes();
    const qint64 createdBytes = io1.written - io0.written;
    const qint64 createdHanded = io1.handed - io0.handed;
    t.restart();
    bareCreation(closedPath, barePath);
    const double bareAfter = t.nsecsElapsed() / 1e9;
    const double bareCreated = (bareBefore + bareAfter) / 2;
    const double cpu2 = cpuSeconds();
    const IoBytes io2 = ioBytes();
    const qint64 bareBytes = io2.written - io1.written;
    const qint64 bareHanded = io2.handed - io1.handed;
    {
        fb::Connection a, b;
        a.Open(nextPath, WC().DbUser, WC().DbPassword);
        b.Open(barePath, WC().DbUser, WC().DbPassword);
        for (const BareTable& bt : kBareTables) {
            const QString sql = QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(bt.table));
            const qint64 n = countOf(a, sql), m = countOf(b, sql);
            // the tables a year has rows in
            if (QByteArray(bt.table) == "FART" || QByteArray(bt.table) == "FCL" || QByteArray(bt.table) == "FFR" ||
                n != m)
                sameCount(QStringLiteral("next year's %1 rows").arg(QLatin1String(bt.table)), n, m);
        }
        check(QStringLiteral("next year: forced writes on"), forcedWritesOn(a));
        a.Close();
        b.Close();
    }
    std::printf(
        "  next year's creation: program %.1f s (%.1f s of CPU), %.0f MB written; bare %.1f s (before %.1f s, "
        "after %.1f s: %.1f s of CPU, %.0f MB) (load %s)\n",
        created, cpu1 - cpu0, mb(createdBytes), bareCreated, bareBefore, bareAfter, cpu2 - cpu1, mb(bareBytes),
        qPrintable(loadText()));
    // What reaches the disk depends on the system: the engine's cache is
    // smaller than the year it builds, so it hands the system the same page
    // several times; the system writes it once when it keeps it until the
    // build's sync, each time when other writers of the machine make it put
    // dirty pages out early. Both sides hand it alike.
    std::printf(
        "  the user's session attached to the closed year; handed to the system: program %.0f MB, bare %.0f MB "
        "(what reaches the disk lies between the file's size and this, as the system writes back)\n",
        mb(createdHanded), mb(bareHanded));
    allMet = verdict("next year's creation / bare creation", created / bareCreated, 1.3) && allMet;
    return {created * 1000, createdBytes};
}

// A step of the closing: the program's, and the best statements from the
// closed year into a copy of the next.
struct FirstPassStep {
    const char* key;
    const char* what;
    bool sideBySide; // run by the window's "Tout transférer"
    SideBySideClosing::Step program;
    std::function<void(fb::Connection& closed, fb::Connection& next)> bare;
};

const std::vector<FirstPassStep>& firstPassSteps() {
    static const std::vector<FirstPassStep> steps{
        {"customers", "customers (balances, points, packaging, till)", true,
         [](YearClosing& c, const YearClosing::Progress& p) { return c.CarryClients(p); },
         [](fb::Connection& c, fb::Connection& n) { bestParties(c, n, true); }},
        {"suppliers", "suppliers (balances, packaging)", true,
         [](YearClosing& c, const YearClosing::Progress& p) { return c.CarrySuppliers(p); },
         [](fb::Connection& c, fb::Connection& n) { bestParties(c, n, false); }},
        {"stock", "stock at the last purchase price", true,
         [](YearClosing& c, const YearClosing::Progress& p) { return c.CarryStock(StockValuation::LastPrice, p); },
         [](fb::Connection& c, fb::Connection& n) { bestStock(c, n); }},
        {"loans", "loans and borrowings", true,
         [](YearClosing& c, const YearClosing::Progress& p) { return c.CarryLoans(p); },
         [](fb::Connection& c, fb::Connection& n) { bestLoans(c, n); }},
        {"points", "old points added", false,
         [](YearClosing& c, const YearClosing::Progress& p) { return c.AddOldPoints(p); },
         [](fb::Connection& c, fb::Connection& n) { bestOldPoints(c, n); }},
    };
    return steps;
}

bool isChosen(const QStringList& chosen, const FirstPassStep& s) {
    return chosen.isEmpty() || chosen.contains(QLatin1String(s.key));
}

// The program's closing as the window runs it: the customers', suppliers',
// stock and loans steps side by side ("Tout transférer", each step on
// attachments of its own), then the points (a step of its own: it writes the
// customers' rows again). Each step's own time is its thread's, beside the
// others, into `program`; the whole into `closing`.
void programClosing(const QString& closedPath, const QString& nextPath, const QStringList& chosen,
                    ClosingWrites& writes, YearClosing& closing, std::map<QString, Figures>& program, Figures& whole) {
    const std::vector<FirstPassStep>& steps = firstPassSteps();
    std::vector<SideBySideClosing::Step> together;
    std::vector<QString> togetherKeys;
    std::vector<double> ownMs(steps.size(), 0);
    for (size_t i = 0; i < steps.size(); ++i) {
        const FirstPassStep& s = steps[i];
        if (!isChosen(chosen, s) || !s.sideBySide) continue;
        double* own = &ownMs[i];
        const SideBySideClosing::Step step = s.program;
        together.push_back([own, step](YearClosing& c, const YearClosing::Progress& p) {
            QElapsedTimer t;
            t.start();
            const YearClosing::Outcome o = step(c, p);
            *own = t.nsecsElapsed() / 1e6;
            return o;
        });
        togetherKeys.push_back(QLatin1String(s.key));
    }
    if (!together.empty()) {
        SideBySideClosing sideBySide(closedPath, nextPath, kYear, writes);
        std::vector<SideBySideClosing::Result> results;
        const IoBytes before = ioBytes();
        const double ms = timeMs([&] { results = sideBySide.Run(together); });
        const qint64 bytes = ioBytes().written - before.written;
        whole.ms += ms;
        whole.bytes += bytes;
        for (size_t i = 0; i < results.size(); ++i)
            check(QStringLiteral("%1: done side by side").arg(togetherKeys[i]),
                  results[i].outcome == YearClosing::Outcome::Done, results[i].error);
        QStringList each;
        for (size_t i = 0; i < steps.size(); ++i)
            if (ownMs[i] > 0)
                each << QStringLiteral("%1 %2 ms").arg(QLatin1String(steps[i].key)).arg(ownMs[i], 0, 'f', 0);
        std::printf("  %-46s      %8.1f ms %6.0f MB written   (each step's own: %s)\n", "steps side by side", ms,
                    mb(bytes), qPrintable(each.join(QStringLiteral(", "))));
        std::printf("  (the program ran %d of the %d steps at once; load %s)\n", sideBySide.Width(),
                    int(together.size()), qPrintable(loadText()));
    }
    for (size_t i = 0; i < steps.size(); ++i) {
        const FirstPassStep& s = steps[i];
        if (!isChosen(chosen, s)) continue;
        Figures& f = program[QLatin1String(s.key)];
        if (s.sideBySide) {
            f.ms = ownMs[i];
        } else {
            const IoBytes before = ioBytes();
            f.ms = timeMs([&] { s.program(closing, {}); });
            f.bytes = ioBytes().written - before.written;
            whole.ms += f.ms;
            whole.bytes += f.bytes;
        }
    }
}

// The best statements one after the other on their copy of the next year
// (`best`, open on `bestPath`): they write as fast as the disk lets a writer
// that syncs once, forced writes off before the first statements (counted in
// the first step), then on and the file synced once at the end (bestEnd). The
// engine changes them safely with no attachment open on the file. The steps'
// time.
double bestOneAfterOther(fb::Connection& closed, fb::Connection& best, const QString& bestPath,
                         const QStringList& chosen, std::map<QString, Figures>& bare) {
    bool lowered = false;
    double bestMs = 0;
    for (const FirstPassStep& s : firstPassSteps()) {
        if (!isChosen(chosen, s)) continue;
        const IoBytes before = ioBytes();
        Figures& b = bare[QLatin1String(s.key)];
        b.ms = timeMs([&] {
            if (!lowered) {
                best.Close();
                setForcedWrites(bestPath, false);
                best.Open(bestPath, WC().DbUser, WC().DbPassword);
                lowered = true;
            }
            s.bare(closed, best);
        });
        b.bytes = ioBytes().written - before.written;
        bestMs += b.ms;
    }
    return bestMs;
}

// The best statements' end: forced writes on again, the file synced.
Figures bestEnd(fb::Connection& best, const QString& bestPath) {
    Figures end;
    const IoBytes before = ioBytes();
    end.ms = timeMs([&] {
        best.Close();
        setForcedWrites(bestPath, true);
        syncFile(bestPath);
        best.Open(bestPath, WC().DbUser, WC().DbPassword);
    });
    end.bytes = ioBytes().written - before.written;
    return end;
}

// The best statements' second form: the steps the program may run side by
// side each in a thread of its own on attachments of its own (to the closed
// year and to a third copy of the next year as the program created it), then
// the points, forced writes off from the first to the end, on and synced at
// the end, timed whole.
double bestSideBySide(const QString& closedPath, const QString& togetherPath, const QStringList& chosen) {
    std::vector<const FirstPassStep*> apart, after;
    for (const FirstPassStep& s : firstPassSteps())
        if (isChosen(chosen, s)) (s.sideBySide ? apart : after).push_back(&s);
    return timeMs([&] {
        setForcedWrites(togetherPath, false);
        std::vector<std::thread> threads;
        std::atomic<int> failed{0};
        for (const FirstPassStep* s : apart)
            threads.emplace_back([&, s] {
                try {
                    fb::Connection c, n;
                    c.Open(closedPath, WC().DbUser, WC().DbPassword);
                    n.Open(togetherPath, WC().DbUser, WC().DbPassword);
                    s->bare(c, n);
                } catch (const fb::Error& e) {
                    ++failed;
                    std::printf("  %s side by side: %s\n", s->key, qPrintable(e.message()));
                }
            });
        for (std::thread& t : threads) t.join();
        check(QStringLiteral("best statements side by side ran"), failed == 0);
        fb::Connection c, n;
        c.Open(closedPath, WC().DbUser, WC().DbPassword);
        n.Open(togetherPath, WC().DbUser, WC().DbPassword);
        for (const FirstPassStep* s : after) s->bare(c, n);
        c.Close();
        n.Close();
        setForcedWrites(togetherPath, true);
        syncFile(togetherPath);
    });
}

// The rows each step left in the program's next year against both best
// forms', and each step's figures printed.
void compareFirstPass(fb::Connection& next, fb::Connection& best, fb::Connection& together,
                      const std::map<qint64, QVariant>& pointsBefore, const std::map<qint64, QVariant>& bestBefore,
                      const std::map<QString, Figures>& program, const std::map<QString, Figures>& bare) {
    for (const FirstPassStep& s : firstPassSteps()) {
        const QString key = QLatin1String(s.key);
        if (!program.count(key)) continue;
        if (key == QLatin1String("points")) {
            sameRows(QStringLiteral("points: what the step added"), pointsAdded(pointsBefore, pointsOf(next)),
                     pointsAdded(bestBefore, pointsOf(best)));
            sameRows(QStringLiteral("points: what the step added (best statements side by side)"),
                     pointsAdded(pointsBefore, pointsOf(next)), pointsAdded(bestBefore, pointsOf(together)));
        } else {
            sameRows(QStringLiteral("%1: next year's rows").arg(key), nextYearRows(next, key), nextYearRows(best, key));
            sameRows(QStringLiteral("%1: next year's rows (best statements side by side)").arg(key),
                     nextYearRows(next, key), nextYearRows(together, key));
        }
        const Figures& p = program.at(key);
        const Figures& b = bare.at(key);
        std::printf("  %-46s step %8.1f ms %6.0f MB written   best %8.1f ms %6.0f MB\n", s.what, p.ms, mb(p.bytes),
                    b.ms, mb(b.bytes));
    }
}

// The whole first pass judged: its time, against the faster best form, and
// the bytes written against the year's file.
bool judgeFirstPass(fb::Connection& next, const Figures& creation, const Figures& closing, double bestMs,
                    double togetherMs, qint64 fileBytes) {
    measuredRows(QStringLiteral("stock: opening rows written"),
                 countOf(next, QStringLiteral("SELECT COUNT(*) FROM T_STK_INIT")));
    if (next.InTransaction()) next.Commit();
    const double created = creation.ms / 1000;
    std::printf(
        "  creation and whole closing: %.1f s (creation %.1f s, closing %.1f s), %.0f MB written for a "
        "%.0f MB year (load %s)\n",
        created + closing.ms / 1000, created, closing.ms / 1000, mb(creation.bytes + closing.bytes), mb(fileBytes),
        qPrintable(loadText()));
    bool allMet = verdict("creation and whole closing, first pass, s", created + closing.ms / 1000, 45, " s");
    std::printf("  the closing %.1f s against its best statements one after the other %.1f s, side by side %.1f s\n",
                closing.ms / 1000, bestMs / 1000, togetherMs / 1000);
    // Each form measured something: a figure of 0 or below is no reference.
    check(QStringLiteral("best statements one after the other measured"), bestMs > 0);
    check(QStringLiteral("best statements side by side measured"), togetherMs > 0);
    const double fastest = std::min(bestMs, togetherMs);
    allMet = verdict("closing / best statements (the faster form), first pass", closing.ms / fastest, 1.3) && allMet;
    allMet = verdict("bytes written (creation and closing) / year's file",
                     double(creation.bytes + closing.bytes) / double(fileBytes), 1.5) &&
        allMet;
    return allMet;
}

bool firstPass(const YearSizes& sizes, const QStringList& chosen) {
    QTemporaryDir dir(qEnvironmentVariable("BENCH_TMPDIR", QDir::tempPath()) + QStringLiteral("/closing-XXXXXX"));
    const QString closedPath = yearDossierCopy(dir.path(), sizes, DossierDatabaseFileName(WC().DossierCode, kYear));
    const QString nextPath = dir.path() + QLatin1Char('/') + DossierDatabaseFileName(WC().DossierCode, kYear + 1);
    const QString barePath = dir.path() + QStringLiteral("/bare_next.fdb");
    const QString bestPath = dir.path() + QStringLiteral("/best_next.fdb");
    const QString togetherPath = dir.path() + QStringLiteral("/best_together_next.fdb");
    const double fileMb = mb(QFileInfo(closedPath).size());
    bool allMet = true;
    prepareClosedYear(closedPath);
    std::printf("the year, one first pass (load %s): closed year %.0f MB on %s\n", qPrintable(loadText()), fileMb,
                qPrintable(dir.path()));
    std::fflush(stdout);

    // The user's session stays attached to the year being closed, as the
    // program's is while its closing window runs: logged in through the
    // program's own opening, a read of its own left in its transaction.
    WC().DossierDataDir = dir.path() + QLatin1Char('/');
    WC().DatabaseName = closedPath;
    std::unique_ptr<TDM> session = std::make_unique<TDM>(nullptr, false);
    if (!check(QStringLiteral("the user's session attached to the closed year"), session->OpenDatabase(),
               session->LastError))
        return false;
    SetDM(session.get());
    const auto detach = qScopeGuard([&session] {
        SetDM(nullptr);
        session.reset();
    });
    {
        fb::Query q(session->NARDEX, QStringLiteral("SELECT COUNT(*) FROM FDEPOT"));
        q.Open();
    }

    // The creation, the program's and the bench's.
    const Figures creation = measureCreation(closedPath, nextPath, barePath, allMet);
    if (!(creation.ms > 0)) return false;
    QFile::copy(nextPath, bestPath);
    QFile::copy(nextPath, togetherPath);
    {
        fb::Connection c;
        c.Open(togetherPath, WC().DbUser, WC().DbPassword);
        createWorkTables(c);
        c.Close();
    }

    fb::Connection closed, next, best;
    closed.Open(closedPath, WC().DbUser, WC().DbPassword);
    YearClosing::OpenNextYear(next, nextPath, WC().DbUser, WC().DbPassword);
    best.Open(bestPath, WC().DbUser, WC().DbPassword);
    createWorkTables(best);
    ClosingWrites writes(next);
    YearClosing closing(closed, next, kYear, writes);
    // The program's closing, then its end (forced writes on again, the file
    // synced) as the window's closing ends it; the best statements one after
    // the other, then side by side. The whole of each side is compared (the
    // steps side by side share the machine: a step's own time is not a like
    // for like figure).
    std::map<QString, Figures> program, bare;
    const std::map<qint64, QVariant> pointsBefore = pointsOf(next);
    const std::map<qint64, QVariant> bestBefore = pointsOf(best);
    Figures closingWhole;
    programClosing(closedPath, nextPath, chosen, writes, closing, program, closingWhole);
    double bestMs = bestOneAfterOther(closed, best, bestPath, chosen, bare);
    Figures programEnd;
    {
        const IoBytes before = ioBytes();
        programEnd.ms = timeMs([&] { closing.Finish(); });
        programEnd.bytes = ioBytes().written - before.written;
        closingWhole.ms += programEnd.ms;
        closingWhole.bytes += programEnd.bytes;
    }
    const Figures bareEnd = bestEnd(best, bestPath);
    bestMs += bareEnd.ms;
    const double togetherMs = bestSideBySide(closedPath, togetherPath, chosen);
    fb::Connection together;
    together.Open(togetherPath, WC().DbUser, WC().DbPassword);
    check(QStringLiteral("next year: forced writes on once the closing ended"), forcedWritesOn(next));
    compareFirstPass(next, best, together, pointsBefore, bestBefore, program, bare);
    std::printf("  %-46s end  %8.1f ms %6.0f MB written   best %8.1f ms %6.0f MB\n",
                "the closing's end (forced writes on, synced)", programEnd.ms, mb(programEnd.bytes), bareEnd.ms,
                mb(bareEnd.bytes));
    std::printf("  next year: %lld opening-stock rows, %lld packaging balances, %lld loan rows\n",
                countOf(next, QStringLiteral("SELECT COUNT(*) FROM T_STK_INIT")),
                countOf(next, QStringLiteral("SELECT COUNT(*) FROM SLD_EMB")),
                countOf(next, QStringLiteral("SELECT COUNT(*) FROM T_PRET WHERE ID_PRET = 0")));
    if (next.InTransaction()) next.Commit();
    bool whole = true;
    for (const FirstPassStep& s : firstPassSteps()) whole = whole && isChosen(chosen, s);
    if (whole)
        allMet =
            judgeFirstPass(next, creation, closingWhole, bestMs, togetherMs, QFileInfo(closedPath).size()) && allMet;
    next.Close();
    best.Close();
    together.Close();
    closed.Close();
    return allMet;
}

// The central export of the whole year, on a copy of its own.
bool yearExport(int runs) {
    QTemporaryDir dir(qEnvironmentVariable("BENCH_TMPDIR", QDir::tempPath()) + QStringLiteral("/export-XXXXXX"));
    const QString closedPath =
        yearDossierCopy(dir.path(), YearSizes(), DossierDatabaseFileName(WC().DossierCode, kYear));
    fb::Connection closed;
    closed.Open(closedPath, WC().DbUser, WC().DbPassword);
    completeClosedYear(closed);
    std::printf("the year's central export (load %s)\n", qPrintable(loadText()));
    // The year's 100,000 articles pass the central file's small codes: its
    // export is refused, and the export's time is judged on the tenth above.
    const bool ok = measureExport(closed, dir.path(), runs, YearSizes().articles > 32767);
    closed.Close();
    return ok;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int runs = quickMode() ? 1 : argc > 1 ? qMax(0, QString::fromLocal8Bit(argv[1]).toInt()) : 5;
    const int wholeRuns = quickMode() ? 1 : argc > 2 ? qMax(1, QString::fromLocal8Bit(argv[2]).toInt()) : 3;
    const QStringList chosen =
        argc > 3 ? QString::fromLocal8Bit(argv[3]).split(QLatin1Char(','), Qt::SkipEmptyParts) : QStringList();
    SetLocaleFormats();
    managerSession();
    WC().DossierCode = QStringLiteral("B01");
    WC().ServerAddress.clear();
    bool allMet = true;
    if (!qEnvironmentVariableIsSet("NARDEX_BENCH_YEAR_ONLY"))
        allMet = measure("a tenth of the year", tenthOfYear(), runs, chosen);
    allMet = firstPass(YearSizes(), chosen) && allMet;
    if (wholeRuns > 0 && (chosen.isEmpty() || chosen.contains(QStringLiteral("export"))))
        allMet = yearExport(wholeRuns) && allMet;
    return bench::exitCode(allMet);
}
