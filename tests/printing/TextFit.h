#pragma once
// Text measured against its box on the page model: a text wider than its box
// (or, wrapped, taller), and a text that a vertical rule crosses or touches.
#include <QString>
#include <QStringList>
#include "report/PageModel.h"
#include "report/ReportUnits.h"

// Where the text item's characters stand on the page (its first line).
inline QRectF DrawnTextRect(const report::Item& i) {
    const double w = i.wrap ? std::min(i.rect.width(), report::ReportTextWidth(i.font, i.text))
                            : report::ReportTextWidth(i.font, i.text);
    double x = i.rect.left();
    if (i.align & Qt::AlignRight)
        x = i.rect.right() - w;
    else if (i.align & Qt::AlignHCenter)
        x = i.rect.center().x() - w / 2;
    return QRectF(x, i.rect.top(), w, report::ReportLineHeight(i.font));
}

// The texts of a page that do not fit: "name 'text': why". A vertical rule
// counts when it crosses the characters, or comes closer than `clearance`.
inline QStringList TextMisfits(const report::Page& p, double clearance = 0) {
    QStringList out;
    for (const report::Item& i : p.items) {
        if (i.kind != report::ItemKind::Text || i.text.trimmed().isEmpty()) continue;
        const QString who = QStringLiteral("%1 '%2'").arg(i.name, i.text);
        const double w = report::ReportTextWidth(i.font, i.text.trimmed());
        if (!i.wrap && w > i.rect.width() + 0.5)
            out << who + QStringLiteral(": %1 wide in a box of %2").arg(w, 0, 'f', 1).arg(i.rect.width(), 0, 'f', 1);
        if (i.wrap && report::ReportTextHeight(i.font, i.text, i.rect.width()) > i.rect.height() + 0.5)
            out << who + QStringLiteral(": taller than its box");
        const QRectF drawn = DrawnTextRect(i);
        const double textLeft = i.align & Qt::AlignRight ? drawn.right() - w : drawn.left();
        const double textRight = textLeft + std::min(w, i.wrap ? i.rect.width() : w);
        for (const report::Item& r : p.items) {
            if (r.kind != report::ItemKind::Line || r.rect.height() <= r.rect.width()) continue;
            const double x = r.rect.center().x();
            const bool beside = r.rect.top() < drawn.bottom() - 1 && r.rect.bottom() > drawn.top() + 1;
            if (beside && x > textLeft + 0.5 - clearance && x < textRight - 0.5 + clearance)
                out << who + QStringLiteral(": meets the rule at %1").arg(x, 0, 'f', 1);
        }
    }
    return out;
}

inline QStringList TextMisfits(const report::ReportPages& pages, double clearance = 0) {
    QStringList out;
    for (int n = 0; n < pages.count(); ++n)
        for (const QString& m : TextMisfits(pages.pages[n], clearance))
            out << QStringLiteral("page %1: ").arg(n + 1) + m;
    return out;
}
