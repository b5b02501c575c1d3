// The profit listings and the global situation on a year built here: 20,000
// articles in 50 families with an opening stock, 2,000 customers, 500
// suppliers, 40,000 invoices of 200,000 lines on 5,000 of the articles,
// 20,000 purchase lines and 10,000 stock moves on the same articles, 100,000
// till tickets of 300,000 lines, payments and expenses.
//
//   bench_profit [runs] [section]     (default 3; section: detailed, article,
//                                      till, parts, situation, year (the
//                                      three listings over March of the year's
//                                      dossier and its situation; one of them
//                                      alone: year-detailed, year-article,
//                                      year-till, year-situation) or
//                                      lineprice, else all but lineprice; digest: no
//                                      timing, a digest of every profit
//                                      listing's page items, on the year built
//                                      here and on the year's dossier's March;
//                                      memory, memory-model: the detailed
//                                      listing's resident peak, generated as
//                                      its preview does or held in memory;
//                                      detailed-alone: the detailed listing
//                                      against its reads, without its PDF;
//                                      pages: the detailed listing's pages
//                                      alone, its costing and rows made once,
//                                      for profiling)
//
// Each listing (a new instance: its costing, its rows and its pages) beside the bare SQL reading the same rows (the cost data and the
// period's sale lines, every field read), in turns, judged beyond the laying
// out of its pages (the same instance laying them out again, printed), which
// no statement does: the detailed and the
// by-article profit of the invoices from February to December, and the till's
// FIFO profit of the same months; then each listing to PDF beside the bare
// SQL plus its own page items painted straight to PDF. Then the global situation at the year's end
// beside its grouped queries, every row read.
//
// The section lineprice works on a copy of the year's dossier
// (YearDossier.h), whose ticket lines carry no price, so that every line is
// sold below cost: the till profit at the lines' purchase prices, then at the
// weighted average, for March, beside the statements reading the same printed
// rows (the period's ticket lines with their articles' designations, in the
// order the tickets and their lines below cost print), and to PDF beside
// those statements plus its page items painted straight to PDF.
#include <QApplication>
#include <QCryptographicHash>
#include <QTemporaryDir>
#include <cstdio>

#include "BenchDossier.h"
#include "BenchUtil.h"
#include "YearDossier.h"
#include "core/UDM.h"
#include "core/WorkingContext.h"
#include "fb/Connection.h"
#include "fb/Query.h"
#include "money/Figures.h"
#include "money/GlobalSituation.h"
#include "platform/Format.h"
#include "report/Outputs.h"
#include "report/PageModel.h"
#include "report/PageStore.h"
#include "reports/URptBen.h"
#include "reports/Costing.h"
#include "reports/URptBenCaisse.h"

using namespace bench;
using detail::Fill;

namespace {

const int kArticles = bench::sized(20000, 200), kSoldArticles = bench::sized(5000, 50),
          kCustomers = bench::sized(2000, 20), kSuppliers = bench::sized(500, 5);
const int kInvoices = bench::sized(40000, 400), kPurchases = bench::sized(4000, 40), kMoves = bench::sized(10000, 100),
          kTickets = bench::sized(100000, 1000);

std::vector<Fill> fills() {
    return {
        {50,
         QStringLiteral("INSERT INTO FFAM (ID_FAM, LIBELLE) VALUES (:I, 'FAMILLE ' || :I);"),
         0,
         {},
         QStringLiteral("DELETE FROM FFAM")},
        {kArticles,
         QStringLiteral("INSERT INTO FART (ID_ART, CODE_B, REF, DESIG, ID_FAM, P_VENTE, P_HA, TVA, QT_ST, VISIBLE, "
                        "DATEC) VALUES (:I, '613' || LPAD(:I, 9, '0'), 'R' || :I, 'ARTICLE Été ' || :I, "
                        "MOD(:I, 50) + 1, 10 + MOD(:I, 90), 5 + MOD(:I, 40), 19, 0, 1, DATE '2026-01-01');")},
        {kArticles,
         QStringLiteral("INSERT INTO T_STK_INIT (ID_ART, ID_DEPOT, DATE_SLD, QTE, P_UNIT) VALUES (:I, -1, "
                        "DATE '2026-01-01', 20 + MOD(:I, 5), 4 + MOD(:I, 3));")},
        {kCustomers,
         QStringLiteral("INSERT INTO FCL (ID_CLIENT, NOM, ID_CAT, OLDSOLDE) VALUES (:I, 'CLIENT ' || :I, -1, "
                        "MOD(:I, 7) * 100);"),
         0,
         {},
         QStringLiteral("DELETE FROM FCL")},
        {kSuppliers,
         QStringLiteral("INSERT INTO FFR (ID_FOUR, NOM, OLDSOLDE) VALUES (:I, 'FOURNISSEUR ' || :I, 1000);")},
        {kInvoices,
         QStringLiteral("INSERT INTO FENT (ID_FACT, NOFACT, DFACT, HFACT, ID_CLIENT, MP, AVOIR, MTHT, MTTVA, MTREMISE, "
                        "MTTMB, MT_TH, REMISE, MT_VERSE, ID_CHAUF, USERID) VALUES (:I, LPAD(:I, 6, '0'), %1, "
                        "TIME '10:00', MOD(:I, %2) + 1, 1, IIF(MOD(:I, 25) = 0, -1, 1), 300, 57, "
                        "IIF(MOD(:I, 7) = 0, 3, 0), 1, 0, 0, 0, -1, 'MANAGER');")
             .arg(dayOfRow(kInvoices))
             .arg(kCustomers),
         5,
         QStringLiteral("INSERT INTO FDET (ID_FACT, NUM, ID_ART, QTE, DESIG, P_UNIT, TVA, REMISE, AVOIR, CTL, P_HA, "
                        "ID_DEPOT, TX_HUILE) VALUES (:I, :N, MOD(:I * 13 + :N * 7919, %1) + 1, 1 + MOD(:N, 3), "
                        "'ARTICLE', 20 + MOD(:I, 5), 19, IIF(MOD(:I, 10) = 0, 5, 0), IIF(MOD(:I, 25) = 0, -1, 1), "
                        "IIF(MOD(:I + :N, 50) = 0, '0', '1'), 5, -1, 0);")
             .arg(kSoldArticles)},
        {kPurchases,
         QStringLiteral("INSERT INTO FENT_H (ID_FACT, NOFACT, DFACT, ID_FOUR, MP, AVOIR, MTHT, MTTVA, REMISE) VALUES "
                        "(:I, LPAD(:I, 6, '0'), %1, MOD(:I, %2) + 1, 0, 1, 100, 19, IIF(MOD(:I, 9) = 0, 2, 0));")
             .arg(dayOfRow(kPurchases))
             .arg(kSuppliers),
         5,
         QStringLiteral("INSERT INTO FDET_H (ID_FACT, NUM, ID_ART, QTE, P_UNIT, TVA, REMISE, AVOIR, ID_DEPOT) VALUES "
                        "(:I, :N, MOD(:I * 19 + :N * 1009, %1) + 1, 30, 4 + MOD(:I + :N, 4), 19, 0, 1, -1);")
             .arg(kSoldArticles)},
        {kMoves,
         QStringLiteral("INSERT INTO MVT_STK (ID_MVT, DATE_MVT, ID_ART, SENS, QTE, P_UNIT, ID_DEPOT) VALUES (:I, %1, "
                        "MOD(:I * 23, %2) + 1, 1, IIF(MOD(:I, 2) = 0, 5, -2), 4 + MOD(:I, 3), -1);")
             .arg(dayOfRow(kMoves))
             .arg(kSoldArticles)},
        {kTickets,
         QStringLiteral("INSERT INTO FENT_CS (ID_FACT, ID_CLIENT, DFACT, HFACT, MT_ESP, MT_CHQ, MT_REM) VALUES (:I, "
                        "MOD(:I, %1) + 1, %2, TIME '11:00', 60, 0, 0);")
             .arg(kCustomers)
             .arg(dayOfRow(kTickets)),
         3,
         QStringLiteral("INSERT INTO FDET_CS (ID_FACT, NUM, ID_ART, QTE, P_UNIT) VALUES (:I, :N, "
                        "MOD(:I * 17 + :N * 101, %1) + 1, 1, 20);")
             .arg(kSoldArticles)},
        {kInvoices,
         QStringLiteral("INSERT INTO FVCR (ID_VCR, ID_CLIENT, DATE_VCR, TIME_VCR, MONTANT, CHQ, LIBELLE, ID, DATEM, "
                        "USERID) VALUES (:I, MOD(:I, %1) + 1, %2, TIME '10:00', 300, MOD(:I, 2), 'Pmt', "
                        "'F' || LPAD(:I, 6, '0'), %2, 'MANAGER');")
             .arg(kCustomers)
             .arg(dayOfRow(kInvoices))},
        {kPurchases * 2,
         QStringLiteral("INSERT INTO FVFR (ID_VFR, ID_FOUR, DATE_VFR, TIME_VFR, MONTANT, CHQ, LIBELLE, ID, DATEM, "
                        "USERID) VALUES (:I, MOD(:I, %1) + 1, %2, TIME '10:00', 50, MOD(:I, 2), 'Pmt', 'V' || :I, "
                        "%2, 'MANAGER');")
             .arg(kSuppliers)
             .arg(dayOfRow(kPurchases * 2))},
        {5000,
         QStringLiteral("INSERT INTO FDEP (ID_DEP, ID_FAM, DATE_DEP, TIME_DEP, MONTANT, LIBELLE) VALUES (:I, "
                        "MOD(:I, 12) + 1, %1, '10:00', MOD(:I, 500) + 1, 'DEPENSE ' || :I);")
             .arg(dayOfRow(5000))},
    };
}

// The cost data a profit listing reads (reports/Costing's sources), every row.
QStringList costSql(bool till) {
    const QString net = QStringLiteral(
        "CAST((A.P_UNIT * (1 - COALESCE(B.REMISE, 0)/100) * (1 - COALESCE(A.REMISE, 0)/100)) AS NUMERIC(18, 2))");
    return {
        QStringLiteral("SELECT ID_ART, P_UNIT, QTE FROM T_STK_INIT"),
        till ? QStringLiteral("SELECT A.ID_ART, B.DFACT, %1, A.QTE * A.AVOIR FROM FDET_H A JOIN FENT_H B ON "
                              "A.ID_FACT = B.ID_FACT ORDER BY A.ID_ART, B.DFACT, A.ID_FACT, A.NUM")
                   .arg(net)
             : QStringLiteral("SELECT A.ID_ART, B.DFACT, %1, A.QTE FROM FDET_H A JOIN FENT_H B ON A.ID_FACT = "
                              "B.ID_FACT WHERE A.QTE > 0 AND A.AVOIR = 1 AND B.AVOIR = 1 ORDER BY A.ID_ART, B.DFACT, "
                              "A.ID_FACT, A.NUM")
                   .arg(net),
        QStringLiteral("SELECT ID_ART, DATE_MVT, P_UNIT, SUM(QTE) FROM MVT_STK WHERE QTE > 0 GROUP BY 1, 2, 3 "
                       "ORDER BY 1, 2, 3"),
        QStringLiteral("SELECT ID_ART, DATE_MVT, P_UNIT, SUM(QTE) FROM MVT_STK WHERE QTE < 0 GROUP BY 1, 2, 3 "
                       "ORDER BY 1, 2, 3"),
        till ? QStringLiteral("SELECT A.ID_ART, SUM(A.QTE) FROM FDET_CS A JOIN FENT_CS B ON A.ID_FACT = B.ID_FACT "
                              "WHERE B.DFACT < :DATE_D GROUP BY A.ID_ART")
             : QStringLiteral("SELECT A.ID_ART, SUM(A.QTE) FROM FDET A JOIN FENT B ON A.ID_FACT = B.ID_FACT WHERE "
                              "B.DFACT < :DATE_D AND A.QTE > 0 AND A.AVOIR = 1 AND B.AVOIR = 1 GROUP BY A.ID_ART"),
        QStringLiteral("SELECT ID_ART, ID_FAM, DESIG, P_HA FROM FART"),
    };
}

QStringList invoiceProfitSql() {
    return costSql(false) << QStringLiteral(
               "SELECT A.ID_FACT, A.ID_ART, A.P_UNIT, A.QTE, A.REMISE, A.CTL, B.DFACT, B.MTREMISE, B.MTHT, "
               "B.ID_CLIENT, B.ID_CHAUF, A.TVA, B.PRIX_TTC FROM FDET A JOIN FENT B ON A.ID_FACT = B.ID_FACT WHERE "
               "B.DFACT BETWEEN :DATE_D AND :DATE_F AND A.QTE > 0 AND A.AVOIR = 1 AND B.AVOIR = 1 ORDER BY "
               "A.ID_ART, B.DFACT, B.HFACT, A.P_UNIT, A.ID_FACT, A.NUM");
}

QStringList tillProfitSql() {
    // The lines' rates, else their articles'.
    return costSql(true) << QStringLiteral("SELECT ID_ART, TVA FROM FART WHERE TVA IS NOT NULL")
                         << QStringLiteral(
                                "SELECT A.ID_FACT, B.DFACT, A.ID_ART, A.QTE, A.P_UNIT, A.TVA FROM FDET_CS A JOIN "
                                "FENT_CS B ON A.ID_FACT = B.ID_FACT WHERE B.DFACT BETWEEN :DATE_D AND :DATE_F ORDER BY "
                                "A.ID_ART, B.DFACT, B.HFACT, A.P_UNIT, A.ID_FACT, A.NUM");
}

// The global situation's grouped queries, written here: the rows the
// situation stands on (the stock's movements, the cost data, the articles,
// the payments and expenses, the customers' and the suppliers' balances'
// rows), each read once. The payments' and expenses' rows (kCashStatements)
// are the lines of its cash section.
QStringList situationSql() {
    return {
        QStringLiteral("SELECT ID_ART, SUM(Q) FROM (SELECT ID_ART, QTE AS Q FROM T_STK_INIT "
                       "UNION ALL SELECT L.ID_ART, L.QTE * L.AVOIR FROM FDET_H L JOIN FENT_H E ON E.ID_FACT = "
                       "L.ID_FACT WHERE E.DFACT <= :D "
                       "UNION ALL SELECT ID_ART, QTE FROM MVT_STK WHERE DATE_MVT <= :D "
                       "UNION ALL SELECT L.ID_ART, -(L.QTE * L.AVOIR) FROM FDET L JOIN FENT E ON E.ID_FACT = "
                       "L.ID_FACT WHERE E.DFACT <= :D "
                       "UNION ALL SELECT L.ID_ART, -L.QTE FROM FDET_CS L JOIN FENT_CS E ON E.ID_FACT = L.ID_FACT "
                       "WHERE E.DFACT <= :D) WHERE ID_ART IS NOT NULL GROUP BY ID_ART"),
        QStringLiteral("SELECT ID_ART, SUM(QTE * P_UNIT), SUM(QTE) FROM FDET_H WHERE QTE <> 0 GROUP BY ID_ART"),
        QStringLiteral("SELECT ID_ART, SUM(QTE * P_UNIT), SUM(QTE) FROM T_STK_INIT WHERE QTE <> 0 GROUP BY ID_ART"),
        QStringLiteral("SELECT A.ID_ART, A.ID_FAM, A.DESIG, A.P_HA, B.LIBELLE FROM FART A LEFT JOIN FFAM B ON "
                       "A.ID_FAM = B.ID_FAM ORDER BY A.ID_FAM, A.ID_ART"),
        QStringLiteral("SELECT A.ID_CLIENT, B.NOM, SUM(A.MONTANT) FROM FVCR A LEFT JOIN FCL B ON A.ID_CLIENT = "
                       "B.ID_CLIENT WHERE A.DATE_VCR <= :D GROUP BY 1, 2 ORDER BY 2, 1"),
        QStringLiteral("SELECT A.ID_FOUR, B.NOM, SUM(A.MONTANT) FROM FVFR A LEFT JOIN FFR B ON A.ID_FOUR = B.ID_FOUR "
                       "WHERE A.DATE_VFR <= :D GROUP BY 1, 2 ORDER BY 2, 1"),
        QStringLiteral("SELECT ID_FAM, LIBELLE, MONTANT FROM FDEP WHERE DATE_DEP < :D ORDER BY DATE_DEP, MONTANT, "
                       "LIBELLE"),
        QStringLiteral("SELECT ID_CLIENT, SUM(COALESCE(MTHT, 0) + COALESCE(MTTVA, 0) + COALESCE(MT_TH, 0) + "
                       "COALESCE(MTTMB, 0) - COALESCE(MTREMISE, 0)) FROM FENT WHERE DFACT <= :D GROUP BY ID_CLIENT"),
        QStringLiteral("SELECT ID_CLIENT, SUM(COALESCE(MT_CHQ, 0) + COALESCE(MT_ESP, 0) - COALESCE(MT_REM, 0)) FROM "
                       "FENT_CS WHERE DFACT < :D GROUP BY ID_CLIENT"),
        QStringLiteral("SELECT ID_CLIENT, NOM, OLDSOLDE, ID_FAM FROM FCL ORDER BY NOM, ID_CLIENT"),
        QStringLiteral("SELECT ID_FOUR, SUM(AMOUNT) FROM (SELECT ID_FOUR, OLDSOLDE AS AMOUNT FROM FFR "
                       "UNION ALL SELECT ID_FOUR, COALESCE(MTHT, 0) + COALESCE(MTTVA, 0) + COALESCE(MT_TH, 0) + "
                       "COALESCE(MTTMB, 0) - COALESCE(MTREMISE, 0) FROM FENT_H WHERE DFACT <= :D "
                       "UNION ALL SELECT ID_FOUR, -MONTANT FROM FVFR WHERE DATE_VFR <= :D) GROUP BY ID_FOUR"),
        QStringLiteral("SELECT ID_FOUR, NOM FROM FFR ORDER BY ID_FOUR"),
        // The till tickets' money, one line when there is any: a ticket is
        // paid when it is made.
        QStringLiteral("SELECT SUM(COALESCE(MT_ESP, 0) - COALESCE(MT_REM, 0) + COALESCE(MT_CHQ, 0)) FROM FENT_CS "
                       "WHERE DFACT <= :D HAVING SUM(COALESCE(MT_ESP, 0) - COALESCE(MT_REM, 0) + "
                       "COALESCE(MT_CHQ, 0)) <> 0"),
    };
}
constexpr int kCashStatements[] = {4, 5, 6, 12};

// What the situation's bare queries read: every row, and the cash lines.
struct SituationRead {
    int rows = 0;
    int cashLines = 0;
};

SituationRead readSituation(fb::Connection& c, const QDate& d) {
    SituationRead r;
    const QStringList sqls = situationSql();
    for (int i = 0; i < sqls.size(); ++i) {
        const int n = readEveryRow(c, sqls[i], {{"D", d}});
        r.rows += n;
        if (std::find(std::begin(kCashStatements), std::end(kCashStatements), i) != std::end(kCashStatements))
            r.cashLines += n;
    }
    c.Commit();
    return r;
}

// The situation's rows against the bare reading: its cash lines (a customer's,
// a supplier's payments, an expense each) as many as the bare rows, and
// customers and suppliers with a balance (a year without them measures
// nothing).
void checkSituationRows(const QString& what, const GlobalSituation& s, const SituationRead& bare) {
    size_t cash = 0, customers = s.receivables.leaves.size();
    for (const SituationGroup& g : s.cash.groups) cash += g.leaves.size();
    for (const SituationGroup& g : s.receivables.groups) customers += g.leaves.size();
    sameCount(what + QStringLiteral(": cash lines / bare rows"), qint64(cash), bare.cashLines);
    measuredRows(what + QStringLiteral(": customers with a balance"), qint64(customers));
    measuredRows(what + QStringLiteral(": suppliers with a balance"), qint64(s.debts.leaves.size()));
}

// The detailed listing's costing alone: the period's sale lines read and costed.
class CostingOnly : public TfrmRptBenDet {
public:
    int lines() { return int(saleLines().size()); }
    // The lines costed: invoice, article, quantity and date of each.
    Fingerprint linesRead() {
        Fingerprint f;
        for (const CostedSaleLine& l : saleLines()) f.addRow({l.idFact, l.idArt, QVariant::fromValue(l.qty), l.date});
        return f;
    }
};

// The invoice lines a profit listing costs: every line sold in the period
// (quantity above 0, outside credit notes), read here on their own.
const QString kSoldLinesSql = QStringLiteral(
    "SELECT L.ID_FACT, L.ID_ART, L.QTE, F.DFACT FROM FENT F JOIN FDET L ON L.ID_FACT = F.ID_FACT WHERE F.DFACT "
    "BETWEEN :DATE_D AND :DATE_F AND F.AVOIR = 1 AND L.AVOIR = 1 AND L.QTE > 0");
// The rows each listing prints, counted on their own: the detailed one a row
// per article line of an article still there, by article a row per article
// of an article line, the till's a row per ticket with a line.
const QString kDetailedRowsSql = QStringLiteral(
    "SELECT COUNT(*) FROM FENT F JOIN FDET L ON L.ID_FACT = F.ID_FACT JOIN FART R ON R.ID_ART = L.ID_ART WHERE "
    "F.DFACT BETWEEN :DATE_D AND :DATE_F AND F.AVOIR = 1 AND L.AVOIR = 1 AND L.QTE > 0 AND L.CTL = '1'");
const QString kArticleRowsSql = QStringLiteral(
    "SELECT COUNT(DISTINCT L.ID_ART) FROM FENT F JOIN FDET L ON L.ID_FACT = F.ID_FACT WHERE F.DFACT BETWEEN "
    ":DATE_D AND :DATE_F AND F.AVOIR = 1 AND L.AVOIR = 1 AND L.QTE > 0 AND L.CTL = '1'");
const QString kTillRowsSql = QStringLiteral(
    "SELECT COUNT(DISTINCT L.ID_FACT) FROM FENT_CS T JOIN FDET_CS L ON L.ID_FACT = T.ID_FACT WHERE T.DFACT "
    "BETWEEN :DATE_D AND :DATE_F");

// The first field of the first row of `sql`, its parameters bound.
qint64 countWith(fb::Connection& c, const QString& sql, const std::vector<fb::Binding>& binds) {
    fb::Query q(c, sql);
    for (const fb::Binding& b : binds)
        if (q.HasParam(b.name)) q.ParamByName(b.name).AsVariant(b.value.value());
    q.Open();
    const qint64 n = q.Eof() ? 0 : q.FieldByIndex(0).AsInteger();
    q.Close();
    c.Commit();
    return n;
}

// The invoices' profit listings cost the lines sold in the period, every one
// and no other.
void checkSoldLines(fb::Connection& c, const QDate& from, const QDate& to, const QString& what) {
    CostingOnly l;
    l.DateD = from;
    l.DateF = to;
    const Fingerprint program = l.linesRead();
    const Fingerprint bare = fingerprintOf(c, kSoldLinesSql, {{"DATE_D", from}, {"DATE_F", to}});
    c.Commit();
    sameRows(what + QStringLiteral(": the invoice lines costed"), program, bare);
}

int readAll(fb::Connection& c, const QStringList& sqls, const std::vector<fb::Binding>& binds) {
    int rows = 0;
    for (const QString& sql : sqls) rows += readEveryRow(c, sql, binds);
    c.Commit();
    return rows;
}

// One listing against the statements reading its printed rows, in turns:
// its pages alone, then its PDF against the same reads plus painting the
// listing's own page items straight to PDF (the fair measure of a listing
// that prints). True when both are within 1.3 times.
bool timeListing(fb::Connection& c, int runs, const char* what,
                 const std::function<std::unique_ptr<TRptListing>()>& make, const QStringList& bare,
                 const std::vector<fb::Binding>& binds, const QString& pdfDir, bool withPdf = true,
                 const QString& printedSql = QString()) {
    const auto made = [&] {
        std::unique_ptr<TRptListing> l = make();
        l->Unattended = true;
        return l;
    };
    int pages = 0, rows = 0;
    report::ReportPages model;
    // The pages' own laying out, which no bare statement does: the same
    // instance, its costing and rows made once, lays its pages out again.
    double layout = 0;
    {
        std::unique_ptr<TRptListing> probe = made();
        model = probe->Pages();
        pages = model.count();
        rows = probe->RowsPrinted();
        c.Commit();
        std::vector<double> again;
        for (int i = 0; i < std::max(3, runs); ++i)
            again.push_back(timeMs([&] {
                report::ReportPages p = probe->Pages();
                p = report::ReportPages();
            }));
        layout = median(again);
        c.Commit();
    }
    int bareRows = 0;
    const PairTimes t = timeAlternating(
        runs,
        [&] {
            made()->Pages();
            c.Commit();
        },
        [&] { bareRows = readAll(c, bare, binds); });
    std::printf("%s: %d rows printed on %d pages (%d rows read bare)\n", what, rows, pages, bareRows);
    if (printedSql.isEmpty())
        measuredRows(QString::fromUtf8(what) + QStringLiteral(": rows printed"), rows);
    else
        sameCount(QString::fromUtf8(what) + QStringLiteral(": rows printed"), rows, countWith(c, printedSql, binds));
    std::printf("  load %s\n", qPrintable(machineLoad()));
    std::printf("  whole listing (costing, rows, pages)              %9.1f ms\n", t.a);
    std::printf("  its pages laid out again (rows made)              %9.1f ms\n", layout);
    std::printf("  bare SQL reading the same rows                    %9.1f ms\n", t.b);
    std::printf("  listing / bare SQL, whole: %.2fx\n", t.ratio());
    bool met = verdictBeyond("listing beyond laying out its pages / bare SQL", t.a, layout, t.b, 1.3);
    std::fflush(stdout);
    if (!withPdf) return met;
    const QString listingPdf = pdfDir + QStringLiteral("/listing.pdf");
    const QString straightPdf = pdfDir + QStringLiteral("/straight.pdf");
    std::vector<double> reads, paints;
    const PairTimes pdf = timeAlternating(
        runs,
        [&] {
            made()->WritePdf(listingPdf);
            c.Commit();
        },
        [&] {
            reads.push_back(timeMs([&] { readAll(c, bare, binds); }));
            paints.push_back(timeMs([&] { report::WritePdf(model, straightPdf); }));
        });
    std::printf("  load %s\n", qPrintable(machineLoad()));
    std::printf("  listing to PDF                                    %9.1f ms\n", pdf.a);
    std::printf("  bare SQL + its page items straight to PDF         %9.1f ms (medians %.1f + %.1f)\n", pdf.b,
                median(reads), median(paints));
    met = verdict("listing to PDF / (bare SQL + items to PDF)", pdf.ratio(), 1.3) && met;
    std::fflush(stdout);
    return met;
}

// A digest of every page item of a listing (kind, name, place, text, font,
// colours, alignment, shape, fitting), to compare the pages of two builds; the
// page count and the items' count with it.
void printDigest(const char* what, TRptListing& l) {
    l.Unattended = true;
    const report::ReportPages pages = l.Pages();
    QCryptographicHash h(QCryptographicHash::Sha1);
    qint64 items = 0;
    for (const report::Page& p : pages.pages) {
        h.addData(QStringLiteral("page %1 %2\n").arg(p.size.width()).arg(p.size.height()).toUtf8());
        for (const report::Item& i : p.items) {
            ++items;
            h.addData(QStringLiteral("%1|%2|%3,%4,%5,%6|%7|%8|%9|%10|%11|%12|%13,%14,%15|%16|%17|%18|%19\n")
                          .arg(int(i.kind))
                          .arg(i.name)
                          .arg(i.rect.x(), 0, 'g', 17)
                          .arg(i.rect.y(), 0, 'g', 17)
                          .arg(i.rect.width(), 0, 'g', 17)
                          .arg(i.rect.height(), 0, 'g', 17)
                          .arg(i.text)
                          .arg(i.font.toString())
                          .arg(i.color.name(QColor::HexArgb))
                          .arg(int(i.align))
                          .arg(i.wrap)
                          .arg(i.penColor.name(QColor::HexArgb))
                          .arg(i.penWidth, 0, 'g', 17)
                          .arg(int(i.penStyle))
                          .arg(i.fill.isValid() ? i.fill.name(QColor::HexArgb) : QStringLiteral("-"))
                          .arg(i.radius, 0, 'g', 17)
                          .arg(i.fittedFrom(), 0, 'g', 17)
                          .arg(i.barcodeText())
                          .arg(i.picture().isNull() ? 0 : i.picture().cacheKey())
                          .toUtf8());
        }
    }
    std::printf("  %-58s %6d pages %9lld items  %s\n", what, pages.count(), items, h.result().toHex().constData());
    std::fflush(stdout);
}

// Every profit listing of the invoices and of the till over a period.
void printDigests(fb::Connection& c, const QDate& from, const QDate& to) {
    const auto run = [&](const char* what, std::unique_ptr<TRptListing> l) {
        printDigest(what, *l);
        c.Commit();
    };
    const auto period = [&](auto l) {
        l->DateD = from;
        l->DateF = to;
        return l;
    };
    run("detailed", period(std::make_unique<TfrmRptBenDet>()));
    {
        auto l = period(std::make_unique<TfrmRptBenDet>());
        l->IdFam = 3;
        run("detailed, family 3", std::move(l));
    }
    {
        auto l = period(std::make_unique<TfrmRptBenDet>());
        l->IdArt = 7;
        run("detailed, article 7", std::move(l));
    }
    run("by article", period(std::make_unique<TfrmRptBenArt>()));
    for (const char* kind : {"F", "C", "H"}) {
        auto l = period(std::make_unique<TfrmRptBenFact>());
        l->Kind = QString::fromLatin1(kind);
        run(kind[0] == 'F' ? "by invoice" : kind[0] == 'C' ? "by customer" : "by driver", std::move(l));
    }
    run("by family", period(std::make_unique<TfrmRptBenFam>()));
    run("by month", period(std::make_unique<TfrmRptBenMonth>()));
    run("till FIFO", period(std::make_unique<TfrmRptBenCaisse_Fifo>()));
    for (const bool atAverage : {false, true}) {
        auto l = period(std::make_unique<TfrmRptBenCaisse>());
        l->AtAverage = atAverage;
        run(atAverage ? "till at the weighted average" : "till at the lines' purchase prices", std::move(l));
    }
}

// The line-price till profit of a month of the year's dossier, with and
// without the weighted average. True when every target is met.
bool linePrice(int runs) {
    QTemporaryDir dir;
    const QString path = yearDossierCopy(dir.path());
    TDM dm(nullptr, false);
    dm.NARDEX.Open(path, WC().DbUser, WC().DbPassword);
    SetDM(&dm);
    fb::Connection& c = dm.NARDEX;
    int year = 0;
    {
        fb::Query q(c, QStringLiteral("SELECT MIN(DFACT) FROM FENT_CS"));
        q.Open();
        year = q.FieldByIndex(0).AsDate().year();
    }
    c.Commit();
    WC().ExerciseYear = year;
    const QDate from(year, 3, 1), to(year, 3, 31);
    const std::vector<fb::Binding> period{{"DATE_D", from}, {"DATE_F", to}};
    // The ticket lines of the month with their articles' designations, in
    // the order the tickets and their lines below cost print; the articles'
    // purchase prices and rates for the lines that have none.
    const QStringList lines{
        QStringLiteral("SELECT ID_ART, P_HA, TVA FROM FART"),
        QStringLiteral("SELECT T.ID_FACT, T.DFACT, A.ID_ART, A.QTE, A.P_UNIT, A.P_HA, A.TVA, B.DESIG FROM FENT_CS T "
                       "LEFT JOIN FDET_CS A ON A.ID_FACT = T.ID_FACT LEFT JOIN FART B ON B.ID_ART = A.ID_ART "
                       "WHERE T.DFACT BETWEEN :DATE_D AND :DATE_F ORDER BY T.ID_FACT, B.DESIG, A.ID_ART, A.NUM"),
    };
    const QStringList average = QStringList(lines)
        << costing::AverageLinesSql(costing::AverageKind::Purchase, true)
        << costing::AverageOpeningSql(costing::AverageKind::Purchase) << costing::CarriedOpeningSql()
        << QStringLiteral("SELECT SUM(MT_REM) FROM FENT_CS WHERE DFACT BETWEEN :DATE_D AND :DATE_F");
    const QStringList atLinePrice = QStringList(lines)
        << QStringLiteral("SELECT SUM(MT_REM) FROM FENT_CS WHERE DFACT BETWEEN :DATE_D AND :DATE_F");
    bool allMet = true;
    for (const bool atAverage : {false, true}) {
        const auto make = [&] {
            auto r = std::make_unique<TfrmRptBenCaisse>();
            r->DateD = from;
            r->DateF = to;
            r->AtAverage = atAverage;
            return std::unique_ptr<TRptListing>(std::move(r));
        };
        allMet = timeListing(c, runs,
                             atAverage ? "till profit at the weighted average, March"
                                       : "till profit at the lines' purchase prices, March",
                             make, atAverage ? average : atLinePrice, period, dir.path()) &&
            allMet;
    }
    SetDM(nullptr);
    return allMet;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int runs = runsArg(argc, argv, 3);
    const QString section = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    const auto wanted = [&](const char* name) { return section.isEmpty() || section == QLatin1String(name); };
    SetLocaleFormats();
    managerSession();
    WC().CompanyStatut = QStringLiteral("SARL BENCH");
    if (section == QLatin1String("lineprice")) return bench::exitCode(linePrice(runs));
    const bool digests = section == QLatin1String("digest");
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/profit.fdb");
    {
        fb::Connection c;
        QElapsedTimer t;
        t.start();
        buildDossier(c, path, fills());
        std::printf("dossier built in %.1f s\n", t.nsecsElapsed() / 1e9);
        c.Close();
    }
    TDM dm(nullptr, false);
    dm.NARDEX.Open(path, WC().DbUser, WC().DbPassword);
    SetDM(&dm);
    fb::Connection& c = dm.NARDEX;

    const QDate from(2026, 2, 1), to(2026, 12, 31);
    const std::vector<fb::Binding> period{{"DATE_D", from}, {"DATE_F", to}};
    if (section == QLatin1String("memory") || section == QLatin1String("memory-model")) {
        // The detailed listing's resident peak: generated as its preview
        // generates it (each page to the preview's page store), or with every
        // page held in memory ("memory-model", as the tests read a listing).
        resetPeakMemory();
        const qint64 before = processStatusKb("VmRSS:");
        TfrmRptBenDet l;
        l.DateD = from;
        l.DateF = to;
        l.Unattended = true;
        int pages = 0;
        if (section == QLatin1String("memory")) {
            report::PageStore store;
            l.Report().generateTo(store);
            pages = store.count();
        } else {
            pages = l.Pages().count();
        }
        c.Commit();
        std::printf("detailed profit, %d pages %s: resident %lld MB before, peak %lld MB\n", pages,
                    section == QLatin1String("memory") ? "into the preview's page store" : "held in memory",
                    before / 1024, processStatusKb("VmHWM:") / 1024);
        std::printf("  load %s\n", qPrintable(machineLoad()));
        SetDM(nullptr);
        return 0;
    }
    if (section == QLatin1String("pages")) {
        // The pages phase alone: one instance computes its rows once, then
        // lays its pages out again and again (a generation holds them, then
        // frees them).
        TfrmRptBenDet l;
        l.DateD = from;
        l.DateF = to;
        l.Unattended = true;
        int pages = l.Pages().count();
        c.Commit();
        std::vector<double> made, freed;
        for (int i = 0; i < runs; ++i) {
            report::ReportPages p;
            made.push_back(timeMs([&] { p = l.Pages(); }));
            pages = p.count();
            freed.push_back(timeMs([&] { p = report::ReportPages(); }));
        }
        std::printf("detailed profit, %d pages laid out again: %.1f ms, freed in %.1f ms (medians of %d)\n", pages,
                    median(made), median(freed), runs);
        std::printf("  load %s\n", qPrintable(machineLoad()));
        SetDM(nullptr);
        return 0;
    }
    if (digests) {
        std::printf("page items of the profit listings, February to December of the year built here:\n");
        printDigests(c, from, to);
        SetDM(nullptr);
        QTemporaryDir yearDir;
        const QString yearPath = yearDossierCopy(yearDir.path());
        TDM year(nullptr, false);
        year.NARDEX.Open(yearPath, WC().DbUser, WC().DbPassword);
        SetDM(&year);
        int y = 0;
        {
            fb::Query q(year.NARDEX, QStringLiteral("SELECT MIN(DFACT) FROM FENT"));
            q.Open();
            y = q.FieldByIndex(0).AsDate().year();
        }
        year.NARDEX.Commit();
        WC().ExerciseYear = y;
        std::printf("page items of the profit listings, March of the year's dossier:\n");
        printDigests(year.NARDEX, QDate(y, 3, 1), QDate(y, 3, 31));
        SetDM(nullptr);
        return 0;
    }
    // The three listings over from..to on the dossier open on `conn`.
    struct Case {
        const char* section;
        QByteArray what;
        std::function<std::unique_ptr<TRptListing>()> make;
        QStringList bare;
        QString printedSql; // the rows it prints, counted on their own
        bool invoiceLines; // it costs the period's invoice lines
    };
    const auto casesOver = [](const QDate& d, const QDate& f, const QString& over) {
        const auto named = [&](const char* what) { return (QLatin1String(what) + over).toUtf8(); };
        return std::vector<Case>{
            {"detailed", named("detailed profit of the invoices"),
             [=] {
                 auto r = std::make_unique<TfrmRptBenDet>();
                 r->DateD = d;
                 r->DateF = f;
                 return std::unique_ptr<TRptListing>(std::move(r));
             },
             invoiceProfitSql(), kDetailedRowsSql, true},
            {"article", named("profit by article of the invoices"),
             [=] {
                 auto r = std::make_unique<TfrmRptBenArt>();
                 r->DateD = d;
                 r->DateF = f;
                 return std::unique_ptr<TRptListing>(std::move(r));
             },
             invoiceProfitSql(), kArticleRowsSql, true},
            {"till", named("till FIFO profit"),
             [=] {
                 auto r = std::make_unique<TfrmRptBenCaisse_Fifo>();
                 r->DateD = d;
                 r->DateF = f;
                 return std::unique_ptr<TRptListing>(std::move(r));
             },
             tillProfitSql(), kTillRowsSql, false},
        };
    };
    const std::vector<Case> cases = casesOver(from, to, QStringLiteral(", February to December"));
    bool allMet = true;
    // Each listing's rows checked against their own count, the invoices'
    // listings' costed lines against the lines sold, then timed.
    const auto timeCase = [&](fb::Connection& conn, const Case& k, const QDate& d, const QDate& f,
                              const std::vector<fb::Binding>& binds, const QString& pdfDir) {
        if (k.invoiceLines) checkSoldLines(conn, d, f, QString::fromUtf8(k.what));
        return timeListing(conn, runs, k.what.constData(), k.make, k.bare, binds, pdfDir, true, k.printedSql);
    };
    for (const Case& k : cases)
        if (wanted(k.section)) allMet = timeCase(c, k, from, to, period, dir.path()) && allMet;
    // "year" alone, or one of its listings ("year-detailed", "year-article",
    // "year-till") or its situation ("year-situation").
    const bool yearSection = section == QLatin1String("year") || section.startsWith(QLatin1String("year-"));
    const auto yearWanted = [&](const char* name) {
        return section.isEmpty() || section == QLatin1String("year") ||
            section == QLatin1String("year-") + QLatin1String(name);
    };
    if (section.isEmpty() || yearSection) {
        // The same listings on the year's dossier (200,000 invoices, 100,000
        // articles, forced writes on), over March, and its global situation
        // at the year's end.
        QTemporaryDir yearDir;
        const QString yearPath = yearDossierCopy(yearDir.path());
        TDM year(nullptr, false);
        year.NARDEX.Open(yearPath, WC().DbUser, WC().DbPassword);
        SetDM(&year);
        check(QStringLiteral("the year's dossier: forced writes on"), forcedWritesOn(year.NARDEX));
        int y = 0;
        {
            fb::Query q(year.NARDEX, QStringLiteral("SELECT MIN(DFACT) FROM FENT"));
            q.Open();
            y = q.FieldByIndex(0).AsDate().year();
        }
        year.NARDEX.Commit();
        const int keptYear = WC().ExerciseYear;
        WC().ExerciseYear = y;
        const QDate d(y, 3, 1), f(y, 3, 31);
        const std::vector<fb::Binding> march{{"DATE_D", d}, {"DATE_F", f}};
        for (const Case& k : casesOver(d, f, QStringLiteral(", March of the year's dossier")))
            if (yearWanted(k.section)) allMet = timeCase(year.NARDEX, k, d, f, march, yearDir.path()) && allMet;
        if (yearWanted("situation")) {
            const QDate end(y, 12, 31);
            GlobalSituation ys;
            SituationRead bare;
            const PairTimes g = timeAlternating(
                runs,
                [&] {
                    ys = ComputeGlobalSituation(year.NARDEX, end);
                    year.NARDEX.Commit();
                },
                [&] { bare = readSituation(year.NARDEX, end); });
            std::printf(
                "global situation at the year's dossier's end: %zu customers, %zu suppliers (%d rows read bare)\n",
                ys.receivables.leaves.size(), ys.debts.leaves.size(), bare.rows);
            checkSituationRows(QStringLiteral("the year's global situation"), ys, bare);
            std::printf("  load %s\n", qPrintable(machineLoad()));
            std::printf("  situation computed                                %9.1f ms\n", g.a);
            std::printf("  its grouped queries                               %9.1f ms\n", g.b);
            allMet = verdict("year's situation / grouped queries", g.ratio(), 1.3) && allMet;
        }
        WC().ExerciseYear = keptYear;
        SetDM(&dm);
        if (yearSection) {
            SetDM(nullptr);
            return bench::exitCode(allMet);
        }
    }
    if (section == QLatin1String("detailed-alone"))
        allMet = timeListing(c, runs, cases.front().what.constData(), cases.front().make, cases.front().bare, period,
                             dir.path(), false);
    if (wanted("parts")) {
        // Where the detailed listing's time goes: the costing of the lines,
        // and the engine's own floor for writing as many rows into the work
        // table (one INSERT ... SELECT).
        const QString floorSql = QStringLiteral(
            "INSERT INTO W_BEN_LINE (NUM, GRP, DATE_L, LIBELLE, QTE, P_VENTE, P_ACHAT, MARGE) SELECT A.NUM, 0, "
            "B.DFACT, 'ARTICLE ' || A.ID_ART, A.QTE, '20,00', '5,00; 6,00', A.QTE * 3 FROM FDET A JOIN FENT B ON "
            "A.ID_FACT = B.ID_FACT WHERE B.DFACT BETWEEN :DATE_D AND :DATE_F AND A.QTE > 0 AND A.AVOIR = 1 AND "
            "B.AVOIR = 1");
        int lines = 0;
        const PairTimes parts = timeAlternating(
            runs,
            [&] {
                CostingOnly l;
                l.DateD = from;
                l.DateF = to;
                lines = l.lines();
                c.Commit();
            },
            [&] {
                c.ExecuteImmediate(QStringLiteral("DELETE FROM W_BEN_LINE"));
                fb::Query q(c, floorSql);
                q.Bind({{"DATE_D", from}, {"DATE_F", to}});
                q.ExecSQL();
                c.Commit();
            });
        std::printf("  (detailed: costing %d lines %.1f ms; engine insert-select of as many work rows %.1f ms)\n",
                    lines, parts.a, parts.b);
    }

    if (!wanted("situation")) {
        SetDM(nullptr);
        return bench::exitCode(allMet);
    }
    const QDate yearEnd(2026, 12, 31);
    GlobalSituation s;
    SituationRead bare;
    const PairTimes g = timeAlternating(
        runs,
        [&] {
            s = ComputeGlobalSituation(c, yearEnd);
            c.Commit();
        },
        [&] { bare = readSituation(c, yearEnd); });
    std::printf(
        "global situation at the year's end: %zu stock families, %zu customers, %zu suppliers (%d rows read "
        "bare)\n",
        s.stock.groups.size(), s.receivables.leaves.size(), s.debts.leaves.size(), bare.rows);
    checkSituationRows(QStringLiteral("the global situation"), s, bare);
    std::printf("  situation computed                                %9.1f ms\n", g.a);
    std::printf("  its grouped queries                               %9.1f ms\n", g.b);
    allMet = verdict("situation / grouped queries", g.ratio(), 1.3) && allMet;
    SetDM(nullptr);
    return bench::exitCode(allMet);
}
