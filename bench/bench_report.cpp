// Report layer timings.
//
//   bench_report [invoice lines] [voucher]     (default 4500 lines: about 100 pages;
//                                               "voucher": the voucher's preview alone)
//
// An A4 invoice of many lines to PDF through its layout, beside the time of
//    its queries plus painting the same items straight into a QPdfWriter.
// Time to page 1 in the preview for a 5-page and a 500-page grid printout.
//    The pages keep their items (no page is kept as an image).
// Time to page 1 in the preview for a 5-page and a 500-page invoice, taken in
//    turns (target: within 1.2 times).
// The same for the A4 till voucher of a 5-page and a 500-page sale.
#include <QApplication>
#include <QElapsedTimer>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

#include "BenchUtil.h"
#include "core/UDM.h"
#include "core/USchema.h"
#include "core/USchemaUpgrade.h"
#include "core/WorkingContext.h"
#include "fb/Connection.h"
#include "fb/Query.h"
#include "printing/UPreview.h"
#include "printing/URptDyn_List.h"
#include "printing/URptFact.h"
#include "printing/URptFact2A4.h"
#include "report/Outputs.h"

using namespace bench;

namespace {


void fillInvoice(fb::Connection& c, int lines) {
    c.ExecuteImmediate(
        QStringLiteral("INSERT INTO FCL (ID_CLIENT, NOM, ADR, ID_WIL) VALUES (500, 'CLIENT BENCH', 'Rue 1', 9)"));
    c.ExecuteImmediate(QStringLiteral("INSERT INTO FART (ID_ART, DESIG, COND, POIDS) VALUES (9001, 'Article', 12, 1)"));
    c.ExecuteImmediate(
        QStringLiteral("INSERT INTO FENT (ID_FACT, NOFACT, DFACT, ID_CLIENT, MP, AVOIR, MTHT, MTTVA, MTREMISE, "
                       "MTTMB) VALUES (1, '000001', '2024-01-02', 500, 0, 1, 1000, 190, 0, 0)"));
    fb::Query d(c,
                QStringLiteral("INSERT INTO FDET (ID_FACT, NUM, ID_ART, DESIG, QTE, P_UNIT, TVA, REMISE, AVOIR, CTL) "
                               "VALUES (1, :NUM, 9001, :DESIG, 3, 125.5, :TVA, 5, 1, '1')"));
    for (int i = 1; i <= lines; ++i) {
        d.ParamByName(QStringLiteral("NUM")).AsInteger(i);
        d.ParamByName(QStringLiteral("DESIG")).AsString(QStringLiteral("Article de la ligne %1").arg(i));
        d.ParamByName(QStringLiteral("TVA")).AsDecimal(Money(i % 3 == 0 ? 9 : 19));
        d.ExecSQL();
    }
    c.Commit();
}

// An invoice of `lines` article lines, filled by the engine itself.
void fillLongInvoice(fb::Connection& c, qint64 id, int lines) {
    c.ExecuteImmediate(QStringLiteral("INSERT INTO FENT (ID_FACT, NOFACT, DFACT, ID_CLIENT, MP, AVOIR, MTHT, MTTVA, "
                                      "MTREMISE, MTTMB) VALUES (%1, '%2', '2024-01-03', 500, 0, 1, 1000, 190, 0, 0)")
                           .arg(id)
                           .arg(id, 6, 10, QLatin1Char('0')));
    c.ExecuteImmediate(QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= %2) DO BEGIN "
                                      "INSERT INTO FDET (ID_FACT, NUM, ID_ART, DESIG, QTE, P_UNIT, TVA, REMISE, AVOIR, "
                                      "CTL) VALUES (%1, :I, 9001, 'Article de la ligne ' || :I, 3, 125.5, "
                                      "IIF(MOD(:I, 3) = 0, 9, 19), 5, 1, '1'); I = I + 1; END END")
                           .arg(id)
                           .arg(lines));
    c.Commit();
}

// Invoice lines giving about `pages` pages (page 1 under the title holds
// fewer lines than the next ones).
int invoiceLinesFor(int pages) { return 31 + (pages - 1) * 45 - 4; }

// The invoice's own queries, every row read.
void runQueries(fb::Connection& c) {
    const char* sqls[] = {
        "SELECT ID_FACT, NOFACT, DFACT, HFACT, ID_CLIENT, MP, BNQ, CHQ, REMISE, MTHT, MTTVA, MTREMISE, DELAI_PMT, "
        "DATE_ECH, "
        "MT_VERSE, AVOIR, MTTMB, NB, ID_CHAUF FROM FENT WHERE ID_FACT=1",
        "SELECT ID_CLIENT, NOM, ADR, A.ID_WIL, MF, RC, AI, NIS, LIBELLE, ACTIVITE FROM FCL A LEFT JOIN FWIL B ON "
        "A.ID_WIL=B.ID_WIL WHERE ID_CLIENT=500",
        "SELECT ID_FACT, A.ID_ART, NUM, A.DESIG AS DESIG_DET, QTE, STK_AL, P_UNIT, A.TVA, REMISE, CTL, COND, "
        "EMBALLAGE, "
        "B.DESIG AS DESIG_ART, ID_EMBALLAGE, IS_PERISSABLE, UM, B.P_HA, QT_ST, PV1, PV2, PV3, PV4, A.TX_HUILE, POIDS "
        "FROM "
        "FDET A LEFT JOIN FART B ON A.ID_ART=B.ID_ART WHERE ID_FACT=1 ORDER BY NUM, ID_ART"};
    for (const char* sql : sqls) {
        fb::Query q(c, QString::fromLatin1(sql));
        for (q.Open(); !q.Eof(); q.Next())
            for (int i = 0; i < q.FieldCount(); ++i) (void)q.FieldByIndex(i).AsVariant();
    }
}

// Milliseconds from the start of the preview's generation of `report` to its
// page 1 on screen; `pages` gets the page count.
double previewToFirstPage(report::Report& report, int* pages) {
    TfrmPreview frm;
    frm.Report = &report;
    QElapsedTimer t;
    double first = -1;
    QObject::connect(&frm, &TfrmPreview::pageAvailable, [&](int) {
        if (first < 0) first = ms(t);
    });
    t.start();
    frm.Generate();
    *pages = frm.PageCount();
    return first;
}

// Milliseconds to page 1 of a grid printout of `rows` rows.
double timeToFirstPage(int rows, int* pages) {
    QStandardItemModel model(rows, 5);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < 5; ++c) model.setItem(r, c, new QStandardItem(QStringLiteral("R%1C%2").arg(r).arg(c)));
    QTableView view;
    view.setModel(&model);
    TfrmRptDyn_List layout;
    layout.Grid = &view;
    layout.lTitle = QStringLiteral("Liste");
    return previewToFirstPage(layout.Report(), pages);
}

// Milliseconds from the start of the preview's generation of the invoice `id`
// to its page 1 on screen.
double invoiceToFirstPage(qint64 id, int* pages) {
    TfrmRptFact layout;
    layout.IdFact = id;
    return previewToFirstPage(layout.Report(), pages);
}

// Article lines giving about `pages` pages of the A4 till voucher (page 1
// under the title holds fewer lines than the next ones).
int voucherLinesFor(int pages) { return 49 + (pages - 1) * 51 - 30; }

// Milliseconds from the start of the preview's generation of the A4 voucher of
// sale `id`, its header taken from the sale, to its page 1 on screen.
double voucherToFirstPage(qint64 id, int* pages) {
    TfrmRptFact2A4 layout;
    layout.IdFact = id;
    if (!layout.DocumentExists()) return -1;
    return previewToFirstPage(layout.Report(), pages);
}

// A paper's preview to page 1 for a 5-page and a 500-page document (ids
// `small` and `big`), the two sizes in turns, medians, against the target.
void pageOneBySize(const char* what, double (*toFirstPage)(qint64, int*), qint64 small, qint64 big) {
    std::vector<double> v5, v500;
    int p5 = 0, p500 = 0;
    toFirstPage(small, &p5);
    toFirstPage(big, &p500);
    for (int run = 0, runs = bench::quickMode() ? 1 : 7; run < runs; ++run) {
        v5.push_back(toFirstPage(small, &p5));
        v500.push_back(toFirstPage(big, &p500));
    }
    const double m5 = median(v5), m500 = median(v500);
    std::printf("%s preview, time to page 1: %d pages %.1f ms, %d pages %.1f ms\n", what, p5, m5, p500, m500);
    verdict(QStringLiteral("%1 preview page 1, 500 pages / 5 pages").arg(QLatin1String(what)).toUtf8().constData(),
            m5 > 0 ? m500 / m5 : 0, 1.2);
}

// The A4 voucher's preview.
void benchVoucher() { pageOneBySize("voucher", voucherToFirstPage, 4, 5); }

// Rows of the grid printout on one page.
int rowsPerPage() {
    QStandardItemModel model(200, 5);
    for (int r = 0; r < 200; ++r)
        for (int c = 0; c < 5; ++c) model.setItem(r, c, new QStandardItem(QStringLiteral("x")));
    QTableView view;
    view.setModel(&model);
    TfrmRptDyn_List layout;
    layout.Grid = &view;
    layout.lTitle = QStringLiteral("Liste");
    return int(layout.Pages().pages[0].allNamed(QStringLiteral("QRDBText0")).size());
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // the quick run: a tenth of the lines, each measure once
    const int lines = argc > 1 ? std::max(1, atoi(argv[1])) : bench::quickMode() ? 450 : 4500;
    const int reps = bench::quickMode() ? 1 : 3;
    const bool voucherOnly = argc > 2 && QString::fromLocal8Bit(argv[2]) == QLatin1String("voucher");
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("BENCH.FDB"));
    {
        fb::Connection c;
        // the schema written with forced writes off, then on as the program's dossiers
        bench::createBenchDossier(c, path);
        SeedDossierRows(c);
        fillInvoice(c, lines);
        fillLongInvoice(c, 2, invoiceLinesFor(5));
        fillLongInvoice(c, 3, invoiceLinesFor(500));
        fillLongInvoice(c, 4, voucherLinesFor(5));
        fillLongInvoice(c, 5, voucherLinesFor(500));
        c.Close();
    }
    WC().ExerciseYear = 2024;
    WC().DossierSettingsDir = dir.path() + QLatin1Char('/');
    TDM dm(nullptr, false);
    dm.NARDEX.Open(path, WC().DbUser, WC().DbPassword);
    if (voucherOnly) {
        benchVoucher();
        return 0;
    }

    double layoutMs = 1e12, queriesMs = 1e12, paintMs = 1e12;
    int pageCount = 0;
    size_t items = 0;
    for (int run = 0; run < reps; ++run) {
        TfrmRptFact frm;
        frm.IdFact = 1;
        QElapsedTimer t;
        t.start();
        frm.WritePdf(dir.filePath(QStringLiteral("layout.pdf")));
        layoutMs = std::min(layoutMs, ms(t));
        t.restart();
        runQueries(dm.NARDEX);
        queriesMs = std::min(queriesMs, ms(t));
        report::ReportPages pages = frm.Pages();
        pageCount = pages.count();
        items = 0;
        for (const auto& p : pages.pages) items += p.items.size();
        t.restart();
        report::WritePdf(pages, dir.filePath(QStringLiteral("straight.pdf")));
        paintMs = std::min(paintMs, ms(t));
    }
    std::printf("invoice: %d lines, %d pages, %zu items\n", lines, pageCount, items);
    std::printf("  layout to PDF          %9.1f ms\n", layoutMs);
    std::printf("  queries                %9.1f ms\n", queriesMs);
    std::printf("  items straight to PDF  %9.1f ms\n", paintMs);
    measuredRows(QStringLiteral("the invoice's pages"), pageCount);
    measuredRows(QStringLiteral("the invoice's printed items"), qint64(items));
    verdict("invoice: layout / (queries + painting)", layoutMs / (queriesMs + paintMs), 1.30);

    const int perPage = rowsPerPage();
    int p5 = 0, p500 = 0;
    double t5 = 1e12, t500 = 1e12;
    for (int run = 0; run < reps; ++run) {
        t5 = std::min(t5, timeToFirstPage(5 * perPage, &p5));
        t500 = std::min(t500, timeToFirstPage(500 * perPage, &p500));
    }
    std::printf("preview, time to page 1: %d pages %.1f ms, %d pages %.1f ms (%.0f %%)\n", p5, t5, p500, t500,
                100.0 * (t500 - t5) / t5);

    // The invoice.
    pageOneBySize("invoice", invoiceToFirstPage, 2, 3);
    benchVoucher();
    return bench::exitCode();
}
