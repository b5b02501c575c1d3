#include "report/PageModel.h"
#include <QPaintDevice>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>

namespace report {

const ItemExtras& Item::noExtras() {
    static const ItemExtras none;
    return none;
}

std::vector<const Item*> Page::textsInReadingOrder() const {
    std::vector<const Item*> t;
    for (const Item& i : items)
        if (i.kind == ItemKind::Text && !i.text.isEmpty()) t.push_back(&i);
    std::stable_sort(t.begin(), t.end(), [](const Item* a, const Item* b) {
        if (std::abs(a->rect.top() - b->rect.top()) > 2.0) return a->rect.top() < b->rect.top();
        return a->rect.left() < b->rect.left();
    });
    return t;
}

const Item* Page::findText(const QString& text) const {
    for (const Item& i : items)
        if (i.kind == ItemKind::Text && i.text == text) return &i;
    return nullptr;
}

const Item* Page::findNamed(const QString& name) const {
    for (const Item& i : items)
        if (i.name == name) return &i;
    return nullptr;
}

std::vector<const Item*> Page::allNamed(const QString& name) const {
    std::vector<const Item*> r;
    for (const Item& i : items)
        if (i.name == name) r.push_back(&i);
    return r;
}

QStringList Page::texts() const {
    QStringList l;
    for (const Item* i : textsInReadingOrder()) l << i->text;
    return l;
}

QStringList ReportPages::allTexts() const {
    QStringList l;
    for (const Page& p : pages) l << p.texts();
    return l;
}

void BeginDesignUnits(QPainter& painter, double zoom) {
    const double dpi = painter.device() ? painter.device()->logicalDpiX() : UnitsPerInch;
    const double dpiY = painter.device() ? painter.device()->logicalDpiY() : UnitsPerInch;
    painter.scale(zoom * dpi / UnitsPerInch, zoom * dpiY / UnitsPerInch);
}

namespace {
// The painter's transform maps design units to device pixels; a font in points
// is sized by the device's own resolution, so it is brought back to units here.
QFont deviceFont(const QFont& f, QPainter& p) {
    QFont d(f);
    const double dpi = p.device() ? p.device()->logicalDpiY() : UnitsPerInch;
    d.setPointSizeF(f.pointSizeF() * UnitsPerInch / dpi);
    return d;
}

QPen penOf(const Item& i) {
    if (i.penWidth <= 0) return Qt::NoPen;
    QPen pen(i.penColor);
    pen.setWidthF(i.penWidth);
    pen.setStyle(i.penStyle);
    return pen;
}
} // namespace

void PaintPage(const Page& page, QPainter& p) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    for (const Item& i : page.items) {
        switch (i.kind) {
        case ItemKind::Text: {
            p.setFont(deviceFont(i.font, p));
            p.setPen(i.color);
            int flags = int(i.align);
            if (i.wrap) flags |= Qt::TextWordWrap;
            // lines cut as they were measured: a word too wide breaks inside
            p.drawText(i.rect, flags, i.wrap ? ReportWrappedText(i.font, i.text, i.rect.width()) : i.text);
            break;
        }
        case ItemKind::Line: {
            p.setPen(penOf(i));
            if (i.rect.width() >= i.rect.height()) {
                double y = i.rect.center().y();
                p.drawLine(QPointF(i.rect.left(), y), QPointF(i.rect.right(), y));
            } else {
                double x = i.rect.center().x();
                p.drawLine(QPointF(x, i.rect.top()), QPointF(x, i.rect.bottom()));
            }
            break;
        }
        case ItemKind::Rect:
            p.setPen(penOf(i));
            p.setBrush(i.fill.isValid() ? QBrush(i.fill) : QBrush(Qt::NoBrush));
            if (i.radius > 0)
                p.drawRoundedRect(i.rect, i.radius, i.radius);
            else
                p.drawRect(i.rect);
            break;
        case ItemKind::Ellipse:
            p.setPen(penOf(i));
            p.setBrush(i.fill.isValid() ? QBrush(i.fill) : QBrush(Qt::NoBrush));
            p.drawEllipse(i.rect);
            break;
        case ItemKind::Picture:
            if (!i.picture().isNull()) p.drawImage(i.rect, i.picture());
            break;
        case ItemKind::Barcode: {
            p.setPen(Qt::NoPen);
            p.setBrush(Qt::black);
            for (const QRectF& b : i.bars()) p.drawRect(b);
            if (!i.barcodeText().isEmpty()) {
                p.setFont(deviceFont(i.font, p));
                p.setPen(Qt::black);
                double h = ReportLineHeight(i.font);
                p.drawText(QRectF(i.rect.left(), i.rect.bottom() - h, i.rect.width(), h),
                           Qt::AlignHCenter | Qt::AlignBottom, i.barcodeText());
            }
            break;
        }
        }
    }
    p.restore();
}

} // namespace report
