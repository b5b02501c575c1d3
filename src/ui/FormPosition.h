#pragma once
// A window's place and size kept in an INI file, in the window's own section
// (its objectName): TOP, LEFT, WIDTH, HEIGHT. The place is the window's inside
// (without the frame the window system adds), so that saving and restoring
// again and again leaves the window where it was.
#include <QString>

class QRect;
class QWidget;

// Writes the window's position and size (nothing without an objectName or a
// file).
void SaveFormPositionTo(const QString& iniFile, QWidget* form);
// Puts the window back where it was; a window whose size the user cannot
// change keeps its size, and a place on a screen that is no longer there is
// not taken.
void RestoreFormPositionFrom(const QString& iniFile, QWidget* form);
// The free area of the program's main window (below its menus and tool bar,
// above its status bar) in global coordinates; an empty rectangle when no main
// window is shown.
QRect ShownMainWindowFreeArea();
// Places a window as it opens, `area` being where the program's windows open
// (global coordinates, e.g. the free area of the main window): at the place
// and size saved for it when that place is on a screen, else centred in the
// area; never larger than the area (its grids scroll instead).
void PlaceFormOnOpening(const QString& iniFile, QWidget* form, const QRect& area);
// Places a window inside `area` (global coordinates, e.g. the free area of the
// main window): where the user left it last time (size and place from the
// file), else centred; never larger than the area and never out of it.
void PlaceFormIn(const QString& iniFile, QWidget* form, const QRect& area);
