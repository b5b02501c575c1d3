/*
 * Lays out items left to right in rows, starting a new row when the next item no longer fits. Both
 * measuring and placing go through arrange(), so the height promised to Qt for a width matches the
 * rows later drawn at it. Items sit in one list, and a single index into it marks where the
 * right-hand group begins.
 */
#include "ui/FlowLayout.h"

#include <QWidget>
#include <algorithm>

namespace {
// A row as wide as this at most is asked for at first; wider rows wrap.
constexpr int kPreferredRowWidth = 900;
} // namespace

TFlowLayout::TFlowLayout(QWidget* parent) : QLayout(parent) { setContentsMargins(0, 0, 0, 0); }

// The layout owns its items; takeAt(0) returns null once the list is empty, which ends the loop.
TFlowLayout::~TFlowLayout() {
    while (QLayoutItem* item = takeAt(0)) delete item;
}

void TFlowLayout::addItem(QLayoutItem* item) { m_items << item; }

void TFlowLayout::addStretch() { m_rightFrom = int(m_items.size()); }

int TFlowLayout::count() const { return int(m_items.size()); }

QLayoutItem* TFlowLayout::itemAt(int index) const { return m_items.value(index); }

QLayoutItem* TFlowLayout::takeAt(int index) {
    if (index < 0 || index >= m_items.size()) return nullptr;
    // Keeps the boundary on the same item: with it at 3, taking item 1 moves it to 2. The value -1
    // is never above a valid index, so it stays.
    if (m_rightFrom > index) --m_rightFrom;
    return m_items.takeAt(index);
}

Qt::Orientations TFlowLayout::expandingDirections() const { return Qt::Horizontal; }

bool TFlowLayout::hasHeightForWidth() const { return true; }

int TFlowLayout::heightForWidth(int width) const { return arrange(QRect(0, 0, width, 0), false); }

QSize TFlowLayout::minimumSize() const {
    QSize size;
    for (const QLayoutItem* item : m_items)
        if (!item->isEmpty()) size = size.expandedTo(item->minimumSize());
    const QMargins m = contentsMargins();
    return size + QSize(m.left() + m.right(), m.top() + m.bottom());
}

QSize TFlowLayout::sizeHint() const {
    int row = 0;
    for (const QLayoutItem* item : m_items)
        if (!item->isEmpty()) row += item->sizeHint().width() + std::max(0, spacing());
    const int width = std::max(minimumSize().width(), std::min(row, kPreferredRowWidth));
    return {width, heightForWidth(width)};
}

void TFlowLayout::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

int TFlowLayout::arrange(const QRect& rect, bool apply) const {
    const QMargins m = contentsMargins();
    const QRect area = rect.adjusted(m.left(), m.top(), -m.right(), -m.bottom());
    const int gap = std::max(0, spacing());
    int y = area.y();
    int i = 0;
    const int n = int(m_items.size());
    while (i < n) {
        // One line: as many items as its width holds (at least one).
        QList<int> line;
        int used = 0;
        int height = 0;
        for (; i < n; ++i) {
            const QLayoutItem* item = m_items[i];
            if (item->isEmpty()) continue;
            const int w = item->sizeHint().width();
            // With width 200, gap 6 and items 90 wide, two use 186 and a third would need 282, so
            // it wraps. An item wider than the area still gets a line, or the loop would never
            // advance.
            if (!line.isEmpty() && used + gap + w > area.width()) break;
            used += (line.isEmpty() ? 0 : gap) + w;
            height = std::max(height, item->sizeHint().height());
            line << i;
        }
        // Only hidden items were left, so no height is added for them.
        if (line.isEmpty()) break;
        if (apply) {
            const int free = std::max(0, area.width() - used);
            int x = area.x();
            bool pushed = false;
            for (const int k : line) {
                // Testing >= lets a hidden boundary item or a later line still push right.
                if (!pushed && m_rightFrom >= 0 && k >= m_rightFrom) {
                    x += free; // the right group at the line's end
                    pushed = true;
                }
                QLayoutItem* item = m_items[k];
                const QSize s = item->sizeHint();
                item->setGeometry(QRect(QPoint(x, y + (height - s.height()) / 2), s));
                x += s.width() + gap;
            }
        }
        y += height + gap;
    }
    // Drops the gap after the last line; without lines the difference is negative and becomes 0.
    return std::max(0, y - gap - area.y()) + m.top() + m.bottom();
}
