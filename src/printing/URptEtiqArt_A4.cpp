/*
 * Prints copies of one article label as a grid on A4. The constructor builds the band with
 * provisional sizes; ReportStart replaces them from the label settings, page and columns first,
 * because the band width and then the barcode's place follow from them. SizeError tests the same
 * settings against the same right and bottom margins.
 */
#include "printing/URptEtiqArt_A4.h"
#include <cmath>
#include "core/WorkingContext.h"

using namespace report;

namespace {
constexpr double SheetBarcodeHeight = 50;
constexpr double RightMarginMm = 6;
constexpr double BottomMarginMm = 1;
} // namespace

TfrmRptEtiqArt_A4::TfrmRptEtiqArt_A4(QObject* owner) : TRptBarcodeLabel(owner) {
    m_report.page = PageSetup::A4();
    m_report.columnsAcross = true; // reading order: a used sheet keeps whole rows free
    bdDetail = m_report.addBand(BandKind::Detail, MmToUnits(27.5), QStringLiteral("bdDetail"));
    bdDetail->addBarcode(QStringLiteral("cbBarcode"), {0, 0, 96, SheetBarcodeHeight}, BarcodeKind::Ean13, QString(),
                         true);
    bdDetail->addText(QStringLiteral("lDesig"), {5, 1, 100, 13}, QString(), ReportFont(QStringLiteral("Arial"), 7),
                      Qt::AlignHCenter | Qt::AlignTop);
    printCopies(bdDetail, [this] { return LabelCount; });
}

int TfrmRptEtiqArt_A4::ColumnsFor(double labelWidthMm) {
    // Written as a negation so that a NaN width gives no column either, like zero or a negative
    // width.
    if (!(labelWidthMm > 0)) return 0;
    // A width of 40 mm gives 5 columns, 45 gives 4 and 201 gives 0.
    return int(std::trunc(200.0 / labelWidthMm));
}

QString TfrmRptEtiqArt_A4::SizeError() const {
    const WorkingContext& wc = WC();
    const PageSetup a4 = PageSetup::A4();
    const double printableHeightMm = a4.sizeMm.height() - wc.LabelTop - BottomMarginMm;
    const double printableWidthMm = a4.sizeMm.width() - wc.LabelLeft - RightMarginMm;
    // One whole row must fit: with a top margin of 10 mm, a label may be 297 - 10 - 1 = 286 mm
    // high at most.
    if (ColumnsFor(wc.LabelWidth) < 1 || !(wc.LabelHeight > 0) || wc.LabelHeight > printableHeightMm ||
        printableWidthMm <= 0 || wc.LabelTop < 0 || wc.LabelLeft < 0)
        return QStringLiteral(
                   "La taille de l'étiquette (%1 x %2 mm) ne permet pas de remplir une feuille A4 : "
                   "vérifiez sa largeur, sa hauteur et les marges dans les options.")
            .arg(QString::number(wc.LabelWidth), QString::number(wc.LabelHeight));
    return QString();
}

void TfrmRptEtiqArt_A4::ReportStart() {
    const WorkingContext& wc = WC();
    m_report.page = PageSetup::A4().margins(wc.LabelLeft, wc.LabelTop, RightMarginMm, BottomMarginMm);
    m_report.columns = ColumnsFor(wc.LabelWidth);
    bdDetail->height = MmToUnits(wc.LabelHeight);
    const double bandW = std::floor(m_report.bandWidth());
    Element& cb = (*bdDetail)[QStringLiteral("cbBarcode")];
    const double w = setBarcode(cb);
    // The bars sit 2 units below the middle, leaving more room above for the name: on a band 100
    // high their top is 25 + 2 = 27.
    cb.rect.moveTo(std::floor((bandW - w) / 2),
                   std::floor((std::floor(bdDetail->height) - SheetBarcodeHeight) / 2) + 2);
    Element& desig = (*bdDetail)[QStringLiteral("lDesig")];
    // the whole name on the lines it needs above the bars, smaller where it
    // needs more room (the report's fitting), never cut at both ends
    desig.wrap = true;
    // With the bars at 27 the name gets 25 units; the minimum of 1 keeps the height positive on a
    // low label.
    desig.rect = QRectF(5, 1, bandW - 10, std::max(1.0, cb.rect.top() - 1 - 1));
    desig.text = Designation;
    desig.visible = wc.BarcodeWithDesignation;
}
