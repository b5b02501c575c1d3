/*
 * Prints shelf labels, one per article row, either three across on A4 or one at a time on label
 * stock. The constructors create the band's elements once; ReportStart binds the rows and, for
 * label stock, first lays the elements out again for the chosen size. For each row the beforePrint
 * hook then writes the texts and picks font sizes by measuring with m_fit. The same elements serve
 * every label, so whatever varies by row has to be set anew in the hook.
 */
#include "printing/URptGondole.h"
#include "printing/PaperStyle.h"
#include <cmath>
#include "core/WorkingContext.h"

using namespace report;
using namespace paper;

namespace {
// Ends the growing loop for short texts that would fit at any size tried. As that loop is followed
// by one step back, the largest size really used is 71.
constexpr int MaxFontSize = 72;
} // namespace

// ---------------------------------------------------------------- A4, 3 across

TfrmRptGondole::TfrmRptGondole(QObject* owner) : TRptShelfLabels(owner) {
    m_report.title = QStringLiteral("Gondoles");
    m_report.page = PageSetup::A4().margins(10, 10, 10, 10);
    m_report.columns = 3;
    m_report.columnsAcross = true;
    bdDetail = m_report.addBand(BandKind::Detail, 135, QStringLiteral("bdDetail"));
    bdDetail->addRect(QStringLiteral("shpFrame"), {1, 4, 227, 125}, 3, QColor(), 12);
    bdDetail->addField(
        QStringLiteral("dbCodeB"), {5, 7, 220, 17}, [this] { return field(QStringLiteral("CODE_B")); },
        ReportFont(QStringLiteral("Arial"), 10), Qt::AlignHCenter | Qt::AlignTop);
    Element* desig = bdDetail->addText(QStringLiteral("dbDesig"), {5, 26, 220, 49}, QString(), arialBold(14),
                                       Qt::AlignHCenter | Qt::AlignTop);
    desig->wrap = true;
    bdDetail->addText(QStringLiteral("dbP_Vente"), {5, 74, 220, 54}, QString(), arialBold(40),
                      Qt::AlignHCenter | Qt::AlignTop);
    // Both fonts are set on every row, even when the size is the usual one; otherwise a label
    // after a long designation or a high price would inherit the smaller type.
    bdDetail->beforePrint = [this](Band& b, bool&) {
        const QString d = field(QStringLiteral("DESIG")).trimmed();
        Element& desig = b[QStringLiteral("dbDesig")];
        desig.text = d;
        desig.font = arialBold(DesignationFontSize(d));
        const Money p = price();
        Element& pv = b[QStringLiteral("dbP_Vente")];
        pv.text = ShelfPriceText(p);
        pv.font = arialBold(PriceFontSize(p));
    };
}

// The bounds are inclusive: 9999.99 still prints at 40 points, 10000.00 at 36, 100000.00 at 32 and
// 1000000.00 at 28. Larger prices stay at 28.
int TfrmRptGondole::PriceFontSize(Money price) {
    if (price <= Money::fromString(QStringLiteral("9999.99"))) return 40;
    if (price <= Money::fromString(QStringLiteral("99999.99"))) return 36;
    if (price <= Money::fromString(QStringLiteral("999999.99"))) return 32;
    return 28;
}

// The box starts at 26 and the price at 74, so a text under 48 units high stays clear of the
// price. If it measures 50 at 14 points and 47 at 13, the result is 13. The width of 220 repeats
// that of dbDesig and must change with it. The size stops at 1 even if the text still does not
// fit.
int TfrmRptGondole::DesignationFontSize(const QString& designation) {
    int size = 14;
    while (size > 1 && m_fit.wrappedHeight(arialBold(size), designation, 220) >= 48) --size;
    return size;
}

void TfrmRptGondole::ReportStart() { bindRows(); }

// ---------------------------------------------------------------- label stock

TfrmRptGondole_Etiq::TfrmRptGondole_Etiq(QObject* owner) : TRptShelfLabels(owner) {
    // Bound by address, so a caller can replace the sizes taken from the settings below after
    // construction. That is why ReportStart, and not this constructor, decides the final layout.
    bind(QStringLiteral("LabelHeightMM"), &LabelHeightMM);
    bind(QStringLiteral("LabelWidthMM"), &LabelWidthMM);

    m_report.title = QStringLiteral("Gondole petit format");
    LabelHeightMM = WC().LabelHeight;
    LabelWidthMM = WC().LabelWidth;
    useLabelStock(39.95, 20);
    bdDetail = m_report.addBand(BandKind::Detail, 68, QStringLiteral("bdDetail"));
    Element* desig = bdDetail->addText(QStringLiteral("dbDesig"), {2, 2, 139, 31}, QString(), arialBold(8),
                                       Qt::AlignHCenter | Qt::AlignTop);
    desig->wrap = true;
    bdDetail->addLine(QStringLiteral("shpRule"), {2, 36, 137, 3}, 3);
    bdDetail->addText(QStringLiteral("dbP_Vente"), {2, 37, 138, 33}, QString(), arialBold(20),
                      Qt::AlignHCenter | Qt::AlignTop);
    bdDetail->beforePrint = [this](Band& b, bool&) {
        Element& desig = b[QStringLiteral("dbDesig")];
        desig.text = field(QStringLiteral("DESIG")).trimmed();
        // Measured against the element's current box, which ReportStart may have resized.
        desig.font = arialBold(DesignationFontSize(desig.text, desig.rect.width(), desig.rect.height()));
        b[QStringLiteral("dbP_Vente")].text = ShelfPriceText(price());
    };
}

// An empty string lets the printing go ahead. At a height of 20 the width is not checked, because
// ReportStart then uses 39.95 and ignores LabelWidthMM; the two tests have to stay the same.
QString TfrmRptGondole_Etiq::CheckBeforePrint() {
    if (LabelHeightMM == 20) return QString(); // the designed label
    return LabelStockSizeError(LabelWidthMM, LabelHeightMM);
}

// Grows on the estimate, then corrects with the real wrapping. If 11 points fit and 12 do not, the
// loop stops at 12 and steps back to 11, and the wrapped height may still lower it to 10. When
// even 8 is too large, the step back gives 7 and the last loop goes on down from there.
int TfrmRptGondole_Etiq::DesignationFontSize(const QString& designation, double boxWidth, double boxHeight) {
    int size = 8;
    if (designation.isEmpty()) return size; // nothing to fit
    while (size < MaxFontSize && m_fit.estimatedHeight(arialBold(size), designation, boxWidth) <= boxHeight) ++size;
    size = std::max(1, size - 1);
    // The estimate counts no line the wrapping adds between words: the text as
    // it wraps stays in its box, above the price.
    while (size > 1 && m_fit.wrappedHeight(arialBold(size), designation, boxWidth) > boxHeight) --size;
    return size;
}

void TfrmRptGondole_Etiq::ReportStart() {
    Element& desig = (*bdDetail)[QStringLiteral("dbDesig")];
    Element& rule = (*bdDetail)[QStringLiteral("shpRule")];
    Element& pv = (*bdDetail)[QStringLiteral("dbP_Vente")];
    // Writes the designed positions back in full, since an earlier start with another size may
    // have moved them.
    if (LabelHeightMM == 20) {
        useLabelStock(39.95, 20);
        bdDetail->height = 68;
        desig.rect = QRectF(2, 2, 139, 31);
        rule.rect = QRectF(2, 36, 137, 3);
        pv.rect = QRectF(2, 37, 138, 33);
    } else {
        useLabelStock(LabelWidthMM, LabelHeightMM);
        bdDetail->height = MmToUnits(LabelHeightMM - 2.5);
        const double h = std::round(MmToUnits(LabelHeightMM));
        const double w = std::round(MmToUnits(LabelWidthMM));
        // The three boxes are stacked from the bottom up. The price is 33 high, so it starts at h
        // - 38 and the rule at h - 42, while the designation ends at 1 + h - 45 = h - 44, just
        // above the rule. With h = 113 these are 75, 71 and 69.
        desig.rect = QRectF(1, 1, w - 10, h - 45);
        const double priceTop = h - pv.rect.height() - 5;
        pv.rect = QRectF(1, priceTop, w - 10, 33);
        rule.rect = QRectF(1, priceTop - 4, w - 10, 3);
    }
    bindRows();
}
