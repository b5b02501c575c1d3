/*
 * Gives windows the main window's free area to open in, or, when that area is not valid, the
 * primary screen's.
 */
#include "core/WindowPlace.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include "core/UStartup.h"
#include "ui/FormPosition.h"

QRect MainFreeArea() {
    if (const QRect free = ShownMainWindowFreeArea(); free.isValid()) return free;
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Without a screen the rectangle is null.
    return screen ? screen->availableGeometry() : QRect();
}

void PlaceInMainFreeArea(QWidget* form) { PlaceFormIn(DossierIniFile(), form, MainFreeArea()); }
