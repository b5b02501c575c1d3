#include "report/Barcode.h"
#include <zint.h>
#include <memory>

namespace report {

EncodedBarcode EncodeBarcode(BarcodeKind kind, const QString& data, const QRectF& rect, bool showText) {
    EncodedBarcode out;
    std::unique_ptr<zint_symbol, decltype(&ZBarcode_Delete)> sym(ZBarcode_Create(), &ZBarcode_Delete);
    if (!sym) return out;
    switch (kind) {
    case BarcodeKind::Ean13: sym->symbology = BARCODE_EANX_CHK; break;
    case BarcodeKind::Ean128: sym->symbology = BARCODE_GS1_128; break;
    case BarcodeKind::Code128: sym->symbology = BARCODE_CODE128; break;
    case BarcodeKind::Code39: sym->symbology = BARCODE_CODE39; break;
    }
    QByteArray bytes = data.toLatin1();
    if (kind == BarcodeKind::Ean13) {
        // EAN-13 takes 12 digits plus its check digit; zint checks the digit.
        for (char c : bytes)
            if (c < '0' || c > '9') {
                out.error = QStringLiteral("EAN-13 : chiffres seulement");
                return out;
            }
        if (bytes.size() != 13) {
            out.error = QStringLiteral("EAN-13 : 13 chiffres");
            return out;
        }
    }
    if (kind == BarcodeKind::Ean128 && !bytes.startsWith('[')) bytes = "[01]" + bytes; // code set C, AI 01
    sym->show_hrt = showText ? 1 : 0;
    int rc = ZBarcode_Encode(sym.get(), reinterpret_cast<const unsigned char*>(bytes.constData()), bytes.size());
    if (rc >= ZINT_ERROR || bytes.isEmpty()) {
        out.error = QString::fromLatin1(sym->errtxt);
        return out;
    }
    if (ZBarcode_Buffer_Vector(sym.get(), 0) >= ZINT_ERROR || !sym->vector) {
        out.error = QString::fromLatin1(sym->errtxt);
        return out;
    }
    const zint_vector* v = sym->vector;
    // Bars only (text drawn by the page model with the report's font).
    double minY = 1e9, maxY = 0, minX = 1e9, maxX = 0;
    for (auto* r = v->rectangles; r; r = r->next) {
        minX = std::min<double>(minX, r->x);
        maxX = std::max<double>(maxX, r->x + r->width);
        minY = std::min<double>(minY, r->y);
        maxY = std::max<double>(maxY, r->y + r->height);
    }
    if (maxX <= minX || maxY <= minY) return out;
    double textH = showText ? std::min(14.0, rect.height() / 4) : 0;
    double sx = rect.width() / (maxX - minX);
    double sy = (rect.height() - textH) / (maxY - minY);
    for (auto* r = v->rectangles; r; r = r->next)
        out.bars.push_back(
            QRectF(rect.left() + (r->x - minX) * sx, rect.top() + (r->y - minY) * sy, r->width * sx, r->height * sy));
    if (showText) out.text = QString::fromUtf8(reinterpret_cast<const char*>(sym->text));
    out.ok = true;
    return out;
}

} // namespace report
