/*
 * Keeps two registries of callbacks, one opening documents and one opening party windows, both
 * keyed by table name. Names are upper-cased on registering and on lookup, so their case doesn't
 * matter. Registering a table again replaces its callback.
 */
#include "documents/DocOpeners.h"

#include <QHash>

namespace {
QHash<QString, DocOpenerFn>& openers() {
    static QHash<QString, DocOpenerFn> map;
    return map;
}
QHash<QString, PartyOpenerFn>& partyOpeners() {
    static QHash<QString, PartyOpenerFn> map;
    return map;
}
} // namespace

void RegisterDocOpener(const QString& headerTable, DocOpenerFn opener) {
    if (opener)
        openers().insert(headerTable.toUpper(), std::move(opener));
    else
        openers().remove(headerTable.toUpper());
}

bool HasDocOpener(const QString& headerTable) { return openers().contains(headerTable.toUpper()); }

// False also comes back when the editor opened but wrote nothing; HasDocOpener tells the two cases
// apart.
bool OpenDocumentOf(const QString& headerTable, QWidget* parent, qint64 id) {
    auto it = openers().constFind(headerTable.toUpper());
    if (it == openers().constEnd() || !*it) return false;
    // The callback runs from its place in the map, so it must not change the registrations
    // meanwhile.
    return (*it)(parent, id);
}

void RegisterPartyOpener(const QString& table, PartyOpenerFn opener) {
    if (opener)
        partyOpeners().insert(table.toUpper(), std::move(opener));
    else
        partyOpeners().remove(table.toUpper());
}

bool HasPartyOpener(const QString& table) { return partyOpeners().contains(table.toUpper()); }

bool OpenPartyWindow(const QString& table, QWidget* parent, qint64 id, const QString& name) {
    auto it = partyOpeners().constFind(table.toUpper());
    if (it == partyOpeners().constEnd() || !*it) return false;
    (*it)(parent, id, name);
    return true;
}
