#include "ui/FormPosition.h"

#include <QGuiApplication>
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
    const QPoint pos = form->pos();
    ini.WriteInteger(section, QStringLiteral("TOP"), pos.y());
    ini.WriteInteger(section, QStringLiteral("LEFT"), pos.x());
    ini.WriteInteger(section, QStringLiteral("WIDTH"), form->width());
    ini.WriteInteger(section, QStringLiteral("HEIGHT"), form->height());
}

void RestoreFormPositionFrom(const QString& iniFile, QWidget* form) {
    if (!form || form->objectName().isEmpty() || iniFile.isEmpty()) return;
    const IniFile ini(iniFile);
    const QString section = form->objectName();
    const QPoint pos = form->pos();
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
    if (visible) form->move(left, top);
    if (width > 0 && height > 0) form->resize(width, height);
}
