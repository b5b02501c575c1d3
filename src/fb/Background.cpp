#include "fb/Background.h"

#include <atomic>
#include <exception>

namespace fb {

namespace {
std::atomic<int> g_pending{0};
}

BackgroundWork::BackgroundWork(QObject* receiver) : m_receiver(receiver) {}

BackgroundWork::~BackgroundWork() {
    m_alive->alive = false;
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_ending = true;
    }
    m_wake.notify_one();
    if (m_thread.joinable()) m_thread.join(); // a job running ends first
    if (m_undelivered) --g_pending;
    if (m_next) --g_pending;
    if (m_soon) --g_pending;
    // a transaction kept across jobs ends with the worker
    try {
        if (m_conn.IsOpen() && m_conn.InTransaction()) m_conn.Commit();
    } catch (...) {}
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
    if (!m_thread.joinable())
        m_thread = std::thread([this] { serve(); });
    else
        m_wake.notify_one();
}

void BackgroundWork::serve() {
    for (;;) {
        std::unique_ptr<Request> r;
        {
            std::unique_lock<std::mutex> hold(m_lock);
            m_wake.wait(hold, [this] { return m_ending || m_handed; });
            if (m_ending) return; // a job handed over meanwhile is dropped with the worker
            r = std::move(m_handed);
        }
        QVariant result;
        QString error;
        try {
            if (!m_conn.IsOpen()) m_conn.Open(r->database, r->user, r->password);
            result = r->job(m_conn);
            if (m_conn.InTransaction() && !m_keepTransaction) m_conn.Commit();
        } catch (const std::exception& e) {
            error = QString::fromUtf8(e.what());
        } catch (...) {
            error = QStringLiteral("?");
        }
        if (!error.isEmpty()) {
            try {
                if (m_conn.IsOpen() && m_conn.InTransaction()) m_conn.Rollback();
            } catch (...) {}
        }
        QMetaObject::invokeMethod(
            m_receiver,
            [this, alive = m_alive, r = std::shared_ptr<Request>(std::move(r)), result, error] {
                if (alive->alive) finished(*r, result, error);
            },
            Qt::QueuedConnection);
    }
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
