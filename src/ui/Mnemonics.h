#pragma once
// Alt+letter for every command button and menu item of a window: what the
// window's author gave ("&Enregistrer") is kept, a letter already taken in the
// same window (or the same menu) is given up by the later one, and a caption
// without a letter gets the first free one, the first letters of its words
// first; a caption whose every letter is taken gets none. Every modal window goes through this when it is shown.
#include <QString>
#include <QStringList>

class QWidget;

// The caption with a mnemonic on a letter not in `used` (upper case letters
// and digits), or unchanged when it already has one not in `used`; the letter
// it ends with is added to `used`. When every letter of the caption is taken,
// the caption has no mnemonic (one it had is given up): a letter is never
// shared within a window or a menu.
QString WithMnemonic(const QString& caption, QStringList& used);

// The window's push buttons and its own menus' items.
void AssignMnemonics(QWidget* window);

// The button gets its letter before the window's other buttons without a
// letter of their own (a list's way in, "Ajouter/Modifier": Alt and its first
// letter).
void GiveMnemonicFirst(QWidget* button);

// The letter of a caption's mnemonic (upper case), empty without one.
QString MnemonicLetter(const QString& caption);
