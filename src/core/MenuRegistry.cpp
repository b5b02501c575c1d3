/*
 * Holds the menu handlers, the repeated registrations and the exit backup in statics built on
 * first use. Names are put in capitals on registration and on lookup, so both must keep doing it.
 */
#include "core/MenuRegistry.h"

#include <QHash>

namespace {

QHash<QString, MenuHandler>& handlers() {
    static QHash<QString, MenuHandler> h;
    return h;
}

QStringList& faults() {
    static QStringList f;
    return f;
}

ExitBackupHandler& exitBackup() {
    static ExitBackupHandler h;
    return h;
}

} // namespace

void RegisterMenuHandler(const QString& itemName, MenuHandler handler) {
    const QString key = itemName.toUpper();
    // Tested before the duplicate check: removing a handler and then registering another replaces
    // it without a fault.
    if (!handler) {
        handlers().remove(key);
        return;
    }
    if (handlers().contains(key)) {
        faults() << key;
        return;
    }
    handlers().insert(key, std::move(handler));
}

QStringList MenuRegistryFaults() { return faults(); }

// The exit backup is not cleared here.
void ResetMenuRegistry() {
    handlers().clear();
    faults().clear();
}

MenuHandler RegisteredMenuHandler(const QString& itemName) { return handlers().value(itemName.toUpper()); }

QStringList RegisteredMenuItemNames() { return handlers().keys(); }

void RegisterExitBackup(ExitBackupHandler handler) { exitBackup() = std::move(handler); }

ExitBackupHandler RegisteredExitBackup() { return exitBackup(); }
