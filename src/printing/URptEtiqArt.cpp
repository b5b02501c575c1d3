#include "printing/URptEtiqArt.h"
#include "core/WorkingContext.h"

using namespace report;

namespace {
constexpr double BarcodeHeight = 50; // bars and code, in design units
constexpr double ModuleWidth = 1; // one narrow bar: one design unit
constexpr double QuietModules = 10; // clear modules on each side of the bars

} // namespace

// ---------------------------------------------------------------- the base

TRptBarcodeLabel::TRptBarcodeLabel(QObject* owner) : TRptLabel(owner) {
    bind(QStringLiteral("Barcode"), &Barcode);
    bind(QStringLiteral("Designation"), &Designation);
    bind(QStringLiteral("PriceText"), &PriceText);
    bind(QStringLiteral("LabelCount"), &LabelCount);
    // the command line's id: the article, read with its price
    bind(QStringLiteral("Id"), [this](const QString& v) {
        const ArticleLabelData a = LoadArticleLabel(v.trimmed().toLongLong());
        m_articleFound = a.found;
        Barcode = a.barcode;
        Designation = a.designation;
        PriceText = PriceWithOilTax() ? a.priceWithOilTax : a.priceWithoutOilTax;
        return true;
    });

    m_report.title = QStringLiteral("Etiquette code barre");
}

TRptBarcodeLabel::~TRptBarcodeLabel() = default;

bool TRptBarcodeLabel::DocumentExists() { return m_articleFound; }

QString TRptBarcodeLabel::CheckBeforePrint() {
    if (LabelCount < 1) return QStringLiteral("Le nombre d'étiquettes à imprimer doit être supérieur à 0.");
    const QString size = SizeError();
    if (!size.isEmpty()) return size;
    const LabelBarcode b = Symbol();
    return BarcodeError(b.kind, b.data);
}

double TRptBarcodeLabel::setBarcode(Element& cb) {
    const LabelBarcode b = Symbol();
    cb.barcodeKind = b.kind;
    cb.text = b.data;
    cb.barcodeModule = ModuleWidth;
    const double w = BarcodeModules(b.kind, b.data) * ModuleWidth;
    cb.rect.setWidth(w);
    return w;
}

void TRptBarcodeLabel::keepQuietZones(Element& cb, double width, double margin) {
    // At least QuietModules blank modules between the bars and the label's
    // edges (its margins count), whatever the stock: the code moves in from its
    // design place when a side lacks room, and its modules narrow only when the
    // label is too narrow for the code and both zones.
    const double modules = BarcodeModules(cb.barcodeKind, cb.text);
    if (modules <= 0) return;
    const double module = std::min({ModuleWidth, (width + 2 * margin) / (modules + 2 * QuietModules), width / modules});
    const double w = modules * module;
    double left = cb.rect.left();
    if (left + margin < QuietModules * module || width - left - w + margin < QuietModules * module)
        left = (width - w) / 2;
    cb.barcodeModule = module;
    cb.rect = QRectF(left, cb.rect.top(), w, cb.rect.height());
}

// ---------------------------------------------------------------- label stock

TfrmRptEtiqArt::TfrmRptEtiqArt(QObject* owner) : TRptBarcodeLabel(owner) {
    useLabelStock(50.01, 28);
    bdDetail = m_report.addBand(BandKind::Detail, MmToUnits(28 - 2.5), QStringLiteral("bdDetail"));
    bdDetail->addBarcode(QStringLiteral("cbBarcode"), {11, 0, 96, BarcodeHeight}, BarcodeKind::Ean13, QString(), true);
    Element* desig = bdDetail->addText(QStringLiteral("lDesig"), {1, 0, 134, 25}, QString(),
                                       ReportFont(QStringLiteral("Arial"), 7), Qt::AlignHCenter | Qt::AlignTop);
    desig->wrap = true;
    bdDetail->addText(QStringLiteral("lPrix"), {1, 0, 133, 16}, QString(),
                      ReportFont(QStringLiteral("Times New Roman"), 10, Bold), Qt::AlignHCenter | Qt::AlignTop);
    printCopies(bdDetail, [this] { return LabelCount; });
}

QString TfrmRptEtiqArt::SizeError() const { return LabelStockSizeError(WC().LabelWidth, WC().LabelHeight); }

void TfrmRptEtiqArt::ReportStart() {
    const WorkingContext& wc = WC();
    useLabelStock(wc.LabelWidth, wc.LabelHeight);
    bdDetail->height = MmToUnits(wc.LabelHeight - 2.5);
    Element& cb = (*bdDetail)[QStringLiteral("cbBarcode")];
    cb.rect.moveLeft(11); // the design's place, kept when the quiet zones allow
    setBarcode(cb);
    keepQuietZones(cb, MmToUnits(wc.LabelWidth - 2), MmToUnits(1));
    // centred vertically in the band
    const double top = std::floor((std::floor(bdDetail->height) - BarcodeHeight) / 2);
    cb.rect.moveTop(top);
    Element& prix = (*bdDetail)[QStringLiteral("lPrix")];
    prix.rect.moveTop(top + BarcodeHeight - 2);
    prix.text = PriceText + QStringLiteral(" DA");
    prix.visible = wc.BarcodeWithPrice;
    Element& desig = (*bdDetail)[QStringLiteral("lDesig")];
    desig.text = Designation;
    // above the bars, never over them: a long name takes smaller letters
    // (the report's fitting) in the room left over the code
    const double desigTop = wc.LabelHeight <= 20 ? -2 : 0;
    desig.rect = QRectF(desig.rect.left(), desigTop, desig.rect.width(), std::max(1.0, top - 1 - desigTop));
    desig.visible = wc.BarcodeWithDesignation;
}
