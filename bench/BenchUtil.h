#pragma once
// Small helpers of the timing programs: medians of repeated runs, the
// verdicts and checks that make the exit code, a fingerprint of rows, a
// dossier database, and the writes of the editors' after-change sequence done
// bare.
#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <firebird/Interface.h>
#include <functional>
#include <ibase.h>
#include <linux/magic.h>
#include <sys/vfs.h>
#include <vector>
#include "core/UDM.h"
#include "core/USchema.h"
#include "core/WorkingContext.h"
#include "fb/Connection.h"
#include "fb/Query.h"
#include "platform/Money.h"
#include "documents/DocValues.h"
#include "ui/Modal.h"
#include "ui/UMsgBox.h"
#include "ui/UQueryModel.h"

namespace bench {

// The machine's load: the first line of /proc/loadavg, printed with the figures.
inline QString machineLoad() {
    QFile f(QStringLiteral("/proc/loadavg"));
    return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readLine()).trimmed() : QStringLiteral("?");
}

// A figure of /proc/self/status in kB ("VmHWM:", "VmRSS:"); 0 when absent.
inline qint64 processStatusKb(const char* key) {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(key)) return line.mid(int(qstrlen(key))).trimmed().split(' ').value(0).toLongLong();
    return 0;
}

// Starts the process's resident peak (VmHWM) again from its present size.
inline void resetPeakMemory() {
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly)) f.write("5");
}

// The count of runs given as the program's first argument (at least 1), else `fallback`.
// In the quick run (quickMode below), 1.
inline int runsArg(int argc, char** argv, int fallback) {
    if (qEnvironmentVariableIntValue("NARDEX_BENCH_QUICK") == 1) return 1;
    return argc > 1 ? qMax(1, QString::fromLocal8Bit(argv[1]).toInt()) : fallback;
}

inline double ms(const QElapsedTimer& t) { return t.nsecsElapsed() / 1e6; }

inline double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// The time of one run of f.
inline double timeMs(const std::function<void()>& f) {
    QElapsedTimer t;
    t.start();
    f();
    return ms(t);
}

// The median time of `runs` runs of f, after one run to warm the caches;
// `undo` (not timed) puts the data back after each run.
inline double timeIt(int runs, const std::function<void()>& f, const std::function<void()>& undo = {}) {
    std::vector<double> times;
    f();
    if (undo) undo();
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        f();
        times.push_back(ms(t));
        if (undo) undo();
    }
    return median(times);
}

// Two measures taken in turns (a, b, a, b, ...) after one warming run of
// each, so that a change of the machine's load falls on both sides alike:
// the median of each side, and the median of the ratios of the pairs (each
// pair met the same load; a burst of load on a few runs moves neither).
struct PairTimes {
    double a = 0, b = 0;
    // the median of a/b over the pairs, when measured in pairs
    double pairs = 0;
    double ratio() const { return pairs > 0 ? pairs : b > 0 ? a / b : 0; }
};

// The median of the ratios ta[i] / tb[i] of pairs measured in turns (0 when
// a pair's second time is not positive: nothing was measured).
inline double medianOfRatios(const std::vector<double>& ta, const std::vector<double>& tb) {
    std::vector<double> r;
    for (size_t i = 0; i < ta.size() && i < tb.size(); ++i) {
        if (!(tb[i] > 0)) return 0;
        r.push_back(ta[i] / tb[i]);
    }
    return median(r);
}

// Medians of both sides and of the pairs' ratios.
inline PairTimes pairTimes(const std::vector<double>& ta, const std::vector<double>& tb) {
    return {median(ta), median(tb), medianOfRatios(ta, tb)};
}

inline PairTimes timeAlternating(int runs, const std::function<void()>& a, const std::function<void()>& b,
                                 const std::function<void()>& undo = {}) {
    std::vector<double> ta, tb;
    a();
    if (undo) undo();
    b();
    if (undo) undo();
    for (int i = 0; i < runs; ++i) {
        ta.push_back(timeMs(a));
        if (undo) undo();
        tb.push_back(timeMs(b));
        if (undo) undo();
    }
    return pairTimes(ta, tb);
}

// Several measures taken in turns (the first, the second, ..., the first
// again) after one warming run of each: the median of each, in their order.
// A bench sets the program's side against several forms of the best
// statements this way and takes the fastest form as the reference.
// `undo` (not timed) follows each run of a side.
inline std::vector<double> timeInTurns(int runs, const std::vector<std::function<void()>>& sides,
                                       const std::function<void()>& undo = {}) {
    std::vector<std::vector<double>> times(sides.size());
    for (const auto& side : sides) {
        side();
        if (undo) undo();
    }
    for (int i = 0; i < runs; ++i)
        for (size_t s = 0; s < sides.size(); ++s) {
            times[s].push_back(timeMs(sides[s]));
            if (undo) undo();
        }
    std::vector<double> medians;
    for (auto& t : times) medians.push_back(median(t));
    return medians;
}

// The least of the figures from `first` on (the fastest form of the best
// statements, beside the program's figure at 0).
inline double fastestFrom(const std::vector<double>& v, size_t first = 1) {
    double best = 0;
    for (size_t i = first; i < v.size(); ++i)
        if (best <= 0 || (v[i] > 0 && v[i] < best)) best = v[i];
    return best;
}

// What a timing program measured, checked and missed; its exit code says it.
struct Outcome {
    int verdicts = 0; // figures set against their targets
    int missed = 0; // figures over their targets
    int failedChecks = 0; // rows not read or written as the bare side did, or nothing measured
};

inline Outcome& outcome() {
    static Outcome o;
    return o;
}

// The quick run (NARDEX_BENCH_QUICK=1 in the environment): a small dossier
// and one run of each measure, so that the test run sees each bench read and
// write what it should; its times are printed, not judged.
inline bool quickMode() { return qEnvironmentVariableIntValue("NARDEX_BENCH_QUICK") == 1; }

// `n` in a normal run, a hundredth of it (at least `least`) in the quick run.
inline int sized(int n, int least = 1) { return quickMode() ? std::max(least, n / 100) : n; }

// A check of what was measured: on failure the line says "CHECK FAILED" and
// the program's exit code is no longer 0.
inline bool check(const QString& what, bool ok, const QString& detail = QString()) {
    if (!ok) {
        ++outcome().failedChecks;
        std::printf("  CHECK FAILED: %s%s%s\n", qPrintable(what), detail.isEmpty() ? "" : ": ", qPrintable(detail));
        std::fflush(stdout);
    }
    return ok;
}

// The program's side holds rows (`rows` > 0): a measure of nothing is no measure.
inline bool measuredRows(const QString& what, qint64 rows) {
    return check(what, rows > 0, QStringLiteral("0 rows, nothing was measured"));
}

// The program's side read or wrote as many rows as the bare side, and some.
inline bool sameCount(const QString& what, qint64 program, qint64 bare) {
    return measuredRows(what, program) &&
        check(what, program == bare, QStringLiteral("the program %1 rows, the bare side %2").arg(program).arg(bare));
}

// An order-independent fingerprint of rows: each row's values hashed
// together, the rows' hashes added, so that two reads of the same rows in
// another order agree and a changed value, a missing or an extra row do not.
class Fingerprint {
public:
    void addRow(const QVariantList& values) {
        quint64 h = 1469598103934665603ULL;
        for (const QVariant& v : values) {
            const QByteArray b = canonical(v);
            for (const char ch : b) h = (h ^ quint8(ch)) * 1099511628211ULL;
            h = (h ^ 0x1f) * 1099511628211ULL;
        }
        sum_ += h * 0x9E3779B97F4A7C15ULL + (h >> 29);
        ++rows_;
    }
    // Every field of the row the query stands on.
    void addRow(fb::Query& q) {
        QVariantList values;
        for (int i = 0; i < q.FieldCount(); ++i) values << q.FieldByIndex(i).AsVariant();
        addRow(values);
    }
    qint64 rows() const { return rows_; }
    quint64 value() const { return sum_ ^ quint64(rows_); }
    bool operator==(const Fingerprint& o) const { return rows_ == o.rows_ && sum_ == o.sum_; }

private:
    // Numbers compared as numbers (an integer 5 and a decimal 5.00 agree), the rest as text.
    static QByteArray canonical(const QVariant& v) {
        if (v.isNull()) return QByteArrayLiteral("<null>");
        // an amount read by fb::Query or held by a grid's model
        if (v.metaType() == QMetaType::fromType<Money>())
            return QByteArray::number(qRound64(v.value<Money>().toDouble() * 10000));
        bool ok = false;
        const double d = v.toDouble(&ok);
        if (ok && v.typeId() != QMetaType::QString) return QByteArray::number(qRound64(d * 10000));
        return v.toString().trimmed().toUtf8();
    }
    quint64 sum_ = 0;
    qint64 rows_ = 0;
};

// The same rows on both sides (their count, not zero, and their fingerprint).
inline bool sameRows(const QString& what, const Fingerprint& program, const Fingerprint& bare) {
    return sameCount(what, program.rows(), bare.rows()) &&
        check(what, program == bare,
              QStringLiteral("the rows differ (fingerprints %1 and %2)")
                  .arg(program.value(), 0, 16)
                  .arg(bare.value(), 0, 16));
}

// Every row of `sql` (with the parameters of `binds` it holds) into a fingerprint.
inline Fingerprint fingerprintOf(fb::Connection& c, const QString& sql, const std::vector<fb::Binding>& binds = {}) {
    fb::Query q(c, sql);
    for (const fb::Binding& b : binds)
        if (q.HasParam(b.name)) q.ParamByName(b.name).AsVariant(b.value.value());
    Fingerprint f;
    for (q.Open(); !q.Eof(); q.Next()) f.addRow(q);
    return f;
}

// Up to `limit` rows of `sql` (every row when 0) with the parameters of
// `binds`, every field fetched, into `rows` when given; the rows read.
inline int readFirstRows(fb::Connection& c, const QString& sql, const std::vector<fb::Binding>& binds = {},
                         int limit = 0, Fingerprint* rows = nullptr) {
    fb::Query q(c, sql);
    for (const fb::Binding& b : binds)
        if (q.HasParam(b.name)) q.ParamByName(b.name).AsVariant(b.value.value());
    int n = 0;
    for (q.Open(); !q.Eof() && (limit <= 0 || n < limit); q.Next(), ++n) {
        if (rows) {
            rows->addRow(q);
            continue;
        }
        for (int i = 0; i < q.FieldCount(); ++i) q.FieldByIndex(i).AsVariant();
    }
    q.Close();
    return n;
}

// The first `limit` rows (every row when 0) a grid's model holds, every
// column, added to `f`: what a list window shows.
inline void addModelRows(Fingerprint& f, const UQueryModel* m, int limit = 0) {
    for (int r = 0; r < m->rowCount() && (limit <= 0 || r < limit); ++r) {
        QVariantList row;
        for (int c = 0; c < m->columnCount(); ++c) row << m->cell(r, c);
        f.addRow(row);
    }
}

// The same into a fingerprint of their own.
inline Fingerprint modelFingerprint(const UQueryModel* m, int limit = 0) {
    Fingerprint f;
    addModelRows(f, m, limit);
    return f;
}

// The first field of the first row of `sql` as an integer (a COUNT), 0 when none.
inline qint64 countOf(fb::Connection& c, const QString& sql) {
    fb::Query q(c, sql);
    q.Open();
    return q.Eof() ? 0 : q.FieldByIndex(0).AsInteger();
}

// One line of figures: the value against its target, and "MISSED" when over,
// both judged as measured (unrounded). A figure of 0 (or less) was not
// measured: a failed check, not a verdict.
inline bool verdict(const char* what, double value, double target, const char* unit = "x") {
    if (!check(QString::fromUtf8(what), value > 0, QStringLiteral("%1%2, nothing was measured").arg(value).arg(unit)))
        return false;
    // The figures as measured, not as printed: a figure over its target by
    // less than the last decimal shown is over it (printed with more
    // decimals then, so that the line shows why).
    const bool ok = value <= target;
    ++outcome().verdicts;
    if (!ok) ++outcome().missed;
    char shown[64], limit[64];
    std::snprintf(shown, sizeof shown, "%.2f", value);
    std::snprintf(limit, sizeof limit, "%.2f", target);
    if (!ok && std::strcmp(shown, limit) == 0) {
        std::snprintf(shown, sizeof shown, "%.5f", value);
        std::snprintf(limit, sizeof limit, "%.5f", target);
    }
    std::printf("  %-58s %8s%s (target %s%s)%s\n", what, shown, unit, limit, unit, ok ? "" : "  MISSED");
    std::fflush(stdout);
    return ok;
}

// A window's time beyond its own measured work, against its bare statements:
// `whole` - `own` over `bare`. A part that measured nothing, or a window whose
// own work measured as much as the whole or more, is a failed check with its
// reason, never a clamped figure that would count as met.
inline bool verdictBeyond(const char* what, double whole, double own, double bare, double target) {
    const QString name = QString::fromUtf8(what);
    if (!check(name, bare > 0, QStringLiteral("the bare statements measured %1 ms").arg(bare))) return false;
    // A quick run's times are too short to be judged: there its parts may
    // measure in any order, and only a full run fails on them.
    if (quickMode() && whole - own <= 0) {
        std::printf("  %s: the window's own work %.2f ms, the whole %.2f ms (quick run: not judged)\n", what, own,
                    whole);
        ++outcome().verdicts;
        return true;
    }
    if (!check(name, whole - own > 0,
               QStringLiteral("the window's own work (%1 ms) measured as much as the whole (%2 ms) or more")
                   .arg(own, 0, 'f', 2)
                   .arg(whole, 0, 'f', 2)))
        return false;
    return verdict(what, (whole - own) / bare, target);
}

// The program's exit code: not 0 when a check failed, when nothing was set
// against a target, or (but in the quick run, whose times are not judged)
// when a verdict was MISSED or `ok` is false.
inline int exitCode(bool ok = true) {
    const Outcome& o = outcome();
    if (o.verdicts == 0) check(QStringLiteral("verdicts"), false, QStringLiteral("no figure was set against a target"));
    std::printf("%d verdicts, %d MISSED, %d failed checks%s\n", o.verdicts, o.missed, o.failedChecks,
                quickMode() ? " (quick run: times not judged)" : "");
    std::fflush(stdout);
    if (o.failedChecks > 0) return 2;
    if (quickMode()) return 0;
    return o.missed > 0 || !ok ? 1 : 0;
}

// The day offset (WC().WorkstationDayOffset) that makes the session's "today"
// the day of the dossier's last document of `table` (DFACT), as a shop sees
// its dossier at the end of the year it holds, with no document dated after
// today. A dossier spread over the calendar year of the day the program runs
// would otherwise hold documents dated after today, which no shop's dossier
// holds, and every list of the current period would read past them. With
// NARDEX_BENCH_CALENDAR_TODAY=1 in the environment, 0: today stays the
// calendar's day (the former measure).
inline int lastDayOffset(fb::Connection& c, const QString& table) {
    if (qEnvironmentVariableIntValue("NARDEX_BENCH_CALENDAR_TODAY") == 1) return 0;
    fb::Query q(c, QStringLiteral("SELECT MAX(DFACT) FROM ") + table);
    q.Open();
    const QDate last = q.Eof() || q.FieldByIndex(0).IsNull() ? QDate() : q.FieldByIndex(0).AsDate();
    q.Close();
    return last.isValid() ? int(QDate::currentDate().daysTo(last)) : 0;
}

// Forced writes of the database at `path` on or off. The program's dossiers
// have them on, and so every dossier a bench measures; a generator fills with
// them off, then sets them on. A bench may time forced writes off besides,
// labelled as such.
inline void setForcedWrites(const QString& path, bool on) {
    Firebird::ThrowStatusWrapper st(fb::Connection::master()->getStatus());
    try {
        Firebird::IXpbBuilder* dpb = fb::Connection::util()->getXpbBuilder(&st, Firebird::IXpbBuilder::DPB, nullptr, 0);
        dpb->insertString(&st, isc_dpb_user_name, WC().DbUser.toUtf8().constData());
        dpb->insertString(&st, isc_dpb_password, WC().DbPassword.toUtf8().constData());
        dpb->insertInt(&st, isc_dpb_force_write, on ? 1 : 0);
        Firebird::IAttachment* att = fb::Connection::master()->getDispatcher()->attachDatabase(
            &st, path.toUtf8().constData(), dpb->getBufferLength(&st), dpb->getBuffer(&st));
        att->detach(&st);
        dpb->dispose();
    } catch (const Firebird::FbException&) {
        std::printf("  (forced writes stay %s)\n", on ? "off" : "on");
    }
    st.dispose();
}

// Whether the database open on `c` has forced writes on.
inline bool forcedWritesOn(fb::Connection& c) {
    fb::Query q(c, QStringLiteral("SELECT MON$FORCED_WRITES FROM MON$DATABASE"));
    q.Open();
    const bool on = !q.Eof() && q.FieldByIndex(0).AsInteger() == 1;
    q.Close();
    return on;
}

// A check that the dossier open on `c` is written as the program writes its
// dossiers (forced writes on); prints it with the figures.
inline bool requireForcedWrites(fb::Connection& c, const QString& what = QStringLiteral("the dossier")) {
    const bool on = forcedWritesOn(c);
    if (on) std::printf("  %s: forced writes on\n", qPrintable(what));
    return check(what + QStringLiteral(": forced writes on, as the program's dossiers"), on);
}

// Runs `sql` for the document `id` (parameter ID_FACT) and reads every field
// of every row, as a grid shows them; returns the row count.
inline int readEveryField(fb::Connection& c, const QString& sql, qint64 id) {
    fb::Query q(c, sql);
    q.ParamByName(QStringLiteral("ID_FACT")).AsInteger(id);
    int rows = 0;
    for (q.Open(); !q.Eof(); q.Next()) {
        for (int i = 0; i < q.FieldCount(); ++i) q.FieldByIndex(i).AsVariant();
        ++rows;
    }
    return rows;
}

// A check that the dossier at `path` is on a disk: in memory (tmpfs, as
// /dev/shm, or ramfs) a flush never waits for a disk, and the forced writes
// the program's dossiers are timed with cost nothing there. The timings are
// then a shop's only on a disk: the full run fails its checks, the quick run
// (whose times are not judged) says so. Said once per program.
inline void requireDiskFolder(const QString& path) {
    static bool said = false;
    if (said) return;
    said = true;
    const QByteArray dir = QFile::encodeName(QFileInfo(path).absolutePath());
    struct statfs fs {};
    if (::statfs(dir.constData(), &fs) != 0) return;
    if (fs.f_type != TMPFS_MAGIC && fs.f_type != RAMFS_MAGIC) return;
    const QString why = QStringLiteral(
                            "%1 is in memory (tmpfs): forced writes never reach a disk there; "
                            "give TMPDIR a folder on a disk")
                            .arg(QString::fromLocal8Bit(dir));
    if (quickMode()) {
        std::printf("  note: %s\n", qPrintable(why));
        return;
    }
    check(QStringLiteral("the dossier's folder on a disk"), false, why);
}

// A new dossier database at `path` with the program's schema, open on `c`;
// forced writes on as the program's dossiers, or off (`forcedWrites` false)
// for a generator that fills it then sets them on (finishFill).
// The schema is written with forced writes off (its hundreds of statements
// each commit; the file's end state is the same), then they are set as asked.
inline void createBenchDossier(fb::Connection& c, const QString& path, bool forcedWrites = true) {
    requireDiskFolder(path);
    c.Create(path, WC().DbUser, WC().DbPassword, 4096, QStringLiteral("WIN1252"));
    c.Close();
    setForcedWrites(path, false);
    c.Open(path, WC().DbUser, WC().DbPassword);
    CreateDossierSchema(c);
    c.Close();
    setForcedWrites(path, forcedWrites);
    c.Open(path, WC().DbUser, WC().DbPassword);
}

// The dossier at `path`, open on `c`, filled: forced writes set on, open again.
inline void finishFill(fb::Connection& c, const QString& path) {
    if (c.InTransaction()) c.Commit();
    c.Close();
    setForcedWrites(path, true);
    c.Open(path, WC().DbUser, WC().DbPassword);
}

// What an editor writes after a change of lines, done bare: the header's
// totals of document `id`, then its payment row `rowId` deleted and written
// again (FVCR for a customer's document, FVFR for a supplier's).
inline void bareTotalsAndPaymentRow(TDM& dm, const QString& headerTable, qint64 id, const QString& rowId,
                                    bool supplier) {
    fb::Query u(dm.NARDEX,
                QStringLiteral("UPDATE ") + headerTable +
                    QStringLiteral(" SET MTHT=:MTHT, MTTVA=:MTTVA, MTTMB=:MTTMB, "
                                   "MTREMISE=:MTREMISE, MT_TH=:MT_TH WHERE ID_FACT=:ID_FACT"));
    u.Bind({{"MTHT", Money(1)},
            {"MTTVA", Money(1)},
            {"MTTMB", Money(1)},
            {"MTREMISE", Money(1)},
            {"MT_TH", Money(0)},
            {"ID_FACT", id}});
    u.ExecSQL();
    const QString rows = supplier ? QStringLiteral("FVFR") : QStringLiteral("FVCR");
    const QString key = supplier ? QStringLiteral("VFR") : QStringLiteral("VCR");
    const QString party = supplier ? QStringLiteral("ID_FOUR") : QStringLiteral("ID_CLIENT");
    fb::Query del(dm.NARDEX, QStringLiteral("DELETE FROM ") + rows + QStringLiteral(" WHERE ID=:ID"));
    del.ParamByName(QStringLiteral("ID")).AsString(rowId);
    del.ExecSQL();
    fb::Query ins(dm.NARDEX,
                  QStringLiteral("INSERT INTO %1 (ID_%2, %3, ID, DATE_%2, TIME_%2, LIBELLE, MONTANT, CHQ, "
                                 "USERID, DATEM) VALUES (:ID_ROW, 1, :ID, :D, :T, 'Pmt', 10, 0, "
                                 "'MANAGER', :D)")
                      .arg(rows, key, party));
    ins.Bind({{"ID_ROW", dm.GenId(QStringLiteral("GEN_ID_") + key)},
              {"ID", rowId},
              {"D", QDate(2026, 12, 11)},
              {"T", QTime(10, 0)}});
    ins.ExecSQL();
}

// The session of the timings: the manager, supervisor, in the 2026 exercise.
inline void managerSession() {
    WorkingContext& wc = WC();
    wc.ExerciseYear = 2026;
    wc.CurrentUserName = QStringLiteral("MANAGER");
    wc.CurrentUserId = 1;
    wc.IsSupervisor = true;
}

// The documents 1 to `count`.
inline QList<int> firstIds(int count) {
    QList<int> ids;
    for (int i = 1; i <= count; ++i) ids << i;
    return ids;
}

// An import command run unattended: its document picker chooses `ids`, the
// question "Voulez-vous séparer ..." is answered by `separate` as it stands at
// the question, "Etes-vous sûr ..." and "... Voulez-vous l'importer de
// nouveau ?" by yes; any other message is printed and
// acknowledged.
inline void answerImportCommand(const QList<int>& ids, const bool& separate) {
    SetModalResponder([ids](QDialog*) {
        PickedDocIds = ids;
        return int(QDialog::Accepted);
    });
    const bool* sep = &separate;
    SetMsgBoxResponder([sep](const MsgBoxCall& call) {
        if (call.text.startsWith(QStringLiteral("Voulez-vous séparer"))) return int(*sep ? mrYes : mrNo);
        if (call.text.startsWith(QStringLiteral("Etes-vous sûr"))) return int(mrYes);
        // A note imported before, imported again: the user who runs the import wants it done
        // (Ok would act as No and import nothing).
        if (call.text.contains(QStringLiteral("Voulez-vous l'importer de nouveau"))) return int(mrYes);
        std::printf("  message: %s\n", qPrintable(call.text));
        return int(mrOk);
    });
}

} // namespace bench
