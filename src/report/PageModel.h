#pragma once
// The page model: what a generation of a report produces and every output
// (preview, printer, PDF, .xlsx) paints or exports. Positions are in design
// units (1/96 inch) from the top left corner of the paper.
#include <QColor>
#include <QFont>
#include <QImage>
#include <QRectF>
#include <QSharedData>
#include <QSharedDataPointer>
#include <QString>
#include <vector>
#include "report/Barcode.h"
#include "report/ReportUnits.h"

class QPainter;

namespace report {

enum class ItemKind { Text, Line, Rect, Ellipse, Picture, Barcode };

// What a text holds, for a workbook that takes it into a cell: a number (an
// amount, a quantity, a count, as printed), a date ("dd/MM/yyyy"), a code (a
// document number, an article code: digits kept as text), a plain text. Auto:
// the workbook judges by the text itself.
enum class CellKind : quint8 { Auto, Text, Code, Number, Date };

// Where on its page a text stands, for an output that lays the pages one
// after another in one sheet: the page's own heading printed again on a page
// after the first, or the page's foot.
enum class PageRole : quint8 { Body, RepeatedHeading, Foot };

// What few items carry (a picture, a barcode, a text printed smaller than its
// element's size), kept apart so that the many texts and rules of a long
// listing stay small. Copies of an item share it until one of them changes it.
struct ItemExtras : QSharedData {
    QImage picture;
    // barcode: bars already encoded, in page units; the human-readable text;
    // the symbology (the data encoded is the item's `text`)
    std::vector<QRectF> bars;
    QString barcodeText;
    BarcodeKind barcodeKind = BarcodeKind::Ean13;
    // text: the point size its layout gave it, when it printed smaller to fit
    // its box (0: printed at that size)
    double fittedFrom = 0;
};

struct Item {
    ItemKind kind = ItemKind::Text;
    QString name; // the design element's name (empty for items added without one)
    QRectF rect;
    // text
    QString text;
    QFont font;
    QColor color = Qt::black;
    Qt::Alignment align = Qt::AlignLeft | Qt::AlignTop;
    bool wrap = false;
    // shapes (a line runs along the middle of its rectangle, the long way)
    QColor penColor = Qt::black;
    double penWidth = 1; // 0: no outline
    Qt::PenStyle penStyle = Qt::SolidLine;
    QColor fill; // invalid: not filled
    double radius = 0; // rounded rectangle corner radius
    // picture, barcode, fitting: none for most items (read them below)
    QSharedDataPointer<ItemExtras> extras;
    // text: what it holds and where it stands, for a workbook
    CellKind cell = CellKind::Auto;
    PageRole role = PageRole::Body;

    const QImage& picture() const { return extras ? extras->picture : noExtras().picture; }
    const std::vector<QRectF>& bars() const { return extras ? extras->bars : noExtras().bars; }
    const QString& barcodeText() const { return extras ? extras->barcodeText : noExtras().barcodeText; }
    BarcodeKind barcodeKind() const { return extras ? extras->barcodeKind : noExtras().barcodeKind; }
    double fittedFrom() const { return extras ? extras->fittedFrom : 0; }
    // The item's own extras to change, made on first use.
    ItemExtras& editExtras() {
        if (!extras) extras = new ItemExtras;
        return *extras;
    }

private:
    static const ItemExtras& noExtras();
};

struct Page {
    QSizeF size; // design units
    std::vector<Item> items;

    // Texts of the page in reading order (top to bottom, then left to right).
    std::vector<const Item*> textsInReadingOrder() const;
    const Item* findText(const QString& text) const; // first item with exactly this text
    const Item* findNamed(const QString& name) const;
    std::vector<const Item*> allNamed(const QString& name) const;
    QStringList texts() const; // reading order
};

struct ReportPages {
    QString title;
    PageSetup setup; // of the generation (orientation included)
    std::vector<Page> pages;

    int count() const { return int(pages.size()); }
    QStringList allTexts() const; // every page, reading order
};

// Paints one page; the painter's coordinates must be design units (see
// BeginDesignUnits). Fonts are sized for the painter's device here.
void PaintPage(const Page& page, QPainter& painter);
// Scales the painter so that one unit is 1/96 inch on its device, times zoom.
void BeginDesignUnits(QPainter& painter, double zoom = 1.0);

} // namespace report
