#pragma once
// Small helpers of the timing programs: medians of repeated runs, a dossier
// database without forced writes (filled quicker), and the writes of the
// editors' after-change sequence done bare.
#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QString>
#include <algorithm>
#include <cstdio>
#include <firebird/Interface.h>
#include <functional>
#include <ibase.h>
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
inline int runsArg(int argc, char** argv, int fallback) {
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
// each, so that a change of the machine's load falls on both sides alike.
struct PairTimes {
    double a = 0, b = 0;
    double ratio() const { return b > 0 ? a / b : 0; }
};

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
    return {median(ta), median(tb)};
}

// One line of figures: the value against its target, and "MISSED" when over.
inline bool verdict(const char* what, double value, double target, const char* unit = "x") {
    const bool ok = value <= target;
    std::printf("  %-58s %8.2f%s (target %.2f%s)%s\n", what, value, unit, target, unit, ok ? "" : "  MISSED");
    return ok;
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

// Forced writes of the database at `path` on or off (the program's dossiers
// have them on; a database the benchmark fills has them off).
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

// The benchmark's database writes without waiting for the disk at every page
// (forced writes off): filled quicker, and the measures compare statements,
// not fsync.
inline void forcedWritesOff(const QString& path) { setForcedWrites(path, false); }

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

// A new dossier database at `path` with the program's schema, forced writes
// off, open on `c`.
inline void createQuickDossier(fb::Connection& c, const QString& path) {
    c.Create(path, WC().DbUser, WC().DbPassword, 4096, QStringLiteral("WIN1252"));
    CreateDossierSchema(c);
    c.Close();
    forcedWritesOff(path);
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
// the question, "Etes-vous sûr ..." by yes; any other message is printed and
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
        std::printf("  message: %s\n", qPrintable(call.text));
        return int(mrOk);
    });
}

} // namespace bench
