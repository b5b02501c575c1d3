/*
 * Prints a batch number and two dates beside fixed captions on label stock. The constructor places
 * the captions and empty value elements; ReportStart resizes the stock and band from the settings
 * and writes the values as they were given. CheckBeforePrint refuses a count below one or an
 * unsuitable stock size before that.
 */
#include "printing/URptEtiq_Lot.h"
#include "core/WorkingContext.h"

using namespace report;

TfrmRptEtiq_Lot::TfrmRptEtiq_Lot(QObject* owner) : TRptLabel(owner) {
    bind(QStringLiteral("BatchNumber"), &BatchNumber);
    bind(QStringLiteral("ManufactureDate"), &ManufactureDate);
    bind(QStringLiteral("ExpiryDate"), &ExpiryDate);
    bind(QStringLiteral("LabelCount"), &LabelCount);
    // The id is accepted and dropped, so giving one changes none of the printed values.
    bind(QStringLiteral("Id"), [](const QString&) { return true; }); // the command line's id: not used

    m_report.title = QStringLiteral("Etiquette code barre");
    useLabelStock(40, 20);
    bdDetail = m_report.addBand(BandKind::Detail, MmToUnits(20 - 2.5), QStringLiteral("bdDetail"));
    const QFont caption = ReportFont(QStringLiteral("Arial"), 9);
    const QFont value = ReportFont(QStringLiteral("Times New Roman"), 10, Bold);
    bdDetail->addText(QStringLiteral("lLot"), {8, 8, 0, 0}, QStringLiteral("Lot N° : "), caption);
    bdDetail->addText(QStringLiteral("vLot"), {53, 7, 0, 0}, QString(), value);
    bdDetail->addText(QStringLiteral("lFab"), {8, 25, 0, 0}, QStringLiteral("Date Fab.: "), caption);
    bdDetail->addText(QStringLiteral("vFab"), {70, 24, 0, 0}, QString(), value);
    bdDetail->addText(QStringLiteral("lExp"), {8, 42, 0, 0}, QStringLiteral("Date Exp.: "), caption);
    bdDetail->addText(QStringLiteral("vExp"), {70, 42, 0, 0}, QString(), value);
    printCopies(bdDetail, [this] { return LabelCount; });
}

QString TfrmRptEtiq_Lot::CheckBeforePrint() {
    // The count is tested first, so with both a zero count and a bad size the message is about the
    // count.
    if (LabelCount < 1) return QStringLiteral("Le nombre d'étiquettes à imprimer doit être supérieur à 0.");
    return LabelStockSizeError(WC().LabelWidth, WC().LabelHeight);
}

void TfrmRptEtiq_Lot::ReportStart() {
    useLabelStock(WC().LabelWidth, WC().LabelHeight);
    // The band stays 2.5 mm shorter than the label, as in the constructor: a 20 mm label gets a
    // band of 17.5 mm.
    bdDetail->height = MmToUnits(WC().LabelHeight - 2.5);
    (*bdDetail)[QStringLiteral("vLot")].text = BatchNumber;
    (*bdDetail)[QStringLiteral("vFab")].text = ManufactureDate;
    (*bdDetail)[QStringLiteral("vExp")].text = ExpiryDate;
}
