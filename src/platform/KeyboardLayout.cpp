#include "platform/KeyboardLayout.h"

QString BarcodeKeyboardLayout = FrenchKeyboardLayout;

bool LoadKeyboardLayout(const QString& id) {
    Q_UNUSED(id);
    return true;
}
