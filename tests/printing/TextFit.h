#pragma once
// Text measured against its box on the page model: a text wider than its box
// (or, wrapped, taller), a text that a vertical rule crosses or touches, and
// two texts drawn over each other.
#include <QString>
#include <algorithm>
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
        if (i.wrap)
            for (const QString& line : report::ReportWrappedLines(i.font, i.text, i.rect.width())) {
                const double lw = report::ReportTextWidth(i.font, line.trimmed());
                if (lw > i.rect.width() + 0.5)
                    out << who +
                            QStringLiteral(": a line %1 wide in a box of %2")
                                .arg(lw, 0, 'f', 1)
                                .arg(i.rect.width(), 0, 'f', 1);
            }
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

// Where the characters of the text item stand on the page, all its lines: the
// width its text takes (at most the box's when it wraps) placed by its
// alignment, the height of its lines placed by its vertical alignment.
inline QRectF InkRect(const report::Item& i) {
    const QString t = i.text.trimmed();
    const double w =
        i.wrap ? std::min(i.rect.width(), report::ReportTextWidth(i.font, t)) : report::ReportTextWidth(i.font, t);
    const double h = i.wrap ? std::min(i.rect.height(), report::ReportTextHeight(i.font, t, i.rect.width()))
                            : report::ReportLineHeight(i.font);
    double x = i.rect.left();
    if (i.align & Qt::AlignRight)
        x = i.rect.right() - w;
    else if (i.align & Qt::AlignHCenter)
        x = i.rect.center().x() - w / 2;
    double y = i.rect.top();
    if (i.align & Qt::AlignBottom)
        y = i.rect.bottom() - h;
    else if (i.align & Qt::AlignVCenter)
        y = i.rect.center().y() - h / 2;
    return QRectF(x, y, w, h);
}

// Pairs of texts of a page whose characters run over each other: "name 'text'
// over name 'text'". The line height of a font holds some room above and
// below the letters, so lines closer than a few units do not count.
inline QStringList TextOverlaps(const report::Page& p) {
    struct Ink {
        const report::Item* item;
        QRectF rect;
    };
    std::vector<Ink> inks;
    for (const report::Item& i : p.items)
        if (i.kind == report::ItemKind::Text && !i.text.trimmed().isEmpty()) inks.push_back({&i, InkRect(i)});
    std::sort(inks.begin(), inks.end(), [](const Ink& a, const Ink& b) { return a.rect.top() < b.rect.top(); });
    QStringList out;
    for (size_t a = 0; a < inks.size(); ++a)
        for (size_t b = a + 1; b < inks.size() && inks[b].rect.top() < inks[a].rect.bottom(); ++b) {
            const QRectF both = inks[a].rect.intersected(inks[b].rect);
            if (both.width() <= 1 || both.height() <= 4) continue;
            const report::Item &x = *inks[a].item, &y = *inks[b].item;
            out << QStringLiteral("%1 '%2' over %3 '%4'").arg(x.name, x.text, y.name, y.text);
        }
    return out;
}

inline QStringList TextOverlaps(const report::ReportPages& pages) {
    QStringList out;
    for (int n = 0; n < pages.count(); ++n)
        for (const QString& m : TextOverlaps(pages.pages[n])) out << QStringLiteral("page %1: ").arg(n + 1) + m;
    return out;
}

// Texts that printed smaller than their layout made them, to fit their box,
// below `ratio` of that size: "name 'text': 6.5 pt for 10 pt".
inline QStringList TextShrinks(const report::ReportPages& pages, double ratio = 1.0) {
    QStringList out;
    for (int n = 0; n < pages.count(); ++n)
        for (const report::Item& i : pages.pages[n].items)
            if (i.kind == report::ItemKind::Text && i.fittedFrom() > 0 &&
                i.font.pointSizeF() < i.fittedFrom() * ratio - 0.01)
                out << QStringLiteral("page %1: %2 '%3': %4 pt for %5 pt")
                           .arg(n + 1)
                           .arg(i.name, i.text)
                           .arg(i.font.pointSizeF())
                           .arg(i.fittedFrom());
    return out;
}
