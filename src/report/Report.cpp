/*
 * Lays a report's bands out into pages of items, row by row, and hands the pages to the caller, a
 * store or a sink. run drives it: it walks the source, works out which groups changed and calls
 * printBand, which resolves a band's texts and height, breaks the page when the band does not fit,
 * and places its items at m_y. That order matters, since a break prints headings through printBand
 * again before the waiting band is placed. finishPage adds the footer and passes the page on. Page
 * counts are filled in last, once the number of pages is known.
 */
#include "report/Report.h"
#include <QDateTime>
#include <stdexcept>
#include "platform/Format.h"
#include "report/PageStore.h"

namespace report {

namespace {
// Counts from the right: in "1234567" a blank goes in where 6 and then 3 digits remain, which
// gives "1 234 567". It expects digits alone, so FormatMask adds the sign afterwards.
QString groupThousands(const QString& digits) {
    QString out;
    const int n = digits.size();
    for (int i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0) out += QLatin1Char(' ');
        out += digits[i];
    }
    return out;
}

// Numbers convert directly and anything else is parsed from its text. On false, FormatMask prints
// the value's own text instead of a number.
bool toMoney(const QVariant& v, Money& m) {
    if (v.metaType() == QMetaType::fromType<Money>()) {
        m = v.value<Money>();
        return true;
    }
    switch (v.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong: m = Money(v.toLongLong()); return true;
    case QMetaType::Double:
    case QMetaType::Float: m = Money::fromDouble(v.toDouble()); return true;
    default: break;
    }
    auto parsed = Money::parse(v.toString().trimmed());
    if (!parsed) return false;
    m = *parsed;
    return true;
}
} // namespace

QString FormatMask(const QVariant& value, const QString& mask) {
    if (!value.isValid() || value.isNull()) return QString();
    const bool isDate = value.metaType().id() == QMetaType::QDate || value.metaType().id() == QMetaType::QDateTime;
    if (mask.isEmpty()) {
        // a listing's cells come formatted already: their text as it is
        if (value.metaType().id() == QMetaType::QString) return *static_cast<const QString*>(value.constData());
        if (value.metaType() == QMetaType::fromType<Money>()) return value.value<Money>().toString();
        if (value.metaType().id() == QMetaType::QDate) return FormatDate(value.toDate());
        if (value.metaType().id() == QMetaType::QDateTime) return FormatDate(value.toDateTime().date());
        return value.toString();
    }
    if (isDate) {
        QString q = mask;
        // In these masks "mm" is the month and "nn" the minutes, while Qt wants "MM" and "mm". The
        // months go first, or the minutes would become months too: "dd/mm/yyyy hh:nn" becomes
        // "dd/MM/yyyy hh:mm".
        q.replace(QLatin1String("mm"), QLatin1String("MM"));
        q.replace(QLatin1String("nn"), QLatin1String("mm"));
        if (value.metaType().id() == QMetaType::QDate) return value.toDate().toString(q);
        return value.toDateTime().toString(q);
    }
    Money m;
    if (!toMoney(value, m)) return value.toString();
    const int dot = mask.indexOf(QLatin1Char('.'));
    // The characters after the point give the decimals, four at most: "# ##0.00" has its point at
    // 5 in a size of 8, so 8 - 5 - 1 = 2.
    const int decimals = dot < 0 ? 0 : qBound(0, int(mask.size() - dot - 1), 4);
    // A mask without any "0" leaves a zero blank; with one, zero is printed.
    if (m.isZero() && !mask.contains(QLatin1Char('0'))) return QString();
    Money r = m.roundDecimals(decimals);
    QString text = r.abs().toString(decimals);
    QString intPart = text.section(QLatin1Char('.'), 0, 0);
    QString decPart = decimals > 0 ? text.section(QLatin1Char('.'), 1) : QString();
    const QString intMask = dot < 0 ? mask : mask.left(dot);
    if (intMask.contains(QLatin1Char(' '))) intPart = groupThousands(intPart);
    // Without a "0" before the point, a lone zero there is dropped: 0.5 under "#.00" prints ".50".
    if (!intMask.contains(QLatin1Char('0')) && intPart == QLatin1String("0")) intPart.clear();
    // A "#" after the point is an optional digit: trailing zeros there are not
    // printed ("0.####" prints 1 as "1", 1.5 as "1.5").
    if (decimals > 0) {
        const QString decMask = mask.mid(dot + 1, decimals);
        // Decimals up to the last "0" of the mask are kept. For "0.0#" that is one: 1.50 loses its
        // last zero and prints "1.5", while 2.00 stops at "2.0".
        const int required = int(decMask.lastIndexOf(QLatin1Char('0'))) + 1;
        while (decPart.size() > required && decPart.endsWith(QLatin1Char('0'))) decPart.chop(1);
    }
    QString out = intPart;
    if (!decPart.isEmpty()) out += QLatin1Char('.') + decPart;
    // The sign is taken from the rounded amount, so a small negative that rounds to zero prints
    // without a minus.
    if (r < Money(0)) out.prepend(QLatin1Char('-'));
    return out;
}

QString Element::resolvedText(int page, int pageCount, const QDateTime& when) const {
    // the clock is read only by the elements that print it (reading it costs a
    // look at the time zone each time)
    auto now = [&] { return when.isValid() ? when : QDateTime::currentDateTime(); };
    QString t;
    switch (system) {
    case SystemData::PageNumber: t = prefix + QString::number(page); break;
    case SystemData::PageCount: t = prefix + QString::number(pageCount); break;
    case SystemData::Date: t = prefix + FormatDate(now().date()); break;
    case SystemData::Time: t = prefix + FormatTime(now().time()); break;
    case SystemData::DateTime: {
        const QDateTime n = now();
        t = prefix + FormatDate(n.date()) + QLatin1Char(' ') + FormatTime(n.time());
        break;
    }
    case SystemData::None: {
        // A fixed text is printed as it stands, with neither mask nor prefix.
        if (!value) {
            t = text;
            break;
        }
        QVariant v = value();
        // a text without a mask prints as it is: taken out of the value
        if (mask.isEmpty() && v.metaType().id() == QMetaType::QString)
            t = std::move(*static_cast<QString*>(v.data()));
        else
            t = FormatMask(v, mask);
        if (!prefix.isEmpty()) t.prepend(prefix);
        break;
    }
    }
    // The hook comes last, so it gets the text with mask and prefix applied. It runs at each
    // resolving, which is why resolveBand leaves page numbers and page counts to be resolved
    // later, once.
    if (onPrint) onPrint(t);
    return t;
}

// --- Band ---

Element* Band::add(std::unique_ptr<Element> e) {
    // The band owns the element. The pointer returned stays good as more are added, since the
    // vector moves only the unique_ptrs, and ends when the element is removed.
    m_elements.push_back(std::move(e));
    return m_elements.back().get();
}

Element* Band::addText(const QString& name, const QRectF& rect, const QString& text, const QFont& font,
                       Qt::Alignment align) {
    auto e = std::make_unique<Element>();
    e->kind = ItemKind::Text;
    e->name = name;
    e->rect = rect;
    e->text = text;
    e->font = font;
    // Kept so that place can tell whether the font's size was changed since: only a text still at
    // this size is shrunk to fit its box.
    e->designPointSize = font.pointSizeF();
    e->align = align;
    return add(std::move(e));
}

// The function is stored, not called: resolveBand calls it for each printing of the band, so it
// must read the current row at that time.
Element* Band::addField(const QString& name, const QRectF& rect, std::function<QVariant()> value, const QFont& font,
                        Qt::Alignment align, const QString& mask) {
    Element* e = addText(name, rect, QString(), font, align);
    e->value = std::move(value);
    e->mask = mask;
    return e;
}

Element* Band::addSystem(const QString& name, const QRectF& rect, SystemData data, const QString& prefix,
                         const QFont& font, Qt::Alignment align) {
    Element* e = addText(name, rect, QString(), font, align);
    e->system = data;
    e->prefix = prefix;
    return e;
}

Element* Band::addLine(const QString& name, const QRectF& rect, double penWidth, Qt::PenStyle style) {
    auto e = std::make_unique<Element>();
    e->kind = ItemKind::Line;
    e->name = name;
    e->rect = rect;
    e->penWidth = penWidth;
    e->penStyle = style;
    return add(std::move(e));
}

Element* Band::addRect(const QString& name, const QRectF& rect, double penWidth, const QColor& fill, double radius,
                       Qt::PenStyle style) {
    auto e = std::make_unique<Element>();
    e->kind = ItemKind::Rect;
    e->name = name;
    e->rect = rect;
    e->penWidth = penWidth;
    e->fill = fill;
    e->radius = radius;
    e->penStyle = style;
    return add(std::move(e));
}

Element* Band::addCircle(const QString& name, const QRectF& rect, double penWidth, const QColor& fill) {
    Element* e = addRect(name, rect, penWidth, fill);
    e->kind = ItemKind::Ellipse;
    return e;
}

Element* Band::addPicture(const QString& name, const QRectF& rect, const QImage& picture) {
    auto e = std::make_unique<Element>();
    e->kind = ItemKind::Picture;
    e->name = name;
    e->rect = rect;
    e->picture = picture;
    return add(std::move(e));
}

Element* Band::addBarcode(const QString& name, const QRectF& rect, BarcodeKind kind, const QString& data,
                          bool showText) {
    auto e = std::make_unique<Element>();
    e->kind = ItemKind::Barcode;
    e->name = name;
    e->rect = rect;
    e->text = data;
    e->barcodeKind = kind;
    e->barcodeShowText = showText;
    // The font of the readable text under the bars.
    e->font = ReportFont(QStringLiteral("Arial"), 8);
    return add(std::move(e));
}

Element* Band::find(const QString& name) const {
    for (const auto& e : m_elements)
        if (e->name == name) return e.get();
    return nullptr;
}

// A missing name throws here, where find gives a null pointer; no element is created for it.
Element& Band::operator[](const QString& name) const {
    Element* e = find(name);
    if (!e) throw std::out_of_range(("no element " + name).toStdString());
    return *e;
}

// Removes every element of that name and destroys it, so pointers kept from the add methods or
// from find are no longer valid.
void Band::removeElement(const QString& name) {
    std::erase_if(m_elements, [&](const std::unique_ptr<Element>& e) { return e->name == name; });
}

// --- Report ---

Band* Report::addBand(BandKind kind, double height, const QString& name) {
    m_bands.push_back(std::make_unique<Band>(kind, height, name));
    Band* b = m_bands.back().get();
    // Only these two kinds are set here: a footer goes to the bottom, a summary follows the last
    // band unless alignToBottom is turned on afterwards.
    if (kind == BandKind::PageFooter || kind == BandKind::Summary) b->alignToBottom = kind == BandKind::PageFooter;
    return b;
}

// Gives the first band of the kind in the order they were added, or null. Callers print only that
// one, except for the group, sub-detail and detail bands that run collects itself.
Band* Report::band(BandKind kind) const {
    for (const auto& b : m_bands)
        if (b->kind == kind) return b.get();
    return nullptr;
}

Band* Report::find(const QString& name) const {
    for (const auto& b : m_bands)
        if (b->name == name) return b.get();
    return nullptr;
}

// The gaps between the columns are taken off before the division: 700 units in 3 columns with a
// spacing of 20 give (700 - 40) / 3 = 220. A column count below 1 is taken as 1.
double Report::bandWidth() const {
    const int n = std::max(1, columns);
    return (page.printableWidth() - columnSpacing * (n - 1)) / n;
}

// The lowest point a body band may reach. An enabled footer takes its design height off it; a
// disabled one gives that room back to the body.
double Report::bottomLimit() const {
    double limit = page.printableBottom();
    if (Band* f = band(BandKind::PageFooter); f && f->enabled) limit -= f->height;
    return limit;
}

namespace {
// A page count still to be printed. The item is noted by its indexes and not by address, because a
// page's items move as the page grows and leave memory when it is stored.
struct PendingCount {
    int page;
    size_t item;
    const Element* element;
};
// Points to the list that run keeps on its stack, so that place can add to it. Being thread_local,
// it is separate for reports generated on different threads; run sets it back to null on its way
// out.
thread_local std::vector<PendingCount>* g_pendingCounts = nullptr;
} // namespace

namespace {
// A text wider than its box (or, wrapped, taller than it) would be cut where it
// is painted: it prints smaller instead, half a point at a time, down to 45 %
// of its size (5 points at least): a long company name on a roll ticket.
void fitToBox(Item& it, bool stretched) {
    const double size = it.font.pointSizeF();
    // the text without its surrounding blanks, seen in place (most have none)
    const QStringView trimmed = QStringView(it.text).trimmed();
    if (size <= 0 || it.rect.width() <= 0 || trimmed.isEmpty()) return;
    // A cheaper test first: most texts fit, and a full measure of each would slow a long listing.
    if (!it.wrap && ReportTextSurelyFits(it.font, trimmed, it.rect.width() + 0.5)) return;
    const QString line = trimmed.size() == it.text.size() ? it.text : trimmed.toString();
    auto tooBig = [&] {
        // A stretched box has already grown to the height of its text, so only a wrapped text of
        // fixed height can be too tall.
        if (it.wrap) return !stretched && ReportTextHeight(it.font, it.text, it.rect.width()) > it.rect.height() + 0.5;
        return ReportTextWidth(it.font, line) > it.rect.width() + 0.5;
    };
    if (!tooBig()) return;
    // From 10 points the floor is max(5, 4.5) = 5, from 20 points it is 9. If nothing fits, the
    // text keeps the last size tried and is cut at its box.
    const double smallest = std::max(5.0, size * 0.45);
    it.editExtras().fittedFrom = size;
    for (double pt = size - 0.5; pt >= smallest; pt -= 0.5) {
        it.font.setPointSizeF(pt);
        if (!tooBig()) return;
    }
}
} // namespace

QDateTime Report::clockFor(SystemData data) {
    // A date printed on every page (a listing's heading) takes the clock's
    // reading again only when the day may have turned since: reading it costs
    // a look at the time zone, page after page of a long listing.
    constexpr qint64 reuseMs = 1000, dayMs = 24 * 3600 * 1000;
    if (data == SystemData::Date && m_clockAge.isValid() && m_clockRead.isValid()) {
        const qint64 age = m_clockAge.elapsed();
        // A reading is used again for less than a second, and only if it was taken before
        // 23:59:58, so midnight cannot fall between the two. Elements that print a time get a new
        // reading.
        if (age >= 0 && age < reuseMs && m_clockDayMs + 2 * reuseMs < dayMs) return m_clockRead;
    }
    m_clockRead = clock ? clock() : QDateTime::currentDateTime();
    m_clockDayMs = m_clockRead.time().msecsSinceStartOfDay();
    m_clockAge.start();
    return m_clockRead;
}

// Works out the texts and the final height before anything is placed, since printBand must know
// the height to decide on a page break. The list gets one entry for each visible text element, in
// band order, even an empty one: place walks it in step.
double Report::resolveBand(Band& b, BandTexts& texts) {
    double h = b.height;
    texts.reserve(texts.size() + b.elements().size());
    for (const auto& up : b.elements()) {
        Element* e = up.get();
        if (!e->visible || e->kind != ItemKind::Text) continue;
        const bool dated =
            e->system == SystemData::Date || e->system == SystemData::Time || e->system == SystemData::DateTime;
        // Left empty for now: the band may still move to the next page, and the page count is
        // known only at the end.
        QString t = (e->system == SystemData::PageNumber || e->system == SystemData::PageCount)
            ? QString()
            : e->resolvedText(m_pageNo, 0, dated ? clockFor(e->system) : QDateTime());
        if (e->stretch && !t.isEmpty()) {
            // The band grows to the foot of its text: one starting at 5 and needing 40 takes a
            // band of 20 to 45.
            double need = ReportTextHeight(e->font, t, e->rect.width());
            h = std::max(h, e->rect.top() + need);
        }
        texts.emplace_back(e, std::move(t));
    }
    return h;
}

void Report::place(Band& b, double x, double y, double width, double h, BandTexts& texts) {
    Page& pg = m_out.pages.back();
    if (b.color.isValid()) {
        // The background is the band's first item, so it is painted under the others.
        Item& bg = pg.items.emplace_back();
        bg.kind = ItemKind::Rect;
        bg.name = b.name + QStringLiteral(".color");
        bg.rect = QRectF(x, y, width, h);
        bg.penWidth = 0;
        bg.fill = b.color;
    }
    size_t ti = 0;
    for (const auto& up : b.elements()) {
        Element* e = up.get();
        if (!e->visible) continue;
        // An empty text or picture places nothing: it is left out before an
        // item is made for it (a listing's blank cells are many).
        QString t;
        if (e->kind == ItemKind::Text) {
            // The text is moved out, so a list serves for one placing. Comparing the element
            // guards the step between list and band; the index advances even for a text that is
            // then left out.
            if (ti < texts.size() && texts[ti].first == e) t = std::move(texts[ti].second);
            ++ti;
            // Resolved only now, after any page break, so it is the number of the page the band
            // really stands on.
            if (e->system == SystemData::PageNumber) t = e->resolvedText(m_pageNo, 0);
            // An empty page count keeps its item, because the final text is written into it by
            // index at the end.
            if (t.isEmpty() && e->system != SystemData::PageCount) continue;
        } else if (e->kind == ItemKind::Picture && e->picture.isNull()) {
            continue;
        }
        // Built from the element's values at once, in its place on the page:
        // a default item would first take the application's font, and a
        // temporary moved into the page costs a long listing as much again.
        // The members in their declared order.
        Item& it = pg.items.emplace_back(e->kind, e->name, e->rect.translated(x, y), std::move(t), e->font, e->color,
                                         e->align, e->wrap, e->penColor, e->penWidth, e->penStyle, e->fill, e->radius);
        if (e->kind == ItemKind::Text) {
            it.cell = e->cell == CellKind::Auto && e->system == SystemData::Date ? CellKind::Date : e->cell;
            it.role = m_role;
        }
        switch (e->kind) {
        case ItemKind::Text: {
            if (it.rect.width() <= 0) it.rect.setWidth(ReportTextWidth(e->font, it.text) + 1);
            if (e->stretch) {
                // The height is measured again for this element alone: resolveBand kept only the
                // tallest result for the whole band.
                double need = ReportTextHeight(e->font, it.text, e->rect.width());
                it.rect.setHeight(std::max(it.rect.height(), need));
                it.wrap = true;
            }
            if (it.rect.height() <= 0) it.rect.setHeight(ReportLineHeight(e->font));
            if (e->font.pointSizeF() == e->designPointSize) fitToBox(it, e->stretch);
            if (e->system == SystemData::PageCount && g_pendingCounts)
                g_pendingCounts->push_back({int(m_out.pages.size()) - 1, pg.items.size() - 1, e});
            break;
        }
        case ItemKind::Picture: it.editExtras().picture = e->picture; break;
        case ItemKind::Barcode: {
            if (e->barcodeModule > 0) {
                const int modules = BarcodeModules(e->barcodeKind, e->text);
                // A set module width decides the barcode's width in place of the design: 100
                // modules of 1.5 units make 150. It must come before the encoding, which lays the
                // bars out within it.rect.
                if (modules > 0) it.rect.setWidth(modules * e->barcodeModule);
            }
            EncodedBarcode bc = EncodeBarcode(e->barcodeKind, e->text, it.rect, e->barcodeShowText);
            if (!bc.ok) { // invalid data draws nothing
                // Takes back the item just added. The reference `it` is dead from here, hence the
                // jump straight to the next element.
                pg.items.pop_back();
                continue;
            }
            ItemExtras& x = it.editExtras();
            x.bars = std::move(bc.bars);
            x.barcodeText = bc.text;
            x.barcodeKind = e->barcodeKind;
            it.text = e->text;
            break;
        }
        default: break;
        }
    }
    (void)h;
}

// Opens a page and prints its headings. On the first page run prints the column header itself,
// after the title, so here it is printed only from the second page on. m_bodyTop is taken after
// those headings but before the repeated sub-detail header.
void Report::newPage() {
    ++m_pageNo;
    Page p;
    p.size = QSizeF(page.pageWidth(), page.pageHeight());
    // A page holds about as many items as the one before it.
    p.items.reserve(m_lastItems);
    m_out.pages.push_back(std::move(p));
    m_y = page.topMargin();
    // What a page after the first prints again of the pages before it.
    m_role = m_pageNo > 1 ? PageRole::RepeatedHeading : PageRole::Body;
    if (Band* hdr = band(BandKind::PageHeader); hdr && (m_pageNo > 1 || firstPageHeader)) printBand(*hdr);
    if (m_pageNo > 1)
        if (Band* ch = band(BandKind::ColumnHeader)) printBand(*ch);
    m_bodyTop = m_y;
    if (m_repeatHeader) printBand(*m_repeatHeader);
    m_role = PageRole::Body;
}

void Report::breakPage() {
    finishPage();
    newPage();
}

// Closes the current page: prints the footer against the bottom margin, whatever m_y is, then
// passes the page to the sink or the store, or keeps it in memory.
void Report::finishPage() {
    if (m_out.pages.empty()) return;
    if (Band* f = band(BandKind::PageFooter); f && f->enabled) {
        bool print = true;
        if (f->beforePrint) f->beforePrint(*f, print);
        if (print && f->enabled) {
            BandTexts texts;
            double h = resolveBand(*f, texts);
            m_role = PageRole::Foot;
            place(*f, page.leftMargin(), page.printableBottom() - h, page.printableWidth(), h, texts);
            m_role = PageRole::Body;
            if (f->afterPrint) f->afterPrint(*f);
        }
    }
    Page& done = m_out.pages.back();
    m_lastItems = done.items.size();
    if (m_sink) {
        m_sink->page(done);
        // The swap frees the memory, which clear() would keep. The empty page itself stays in
        // m_out.pages, because its size gives the number of pages.
        std::vector<Item>().swap(done.items);
    } else if (m_store) {
        m_store->append(done);
        std::vector<Item>().swap(done.items);
    } else if (done.items.capacity() - m_lastItems > m_lastItems / 8 + 8) {
        // a page kept in memory keeps no room it will not use (one that grew
        // past the page before it, a short last page)
        done.items.shrink_to_fit();
    }
    if (m_pageDone) m_pageDone(int(m_out.pages.size()));
}

// Ends a block of columns: what follows starts below the deepest column, not below the last band
// placed.
void Report::closeColumns() {
    if (!m_inColumns) return;
    m_inColumns = false;
    m_y = std::max(m_y, m_rowBottom);
    m_col = 0;
}

// Prints one band at the current position, then its child. It returns false when the band is
// disabled, refused by beforePrint or cancelled; run relies on this for the carried sum and for
// the repeated header.
bool Report::printBand(Band& b) {
    if (!b.enabled || m_cancelled) return false;
    bool print = true;
    // Called before the texts are resolved and the room is checked, so the hook may still change
    // the band's elements or turn it off.
    if (b.beforePrint) b.beforePrint(b, print);
    if (!print || !b.enabled) return false;
    if (m_bandTexts.size() <= m_bandDepth) m_bandTexts.resize(m_bandDepth + 1);
    // Each depth of nesting has its own list: a page break prints headings from inside this call,
    // and one shared list would lose the texts still waiting here. The reference must stay valid
    // when a nested call makes m_bandTexts grow.
    BandTexts& texts = m_bandTexts[m_bandDepth];
    texts.clear();
    // Lowers the depth on every way out, an exception from a hook included.
    struct Depth {
        size_t& depth;
        ~Depth() { --depth; }
    } depth{++m_bandDepth};
    const double h = resolveBand(b, texts);
    const bool frameBand = b.kind == BandKind::PageHeader || b.kind == BandKind::PageFooter;
    if (detailLike(b) && columns > 1) {
        const double w = bandWidth();
        if (!m_inColumns) {
            m_inColumns = true;
            m_col = 0;
            m_colTop = m_y;
            m_rowBottom = m_y;
        }
        // Filled row by row, and the page is broken only before the first column, so a row starts
        // whole on one page. The next row begins under the tallest band: heights of 30, 50 and 40
        // from 100 put it at 150.
        if (columnsAcross) {
            if (m_col == 0 && m_y + h > bottomLimit() && pageHasBody()) {
                breakPage();
                m_colTop = m_y;
                m_rowBottom = m_y;
            }
            place(b, page.leftMargin() + m_col * (w + columnSpacing), m_y, w, h, texts);
            m_rowBottom = std::max(m_rowBottom, m_y + h);
            if (++m_col >= columns) {
                m_col = 0;
                m_y = m_rowBottom;
            }
        } else {
            // Filled from top to bottom, one column after another. A band already at the top of
            // its column is placed even if it is too tall, as the next column would hold it no
            // better.
            if (m_y + h > bottomLimit() && m_y > m_colTop + 0.001) {
                if (++m_col >= columns) {
                    breakPage();
                    m_col = 0;
                    m_colTop = m_y;
                    m_rowBottom = m_y;
                } else {
                    m_y = m_colTop;
                }
            }
            place(b, page.leftMargin() + m_col * (w + columnSpacing), m_y, w, h, texts);
            m_y += h;
            m_rowBottom = std::max(m_rowBottom, m_y);
        }
    } else {
        if (!frameBand) closeColumns();
        // a band taller than a whole page prints alone on its page, cut at its foot
        if (!frameBand && b.forceNewPage && pageHasBody()) breakPage();
        // m_keepRoom keeps a sub-detail's header with its first row: at 950 with a limit of 1000,
        // a header of 30 fits, but with a row of 25 to come it goes to the next page. The 0.001
        // absorbs rounding.
        if (!frameBand && m_y + h + m_keepRoom > bottomLimit() + 0.001 && pageHasBody()) breakPage();
        double y = m_y;
        // Moves the band down so that it ends at the limit, but never up over what is already
        // printed.
        if (b.alignToBottom && !frameBand) y = std::max(m_y, bottomLimit() - h);
        place(b, page.leftMargin(), y, page.printableWidth(), h, texts);
        m_y = y + h;
    }
    if (b.afterPrint) b.afterPrint(b);
    // The child is a band of its own, with its own hooks and its own check for room, so it may
    // land on the page after its parent.
    if (b.child) printBand(*b.child);
    return true;
}

ReportPages Report::generate(const std::function<void(int)>& pageDone) {
    run(pageDone);
    // the pages go to the caller (a long label run is not copied); lastPages()
    // serves while generating
    ReportPages out = std::move(m_out);
    m_out = ReportPages();
    return out;
}

void Report::generateTo(PageStore& store, const std::function<void(int)>& pageDone) {
    store.clear();
    // the onFinish hooks work on every page at once: those reports (a
    // document's few pages) are finished in memory, then stored
    m_store = onFinish ? nullptr : &store;
    // Clears the pointer even when run throws: a later generation must not write to a store that
    // may be gone.
    struct Unset {
        Report* r;
        ~Unset() { r->m_store = nullptr; }
    } unset{this};
    run(pageDone);
    if (!m_store) {
        store.assign(std::move(m_out));
    } else {
        store.title = m_out.title;
        store.setup = m_out.setup;
    }
    m_out = ReportPages();
}

// Tells whether a page is final as soon as it is laid out, which lets it go to a sink at once.
bool Report::paintsAsLaidOut() const {
    if (onFinish) return false;
    for (const auto& b : m_bands)
        for (const auto& e : b->elements())
            if (e->system == SystemData::PageCount) return false;
    return true;
}

void Report::generateTo(PageSink& sink, const std::function<void(int)>& pageDone) {
    if (m_generating) throw std::logic_error("report already generating");
    // Done before the test below, because onPrepare may still change the bands or set onFinish.
    prepareOnce();
    if (!paintsAsLaidOut()) {
        // a page count or the onFinish hook needs every page first
        PageStore store;
        // The sink receives nothing until the store holds all the pages with their counts.
        generateTo(store, pageDone);
        sink.start(store.title);
        for (int i = 0; i < store.count(); ++i) sink.page(store.page(i));
        return;
    }
    m_sink = &sink;
    struct Unset {
        Report* r;
        ~Unset() { r->m_sink = nullptr; }
    } unset{this};
    run(pageDone);
    m_out = ReportPages();
}

void Report::prepareOnce() {
    if (m_prepared) return;
    // Set before the call, so onPrepare runs once at most, even if it throws or leads back here.
    m_prepared = true;
    if (onPrepare) onPrepare();
}

// Lays out the whole report; the public generate methods differ only in where its pages go. A call
// made while another is running throws, since both would share the same layout state.
void Report::run(const std::function<void(int)>& pageDone) {
    if (m_generating) throw std::logic_error("report already generating");
    m_generating = true;
    struct Done {
        Report* r;
        ~Done() {
            r->m_generating = false;
            r->m_pageDone = nullptr;
            g_pendingCounts = nullptr;
        }
    } done{this};
    std::vector<PendingCount> counts;
    g_pendingCounts = &counts;
    m_pageDone = pageDone;
    m_cancelled = false;
    prepareOnce();
    bool rerun = false;
// A second run starts here, so all that the first one changed is reset below. rerun stays outside,
// which limits the repeat to one.
again:
    counts.clear();
    m_out = ReportPages();
    if (m_store) m_store->clear();
    m_lastItems = 0;
    // the pages of a first run are gone: a preview drops the page it showed
    if (rerun && m_pageDone) m_pageDone(0);
    m_pageNo = 0;
    m_role = PageRole::Body;
    m_carry = Money();
    m_y = 0;
    m_inColumns = false;
    m_col = 0;
    m_repeatHeader = nullptr;
    m_keepRoom = 0;
    m_clockAge.invalidate();
    m_bandDepth = 0;
    // Called before the title, the page setup and the first row are taken, so what the hook
    // changes there still counts.
    if (onStart) onStart();
    m_out.title = title;
    m_out.setup = page;
    // a run again voids the pages handed before
    if (m_sink) m_sink->start(title);
    if (source) source->first();

    newPage();
    if (Band* t = band(BandKind::Title)) printBand(*t);
    if (Band* ch = band(BandKind::ColumnHeader)) printBand(*ch);

    std::vector<Band*> groups;
    std::vector<Band*> subs;
    Band* detail = nullptr;
    for (const auto& b : m_bands) {
        if (b->kind == BandKind::GroupHeader) groups.push_back(b.get());
        if (b->kind == BandKind::SubDetail) subs.push_back(b.get());
        if (b->kind == BandKind::Detail && !detail) detail = b.get();
    }
    std::vector<QVariant> current(groups.size());
    bool started = false;
    auto hasRow = [&] {
        if (m_cancelled) return false;
        if (source) return !source->eof();
        // Without a source, moreData alone decides whether another row follows. Nothing in this
        // loop moves it on, so it must advance by itself; with neither, no row is printed.
        return moreData ? moreData() : false;
    };
    while (hasRow()) {
        std::vector<QVariant> values(groups.size());
        size_t level = groups.size();
        for (size_t i = 0; i < groups.size(); ++i) {
            values[i] = groups[i]->groupExpression ? groups[i]->groupExpression() : QVariant();
            // level is the outermost group whose value changed, and the groups inside it start
            // again with it. With region and town, a new town alone gives 1, a new region gives 0
            // even if the town is the same. No change leaves it at groups.size().
            if (level == groups.size() && (!started || values[i] != current[i])) level = i;
        }
        // Closes the ended groups from the innermost outwards. The source already stands on the
        // first row of the new group, so a footer must print totals kept aside, not fields of the
        // current row.
        if (started)
            for (size_t j = groups.size(); j-- > level;)
                if (groups[j]->groupFooter) printBand(*groups[j]->groupFooter);
        for (size_t i = level; i < groups.size(); ++i) {
            // The first row of the report breaks no page: its group follows the title.
            if (groups[i]->newPageOnGroup && started) {
                closeColumns();
                if (pageHasBody()) breakPage();
            }
            printBand(*groups[i]);
            current[i] = values[i];
        }
        started = true;
        // Added after the band is printed, and only if it was: a page break made for this row
        // still sees the sum without it.
        if (detail && printBand(*detail) && carryExpression) m_carry += carryExpression();
        for (Band* s : subs) {
            // Comes before the source is looked at, so that it can open the rows belonging to the
            // current master row.
            if (s->openForMaster) s->openForMaster();
            if (!s->source) continue;
            s->source->first();
            if (s->header && (s->headerWithoutRows || !s->source->eof()) && !m_cancelled) {
                // Room for one row is asked for along with the header, so that it does not stand
                // alone at the foot of a page. It is reset right after, or later bands would break
                // too early.
                m_keepRoom = s->source->eof() ? 0 : s->height;
                const bool headed = printBand(*s->header);
                m_keepRoom = 0;
                // Set only once the header is printed: a break made for the header itself would
                // otherwise print it twice. While the rows run, newPage prints it again on each
                // new page.
                if (headed) m_repeatHeader = s->header;
            }
            for (; !s->source->eof() && !m_cancelled; s->source->next()) printBand(*s);
            m_repeatHeader = nullptr;
        }
        if (source) source->next();
    }
    // The source's row count, read cheaply before the first row, turned out
    // wrong at the last one: the layout ran on a wrong count, so the report
    // runs once more, the source giving the count it found.
    if (source && !m_cancelled && !rerun && source->rowCountWrong()) {
        rerun = true;
        goto again;
    }
    if (started)
        for (size_t j = groups.size(); j-- > 0;)
            if (groups[j]->groupFooter) printBand(*groups[j]->groupFooter);
    closeColumns();
    if (Band* s = band(BandKind::Summary)) printBand(*s);
    finishPage();

    const int count = int(m_out.pages.size());
    for (const PendingCount& pc : counts) {
        if (m_store) {
            // Resolved with the 1-based page number: an item on page index 2 of 7 gets 3 and 7.
            // The page is already in the file, so the store keeps the text beside it.
            m_store->setText(pc.page, pc.item, pc.element->resolvedText(pc.page + 1, count));
            continue;
        }
        Item& it = m_out.pages[pc.page].items[pc.item];
        it.text = pc.element->resolvedText(pc.page + 1, count);
        if (it.rect.width() <= 0) it.rect.setWidth(ReportTextWidth(it.font, it.text) + 1);
    }
    // Runs after the page counts are filled in, on pages that are all in memory: generateTo sets
    // no store when this hook exists. A cancelled run skips it.
    if (onFinish && !m_cancelled) onFinish(m_out);
}

} // namespace report
