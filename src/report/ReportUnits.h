#pragma once
// Units, paper and fonts of the report layer.
//
// Layouts are drawn in design units: pixels of a 96-dpi page at 100 % zoom,
// counted from the top left of their band. Paper sizes and margins are in
// millimetres. The functions below are the one place that converts between the
// two; text is measured on a 96-dpi device with the mapped fonts, never on the
// screen, so the same layout gives the same pages on every machine.
#include <QFont>
#include <QMarginsF>
#include <QSizeF>
#include <QString>
#include <QStringList>

namespace report {

constexpr double UnitsPerInch = 96.0;
constexpr double MmPerInch = 25.4;

inline double MmToUnits(double mm) { return mm * UnitsPerInch / MmPerInch; }
inline double UnitsToMm(double units) { return units * MmPerInch / UnitsPerInch; }

// Font styles for ReportFont.
enum FontStyle { Regular = 0, Bold = 1, Italic = 2, Underline = 4 };

// The free family printed in place of a designed one: Arial and Helvetica ->
// Liberation Sans, Times New Roman -> Liberation Serif, Courier New ->
// Liberation Mono (metric-compatible); Verdana, Tahoma, MS Sans Serif and
// Comic Sans MS, which have no metric twin, -> DejaVu Sans.
QString MappedFamily(const QString& family);
// A report font: the mapped family at the given size in points.
QFont ReportFont(const QString& family = QStringLiteral("Arial"), double points = 10, int styles = Regular);

// Text is measured on a device of 20 x 96 dpi and scaled back, and painted at
// that scale too: font engines round a font's pixel size (and its advances) to
// whole pixels, which at 96 dpi itself would make a 10-point text 2.5 %
// narrower than on paper, and painted at the device's own size a line that
// measured within its box may come out wider than it.
constexpr int TextMeasureScale = 20;

// Width of a single line of text in design units, measured at 96 dpi.
double ReportTextWidth(const QFont& font, const QString& text);
// True when a single line of text is certainly no wider than width, told
// without shaping it (false: it may be wider; measure it).
bool ReportTextSurelyFits(const QFont& font, QStringView text, double width);
// Height of the text wrapped to width (design units), at 96 dpi.
double ReportTextHeight(const QFont& font, const QString& text, double width);
// How a wrapped text is cut into lines, the one rule of measuring, painting
// and checking: lines break between words (after a blank or a hyphen), and a
// word wider than the width breaks inside itself after the last character
// that fits (a 40-character reference in a narrow column). Returns the text as
// it is laid out: the same text when every word fits the width, else with a
// line break inside each word too wide.
QString ReportWrappedText(const QFont& font, const QString& text, double width);
// The lines of the text wrapped to width, as printed.
QStringList ReportWrappedLines(const QFont& font, const QString& text, double width);
// Line height of the font in design units.
double ReportLineHeight(const QFont& font);

// --- paper ---
enum class Paper { A4, A5, Letter, Voucher122x210, Roll80, Roll58, Label, Custom };

struct PageSetup {
    Paper paper = Paper::A4;
    QSizeF sizeMm{210, 297}; // portrait width x height
    bool landscape = false;
    QMarginsF marginsMm{10, 10, 10, 10}; // left, top, right, bottom

    static PageSetup A4();
    static PageSetup A5();
    static PageSetup Letter();
    static PageSetup Voucher(); // 122 x 210 mm
    // Roll paper 80 or 57.94 mm wide; its length is computed by the layout
    // before generation (RollLengthMm).
    static PageSetup Roll80(double lengthMm);
    static PageSetup Roll58(double lengthMm);
    static PageSetup Label(double widthMm, double heightMm);
    static PageSetup Custom(double widthMm, double heightMm);

    PageSetup& margins(double left, double top, double right, double bottom) {
        marginsMm = QMarginsF(left, top, right, bottom);
        return *this;
    }

    QSizeF orientedSizeMm() const { return landscape ? sizeMm.transposed() : sizeMm; }
    double pageWidth() const { return MmToUnits(orientedSizeMm().width()); }
    double pageHeight() const { return MmToUnits(orientedSizeMm().height()); }
    double leftMargin() const { return MmToUnits(marginsMm.left()); }
    double topMargin() const { return MmToUnits(marginsMm.top()); }
    double printableWidth() const { return pageWidth() - MmToUnits(marginsMm.left() + marginsMm.right()); }
    double printableBottom() const { return pageHeight() - MmToUnits(marginsMm.bottom()); }
};

constexpr double Roll80WidthMm = 80.0;
constexpr double Roll58WidthMm = 57.94;

// Length of a roll page holding contentUnits of bands between the margins.
double RollLengthMm(double contentUnits, double topMarginMm, double bottomMarginMm);

} // namespace report
