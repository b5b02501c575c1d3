#pragma once
// Barcodes drawn by zint, as bars of the page model.
#include <QRectF>
#include <QString>
#include <vector>

namespace report {

enum class BarcodeKind { Ean13, Ean128, Code128, Code39 };

struct EncodedBarcode {
    bool ok = false;
    QString error; // zint's message when the data is refused
    std::vector<QRectF> bars; // inside the target rectangle
    QString text; // the human-readable line (empty when not asked)
};

// Encodes data and fits the bars to rect (module width scaled to fill the width,
// bars as high as the rectangle less the text line when showText). Invalid data
// gives ok = false and no bars.
EncodedBarcode EncodeBarcode(BarcodeKind kind, const QString& data, const QRectF& rect, bool showText);

} // namespace report
