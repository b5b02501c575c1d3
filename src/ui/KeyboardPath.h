#pragma once
// The keyboard path through a window where the user fills fields one after
// the other (record windows, document headers, the dossier window).
//
// InstallKeyboardPath(window) gives the window three habits:
// - Enter (or Return) in a field (a line edit, a closed combo, a spin box, a
//   date, a check box) moves to the next field of the tab chain, as Tab does;
//   on a push button it presses the button. Enter keeps its own meaning in a
//   grid, a multi-line edit and an open combo list, and after a field's own
//   Enter handler has put the focus somewhere else.
// - A read-only field is out of the tab chain for as long as it is read-only
//   (a click still puts the cursor in it, to copy its text).
// - Each time the window is shown, its tab chain follows the screen: top to
//   bottom, and left to right along a row, panel by panel.
#include <vector>

class QKeyEvent;
class QLineEdit;
class QWidget;

void InstallKeyboardPath(QWidget* window);

// For a field's own Enter handler that keeps the focus on purpose (a value it
// refused): this Enter does not move on.
void StayOnThisEnter();

// Puts the tab chain of `window` in screen order now (InstallKeyboardPath does
// it at each showing).
void SortTabOrderByScreen(QWidget* window);

// The widgets Tab visits in `window`, from the start of its chain: shown,
// enabled, taking the focus by Tab, not handing it to another widget.
std::vector<QWidget*> TabChain(QWidget* window);

// Alt (or Meta) with a key that types a character, without Ctrl: a shortcut
// (Alt+letter), never text. Ctrl+Alt is AltGr on some keyboards and types.
bool IsAltShortcutKey(const QKeyEvent* k);

// A search box never takes an Alt+letter as text (a line edit would type the
// letter when the window has no such shortcut).
void KeepAltLettersOut(QLineEdit* edit);
