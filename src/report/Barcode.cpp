/*
 * Turns a kind and a text into bar rectangles scaled to a target rectangle, with a French message
 * when the text is refused. The public functions share one path: a cache lookup, then, on a miss,
 * local checks, the call to zint and the measuring of its bars. Symbols stay cached in zint's
 * units, so one drawing serves rectangles of different sizes; scaling happens last, in the
 * caller's units. Refusals are cached like successes.
 */
#include "report/Barcode.h"
#include <zint.h>
#include <QHash>
#include <atomic>
#include <memory>
#include <mutex>

namespace report {

namespace {

// One symbol as zint drew it: its bars in zint's own units and their extent.
struct Symbol {
    // After encode, exactly one of two states holds: ok with an empty error, or not ok with a
    // message, no bars and modules at 0.
    bool ok = false;
    QString error;
    std::vector<QRectF> bars;
    QRectF extent;
    QString text;
    int modules = 0;
};

// Atomic because encode runs outside the cache's lock, so several threads may count at once.
std::atomic<int> g_zintCalls{0};

bool allDigits(const QByteArray& b) {
    for (char c : b)
        if (c < '0' || c > '9') return false;
    return !b.isEmpty();
}

// Reads twelve characters without a bounds check, so the caller must have verified digits and
// length. For 123456789012 the weights 1 and 3 give 26 + 3 * 22 = 92, hence 10 - 2 = 8. The outer
// modulo turns 10 into 0 when the sum is a multiple of ten.
int ean13CheckDigit(const QByteArray& twelve) {
    int sum = 0;
    for (int i = 0; i < 12; ++i) sum += (twelve[i] - '0') * (i % 2 == 0 ? 1 : 3);
    return (10 - sum % 10) % 10;
}

// The checks made before zint is asked, with the program's own words.
QString precheck(BarcodeKind kind, const QString& data) {
    if (data.isEmpty()) return QStringLiteral("Le code barre est vide : aucune étiquette ne peut être imprimée.");
    const QByteArray bytes = data.toLatin1();
    switch (kind) {
    case BarcodeKind::Ean13:
        // The order matters: digits, then length, then check digit, since the last step indexes
        // the bytes as digits.
        if (!allDigits(bytes))
            return QStringLiteral(
                       "Le code barre « %1 » n'est pas un code EAN-13 : il ne doit contenir que des chiffres.")
                .arg(data);
        if (bytes.size() != 13)
            return QStringLiteral("Le code barre « %1 » n'est pas un code EAN-13 : il doit compter 13 chiffres.")
                .arg(data);
        if (ean13CheckDigit(bytes.left(12)) != bytes[12] - '0')
            return QStringLiteral(
                       "Le code barre « %1 » n'est pas un code EAN-13 valide : son chiffre de contrôle devrait être "
                       "%2.")
                .arg(data)
                .arg(ean13CheckDigit(bytes.left(12)));
        break;
    case BarcodeKind::Ean128C:
        if (!allDigits(bytes))
            return QStringLiteral(
                       "Le code barre « %1 » ne peut pas être imprimé en EAN-128 (code C) : il ne doit contenir que "
                       "des chiffres.")
                .arg(data);
        if (bytes.size() < 3)
            return QStringLiteral("Le code barre « %1 » est trop court pour un code EAN-128.").arg(data);
        break;
    // For the other kinds only emptiness is checked here; zint judges the rest.
    default: break;
    }
    return QString();
}

Symbol encode(BarcodeKind kind, const QString& data) {
    Symbol out;
    out.error = precheck(kind, data);
    if (!out.error.isEmpty()) return out;
    // The deleter frees the symbol on every return path below.
    std::unique_ptr<zint_symbol, decltype(&ZBarcode_Delete)> sym(ZBarcode_Create(), &ZBarcode_Delete);
    if (!sym) {
        out.error = QStringLiteral("Le code barre « %1 » n'a pas pu être dessiné.").arg(data);
        return out;
    }
    QByteArray bytes = data.toLatin1();
    switch (kind) {
    case BarcodeKind::Ean13: sym->symbology = BARCODE_EANX_CHK; break;
    case BarcodeKind::Ean128:
        sym->symbology = BARCODE_GS1_128;
        if (!bytes.startsWith('[')) bytes = "[01]" + bytes; // code set C, AI 01
        break;
    case BarcodeKind::Ean128C:
        // FNC1, then the digits as they are: the first two stand as the AI of
        // an unchecked GS1 string, which encodes them without brackets.
        sym->symbology = BARCODE_GS1_128;
        sym->input_mode = GS1_MODE | GS1NOCHECK_MODE;
        // For example 12345 becomes [12]345; precheck guarantees at least three digits, so
        // something follows the bracket.
        bytes = '[' + bytes.left(2) + ']' + bytes.mid(2);
        break;
    case BarcodeKind::Code128: sym->symbology = BARCODE_CODE128; break;
    case BarcodeKind::Code39: sym->symbology = BARCODE_CODE39; break;
    }
    sym->show_hrt = 0; // the page model prints the text line itself
    ++g_zintCalls;
    const int rc = ZBarcode_Encode(sym.get(), reinterpret_cast<const unsigned char*>(bytes.constData()), bytes.size());
    // Codes below ZINT_ERROR are warnings and still give a symbol. The vector is requested only if
    // encoding succeeded.
    if (rc >= ZINT_ERROR || ZBarcode_Buffer_Vector(sym.get(), 0) >= ZINT_ERROR || !sym->vector) {
        out.error = QStringLiteral("Le code barre « %1 » est refusé : %2").arg(data, QString::fromLatin1(sym->errtxt));
        return out;
    }
    // Bars only (text drawn by the page model with the report's font).
    double minY = 1e9, maxY = 0, minX = 1e9, maxX = 0;
    for (auto* r = sym->vector->rectangles; r; r = r->next) {
        minX = std::min<double>(minX, r->x);
        maxX = std::max<double>(maxX, r->x + r->width);
        minY = std::min<double>(minY, r->y);
        maxY = std::max<double>(maxY, r->y + r->height);
        out.bars.emplace_back(r->x, r->y, r->width, r->height);
    }
    // With no rectangles the starting values remain, maxX 0 below minX 1e9, and the symbol is
    // refused. This also keeps the extent non-zero for the divisions in EncodeBarcode.
    if (maxX <= minX || maxY <= minY) {
        out.bars.clear();
        out.error = QStringLiteral("Le code barre « %1 » n'a pas pu être dessiné.").arg(data);
        return out;
    }
    out.extent = QRectF(QPointF(minX, minY), QPointF(maxX, maxY));
    out.modules = sym->width;
    // zint's own text would set the first two digits apart as an AI, so the data is shown as
    // given.
    out.text = kind == BarcodeKind::Ean128C ? data : QString::fromUtf8(reinterpret_cast<const char*>(sym->text));
    out.ok = true;
    return out;
}

// Symbols already drawn, by kind and data. Labels print a handful of
// codes many times; the cache is emptied when it grows past its bound.
const Symbol& cached(BarcodeKind kind, const QString& data) {
    static std::mutex mutex;
    static QHash<QString, std::shared_ptr<Symbol>> cache;
    thread_local std::shared_ptr<Symbol> last; // keeps the answer alive for the caller
    const QString key = QString::number(int(kind)) + QLatin1Char(':') + data;
    {
        std::lock_guard<std::mutex> lock(mutex);
        auto it = cache.constFind(key);
        if (it != cache.constEnd()) {
            last = it.value();
            return *last;
        }
    }
    // Drawn without the lock, so a slow symbol does not block other lookups. Two threads missing
    // the same key both encode it, and the later insert replaces the earlier one.
    auto sym = std::make_shared<Symbol>(encode(kind, data));
    std::lock_guard<std::mutex> lock(mutex);
    // Clearing drops only the cache's shares; a symbol held in some thread's last survives. The
    // returned reference lasts until the same thread calls cached again.
    if (cache.size() >= 4096) cache.clear();
    cache.insert(key, sym);
    last = sym;
    return *last;
}

} // namespace

EncodedBarcode EncodeBarcode(BarcodeKind kind, const QString& data, const QRectF& rect, bool showText) {
    EncodedBarcode out;
    const Symbol& s = cached(kind, data);
    out.error = s.error;
    out.modules = s.modules;
    if (!s.ok) return out;
    // The text line takes a quarter of the height, at most 14: a rectangle 40 high leaves 30 for
    // bars, one 80 high leaves 66. Width and height scale independently.
    const double textH = showText ? std::min(14.0, rect.height() / 4) : 0;
    const double sx = rect.width() / s.extent.width();
    const double sy = (rect.height() - textH) / s.extent.height();
    out.bars.reserve(s.bars.size());
    for (const QRectF& r : s.bars)
        out.bars.emplace_back(rect.left() + (r.x() - s.extent.left()) * sx, rect.top() + (r.y() - s.extent.top()) * sy,
                              r.width() * sx, r.height() * sy);
    if (showText) out.text = s.text;
    out.ok = true;
    return out;
}

QString BarcodeError(BarcodeKind kind, const QString& data) { return cached(kind, data).error; }

int BarcodeModules(BarcodeKind kind, const QString& data) { return cached(kind, data).modules; }

int BarcodeZintCalls() { return g_zintCalls.load(); }

} // namespace report
