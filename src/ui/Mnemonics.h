#pragma once
// Alt+letter for every command button and menu item of a window: what the
// window's author gave ("&Enregistrer") is kept, a letter already taken in the
// same window (or the same menu) is given up by the later one, and a caption
// without a letter gets the first free one, the first letters of its words
// first. Every modal window goes through this when it is shown.
#include <QString>
#include <QStringList>

class QWidget;

// The caption with a mnemonic on a letter not in `used` (upper case letters
// and digits), or unchanged when it already has one not in `used`; the letter
// it ends with is added to `used`. When every letter of the caption is taken,
// its first letter is shared with the item that took it (a caption that has
// a mnemonic keeps it).
QString WithMnemonic(const QString& caption, QStringList& used);

// The window's push buttons and its own menus' items.
void AssignMnemonics(QWidget* window);

// The letter of a caption's mnemonic (upper case), empty without one.
QString MnemonicLetter(const QString& caption);
