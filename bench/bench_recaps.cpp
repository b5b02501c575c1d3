// The balance and turnover recaps on a year's dossier (bench/YearDossier.h:
// 5,000 customers, 2,000 suppliers, 200,000 invoices, 100,000 till tickets,
// 200,000 payments on each side, 20,000 purchases), with openings,
// representatives, financial credit notes and tickets spread over the
// customers added.
//
//   bench_recaps [runs]     (default 5)
//
// Each recap (a new listing: its amounts into the work table, its query and
// its pages) beside its bare grouped SQL aggregates (one grouped statement per
// source, every row read), in turns; then the recap to PDF beside those
// aggregates plus painting the same pages straight to PDF.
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

// Runs the statements with their dates bound and reads every row.
int readAll(fb::Connection& c, const QStringList& sqls, const QDate& from, const QDate& to, const QTime& time) {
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
            ++rows;
        }
    }
    c.Commit();
    return rows;
}

const QString kDoc = QStringLiteral("SUM(MTHT+MTTVA+MTTMB+MT_TH-MTREMISE)");
const QString kBefore = QStringLiteral("WHERE ((%1<:DATE_SLD) OR ((%1=:DATE_SLD) AND (%2<:HRE)))");
const QString kPeriod = QStringLiteral("WHERE DFACT BETWEEN :DATE_D AND :DATE_F");

QStringList customerBalanceAggregates() {
    return {
        QStringLiteral("SELECT ID_CLIENT, OLDSOLDE FROM FCL"),
        QStringLiteral("SELECT ID_CLIENT, %1 AS TOT_V FROM FENT %2 GROUP BY ID_CLIENT")
            .arg(kDoc, kBefore.arg(QStringLiteral("DFACT"), QStringLiteral("HFACT"))),
        QStringLiteral("SELECT ID_CLIENT, SUM(MT_CHQ + MT_ESP - MT_REM) AS TOT_C FROM FENT_CS %1 GROUP BY ID_CLIENT")
            .arg(kBefore.arg(QStringLiteral("DFACT"), QStringLiteral("HFACT"))),
        QStringLiteral("SELECT ID_CLIENT, SUM(MONTANT) AS TOT_P FROM FVCR %1 GROUP BY ID_CLIENT")
            .arg(kBefore.arg(QStringLiteral("DATE_VCR"), QStringLiteral("TIME_VCR")))};
}

QStringList customerTurnoverAggregates() {
    return {
        QStringLiteral("SELECT ID_CLIENT, %1 AS TOT_V FROM FENT %2 GROUP BY ID_CLIENT").arg(kDoc, kPeriod),
        QStringLiteral("SELECT ID_CLIENT, SUM(MT_CHQ + MT_ESP - MT_REM) AS TOT_C FROM FENT_CS %1 GROUP BY ID_CLIENT")
            .arg(kPeriod),
        QStringLiteral("SELECT ID_CLIENT, %1 AS TOT_AF FROM FENT_AF %2 GROUP BY ID_CLIENT").arg(kDoc, kPeriod)};
}

QStringList supplierBalanceAggregates() {
    return {QStringLiteral("SELECT ID_FOUR, OLDSOLDE FROM FFR"),
            QStringLiteral("SELECT ID_FOUR, %1 AS TOT_H FROM FENT_H %2 GROUP BY ID_FOUR")
                .arg(kDoc, kBefore.arg(QStringLiteral("DFACT"), QStringLiteral("HFACT"))),
            QStringLiteral("SELECT ID_FOUR, SUM(MONTANT) AS TOT_P FROM FVFR %1 GROUP BY ID_FOUR")
                .arg(kBefore.arg(QStringLiteral("DATE_VFR"), QStringLiteral("TIME_VFR")))};
}

QStringList supplierTurnoverAggregates() {
    return {QStringLiteral("SELECT ID_FOUR, %1 AS TOT_H FROM FENT_H %2 GROUP BY ID_FOUR").arg(kDoc, kPeriod),
            QStringLiteral("SELECT ID_FOUR, %1 AS TOT_H FROM FENT_AF_FR %2 GROUP BY ID_FOUR").arg(kDoc, kPeriod)};
}

struct Recap {
    const char* what;
    std::function<std::unique_ptr<TRptPartyRecap>()> make;
    QStringList aggregates;
};

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int runs = runsArg(argc, argv, 5);
    SetLocaleFormats();
    QTemporaryDir dir;
    const QString path = yearDossierCopy(dir.path());
    forcedWritesOff(path);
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
         customerBalanceAggregates()},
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
         supplierTurnoverAggregates()},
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
        int aggregateRows = 0;
        auto aggregates = [&] { aggregateRows = readAll(c, r.aggregates, from, to, time); };
        const PairTimes amounts = timeAlternating(
            runs,
            [&] {
                std::unique_ptr<TRptPartyRecap> l = r.make();
                l->Unattended = true;
                l->ComputeAmounts();
            },
            aggregates);
        const PairTimes whole = timeAlternating(
            runs,
            [&] {
                std::unique_ptr<TRptPartyRecap> l = r.make();
                l->Unattended = true;
                l->Pages();
            },
            aggregates);
        std::printf("%s: %d parties printed on %d pages (%d aggregate rows)\n", r.what, rows, pages, aggregateRows);
        std::printf("  amounts into the work table    %9.1f ms\n", amounts.a);
        std::printf("  bare grouped aggregates        %9.1f ms\n", amounts.b);
        allMet = verdict("amounts / bare grouped aggregates", amounts.ratio(), 1.3) && allMet;
        std::printf("  whole recap (amounts, query, page model) %9.1f ms (pages alone %.1f ms); aggregates %.1f ms\n",
                    whole.a, generation, whole.b);
        verdict("whole recap / bare grouped aggregates", whole.ratio(), 1.3);
        // The fair measure of a listing that prints: the recap to PDF beside
        // its aggregates plus painting the same pages straight to PDF.
        const PairTimes printed = timeAlternating(
            runs,
            [&] {
                std::unique_ptr<TRptPartyRecap> l = r.make();
                l->Unattended = true;
                l->WritePdf(dir.filePath(QStringLiteral("recap.pdf")));
            },
            [&] {
                aggregates();
                report::WritePdf(first, dir.filePath(QStringLiteral("straight.pdf")));
            });
        std::printf("  recap to PDF %9.1f ms; aggregates + pages straight to PDF %9.1f ms\n", printed.a, printed.b);
        verdict("recap to PDF / (aggregates + painting)", printed.ratio(), 1.3);
        std::fflush(stdout);
    }
    SetDM(nullptr);
    return allMet ? 0 : 1;
}
