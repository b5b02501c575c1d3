/*
 * Counts a page's text items by prefix; an empty prefix counts every text item.
 */
#pragma once
#include <QString>
#include "report/PageModel.h"
#include "support/PdfFiles.h"

inline int CountTexts(const report::Page& p, const QString& prefix) {
    int n = 0;
    for (const auto& it : p.items)
        if (it.kind == report::ItemKind::Text && it.text.startsWith(prefix)) ++n;
    return n;
}
