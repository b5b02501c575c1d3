// The program's free helper routines.
#include "core/global.h"

#include <algorithm>
#include "ui/UEditHelpers.h"
#include "platform/Format.h"
#include "ui/FormPosition.h"
#include "ui/UMsgBox.h"
#include "core/UStartup.h"
#include "core/WindowPlace.h"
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

QString CopyTableList[kCopySlots];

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

int QuantityDecimals() { return std::clamp(WC().AmountDecimals, 2, 4); }

// Every decimal the quantity holds (a weighed article's grams, a dossier at 3
// decimals), two at least: a quantity printed shorter than it is stored no
// longer multiplies by its price to the amount printed beside it.
QString FormatQuantity(Money quantity) { return FormatAmount(1, quantity, 4); }

// ---------------------------------------------------------------------------
// Windows

// Positions are kept in the dossier's NARDEX.INI.
void SaveFormPosition(QWidget* form) { SaveFormPositionTo(DossierIniFile(), form); }

// A window opens where the user left it when that place is on a screen, else
// centred in the main window's free area; never larger than that area.
void RestoreFormPosition(QWidget* form) { PlaceFormOnOpening(DossierIniFile(), form, MainFreeArea()); }

void SetPanelEditable(QWidget* panel, bool editable) {
    if (!panel) return;
    const WorkingContext& wc = WC();
    for (QObject* child : panel->children()) {
        auto* w = qobject_cast<QWidget*>(child);
        if (!w) continue;
        if (!IsTypingField(w)) continue;
        // A read-only field looks read-only in an editable panel too.
        auto* line = qobject_cast<QLineEdit*>(w);
        const bool typed = w->isEnabledTo(panel) && !(line && line->isReadOnly());
        QColor color = editable && typed ? wc.EditableColor : wc.ReadOnlyColor;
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
