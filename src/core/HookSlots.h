#pragma once
// The single windows a lower layer opens through an upper one (the last
// prices from a quantity dialog, the till's profit from its recap, the party
// picker of a filter...). Each is a named slot that its upper layer fills at
// start-up; every slot the program holds is listed here, so that a test finds
// the one left empty before a user does. A command whose slot is empty stays
// offered and says so when it is used: it is never greyed without a word.
#include <QString>
#include <QStringList>
#include <functional>
#include <utility>

// Every slot by name, and those still empty.
QStringList HookSlotNames();
QStringList EmptyHookSlots();
// Tells the user that the command behind the named slot is not installed.
void TellEmptyHookSlot(const QString& name);

namespace hookslots {
void Declare(const char* name, std::function<bool()> filled);
}

template <class Fn>
class HookSlot {
public:
    explicit HookSlot(const char* name) : m_name(name) {
        hookslots::Declare(name, [this] { return bool(m_fn); });
    }
    HookSlot(const HookSlot&) = delete;
    HookSlot& operator=(const HookSlot&) = delete;

    void set(Fn fn) { m_fn = std::move(fn); }
    explicit operator bool() const { return bool(m_fn); }
    const Fn& get() const { return m_fn; }
    // True when filled; otherwise the user is told and false is returned.
    bool ready() const {
        if (m_fn) return true;
        TellEmptyHookSlot(QLatin1String(m_name));
        return false;
    }

private:
    const char* m_name;
    Fn m_fn;
};
