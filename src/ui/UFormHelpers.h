#pragma once
// Pieces the windows build the same way: named buttons, button rows, the
// OK/Annuler row of a dialog, the status bar, the read-only list grid.
#include <QString>
#include <QStringList>
#include <initializer_list>

class QHBoxLayout;
class QLabel;
class QPushButton;
class QStatusBar;
class QTableWidget;
class QWidget;

// A push button named `name` that leaves Enter to the dialog's default button
// (auto-default off).
QPushButton* FormButton(QWidget* parent, const char* name, const QString& caption);

// A row of buttons: `left` from the left edge, a stretch, then `right`.
QHBoxLayout* ButtonRow(std::initializer_list<QPushButton*> left, std::initializer_list<QPushButton*> right);

// What Enter does on a dialog that has the OK/Annuler row.
enum class EnterKey {
    Ok, // presses OK, even while Annuler holds the focus
    Focused, // presses OK, or Annuler while it holds the focus
    None, // neither button is the default: Enter does not close the dialog
};

// The closing row of a dialog: a stretch, then `okCaption` (objectName `okName`)
// and "Annuler" (btnCancel), returned through `ok` and `cancel`.
QHBoxLayout* OkCancelRow(QWidget* parent, QPushButton*& ok, QPushButton*& cancel, EnterKey enter = EnterKey::Ok,
                         const char* okName = "btnOk", const QString& okCaption = QStringLiteral("OK"));

// The bottom status bar of a window, named `name`, without a size grip.
QStatusBar* FormStatusBar(QWidget* parent, const char* name = "StatusBar1");

// A record window's status bar (FormStatusBar) with its two panels: the user
// (pnlUser) and the record's state (pnlState, returned through `state`).
QStatusBar* RecordStatusBar(QWidget* parent, QLabel*& state);

// A label whose text (a designation, a party's name) may be as long as its
// column allows: it never widens its window, it wraps within the width the
// window gives it, and hovering it shows the whole text.
void WrapWithinWindow(QLabel* label);

// A read-only grid of whole rows with the column `headers`: one row selected
// at a time, shown in white on navy; no row numbers, the last column stretched.
QTableWidget* ListGrid(QWidget* parent, const char* name, const QStringList& headers);
