#pragma once
// What the subsystems plug into the main window: the handlers of their menu
// items (the menu tree itself stays the main window's) and the backup run at
// exit. Each subsystem registers its own at start-up, before the main window is
// built; an item without a handler stays greyed.
#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

// The handler of the menu item `itemName` (its objectName, case ignored); it
// receives the main window as the parent of what it opens. Each item has one
// handler, registered once by one subsystem: a second registration keeps the
// first and is kept as a fault (MenuRegistryFaults), so that no handler
// depends on the order of registration. A null handler removes the item's.
using MenuHandler = std::function<void(QWidget* mainWindow)>;
void RegisterMenuHandler(const QString& itemName, MenuHandler handler);
// The items registered more than once since the last reset, in capitals.
QStringList MenuRegistryFaults();
// Forgets every handler and fault: the start of a registration of the program.
void ResetMenuRegistry();
// The registered handler of an item, or an empty function.
MenuHandler RegisteredMenuHandler(const QString& itemName);
// The items that have a handler, in capitals.
QStringList RegisteredMenuItemNames();

// The backup offered when the program closes ("Voulez-vous faire une
// sauvegarde ?"): returns true when the backup was made. Without one the main
// window says that no backup was made.
using ExitBackupHandler = std::function<bool(QWidget* mainWindow)>;
void RegisterExitBackup(ExitBackupHandler handler);
ExitBackupHandler RegisteredExitBackup();
