/*
 * Prints the A5 returnable-packaging note of a customer or a supplier. CustomerSide picks the
 * tables for the header and for the lines; the start step loads the header row into qEnt and makes
 * qDet the source of the detail rows. The fields are functions handed to the bands in the
 * constructor, before either query has its text, so they can only be called once the start step
 * has run.
 */
#include "printing/URptBonEmbCL.h"
#include "printing/PaperStyle.h"
#include "core/UDossier.h"
#include "core/UDM.h"
#include "core/WorkingContext.h"
#include "platform/Format.h"

using namespace report;
using namespace paper;

namespace {
constexpr double EmbBandW = 468;
} // namespace

TfrmRptBonEmbCL::TfrmRptBonEmbCL(QObject* owner) : TRptLayout(owner) {
    bind(QStringLiteral("Side"), &Side);
    bind(QStringLiteral("IdFact"), &IdFact);
    // IdFact and Id are two names for the one member, so either can be used to choose the note.
    bind(QStringLiteral("Id"), &IdFact);

    m_report.title = QStringLiteral("Bons de Consigne - Rendue");
    // 148 is the width in millimetres of an upright A5 sheet; what the band leaves free is split
    // evenly between the two side margins.
    const double side = (148 - UnitsToMm(EmbBandW)) / 2;
    m_report.page = PageSetup::A5().margins(side, 10, side, 5);
    qEnt = std::make_unique<QueryRows>(DM()->NARDEX);
    qDet = std::make_unique<QueryRows>(DM()->NARDEX);

    bdTitle = m_report.addBand(BandKind::Title, 145, QStringLiteral("bdTitle"));
    Band& t = *bdTitle;
    t.addText(QStringLiteral("lStatut"), {2, 2, 300, 17}, QString(), arial(10, Bold));
    t.addText(QStringLiteral("lTitre"), {91, 22, 0, 0}, QStringLiteral("Bons de Consigne - Rendue"),
              arial(16, Bold | Underline));
    t.addText(QStringLiteral("lNo"), {8, 72, 0, 0}, QStringLiteral("N° : "), verdana(11, Bold));
    t.addField(
        QStringLiteral("dbNoFact"), {62, 72, 120, 18}, [this] { return qEnt->str(QStringLiteral("NOFACT")); },
        arial(11, Bold));
    t.addText(QStringLiteral("lDate"), {8, 94, 0, 0}, QStringLiteral("Date : "), verdana(11, Bold));
    t.addField(
        QStringLiteral("dbDFact"), {62, 94, 120, 18}, [this] { return qEnt->field(QStringLiteral("DFACT")); },
        arial(11, Bold));
    t.addText(QStringLiteral("lParty"), {87, 57, 80, 16}, QString(), verdana(9), Qt::AlignRight | Qt::AlignTop);
    t.addText(QStringLiteral("dbPartyId"), {240, 57, 100, 16}, QString(), arial(10, Bold));
    Element* nom = t.addField(
        QStringLiteral("dbNom"), {240, 79, 215, 38}, [this] { return qEnt->str(QStringLiteral("NOM")); },
        arial(10, Bold));
    nom->wrap = true;
    t.addRect(QStringLiteral("shpHeader"), {5, 120, 461, 23}, 1);
    t.addLine(QStringLiteral("ruleHeader"), {5, 141, 461, 1});
    t.addText(QStringLiteral("cCode"), {7, 124, 47, 15}, QStringLiteral("Code"), arial(9, Bold));
    t.addText(QStringLiteral("cDesig"), {64, 124, 280, 15}, QStringLiteral("Désignation"), arial(9, Bold));
    t.addText(QStringLiteral("cQte"), {368, 124, 94, 15}, QStringLiteral("Qté Rendue"), arial(9, Bold),
              Qt::AlignHCenter);

    bdDetail = m_report.addBand(BandKind::Detail, 20, QStringLiteral("bdDetail"));
    bdDetail->addField(
        QStringLiteral("dbIdEmb"), {7, 2, 47, 16}, [this] { return qDet->str(QStringLiteral("ID_EMB")); }, arial(10),
        Qt::AlignHCenter);
    bdDetail->addField(
        QStringLiteral("dbLibelle"), {65, 2, 284, 16}, [this] { return qDet->str(QStringLiteral("LIBELLE")); },
        arial(10));
    // The quantity appears as the text qDet gives for QTE, without the QuantityText format; its
    // box and centring match the cQte caption.
    bdDetail->addField(
        QStringLiteral("dbQte"), {368, 2, 94, 16}, [this] { return qDet->str(QStringLiteral("QTE")); }, arial(10),
        Qt::AlignHCenter);

    bdSummary = m_report.addBand(BandKind::Summary, 20, QStringLiteral("bdSummary"));
    bdSummary->addLine(QStringLiteral("ruleEnd"), {0, 0, EmbBandW, 2}, 2);

    m_report.onStart = [this] { RptBonEmbCLBeforePrint(); };
}

TfrmRptBonEmbCL::~TfrmRptBonEmbCL() = default;

// Both forms return NOFACT, DFACT and NOM under the same names, so the title's fields work for
// either party; only the party's id column differs. The outer join keeps a note whose party record
// is missing.
QString TfrmRptBonEmbCL::headerSql() const {
    return CustomerSide() ? QStringLiteral(
                                "SELECT ID_FACT, NOFACT, DFACT, A.ID_CLIENT, NOM FROM FENT_EMB_CL A "
                                "LEFT JOIN FCL B ON A.ID_CLIENT=B.ID_CLIENT WHERE ID_FACT=:ID_FACT")
                          : QStringLiteral(
                                "SELECT ID_FACT, NOFACT, DFACT, A.ID_FOUR, NOM FROM FENT_EMB_FR A "
                                "LEFT JOIN FFR B ON A.ID_FOUR=B.ID_FOUR WHERE ID_FACT=:ID_FACT");
}

bool TfrmRptBonEmbCL::DocumentExists() {
    // Runs the same query as the print, so a note counts as existing exactly when its header row
    // can be read.
    fb::Query q(DM()->NARDEX, headerSql());
    q.ParamByName(QStringLiteral("ID_FACT")).AsInteger(IdFact);
    q.Open();
    return !q.Eof();
}

void TfrmRptBonEmbCL::RptBonEmbCLBeforePrint() {
    // Side is compared after trimming, and case counts: "C " is a customer, "c" a supplier.
    const bool customer = CustomerSide();
    (*bdTitle)[QStringLiteral("lStatut")].text = PrintedCompanyName();
    (*bdTitle)[QStringLiteral("lParty")].text = customer ? QStringLiteral("Client : ") : QStringLiteral("Fournis.: ");
    qEnt->query().SetSQL(headerSql());
    qEnt->query().ParamByName(QStringLiteral("ID_FACT")).AsInteger(IdFact);
    qEnt->load();
    // The title's fields and the party id below read the current row, so qEnt must stand on the
    // header row before the title is printed.
    qEnt->first();
    (*bdTitle)[QStringLiteral("dbPartyId")].text =
        qEnt->str(customer ? QStringLiteral("ID_CLIENT") : QStringLiteral("ID_FOUR"));
    // Both forms return the same columns, so the detail fields need no test of the side. NO_ORD
    // gives the order of the lines, and packaging missing from FEMB still keeps its line.
    qDet->query().SetSQL(customer ? QStringLiteral("SELECT ID_FACT, A.ID_EMB, QTE, LIBELLE FROM FDET_EMB_CL A "
                                                   "LEFT JOIN FEMB B ON A.ID_EMB=B.ID_EMB WHERE ID_FACT =:ID_FACT "
                                                   "ORDER BY NO_ORD")
                                  : QStringLiteral("SELECT ID_FACT, A.ID_EMB, QTE, LIBELLE FROM FDET_EMB_FR A "
                                                   "LEFT JOIN FEMB B ON A.ID_EMB=B.ID_EMB WHERE ID_FACT =:ID_FACT "
                                                   "ORDER BY NO_ORD"));
    qDet->query().ParamByName(QStringLiteral("ID_FACT")).AsInteger(IdFact);
    m_report.source = qDet.get();
}
