// The largest list windows on the year's dossier (bench/YearDossier.h), each
// read to its last row as Ctrl+End in its grid reads it: the article list, the
// sales invoice list of the year, the article pickers of the documents, the
// purchase list of the year (the document list window) and the statement of
// the counter customer (customer 1, 100,000 tickets). For each: the rows, the
// process's resident memory before the window and its peak while the window
// reads to the end (target: under 250 MB), the time of the reading beside the
// same statement read bare on the same connection, no row kept (in turns,
// medians). The statement, whose display reads all its rows, is timed from
// its "OK" to its last row, beside its sources read bare in its order.
//
//   bench_list_windows [runs] [statement]   (default 3 runs; "statement": that window alone)
#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTemporaryDir>
#include <cstdio>
#include <functional>
#include <malloc.h>

#include "BenchUtil.h"
#include "YearDossier.h"
#include "core/UDM.h"
#include "core/WorkingContext.h"
#include "fb/Connection.h"
#include "fb/Query.h"
#include "finance/USitClient.h"
#include "money/DocTotalSql.h"
#include "money/Statement.h"
#include "masterdata/UListArticle.h"
#include "platform/Format.h"
#include "purchasing/UPurchaseLists.h"
#include "sales/UAddArt.h"
#include "sales/UAddArt_Quick.h"
#include "sales/UListFact.h"
#include "ui/UDBGrid.h"
#include "ui/UListFrame.h"
#include "ui/UQueryModel.h"

using namespace bench;

namespace {

struct WindowFigures {
    int rows = 0;
    double beforeMb = 0, peakMb = 0, readMs = 0, bareMs = 0;
};

// The grid's last row as the user asks for it: Ctrl+End in the grid.
void toLastRow(TDBGrid* grid) {
    grid->setFocus();
    if (grid->model()->rowCount() > 0 && !grid->currentIndex().isValid()) grid->setCurrentRowIndex(0);
    QKeyEvent press(QEvent::KeyPress, Qt::Key_End, Qt::ControlModifier);
    QApplication::sendEvent(grid, &press);
    QCoreApplication::processEvents();
}

// The model's own statement read again to its end, every field fetched, no row kept.
void bareRead(UQueryModel* m) {
    fb::Query* q = m->query();
    if (q->Active()) q->Close();
    for (q->Open(); !q->Eof(); q->Next())
        for (int f = 0; f < q->FieldCount(); ++f) q->FieldByIndex(f).AsVariant();
    q->Close();
}

// `open` builds the window, shows it and returns its grid; the grid is read
// to its end.
WindowFigures measure(const char* what, int runs, const std::function<std::unique_ptr<QWidget>(TDBGrid*&)>& open) {
    WindowFigures f;
    std::vector<double> reads, bares;
    for (int r = 0; r <= runs; ++r) {
        malloc_trim(0);
        QCoreApplication::processEvents();
        const qint64 before = processStatusKb("VmRSS:");
        resetPeakMemory();
        TDBGrid* grid = nullptr;
        std::unique_ptr<QWidget> w = open(grid);
        QCoreApplication::processEvents();
        UQueryModel* m = grid->queryModel();
        const double t = timeMs([&] { toLastRow(grid); });
        if (!m->atEnd()) m->fetchAll(); // the grid did not read to the end itself
        QCoreApplication::processEvents();
        const qint64 peak = processStatusKb("VmHWM:");
        f.rows = m->rowCount();
        if (r > 0) {
            reads.push_back(t);
            f.beforeMb = qMax(f.beforeMb, before / 1024.0);
            f.peakMb = qMax(f.peakMb, peak / 1024.0);
        }
        w->close();
        w.reset();
        QCoreApplication::processEvents();
        malloc_trim(0);
        // the same statement bare, in turn with the window
        {
            TDBGrid* g2 = nullptr;
            std::unique_ptr<QWidget> w2 = open(g2);
            QCoreApplication::processEvents();
            const double b = timeMs([&] { bareRead(g2->queryModel()); });
            if (r > 0) bares.push_back(b);
            w2->close();
        }
        DM()->NARDEX.Commit();
    }
    f.readMs = median(reads);
    f.bareMs = median(bares);
    std::printf("  %-34s %7d rows  before %6.0f MB  peak %6.0f MB  to the end %8.1f ms  bare %8.1f ms\n", what, f.rows,
                f.beforeMb, f.peakMb, f.readMs, f.bareMs);
    return f;
}

// The counter customer's statement: from "OK" in the shown window to its
// grid read to the last row (the display reads every row of the statement
// as the engine writes it into the work table), against the statement's
// sources read bare in its order: the customer's invoices, payments and till
// tickets of the year in one reading sorted on the moment, the kind and the
// id, with the labels and amounts it shows and the running balance summed.
WindowFigures measureStatement(const char* what, int runs) {
    WindowFigures f;
    std::vector<double> reads, bares;
    const QDate from(2026, 1, 1), to(2026, 12, 31);
    const auto bare = [&] {
        fb::Query u(DM()->NARDEX,
                    QStringLiteral(
                        "SELECT D, T, K, I, L, M FROM (SELECT DFACT AS D, HFACT AS T, 'F' AS K, ID_FACT AS I, "
                        "CAST(IIF(AVOIR = -1, 'AVOIR N° ', 'FACTURE N° ') || TRIM(NOFACT) AS VARCHAR(60)) AS L, "
                        "%1 AS M FROM FENT WHERE ID_CLIENT=:ID AND DFACT>=:D AND DFACT<=:F UNION ALL SELECT DFACT, "
                        "HFACT, 'T', ID_FACT, CAST('TICKET DE CAISSE N° ' || ID_FACT AS VARCHAR(60)), %2 FROM FENT_CS "
                        "WHERE ID_CLIENT=:ID_TEXT AND DFACT>=:D AND DFACT<=:F UNION ALL SELECT DATE_VCR, "
                        "COALESCE(TIME_VCR, TIME '00:00') + 127.059, 'V', ID_VCR, LIBELLE, MONTANT FROM FVCR WHERE "
                        "ID_CLIENT=:ID AND DATE_VCR>=:D AND DATE_VCR<=:F) ORDER BY D, T, K, I")
                        .arg(DocTotalSqlOf(QStringLiteral("FENT")), TicketTotalSql()));
        u.Bind({{"ID", 1}, {"ID_TEXT", QStringLiteral("1")}, {"D", from}, {"F", to}});
        Money balance;
        for (u.Open(); !u.Eof(); u.Next()) {
            for (int c = 0; c < u.FieldCount() - 1; ++c) u.FieldByIndex(c).AsVariant();
            balance += u.FieldByIndex(u.FieldCount() - 1).AsDecimal();
        }
        DM()->NARDEX.Commit();
    };
    for (int r = 0; r <= runs; ++r) {
        malloc_trim(0);
        QCoreApplication::processEvents();
        const qint64 before = processStatusKb("VmRSS:");
        resetPeakMemory();
        auto w = std::make_unique<TfrmSitClient>();
        w->IdParty = 1;
        w->edCode->setText(QStringLiteral("1"));
        w->DateDeb->setText(FormatDate(from));
        w->DateFin->setText(FormatDate(to));
        w->Prepare();
        w->show();
        QCoreApplication::processEvents();
        const double t = timeMs([&] {
            w->Display();
            QCoreApplication::processEvents();
            toLastRow(w->grdSit->grid());
        });
        UQueryModel* m = w->grdSit->model();
        if (!m->atEnd()) m->fetchAll();
        QCoreApplication::processEvents();
        const qint64 peak = processStatusKb("VmHWM:");
        f.rows = m->rowCount();
        w->close();
        w.reset();
        QCoreApplication::processEvents();
        malloc_trim(0);
        const double b = timeMs(bare);
        if (r > 0) {
            reads.push_back(t);
            bares.push_back(b);
            f.beforeMb = qMax(f.beforeMb, before / 1024.0);
            f.peakMb = qMax(f.peakMb, peak / 1024.0);
        }
    }
    // Where the display goes: the opening balance, then the engine's block
    // read by the client, every field, no row kept.
    std::vector<double> tOpening, tBlock;
    for (int r = 0; r < runs; ++r) {
        QElapsedTimer t;
        t.start();
        const StatementBlock b(DM()->NARDEX, CustomerStatementRules(false), 1, from, to, 2026);
        tOpening.push_back(ms(t));
        t.restart();
        fb::Query q(DM()->NARDEX, b.sql());
        b.bind(q);
        for (q.Open(); !q.Eof(); q.Next())
            for (int c = 0; c < q.FieldCount(); ++c) q.FieldByIndex(c).AsVariant();
        tBlock.push_back(ms(t));
        DM()->NARDEX.Commit();
    }
    std::printf("  (statement: opening balance %.1f ms, the engine's block read bare %.1f ms)\n", median(tOpening),
                median(tBlock));
    f.readMs = median(reads);
    f.bareMs = median(bares);
    std::printf(
        "  %-34s %7d rows  before %6.0f MB  peak %6.0f MB  OK to the end %8.1f ms  bare in its order %8.1f ms\n", what,
        f.rows, f.beforeMb, f.peakMb, f.readMs, f.bareMs);
    return f;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int runs = runsArg(argc, argv, 3);
    const bool statementOnly = argc > 2 && QByteArray(argv[2]) == "statement";
    SetLocaleFormats();
    QTemporaryDir dir;
    managerSession();
    WC().DossierSettingsDir = dir.path() + QStringLiteral("/");
    WC().ShowRunningTotalOn = false;
    // the windows write nothing of their own; the statement fills its work table
    const QString path = yearDossierCopy(dir.path());
    TDM dm(nullptr, false);
    dm.NARDEX.Open(path, WC().DbUser, WC().DbPassword);
    SetDM(&dm);
    WC().WorkstationDayOffset = lastDayOffset(dm.NARDEX, QStringLiteral("FENT"));
    std::printf("bench_list_windows: load %s\n", qPrintable(machineLoad()));

    bool met = true;
    auto check = [&](const char* what, const WindowFigures& f) { met = verdict(what, f.peakMb, 250, " MB") && met; };
    if (statementOnly) {
        check("counter customer's statement: peak (MB)", measureStatement("counter customer's statement", runs));
        SetDM(nullptr);
        return bench::exitCode(met);
    }
    check("article list: peak (MB)", measure("article list", runs, [](TDBGrid*& g) {
              auto w = std::make_unique<TfrmListArticle>();
              w->show();
              g = w->List->grid();
              return std::unique_ptr<QWidget>(std::move(w));
          }));
    check("sales invoices of the year: peak (MB)", measure("sales invoices of the year", runs, [](TDBGrid*& g) {
              auto w = std::make_unique<TfrmListFact>();
              w->show();
              QCoreApplication::processEvents();
              while (w->TotalPending()) QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
              w->DateD = QDate(2026, 1, 1);
              w->DateF = QDate(2026, 12, 31);
              w->ApplyFilter();
              while (w->TotalPending()) QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
              g = w->List->grid();
              return std::unique_ptr<QWidget>(std::move(w));
          }));
    check("document article picker: peak (MB)", measure("document article picker", runs, [](TDBGrid*& g) {
              auto w = std::make_unique<TfrmAddArt>();
              w->DocKind = QStringLiteral("V");
              w->DetailTable = QStringLiteral("FDET");
              w->Prepare();
              w->show();
              g = w->List->grid();
              return std::unique_ptr<QWidget>(std::move(w));
          }));
    check("quick article entry: peak (MB)", measure("quick article entry", runs, [](TDBGrid*& g) {
              auto w = std::make_unique<TfrmAddArt_Quick>();
              w->show();
              g = w->grid;
              return std::unique_ptr<QWidget>(std::move(w));
          }));
    check("purchase list of the year: peak (MB)", measure("purchase list of the year", runs, [](TDBGrid*& g) {
              auto w = std::make_unique<TfrmListHa>();
              w->show();
              w->ListFilter.DateD = QDate(2026, 1, 1);
              w->ListFilter.DateF = QDate(2026, 12, 31);
              w->ApplyFilter();
              g = w->List->grid();
              return std::unique_ptr<QWidget>(std::move(w));
          }));
    check("counter customer's statement: peak (MB)", measureStatement("counter customer's statement", runs));
    SetDM(nullptr);
    return bench::exitCode(met);
}
