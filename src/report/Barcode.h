#pragma once
// Barcodes drawn by zint, as bars of the page model.
//
// Kinds:
//   Ean13    13 digits, the last one the check digit (zint checks it);
//   Ean128   GS1-128 with the data as AI 01 (a GTIN-14);
//   Ean128C  the FNC1 start of EAN-128 followed by the data itself, digit pairs
//            in code set C: zint's GS1-128 without the GS1 data check, the first
//            two digits given as the "AI" so that the digits encoded are exactly
//            the data (what a scanner reads back);
//   Code128, Code39.
//
// A symbol is asked of zint once per kind and data: the outline of its bars is
// kept and scaled to every rectangle it is drawn in (a sheet of copies of one
// label encodes its code once).
#include <QRectF>
#include <QString>
#include <vector>

namespace report {

enum class BarcodeKind { Ean13, Ean128, Code128, Code39, Ean128C };

struct EncodedBarcode {
    bool ok = false;
    QString error; // why the data is refused, in French
    std::vector<QRectF> bars; // inside the target rectangle
    QString text; // the human-readable line (empty when not asked)
    int modules = 0; // width of the symbol in modules (narrow bars)
};

// Encodes data and fits the bars to rect (module width scaled to fill the width,
// bars as high as the rectangle less the text line when showText). Invalid data
// gives ok = false and no bars.
EncodedBarcode EncodeBarcode(BarcodeKind kind, const QString& data, const QRectF& rect, bool showText);

// Why zint would refuse the data, as a French sentence naming the code; empty
// when the data prints.
QString BarcodeError(BarcodeKind kind, const QString& data);
// Width of the symbol in modules; 0 when the data is refused.
int BarcodeModules(BarcodeKind kind, const QString& data);

// How many symbols were asked of zint since the start of the process (the
// cache's misses): for tests and benchmarks.
int BarcodeZintCalls();

} // namespace report
