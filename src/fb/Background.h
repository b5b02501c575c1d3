#pragma once
// Reads that take a noticeable moment (a year of documents added up, a
// catalogue scanned for a word) run on a connection of their own, in a thread
// of their own, so that a window's thread never waits for them.
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <QObject>
#include <QString>
#include <QVariant>
#include "fb/Connection.h"

namespace fb {

class BackgroundWork {
public:
    // Runs in the worker's thread on the worker's connection; what it returns
    // is handed to `Done`. Whatever it leaves open is committed after it.
    using Job = std::function<QVariant(Connection&)>;
    // Runs in the receiver's thread: the job's result, or the engine's message.
    using Done = std::function<void(const QVariant& result, const QString& error)>;

    // `receiver` owns the worker (or outlives it): its thread gets the ends.
    explicit BackgroundWork(QObject* receiver);
    // Jobs that only read and come often (a search per keystroke): the
    // worker's transaction (read committed: each job sees what is committed
    // when it runs) is kept from one job to the next instead of being started
    // and committed for each, which on a dossier with forced writes writes
    // pages to the disk before the job's end is handed over. It ends on a
    // job's error; at the worker's end it stays open on the kept connection
    // for the next worker that keeps one. Set before the first start. The
    // jobs then only read (the kept transaction is a reading one).
    void keepTransaction(bool on) { m_keepTransaction = on; }
    // A job still running ends first; its end is no longer handed over.
    ~BackgroundWork();
    BackgroundWork(const BackgroundWork&) = delete;
    BackgroundWork& operator=(const BackgroundWork&) = delete;

    // One job runs at a time: a job started while another runs waits for it,
    // and a later start replaces a job still waiting (only the newest request
    // matters to a window).
    void start(const QString& database, const QString& user, const QString& password, Job job, Done done);
    // Like start(), once the receiver's thread has handled what already waits
    // for it (a list paints its first screen before a sum competes with it).
    // The job counts as pending from now on; a newer request asked meanwhile
    // replaces it.
    void startSoon(const QString& database, const QString& user, const QString& password, Job job, Done done);
    // A job runs or waits.
    bool busy() const;

    // Jobs of every worker whose end has not been handed over yet (tests wait
    // for none before reading what a window shows).
    static int Pending();

    // A worker's connection outlives it: when the worker ends, its connection
    // is kept open for the next worker of the same database and user, which
    // then neither attaches nor reads again the tables' descriptions the
    // engine keeps per attachment (a list opened again shows its figures at
    // once). A few are kept, those of one database at a time, and only while
    // the session's own connection to that database stays attached; a
    // connection that met an error is not kept.
    //
    // The workers' connections to the database `session` is attached to are
    // kept while `session` stays attached to it. When it detaches, those kept
    // are closed and those in use are closed at their workers' end: the
    // engine gives a new attachment to a file name the database it already
    // holds open under that name, so a file put in its place afterwards (a
    // restore, a copy) would otherwise be read as the old one.
    static void KeepWhileOpen(Connection& session);
    // One connection opened now, off the caller's thread, for the first worker
    // of `database` (at the start of a session, after KeepWhileOpen).
    static void Warm(const QString& database, const QString& user, const QString& password);
    // Closes every kept connection no worker uses; a connection in use when
    // this is called is closed by its worker's end instead of being kept.
    // Whatever counts the other attachments to a database (a restore that
    // wants it to itself) calls it first: the program's idle connections are
    // no other user. Returns how many it closed.
    static int ReleaseIdle();
    // Kept connections no worker uses (tests).
    static int Idle();

private:
    struct Request {
        QString database, user, password;
        Job job;
        Done done;
    };
    struct Alive {
        bool alive = true;
    };
    void run(Request r);
    void serve(); // the job's thread: runs the job handed to it, unless the worker ends first
    // The worker's thread: a connection to the request's database as its user,
    // the one held when it is, else a kept one, else a new one.
    Connection& connectionFor(const Request& r);
    void finished(const Request& r, const QVariant& result, const QString& error);

    struct Held; // the connection held and what it was opened for
    QObject* m_receiver;
    std::unique_ptr<Held> m_conn; // used by the running job alone
    // A thread of its own for each job. A thread kept asleep between jobs is
    // woken by the system on the core it last ran on, which, on a machine
    // whose cores are all busy, it then shares (a catalogue scan took twice
    // its CPU time there); a new thread is started on the least loaded core.
    // Starting one costs a few tens of microseconds, nothing beside a job.
    std::thread m_thread;
    std::mutex m_lock; // guards m_handed and m_ending between the two threads
    std::unique_ptr<Request> m_handed; // the job the thread is to run next
    bool m_ending = false;
    bool m_keepTransaction = false;
    bool m_running = false; // receiver's thread only
    bool m_undelivered = false; // a job ran whose end has not been handed over
    std::unique_ptr<Request> m_next;
    std::unique_ptr<Request> m_soon; // asked through startSoon, not started yet
    std::shared_ptr<Alive> m_alive = std::make_shared<Alive>();
};

} // namespace fb
