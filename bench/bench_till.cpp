// The till and money recaps on a year's dossier (bench/YearDossier.h: 5,000
// customers, 200,000 invoices, 100,000 till tickets, 200,000 payments on each
// side) with 200,000 expenses, a till opening and a counted net per day added.
//
//   bench_till [runs] [case]     (default 3 runs, every case; a case is chosen
//                                 by a word of its name: "periodic", "daily" ...)
//
// Each listing (a new instance: its computation, its query and its pages)
// beside bare SQL written here that reads the same rows, in turns: the daily
// till recap of the whole year, the payment situation of every customer over
// the year, and the sales periodic recap of one month (every movement of the
// month is a line of it: its baseline reads every printed line). Each is then
// timed again to PDF beside the same SQL plus painting its own pages straight
// to PDF. The lines the listing prints are counted against the lines the bare
// SQL reads (one a day, one a customer, one a movement and a ticket's two),
// and each source the listing reads must hold rows in the period: a year
// without them measures nothing.
#include <QApplication>
#include <QTemporaryDir>
#include <cstdio>
#include <cstring>
#include <set>

#include "BenchUtil.h"
#include "YearDossier.h"
#include "core/UDM.h"
#include "core/WorkingContext.h"
#include "fb/Connection.h"
#include "fb/Query.h"
#include "platform/Format.h"
#include "report/Outputs.h"
#include "report/PageModel.h"
#include "reports/URptListVrs.h"
#include "reports/URptSJ.h"
#include "reports/URptSit_Caisse.h"

using namespace bench;

namespace {

// One bare statement of a listing's reference.
struct Bare {
    QString sql;
    // The printed lines one of its rows makes (0: its rows are summed into
    // the lines of another statement).
    int linesPerRow = 1;
    // A source of the listing, which the period must hold rows of.
    const char* source = nullptr;
    // The groups of the listing its rows print in: these, or (when empty)
    // each row's first field.
    std::vector<int> groups = {};
};

// What the bare statements read: the lines they stand for, and the rows of
// each source.
struct BareRead {
    qint64 lines = 0;
    std::vector<std::pair<const char*, qint64>> sources;
    std::set<int> groups;
};

// Runs the statements with their dates bound and reads every row. A listing
// whose lines print in groups prints `linesPerGroup` more lines for each
// group that holds rows (its caption, its total and a blank line).
BareRead readEvery(fb::Connection& c, const std::vector<Bare>& sqls, const QDate& from, const QDate& to,
                   int linesPerGroup = 0) {
    BareRead read;
    for (const Bare& b : sqls) {
        qint64 rows = 0;
        fb::Query q(c, b.sql);
        auto bind = [&](const char* name, const QVariant& v) {
            if (q.HasParam(QLatin1String(name))) q.ParamByName(QLatin1String(name)).AsVariant(v);
        };
        bind("D1", from);
        bind("D2", to);
        bind("D", from.addDays(-1));
        for (q.Open(); !q.Eof(); q.Next()) {
            for (int i = 0; i < q.FieldCount(); ++i) (void)q.FieldByIndex(i).AsVariant();
            ++rows;
            if (linesPerGroup == 0 || b.linesPerRow == 0) continue;
            if (b.groups.empty())
                read.groups.insert(int(q.FieldByIndex(0).AsInteger()));
            else
                read.groups.insert(b.groups.begin(), b.groups.end());
        }
        read.lines += rows * b.linesPerRow;
        if (b.source) read.sources.emplace_back(b.source, rows);
    }
    read.lines += qint64(read.groups.size()) * linesPerGroup;
    c.Commit();
    return read;
}

// The bare forms of the money rules the listings apply, written out here.
// A customer's financial credit note enters the till by its payment row
// ("AF" + the note's number), negative, unless the note was left on credit
// (its mode 2), when the row moves no money; a supplier's likewise ("AF_F").
QString customerNote(const char* a) { return QStringLiteral("COALESCE(%1.ID, '') STARTING WITH 'AF'").arg(a); }
// Whether the payment row `a` moves money: not a credit note's row (its
// number after `prefix`) whose note in `noteTable` was left on credit.
QString movesMoney(const char* a, const char* noteTable, const char* prefix) {
    return QStringLiteral(
               "NOT (COALESCE(%1.ID, '') STARTING WITH '%3' AND EXISTS (SELECT 1 FROM %2 N WHERE N.NOFACT = "
               "SUBSTRING(%1.ID FROM %4) AND N.MP = 2))")
        .arg(QLatin1String(a), QLatin1String(noteTable), QLatin1String(prefix))
        .arg(int(std::strlen(prefix)) + 1);
}
QString tillAmount(const char* a, const char* notePrefix) {
    return QStringLiteral("IIF(COALESCE(%1.ID, '') STARTING WITH '%2', -%1.MONTANT, %1.MONTANT)").arg(a, notePrefix);
}
// A sales invoice's total and a till ticket's.
QString invoiceTotal(const char* a) {
    return QStringLiteral(
               "(COALESCE(%1.MTHT, 0) + COALESCE(%1.MTTVA, 0) + COALESCE(%1.MT_TH, 0) + COALESCE(%1.MTTMB, 0) - "
               "COALESCE(%1.MTREMISE, 0))")
        .arg(a);
}
QString ticketTotal(const char* a) {
    return QStringLiteral("(COALESCE(%1.MT_CHQ, 0) + COALESCE(%1.MT_ESP, 0) - COALESCE(%1.MT_REM, 0))").arg(a);
}

struct Case {
    const char* what;
    std::function<std::unique_ptr<TRptListing>()> make;
    std::vector<Bare> aggregates;
    QDate from, to;
    const char* baseline = "bare SQL aggregates";
    int linesPerGroup = 0;
};

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int runs = runsArg(argc, argv, 3);
    const QString only = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    SetLocaleFormats();
    QTemporaryDir dir;
    const QString path = yearDossierCopy(dir.path());
    managerSession();
    WC().CompanyStatut = QStringLiteral("SARL BENCH");
    TDM dm(nullptr, false);
    dm.NARDEX.Open(path, WC().DbUser, WC().DbPassword);
    SetDM(&dm);
    fb::Connection& c = dm.NARDEX;
    for (const char* sql :
         {"EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= 200000) DO BEGIN "
          "INSERT INTO FDEP (ID_DEP, ID_FAM, DATE_DEP, TIME_DEP, MONTANT, LIBELLE) VALUES (:I, MOD(:I, 12) + 1, "
          "DATEADD(DAY, ((:I - 1) * 365) / 200000, DATE '2026-01-01'), '10:00', MOD(:I, 500) + 1, 'DEPENSE ' || :I); "
          "I = I + 1; END END",
          "INSERT INTO SOLDE_CAISSE (ID_CAISSE, MT_SOLDE) VALUES (0, 15000)",
          "EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < 365) DO BEGIN "
          "INSERT INTO NET_R (DATE_NET, MT_NET) VALUES (DATEADD(DAY, :I, DATE '2026-01-01'), 1000); I = I + 1; END "
          "END"})
        c.ExecuteImmediate(QString::fromLatin1(sql));
    c.Commit();

    const QDate yearStart(2026, 1, 1), yearEnd(2026, 12, 31), mayStart(2026, 5, 1), mayEnd(2026, 5, 31);
    const QString doc = invoiceTotal("FENT"), ticket = ticketTotal("FENT_CS");
    const std::vector<Case> cases{
        // A line a day of the period, quiet days included: what came in (the
        // customers' cash, their credit notes' refunds going out) and the
        // expenses, by day.
        {"daily till recap of the year",
         [&] {
             auto r = std::make_unique<TfrmRptEtatCaisse>();
             r->DateD = yearStart;
             r->DateF = yearEnd;
             return std::unique_ptr<TRptListing>(std::move(r));
         },
         {{QStringLiteral("SELECT A.DATE_VCR, SUM(IIF(%1, 0, %2)), SUM(IIF(%1, -(%2), 0)) FROM FVCR A WHERE "
                          "A.CHQ = 0 AND %3 AND A.DATE_VCR BETWEEN :D1 AND :D2 GROUP BY A.DATE_VCR")
               .arg(customerNote("A"), tillAmount("A", "AF"), movesMoney("A", "FENT_AF", "AF")),
           0, "customers' cash by day"},
          {QStringLiteral(
               "SELECT DATE_DEP, SUM(MONTANT) FROM FDEP WHERE DATE_DEP BETWEEN :D1 AND :D2 GROUP BY DATE_DEP"),
           0, "expenses by day"},
          {QStringLiteral("WITH RECURSIVE DAYS (D) AS (SELECT CAST(:D1 AS DATE) FROM RDB$DATABASE UNION ALL "
                          "SELECT D + 1 FROM DAYS WHERE D < CAST(:D2 AS DATE)) SELECT D FROM DAYS")}},
         yearStart,
         yearEnd},
        // A line a customer: the opening balance, what the year invoiced and
        // what was paid, and the last document's and payment's dates.
        {"payment situation of every customer, the year",
         [&] {
             auto r = std::make_unique<TfrmRptEtat_Pmt>();
             r->DateD = yearStart;
             r->DateF = yearEnd;
             return std::unique_ptr<TRptListing>(std::move(r));
         },
         {{QStringLiteral("SELECT ID_CLIENT, NOM, OLDSOLDE FROM FCL ORDER BY NOM"), 1, "customers"},
          {QStringLiteral("SELECT ID_CLIENT, SUM(%1) FROM FENT WHERE DFACT <= :D GROUP BY ID_CLIENT").arg(doc), 0},
          {QStringLiteral("SELECT ID_CLIENT, SUM(%1) FROM FENT_CS WHERE DFACT <= :D GROUP BY ID_CLIENT").arg(ticket),
           0},
          {QStringLiteral("SELECT ID_CLIENT, SUM(MONTANT) FROM FVCR WHERE DATE_VCR <= :D GROUP BY ID_CLIENT"), 0},
          {QStringLiteral("SELECT ID_CLIENT, SUM(%1) FROM FENT WHERE DFACT BETWEEN :D1 AND :D2 GROUP BY ID_CLIENT")
               .arg(doc),
           0, "invoices by customer"},
          {QStringLiteral("SELECT ID_CLIENT, SUM(%1) FROM FENT_CS WHERE DFACT BETWEEN :D1 AND :D2 GROUP BY ID_CLIENT")
               .arg(ticket),
           0, "till tickets by customer"},
          {QStringLiteral(
               "SELECT ID_CLIENT, SUM(MONTANT) FROM FVCR WHERE DATE_VCR BETWEEN :D1 AND :D2 GROUP BY ID_CLIENT"),
           0, "payments by customer"},
          {QStringLiteral("SELECT ID_CLIENT, MAX(DFACT) FROM FENT GROUP BY ID_CLIENT"), 0},
          {QStringLiteral("SELECT ID_CLIENT, MAX(DATE_VCR) FROM FVCR GROUP BY ID_CLIENT"), 0}},
         yearStart,
         yearEnd},
        // Every movement of the month is a line of the recap: the baseline
        // reads each printed line (its group's fields, the party's name, the
        // amount) in the order it prints within its source; a ticket prints
        // twice (its sale, then its takings), and each group of lines prints
        // its caption, its total and a blank line.
        {"sales periodic recap of May",
         [&] {
             auto r = std::make_unique<TfrmRptSJ>();
             r->DateD = mayStart;
             r->DateF = mayEnd;
             return std::unique_ptr<TRptListing>(std::move(r));
         },
         {{QStringLiteral("SELECT IIF(A.CHQ = 1, 2, IIF(%3, 7, IIF(TRIM(COALESCE(A.ID, '')) = '', 0, 1))), "
                          "A.DATE_VCR, %1, B.NOM FROM FVCR A LEFT JOIN FCL B ON A.ID_CLIENT = B.ID_CLIENT WHERE "
                          "A.DATE_VCR BETWEEN :D1 AND :D2 AND A.MONTANT <> 0 AND %2 "
                          "ORDER BY A.DATE_VCR, A.TIME_VCR, A.ID_VCR")
               .arg(tillAmount("A", "AF"), movesMoney("A", "FENT_AF", "AF"), customerNote("A")),
           1, "customer payments"},
          {QStringLiteral("SELECT A.DATE_VFR, %1, B.NOM FROM FVFR A LEFT JOIN FFR B ON A.ID_FOUR = B.ID_FOUR "
                          "WHERE A.DATE_VFR BETWEEN :D1 AND :D2 AND A.MONTANT <> 0 AND %2 "
                          "ORDER BY A.DATE_VFR, A.TIME_VFR, A.ID_VFR")
               .arg(tillAmount("A", "AF_F"), movesMoney("A", "FENT_AF_FR", "AF_F")),
           1,
           "supplier payments",
           {8}},
          {QStringLiteral("SELECT A.DFACT, %1, B.NOM FROM FENT_CS A LEFT JOIN T_VENDORS B ON A.ID_VENDOR = "
                          "B.ID_VENDOR WHERE A.DFACT BETWEEN :D1 AND :D2 AND %1 <> 0 ORDER BY A.ID_FACT")
               .arg(ticketTotal("A")),
           2,
           "till tickets",
           {3, 1}},
          {QStringLiteral("SELECT IIF(A.MP = 2, 5, 4), A.DFACT, %1, B.NOM FROM FENT A LEFT JOIN FCL B ON A.ID_CLIENT = "
                          "B.ID_CLIENT WHERE A.DFACT BETWEEN :D1 AND :D2 AND A.MTHT <> 0 ORDER BY A.DFACT, A.NOFACT")
               .arg(invoiceTotal("A")),
           1, "sales invoices"},
          {QStringLiteral("SELECT DATE_DEP, MONTANT, LIBELLE FROM FDEP WHERE DATE_DEP BETWEEN :D1 AND :D2 AND "
                          "MONTANT <> 0 ORDER BY DATE_DEP, TIME_DEP, ID_DEP"),
           1,
           "expenses",
           {6}},
          {QStringLiteral("SELECT SUM(MT_NET) FROM NET_R WHERE DATE_NET BETWEEN :D1 AND :D2"), 0}},
         mayStart,
         mayEnd,
         "bare SQL of the printed lines",
         3},
    };

    auto skipped = [&](const Case& k) { return !only.isEmpty() && !QLatin1String(k.what).contains(only); };
    bool allMet = true;
    for (const Case& k : cases) {
        if (skipped(k)) continue;
        int pages = 0, rows = 0;
        {
            std::unique_ptr<TRptListing> probe = k.make();
            probe->Unattended = true;
            const report::ReportPages first = probe->Pages();
            pages = first.count();
            rows = probe->RowsPrinted();
        }
        BareRead bare;
        const PairTimes whole = timeAlternating(
            runs,
            [&] {
                std::unique_ptr<TRptListing> l = k.make();
                l->Unattended = true;
                l->Pages();
                c.Commit();
            },
            [&] { bare = readEvery(c, k.aggregates, k.from, k.to, k.linesPerGroup); });
        std::printf("%s: %d rows printed on %d pages (%lld lines read bare)\n", k.what, rows, pages, bare.lines);
        for (const auto& [source, n] : bare.sources)
            measuredRows(QStringLiteral("%1: %2 in the period").arg(QLatin1String(k.what), QLatin1String(source)), n);
        sameCount(QStringLiteral("%1: lines printed / lines read bare").arg(QLatin1String(k.what)), rows, bare.lines);
        std::printf("  whole listing (computation, query, page model) %9.1f ms\n", whole.a);
        std::printf("  %-46s %9.1f ms\n", k.baseline, whole.b);
        allMet = verdict(QStringLiteral("listing / %1").arg(QLatin1String(k.baseline)).toUtf8().constData(),
                         whole.ratio(), 1.3) &&
            allMet;
        std::fflush(stdout);
    }
    // Each listing printed to PDF (computation, work table, page model, PDF)
    // beside the same bare SQL plus painting the listing's own pages straight
    // to PDF.
    for (const Case& k : cases) {
        if (skipped(k)) continue;
        report::ReportPages model;
        {
            std::unique_ptr<TRptListing> probe = k.make();
            probe->Unattended = true;
            model = probe->Pages();
            c.Commit();
        }
        const PairTimes pdf = timeAlternating(
            runs,
            [&] {
                std::unique_ptr<TRptListing> l = k.make();
                l->Unattended = true;
                l->WritePdf(dir.filePath(QStringLiteral("listing.pdf")));
                c.Commit();
            },
            [&] {
                readEvery(c, k.aggregates, k.from, k.to, k.linesPerGroup);
                report::WritePdf(model, dir.filePath(QStringLiteral("straight.pdf")));
            });
        std::printf("%s to PDF (%d pages)\n", k.what, model.count());
        // Its steps: the first generation computes (fills its work table,
        // where it has one) and lays out; a second one on the same instance
        // reads back and lays out only.
        std::vector<double> first, again, paint;
        for (int i = 0; i < runs; ++i) {
            std::unique_ptr<TRptListing> l = k.make();
            l->Unattended = true;
            first.push_back(timeMs([&] { l->Pages(); }));
            again.push_back(timeMs([&] { l->Pages(); }));
            c.Commit();
            paint.push_back(timeMs([&] { report::WritePdf(model, dir.filePath(QStringLiteral("steps.pdf"))); }));
        }
        std::printf(
            "  steps: first generation %.1f ms, again on the same instance %.1f ms (a work table is not "
            "filled again), painting to PDF %.1f ms\n",
            median(first), median(again), median(paint));
        std::printf("  whole listing to PDF                           %9.1f ms\n", pdf.a);
        const QString side = QLatin1String(k.baseline) + QStringLiteral(" + painting");
        std::printf("  %-46s %9.1f ms\n", side.toUtf8().constData(), pdf.b);
        allMet = verdict("listing to PDF / bare SQL + painting the pages", pdf.ratio(), 1.3) && allMet;
        std::fflush(stdout);
    }
    SetDM(nullptr);
    return bench::exitCode(allMet);
}
