/*
 * Prints the note for a transfer of goods from one depot to another, as a numbered A4 list with a
 * box to tick on each line. The constructor binds the fields and draws the bands; at the start of
 * the run the table name is checked, missing header fields are read if an id was bound, and the
 * line query becomes the report's source. The title and row callbacks then fill their bands.
 * DetailTable decides which pair of header and line tables is read, so it must be set before the
 * existence check or the print.
 */
#include "printing/URptBon_Transfert.h"
#include "core/UDossier.h"
#include <stdexcept>
#include "core/UDM.h"
#include "core/WorkingContext.h"
#include "core/global.h"
#include "platform/Format.h"
#include "printing/DocBlocks.h"
#include "printing/PaperStyle.h"
#include "printing/URptRecuVersement.h"

using namespace report;
using namespace paper;

namespace {
// The common width of the bands; the side margins are derived from it.
constexpr double TransferBandW = 718;
// The uprights of a row. The first and last are the table's outer edges.
const double LineRules[] = {1, 32, 79, 192, 559, 707};
// The inner uprights alone: the heading's frame, from 1 to 708, already draws the outer sides.
const double TransferHeaderRules[] = {32, 79, 192, 559};
} // namespace

TfrmRptBon_Transfert::TfrmRptBon_Transfert(QObject* owner) : TRptLayout(owner) {
    // The id of the command line or the window: the fields not handed over are read from the transfer.
    auto id = [this](const QString& v) {
        // Text that is not a number gives 0, and the setter still reports success; an id without a
        // transfer shows up in DocumentExists.
        IdFact = v.trimmed().toLongLong();
        // Set through the binding only. A caller that assigns IdFact directly and leaves this flag
        // alone gets its fields printed as they stand, blanks included.
        ReadMissingFields = true;
        return true;
    };
    auto idText = [this] { return QString::number(IdFact); };
    // Two names for one id, with the same effect.
    bind(QStringLiteral("IdFact"), id, idText, &IdFact);
    bind(QStringLiteral("Id"), id, idText, &IdFact);
    bind(QStringLiteral("NoFact"), &NoFact);
    bind(QStringLiteral("DFact"), &DFact);
    bind(QStringLiteral("HFact"), &HFact);
    // Put in upper case because checkTable and headerTable compare the name exactly.
    bind(QStringLiteral("DetailTable"), &DetailTable, Text::Upper);
    bind(QStringLiteral("DepotSrcName"), &DepotSrcName);
    bind(QStringLiteral("DepotDstName"), &DepotDstName);
    bind(QStringLiteral("NB"), &NB);

    m_report.title = QStringLiteral("Bon de transfert");
    // the 718-unit bands centred on the paper
    const double side = (210 - UnitsToMm(TransferBandW)) / 2;
    // The paper's width less the bands is shared equally between left and right. The 210 above is
    // the width of A4 in millimetres and has to change with the paper.
    m_report.page = PageSetup::A4().margins(side, 10, side, 5);
    qDet = std::make_unique<QueryRows>(DM()->NARDEX);

    bdTitle = m_report.addBand(BandKind::Title, 139, QStringLiteral("bdTitle"));
    Band& t = *bdTitle;
    t.addText(QStringLiteral("lStatut"), {2, 3, 230, 18}, QString(),
              ReportFont(QStringLiteral("Verdana"), 10, Bold | Underline));
    t.addText(QStringLiteral("lTitre"), {239, 3, 260, 23}, QStringLiteral("BON DE TRANSFERT"),
              arial(14, Bold | Underline), Qt::AlignHCenter | Qt::AlignTop);
    t.addText(QStringLiteral("lNo"), {76, 40, 0, 0}, QStringLiteral("N° : "), arial(12, Bold));
    t.addText(QStringLiteral("vNo"), {116, 40, 200, 20}, QString(), arial(12, Bold));
    t.addText(QStringLiteral("lDate"), {76, 68, 0, 0}, QStringLiteral("Date : "), arial(10));
    t.addText(QStringLiteral("vDate"), {122, 68, 250, 17}, QString(), arial(10));
    t.addText(QStringLiteral("lSrc"), {436, 40, 0, 0}, QStringLiteral("Du dépôt :"), arial(12, Bold | Underline));
    t.addText(QStringLiteral("vSrc"), {528, 40, 188, 20}, QString(), arial(12, Bold | Underline));
    t.addText(QStringLiteral("lDst"), {436, 66, 0, 0}, QStringLiteral("Au dépôt :"), arial(12, Bold | Underline));
    t.addText(QStringLiteral("vDst"), {528, 66, 188, 20}, QString(), arial(12, Bold | Underline));
    t.addText(QStringLiteral("lNB"), {76, 92, 0, 0}, QStringLiteral("N.B : "), arial(10, Bold | Italic));
    t.addText(QStringLiteral("vNB"), {118, 92, 587, 17}, QString(), arial(10, Bold | Italic));
    t.addRect(QStringLiteral("shpHeader"), {1, 119, 707, 19}, 1);
    t.addText(QStringLiteral("cNo"), {4, 121, 25, 15}, QStringLiteral("No"), arial(9, Bold), Qt::AlignHCenter);
    t.addText(QStringLiteral("cColis"), {82, 121, 109, 15}, QStringLiteral("Colis"), arial(9, Bold), Qt::AlignHCenter);
    t.addText(QStringLiteral("cDesig"), {200, 121, 355, 15}, QStringLiteral("Désignation"), arial(9, Bold));
    t.addText(QStringLiteral("cQte"), {588, 121, 89, 15}, QStringLiteral("Qté "), arial(9, Bold), Qt::AlignRight);
    for (double x : TransferHeaderRules) t.addLine(QStringLiteral("hRule%1").arg(int(x)), {x, 119, 1, 19});
    t.beforePrint = [this](Band& b, bool&) { bdTitleBeforePrint(b); };

    QRSubDetail1 = m_report.addBand(BandKind::Detail, 26, QStringLiteral("QRSubDetail1"));
    Band& d = *QRSubDetail1;
    d.addText(QStringLiteral("dbNo"), {4, 5, 25, 16}, QString(), arial(10), Qt::AlignHCenter);
    d.addRect(QStringLiteral("shpCheck"), {43, 1, 27, 21}, 1);
    d.addText(QStringLiteral("dbColis"), {82, 5, 109, 16}, QString(), arial(10), Qt::AlignHCenter);
    d.addText(QStringLiteral("dbDesig"), {200, 5, 355, 16}, QString(), arial(10, Bold));
    d.addText(QStringLiteral("dbQte"), {588, 5, 89, 16}, QString(), arial(10, Bold), Qt::AlignRight);
    // As tall as the row, so the uprights of successive rows join into unbroken lines.
    for (double x : LineRules) d.addLine(QStringLiteral("dRule%1").arg(int(x)), {x, 0, 1, 26});
    d.addLine(QStringLiteral("rowRule"), {1, 25, 707, 1});
    d.beforePrint = [this](Band& b, bool&) { QRSubDetail1BeforePrint(b); };

    pgFooter = m_report.addBand(BandKind::PageFooter, 29, QStringLiteral("pgFooter"));
    pgFooter->addLine(QStringLiteral("ruleFooter"), {0, 2, TransferBandW, 1});
    pgFooter->addText(QStringLiteral("lVersion"), {2, 8, 300, 14}, QString(),
                      ReportFont(QStringLiteral("Verdana"), 7, Italic));
    pgFooter->addSystem(QStringLiteral("lPage"), {309, 8, 100, 14}, SystemData::PageNumber, QStringLiteral("Page : "),
                        arial(8), Qt::AlignHCenter);

    // Left to the start of the run because the table, the id and the header fields may be set
    // after construction.
    m_report.onStart = [this] { RptBon_TransfertBeforePrint(); };
}

TfrmRptBon_Transfert::~TfrmRptBon_Transfert() = default;

// Pairs the header table with the line table. Any name other than FDET_TR_ATT leads to FENT_TR, an
// unknown one too, so checkTable has to be called first.
QString TfrmRptBon_Transfert::headerTable() const {
    return DetailTable == QLatin1String("FDET_TR_ATT") ? QStringLiteral("FENT_TR_ATT") : QStringLiteral("FENT_TR");
}

// A table name cannot be bound as a query parameter, so it is joined into the SQL text. This check
// admits the two known names and must come before any such query is built.
void TfrmRptBon_Transfert::checkTable() const {
    if (DetailTable != QLatin1String("FDET_TR") && DetailTable != QLatin1String("FDET_TR_ATT"))
        throw std::invalid_argument(
            QStringLiteral("Table de lignes inconnue pour le bon de transfert : %1").arg(DetailTable).toStdString());
}

// Throws on an unknown line table instead of answering false.
bool TfrmRptBon_Transfert::DocumentExists() {
    checkTable();
    return DocumentHeaderExists(headerTable(), IdFact);
}

// The command line hands over an id only: what the editor would show is read
// from the transfer, for every field not given.
void TfrmRptBon_Transfert::fillFromTransfer() {
    // FDEPOT is joined twice, once for each end of the transfer. Left joins keep the transfer's
    // row even when a depot is not found.
    fb::Query q(DM()->NARDEX,
                QStringLiteral("SELECT A.NOFACT, A.DFACT, A.HFACT, A.NB, S.LIBELLE AS SRC, D.LIBELLE AS DST FROM ") +
                    headerTable() +
                    QStringLiteral(" A LEFT JOIN FDEPOT S ON S.ID_DEPOT=A.ID_DEPOT_SRC "
                                   "LEFT JOIN FDEPOT D ON D.ID_DEPOT=A.ID_DEPOT_DST WHERE A.ID_FACT=:ID_FACT"));
    q.ParamByName(QStringLiteral("ID_FACT")).AsInteger(IdFact);
    q.Open();
    if (q.Eof()) return;
    // An empty text or an invalid date means not given, so a blank passed on purpose is also
    // replaced by the stored value.
    if (NoFact.isEmpty()) NoFact = q.FieldByName(QStringLiteral("NOFACT")).AsString();
    if (!DFact.isValid()) DFact = q.FieldByName(QStringLiteral("DFACT")).AsDate();
    if (!HFact.isValid()) HFact = q.FieldByName(QStringLiteral("HFACT")).AsTime();
    if (NB.isEmpty()) NB = q.FieldByName(QStringLiteral("NB")).AsString();
    if (DepotSrcName.isEmpty()) DepotSrcName = q.FieldByName(QStringLiteral("SRC")).AsString();
    if (DepotDstName.isEmpty()) DepotDstName = q.FieldByName(QStringLiteral("DST")).AsString();
}

// The check comes first, as both the header and the line query use the table name. The fields are
// completed next, before the title prints them.
void TfrmRptBon_Transfert::RptBon_TransfertBeforePrint() {
    checkTable();
    if (ReadMissingFields) fillFromTransfer();
    (*bdTitle)[QStringLiteral("lStatut")].text = PrintedCompanyName();
    (*pgFooter)[QStringLiteral("lVersion")].text = ProgramVersionLine();
    m_lineCounter = 0;
    // The id is the one condition, so all lines of the transfer print, in the order of NUM.
    qDet->query().SetSQL(QStringLiteral("SELECT ID_FACT, A.ID_ART, NUM, QTE, COND, B.DESIG FROM ") + DetailTable +
                         QStringLiteral(" A LEFT JOIN FART B ON A.ID_ART=B.ID_ART WHERE (ID_FACT=:ID_FACT) "
                                        "ORDER BY NUM, A.ID_ART "));
    qDet->query().ParamByName(QStringLiteral("ID_FACT")).AsInteger(IdFact);
    m_report.source = qDet.get();
}

void TfrmRptBon_Transfert::bdTitleBeforePrint(Band& b) {
    // Number 57 dated in 2024 prints as 57/2024; without a valid date nothing follows the slash.
    b[QStringLiteral("vNo")].text =
        NoFact.trimmed() + QLatin1Char('/') + (DFact.isValid() ? QString::number(DFact.year()) : QString());
    b[QStringLiteral("vDate")].text = FormatDate(DFact) + QStringLiteral(" à ") + FormatTime(HFact);
    b[QStringLiteral("vSrc")].text = DepotSrcName;
    b[QStringLiteral("vDst")].text = DepotDstName;
    b[QStringLiteral("vNB")].text = NB;
}

// Writes a quantity as packs: 24 with a pack of 12 gives the quotient 2, an x, then 12. "--"
// stands where no pack size is known or the quantity does not fill one pack.
QString TfrmRptBon_Transfert::PackText(const QVariant& cond, Money qte) {
    if (!cond.isValid() || cond.isNull()) return QStringLiteral("--");
    Money pack;
    // A value that already is Money is taken directly; other types go through their text, and one
    // that cannot be parsed gives "--".
    if (cond.metaType() == QMetaType::fromType<Money>()) {
        pack = cond.value<Money>();
    } else {
        auto parsed = Money::parse(cond.toString().trimmed());
        if (!parsed) return QStringLiteral("--");
        pack = *parsed;
    }
    // A pack of zero counts as 1, which also keeps the division below from dividing by zero: a
    // quantity of 5 becomes 5 packs of 1.
    if (pack.isZero()) pack = Money(1);
    // A pack of 12 against a quantity of 5 gives "--"; an equal quantity passes as one pack. After
    // the line above, a quantity of zero ends here too.
    if (pack > qte) return QStringLiteral("--");
    return (qte / pack).toString() + QLatin1Char('x') + pack.toString();
}

void TfrmRptBon_Transfert::QRSubDetail1BeforePrint(Band& b) {
    // Reset at the start of the run, so the numbering goes on from page to page.
    ++m_lineCounter;
    b[QStringLiteral("dbNo")].text = QString::number(m_lineCounter);
    b[QStringLiteral("dbDesig")].text = qDet->str(QStringLiteral("DESIG"));
    const Money qte = qDet->money(QStringLiteral("QTE"));
    // The raw field is passed so that PackText can tell null, shown as "--", from zero, counted as
    // 1.
    b[QStringLiteral("dbColis")].text = PackText(qDet->field(QStringLiteral("COND")), qte);
    b[QStringLiteral("dbQte")].text = QuantityText(qte);
}
