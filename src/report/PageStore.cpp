/*
 * Packs a page into a byte record at the end of one temporary file and unpacks it again by its
 * index. append and page are two halves of one format: the fields come in the same order and with
 * the same types in both, so a change to one needs the matching change to the other. Names, fonts
 * and pictures stand in a record as numbers into tables held in memory, so only the store that
 * wrote a record can read it. Texts set later stay beside the file and are laid over the items
 * when page rebuilds them.
 */
#include "report/PageStore.h"
#include <QDataStream>
#include <QDir>
#include <stdexcept>

namespace report {

namespace {
constexpr quint32 kNone = 0xffffffffu;

// What an item holds beyond its kind, name, rectangle and text: only the
// fields that differ from a default item are written.
enum Field : quint16 {
    HasText = 1 << 0,
    HasFont = 1 << 1,
    HasColor = 1 << 2,
    HasAlign = 1 << 3,
    // The flag is itself the value: no data follows it in the record.
    Wrapped = 1 << 4,
    HasPenColor = 1 << 5,
    HasPenWidth = 1 << 6,
    HasPenStyle = 1 << 7,
    HasFill = 1 << 8,
    HasRadius = 1 << 9,
    HasPicture = 1 << 10,
    HasBars = 1 << 11,
    HasBarcodeText = 1 << 12,
    HasBarcodeKind = 1 << 13,
    HasFittedFrom = 1 << 14,
    // The sixteenth and last bit of a quint16: one more field needs a wider type here, in append
    // and in page.
    HasCell = 1 << 15,
};

// Built once, on first use. page starts from a fresh Item as well, so a field left out of the
// record comes back with the same default it was compared to here.
const Item& defaultItem() {
    static const Item d;
    return d;
}
} // namespace

PageStore::PageStore() = default;
PageStore::~PageStore() = default;

// The new number is the table's size before the name goes in, so m_names[id] finds it again.
// Entries are only ever added, which keeps the numbers in records already written valid.
quint32 PageStore::nameId(const QString& name) {
    auto it = m_nameIds.constFind(name);
    if (it != m_nameIds.cend()) return *it;
    const quint32 id = quint32(m_names.size());
    m_names.push_back(name);
    m_nameIds.insert(name, id);
    return id;
}

quint32 PageStore::fontId(const QFont& font) {
    auto it = m_fontIds.constFind(font);
    if (it != m_fontIds.cend()) return *it;
    const quint32 id = quint32(m_fonts.size());
    m_fonts.push_back(font);
    m_fontIds.insert(font, id);
    return id;
}

// Copies of one QImage share its cache key, so a logo printed on a thousand pages is held once.
// Two images loaded apart have two keys, and two entries, even when their pixels are equal.
quint32 PageStore::pictureId(const QImage& picture) {
    auto it = m_pictureIds.constFind(picture.cacheKey());
    if (it != m_pictureIds.cend()) return *it;
    const quint32 id = quint32(m_pictures.size());
    m_pictures.push_back(picture);
    m_pictureIds.insert(picture.cacheKey(), id);
    return id;
}

void PageStore::append(const Page& page) {
    const Item& d = defaultItem();
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        // The version decides how Qt writes types such as QRectF and QColor: page must set the
        // same one.
        out.setVersion(QDataStream::Qt_6_0);
        out << quint32(page.items.size());
        for (const Item& i : page.items) {
            quint16 f = 0;
            if (!i.text.isEmpty()) f |= HasText;
            f |= HasFont; // every item keeps its element's font, as in memory
            if (i.color != d.color) f |= HasColor;
            if (i.align != d.align) f |= HasAlign;
            if (i.wrap) f |= Wrapped;
            if (i.penColor != d.penColor) f |= HasPenColor;
            if (i.penWidth != d.penWidth) f |= HasPenWidth;
            if (i.penStyle != d.penStyle) f |= HasPenStyle;
            if (i.fill.isValid()) f |= HasFill;
            if (i.radius != 0) f |= HasRadius;
            if (!i.picture().isNull()) f |= HasPicture;
            if (!i.bars().empty()) f |= HasBars;
            if (!i.barcodeText().isEmpty()) f |= HasBarcodeText;
            if (i.barcodeKind() != d.barcodeKind()) f |= HasBarcodeKind;
            if (i.fittedFrom() != 0) f |= HasFittedFrom;
            // One flag covers both fields: when either differs from its default, both are written.
            if (i.cell != d.cell || i.role != d.role) f |= HasCell;
            // These four open every item's record. The flags come before the optional fields
            // because page needs them to know which of those follow.
            out << quint8(i.kind) << f << nameId(i.name) << i.rect;
            if (f & HasText) out << i.text;
            if (f & HasFont) out << fontId(i.font);
            if (f & HasColor) out << i.color;
            if (f & HasAlign) out << qint32(i.align.toInt());
            if (f & HasPenColor) out << i.penColor;
            if (f & HasPenWidth) out << i.penWidth;
            if (f & HasPenStyle) out << qint32(i.penStyle);
            if (f & HasFill) out << i.fill;
            if (f & HasRadius) out << i.radius;
            if (f & HasPicture) out << pictureId(i.picture());
            if (f & HasBars) {
                out << quint32(i.bars().size());
                for (const QRectF& b : i.bars()) out << b;
            }
            if (f & HasBarcodeText) out << i.barcodeText();
            if (f & HasBarcodeKind) out << qint32(i.barcodeKind());
            if (f & HasFittedFrom) out << i.fittedFrom();
            if (f & HasCell) out << quint8(i.cell) << quint8(i.role);
        }
    }
    if (!m_file) {
        // QTemporaryFile makes the file its owner's only: the pages hold the
        // dossier's data.
        m_file = std::make_unique<QTemporaryFile>(QDir::tempPath() + QStringLiteral("/nardex-pages-XXXXXX"));
        if (!m_file->open()) {
            m_file.reset();
            throw std::runtime_error("les pages de l'état ne peuvent pas être écrites dans le dossier temporaire");
        }
        m_end = 0;
    }
    // page leaves the file's position where its last read ended; without this seek a page appended
    // after a read would land over earlier ones.
    if (m_file->pos() != m_end) m_file->seek(m_end);
    if (m_file->write(bytes) != bytes.size())
        throw std::runtime_error("les pages de l'état ne peuvent pas être écrites dans le dossier temporaire");
    // Reached only after a full write: a failed one leaves count() and m_end as they were, and the
    // next append starts again at the same offset.
    m_index.push_back({m_end, bytes.size(), page.size});
    m_end += bytes.size();
}

Page PageStore::page(int index) const {
    Page p;
    // An index out of range gives an empty page, not an exception.
    if (index < 0 || index >= count()) return p;
    const Entry& e = m_index[size_t(index)];
    p.size = e.pageSize;
    // Sends what append left in the file's buffer to the file before reading. This method is const
    // but moves the position that append shares with it.
    m_file->flush();
    m_file->seek(e.offset);
    const QByteArray bytes = m_file->read(e.size);
    if (bytes.size() != e.size) throw std::runtime_error("les pages de l'état ne peuvent pas être relues");
    QDataStream in(bytes);
    in.setVersion(QDataStream::Qt_6_0);
    quint32 n = 0;
    in >> n;
    p.items.reserve(n);
    for (quint32 k = 0; k < n; ++k) {
        // The item starts with its defaults, and only the fields flagged in its record are read
        // over them.
        Item& i = p.items.emplace_back();
        quint8 kind = 0;
        quint16 f = 0;
        quint32 id = 0;
        in >> kind >> f >> id >> i.rect;
        i.kind = ItemKind(kind);
        i.name = m_names[id];
        if (f & HasText) in >> i.text;
        if (f & HasFont) {
            in >> id;
            i.font = m_fonts[id];
        }
        if (f & HasColor) in >> i.color;
        if (f & HasAlign) {
            qint32 a = 0;
            in >> a;
            i.align = Qt::Alignment::fromInt(a);
        }
        i.wrap = f & Wrapped;
        if (f & HasPenColor) in >> i.penColor;
        if (f & HasPenWidth) in >> i.penWidth;
        if (f & HasPenStyle) {
            qint32 s = 0;
            in >> s;
            i.penStyle = Qt::PenStyle(s);
        }
        if (f & HasFill) in >> i.fill;
        if (f & HasRadius) in >> i.radius;
        if (f & HasPicture) {
            in >> id;
            // editExtras allocates, so it is called only under a flag: a plain text comes back
            // without extras.
            i.editExtras().picture = m_pictures[id];
        }
        if (f & HasBars) {
            quint32 bars = 0;
            in >> bars;
            std::vector<QRectF>& out = i.editExtras().bars;
            out.resize(bars);
            for (QRectF& b : out) in >> b;
        }
        if (f & HasBarcodeText) in >> i.editExtras().barcodeText;
        if (f & HasBarcodeKind) {
            qint32 b = 0;
            in >> b;
            i.editExtras().barcodeKind = BarcodeKind(b);
        }
        if (f & HasFittedFrom) in >> i.editExtras().fittedFrom;
        if (f & HasCell) {
            quint8 cell = 0, role = 0;
            in >> cell >> role;
            i.cell = CellKind(cell);
            i.role = PageRole(role);
        }
    }
    // QDataStream keeps its first error, so one test after the loop covers the reads of all the
    // items.
    if (in.status() != QDataStream::Ok) throw std::runtime_error("les pages de l'état ne peuvent pas être relues");
    // The map is ordered by page, then item, so the texts of one page lie side by side: the loop
    // starts at the page's first and ends at another page's.
    for (auto t = m_texts.lower_bound({index, 0}); t != m_texts.end() && t->first.first == index; ++t) {
        if (t->first.second >= p.items.size()) continue;
        Item& it = p.items[t->first.second];
        it.text = t->second;
        if (it.rect.width() <= 0) it.rect.setWidth(ReportTextWidth(it.font, it.text) + 1);
    }
    return p;
}

// The file is not touched: the text waits in the map until page is asked for. A second call for
// the same item replaces the first text.
void PageStore::setText(int page, size_t item, const QString& text) { m_texts[{page, item}] = text; }

// Empties the file but keeps it open for the next run. The name, font and picture tables stay too,
// so their numbers go on from where they were.
void PageStore::clear() {
    m_index.clear();
    m_texts.clear();
    m_end = 0;
    if (m_file) m_file->resize(0);
}

ReportPages PageStore::materialise() const {
    ReportPages r;
    r.title = title;
    r.setup = setup;
    r.pages.reserve(size_t(count()));
    for (int i = 0; i < count(); ++i) r.pages.push_back(page(i));
    return r;
}

void PageStore::assign(ReportPages&& pages) {
    clear();
    title = pages.title;
    setup = pages.setup;
    for (Page& p : pages.pages) {
        append(p);
        // Frees the page as soon as it is written, so that the whole model is not held in memory
        // until the end.
        p = Page();
    }
}

} // namespace report
