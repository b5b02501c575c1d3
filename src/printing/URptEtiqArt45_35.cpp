/*
 * Builds a fixed-size article label once, then fills it at the start of the run. The constructor
 * sets the stock and adds empty elements; ReportStart finds them again by name and writes the
 * caller's texts. The place of the bars waits until then, as their width depends on the code to be
 * printed.
 */
#include "printing/URptEtiqArt45_35.h"

using namespace report;

namespace {
constexpr double WidthMm = 45, HeightMm = 35;
}

TfrmRptEtiqArt45_35::TfrmRptEtiqArt45_35(QObject* owner) : TRptBarcodeLabel(owner) {
    useLabelStock(WidthMm, HeightMm);
    bdDetail = m_report.addBand(BandKind::Detail, MmToUnits(HeightMm - 2.5), QStringLiteral("bdDetail"));
    bdDetail->addBarcode(QStringLiteral("cbBarcode"), {33, 2, 96, 50}, BarcodeKind::Ean13, QString(), false);
    bdDetail->addText(QStringLiteral("lCode"), {1, 52, 160, 23}, QString(),
                      ReportFont(QStringLiteral("Times New Roman"), 14, Bold), Qt::AlignHCenter | Qt::AlignTop);
    Element* desig = bdDetail->addText(QStringLiteral("lDesig"), {1, 72, 160, 31}, QString(),
                                       ReportFont(QStringLiteral("Arial"), 8, Bold), Qt::AlignHCenter | Qt::AlignTop);
    desig->wrap = true;
    bdDetail->addText(QStringLiteral("lPrix"), {1, 99, 160, 20}, QString(),
                      ReportFont(QStringLiteral("Times New Roman"), 12, Bold | Underline),
                      Qt::AlignHCenter | Qt::AlignTop);
    printCopies(bdDetail, [this] { return LabelCount; });
}

void TfrmRptEtiqArt45_35::ReportStart() {
    Element& cb = (*bdDetail)[QStringLiteral("cbBarcode")];
    const double w = setBarcode(cb);
    // a long code wider than the room right of its place is centred instead
    const double bandW = m_report.bandWidth();
    // On a band 162 wide, bars of 96 stay at 33, since 129 fits; bars of 140 move to floor(22 / 2)
    // = 11, and bars wider than the band start at 0.
    cb.rect.moveLeft(33 + w <= bandW ? 33 : std::max(0.0, std::floor((bandW - w) / 2)));
    (*bdDetail)[QStringLiteral("lCode")].text = Barcode.trimmed();
    (*bdDetail)[QStringLiteral("lDesig")].text = Designation;
    (*bdDetail)[QStringLiteral("lPrix")].text = PriceText + QStringLiteral(" DA");
}
