#pragma once
// Firebird events delivered on the GUI thread.
#include <QObject>
#include <QStringList>
#include "fb/Connection.h"

namespace fb {

struct EventState;

class EventListener : public QObject {
    Q_OBJECT
public:
    // Registers at once for the names (at most 15). The connection must be open.
    EventListener(Connection& c, const QStringList& names, QObject* parent = nullptr);
    ~EventListener() override; // cancels the registration
    QStringList names() const { return m_names; }
    bool registered() const;

Q_SIGNALS:
    // Once per notification of the engine: a committed transaction that posted
    // the event, however many times (count = the posts the engine counted since
    // the last delivery; commits close together may arrive as one).
    void EventReceived(const QString& name, int count);

private:
    friend struct EventState;
    void onCallback(); // GUI thread
    void queue();
    void cancel();

    Connection* m_conn;
    int m_hookId = 0;
    QStringList m_names;
    EventState* m_state = nullptr; // shared with the engine (reference counted)
    bool m_first = true;
};

} // namespace fb
