// The sales journal, the printed statement 104 and the statement 104 window's
// list on a year's dossier (bench/YearDossier.h: 5,000 customers, 200,000
// invoices of 1,000,000 lines, 100,000 till tickets of 300,000 lines), each
// beside the bare SQL aggregates that give the same figures (every row read),
// in turns. The two listings are timed again to PDF beside the same SQL plus
// painting their own pages straight to PDF; the window's list stays against
// the bare SQL. The journal is timed on a tenth of the year too, to show that
// it grows as the rows it reads.
//
//   bench_journal [runs] [list]     (default 3; "list": the statement 104 window's list alone)
//   bench_journal runs journal      the journal beside its aggregates only
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>

#include "BenchUtil.h"
#include "YearDossier.h"
#include "core/UDM.h"
#include "core/WorkingContext.h"
#include "documents/SalesLine.h"
#include "fb/Connection.h"
#include "fb/Query.h"
#include "finance/UEtat104.h"
#include "platform/Format.h"
#include "report/Outputs.h"
#include "report/PageModel.h"
#include "report/PageStore.h"
#include "reports/URptETCLT.h"
#include "reports/URptEcatv.h"
#include "ui/DateField.h"
#include "ui/UDBGrid.h"
#include "ui/UQueryModel.h"

using namespace bench;

namespace {

// The machine's load (/proc/loadavg), printed with the figures.
void printLoad(const char* when) { std::printf("load %s: %s\n", when, qPrintable(machineLoad())); }

// VmHWM and VmRSS of /proc/self/status.
QString residentMemory() {
    QFile f(QStringLiteral("/proc/self/status"));
    QStringList out;
    if (f.open(QIODevice::ReadOnly))
        for (const QByteArray& l : f.readAll().split('\n'))
            if (l.startsWith("VmHWM") || l.startsWith("VmRSS")) out << QString::fromLatin1(l.simplified());
    return out.join(QStringLiteral(", "));
}

int peakMegabytes() { return int(processStatusKb("VmHWM:") / 1024); }

int readAll(fb::Connection& c, const QStringList& sqls, const QDate& from, const QDate& to) {
    int rows = 0;
    for (const QString& sql : sqls) {
        fb::Query q(c, sql);
        if (q.HasParam(QStringLiteral("DATE_D"))) q.ParamByName(QStringLiteral("DATE_D")).AsDate(from);
        if (q.HasParam(QStringLiteral("DATE_F"))) q.ParamByName(QStringLiteral("DATE_F")).AsDate(to);
        for (q.Open(); !q.Eof(); q.Next()) {
            for (int i = 0; i < q.FieldCount(); ++i) (void)q.FieldByIndex(i).AsVariant();
            ++rows;
        }
    }
    c.Commit();
    return rows;
}

// The journal's figures per document and rate, by its rules: each line's
// amount by the sales lines' rule summed per invoice and rate, with the
// header's discount and how it is given (the settling per rate is the
// journal's own arithmetic, not timed here); a ticket's lines summed per rate
// they carry (their article's where they carry none).
QStringList journalAggregates() {
    namespace sql = sales_line_sql;
    return {QStringLiteral("SELECT A.ID_FACT, MAX(A.DFACT), MAX(A.NOFACT), MAX(A.PRIX_TTC), COALESCE(B.TVA, 0), "
                           "COUNT(B.TVA), SUM(%1), MAX(A.REMISE), MAX(A.TYPE_REM) FROM FENT A LEFT JOIN FDET B ON "
                           "B.ID_FACT = A.ID_FACT WHERE A.DFACT BETWEEN :DATE_D AND :DATE_F "
                           "GROUP BY A.ID_FACT, COALESCE(B.TVA, 0)")
                .arg(sql::Amount(QStringLiteral("B"))),
            QStringLiteral("SELECT A.ID_FACT, MAX(A.DFACT), COUNT(B.ID_FACT), COALESCE(B.TVA, C.TVA, 0), SUM(%1) "
                           "FROM FENT_CS A LEFT JOIN FDET_CS B ON B.ID_FACT = A.ID_FACT LEFT JOIN FART C "
                           "ON C.ID_ART = B.ID_ART WHERE A.DFACT BETWEEN :DATE_D AND :DATE_F GROUP BY A.ID_FACT, "
                           "COALESCE(B.TVA, C.TVA, 0)")
                .arg(sql::Amount(QStringLiteral("B"), false))};
}
const QStringList kJournalAggregates = journalAggregates();

// The statement's figures per customer (the print: the whole year, every
// customer in the print's order, on the name, homonyms by id).
const QStringList kStatementAggregates{
    QStringLiteral("SELECT ID_CLIENT, NOM, RC, MF, AI, ADR FROM FCL ORDER BY NOM, ID_CLIENT"),
    QStringLiteral("SELECT ID_CLIENT, SUM(MTHT), SUM(MTREMISE), SUM(MTTVA) FROM FENT GROUP BY ID_CLIENT")};

// The window's list: the period's invoices whose MTHT is not 0, per customer;
// the cards read in the list's order (on the name, homonyms by id).
const QStringList kListAggregates{
    QStringLiteral("SELECT ID_CLIENT, NOM, RC, MF, AI, ADR FROM FCL ORDER BY NOM, ID_CLIENT"),
    QStringLiteral("SELECT ID_CLIENT, SUM(MTHT - MTREMISE), SUM(MTTVA), SUM(MTHT - MTREMISE + MTTVA) FROM FENT "
                   "WHERE MTHT <> 0 AND DFACT BETWEEN :DATE_D AND :DATE_F GROUP BY ID_CLIENT")};

// A listing to PDF (computation, work table, page model, PDF) beside the bare
// SQL plus painting the listing's own pages straight to PDF, in turns.
template <class Listing>
bool fairLine(const char* what, fb::Connection& c, const QStringList& sqls, const QDate& from, const QDate& to,
              const QString& dir, int runs) {
    auto make = [&] {
        auto l = std::make_unique<Listing>(&c);
        l->Unattended = true;
        if constexpr (requires { l->DateD; }) {
            l->DateD = from;
            l->DateF = to;
        }
        return l;
    };
    report::ReportPages model = make()->Pages();
    c.Commit();
    const PairTimes t = timeAlternating(
        runs,
        [&] {
            make()->WritePdf(dir + QStringLiteral("/listing.pdf"));
            c.Commit();
        },
        [&] {
            readAll(c, sqls, from, to);
            report::WritePdf(model, dir + QStringLiteral("/straight.pdf"));
        });
    std::printf("%s to PDF (%d pages)\n", what, model.count());
    std::printf("  listing to PDF %9.1f ms; bare aggregates + painting the pages %9.1f ms\n", t.a, t.b);
    return verdict("listing to PDF / bare aggregates + painting", t.ratio(), 1.3);
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int runs = runsArg(argc, argv, 3);
    const bool journalOnly = argc > 2 && QLatin1String(argv[2]) == QLatin1String("journal");
    SetLocaleFormats();
    QTemporaryDir dir;
    const QString path = yearDossierCopy(dir.path());
    managerSession();
    WC().CompanyStatut = QStringLiteral("SARL BENCH");
    TDM dm(nullptr, false);
    dm.NARDEX.Open(path, WC().DbUser, WC().DbPassword);
    SetDM(&dm);
    fb::Connection& c = dm.NARDEX;
    {
        fb::Query q(c, QStringLiteral("SELECT EXTRACT(YEAR FROM MIN(DFACT)) FROM FENT"));
        q.Open();
        WC().ExerciseYear = int(q.FieldByIndex(0).AsInteger());
    }
    c.Commit();
    const QDate from(WC().ExerciseYear, 1, 1), to(WC().ExerciseYear, 12, 31);
    // bench_journal memory [model]: the year's journal written to PDF once, as
    // the program writes it (page by page), or with every page held in memory
    // first ("model", as it was written before), or exported to .xlsx as the
    // preview exports it ("xlsx"); the process's resident peak.
    if (argc > 1 && QLatin1String(argv[1]) == QLatin1String("memory")) {
        printLoad("at the start");
        std::printf("resident before the journal: %s\n", qPrintable(residentMemory()));
        TfrmRptEcatv j(&c);
        j.DateD = from;
        j.DateF = to;
        j.Unattended = true;
        const bool model = argc > 2 && QLatin1String(argv[2]) == QLatin1String("model");
        const bool xlsx = argc > 2 && QLatin1String(argv[2]) == QLatin1String("xlsx");
        if (model) {
            const report::ReportPages pages = j.Pages();
            report::WritePdf(pages, dir.path() + QStringLiteral("/journal.pdf"));
        } else if (xlsx) {
            // As the preview exports it: the pages generated into its store,
            // then the sheet written from the store.
            QElapsedTimer t;
            t.start();
            report::PageStore store;
            j.Report().generateTo(store);
            const double generated = ms(t);
            t.restart();
            report::WriteXlsx(store, dir.path() + QStringLiteral("/journal.xlsx"));
            std::printf("year's journal: %d pages generated in %.0f ms, written to .xlsx in %.0f ms (%lld KB)\n",
                        store.count(), generated, ms(t),
                        QFileInfo(dir.path() + QStringLiteral("/journal.xlsx")).size() / 1024);
        } else {
            j.WritePdf(dir.path() + QStringLiteral("/journal.pdf"));
        }
        std::printf("year's journal to %s: %s\n",
                    model      ? "PDF (every page in memory)"
                        : xlsx ? ".xlsx (from the page store)"
                               : "PDF (page by page)",
                    qPrintable(residentMemory()));
        const bool met = verdict("resident peak (MB)", peakMegabytes(), 250, " MB");
        printLoad("at the end");
        SetDM(nullptr);
        return bench::exitCode(met);
    }
    bool allMet = true;
    printLoad("at the start");
    // bench_journal <runs> list: the statement 104 window's list alone.
    const bool listOnly = argc > 2 && QLatin1String(argv[2]) == QLatin1String("list");
    if (!listOnly) {
        // The journal beside its aggregates, on the year and on a tenth of it:
        // the journal's time must grow as the rows it reads.
        struct JournalRun {
            PairTimes t;
            int rows = 0, aggregateRows = 0;
        };
        auto journalOf = [&](const char* what, const QDate& last) {
            JournalRun r;
            r.t = timeAlternating(
                runs,
                [&] {
                    TfrmRptEcatv j(&c);
                    j.DateD = from;
                    j.DateF = last;
                    j.Unattended = true;
                    j.Pages();
                    r.rows = j.RowsRead();
                },
                [&] { r.aggregateRows = readAll(c, kJournalAggregates, from, last); });
            std::printf("sales journal of %s: %d documents (%d aggregate rows)\n", what, r.rows, r.aggregateRows);
            std::printf("  journal (one pass, page model)  %9.1f ms; bare aggregates %9.1f ms\n", r.t.a, r.t.b);
            allMet = verdict("journal / bare aggregates", r.t.ratio(), 1.5) && allMet;
            return r;
        };
        const JournalRun tenth = journalOf("a tenth of the year", from.addDays(from.daysTo(to) / 10));
        const JournalRun year = journalOf("the year", to);
        const double rowsGrowth = tenth.rows > 0 ? double(year.rows) / tenth.rows : 0;
        const double journalGrowth = tenth.t.a > 0 ? year.t.a / tenth.t.a : 0;
        const double bareGrowth = tenth.t.b > 0 ? year.t.b / tenth.t.b : 0;
        std::printf("  growth from a tenth to the year: rows %.2fx, journal %.2fx, bare aggregates %.2fx\n", rowsGrowth,
                    journalGrowth, bareGrowth);
        allMet =
            verdict("journal's growth / rows' growth", rowsGrowth > 0 ? journalGrowth / rowsGrowth : 0, 1.2) && allMet;
        if (!journalOnly)
            allMet = fairLine<TfrmRptEcatv>("sales journal of the year", c, kJournalAggregates, from, to, dir.path(),
                                            runs) &&
                allMet;
    }
    if (!listOnly && !journalOnly) {
        int printed = 0, aggregateRows = 0;
        const PairTimes t = timeAlternating(
            runs,
            [&] {
                TfrmRptETCLT s(&c);
                s.Unattended = true;
                s.Pages();
                printed = s.RowsPrinted();
            },
            [&] { aggregateRows = readAll(c, kStatementAggregates, from, to); });
        std::printf("statement 104 print: %d customers printed (%d aggregate rows)\n", printed, aggregateRows);
        std::printf("  statement (query and page model)        %9.1f ms; bare aggregates %9.1f ms\n", t.a, t.b);
        allMet = verdict("statement 104 / bare aggregates", t.ratio(), 1.3) && allMet;
        allMet = fairLine<TfrmRptETCLT>("statement 104 print", c, kStatementAggregates, from, to, dir.path(), runs) &&
            allMet;
    }
    if (!journalOnly) {
        int rows = 0, aggregateRows = 0;
        TfrmEtat104 w;
        const PairTimes t = timeAlternating(
            runs,
            [&] {
                w.RunList();
                rows = w.RowCount();
            },
            [&] { aggregateRows = readAll(c, kListAggregates, from, to); });
        // The list's rows come numbered in their order, on the names.
        UQueryModel* m = GridQueryModel(w.grdEtat104);
        bool ordered = m && m->rowCount() == rows;
        for (int r = 0; ordered && r < rows; ++r) {
            ordered = m->fieldValue(r, QStringLiteral("NUM")).toInt() == r + 1;
            if (ordered && r > 0)
                ordered = m->fieldValue(r - 1, QStringLiteral("NOM")).toString() <=
                    m->fieldValue(r, QStringLiteral("NOM")).toString();
        }
        std::printf("statement 104 window's list: %d customers (%d aggregate rows), %s\n", rows, aggregateRows,
                    ordered ? "numbered in the names' order" : "OUT OF ORDER");
        allMet = ordered && allMet;
        std::printf("  list (query, every row in the model)    %9.1f ms; bare aggregates %9.1f ms\n", t.a, t.b);
        allMet = verdict("window's list / bare aggregates", t.ratio(), 1.3) && allMet;
    }
    printLoad("at the end");
    SetDM(nullptr);
    return bench::exitCode(allMet);
}
