#include "ui/FormPosition.h"

#include <QGuiApplication>
#include <QRect>
#include <QScreen>
#include <QWidget>

#include "platform/IniFile.h"

namespace {

// A window whose size the user cannot change (the dialog border).
bool hasFixedSize(const QWidget* form) { return form->minimumSize() == form->maximumSize(); }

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
    const QRect wanted(left, top, qMax(width, 1), qMax(height, 1));
    bool visible = QGuiApplication::screens().isEmpty();
    for (const QScreen* screen : QGuiApplication::screens())
        if (screen->availableVirtualGeometry().intersects(wanted)) visible = true;
    if (width <= 0 || height <= 0) {
        width = form->width();
        height = form->height();
    }
    form->setGeometry(QRect(visible ? QPoint(left, top) : pos, QSize(width, height)));
}

void PlaceFormIn(const QString& iniFile, QWidget* form, const QRect& area) {
    if (!form || !area.isValid()) return;
    bool saved = false;
    if (!form->objectName().isEmpty() && !iniFile.isEmpty()) {
        const IniFile ini(iniFile);
        saved = ini.ValueExists(form->objectName(), QStringLiteral("LEFT"));
    }
    if (saved) RestoreFormPositionFrom(iniFile, form);
    // Never larger than the area: the window's grids scroll instead.
    QSize size = form->size().boundedTo(area.size());
    size = size.expandedTo(form->minimumSize().boundedTo(area.size()));
    QRect r(form->geometry().topLeft(), size);
    if (!saved) r.moveCenter(area.center());
    if (r.right() > area.right()) r.moveRight(area.right());
    if (r.bottom() > area.bottom()) r.moveBottom(area.bottom());
    if (r.left() < area.left()) r.moveLeft(area.left());
    if (r.top() < area.top()) r.moveTop(area.top());
    form->setGeometry(r);
}
