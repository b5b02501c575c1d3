#pragma once
// Private helpers of the database layer (not for the windows).
#include <firebird/Interface.h>
#include <cerrno>
#include "fb/Connection.h"
#include "fb/Error.h"

namespace fb::detail {

// Status holder for one call; check() throws fb::Error when the call failed.
struct Status {
    Firebird::CheckStatusWrapper w;
    Status() : w(Connection::master()->getStatus()) {}
    ~Status() { w.dispose(); }
    Status(const Status&) = delete;
    Status& operator=(const Status&) = delete;
    bool failed() { return (w.getState() & Firebird::IStatus::STATE_ERRORS) != 0; }
    void check(const QString& context = QString()) {
        if (failed()) throw Error::fromStatus(&w, context);
    }
    void reset() { w.init(); }
};

// Clears errno before a call that may make the engine open its shared files
// (the lock, monitoring and event tables under /tmp/firebird): attaching,
// detaching, queueing events. The engine's Firebird 3 opening of such a file
// repeats its fstat() for as long as errno reads EINTR, without looking at what
// fstat() answered, so an EINTR left behind by a signal that interrupted an
// earlier call (SIGTERM while the message loop waits) makes it spin there for
// good: the program then never got past detaching at the login.
inline void ClearStaleErrno() { errno = 0; }

// Character set ids of the engine.
enum : unsigned { CS_NONE = 0, CS_OCTETS = 1, CS_UTF8 = 4, CS_WIN1252 = 53 };

} // namespace fb::detail
