/*
 * Keeps, under each slot's name, a function that tells whether the slot is filled. The answer is
 * asked for at each call, so a slot set after its declaration stops counting as empty.
 */
#include "core/HookSlots.h"

#include <map>

#include "ui/UMsgBox.h"

namespace {

std::map<QString, std::function<bool()>>& declaredSlots() {
    static std::map<QString, std::function<bool()>> s;
    return s;
}

} // namespace

namespace hookslots {
void Declare(const char* name, std::function<bool()> filled) {
    // Declaring a name again replaces its earlier function.
    declaredSlots()[QLatin1String(name)] = std::move(filled);
}
} // namespace hookslots

QStringList HookSlotNames() {
    QStringList names;
    for (const auto& [name, filled] : declaredSlots()) names << name;
    return names;
}

QStringList EmptyHookSlots() {
    QStringList names;
    for (const auto& [name, filled] : declaredSlots())
        if (!filled()) names << name;
    return names;
}

void TellEmptyHookSlot(const QString& name) {
    ErrorBox(QStringLiteral("Cette commande n'est pas installée dans ce programme (") + name +
             QStringLiteral(").\rRien n'a été fait."));
}
