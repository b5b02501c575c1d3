// The purchase list on a dossier of 200,000 purchases beside one of 2,000: its
// first screen at opening (rows and the running total of the period), the
// rows, count and running total after a filter over the whole year (the count of rows is
// read with the total, in the background: each measure waits for both), each
// beside the statements a careful engineer would write for the same screen,
// count and total (written here, not the list's), run bare on the same
// connection with the same period, and checked against what the list shows:
// its first screen's rows and first row, its count, its total.
//
// The list is a window: it lays itself out and paints its first screen before
// its total shows, work no statement changes. That work is measured on a
// dossier of one screen of purchases, all dated today (the same window over a
// full first screen, its statements' own bare time taken off, which on so few
// rows is small) and printed as the window's own work; the target is
// then that the list take within 1.3 times the bare statements beyond it (on
// the 2,000 purchases the statements take about 1 ms, the window's own work
// several: the ratio of the whole would measure the painting, not the list).
//
//   bench_purchase_list [runs]      (default 15 runs of each measure; medians)
#include <QApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QLabel>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

#include "BenchUtil.h"
#include "core/UDM.h"
#include "core/USchema.h"
#include "core/USession.h"
#include "core/WorkingContext.h"
#include "fb/Background.h"
#include "fb/Connection.h"
#include "fb/Error.h"
#include "fb/Query.h"
#include "platform/Format.h"
#include "purchasing/UPurchaseLists.h"
#include "ui/UQueryModel.h"

using namespace bench;

namespace {


// n purchases spread evenly over the year (or all dated today), 100
// suppliers, one in ten a credit note.
void fill(fb::Connection& c, int n, int year, bool today = false) {
    c.ExecuteImmediate(
        QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= 100) DO BEGIN "
                       "INSERT INTO FFR (ID_FOUR, NOM) VALUES (:I, 'FOURNISSEUR ' || LPAD(:I, 3, '0')); "
                       "I = I + 1; END END"));
    c.ExecuteImmediate(
        QStringLiteral(
            "EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= %1) DO BEGIN "
            "INSERT INTO FENT_H (ID_FACT, NOFACT, DFACT, ID_FOUR, MP, AVOIR, MTHT, MTTVA, MT_TH, MTREMISE, MTTMB) "
            "VALUES (:I, LPAD(:I, 6, '0'), %2, "
            "1 + MOD(:I * 37, 100), MOD(:I, 4), IIF(MOD(:I, 10) = 0, -1, 1), 10 + MOD(:I, 997), 1.9, 0, 0, 0); "
            "I = I + 1; END END")
            .arg(n)
            .arg(today ? QStringLiteral("CURRENT_DATE")
                       : QStringLiteral("DATEADD(DAY, (:I - 1) * 365 / %1, DATE '%2-01-01')").arg(n).arg(year)));
    c.Commit();
}

// The purchases of the period (the credit notes alone with `creditNotes`), as
// a careful engineer would write them for the list's screen and its figures.
QString periodWhere(bool creditNotes) {
    return QStringLiteral(" WHERE H.DFACT BETWEEN :D AND :F") +
        (creditNotes ? QStringLiteral(" AND H.AVOIR = -1") : QString());
}

const QString kTotal = QStringLiteral("H.MTHT + H.MTTVA + H.MT_TH + H.MTTMB - H.MTREMISE");

struct Bare {
    int screen = 0; // rows of the first screen
    qint64 firstId = -1; // its first row's document
    qint64 count = 0;
    Money total;
};

// The first screen (newest numbers first, with the supplier's name, the
// total and the payment mode's name), then the count and the total.
double bare(const QDate& from, const QDate& to, bool creditNotes, int batch, Bare* out = nullptr) {
    Bare b;
    const double t = timeMs([&] {
        {
            fb::Query q(DM()->NARDEX,
                        QStringLiteral("SELECT FIRST %1 H.ID_FACT, H.NOFACT, H.DFACT, H.HFACT, H.ID_FOUR, H.MP, "
                                       "H.MTHT, H.MTTVA, H.MT_TH, H.MTREMISE, H.MTTMB, H.AVOIR, %2 AS TOT, "
                                       "CASE H.MP WHEN 0 THEN 'Espèce' WHEN 1 THEN 'Chèque' WHEN 2 THEN 'Terme' "
                                       "WHEN 3 THEN 'Virement' WHEN 4 THEN 'Versement' ELSE '\?\?\?' END AS LMP, "
                                       "F.NOM FROM FENT_H H LEFT JOIN FFR F ON F.ID_FOUR = H.ID_FOUR%3 "
                                       "ORDER BY H.NOFACT DESC")
                            .arg(batch)
                            .arg(kTotal, periodWhere(creditNotes)));
            q.ParamByName(QStringLiteral("D")).AsDate(from);
            q.ParamByName(QStringLiteral("F")).AsDate(to);
            q.Open();
            if (!q.Eof()) b.firstId = q.FieldByIndex(0).AsInteger();
            for (; b.screen < batch && !q.Eof(); ++b.screen, q.Next())
                for (int f = 0; f < q.FieldCount(); ++f) q.FieldByIndex(f).AsVariant();
        }
        fb::Query q(DM()->NARDEX,
                    QStringLiteral("SELECT COUNT(*), SUM(%1) FROM FENT_H H%2").arg(kTotal, periodWhere(creditNotes)));
        q.ParamByName(QStringLiteral("D")).AsDate(from);
        q.ParamByName(QStringLiteral("F")).AsDate(to);
        q.Open();
        b.count = q.FieldByIndex(0).AsInteger();
        b.total = q.FieldByIndex(1).IsNull() ? Money() : q.FieldByIndex(1).AsDecimal();
    });
    if (out) *out = b;
    return t;
}

// What the list shows set against the bare statements' rows and figures.
void checkShown(const QString& what, TfrmDocList& w, const Bare& b, int batch) {
    sameCount(what + QStringLiteral(": the count"), w.RowCount(), b.count);
    sameCount(what + QStringLiteral(": the first screen"), std::min<qint64>(w.List->rowCount(), batch), b.screen);
    const qint64 first = w.List->value(0, QStringLiteral("ID_FACT")).toLongLong();
    check(what + QStringLiteral(": the first row"), first == b.firstId,
          QStringLiteral("the list %1, bare %2").arg(first).arg(b.firstId));
    const QString total = QStringLiteral("Total : ") + FormatCurrency(b.total).trimmed();
    check(what + QStringLiteral(": the total"), w.lTotFact->text() == total,
          QStringLiteral("the list \"%1\", bare \"%2\"").arg(w.lTotFact->text(), total));
}

// Until the running total, read in the background, shows.
void waitTotal(TfrmDocList& w) {
    while (w.TotalPending()) QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
}

struct Figures {
    double open, openBare, total, totalBare;
};

Figures measure(const QString& path, int runs) {
    auto dm = std::make_unique<TDM>(nullptr, false);
    dm->NARDEX.Open(path, WC().DbUser, WC().DbPassword);
    SetDM(dm.get());
    // As the session at its start: the lists' workers keep their connections.
    fb::BackgroundWork::KeepWhileOpen(dm->NARDEX);
    fb::BackgroundWork::Warm(path, WC().DbUser, WC().DbPassword);
    std::vector<double> open, openBare, total, totalBare;
    for (int r = 0; r < runs; ++r) {
        TfrmListHa w;
        open.push_back(timeMs([&] {
            w.show();
            waitTotal(w);
        }));
        const int batch = w.List->model()->firstBatch();
        Bare b;
        openBare.push_back(bare(w.ListFilter.DateD, w.ListFilter.DateF, false, batch, &b));
        w.FinishCount(); // nothing left to count when the total brought it
        checkShown(QStringLiteral("the opening"), w, b, batch);
        // The whole year, the credit notes only: the running total over them.
        w.ListFilter.DateD = QDate(WC().ExerciseYear, 1, 1);
        w.ListFilter.DateF = QDate(WC().ExerciseYear, 12, 31);
        w.ListFilter.MPIndex = 4;
        total.push_back(timeMs([&] {
            w.ApplyFilter();
            waitTotal(w);
        }));
        totalBare.push_back(bare(w.ListFilter.DateD, w.ListFilter.DateF, true, batch, &b));
        w.FinishCount();
        checkShown(QStringLiteral("the credit notes"), w, b, batch);
        w.close();
    }
    SetDM(nullptr);
    return {median(open), median(openBare), median(total), median(totalBare)};
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int runs = runsArg(argc, argv, 15);
    QTemporaryDir dir;
    WC().ExerciseYear = SessionToday().year();
    WC().CurrentUserName = QStringLiteral("MANAGER");
    WC().IsSupervisor = true;
    WC().DossierSettingsDir = dir.path() + QStringLiteral("/");
    WC().AppDir = dir.path() + QStringLiteral("/");
    try {
        // The window's own work first, over one screen of purchases dated
        // today (the statements on them take little); then the two dossiers.
        Figures own{};
        const int screen = 100; // the list's first screen
        for (int n : {screen, sized(2000), sized(200000)}) {
            const bool ownWork = n == screen;
            const QString path = dir.path() + QStringLiteral("/HA%1.FDB").arg(n);
            {
                fb::Connection c;
                // filled with forced writes off, then set on as the program's dossiers
                bench::createBenchDossier(c, path, false);
                fill(c, n, WC().ExerciseYear, ownWork);
                bench::finishFill(c, path);
                bench::check(QStringLiteral("forced writes"), bench::forcedWritesOn(c));
                c.Close();
            }
            const Figures f = measure(path, runs);
            if (ownWork) {
                own = {std::max(0.0, f.open - f.openBare), 0, std::max(0.0, f.total - f.totalBare), 0};
                std::printf(
                    "the window's own work (one screen of purchases, its statements' bare time taken off): "
                    "opening "
                    "%.2f ms, filter %.2f ms\n",
                    own.open, own.total);
                continue;
            }
            auto line = [](const char* what, double list, double b, double window) {
                std::printf("  %-34s list %8.2f ms, bare SQL %8.2f ms (ratio %.2f), the window's own %.2f ms\n", what,
                            list, b, b > 0 ? list / b : 0.0, window);
                verdictBeyond(qPrintable(QString::fromUtf8(what) + QStringLiteral(", beyond the window's own")), list,
                              window, b, 1.3);
            };
            std::printf("%6d purchases (forced writes on, load %s):\n", n, qPrintable(machineLoad()));
            line("opening (first screen, count and total)", f.open, f.openBare, own.open);
            line("the year's credit notes (rows, count, total)", f.total, f.totalBare, own.total);
        }
    } catch (const fb::Error& e) {
        std::printf("error: %s\n", e.what());
        return 1;
    }
    return bench::exitCode();
}
