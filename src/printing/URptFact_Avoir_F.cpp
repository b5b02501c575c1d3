/*
 * Prints one credit note form for either side of the trade, customer or supplier, by setting up
 * the shared document layout with a fixed style and pointing it at the right pair of tables. The
 * side is worked out again at each entry point (existence check, prepare step, report start)
 * before the base class runs, because the base reads the table names and header field list that it
 * leaves behind.
 */
#include "printing/URptFact_Avoir_F.h"
#include "printing/PaperStyle.h"

using namespace report;
using namespace paper;

namespace {

const QString CustomerHeader = QStringLiteral("FENT_AF"), CustomerLines = QStringLiteral("FDET_AF");
const QString SupplierHeader = QStringLiteral("FENT_AF_FR"), SupplierLines = QStringLiteral("FDET_AF_FR");
const QString CreditHeaderFields =
    QStringLiteral("ID_FACT, NOFACT, DFACT, HFACT, %1, MP, BNQ, CHQ, REMISE, MTHT, MTTVA, MTREMISE, MTTMB, MT_TH, NB");

// The column places and the rules belong together: each inner rule stands in the gap between two
// columns. The number column ends at 4 + 27 = 31, its rule is at 35 and the designation starts at
// 41, so a column cannot be widened without moving its rule in both lists.
DocStyle creditStyle() {
    DocStyle s;
    s.invoice = true;
    s.ownTables = {{CustomerHeader, CustomerLines}, {SupplierHeader, SupplierLines}};
    s.fixedTables = true;
    s.askTotals = false;
    s.reportTitle = QStringLiteral("Facture Proforma");
    // 722 pixels (191 mm) centred on the A4 width
    s.page = PageSetup::A4().margins(9.5, 10, 9.5, 5);
    s.bandWidth = 722;
    s.titleHeight = 346;
    s.titleText = QStringLiteral("A V O I R    F I N A N C I E R");
    s.logoFitting = false;
    s.client = ClientForm::Coded;
    s.headerFields = CreditHeaderFields.arg(QStringLiteral("ID_CLIENT"));
    // the quantity column holds an amount of 99 999.99, the designation wraps
    s.columns = {{ColKind::No, "No", 4, 27, C},
                 {ColKind::Desig, "Désignation", 41, 297, Lf},
                 {ColKind::Qty, "Quantité", 342, 70, R},
                 {ColKind::Price, "Px Unit. H.T", 416, 86, R},
                 {ColKind::Discount, "Remise", 511, 50, C},
                 {ColKind::Rate, "TVA", 566, 40, R},
                 {ColKind::Amount, "Total H.T ", 612, 100, R}};
    s.detailFamily = QStringLiteral("Verdana");
    s.detailRules = {0, 35, 340, 414, 506, 562, 610, 720};
    // The inner rules only: the detail list adds the outer edges at 0 and 720.
    s.headerRules = {35, 340, 414, 506, 562, 610};
    s.frameByLineCount = true;
    s.fixedFrameDepth = true;
    s.nextFrame = 966;
    s.carryForward = true;
    s.headerRefOnPages = false;
    s.footerCaption = QStringLiteral("Avoir Fin. no : ");
    s.suffixNumber = false;
    s.creditTitle = false;
    s.creditNumberCaption = false;
    s.desigArtAlways = true;
    s.qty = QtyForm::Amount;
    s.summary = SummaryKind::CreditNote;
    s.versionInSummary = false;
    s.dueDate = false;
    return s;
}
} // namespace

TfrmRptFact_Avoir_F::TfrmRptFact_Avoir_F(QObject* owner) : TDocNoteLayout(creditStyle(), owner) {
    bind(QStringLiteral("Side"), &Side, Text::Upper);

    // The base's start handler is copied before it is replaced; the new handler picks the side
    // first, then runs the copy.
    auto start = m_report.onStart;
    m_report.onStart = [this, start] {
        chooseSide();
        start();
    };
}

// Anything but "F" after trimming means the customer side. The header field list has to change
// with the tables, since the party column is ID_FOUR on one side and ID_CLIENT on the other.
// Calling it again is harmless.
void TfrmRptFact_Avoir_F::chooseSide() {
    const bool supplier = Side.trimmed() == QString(QLatin1Char(CreditSideSupplier));
    HeaderTable = supplier ? SupplierHeader : CustomerHeader;
    DetailTable = supplier ? SupplierLines : CustomerLines;
    m_supplierParty = supplier;
    m_style.headerFields = CreditHeaderFields.arg(supplier ? QStringLiteral("ID_FOUR") : QStringLiteral("ID_CLIENT"));
}

bool TfrmRptFact_Avoir_F::DocumentExists() {
    chooseSide();
    return TDocNoteLayout::DocumentExists();
}

void TfrmRptFact_Avoir_F::prepare() {
    chooseSide();
    TDocNoteLayout::prepare();
}
