#pragma once
// A window's place and size kept in an INI file, in the window's own section
// (its objectName): TOP, LEFT, WIDTH, HEIGHT.
#include <QString>

class QWidget;

// Writes the window's position and size (nothing without an objectName or a
// file).
void SaveFormPositionTo(const QString& iniFile, QWidget* form);
// Puts the window back where it was; a window whose size the user cannot
// change keeps its size, and a place on a screen that is no longer there is
// not taken.
void RestoreFormPositionFrom(const QString& iniFile, QWidget* form);
