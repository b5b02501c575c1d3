// Label timings.
//
//   bench_labels [small] [large]     (default 500 and 5000 shelf labels)
//
// Shelf labels on A4 (three across, the designation fitted to its box) for
//    `small` and for `large` article rows: the large run must stay within 10.5
//    times the small one.
// A4 barcode sheets of many copies of one label: how many symbols zint was
//    asked for.
#include <QApplication>
#include <QElapsedTimer>
#include <QStandardItemModel>
#include <algorithm>
#include <cstdio>
#include <ctime>

#include "BenchUtil.h"
#include "core/WorkingContext.h"
#include "printing/URptEtiqArt_A4.h"
#include "printing/URptGondole.h"
#include "report/Barcode.h"

using namespace bench;

namespace {


// CPU time of this thread in ms: the machine may be shared, and waiting for a
// core is not the labels' cost.
double cpuMs() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

// Article rows as the article list shows them: varied designations (a basket
// repeats few words), prices of every size class.
void fillRows(QStandardItemModel& m, int n) {
    static const char* words[] = {"Huile", "de",      "table", "tournesol", "Sucre", "blanc",  "cristallisé", "Café",
                                  "moulu", "arabica", "Lait",  "entier",    "UHT",   "Farine", "boulangère",  "Savon"};
    m.setRowCount(n);
    m.setColumnCount(3);
    m.setHorizontalHeaderLabels({QStringLiteral("CODE_B"), QStringLiteral("DESIG"), QStringLiteral("P_VENTE")});
    for (int r = 0; r < n; ++r) {
        QString desig;
        const int count = 2 + r % 9;
        for (int w = 0; w < count; ++w) desig += QString::fromUtf8(words[(r * 7 + w * 3) % 16]) + QLatin1Char(' ');
        desig += QString::number(r % 97) + QStringLiteral(" kg");
        m.setItem(r, 0, new QStandardItem(QStringLiteral("61300000%1").arg(r, 5, 10, QLatin1Char('0'))));
        m.setItem(r, 1, new QStandardItem(desig));
        static const int prices[] = {45, 9999, 12500, 250000, 1500000};
        m.setItem(r, 2, new QStandardItem(QString::number(prices[r % 5])));
    }
}

struct Timing {
    double cpu = 1e18, wall = 1e18; // best of the runs, ms
    int pages = 0;
};

// One first generation of n shelf labels (a new layout, as for every print
// from the article list).
// `times` first generations of the rows' shelf labels (a new layout each time,
// as for every print from the article list); the best time of one, over runs
// of the same length for every size, so that noise weighs alike.
Timing run(QStandardItemModel& m, int times, Timing best) {
    report::ModelRows rows(&m);
    QElapsedTimer t;
    t.start();
    const double c0 = cpuMs();
    for (int i = 0; i < times; ++i) {
        TfrmRptGondole frm;
        frm.Rows = &rows;
        best.pages = frm.Pages().count();
    }
    best.cpu = std::min(best.cpu, (cpuMs() - c0) / times);
    best.wall = std::min(best.wall, ms(t) / times);
    return best;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int small = argc > 1 ? std::max(1, atoi(argv[1])) : 500;
    const int large = argc > 2 ? std::max(1, atoi(argv[2])) : 5000;

    // best of seven runs of each size, taken in turn so that both see the
    // machine in the same state; the small size is generated large / small
    // times a run
    QStandardItemModel mSmall, mLarge;
    fillRows(mSmall, small);
    fillRows(mLarge, large);
    run(mSmall, 1, Timing()); // fonts loaded once
    const int repeat = std::max(1, large / small);
    Timing tSmall, tLarge;
    for (int i = 0; i < 7; ++i) {
        tSmall = run(mSmall, repeat, tSmall);
        tLarge = run(mLarge, 1, tLarge);
    }
    const double ratio = tLarge.cpu / tSmall.cpu;
    std::printf(
        "shelf labels: %d labels (%d pages) %.1f ms CPU (%.1f ms wall), %d labels (%d pages) %.1f ms CPU "
        "(%.1f ms wall), ratio %.2f (limit 10.5)\n",
        small, tSmall.pages, tSmall.cpu, tSmall.wall, large, tLarge.pages, tLarge.cpu, tLarge.wall, ratio);

    WC().LabelWidth = 38;
    WC().LabelHeight = 21.2;
    TfrmRptEtiqArt_A4 sheet;
    sheet.Barcode = QStringLiteral("6130000000015");
    sheet.Designation = QStringLiteral("Huile de table 5L");
    sheet.LabelCount = 5000;
    const int before = report::BarcodeZintCalls();
    QElapsedTimer t;
    t.start();
    const report::ReportPages p = sheet.Pages();
    std::printf("barcode sheets: %d labels on %d pages in %.1f ms, zint asked %d time(s)\n", sheet.LabelCount,
                p.count(), ms(t), report::BarcodeZintCalls() - before);
    return bench::exitCode(bench::verdict("large / small run of labels (CPU)", ratio, 10.5));
}
