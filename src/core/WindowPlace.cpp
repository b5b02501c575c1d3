#include "core/WindowPlace.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include "core/UMain.h"
#include "core/UStartup.h"
#include "ui/FormPosition.h"

QRect MainFreeArea() {
    if (TfrmMain* main = MainForm(); main && main->isVisible()) {
        if (QWidget* free = main->centralWidget(); free && free->isVisible() && !free->size().isEmpty())
            return QRect(free->mapToGlobal(QPoint(0, 0)), free->size());
        return main->geometry();
    }
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

void PlaceInMainFreeArea(QWidget* form) { PlaceFormIn(DossierIniFile(), form, MainFreeArea()); }
