#include "fb/EventListener.h"
#include "fb/Internal.h"
#include <QMetaObject>
#include <QPointer>
#include <ibase.h>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

using namespace Firebird;

namespace fb {

using detail::Status;

// Called by the engine on one of its own threads: it only copies the counts and
// hands them to the GUI thread.
//
// The engine calls a registration back once, from the event thread of the
// database, and it holds no reference to the callback while it does: a cancel
// that comes while that thread is on its way to the call cannot stop it. So a
// state whose registration was cancelled before its call arrived is parked
// instead of freed, and freed once the engine can no longer reach it: when its
// late call arrives, or when the same event thread makes any later call (it
// delivers one registration after another, so it is past this one).
struct EventState : IEventCallbackImpl<EventState, CheckStatusWrapper> {
    std::atomic<int> refs{1};
    std::mutex mtx;
    EventListener* owner = nullptr; // guarded by mtx
    std::vector<unsigned char> result; // guarded by mtx
    bool pending = false; // guarded by mtx: queued, its call not arrived yet
    bool fresh = false; // guarded by mtx: a call arrived that the GUI thread has not handled
    std::condition_variable arrived; // a call arrived
    bool parked = false; // guarded by mtx
    std::thread::id deliverer; // guarded by mtx: the thread of the last call
    IEvents* events = nullptr; // GUI thread only
    unsigned char* eventBuf = nullptr; // isc_event_block buffers
    unsigned char* resultBuf = nullptr;
    int length = 0;

    ~EventState() {
        if (eventBuf) isc_free(reinterpret_cast<ISC_SCHAR*>(eventBuf));
        if (resultBuf) isc_free(reinterpret_cast<ISC_SCHAR*>(resultBuf));
    }
    void addRef() override { ++refs; }
    int release() override {
        if (--refs == 0) {
            delete this;
            return 0;
        }
        return 1;
    }
    void eventCallbackFunction(unsigned len, const unsigned char* events) override;
};

namespace {

// The parked states, kept reachable until they are freed. Never destroyed: the
// engine's threads may outlive the static destructors.
std::mutex& parkMutex() {
    static std::mutex* m = new std::mutex;
    return *m;
}
std::vector<EventState*>& parkedStates() {
    static auto* v = new std::vector<EventState*>;
    return *v;
}

// Takes over the caller's reference when the registration's call is still to
// come; returns false (the caller keeps its reference) when it is not.
bool park(EventState* s) {
    std::lock_guard<std::mutex> global(parkMutex());
    std::lock_guard<std::mutex> lock(s->mtx);
    if (!s->pending) return false;
    s->parked = true;
    parkedStates().push_back(s);
    return true;
}

// On an event thread, after a call: frees `late` (a parked state whose call
// this was) and the parked states this thread delivered before.
void sweepParked(EventState* late, std::thread::id thread) {
    std::vector<EventState*> freed;
    {
        std::lock_guard<std::mutex> global(parkMutex());
        auto& v = parkedStates();
        for (auto it = v.begin(); it != v.end();) {
            bool reached = *it == late;
            if (!reached) {
                std::lock_guard<std::mutex> lock((*it)->mtx);
                reached = (*it)->deliverer == thread;
            }
            if (reached) {
                freed.push_back(*it);
                it = v.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (EventState* s : freed) s->release();
}

} // namespace

void EventState::eventCallbackFunction(unsigned len, const unsigned char* events) {
    const std::thread::id thread = std::this_thread::get_id();
    bool late = false;
    {
        std::lock_guard<std::mutex> lock(mtx);
        pending = false;
        deliverer = thread;
        late = parked;
        if (!late && owner && len != 0 && events) {
            result.assign(events, events + len);
            fresh = true;
            arrived.notify_all();
            EventListener* o = owner;
            QMetaObject::invokeMethod(
                o, [o] { o->onCallback(); }, Qt::QueuedConnection);
        }
    }
    // The sweep may free `this`: nothing after it reads it.
    sweepParked(late ? this : nullptr, thread);
}

EventListener::EventListener(Connection& c, const QStringList& names, QObject* parent)
    : QObject(parent), m_conn(&c), m_names(names) {
    if (!c.IsOpen()) throw Error(QStringLiteral("La base de données n'est pas connectée."));
    if (names.isEmpty() || names.size() > 15)
        throw Error(QStringLiteral("Un écouteur d'événements attend de 1 à 15 noms."));
    m_state = new EventState;
    m_state->owner = this;
    std::vector<QByteArray> bytes;
    for (const QString& n : names) bytes.push_back(n.toUtf8());
    const char* p[15] = {};
    for (size_t i = 0; i < bytes.size(); ++i) p[i] = bytes[i].constData();
    // The count tells how many of the names are used; the rest are ignored.
    ISC_UCHAR* eb = nullptr;
    ISC_UCHAR* rb = nullptr;
    m_state->length = int(isc_event_block(&eb, &rb, ISC_USHORT(bytes.size()), p[0], p[1], p[2], p[3], p[4], p[5], p[6],
                                          p[7], p[8], p[9], p[10], p[11], p[12], p[13], p[14]));
    m_state->eventBuf = eb;
    m_state->resultBuf = rb;
    m_hookId = c.addHook([this](Connection::HookEvent e) {
        if (e == Connection::HookEvent::TransactionEnd) return;
        cancel();
        if (e == Connection::HookEvent::Destroyed) m_conn = nullptr;
    });
    try {
        queue();
    } catch (...) {
        cancel();
        c.removeHook(m_hookId);
        throw;
    }
    // The engine answers a registration at once with the counts so far, from
    // its own thread, and reads them when it answers: a commit made before
    // that answer is handled would be taken into those counts and never
    // delivered. The answer is awaited here, so that every commit made after
    // the listener exists is delivered. An answer slower than the wait is
    // delivered as an event: one reading too many rather than one missed.
    bool answered = false;
    {
        std::unique_lock<std::mutex> lock(m_state->mtx);
        answered = m_state->arrived.wait_for(lock, std::chrono::milliseconds(250), [this] { return m_state->fresh; });
    }
    if (answered)
        onCallback();
    else
        m_first = false;
}

EventListener::~EventListener() {
    cancel();
    if (m_conn) m_conn->removeHook(m_hookId);
}

bool EventListener::registered() const { return m_state && m_state->events; }

void EventListener::queue() {
    if (!m_state || !m_conn || !m_conn->IsOpen()) return;
    {
        std::lock_guard<std::mutex> lock(m_state->mtx);
        m_state->pending = true;
    }
    Status st;
    detail::ClearStaleErrno();
    IEvents* ev = m_conn->attachment()->queEvents(&st.w, m_state, unsigned(m_state->length), m_state->eventBuf);
    if (st.failed()) {
        std::lock_guard<std::mutex> lock(m_state->mtx);
        m_state->pending = false;
    }
    st.check();
    m_state->events = ev;
}

void EventListener::onCallback() {
    if (!m_state) return;
    {
        std::lock_guard<std::mutex> lock(m_state->mtx);
        // Handled already (the registration's answer awaited at the start).
        if (!m_state->fresh) return;
        m_state->fresh = false;
        const size_t n = std::min(m_state->result.size(), size_t(m_state->length));
        std::copy(m_state->result.begin(), m_state->result.begin() + long(n), m_state->resultBuf);
    }
    // The registration that fired is spent.
    if (m_state->events) {
        m_state->events->release();
        m_state->events = nullptr;
    }
    ISC_ULONG counts[20] = {};
    isc_event_counts(counts, short(m_state->length), m_state->eventBuf, m_state->resultBuf);
    const bool initial = m_first;
    m_first = false;
    // Register again before delivering: a slot may delete this listener.
    try {
        queue();
    } catch (const Error&) {
        // The connection is gone: nothing more will be delivered.
    }
    if (initial) return; // the first callback only reports the counts at registration time
    QPointer<EventListener> self(this);
    const QStringList names = m_names;
    for (int i = 0; i < names.size(); ++i) {
        if (counts[i] == 0) continue;
        Q_EMIT EventReceived(names[i], int(counts[i]));
        if (!self) return;
    }
}

void EventListener::cancel() {
    if (!m_state) return;
    {
        std::lock_guard<std::mutex> lock(m_state->mtx);
        m_state->owner = nullptr;
    }
    if (IEvents* ev = m_state->events) {
        m_state->events = nullptr;
        Status st;
        if (m_conn && m_conn->IsOpen()) {
            detail::ClearStaleErrno();
            ev->cancel(&st.w); // releases the interface when it succeeds
            if (st.failed()) ev->release();
        } else {
            ev->release();
        }
    }
    EventState* s = m_state;
    m_state = nullptr;
    // A call already on its way keeps the state alive (see EventState).
    if (!park(s)) s->release();
}

} // namespace fb
