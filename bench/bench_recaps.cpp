// The balance and turnover recaps on a year's dossier (bench/YearDossier.h:
// 5,000 customers, 2,000 suppliers, 200,000 invoices, 100,000 till tickets,
// 200,000 payments on each side, 20,000 purchases), with openings,
// representatives, financial credit notes and tickets spread over the
// customers added.
//
//   bench_recaps [runs]     (default 5)
//
// Each recap, in turns with the bare statements giving the same result on the
// same connection: its amounts into the work table beside every party's amount
// read (one grouped statement per source, added in the engine); the recap's
// pages (amounts, rows, page model) beside its printed rows read in the printed
// order by one statement plus laying out the same pages; the recap to PDF
// beside those rows plus painting the same pages straight to PDF.
#include <QApplication>
#include <QTemporaryDir>
#include <cstdio>

#include "BenchUtil.h"
#include "YearDossier.h"
#include "core/UDM.h"
#include "core/WorkingContext.h"
#include "fb/Connection.h"
#include "fb/Query.h"
#include "platform/Format.h"
#include "report/Outputs.h"
#include "report/PageModel.h"
#include "reports/URptSoldeClient.h"
#include "reports/URptSoldeFour.h"

using namespace bench;

namespace {

// Runs the statements with their dates bound and reads every row; `total`
// (when given) sums the last column.
int readAll(fb::Connection& c, const QStringList& sqls, const QDate& from, const QDate& to, const QTime& time,
            Money* total = nullptr) {
    if (total) *total = Money();
    int rows = 0;
    for (const QString& sql : sqls) {
        fb::Query q(c, sql);
        auto bind = [&](const char* name, const QVariant& v) {
            if (q.HasParam(QLatin1String(name))) q.ParamByName(QLatin1String(name)).AsVariant(v);
        };
        bind("DATE_D", from);
        bind("DATE_F", to);
        bind("DATE_SLD", to);
        bind("HRE", time);
        for (q.Open(); !q.Eof(); q.Next()) {
            for (int i = 0; i < q.FieldCount(); ++i) (void)q.FieldByIndex(i).AsVariant();
            if (total) *total += q.FieldByIndex(q.FieldCount() - 1).AsDecimal();
            ++rows;
        }
    }
    c.Commit();
    return rows;
}

// A document's total, a part left empty counting 0; a row of the last day
// without a time counts as made at midnight.
const QString kDoc = QStringLiteral(
    "SUM(COALESCE(MTHT, 0) + COALESCE(MTTVA, 0) + COALESCE(MTTMB, 0) + COALESCE(MT_TH, 0) - COALESCE(MTREMISE, 0))");
const QString kBefore =
    QStringLiteral("WHERE ((%1<:DATE_SLD) OR ((%1=:DATE_SLD) AND (COALESCE(%2, CAST('00:00:00' AS TIME))<:HRE)))");
const QString kPeriod = QStringLiteral("WHERE DFACT BETWEEN :DATE_D AND :DATE_F");

// One grouped statement over a source: rows ID_PARTY, AMOUNT.
QString grouped(const QString& party, const QString& amount, const QString& table, const QString& where) {
    return QStringLiteral("SELECT %1 AS ID_PARTY, %2 AS AMOUNT FROM %3 %4 GROUP BY %1")
        .arg(party, amount, table, where);
}

// The till tickets keep their customer as text: summed by that text, then
// given to the customer whose id reads the same (found through its key when
// the text reads as a number).
QString tickets(const QString& where) {
    return QStringLiteral(
               "SELECT P.ID_CLIENT AS ID_PARTY, S.AMOUNT FROM (SELECT ID_CLIENT AS PARTY_TEXT, "
               "SUM(COALESCE(MT_CHQ, 0) + COALESCE(MT_ESP, 0) - COALESCE(MT_REM, 0)) AS AMOUNT FROM FENT_CS %1 GROUP "
               "BY ID_CLIENT) S "
               "JOIN FCL P ON P.ID_CLIENT = IIF(TRIM(S.PARTY_TEXT) SIMILAR TO '#-?[0-9]{1,9}' ESCAPE '#', "
               "CAST(TRIM(S.PARTY_TEXT) AS INTEGER), NULL) AND S.PARTY_TEXT = CAST(P.ID_CLIENT AS VARCHAR(20))")
        .arg(where);
}

QStringList customerBalanceAggregates() {
    const QString docs = kBefore.arg(QStringLiteral("DFACT"), QStringLiteral("HFACT"));
    return {QStringLiteral("SELECT ID_CLIENT AS ID_PARTY, OLDSOLDE AS AMOUNT FROM FCL"),
            grouped(QStringLiteral("ID_CLIENT"), kDoc, QStringLiteral("FENT"), docs), tickets(docs),
            grouped(QStringLiteral("ID_CLIENT"), QStringLiteral("-SUM(MONTANT)"), QStringLiteral("FVCR"),
                    kBefore.arg(QStringLiteral("DATE_VCR"), QStringLiteral("TIME_VCR")))};
}

QStringList customerTurnoverAggregates() {
    return {grouped(QStringLiteral("ID_CLIENT"), kDoc, QStringLiteral("FENT"), kPeriod), tickets(kPeriod),
            grouped(QStringLiteral("ID_CLIENT"), kDoc, QStringLiteral("FENT_AF"), kPeriod)};
}

QStringList supplierBalanceAggregates() {
    return {QStringLiteral("SELECT ID_FOUR AS ID_PARTY, OLDSOLDE AS AMOUNT FROM FFR"),
            grouped(QStringLiteral("ID_FOUR"), kDoc, QStringLiteral("FENT_H"),
                    kBefore.arg(QStringLiteral("DFACT"), QStringLiteral("HFACT"))),
            grouped(QStringLiteral("ID_FOUR"), QStringLiteral("-SUM(MONTANT)"), QStringLiteral("FVFR"),
                    kBefore.arg(QStringLiteral("DATE_VFR"), QStringLiteral("TIME_VFR")))};
}

QStringList supplierTurnoverAggregates() {
    // The financial credit notes are stored positive and lower the turnover.
    return {grouped(QStringLiteral("ID_FOUR"), kDoc, QStringLiteral("FENT_H"), kPeriod),
            grouped(QStringLiteral("ID_FOUR"), QLatin1Char('-') + kDoc, QStringLiteral("FENT_AF_FR"), kPeriod)};
}

// Every party's amount, its sources added in the engine; 0 left out.
QString partyAmounts(const QStringList& parts) {
    return QStringLiteral("SELECT ID_PARTY, SUM(AMOUNT) AS AMOUNT FROM (") + parts.join(QStringLiteral(" UNION ALL ")) +
        QStringLiteral(") GROUP BY ID_PARTY HAVING SUM(AMOUNT) <> 0");
}

// The printed rows: code, name and amount, in the printed order.
QString printedRows(const QStringList& parts, bool supplier, bool byAmount) {
    const QString id = supplier ? QStringLiteral("ID_FOUR") : QStringLiteral("ID_CLIENT");
    return QStringLiteral(
               "SELECT P.%1 AS CODE, P.NOM, S.AMOUNT AS SOLDE FROM (%2) S JOIN %3 P ON P.%1 = S.ID_PARTY "
               "ORDER BY %4P.NOM, P.%1")
        .arg(id, partyAmounts(parts), supplier ? QStringLiteral("FFR") : QStringLiteral("FCL"),
             byAmount ? QStringLiteral("S.AMOUNT DESC, ") : QString());
}

struct Recap {
    const char* what;
    std::function<std::unique_ptr<TRptPartyRecap>()> make;
    QStringList aggregates;
    bool byAmount = false;
};

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int runs = runsArg(argc, argv, 5);
    SetLocaleFormats();
    QTemporaryDir dir;
    const QString path = yearDossierCopy(dir.path());
    managerSession();
    WC().CompanyStatut = QStringLiteral("SARL BENCH");
    TDM dm(nullptr, false);
    dm.NARDEX.Open(path, WC().DbUser, WC().DbPassword);
    SetDM(&dm);
    fb::Connection& c = dm.NARDEX;
    // openings, representatives, tickets over every customer, credit notes
    for (const char* sql :
         {"UPDATE FCL SET OLDSOLDE = MOD(ID_CLIENT, 97) * 10 - 300, ID_COM = MOD(ID_CLIENT, 5) + 1",
          "UPDATE FFR SET OLDSOLDE = MOD(ID_FOUR, 89) * 10",
          "UPDATE FENT_CS SET ID_CLIENT = MOD(ID_FACT, 5000) + 1, MT_ESP = 25, MT_CHQ = 0, MT_REM = 0, "
          "HFACT = '11:00'",
          "INSERT INTO FENT_AF (ID_FACT, NOFACT, DFACT, HFACT, ID_CLIENT, MP, AVOIR, MTHT, MTTVA) SELECT ID_FACT, "
          "LPAD(ID_FACT, 5, '0'), DFACT, HFACT, ID_CLIENT, 0, -1, -50, -9.5 FROM FENT WHERE ID_FACT <= 5000",
          "INSERT INTO FENT_AF_FR (ID_FACT, NOFACT, DFACT, HFACT, ID_FOUR, MP, AVOIR, MTHT, MTTVA) SELECT ID_FACT, "
          "LPAD(ID_FACT, 5, '0'), DFACT, '09:00', ID_FOUR, 0, 1, 40, 7.6 FROM FENT_H WHERE ID_FACT <= 2000"})
        c.ExecuteImmediate(QString::fromLatin1(sql));
    c.Commit();

    const QDate yearStart(2026, 1, 1), yearEnd(2026, 12, 31), midYear(2026, 6, 30);
    const QTime endOfDay(23, 59, 59), noon(12, 0);
    const std::vector<Recap> recaps{
        {"customer balances at 31/12",
         [&] {
             auto r = std::make_unique<TFrmRptSoldeClient>();
             r->DateF = yearEnd;
             return std::unique_ptr<TRptPartyRecap>(std::move(r));
         },
         customerBalanceAggregates()},
        {"customer balances at 30/06, by amount",
         [&] {
             auto r = std::make_unique<TFrmRptSoldeClient>();
             r->DateF = midYear;
             r->SortByAmount = true;
             return std::unique_ptr<TRptPartyRecap>(std::move(r));
         },
         customerBalanceAggregates(), true},
        {"customer turnover of the year",
         [&] {
             auto r = std::make_unique<TFrmRptSoldeClient>();
             r->Mode = QStringLiteral("CA");
             r->DateD = yearStart;
             r->DateF = yearEnd;
             return std::unique_ptr<TRptPartyRecap>(std::move(r));
         },
         customerTurnoverAggregates()},
        {"supplier balances at 31/12",
         [&] {
             auto r = std::make_unique<TfrmRptSoldeFour>();
             r->DateF = yearEnd;
             r->BalanceTime = noon;
             return std::unique_ptr<TRptPartyRecap>(std::move(r));
         },
         supplierBalanceAggregates()},
        {"supplier turnover of the year, by amount",
         [&] {
             auto r = std::make_unique<TfrmRptSoldeFour>();
             r->Mode = QStringLiteral("CA");
             r->DateD = yearStart;
             r->DateF = yearEnd;
             r->SortByValue = true;
             return std::unique_ptr<TRptPartyRecap>(std::move(r));
         },
         supplierTurnoverAggregates(), true},
    };

    bool allMet = true;
    for (const Recap& r : recaps) {
        const bool supplier = QString::fromLatin1(r.what).startsWith(QLatin1String("supplier"));
        const QTime time = supplier ? noon : endOfDay;
        std::unique_ptr<TRptPartyRecap> probe = r.make();
        const QDate to = probe->LastDay(), from = probe->FirstDay();
        int pages = 0, rows = 0;
        double generation = 0;
        report::ReportPages first;
        {
            probe->Unattended = true;
            first = probe->Pages();
            pages = first.count();
            rows = probe->RowsPrinted();
            generation = timeIt(runs, [&] { probe->Pages(); }); // the pages again, without computing
        }
        // The bare side: every party's amount as the work table holds it;
        // then the printed rows (code, name, amount in the printed order) in
        // one statement.
        const QString amountsSql = partyAmounts(r.aggregates);
        const QString printedSql = printedRows(r.aggregates, supplier, r.byAmount);
        int amountRows = 0, bareRows = 0;
        Money bareTotal;
        auto bareAmounts = [&] { amountRows = readAll(c, {amountsSql}, from, to, time); };
        auto barePrinted = [&] { bareRows = readAll(c, {printedSql}, from, to, time, &bareTotal); };
        const PairTimes amounts = timeAlternating(
            runs,
            [&] {
                std::unique_ptr<TRptPartyRecap> l = r.make();
                l->Unattended = true;
                l->ComputeAmounts();
            },
            bareAmounts);
        // The recap's page model beside its printed rows plus laying out the
        // same pages (the probe's pages again, from the rows it holds).
        const PairTimes whole = timeAlternating(
            runs,
            [&] {
                std::unique_ptr<TRptPartyRecap> l = r.make();
                l->Unattended = true;
                l->Pages();
            },
            [&] {
                barePrinted();
                probe->Pages();
            });
        std::printf("%s: %d parties printed on %d pages (%d parties of an amount), load %s\n", r.what, rows, pages,
                    amountRows, qPrintable(machineLoad()));
        if (bareRows != rows || bareTotal != probe->Total(QStringLiteral("SOLDE"))) {
            std::printf("  THE BARE SIDE DIFFERS: %d rows for %s against %d for %s\n", bareRows,
                        qPrintable(bareTotal.toString()), rows,
                        qPrintable(probe->Total(QStringLiteral("SOLDE")).toString()));
            allMet = false;
        }
        std::printf("  amounts into the work table    %9.1f ms\n", amounts.a);
        std::printf("  bare amounts per party         %9.1f ms\n", amounts.b);
        allMet = verdict("amounts / bare amounts per party", amounts.ratio(), 1.3) && allMet;
        std::printf(
            "  whole recap (amounts, rows, page model) %9.1f ms (pages alone %.1f ms); printed rows + "
            "pages %.1f ms\n",
            whole.a, generation, whole.b);
        allMet = verdict("whole recap / (printed rows + laying out)", whole.ratio(), 1.3) && allMet;
        // The fair measure of a listing that prints: the recap to PDF beside
        // its printed rows plus painting the same pages straight to PDF.
        const PairTimes printed = timeAlternating(
            runs,
            [&] {
                std::unique_ptr<TRptPartyRecap> l = r.make();
                l->Unattended = true;
                l->WritePdf(dir.filePath(QStringLiteral("recap.pdf")));
            },
            [&] {
                barePrinted();
                report::WritePdf(first, dir.filePath(QStringLiteral("straight.pdf")));
            });
        std::printf("  recap to PDF %9.1f ms; printed rows + pages straight to PDF %9.1f ms\n", printed.a, printed.b);
        allMet = verdict("recap to PDF / (printed rows + painting)", printed.ratio(), 1.3) && allMet;
        std::fflush(stdout);
    }
    SetDM(nullptr);
    return bench::exitCode(allMet);
}
