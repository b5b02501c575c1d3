#pragma once
// Keyboard layouts for barcode readers. Windows switched the input layout when
// a barcode field took the focus (a reader configured for an English keyboard
// types digits unshifted). Linux gives a program no such per-window switch:
// the calls are kept so the windows read as they always did, and do nothing.
#include <QString>

// The French layout, loaded when a barcode field loses the focus.
inline const QString FrenchKeyboardLayout = QStringLiteral("0000040c");
// The English (United States) layout offered by the settings.
inline const QString EnglishKeyboardLayout = QStringLiteral("00010409");

// The layout loaded in barcode fields (setting "Langue des lecteurs code
// barres"): FrenchKeyboardLayout or EnglishKeyboardLayout.
extern QString BarcodeKeyboardLayout;

// Does nothing on Linux; always true.
bool LoadKeyboardLayout(const QString& id);
