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
// Texts are laid out at the scale they were measured at (the painter scaled
// down by it while they paint), so that each takes on paper the width it
// measured: at the device's own size of the font, rounded advances may make a
// line that measured within its box come out wider than it. A wrapped text is
// painted line by line where it was measured to break: left to wrap itself,
// a line a hair wider would push the text a line further than its box holds,
// over whatever stands under it.
class TextPainter {
public:
    explicit TextPainter(QPainter& p) : m_p(p), m_shapes(p.transform()) {
        m_texts = QTransform::fromScale(1 / kScale, 1 / kScale) * m_shapes;
    }
    // Shapes are painted in design units.
    void shapes() {
        if (!m_scaled) return;
        m_p.setTransform(m_shapes);
        m_scaled = false;
    }
    // The painter's font was set by other work.
    void forgetFont() { m_hasFont = false; }
    void paint(const Item& i) {
        if (!m_scaled) {
            m_p.setTransform(m_texts);
            m_scaled = true;
        }
        // a listing's thousands of texts share a few fonts
        if (!m_hasFont || !(i.font == m_designFont)) {
            m_designFont = i.font;
            QFont font = deviceFont(i.font, m_p);
            font.setPointSizeF(font.pointSizeF() * kScale);
            m_p.setFont(font);
            m_hasFont = true;
        }
        m_p.setPen(i.color);
        const QRectF box(i.rect.left() * kScale, i.rect.top() * kScale, i.rect.width() * kScale,
                         i.rect.height() * kScale);
        if (!i.wrap) {
            m_p.drawText(box, int(i.align), i.text);
            return;
        }
        const QStringList lines = ReportWrappedLines(i.font, i.text, i.rect.width());
        const double lineHeight = ReportLineHeight(i.font) * kScale;
        const double height = lineHeight * double(lines.size());
        double top = box.top();
        if (i.align & Qt::AlignBottom)
            top = box.bottom() - height;
        else if (i.align & Qt::AlignVCenter)
            top = box.center().y() - height / 2;
        const int across = int(i.align & Qt::AlignHorizontal_Mask);
        // what the box cannot hold is cut at its edge, as a text drawn whole is
        const bool cut = height > box.height() + 0.5 * kScale;
        if (cut) {
            m_p.save();
            m_p.setClipRect(box, Qt::IntersectClip);
        }
        for (int n = 0; n < lines.size(); ++n) {
            // a line keeps the blank it broke after: not counted when it is placed
            QStringView line(lines[n]);
            while (!line.isEmpty() && line.back().isSpace()) line.chop(1);
            m_p.drawText(QRectF(box.left(), top + lineHeight * n, box.width(), lineHeight),
                         across | Qt::AlignTop | Qt::TextDontClip, line.toString());
        }
        if (cut) m_p.restore();
    }

private:
    static constexpr double kScale = TextMeasureScale;
    QPainter& m_p;
    QTransform m_shapes, m_texts;
    bool m_scaled = false;
    QFont m_designFont;
    bool m_hasFont = false;
};
} // namespace

void PaintPage(const Page& page, QPainter& p) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    TextPainter texts(p);
    for (const Item& i : page.items) {
        if (i.kind != ItemKind::Text) texts.shapes();
        switch (i.kind) {
        case ItemKind::Text: {
            texts.paint(i);
            continue;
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
                texts.forgetFont();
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
