#include "report/ReportUnits.h"
#include <QFontMetricsF>
#include <QHash>
#include <QImage>
#include <QTextBoundaryFinder>
#include <QTextLayout>
#include <QTextOption>
#include <array>
#include <cmath>
#include <iterator>
#include <memory>

namespace report {

QString MappedFamily(const QString& family) {
    static const QHash<QString, QString> map = {
        {QStringLiteral("arial"), QStringLiteral("Liberation Sans")},
        {QStringLiteral("helvetica"), QStringLiteral("Liberation Sans")},
        {QStringLiteral("arial narrow"), QStringLiteral("Liberation Sans Narrow")},
        {QStringLiteral("times new roman"), QStringLiteral("Liberation Serif")},
        {QStringLiteral("times"), QStringLiteral("Liberation Serif")},
        {QStringLiteral("courier new"), QStringLiteral("Liberation Mono")},
        {QStringLiteral("courier"), QStringLiteral("Liberation Mono")},
        {QStringLiteral("verdana"), QStringLiteral("DejaVu Sans")},
        {QStringLiteral("tahoma"), QStringLiteral("DejaVu Sans")},
        {QStringLiteral("ms sans serif"), QStringLiteral("DejaVu Sans")},
        {QStringLiteral("comic sans ms"), QStringLiteral("DejaVu Sans")},
    };
    const QString key = family.trimmed().toLower();
    auto it = map.constFind(key);
    if (it != map.constEnd()) return it.value();
    if (key.startsWith(QLatin1String("liberation")) || key.startsWith(QLatin1String("dejavu"))) return family.trimmed();
    return QStringLiteral("Liberation Sans");
}

QFont ReportFont(const QString& family, double points, int styles) {
    QFont f(MappedFamily(family));
    f.setPointSizeF(points);
    f.setBold(styles & Bold);
    f.setItalic(styles & Italic);
    f.setUnderline(styles & Underline);
    f.setStyleStrategy(QFont::PreferOutline);
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setKerning(true);
    return f;
}

namespace {
constexpr int MeasureScale = TextMeasureScale;
const QPaintDevice* measureDevice() {
    static QImage img = [] {
        QImage i(1, 1, QImage::Format_ARGB32);
        i.setDotsPerMeterX(3780 * MeasureScale);
        i.setDotsPerMeterY(3780 * MeasureScale);
        return i;
    }();
    return &img;
}

// The characters of numbers, amounts, dates and price lists. A text made of
// them alone measures exactly as the sum of their own advances and of each
// neighbour pair's kerning (no ligature or context joins them, and the
// engine's advances are fixed-point values, which add up exactly): a listing's
// row numbers and amounts are measured without shaping each one.
constexpr char16_t kNumericChars[] = u"0123456789 ,.-;:/%()+";
constexpr int kNumericCount = int(std::size(kNumericChars)) - 1;

int numericIndex(char16_t u) {
    static const std::array<signed char, 128> index = [] {
        std::array<signed char, 128> a;
        a.fill(-1);
        for (int i = 0; i < kNumericCount; ++i) a[std::size_t(kNumericChars[i])] = static_cast<signed char>(i);
        return a;
    }();
    return u < 128 ? index[u] : -1;
}

// Metrics of the fonts already measured, by font: the fitting loops of labels
// measure the same few fonts thousands of times, and a listing measures every
// cell it places. The widths of the texts measured are kept with them (a
// listing's dates, headings and captions come back page after page).
struct Measured {
    QFontMetricsF metrics;
    QHash<QString, double> widths;
    // The advances of the Latin-1 characters measured alone (negative: not
    // measured yet) and what kerning may add between two characters at most.
    std::array<double, 256> advances;
    double pairSlack = -1;
    // The numeric characters' advances and pair kernings on the measuring
    // device, unscaled (NaN: not measured yet).
    std::array<double, kNumericCount> numericAdvances;
    std::array<double, kNumericCount * kNumericCount> numericKerning;
    Measured(const QFont& font) : metrics(font, measureDevice()) {
        advances.fill(-1);
        numericAdvances.fill(std::nan(""));
        numericKerning.fill(std::nan(""));
    }
    double numericAdvance(int i) {
        double& a = numericAdvances[std::size_t(i)];
        if (std::isnan(a)) a = metrics.horizontalAdvance(QChar(kNumericChars[i]));
        return a;
    }
    double kerning(int first, int second) {
        double& k = numericKerning[std::size_t(first * kNumericCount + second)];
        if (std::isnan(k)) {
            const QChar pair[2] = {QChar(kNumericChars[first]), QChar(kNumericChars[second])};
            k = metrics.horizontalAdvance(QString(pair, 2)) - numericAdvance(first) - numericAdvance(second);
        }
        return k;
    }
    // The width of a text of numeric characters only, unscaled; false for any other.
    bool numericWidth(QStringView text, double& width) {
        double w = 0;
        int previous = -1;
        for (const QChar c : text) {
            const int i = numericIndex(c.unicode());
            if (i < 0) return false;
            w += numericAdvance(i);
            if (previous >= 0) w += kerning(previous, i);
            previous = i;
        }
        width = w;
        return true;
    }
};

Measured& measuredOf(const QFont& font) {
    thread_local QHash<QString, std::shared_ptr<Measured>> cache;
    // The fonts of the last calls first: the cells of a row take turns with a
    // few fonts (and a cell fitted to its box with its smaller sizes), and
    // comparing fonts costs far less than building their key.
    struct Recent {
        QFont font;
        std::shared_ptr<Measured> measured;
    };
    thread_local std::array<Recent, 8> recent;
    thread_local size_t next = 0, last = 0;
    // the font of the last call first (a font compared with another of the
    // same family compares their descriptions)
    if (recent[last].measured && recent[last].font == font) return *recent[last].measured;
    for (size_t i = 0; i < recent.size(); ++i)
        if (recent[i].measured && recent[i].font == font) {
            last = i;
            return *recent[i].measured;
        }
    const QString key = font.key();
    std::shared_ptr<Measured> found;
    auto it = cache.constFind(key);
    if (it != cache.constEnd()) {
        found = it.value();
    } else {
        if (cache.size() >= 512) cache.clear();
        found = std::make_shared<Measured>(font);
        cache.insert(key, found);
    }
    recent[next] = {font, found};
    last = next;
    next = (next + 1) % recent.size();
    return *found;
}

const QFontMetricsF& metricsOf(const QFont& font) { return measuredOf(font).metrics; }
} // namespace

double ReportTextWidth(const QFont& font, const QString& text) {
    Measured& m = measuredOf(font);
    double numeric = 0;
    if (!text.isEmpty() && m.numericWidth(text, numeric)) return numeric / MeasureScale;
    auto it = m.widths.constFind(text);
    if (it != m.widths.constEnd()) return it.value();
    const double w = m.metrics.horizontalAdvance(text) / MeasureScale;
    // Room for the row numbers of a long listing, which come back in each group.
    if (m.widths.size() >= 65536) m.widths.clear();
    m.widths.insert(text, w);
    return w;
}

// The sum of the characters' own advances, each measured once, bounds a line
// of plain Latin-1 text from above once each pair of neighbours is allowed a
// third of an "M" for kerning (a font kerns by far less, and mostly inwards).
// A cell of a long listing needs no shaping when the bound already fits.
bool ReportTextSurelyFits(const QFont& font, QStringView text, double width) {
    Measured& m = measuredOf(font);
    if (m.pairSlack < 0) m.pairSlack = m.metrics.horizontalAdvance(QLatin1Char('M')) * 0.3 / MeasureScale;
    double sum = -m.pairSlack;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x20 || (u >= 0x7F && u < 0xA0) || u > 0xFF) return false;
        double& advance = m.advances[u];
        if (advance < 0) advance = m.metrics.horizontalAdvance(c) / MeasureScale;
        sum += advance + m.pairSlack;
        if (sum > width) {
            // A number, an amount or a date the bound cannot tell is measured
            // exactly, as cheaply.
            double numeric = 0;
            return m.numericWidth(text, numeric) && numeric / MeasureScale <= width;
        }
    }
    return true;
}

double ReportTextHeight(const QFont& font, const QString& text, double width) {
    const QFontMetricsF& fm = metricsOf(font);
    if (text.isEmpty()) return fm.height() / MeasureScale;
    QRectF r = fm.boundingRect(QRectF(0, 0, std::max(1.0, width) * MeasureScale, 1e9), Qt::TextWordWrap | Qt::AlignLeft,
                               ReportWrappedText(font, text, width));
    return r.height() / MeasureScale;
}

namespace {
// The pieces of a word too wide for `width`, each the longest run of its
// characters that fits (one character at least), in order.
QStringList widePieces(const QFont& font, const QString& word, double width) {
    QStringList pieces;
    int from = 0;
    while (from < word.size()) {
        // the longest prefix of the rest that fits: at least one character
        // (never half of a surrogate pair)
        int lo = 1, hi = int(word.size()) - from;
        while (lo < hi) {
            const int mid = (lo + hi + 1) / 2;
            if (ReportTextWidth(font, word.mid(from, mid)) <= width + 0.5)
                lo = mid;
            else
                hi = mid - 1;
        }
        if (from + lo < word.size() && word.at(from + lo).isLowSurrogate()) ++lo;
        pieces << word.mid(from, lo);
        from += lo;
    }
    return pieces;
}
} // namespace

QString ReportWrappedText(const QFont& font, const QString& text, double width) {
    if (text.isEmpty() || width <= 0 || ReportTextSurelyFits(font, text, width)) return text;
    // The words as the text engine breaks lines: from one break opportunity to
    // the next, blanks after a word belonging to it.
    QTextBoundaryFinder lines(QTextBoundaryFinder::Line, text);
    QString out;
    qsizetype start = 0;
    bool changed = false;
    for (qsizetype end = lines.toNextBoundary(); end > 0; end = lines.toNextBoundary()) {
        const QString word = text.mid(start, end - start);
        qsizetype ink = word.size(); // the word without its trailing blanks
        while (ink > 0 && word.at(ink - 1).isSpace()) --ink;
        const QString visible = word.left(ink);
        if (ink > 1 && !ReportTextSurelyFits(font, visible, width) && ReportTextWidth(font, visible) > width + 0.5) {
            out += widePieces(font, visible, width).join(QLatin1Char('\n'));
            out += word.mid(ink);
            changed = true;
        } else {
            out += word;
        }
        start = end;
    }
    return changed ? out : text;
}

QStringList ReportWrappedLines(const QFont& font, const QString& text, double width) {
    const QString wrapped = ReportWrappedText(font, text, width);
    QStringList out;
    for (const QString& paragraph : wrapped.split(QLatin1Char('\n'))) {
        QTextLayout layout(paragraph, font, measureDevice());
        QTextOption option;
        option.setWrapMode(QTextOption::WordWrap);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(std::max(1.0, width) * MeasureScale);
            out << paragraph.mid(line.textStart(), line.textLength());
        }
        layout.endLayout();
    }
    return out;
}

double ReportLineHeight(const QFont& font) { return metricsOf(font).height() / MeasureScale; }

PageSetup PageSetup::A4() { return PageSetup{}; }
PageSetup PageSetup::A5() {
    PageSetup p;
    p.paper = Paper::A5;
    p.sizeMm = QSizeF(148, 210);
    return p;
}
PageSetup PageSetup::Letter() {
    PageSetup p;
    p.paper = Paper::Letter;
    p.sizeMm = QSizeF(215.9, 279.4);
    return p;
}
PageSetup PageSetup::Voucher() {
    PageSetup p;
    p.paper = Paper::Voucher122x210;
    p.sizeMm = QSizeF(122, 210);
    return p;
}
PageSetup PageSetup::Roll80(double lengthMm) {
    PageSetup p;
    p.paper = Paper::Roll80;
    p.sizeMm = QSizeF(Roll80WidthMm, lengthMm);
    p.marginsMm = QMarginsF(2, 2, 2, 2);
    return p;
}
PageSetup PageSetup::Roll58(double lengthMm) {
    PageSetup p;
    p.paper = Paper::Roll58;
    p.sizeMm = QSizeF(Roll58WidthMm, lengthMm);
    p.marginsMm = QMarginsF(1, 2, 1, 2);
    return p;
}
PageSetup PageSetup::Label(double widthMm, double heightMm) {
    PageSetup p;
    p.paper = Paper::Label;
    p.sizeMm = QSizeF(widthMm, heightMm);
    p.marginsMm = QMarginsF(1, 1, 1, 1);
    return p;
}
PageSetup PageSetup::Custom(double widthMm, double heightMm) {
    PageSetup p;
    p.paper = Paper::Custom;
    p.sizeMm = QSizeF(widthMm, heightMm);
    return p;
}

double RollLengthMm(double contentUnits, double topMarginMm, double bottomMarginMm) {
    // Whole tenths of a millimetre, rounded up, so the last band always fits.
    double mm = UnitsToMm(contentUnits) + topMarginMm + bottomMarginMm;
    return std::ceil(mm * 10.0 - 1e-6) / 10.0;
}

} // namespace report
