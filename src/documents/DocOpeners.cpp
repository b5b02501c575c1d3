#include "documents/DocOpeners.h"

#include <QHash>

namespace {
QHash<QString, DocOpenerFn>& openers() {
    static QHash<QString, DocOpenerFn> map;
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

bool OpenDocumentOf(const QString& headerTable, QWidget* parent, qint64 id) {
    auto it = openers().constFind(headerTable.toUpper());
    if (it == openers().constEnd() || !*it) return false;
    return (*it)(parent, id);
}
