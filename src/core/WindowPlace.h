#pragma once
// Where the program's document windows open: inside the main window's free
// area (below its menus and tool bar, above its status bar), at the place and
// size the user gave the window of that kind last time.
#include <QRect>

class QWidget;

// The main window's free area in global coordinates; the screen's available
// area when no main window is shown.
QRect MainFreeArea();
// Places `form` in the free area (its place kept in the dossier's settings
// under its objectName, as SaveFormPosition writes it).
void PlaceInMainFreeArea(QWidget* form);
