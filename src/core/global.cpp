// The program's free helper routines.
#include "core/global.h"
#include "platform/Format.h"
#include "ui/UMsgBox.h"
#include "core/UStartup.h"
#include "core/WorkingContext.h"
#include "platform/Calculator.h"
#include "platform/IniFile.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTextEdit>
#include <QThread>
#include <QTime>
#include <QWidget>


// ---------------------------------------------------------------------------
// Process-wide tables

const QString PaymentModeNames[5] = {
    QStringLiteral("Espèce"),   QStringLiteral("Chèque"),    QStringLiteral("Terme"),
    QStringLiteral("Virement"), QStringLiteral("Versement"),
};

QString CopyTableList[30];

void ClearCopyTableList() {
    for (QString& s : CopyTableList) s.clear();
}

QString JoinConditions(const QString& field, const QString& op, const QString& word, const QStringList& values) {
    QStringList conditions;
    for (QString v : values) {
        v.replace(QLatin1Char('\''), QLatin1String("''"));
        conditions << QLatin1Char('(') + field + QLatin1Char(' ') + op + QStringLiteral(" '") + v +
                QStringLiteral("')");
    }
    return conditions.join(QLatin1Char(' ') + word + QLatin1Char(' '));
}

// ---------------------------------------------------------------------------
// Formatting with the dossier's settings

QString FormatAmount(int decimalsFlag, Money amount) { return FormatAmount(decimalsFlag, amount, WC().AmountDecimals); }

// ---------------------------------------------------------------------------
// Windows

namespace {

// A window whose size the user cannot change (the dialog border).
bool hasFixedSize(const QWidget* form) { return form->minimumSize() == form->maximumSize(); }

} // namespace

void SaveFormPosition(QWidget* form) {
    if (!form || form->objectName().isEmpty()) return;
    IniFile ini(DossierIniFile());
    const QString section = form->objectName();
    const QPoint pos = form->pos();
    ini.WriteInteger(section, QStringLiteral("TOP"), pos.y());
    ini.WriteInteger(section, QStringLiteral("LEFT"), pos.x());
    ini.WriteInteger(section, QStringLiteral("WIDTH"), form->width());
    ini.WriteInteger(section, QStringLiteral("HEIGHT"), form->height());
}

void RestoreFormPosition(QWidget* form) {
    if (!form || form->objectName().isEmpty()) return;
    const IniFile ini(DossierIniFile());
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

void SetPanelEditable(QWidget* panel, bool editable) {
    if (!panel) return;
    const WorkingContext& wc = WC();
    for (QObject* child : panel->children()) {
        auto* w = qobject_cast<QWidget*>(child);
        if (!w) continue;
        const bool entry = qobject_cast<QLineEdit*>(w) || qobject_cast<QPlainTextEdit*>(w) ||
            qobject_cast<QTextEdit*>(w) || qobject_cast<QComboBox*>(w) || qobject_cast<QAbstractSpinBox*>(w);
        if (!entry) continue;
        QColor color = editable && w->isEnabledTo(panel) ? wc.EditableColor : wc.ReadOnlyColor;
        if (!color.isValid()) color = QGuiApplication::palette().color(QPalette::Active, QPalette::Base);
        QPalette pal = w->palette();
        for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
            pal.setColor(group, QPalette::Base, color);
            if (qobject_cast<QComboBox*>(w)) pal.setColor(group, QPalette::Button, color);
        }
        w->setPalette(pal);
    }
}

// ---------------------------------------------------------------------------
// Calculator

void RunCalculator() {
    QString error;
    if (!StartCalculator(ProgramIniFile(), &error)) MsgBox(error, mtError, mbOK);
}
