/*
 * Holds the barcode layout setting; loading a layout merely reports success.
 */
#include "platform/KeyboardLayout.h"

QString BarcodeKeyboardLayout = QStringLiteral("0000040c"); // the French layout

bool LoadKeyboardLayout(const QString& id) {
    Q_UNUSED(id);
    return true;
}
