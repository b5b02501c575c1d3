#pragma once
// Reading the page model in the papers' tests: an item by its name, its text
// ("<absent>" when the page has no such item), the texts of every item of
// that name.
#include <QString>
#include <QStringList>
#include "report/PageModel.h"

inline const report::Item* Named(const report::Page& p, const char* name) {
    return p.findNamed(QString::fromLatin1(name));
}
inline QString TextOf(const report::Page& p, const char* name) {
    const report::Item* i = Named(p, name);
    return i ? i->text : QStringLiteral("<absent>");
}
inline QStringList TextsOf(const report::Page& p, const char* name) {
    QStringList l;
    for (const report::Item* i : p.allNamed(QString::fromLatin1(name))) l << i->text;
    return l;
}
