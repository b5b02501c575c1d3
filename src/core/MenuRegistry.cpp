#include "core/MenuRegistry.h"

#include <QHash>

namespace {

QHash<QString, MenuHandler>& handlers() {
    static QHash<QString, MenuHandler> h;
    return h;
}

ExitBackupHandler& exitBackup() {
    static ExitBackupHandler h;
    return h;
}

} // namespace

void RegisterMenuHandler(const QString& itemName, MenuHandler handler) {
    handlers().insert(itemName.toUpper(), std::move(handler));
}

MenuHandler RegisteredMenuHandler(const QString& itemName) { return handlers().value(itemName.toUpper()); }

QStringList RegisteredMenuItemNames() { return handlers().keys(); }

void RegisterExitBackup(ExitBackupHandler handler) { exitBackup() = std::move(handler); }

ExitBackupHandler RegisteredExitBackup() { return exitBackup(); }
