#include "fb/Background.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFile>
#include <algorithm>
#include <atomic>
#include <exception>
#include <sys/stat.h>
#include <vector>
#include "fb/Query.h"

namespace fb {

namespace {
std::atomic<int> g_pending{0};

// What a connection was opened for: the database and its user, a digest of
// the password (not the password itself), and for a database file of this
// machine the file itself (a file put in its place, by a restore or a copy,
// is another database under the same name).
struct Target {
    QString database, user;
    QByteArray secret;
    bool local = false;
    dev_t device = 0;
    ino_t inode = 0;

    static Target of(const QString& database, const QString& user, const QString& password) {
        Target t{database, user,
                 QCryptographicHash::hash(user.toUtf8() + '\0' + password.toUtf8(), QCryptographicHash::Sha256)};
        struct stat st {};
        if (::stat(QFile::encodeName(database).constData(), &st) == 0 && S_ISREG(st.st_mode)) {
            t.local = true;
            t.device = st.st_dev;
            t.inode = st.st_ino;
        }
        return t;
    }
    bool sameDatabase(const Target& o) const {
        return database == o.database && local == o.local && device == o.device && inode == o.inode;
    }
    bool sameAs(const Target& o) const { return sameDatabase(o) && user == o.user && secret == o.secret; }
};

// Settings a job may have changed, put back before the next worker has the
// connection. A reading transaction kept across jobs stays open for the next
// worker that keeps one (starting a transaction writes to the database's
// header, each time on the disk with forced writes on); any other ends.
void resetForNextWorker(Connection& c, bool reading) {
    if (c.InTransaction() && !reading) c.Commit();
    c.SetReadSnapshot(false);
    c.SetReadCommittedOnly(reading);
    c.SetLockTimeout(10);
}

// The connections the ended workers left, kept open for the next ones.
class Pool {
public:
    static Pool& get() {
        static Pool p;
        return p;
    }
    ~Pool() { releaseIdle(); }

    // A kept connection opened for `t`, or none. Those of another database go.
    // Set up for a worker that keeps a reading transaction (`reading`) or not.
    std::unique_ptr<Connection> take(const Target& t, int& generation, bool reading) {
        std::vector<std::unique_ptr<Connection>> closed;
        std::unique_ptr<Connection> found;
        bool foundReading = false;
        {
            std::lock_guard<std::mutex> hold(m_lock);
            generation = m_generation;
            for (auto it = m_idle.end(); it != m_idle.begin();) {
                --it;
                if (!found && it->target.sameAs(t)) {
                    found = std::move(it->conn);
                    foundReading = it->reading;
                    it = m_idle.erase(it);
                } else if (!it->target.sameDatabase(t)) {
                    closed.push_back(std::move(it->conn));
                    it = m_idle.erase(it);
                }
            }
        }
        if (found && foundReading != reading) {
            try {
                resetForNextWorker(*found, false);
                found->SetReadCommittedOnly(reading);
            } catch (...) {
                found.reset(); // the worker connects itself
            }
        }
        return found; // `closed` detaches outside the lock
    }

    // `c`, opened for `t` at `generation`, kept for the next worker; closed
    // instead when the idle ones were released since it was opened.
    void give(const Target& t, int generation, std::unique_ptr<Connection> c, bool reading) {
        if (!c || !c->IsOpen()) return;
        try {
            resetForNextWorker(*c, reading);
        } catch (...) {
            return; // not kept
        }
        std::vector<std::unique_ptr<Connection>> closed;
        {
            std::lock_guard<std::mutex> hold(m_lock);
            if (generation != m_generation || !anchored(t)) {
                closed.push_back(std::move(c));
            } else {
                for (auto it = m_idle.begin(); it != m_idle.end();)
                    if (!it->target.sameDatabase(t)) {
                        closed.push_back(std::move(it->conn));
                        it = m_idle.erase(it);
                    } else {
                        ++it;
                    }
                m_idle.push_back({t, std::move(c), reading});
                while (m_idle.size() > kKept) {
                    closed.push_back(std::move(m_idle.front().conn));
                    m_idle.erase(m_idle.begin());
                }
            }
        }
    }

    void warm(const QString& database, const QString& user, const QString& password) {
        std::lock_guard<std::mutex> warming(m_warmLock);
        if (m_warming.joinable()) m_warming.join();
        const Target t = Target::of(database, user, password);
        int generation = 0;
        {
            std::lock_guard<std::mutex> hold(m_lock);
            for (const Kept& k : m_idle)
                if (k.target.sameAs(t)) return; // one is there already
            generation = m_generation;
        }
        m_warming = std::thread([this, t, generation, database, user, password] {
            auto c = std::make_unique<Connection>();
            try {
                c->Open(database, user, password);
                // The engine reads its own descriptions at an attachment's
                // first statement: done here rather than at a window's, in
                // the reading transaction a list's worker keeps.
                c->SetReadCommittedOnly(true);
                Query q(*c, QStringLiteral("SELECT 1 FROM RDB$DATABASE"));
                q.Open();
                q.Close();
            } catch (...) {
                return; // the first worker connects itself
            }
            give(t, generation, std::move(c), true);
        });
    }

    void keepWhileOpen(Connection& session) {
        if (!session.IsOpen()) return;
        registerRelease();
        const Target t = Target::of(session.Database(), QString(), QString());
        bool hook = false;
        {
            std::lock_guard<std::mutex> hold(m_lock);
            for (const Anchor& a : m_anchors)
                if (a.session == &session && a.target.sameDatabase(t)) return;
            hook = std::find(m_hooked.begin(), m_hooked.end(), &session) == m_hooked.end();
            if (hook) m_hooked.push_back(&session);
            m_anchors.push_back({t, &session});
        }
        Connection* c = &session;
        if (hook)
            session.addHook([this, c](Connection::HookEvent e) {
                if (e != Connection::HookEvent::TransactionEnd) dropAnchor(c, e == Connection::HookEvent::Destroyed);
            });
    }

    // `session` detached (or went away): the kept connections of its database
    // are closed, those in use are not kept.
    void dropAnchor(Connection* session, bool destroyed) {
        // A connection still being opened at the session's start is kept or
        // closed below, not left attached past the session: the engine would
        // hand the file it still holds to the next session opening that path
        // (a restored or replaced dossier).
        {
            std::lock_guard<std::mutex> warming(m_warmLock);
            if (m_warming.joinable()) m_warming.join();
        }
        std::vector<Kept> closed;
        {
            std::lock_guard<std::mutex> hold(m_lock);
            if (destroyed) m_hooked.erase(std::remove(m_hooked.begin(), m_hooked.end(), session), m_hooked.end());
            std::vector<Target> dropped;
            for (auto it = m_anchors.begin(); it != m_anchors.end();)
                if (it->session == session) {
                    dropped.push_back(it->target);
                    it = m_anchors.erase(it);
                } else {
                    ++it;
                }
            if (dropped.empty()) return;
            ++m_generation;
            for (auto it = m_idle.begin(); it != m_idle.end();) {
                const bool gone = std::any_of(dropped.begin(), dropped.end(),
                                              [&](const Target& d) { return d.sameDatabase(it->target); });
                if (gone) {
                    closed.push_back(std::move(*it));
                    it = m_idle.erase(it);
                } else {
                    ++it;
                }
            }
        }
    }

    int releaseIdle() {
        {
            std::lock_guard<std::mutex> warming(m_warmLock);
            if (m_warming.joinable()) m_warming.join();
        }
        std::vector<Kept> closed;
        {
            std::lock_guard<std::mutex> hold(m_lock);
            ++m_generation;
            closed.swap(m_idle);
        }
        return int(closed.size());
    }

    int idle() {
        std::lock_guard<std::mutex> hold(m_lock);
        return int(m_idle.size());
    }

private:
    // Two windows open together leave two.
    static constexpr size_t kKept = 2;
    struct Kept {
        Target target;
        std::unique_ptr<Connection> conn;
        bool reading = false; // its transaction, when one is open, only reads
    };
    // The kept connections are closed with the application, while the
    // engine is still there to hear of it.
    static void registerRelease() {
        static std::once_flag once;
        std::call_once(once, [] {
            if (QCoreApplication::instance()) qAddPostRoutine([] { Pool::get().releaseIdle(); });
        });
    }

    struct Anchor {
        Target target; // its database
        Connection* session;
    };
    bool anchored(const Target& t) const {
        return std::any_of(m_anchors.begin(), m_anchors.end(),
                           [&](const Anchor& a) { return a.target.sameDatabase(t); });
    }

    std::mutex m_lock; // guards m_idle, m_generation, m_anchors and m_hooked
    std::vector<Kept> m_idle; // the newest last
    std::vector<Anchor> m_anchors; // the sessions' connections, while attached
    std::vector<Connection*> m_hooked; // the sessions' connections that tell the pool of their detach
    int m_generation = 0; // raised by each release of the idle ones
    std::mutex m_warmLock; // guards m_warming
    std::thread m_warming;
};

} // namespace

struct BackgroundWork::Held {
    Target target;
    int generation = 0;
    bool spoiled = false; // a job failed on it: not kept
    std::unique_ptr<Connection> conn;
};

void BackgroundWork::KeepWhileOpen(Connection& session) { Pool::get().keepWhileOpen(session); }

void BackgroundWork::Warm(const QString& database, const QString& user, const QString& password) {
    Pool::get().warm(database, user, password);
}

int BackgroundWork::ReleaseIdle() { return Pool::get().releaseIdle(); }

int BackgroundWork::Idle() { return Pool::get().idle(); }

BackgroundWork::BackgroundWork(QObject* receiver) : m_receiver(receiver) {}

BackgroundWork::~BackgroundWork() {
    m_alive->alive = false;
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_ending = true;
    }
    if (m_thread.joinable()) m_thread.join(); // a job running ends first
    if (m_undelivered) --g_pending;
    if (m_next) --g_pending;
    if (m_soon) --g_pending;
    // The connection is kept for the next worker (a transaction kept across
    // jobs ends with the worker), or closed.
    if (m_conn && !m_conn->spoiled)
        Pool::get().give(m_conn->target, m_conn->generation, std::move(m_conn->conn), m_keepTransaction);
}

int BackgroundWork::Pending() { return g_pending.load(); }

bool BackgroundWork::busy() const { return m_running || m_next || m_soon; }

void BackgroundWork::start(const QString& database, const QString& user, const QString& password, Job job, Done done) {
    Request r{database, user, password, std::move(job), std::move(done)};
    if (!m_running && m_next) { // asked from a job's end: this request is the newer
        m_next.reset();
        --g_pending;
    }
    if (m_running) {
        if (!m_next) ++g_pending;
        m_next = std::make_unique<Request>(std::move(r));
        return;
    }
    ++g_pending;
    run(std::move(r));
}

void BackgroundWork::startSoon(const QString& database, const QString& user, const QString& password, Job job,
                               Done done) {
    const bool queued = bool(m_soon);
    if (!queued) ++g_pending;
    m_soon = std::make_unique<Request>(Request{database, user, password, std::move(job), std::move(done)});
    if (queued) return; // the call already on its way starts the newest request
    QMetaObject::invokeMethod(
        m_receiver,
        [this, alive = m_alive] {
            if (!alive->alive || !m_soon) return;
            std::unique_ptr<Request> r = std::move(m_soon);
            --g_pending;
            start(r->database, r->user, r->password, std::move(r->job), std::move(r->done));
        },
        Qt::QueuedConnection);
}

void BackgroundWork::run(Request r) {
    m_running = true;
    m_undelivered = true;
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_handed = std::make_unique<Request>(std::move(r));
    }
    // The previous job's thread has handed its end over: it is returning.
    if (m_thread.joinable()) m_thread.join();
    m_thread = std::thread([this] { serve(); });
}

void BackgroundWork::serve() {
    std::unique_ptr<Request> r;
    {
        std::lock_guard<std::mutex> hold(m_lock);
        if (m_ending) return; // a job handed over meanwhile is dropped with the worker
        r = std::move(m_handed);
    }
    QVariant result;
    QString error;
    try {
        Connection& c = connectionFor(*r);
        result = r->job(c);
        if (c.InTransaction() && !m_keepTransaction) c.Commit();
    } catch (const std::exception& e) {
        error = QString::fromUtf8(e.what());
    } catch (...) {
        error = QStringLiteral("?");
    }
    if (!error.isEmpty() && m_conn) {
        m_conn->spoiled = true;
        try {
            if (m_conn->conn->IsOpen() && m_conn->conn->InTransaction()) m_conn->conn->Rollback();
        } catch (...) {}
    }
    QMetaObject::invokeMethod(
        m_receiver,
        [this, alive = m_alive, r = std::shared_ptr<Request>(std::move(r)), result, error] {
            if (alive->alive) finished(*r, result, error);
        },
        Qt::QueuedConnection);
}

Connection& BackgroundWork::connectionFor(const Request& r) {
    const Target t = Target::of(r.database, r.user, r.password);
    if (m_conn && m_conn->conn && m_conn->conn->IsOpen() && m_conn->target.sameAs(t)) return *m_conn->conn;
    if (m_conn && !m_conn->spoiled)
        Pool::get().give(m_conn->target, m_conn->generation, std::move(m_conn->conn), m_keepTransaction);
    auto held = std::make_unique<Held>();
    held->target = t;
    held->conn = Pool::get().take(t, held->generation, m_keepTransaction);
    if (!held->conn) {
        held->conn = std::make_unique<Connection>();
        held->conn->Open(r.database, r.user, r.password);
        held->conn->SetReadCommittedOnly(m_keepTransaction);
    }
    m_conn = std::move(held);
    return *m_conn->conn;
}

void BackgroundWork::finished(const Request& r, const QVariant& result, const QString& error) {
    m_running = false;
    m_undelivered = false;
    --g_pending;
    // The window may start another job from its end: the next one waiting
    // goes first only when it asked nothing new.
    if (r.done) r.done(result, error);
    if (m_next && !m_running) {
        std::unique_ptr<Request> next = std::move(m_next);
        run(std::move(*next));
    }
}

} // namespace fb
