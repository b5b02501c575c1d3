#pragma once
// The carry-over of a closed year's final figures into the next year's
// database: customer and supplier balances with their packaging (and the
// customers' loyalty points and the till's balance), the final stock as the
// next year's opening stock, and the balances of loans and borrowings.
//
// The closed year is read through a connection of its own in one snapshot
// transaction per step, by grouped statements that give the money services'
// figures (money/Figures.h) party by party and article by article. Each step
// is one transaction on the next year, its deletions included: it commits
// only when it ran to its end; a stop or an error rolls it back, so the next
// year stays as it was, and a step run again gives one run's content. A local
// next year (the embedded engine's) is written with forced writes off from the
// closing's first step to its end (ClosingWrites), the file synced after each
// step's commit, then set back to forced writes.
#include <QDate>
#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>
#include "platform/Money.h"

class ClosingRecords;

namespace fb {
class Connection;
}

enum class StockValuation { LastPrice = 0, CardPrice = 1, AverageCost = 2 };

// The next year's forced writes for the time of a closing. Written with them
// on, each page the engine puts out of its cache waits for the disk, and goes
// again at each rewrite; so the first step that writes sets them off, each
// step's commit is synced as a whole, and the end of the closing sets them on
// again and syncs the file, whatever the steps' outcomes. The engine changes them only safely with no attachment
// open: the next year's connection is closed and opened again around each
// change, and nothing is changed while another attachment works in the year
// or through a server. A program killed meanwhile leaves its writes with the
// system and its mark beside the file: the next opening of the year sets
// forced writes on again and syncs it (YearClosing::OpenNextYear, or the year
// opened to work in).
class ClosingWrites {
public:
    explicit ClosingWrites(fb::Connection& next) : m_next(next) {}
    ~ClosingWrites(); // End, its failure left to the mark
    ClosingWrites(const ClosingWrites&) = delete;
    ClosingWrites& operator=(const ClosingWrites&) = delete;

    // Before a step writes: forced writes off, unless they are already (by
    // this closing or by the year's own setting) or cannot be changed now.
    void Lower();
    // Forced writes on again and the file synced, its mark removed, when
    // Lower set them off; the connection is opened again when it was open and
    // `reopen` says so. Throws fb::Error when the file cannot be made durable
    // (the mark then stays for the next opening).
    void End(bool reopen = true);
    // After a step's commit: what the engine handed the system is put on the
    // disk, so that a step the window marks done survives a power cut while
    // the closing goes on. Throws fb::Error when the file cannot be synced.
    void Sync();
    bool Lowered() const { return !m_file.isEmpty(); }
    // While held (steps running side by side, each on its own attachment),
    // Lower changes nothing: the run lowered them once, before its
    // attachments opened, on this connection alone.
    void Hold(bool on) { m_held = on; }
    // Why Lower left forced writes on (another attachment working in the
    // year, the engine's refusal), for the user, who will wait longer; empty
    // when they are off or were never to be lowered. Lower writes it in the
    // program's log as well.
    QString SlowerNote() const;

private:
    void keptOn(const QString& file, const QString& reason);
    fb::Connection& m_next;
    QString m_file; // the local file whose forced writes are off, while they are
    QString m_keptOnReason; // the last reason Lower left them on
    std::atomic<bool> m_held{false};
};

class YearClosing {
public:
    // Told while the step reads the closed year (its reading statements done,
    // of all, at least every tenth of a second: the reads run in a thread of
    // their own), then after each row it writes (done, total); answers true to
    // stop.
    using Progress = std::function<bool(int done, int total)>;
    enum class Outcome { Done, Stopped };

    // `closedYear` reads the closed year (set to read snapshots here), `nextYear`
    // is written; `year` is the closed year. The closing ends with the object
    // (or Finish): its forced writes are its own.
    YearClosing(fb::Connection& closedYear, fb::Connection& nextYear, int year);
    // A closing of several objects (the window's, one per step): `writes`
    // outlives them and ends the closing itself.
    YearClosing(fb::Connection& closedYear, fb::Connection& nextYear, int year, ClosingWrites& writes);
    ~YearClosing();
    YearClosing(const YearClosing&) = delete;
    YearClosing& operator=(const YearClosing&) = delete;
    // Ends the closing: the next year's forced writes on again and its file
    // synced (ClosingWrites::End). Throws fb::Error when it cannot be made
    // durable.
    void Finish();

    // Opens the next year for the closing; a local next year left with forced
    // writes off by a step cut off gets them on again, its file synced. The
    // engine sizes a database's page cache from its header or its
    // configuration, not from what an attachment asks, so the cache is the
    // database's own here.
    static void OpenNextYear(fb::Connection& next, const QString& database, const QString& user,
                             const QString& password);

    Outcome CarryClients(const Progress& progress = {});
    Outcome CarrySuppliers(const Progress& progress = {});
    Outcome CarryStock(StockValuation valuation, const Progress& progress = {});
    Outcome CarryLoans(const Progress& progress = {});
    // Adds the closed year's loyalty points (whole) to the next year's once more.
    Outcome AddOldPoints(const Progress& progress = {});
    // Matches every record the steps carry figures for with the next year's
    // (ClosingRecords), adding the missing ones: run before steps that run
    // side by side, so that two of them never add the same record.
    Outcome MatchRecords(const Progress& progress = {});
    // What the two years hold differently of what the closing does not carry
    // (articles' prices and barcodes, users' blocks and passwords, the
    // dossier's settings): changed in either year since the next one was
    // made. One French line per kind, with a few names; empty when alike.
    QStringList Differences();
    // What the steps that ran to their end added to the next year or carried
    // under another id, one French line each.
    const QStringList& Notes() const { return m_notes; }
    // How many times a step reads the closed year again when something was
    // saved there while it ran, before it gives up.
    static constexpr int kReadings = 3;

    // The next year's opening-stock triggers that are missing, inactive or
    // older than the closing's way of writing the opening stock (the stock
    // step refuses to run while any is).
    QStringList MissingStockTriggers();

    // ---------- the figures, as the steps read them ----------
    struct Packaging {
        qint64 party, packaging, quantity;
    };
    struct StockRow {
        qint64 article, depot;
        Money quantity, price;
        QDate expiry; // the batch's expiry date; invalid: none
    };
    struct LoanRow {
        qint64 party;
        int side, type;
        Money amount;
    };
    // Balances at the end of the closed year, by party id (parties of the
    // party table only).
    std::map<qint64, Money> Balances(bool customers);
    // Loyalty points at the end of the closed year, by customer id.
    std::map<qint64, Money> LoyaltyPointsByClient();
    // Non-zero packaging balances of the side's parties, for each packaging of FEMB.
    std::vector<Packaging> PackagingBalances(bool customers);
    Money TillBalance();
    std::vector<StockRow> FinalStock(StockValuation valuation);
    std::vector<LoanRow> LoanBalances();

    QDate YearEnd() const { return QDate(m_year, 12, 31); }

private:
    // Runs one step: its figures read in a fresh snapshot, then its writes in
    // one transaction on the next year, committed only when `write` returns
    // Done; anything else rolls it back.
    Outcome step(const std::function<Outcome()>& write);
    // In the next year's transaction: the opening-stock rows move no stock by
    // their triggers; the closing moves the articles' and depots' itself.
    void setWholeOpeningStock();
    // Runs `read` (figures of the closed year, on its attachment alone) in a
    // thread of its own while this thread tells `progress` (m_readDone of
    // `statements`); true when asked to stop.
    bool readFigures(const Progress& progress, int statements, const std::function<void()>& read);
    Outcome carryParties(bool customers, const Progress& progress);
    ClosingRecords& records();
    fb::Connection& m_src;
    fb::Connection& m_dst;
    int m_year;
    std::unique_ptr<ClosingWrites> m_ownWrites;
    ClosingWrites& m_writes;
    std::atomic<int> m_readDone{0};
    std::unique_ptr<ClosingRecords> m_records; // the step's, while it runs
    QStringList m_notes;
};

// The steps that write different tables of the next year (customers,
// suppliers, stock, loans), run at the same time as far as the machine has
// cores to spare: each in a thread of its own, on attachments of its own to
// the closed year and to the next year (the embedded engine serves several
// attachments in one process), each one transaction on the next year as when
// it runs alone. A step that fails stops the others: those that have not
// committed yet roll back, those not started yet do not start. The next
// year's forced writes are lowered once before the attachments open (on the
// closing's own connection, alone then) and stay as they are meanwhile.
//
// Steps side by side gain only on cores nobody else uses: on a machine whose
// cores are busy, the engine's attachments in one process wait on each other
// (a step whose thread the system set aside holds what the others need), and
// the steps together took longer than one after the other. So each run
// counts the cores idle at its start and runs that many steps at once, less
// one core for the window and the engine's own threads, at least one: one
// after the other on a busy machine or on one of one or two cores.
class SideBySideClosing {
public:
    using Step = std::function<YearClosing::Outcome(YearClosing&, const YearClosing::Progress&)>;
    // Told from a step's own thread: its start (0, 0), its reads, then its
    // rows (done, total).
    using Told = std::function<void(int step, int done, int total)>;
    struct Result {
        YearClosing::Outcome outcome = YearClosing::Outcome::Stopped;
        QString error; // empty unless the step failed
        QStringList notes; // what it added to the next year or carried under another id
        bool Failed() const { return !error.isEmpty(); }
    };

    // `writes` belongs to the closing's connection to the next year, which
    // stays open and idle while the steps run.
    SideBySideClosing(const QString& closedDatabase, const QString& nextDatabase, int year, ClosingWrites& writes);
    // Runs every step and returns once each has ended, the results in the
    // steps' order. Blocks the calling thread. The steps start in their
    // order, StepsAtOnce of them at a time (each one as another ends).
    std::vector<Result> Run(const std::vector<Step>& steps, const Told& told = {});
    // Runs every step as Run does, on a thread of its own, while the calling
    // thread (a window's) goes on with its events, `watch` called there every
    // 30 ms (not again while it runs) until the steps have ended; what the
    // steps told through the calling thread's event queue is delivered before
    // it returns. A failure of the run itself passes on once it has ended.
    std::vector<Result> RunBeside(const std::vector<Step>& steps, const Told& told, const std::function<void()>& watch);
    // What the last Run added to the next year or carried under another id.
    const QStringList& Notes() const { return m_notes; }
    // How many of `steps` steps run at once with `idleCores` cores idle: a
    // core a step, one kept for the rest of the process; at least one, at
    // most every step.
    static int StepsAtOnce(int steps, double idleCores);
    // The cores this process may run on that were idle over the last tenth
    // of a second (the system's counts of each core's time); every core it
    // may run on when the system does not tell.
    static double IdleCores();
    // Replaces IdleCores while set (tests that need the steps at the same
    // time whatever the machine does meanwhile).
    static std::function<double()> IdleCoresProbe;
    // How many steps the last Run ran at once (0 before the first).
    int Width() const { return m_width; }
    // Asks every step to stop (from any thread); each rolls back what it has
    // not committed at its next row or reading statement.
    void Stop() { m_stop = true; }
    bool Stopping() const { return m_stop; }

private:
    QString m_closed, m_next, m_user, m_password;
    int m_year;
    ClosingWrites& m_writes;
    std::atomic<bool> m_stop{false};
    int m_width = 0;
    QStringList m_notes;
};
