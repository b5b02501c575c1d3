// The largest list windows on the year's dossier (bench/YearDossier.h), each
// read to its last row as Ctrl+End in its grid reads it: the article list, the
// sales invoice list of the year, the article pickers of the documents, the
// purchase list of the year (the document list window) and the statement of
// the counter customer (customer 1, 100,000 tickets). For each: the rows, the
// process's resident memory before the window and its peak while the window
// reads to the end (target: under 250 MB), the time of the reading beside the
// statement a careful engineer would write for the same rows (written here,
// the same columns in the list's order), read bare on the same connection, no
// row kept (in turns, medians); at the first run the grid's rows are checked
// against that statement's (their count and fingerprint). The statement, whose display reads all its rows, is timed from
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

// The same rows as a window's, read bare by a statement written here: its
// text and its parameters.
struct BareRead {
    QString sql;
    std::vector<fb::Binding> binds;
};

// The bare statement read to its end, every field fetched, no row kept; with
// `rows`, every row kept in its fingerprint.
void bareRead(const BareRead& bare, Fingerprint* rows = nullptr) {
    fb::Query q(DM()->NARDEX, bare.sql);
    for (const fb::Binding& b : bare.binds) q.ParamByName(b.name).AsVariant(b.value.value());
    for (q.Open(); !q.Eof(); q.Next()) {
        if (rows) {
            rows->addRow(q);
            continue;
        }
        for (int f = 0; f < q.FieldCount(); ++f) q.FieldByIndex(f).AsVariant();
    }
    q.Close();
}

// The rows a grid's model holds, every column, into a fingerprint.
Fingerprint modelRows(const UQueryModel* m) {
    Fingerprint f;
    for (int r = 0; r < m->rowCount(); ++r) {
        QVariantList row;
        for (int c = 0; c < m->columnCount(); ++c) row << m->cell(r, c);
        f.addRow(row);
    }
    return f;
}

// `open` builds the window, shows it and returns its grid; the grid is read
// to its end, in turns with `bare` read to its end. At the first (warming)
// run the grid's rows are checked against the bare statement's.
WindowFigures measure(const char* what, int runs, const std::function<std::unique_ptr<QWidget>(TDBGrid*&)>& open,
                      const BareRead& bare) {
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
        } else {
            Fingerprint bareRows;
            bareRead(bare, &bareRows);
            sameRows(QString::fromUtf8(what) + QStringLiteral(": the grid's rows against the bare statement's"),
                     modelRows(m), bareRows);
        }
        w->close();
        w.reset();
        QCoreApplication::processEvents();
        malloc_trim(0);
        // the bare statement, in turn with the window
        const double b = timeMs([&] { bareRead(bare); });
        if (r > 0) bares.push_back(b);
        DM()->NARDEX.Commit();
    }
    f.readMs = median(reads);
    f.bareMs = median(bares);
    std::printf("  %-34s %7d rows  before %6.0f MB  peak %6.0f MB  to the end %8.1f ms  bare %8.1f ms\n", what, f.rows,
                f.beforeMb, f.peakMb, f.readMs, f.bareMs);
    return f;
}

// The statements a careful engineer would write for the windows' rows (the
// same columns in the same order, each list's order).
BareRead articleListBare() {
    return {QStringLiteral("SELECT ID_ART, DESIG, QT_ST, P_VENTE, CODE_B, REF, UM, P_HA, EMBALLAGE, COND, STK_AL, "
                           "RAYON, TVA, PV1, PV2, "
                           "PV3, PV4, IIF(COALESCE(ROUND(COND, 0), 0) = 0, 0, TRUNC(ROUND(QT_ST, 0) / ROUND(COND, "
                           "0))), VISIBLE, TO_EXPORT, FAVORIS "
                           "FROM FART ORDER BY DESIG"),
            {}};
}

BareRead invoicesBare() {
    return {
        QStringLiteral("SELECT F.ID_FACT, F.NOFACT, F.DFACT, F.HFACT, F.ID_CLIENT, F.MP, F.MTHT, F.MTTVA, F.MT_TH, "
                       "F.MTREMISE, F.MTTMB, F.AVOIR, F.PRINT_B_CHRG, COALESCE(F.MTHT, 0) + COALESCE(F.MTTVA, 0) + "
                       "COALESCE(F.MT_TH, 0) + COALESCE(F.MTTMB, 0) - COALESCE(F.MTREMISE, 0), C.NOM, "
                       "DECODE(F.MP, 0, 'Espèce', 1, 'Chèque', 2, 'Terme', 3, 'Virement', 4, 'Versement', '\?\?\?') "
                       "FROM FENT F LEFT JOIN FCL C ON C.ID_CLIENT = F.ID_CLIENT WHERE F.DFACT BETWEEN :D AND :F "
                       "ORDER BY F.ID_FACT DESC"),
        {{QStringLiteral("D"), QDate(2026, 1, 1)}, {QStringLiteral("F"), QDate(2026, 12, 31)}}};
}

BareRead pickerBare() {
    return {QStringLiteral(
                "SELECT ID_ART, DESIG, QT_ST, P_VENTE, IIF(COND > 0, TRIM(TRAILING '.' FROM TRIM(TRAILING '0' FROM "
                "CAST(CAST(QT_ST AS NUMERIC(18, 4)) / COND AS VARCHAR(40)))) || ' ' || COALESCE(TRIM(EMBALLAGE), ''), "
                "''), CODE_B, UM, COND, EMBALLAGE, P_HA, RAYON, REF, STK_AL, TVA, IS_PERISSABLE, PV1, PV2, PV3, PV4, "
                "TX_HUILE FROM FART WHERE VISIBLE = 1 ORDER BY DESIG"),
            {}};
}

BareRead quickEntryBare() {
    return {QStringLiteral("SELECT ID_ART, DESIG, P_VENTE, PV1, PV2, PV3, PV4, COND, EMBALLAGE, QT_ST, TVA, TX_HUILE "
                           "FROM FART ORDER BY DESIG"),
            {}};
}

BareRead purchasesBare() {
    return {QStringLiteral(
                "SELECT F.ID_FACT, F.NOFACT, F.DFACT, F.HFACT, F.ID_FOUR, F.MP, F.MTHT, F.MTTVA, F.MT_TH, F.MTREMISE, "
                "F.MTTMB, F.AVOIR, COALESCE(F.MTHT, 0) + COALESCE(F.MTTVA, 0) + COALESCE(F.MT_TH, 0) + "
                "COALESCE(F.MTTMB, 0) - COALESCE(F.MTREMISE, 0), DECODE(F.MP, 0, 'Espèce', 1, 'Chèque', 2, 'Terme', 3, "
                "'Virement', 4, 'Versement', '\?\?\?'), P.NOM FROM FENT_H F LEFT JOIN FFR P ON P.ID_FOUR = F.ID_FOUR "
                "WHERE F.DFACT BETWEEN :D AND :F ORDER BY F.NOFACT DESC"),
            {{QStringLiteral("D"), QDate(2026, 1, 1)}, {QStringLiteral("F"), QDate(2026, 12, 31)}}};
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
    int bareRows = 0;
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
        bareRows = 0;
        for (u.Open(); !u.Eof(); u.Next(), ++bareRows) {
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
    sameCount(QStringLiteral("the statement's rows against its sources read bare"), f.rows, bareRows);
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
    check("article list: peak (MB)",
          measure(
              "article list", runs,
              [](TDBGrid*& g) {
                  auto w = std::make_unique<TfrmListArticle>();
                  w->show();
                  g = w->List->grid();
                  return std::unique_ptr<QWidget>(std::move(w));
              },
              articleListBare()));
    check("sales invoices of the year: peak (MB)",
          measure(
              "sales invoices of the year", runs,
              [](TDBGrid*& g) {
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
              },
              invoicesBare()));
    check("document article picker: peak (MB)",
          measure(
              "document article picker", runs,
              [](TDBGrid*& g) {
                  auto w = std::make_unique<TfrmAddArt>();
                  w->DocKind = QStringLiteral("V");
                  w->DetailTable = QStringLiteral("FDET");
                  w->Prepare();
                  w->show();
                  g = w->List->grid();
                  return std::unique_ptr<QWidget>(std::move(w));
              },
              pickerBare()));
    check("quick article entry: peak (MB)",
          measure(
              "quick article entry", runs,
              [](TDBGrid*& g) {
                  auto w = std::make_unique<TfrmAddArt_Quick>();
                  w->show();
                  g = w->grid;
                  return std::unique_ptr<QWidget>(std::move(w));
              },
              quickEntryBare()));
    check("purchase list of the year: peak (MB)",
          measure(
              "purchase list of the year", runs,
              [](TDBGrid*& g) {
                  auto w = std::make_unique<TfrmListHa>();
                  w->show();
                  w->ListFilter.DateD = QDate(2026, 1, 1);
                  w->ListFilter.DateF = QDate(2026, 12, 31);
                  w->ApplyFilter();
                  g = w->List->grid();
                  return std::unique_ptr<QWidget>(std::move(w));
              },
              purchasesBare()));
    check("counter customer's statement: peak (MB)", measureStatement("counter customer's statement", runs));
    SetDM(nullptr);
    return bench::exitCode(met);
}
