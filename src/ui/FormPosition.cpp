#include "ui/FormPosition.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLayout>
#include <QMainWindow>
#include <QRect>
#include <QScreen>
#include <QWidget>

#include "platform/IniFile.h"

namespace {

// A window whose size the user cannot change (the dialog border).
bool hasFixedSize(const QWidget* form) { return form->minimumSize() == form->maximumSize(); }

// Whether a place can be seen on one of the screens (a place saved on a screen
// that is no longer there cannot).
bool onSomeScreen(const QRect& place) {
    const QList<QScreen*> screens = QGuiApplication::screens();
    if (screens.isEmpty()) return true;
    for (const QScreen* screen : screens)
        if (screen->availableVirtualGeometry().intersects(place)) return true;
    return false;
}

bool hasSavedPlace(const QString& iniFile, const QWidget* form) {
    if (form->objectName().isEmpty() || iniFile.isEmpty()) return false;
    const IniFile ini(iniFile);
    return ini.ValueExists(form->objectName(), QStringLiteral("LEFT"));
}

// The window's size cut to the area, but not below its own minimum.
QSize sizeWithin(const QWidget* form, const QRect& area) {
    return form->size().boundedTo(area.size()).expandedTo(form->minimumSize().boundedTo(area.size()));
}

} // namespace

void SaveFormPositionTo(const QString& iniFile, QWidget* form) {
    if (!form || form->objectName().isEmpty() || iniFile.isEmpty()) return;
    IniFile ini(iniFile);
    const QString section = form->objectName();
    const QPoint pos = form->geometry().topLeft();
    ini.WriteInteger(section, QStringLiteral("TOP"), pos.y());
    ini.WriteInteger(section, QStringLiteral("LEFT"), pos.x());
    ini.WriteInteger(section, QStringLiteral("WIDTH"), form->width());
    ini.WriteInteger(section, QStringLiteral("HEIGHT"), form->height());
}

void RestoreFormPositionFrom(const QString& iniFile, QWidget* form) {
    if (!form || form->objectName().isEmpty() || iniFile.isEmpty()) return;
    const IniFile ini(iniFile);
    const QString section = form->objectName();
    const QPoint pos = form->geometry().topLeft();
    const int top = ini.ReadInteger(section, QStringLiteral("TOP"), pos.y());
    const int left = ini.ReadInteger(section, QStringLiteral("LEFT"), pos.x());
    int width = form->width();
    int height = form->height();
    if (!hasFixedSize(form)) {
        width = ini.ReadInteger(section, QStringLiteral("WIDTH"), width);
        height = ini.ReadInteger(section, QStringLiteral("HEIGHT"), height);
    }
    // A position saved on a screen that is no longer there would put the
    // window out of sight: then the window keeps its own position.
    const bool visible = onSomeScreen(QRect(left, top, qMax(width, 1), qMax(height, 1)));
    if (width <= 0 || height <= 0) {
        width = form->width();
        height = form->height();
    }
    form->setGeometry(QRect(visible ? QPoint(left, top) : pos, QSize(width, height)));
}

QRect ShownMainWindowFreeArea() {
    for (QWidget* top : QApplication::topLevelWidgets()) {
        auto* main = qobject_cast<QMainWindow*>(top);
        if (!main || !main->isVisible()) continue;
        if (QWidget* free = main->centralWidget(); free && free->isVisible() && !free->size().isEmpty())
            return QRect(free->mapToGlobal(QPoint(0, 0)), free->size());
        return main->geometry();
    }
    return QRect();
}

void PlaceFormOnOpening(const QString& iniFile, QWidget* form, const QRect& area) {
    if (!form) return;
    // A window never sized yet takes its layout's size first.
    if (!form->testAttribute(Qt::WA_Resized) && form->layout()) form->adjustSize();
    if (!area.isValid()) {
        RestoreFormPositionFrom(iniFile, form);
        return;
    }
    // A place saved on a screen that is no longer there is not taken: the
    // window opens centred, as the first time.
    bool saved = false;
    if (hasSavedPlace(iniFile, form)) {
        const IniFile ini(iniFile);
        const QString section = form->objectName();
        const QRect place(ini.ReadInteger(section, QStringLiteral("LEFT"), 0),
                          ini.ReadInteger(section, QStringLiteral("TOP"), 0),
                          qMax(ini.ReadInteger(section, QStringLiteral("WIDTH"), form->width()), 1),
                          qMax(ini.ReadInteger(section, QStringLiteral("HEIGHT"), form->height()), 1));
        saved = onSomeScreen(place);
        RestoreFormPositionFrom(iniFile, form);
    }
    QRect r(form->geometry().topLeft(), sizeWithin(form, area));
    if (!saved) r.moveCenter(area.center());
    form->setGeometry(r);
}

void PlaceFormIn(const QString& iniFile, QWidget* form, const QRect& area) {
    if (!form || !area.isValid()) return;
    const bool saved = hasSavedPlace(iniFile, form);
    if (saved) RestoreFormPositionFrom(iniFile, form);
    // Never larger than the area: the window's grids scroll instead.
    QRect r(form->geometry().topLeft(), sizeWithin(form, area));
    if (!saved) r.moveCenter(area.center());
    if (r.right() > area.right()) r.moveRight(area.right());
    if (r.bottom() > area.bottom()) r.moveBottom(area.bottom());
    if (r.left() < area.left()) r.moveLeft(area.left());
    if (r.top() < area.top()) r.moveTop(area.top());
    form->setGeometry(r);
}
