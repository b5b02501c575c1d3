/*
 * Prints A4 shelf labels four across, with the article's reference, designation and price under a
 * heading. The base form heads each label with the company name; the derived one removes that
 * element in its constructor and puts up to twelve separate letters and a picture in its place.
 * Each form's ReportStart writes its own heading and then binds the rows, while the designation's
 * size is chosen row by row in the hook they share.
 */
#include "printing/URptGondole_Ref.h"
#include "printing/PaperStyle.h"
#include "core/UDossier.h"
#include "core/WorkingContext.h"

// The resources of a static library are registered by name, outside any namespace.
static void initLabelResources() {
    // The static makes the registration run once, however often labels are created.
    static const bool done = [] {
        Q_INIT_RESOURCE(labels);
        return true;
    }();
    (void)done;
}

using namespace report;
using namespace paper;

namespace {
// The constructor creates this many letter elements and ReportStart writes to each of them by
// name, so both loops must use this constant.
constexpr int MarkLetters = 12; // letters of the mark the label has room for
const double MarkLefts[] = {25, 39, 55, 72};
} // namespace

TfrmRptGondole_Ref::TfrmRptGondole_Ref(QObject* owner) : TRptShelfLabels(owner) {
    m_report.title = QStringLiteral("Gondoles");
    m_report.page = PageSetup::A4().margins(5, 2, 5, 2);
    m_report.columns = 4;
    m_report.columnsAcross = true;
    bdDetail = m_report.addBand(BandKind::Detail, 131, QStringLiteral("bdDetail"));
    bdDetail->addRect(QStringLiteral("shpFrame"), {1, 4, 189, 125}, 3, QColor(), 12);
    bdDetail->addText(QStringLiteral("lStatut"), {3, 8, 183, 19}, QString(), arialBold(10),
                      Qt::AlignHCenter | Qt::AlignTop);
    bdDetail->addField(
        QStringLiteral("dbRef"), {3, 33, 183, 20}, [this] { return field(QStringLiteral("REF")).trimmed(); },
        arialBold(12), Qt::AlignHCenter | Qt::AlignTop);
    Element* desig = bdDetail->addField(
        QStringLiteral("dbDesig"), {3, 55, 183, 43}, [this] { return field(QStringLiteral("DESIG")).trimmed(); },
        arialBold(12), Qt::AlignHCenter | Qt::AlignTop);
    desig->wrap = true;
    bdDetail->addField(
        QStringLiteral("dbP_Vente"), {3, 99, 183, 25}, [this] { return ShelfPriceText(price()); }, arialBold(16),
        Qt::AlignHCenter | Qt::AlignTop);
    // A long designation prints smaller, never down over the price.
    bdDetail->beforePrint = [this](report::Band& b, bool&) {
        report::Element& e = b[QStringLiteral("dbDesig")];
        const QString text = field(QStringLiteral("DESIG")).trimmed();
        // Starts again from 12 for each row, so a long designation does not shrink the next
        // label's. The limits come from the element itself, so the hook still holds for the
        // derived form, which moves the box up from 55 to 51 but keeps its height of 43.
        int size = 12;
        while (size > 1 && m_fit.wrappedHeight(arialBold(size), text, e.rect.width()) > e.rect.height()) --size;
        e.font = arialBold(size);
    };
}

void TfrmRptGondole_Ref::ReportStart() {
    (*bdDetail)[QStringLiteral("lStatut")].text = PrintedCompanyName();
    bindRows();
}

TfrmRptGondole_Ref_Pelm::TfrmRptGondole_Ref_Pelm(QObject* owner) : TfrmRptGondole_Ref(owner) {
    bdDetail->removeElement(QStringLiteral("lStatut"));
    (*bdDetail)[QStringLiteral("dbDesig")].rect.moveTop(51);
    const QFont mark = ReportFont(QStringLiteral("Algerian"), 16);
    for (int i = 0; i < MarkLetters; ++i) {
        // The first four letters have places of their own; the later ones follow the fourth at
        // steps of 15, so i = 5 gives 72 + 2 * 15 = 102.
        const double left = i < 4 ? MarkLefts[i] : MarkLefts[3] + (i - 3) * 15;
        bdDetail->addText(QStringLiteral("lMark%1").arg(i + 1), {left, 8, 0, 0}, QString(), mark);
    }
    bdDetail->addPicture(QStringLiteral("imgMark"), {84, 8, 61, 21}, MarkPicture());
}

QImage TfrmRptGondole_Ref_Pelm::MarkPicture() {
    // Has to run before the static below is first built: the image is loaded only once, and a
    // failed load would leave it null for the rest of the run.
    initLabelResources();
    static const QImage picture(QStringLiteral(":/printing/shelf_mark.png"));
    return picture;
}

// Does not call the base's version, which writes to lStatut, an element this form has removed.
void TfrmRptGondole_Ref_Pelm::ReportStart() {
    const QString mark = InstallationText(QStringLiteral("SHELF_MARK")).toUpper();
    // Every place is written, with an empty text past the end of the mark, so a shorter mark
    // leaves no letters of a former one. Letters beyond the twelfth are dropped.
    for (int i = 0; i < MarkLetters; ++i)
        (*bdDetail)[QStringLiteral("lMark%1").arg(i + 1)].text = i < mark.size() ? QString(mark[i]) : QString();
    bindRows();
}
