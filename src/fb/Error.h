#pragma once
// Errors of the database layer: the engine's formatted message, its SQL code
// and the first ISC status code.
#include <QString>
#include <stdexcept>
#include <cstdint>

namespace Firebird {
class IStatus;
}

namespace fb {

class Error : public std::runtime_error {
public:
    // message: UTF-8 text shown to the user (engine text, with a French lead-in
    // for the common cases).
    Error(const QString& message, int sqlCode = 0, intptr_t gdsCode = 0);

    QString message() const { return m_message; }
    int sqlCode() const { return m_sqlCode; }
    intptr_t gdsCode() const { return m_gdsCode; }
    // A unique index or key refused the row (the value is already stored).
    bool IsDuplicateKey() const;
    // The engine waited its lock timeout for a row another transaction keeps
    // (and gave up): that transaction is still open.
    bool IsLockTimeout() const { return m_lockTimeout; }
    // The engine's own text without the French lead-in.
    QString engineMessage() const { return m_engine; }

    // Builds the error from a failed status vector. wasOpen: the connection was
    // attached when the call failed; a network error then means the connection
    // was lost, while for an attachment being made it means the server could
    // not be reached.
    static Error fromStatus(Firebird::IStatus* status, const QString& context = QString(), bool wasOpen = true);

private:
    QString m_message;
    QString m_engine;
    int m_sqlCode = 0;
    intptr_t m_gdsCode = 0;
    bool m_lockTimeout = false;
};

} // namespace fb
