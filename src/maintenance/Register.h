#pragma once
// Plugs the maintenance windows into the main window: the handlers of the menu
// items "S&auvegarder" (mnSaveRestore) and "Restaurer" (Restaurer1), and the
// backup run at exit.
void RegisterMaintenanceMenu();
