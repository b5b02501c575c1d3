// The delivery-note list on a dossier of 200,000 notes beside one of 2,000:
// its first screen at opening, after a filter over the whole year (given
// through the filter dialog, timed from its "Appliquer") and after a sort,
// and the re-reading on the kind's event keeping the row, each beside the
// statement a careful engineer would write for the same screen (the notes
// with their customers and totals, written here, not the list's), run bare on
// the same connection, its first screen of rows read and checked against the
// list's (count and fingerprint, in order); then the year's opening and
// filter against the same on 2,000 notes.
//
// Then a period sorted on the numbers: June down them (the default order),
// June and December up them, in a dossier numbered as the program numbers and
// with the invoices' daily numbering on (which leaves the notes' numbers as
// they are), each beside bare readings of the same screen: through the
// (date, number) index, the engine's least work where the numbers follow the
// dates (a screen of index entries whatever the year holds), and the same
// rows in the numbers' order whatever order the numbers were given in, which
// is what the list has to show (a note typed late with an earlier date comes
// in its number's place), the faster of two: the period's highest (or
// lowest) number found day by day, then the numbers' index read from it; or
// the numbers' index read from its end (short where few numbers come after
// the period). Each of these readings starts on a page cache emptied of the
// period (the whole table read before it), as after the list's reading of
// the year, so that neither side reads the other's pages. A period's growth
// from 2,000 notes to 200,000 is set against the growth of the bare reading
// of the same rows, measured in the same run: the engine's index depth and
// the pages of a period 100 times as full make a floor the list cannot go
// under; the growth through the (date, number) index is printed beside.
//
// The list is a window: shown, laid out, its grid filled, work that no
// statement changes and that on these dossiers outweighs the statements
// (about 2 ms against 1). That work is measured on a third dossier of one
// screen of notes dated today (the same window, the bare statements' time on
// those notes taken off) and printed as the window's own work; the opening,
// the filter and the re-readings on the event are then to take within 1.3
// times the bare statements beyond it. The three dossiers are measured in
// turns.
//
// The re-reading on the event runs the list's statement again: sorted on the
// total over the year, that is a sort of the year's notes before the first
// row, as for the bare statement of the same screen (the row alone, read bare,
// is printed beside); in the default order over the opening month, a screen
// of the numbers' index.
//
// The notes run through the calendar year of the day the program runs, and
// "today" is the dossier's last day: a shop's dossier after a year is seen at
// the year's end, with no note dated after today (the list opens on the
// current month up to today). NARDEX_BENCH_CALENDAR_TODAY=1 keeps the
// calendar's day instead (notes dated after today then fill the rest of the
// year).
//
//   bench_doc_list [runs]      (default 15 runs of each measure; medians)
#include <QApplication>
#include <QDate>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

#include "BenchUtil.h"
#include "core/UDM.h"
#include "core/USchema.h"
#include "core/USession.h"
#include "core/WorkingContext.h"
#include "fb/Background.h"
#include "documents/UFilterFact.h"
#include "fb/Connection.h"
#include "fb/Error.h"
#include "fb/Query.h"
#include "salesdocs/UDocList.h"
#include "ui/DateField.h"
#include "ui/Modal.h"
#include "ui/UQueryModel.h"

using namespace bench;

namespace {


// n notes spread evenly over the year (or all dated today), 100 customers.
void fill(fb::Connection& c, int n, int year, bool today = false) {
    c.ExecuteImmediate(
        QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= 100) DO BEGIN "
                       "INSERT INTO FCL (ID_CLIENT, NOM) VALUES (:I, 'CLIENT ' || LPAD(:I, 3, '0')); "
                       "I = I + 1; END END"));
    c.ExecuteImmediate(
        QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= %1) DO BEGIN "
                       "INSERT INTO FENT_L (ID_FACT, NOFACT, DFACT, ID_CLIENT, MTHT, MTTVA, MT_TH) "
                       "VALUES (:I, LPAD(:I, 6, '0'), %2, "
                       "1 + MOD(:I * 37, 100), 10 + MOD(:I, 997), 1.9, 0); I = I + 1; END END")
            .arg(n)
            .arg(today ? QStringLiteral("CURRENT_DATE")
                       : QStringLiteral("DATEADD(DAY, (:I - 1) * 365 / %1, DATE '%2-01-01')").arg(n).arg(year)));
    c.Commit();
}

// What a careful engineer would write for the list's first screen, independent
// of the list's statement: the notes of the period with their customers' names
// and totals, in the order asked, the first `batch` read.
QString screenSql(const QString& order, int batch) {
    return QStringLiteral(
               "SELECT FIRST %1 E.ID_FACT, E.NOFACT, E.DFACT, E.ID_CLIENT, C.NOM, "
               "E.MTHT + E.MTTVA AS TOT FROM FENT_L E LEFT JOIN "
               "FCL C ON C.ID_CLIENT = E.ID_CLIENT WHERE E.DFACT BETWEEN :D AND :F ORDER BY %2")
        .arg(batch)
        .arg(order);
}

// The same screen with the customer's name read for each row shown rather
// than joined: where the engine sorts every note of the period first, the
// sort then carries no name.
QString screenSqlNamed(const QString& order, int batch) {
    return QStringLiteral(
               "SELECT FIRST %1 E.ID_FACT, E.NOFACT, E.DFACT, E.ID_CLIENT, "
               "(SELECT C.NOM FROM FCL C WHERE C.ID_CLIENT = E.ID_CLIENT) AS NOM, "
               "E.MTHT + E.MTTVA AS TOT FROM FENT_L E WHERE E.DFACT BETWEEN :D AND :F ORDER BY %2")
        .arg(batch)
        .arg(order);
}

// A period's notes in the numbers' order whatever order the numbers were
// given in: the period's highest number (`down`; up, its lowest) is the
// greatest of each day's highest (the least of each day's lowest), each one
// entry of the (date, number) index; the numbers' index is then read from it.
// A note typed late with an earlier date comes in its number's place.
QString periodEndSql(bool down) {
    return QStringLiteral(
               "WITH RECURSIVE PERIOD_DAYS (ONE_DAY) AS (SELECT CAST(:D AS DATE) FROM RDB$DATABASE "
               "UNION ALL SELECT ONE_DAY + 1 FROM PERIOD_DAYS WHERE ONE_DAY < :F) ") +
        (down ? QStringLiteral("SELECT MAX((SELECT FIRST 1 X.NOFACT FROM FENT_L X WHERE X.DFACT = "
                               "PERIOD_DAYS.ONE_DAY ORDER BY X.DFACT DESC, X.NOFACT DESC)) FROM PERIOD_DAYS")
              : QStringLiteral("SELECT MIN((SELECT FIRST 1 X.NOFACT FROM FENT_L X WHERE X.DFACT = "
                               "PERIOD_DAYS.ONE_DAY ORDER BY X.DFACT, X.NOFACT)) FROM PERIOD_DAYS"));
}
QString fromPeriodEndSql(bool down, int batch) {
    return QStringLiteral(
               "SELECT FIRST %1 E.ID_FACT, E.NOFACT, E.DFACT, E.ID_CLIENT, C.NOM, E.MTHT + E.MTTVA AS TOT "
               "FROM FENT_L E LEFT JOIN FCL C ON C.ID_CLIENT = E.ID_CLIENT WHERE E.DFACT BETWEEN :D AND :F "
               "AND E.NOFACT %2 :END_NO ORDER BY E.NOFACT%3")
        .arg(batch)
        .arg(down ? QStringLiteral("<=") : QStringLiteral(">="), down ? QStringLiteral(" DESC") : QString());
}

// The fields of a screen, in the bare statements' order.
const char* const kScreenFields[] = {"ID_FACT", "NOFACT", "DFACT", "ID_CLIENT", "NOM", "TOT"};

// `sql` for the period from `from` to `to`, its first rows read with every
// field, into `rows` (each with its place, so that the order counts) when
// given; its time. With `endSql`, the value of its first field is bound to
// :END_NO first (no row read where it has none).
double bareScreen(const QString& sql, const QDate& from, const QDate& to, Fingerprint* rows = nullptr,
                  const QString& endSql = QString()) {
    return timeMs([&] {
        QVariant end;
        if (!endSql.isEmpty()) {
            fb::Query e(DM()->NARDEX, endSql);
            e.ParamByName(QStringLiteral("D")).AsDate(from);
            e.ParamByName(QStringLiteral("F")).AsDate(to);
            e.Open();
            if (e.Eof() || e.FieldByIndex(0).IsNull()) return;
            end = e.FieldByIndex(0).AsVariant();
        }
        fb::Query q(DM()->NARDEX, sql);
        q.ParamByName(QStringLiteral("D")).AsDate(from);
        q.ParamByName(QStringLiteral("F")).AsDate(to);
        if (end.isValid()) q.ParamByName(QStringLiteral("END_NO")).AsVariant(end);
        int place = 0;
        for (q.Open(); !q.Eof(); q.Next(), ++place) {
            QVariantList row{place};
            for (int f = 0; f < q.FieldCount(); ++f) row << q.FieldByIndex(f).AsVariant();
            if (rows) rows->addRow(row);
        }
    });
}

// The list's first `batch` rows with the same fields, each with its place.
Fingerprint listScreen(TfrmDocList& w, int batch) {
    Fingerprint f;
    for (int r = 0; r < std::min(w.List->rowCount(), batch); ++r) {
        QVariantList row{r};
        for (const char* field : kScreenFields) row << w.List->value(r, QString::fromLatin1(field));
        f.addRow(row);
    }
    return f;
}

// The first screen bare, in `order`, for the period the list shows, its rows
// set against the list's when `checked` names the measure.
double bare(TfrmDocList& w, const QString& sql, const QString& checked = QString(), const QString& endSql = QString()) {
    Fingerprint rows;
    const double t = bareScreen(sql, w.ListFilter.DateD, w.ListFilter.DateF, &rows, endSql);
    if (!checked.isEmpty()) sameRows(checked, listScreen(w, w.List->model()->firstBatch()), rows);
    return t;
}

// One note re-read bare, with its customer's name and total.
double bareRow(qint64 id) {
    return timeMs([&] {
        fb::Query q(DM()->NARDEX,
                    QStringLiteral("SELECT E.ID_FACT, E.NOFACT, E.DFACT, E.ID_CLIENT, C.NOM, "
                                   "E.MTHT + E.MTTVA AS TOT FROM FENT_L E LEFT JOIN "
                                   "FCL C ON C.ID_CLIENT = E.ID_CLIENT WHERE E.ID_FACT = :ID"));
        q.ParamByName(QStringLiteral("ID")).AsInteger(id);
        for (q.Open(); !q.Eof(); q.Next())
            for (int f = 0; f < q.FieldCount(); ++f) q.FieldByIndex(f).AsVariant();
    });
}

const QString kDown = QStringLiteral("E.NOFACT DESC");
const QString kUp = QStringLiteral("E.NOFACT");
// A period's notes in the numbers' order, as a careful engineer reads them
// through the (date, number) index where the numbers follow the dates: from
// the period's end (down) or its start (up), a screen of index entries
// whatever the year holds.
const QString kPeriodDown = QStringLiteral("E.DFACT DESC, E.NOFACT DESC");
const QString kPeriodUp = QStringLiteral("E.DFACT, E.NOFACT");
const QString kTotDown = QStringLiteral("TOT DESC, E.ID_FACT");

// The page cache emptied of the period: every note read (what the list's
// reading of the year, or a sort of it, leaves), so that the reading timed
// next finds its pages where the first user of the day finds them.
void emptyCache() {
    fb::Query q(DM()->NARDEX, QStringLiteral("SELECT COUNT(*) FROM FENT_L WHERE MTHT + 0 >= -1"));
    q.Open();
}

// A period case: the list, then its two bare readings, each on an emptied cache.
struct PeriodCase {
    std::vector<double> list, byDate, byNumbers, plain;
};

struct PeriodSamples {
    PeriodCase juneDown, juneUp, decemberUp;
    std::vector<double> dailyJuneDown; // the invoices' daily numbering on
};

struct PeriodFigure {
    double list, byDate, byNumbers, plain;
    // The faster of the two readings of the same rows whatever the numbering.
    double sameRows() const { return std::min(byNumbers, plain); }
};
PeriodFigure medians(const PeriodCase& c) {
    return {median(c.list), median(c.byDate), median(c.byNumbers), median(c.plain)};
}

struct Samples {
    std::vector<double> open, openBare, filter, filterBare, sort, sortBare, event, eventBare, eventRow, readEnd;
    std::vector<double> eventDown, eventDownBare, eventFar, eventFarBare;
    PeriodSamples periods;
};

struct Figures {
    double open, openBare, filter, filterBare, sort, sortBare, event, eventBare, eventRow, readEnd;
    double eventDown, eventDownBare, eventFar, eventFarBare;
    PeriodFigure juneDown, juneUp, decemberUp;
    double dailyJuneDown;
};

Figures medians(const Samples& s) {
    return {median(s.open),
            median(s.openBare),
            median(s.filter),
            median(s.filterBare),
            median(s.sort),
            median(s.sortBare),
            median(s.event),
            median(s.eventBare),
            median(s.eventRow),
            median(s.readEnd),
            median(s.eventDown),
            median(s.eventDownBare),
            median(s.eventFar),
            median(s.eventFarBare),
            medians(s.periods.juneDown),
            medians(s.periods.juneUp),
            medians(s.periods.decemberUp),
            median(s.periods.dailyJuneDown)};
}

// One period case on the list as it stands: `step` (timed) shows it, then
// the two bare readings of its screen, each checked against the list's.
void periodCase(PeriodCase& c, TfrmDocList& w, const char* what, bool down, const std::function<void()>& step) {
    const int batch = w.List->model()->firstBatch();
    emptyCache();
    c.list.push_back(timeMs(step));
    emptyCache();
    c.byDate.push_back(bare(w, screenSql(down ? kPeriodDown : kPeriodUp, batch),
                            QString::fromLatin1(what) + QStringLiteral(", through the (date, number) index")));
    emptyCache();
    c.byNumbers.push_back(bare(w, fromPeriodEndSql(down, batch),
                               QString::fromLatin1(what) + QStringLiteral(", from the period's number"),
                               periodEndSql(down)));
    emptyCache();
    c.plain.push_back(bare(w, screenSql(down ? kDown : kUp, batch),
                           QString::fromLatin1(what) + QStringLiteral(", from the numbers' end")));
}

// The period's cases once, on a list of their own; then June down the numbers
// with the invoices' daily numbering on, its rows checked against the same.
void measurePeriods(PeriodSamples& s) {
    const int format = WC().DocNumberFormat;
    WC().DocNumberFormat = 0;
    {
        TfrmListBL w;
        w.show();
        w.ListFilter.DateD = QDate(WC().ExerciseYear, 6, 1);
        w.ListFilter.DateF = QDate(WC().ExerciseYear, 6, 30);
        periodCase(s.juneDown, w, "June, down the numbers", true, [&] { w.ApplyFilter(); });
        periodCase(s.juneUp, w, "June, up the numbers", false, [&] { w.SortBy(QStringLiteral("NOFACT")); });
        w.ListFilter.DateD = QDate(WC().ExerciseYear, 12, 1);
        w.ListFilter.DateF = QDate(WC().ExerciseYear, 12, 31);
        periodCase(s.decemberUp, w, "December, up the numbers", false, [&] { w.ApplyFilter(); });
        w.close();
    }
    WC().DocNumberFormat = 1;
    {
        TfrmListBL w;
        w.show();
        w.ListFilter.DateD = QDate(WC().ExerciseYear, 6, 1);
        w.ListFilter.DateF = QDate(WC().ExerciseYear, 6, 30);
        emptyCache();
        s.dailyJuneDown.push_back(timeMs([&] { w.ApplyFilter(); }));
        bare(w, fromPeriodEndSql(true, w.List->model()->firstBatch()),
             QStringLiteral("June down, daily numbering, from the period's number"), periodEndSql(true));
        w.close();
    }
    WC().DocNumberFormat = format;
}

// The filter over the whole year as the user gives it: the filter dialog
// shown (its turn of the event loop runs what the previous step left pending,
// as it does for the user), the year's first and last days typed, then
// "Appliquer"; timed from that click until the list shows its first screen.
// Timed without the dialog, the step ran straight after the reading to the
// end, on the caches that reading left: warm after the 2,000 notes' 170 rows
// of December, cold after the year's 17,000, for the same work.
double filterOverTheYear(TfrmListBL& w) {
    QElapsedTimer clicked;
    SetModalResponder([&clicked](QDialog* d) {
        auto* f = static_cast<TfrmFilterFact*>(d);
        f->edDateD->setDate(QDate(WC().ExerciseYear, 1, 1));
        f->edDateF->setDate(QDate(WC().ExerciseYear, 12, 31));
        f->btnApply->click();
        clicked.start();
        return -1;
    });
    w.btnFilterClick();
    const double t = ms(clicked);
    SetModalResponder(nullptr);
    return t;
}

// The fastest of the two bare forms of a screen (joined, or the name read
// per row), each checked against the list's rows.
double fastestBare(TfrmDocList& w, const QString& order, const QString& what) {
    const int batch = w.List->model()->firstBatch();
    const double joined = bare(w, screenSql(order, batch), what + QStringLiteral(", joined"));
    const double named = bare(w, screenSqlNamed(order, batch), what + QStringLiteral(", name per row"));
    return std::min(joined, named);
}

// One run of every measure on the dossier of the data module in use.
void measureOnce(Samples& s) {
    TfrmListBL w;
    s.open.push_back(timeMs([&] { w.show(); }));
    s.openBare.push_back(bare(w, screenSql(kDown, w.List->model()->firstBatch()), QStringLiteral("the opening")));
    // The kind's event in the default order: the opening month again.
    w.List->setCurrentRow(5);
    const qint64 downRow = w.List->currentKey().toLongLong();
    s.eventDown.push_back(timeMs([&] { w.EventReread(); }));
    check(QStringLiteral("the event's re-reading in the default order keeps its row"),
          w.List->currentKey().toLongLong() == downRow);
    s.eventDownBare.push_back(
        bare(w, screenSql(kDown, w.List->model()->firstBatch()), QStringLiteral("the event, down the numbers")));
    s.readEnd.push_back(timeMs([&] { w.List->model()->fetchAll(); }));
    s.filter.push_back(filterOverTheYear(w));
    s.filterBare.push_back(bare(w, screenSql(kDown, w.List->model()->firstBatch()), QStringLiteral("the filter")));
    s.sort.push_back(timeMs([&] { w.SortBy(QStringLiteral("TOT")); }));
    s.sortBare.push_back(bare(w, screenSql(QStringLiteral("TOT, E.ID_FACT"), w.List->model()->firstBatch())));
    // The kind's event with the list sorted down the totals over the year.
    w.SortBy(QStringLiteral("TOT"));
    w.List->setCurrentRow(5);
    const qint64 row = w.List->currentKey().toLongLong();
    s.event.push_back(timeMs([&] { w.EventReread(); }));
    check(QStringLiteral("the event's re-reading sorted on the total keeps its row"),
          w.List->currentKey().toLongLong() == row);
    s.eventBare.push_back(fastestBare(w, kTotDown, QStringLiteral("the event, down the totals")));
    s.eventRow.push_back(bareRow(row));
    // The same with the row past the first screen, where the user scrolled:
    // bare, the sorted notes read down to it.
    const int far = std::min(w.List->model()->firstBatch() + 50, w.List->rowCount() - 1);
    w.List->model()->findRow(QStringLiteral("ID_FACT"), QVariant(), true, far + 1);
    w.List->setCurrentRow(far);
    const qint64 farRow = w.List->currentKey().toLongLong();
    s.eventFar.push_back(timeMs([&] { w.EventReread(); }));
    check(QStringLiteral("the event's re-reading sorted on the total keeps its row past the first screen"),
          w.List->currentKey().toLongLong() == farRow && w.List->currentRow() == far,
          QStringLiteral("row %1 at %2, was %3 at %4")
              .arg(w.List->currentKey().toLongLong())
              .arg(w.List->currentRow())
              .arg(farRow)
              .arg(far));
    int place = -1;
    s.eventFarBare.push_back(timeMs([&] {
        fb::Query q(DM()->NARDEX, screenSqlNamed(kTotDown, far + 1));
        q.ParamByName(QStringLiteral("D")).AsDate(w.ListFilter.DateD);
        q.ParamByName(QStringLiteral("F")).AsDate(w.ListFilter.DateF);
        int n = 0;
        for (q.Open(); !q.Eof(); q.Next(), ++n) {
            for (int f = 0; f < q.FieldCount(); ++f) q.FieldByIndex(f).AsVariant();
            if (q.FieldByIndex(0).AsInteger() == farRow) place = n;
        }
    }));
    check(QStringLiteral("the bare reading down to the row finds it where the list stands"), place == far,
          QStringLiteral("bare at %1, the list at %2").arg(place).arg(far));
    w.close();
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int runs = runsArg(argc, argv, 15);
    QTemporaryDir dir;
    WC().ExerciseYear = QDate::currentDate().year();
    WC().CurrentUserName = QStringLiteral("MANAGER");
    WC().DossierSettingsDir = dir.path() + QStringLiteral("/");
    WC().AppDir = dir.path() + QStringLiteral("/");
    try {
        // The dossiers made first, then measured in turns (each first in its
        // turn), so that a change of the machine's load falls on all. The
        // first holds one screen of notes dated today: the window's own work
        // (shown, laid out, its grid filled), which no statement changes.
        const int screen = 100; // the list's first screen
        const int sizes[] = {screen, sized(2000, 20), sized(200000, 2000)};
        std::vector<std::unique_ptr<TDM>> dms;
        std::vector<int> dayOffsets;
        for (int n : sizes) {
            const QString path = dir.path() + QStringLiteral("/BL%1.FDB").arg(n);
            {
                fb::Connection c;
                // filled with forced writes off, then set on as the program's dossiers
                bench::createBenchDossier(c, path, false);
                fill(c, n, WC().ExerciseYear, n == screen);
                bench::finishFill(c, path);
                bench::check(QStringLiteral("forced writes"), bench::forcedWritesOn(c));
                dayOffsets.push_back(lastDayOffset(c, QStringLiteral("FENT_L")));
                c.Close();
            }
            dms.push_back(std::make_unique<TDM>(nullptr, false));
            dms.back()->NARDEX.Open(path, WC().DbUser, WC().DbPassword);
            // As the session at its start: the lists' workers keep their connections.
            fb::BackgroundWork::KeepWhileOpen(dms.back()->NARDEX);
        }
        std::vector<Samples> samples(3);
        for (int r = 0; r < runs; ++r)
            for (int k = 0; k < 3; ++k) {
                const size_t i = size_t((r + k) % 3);
                WC().WorkstationDayOffset = dayOffsets[i];
                if (r == 0 && i == 1) std::printf("today %s\n", qPrintable(SessionToday().toString(Qt::ISODate)));
                SetDM(dms[i].get());
                measureOnce(samples[i]);
                if (i > 0) measurePeriods(samples[i].periods);
                SetDM(nullptr);
            }
        std::printf("machine load %s\n", qPrintable(machineLoad()));
        // The window's own work: its times over one screen of notes, the bare
        // statements' time on them taken off.
        const Figures w = medians(samples[0]);
        const double ownOpen = std::max(0.0, w.open - w.openBare), ownFilter = std::max(0.0, w.filter - w.filterBare),
                     ownEvent = std::max(0.0, w.eventDown - w.eventDownBare);
        std::printf(
            "the window's own work over one screen of notes: opening %.2f ms (list %.2f, bare %.2f), filter "
            "%.2f ms (list %.2f, bare %.2f), re-reading on the event %.2f ms (list %.2f, bare %.2f)\n",
            ownOpen, w.open, w.openBare, ownFilter, w.filter, w.filterBare, ownEvent, w.eventDown, w.eventDownBare);
        std::vector<Figures> figures;
        for (size_t i = 1; i < 3; ++i) {
            const Figures f = medians(samples[i]);
            // target > 0: the ratio the list promises against its bare
            // statement, beyond the window's own work `own`.
            auto line = [](const char* what, double list, double b, double target = 0, double own = 0) {
                const double ratio = b > 0 ? list / b : 0.0;
                std::printf("  %-34s list %8.2f ms, bare SQL %8.2f ms (ratio %.2f)\n", what, list, b, ratio);
                if (target > 0)
                    verdictBeyond(qPrintable(QString::fromUtf8(what) + QStringLiteral(", beyond the window's own")),
                                  list, own, b, target);
            };
            std::printf("%6d delivery notes:\n", sizes[i]);
            line("opening (first screen)", f.open, f.openBare, 1.3, ownOpen);
            line("filter over the year", f.filter, f.filterBare, 1.3, ownFilter);
            line("sort by total", f.sort, f.sortBare);
            line("event, opening month", f.eventDown, f.eventDownBare, 1.3, ownEvent);
            line("event, year down the totals", f.event, f.eventBare, 1.3, ownEvent);
            std::printf("  %-34s list %8.2f ms, the row alone bare %.2f ms\n", "event, year down the totals", f.event,
                        f.eventRow);
            line("event, the row past the screen", f.eventFar, f.eventFarBare, 1.3, ownEvent);
            std::printf("  %-34s list %8.2f ms\n", "opening read to its end", f.readEnd);
            auto period = [](const char* what, const PeriodFigure& p) {
                std::printf(
                    "  %-34s list %8.2f ms; bare: by date %.2f ms, from the period's number %.2f ms, from "
                    "the numbers' end %.2f ms\n",
                    what, p.list, p.byDate, p.byNumbers, p.plain);
            };
            period("June, down the numbers", f.juneDown);
            period("June, up the numbers", f.juneUp);
            period("December, up the numbers", f.decemberUp);
            std::printf("  %-34s list %8.2f ms\n", "June down, daily numbering", f.dailyJuneDown);
            figures.push_back(f);
        }
        // The year's figures against the same on 2,000 notes (target: within
        // 1.2 times for the opening and the filter; for the periods, within
        // 1.2 times the growth of the bare reading of the same rows).
        const Figures& s = figures.front();
        const Figures& y = figures.back();
        auto growth = [](double big, double little) { return little > 0 ? big / little : 0.0; };
        auto grown = [&](const char* what, double big, double little, double target) {
            std::printf("  %-34s 200,000 against 2,000: x%.2f\n", what, growth(big, little));
            if (target > 0)
                verdict(qPrintable(QString::fromUtf8(what) + QStringLiteral(", the year / 2,000")), growth(big, little),
                        target);
        };
        grown("opening (first screen)", y.open, s.open, 1.2);
        grown("filter over the year", y.filter, s.filter, 1.2);
        grown("sort by total", y.sort, s.sort, 0);
        grown("event, opening month", y.eventDown, s.eventDown, 0);
        grown("event, year down the totals", y.event, s.event, 0);
        // A period's growth against that of the faster bare reading of the
        // same rows whatever the numbering (from the period's number, or from
        // the numbers' end where few numbers come after the period), measured
        // in the same run; the reading through the (date, number) index, the
        // same rows only where the numbers follow the dates, printed beside.
        auto periodGrown = [&](const char* what, double list, double listSmall, const PeriodFigure& big,
                               const PeriodFigure& little) {
            const double g = growth(list, listSmall), same = growth(big.sameRows(), little.sameRows()),
                         byDate = growth(big.byDate, little.byDate);
            std::printf(
                "  %-34s 200,000 against 2,000: list x%.2f; bare of the same rows x%.2f (%.2f ms against "
                "%.2f), by date x%.2f\n",
                what, g, same, big.sameRows(), little.sameRows(), byDate);
            verdict(qPrintable(QString::fromUtf8(what) + QStringLiteral(", its growth / the bare's")),
                    same > 0 ? g / same : 0.0, 1.2);
        };
        periodGrown("June, down the numbers", y.juneDown.list, s.juneDown.list, y.juneDown, s.juneDown);
        periodGrown("June, up the numbers", y.juneUp.list, s.juneUp.list, y.juneUp, s.juneUp);
        periodGrown("December, up the numbers", y.decemberUp.list, s.decemberUp.list, y.decemberUp, s.decemberUp);
        periodGrown("June down, daily numbering", y.dailyJuneDown, s.dailyJuneDown, y.juneDown, s.juneDown);
    } catch (const fb::Error& e) {
        std::printf("error: %s\n", e.what());
        return 1;
    }
    return bench::exitCode();
}
