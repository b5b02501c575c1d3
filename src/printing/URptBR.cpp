/*
 * Prints the A4 goods receipt note of one FENT_H purchase document. The start step resets the line
 * number and loads a single joined query into qEnt, which is both the source of the detail rows
 * and the place the page header reads its number, date and supplier from. As the header is a page
 * band, it comes back on each page, while the numbering is reset only at the start and so runs on
 * across pages.
 */
#include "printing/URptBR.h"
#include "printing/DocBlocks.h"
#include "printing/GrowingText.h"
#include "printing/PaperStyle.h"
#include "core/UDossier.h"
#include "core/UDM.h"
#include "core/WorkingContext.h"
#include "platform/Format.h"

using namespace report;
using namespace paper;

namespace {
constexpr double Width = 737;
// The outer two are the table's edges, the others its column borders. The same array names the
// rules when they are built and finds them when they are resized.
constexpr double RowRules[] = {1.0, 35.0, 460.0, 561.0, 731.0};
} // namespace

TfrmRptBR::TfrmRptBR(QObject* owner) : TRptLayout(owner) {
    bind(QStringLiteral("IdFact"), &IdFact);

    m_report.title = QStringLiteral("Bon de Réception");
    PageSetup page = PageSetup::A4();
    // Centres the band on the sheet; the floor at 0 keeps the margins from going negative if Width
    // outgrows the page. A band of 195 mm on the 210 mm sheet would leave 7.5 mm on each side.
    const double side = std::max(0.0, (page.orientedSizeMm().width() - UnitsToMm(Width)) / 2);
    m_report.page = page.margins(side, 10, side, 5);
    qEnt = std::make_unique<QueryRows>(DM()->NARDEX);

    bdEntete = m_report.addBand(BandKind::PageHeader, 227, QStringLiteral("bdEntete"));
    Band& h = *bdEntete;
    h.addText(QStringLiteral("lStatut"), {2, 2, 430, 18}, QString(), ReportFont(QStringLiteral("Verdana"), 9, Bold));
    h.addText(QStringLiteral("lTitre"), {262, 61, 220, 24}, QStringLiteral("BON DE RECEPTION"),
              arial(14, Bold | Underline), Qt::AlignHCenter | Qt::AlignTop);
    h.addText(QStringLiteral("lNo"), {12, 104, 45, 20}, QStringLiteral("N° : "), arial(13, Bold));
    h.addText(QStringLiteral("vNo"), {57, 104, 200, 20}, QString(), arial(13, Bold));
    h.addText(QStringLiteral("lDate"), {12, 132, 50, 16}, QStringLiteral("Date : "), arial(10, Bold));
    h.addText(QStringLiteral("vDate"), {62, 132, 150, 16}, QString(), arial(10, Bold));
    Element* four = h.addText(QStringLiteral("lFour"), {441, 97, 293, 82}, QString(), arial(12, Bold),
                              Qt::AlignHCenter | Qt::AlignTop);
    four->wrap = true;
    h.addText(QStringLiteral("lNB"), {7, 184, 725, 18}, QString(), arial(10, Bold | Italic));
    h.addRect(QStringLiteral("shpColumns"), {1, 206, 730, 20}, 1, QColor(0xD8, 0xD8, 0xD8));
    h.addText(QStringLiteral("cNo"), {4, 209, 27, 14}, QStringLiteral("No"), arial(9, Bold));
    h.addText(QStringLiteral("cDesig"), {41, 209, 300, 14}, QStringLiteral("Désignation"), arial(9, Bold));
    h.addText(QStringLiteral("cQte"), {471, 209, 80, 14}, QStringLiteral("Quantité"), arial(9, Bold),
              Qt::AlignRight | Qt::AlignTop);
    h.addText(QStringLiteral("cObs"), {566, 209, 160, 14}, QStringLiteral("Observations"), arial(9, Bold));
    // Only the inner borders: the caption box, from 1 to 731, already draws the edges.
    for (double x : {35.0, 460.0, 561.0}) h.addLine(QStringLiteral("hRule%1").arg(int(x)), {x, 206, 1, 20});
    h.beforePrint = [this](Band& b, bool&) { bdEnteteBeforePrint(b); };

    bdDetail = m_report.addBand(BandKind::Detail, 23, QStringLiteral("bdDetail"));
    Band& d = *bdDetail;
    d.addText(QStringLiteral("dbNo"), {4, 3, 25, 16}, QString(), arial(10), Qt::AlignHCenter | Qt::AlignTop);
    d.addText(QStringLiteral("dbDesig"), {41, 3, 414, 16}, QString(), arial(10));
    d.addText(QStringLiteral("dbQte"), {471, 3, 80, 16}, QString(), arial(10), Qt::AlignRight | Qt::AlignTop);
    for (double x : RowRules) d.addLine(QStringLiteral("dRule%1").arg(int(x)), {x, 0, 1, 23});
    d.addLine(QStringLiteral("dRowRule"), {1, 22, 730, 1});
    d.beforePrint = [this](Band& b, bool&) { bdDetailBeforePrint(b); };

    pgFooter = m_report.addBand(BandKind::PageFooter, 36, QStringLiteral("pgFooter"));
    pgFooter->addLine(QStringLiteral("ruleFooter"), {0, 2, Width - 3, 1});
    pgFooter->addText(QStringLiteral("lVersion"), {2, 8, 300, 14}, QString(), arial(8));
    pgFooter->addSystem(QStringLiteral("lPage"), {Width / 2 - 40, 8, 80, 16}, SystemData::PageNumber, QString(),
                        arial(10), Qt::AlignHCenter | Qt::AlignTop);

    m_report.onStart = [this] { RptBRBeforePrint(); };
}

TfrmRptBR::~TfrmRptBR() = default;

bool TfrmRptBR::DocumentExists() { return DocumentHeaderExists(QStringLiteral("FENT_H"), IdFact); }

void TfrmRptBR::RptBRBeforePrint() {
    m_lineCounter = 0;
    pgFooter->find(QStringLiteral("lVersion"))->text = ProgramVersionLine();
    // a document without lines still prints its header (the join keeps one empty line)
    qEnt->query().SetSQL(QStringLiteral(
        "SELECT NUM, ID_ART, QTE, P_UNIT, TVA, ID_FOUR, NOFACT, DFACT, NB FROM FENT_H A LEFT JOIN FDET_H B "
        "ON A.ID_FACT=B.ID_FACT WHERE A.ID_FACT=:ID_FACT ORDER BY NUM, ID_ART"));
    qEnt->query().ParamByName(QStringLiteral("ID_FACT")).AsInteger(IdFact);
    qEnt->load();
    m_report.source = qEnt.get();
}

void TfrmRptBR::bdEnteteBeforePrint(Band& b) {
    b[QStringLiteral("lStatut")].text = PrintedCompanyName();
    // Each row of the join repeats the document's fields, so the header reads the same on each
    // page whichever line is current.
    const QDate d = qEnt->field(QStringLiteral("DFACT")).toDate();
    // The number takes a two-digit year: document 37 of 2005 reads 37/05, the zero coming from
    // rightJustified.
    b[QStringLiteral("vNo")].text = qEnt->str(QStringLiteral("NOFACT")).trimmed() + QLatin1Char('/') +
        QString::number(YearOfDate(d) % 100).rightJustified(2, QLatin1Char('0'));
    b[QStringLiteral("vDate")].text = FormatDate(d);
    const qint64 four = qEnt->integer(QStringLiteral("ID_FOUR"));
    b[QStringLiteral("lFour")].text = QString::number(four) + QStringLiteral(" - ") + DM()->PartyName(true, four);
    b[QStringLiteral("lNB")].text = qEnt->str(QStringLiteral("NB"));
}

void TfrmRptBR::bdDetailBeforePrint(Band& b) {
    ++m_lineCounter;
    b[QStringLiteral("dbNo")].text = QString::number(m_lineCounter);
    // A line without an article shows question marks instead of being looked up; that includes the
    // one empty line of a document without lines.
    b[QStringLiteral("dbDesig")].text = qEnt->isNull(QStringLiteral("ID_ART"))
        ? QStringLiteral("????")
        : DM()->ArticleName(qEnt->integer(QStringLiteral("ID_ART")));
    // The papers' one quantity text: 9.20 and 13.00 beside 11.39, never 9.2 and 13.
    b[QStringLiteral("dbQte")].text = QuantityText(qEnt->money(QStringLiteral("QTE")));
    // A designation wider than its column takes the lines it needs; the row's
    // rules follow it.
    b.height = 23;
    // The height was just put back to 23 because the same band served the row before. With a
    // growth of 14 the vertical rules become 37 long and the bottom rule moves to 36, both counted
    // from the built sizes and not from the last row's.
    const double grow = WrapInBand(b, b[QStringLiteral("dbDesig")], 16);
    for (double x : RowRules) b[QStringLiteral("dRule%1").arg(int(x))].rect.setHeight(23 + grow);
    b[QStringLiteral("dRowRule")].rect.moveTop(22 + grow);
}
