/*
 * Lays out and previews the printed list of suppliers, sorted by name. The constructor creates the
 * row source first, then the page header, the detail band and the footer; the detail fields fetch
 * their values from that source while the report runs. PreviewSupplierList builds the layout and
 * hands it to RunLayout.
 */
#include "masterdata/URptListFour.h"
#include "core/UDossier.h"

#include "core/UDM.h"
#include "core/WorkingContext.h"
#include "printing/QueryRows.h"
#include "printing/RunLayout.h"

using namespace report;

namespace {
constexpr double BandWidth = 737; // A4 portrait between the margins
}

TfrmRptListFour::TfrmRptListFour(QObject* owner) : TRptLayout(owner) {
    m_report.page = PageSetup::A4().margins(10, 8, 5, 5);
    m_rows =
        std::make_unique<QueryRows>(DM()->NARDEX, QStringLiteral("SELECT ID_FOUR, NOM, ADR FROM FFR ORDER BY NOM"));
    // The report gets a plain pointer while m_rows keeps ownership, so m_rows must not be replaced
    // afterwards.
    m_report.source = m_rows.get();

    pgHeader = m_report.addBand(BandKind::PageHeader, 90, QStringLiteral("pgHeader"));
    pgHeader->addText(QStringLiteral("lStatut"), {4, 5, 500, 18}, PrintedCompanyName(),
                      ReportFont(QStringLiteral("Arial"), 10, Bold));
    pgHeader->addText(QStringLiteral("lTitle"), {0, 26, BandWidth, 22}, QStringLiteral("Listing des Fournisseurs"),
                      ReportFont(QStringLiteral("Arial"), 14, Bold | Underline), Qt::AlignHCenter | Qt::AlignTop);
    pgHeader->addRect(QStringLiteral("strip"), {0, 66, BandWidth, 20}, 1, QColor(0xE0, 0xE0, 0xE0));
    const QFont capFont = ReportFont(QStringLiteral("Arial"), 9, Bold);
    // Each caption has the same left edge and width as its field in the detail band, so a column
    // has to be moved in both places. The last one ends at 405 + 330 = 735, just inside the 737 of
    // the band.
    pgHeader->addText(QStringLiteral("lCode"), {4, 69, 60, 16}, QStringLiteral("Code"), capFont);
    pgHeader->addText(QStringLiteral("lNom"), {70, 69, 330, 16}, QStringLiteral("Nom/Raison sociale"), capFont);
    pgHeader->addText(QStringLiteral("lAdr"), {405, 69, 330, 16}, QStringLiteral("Adresse"), capFont);

    Detail = m_report.addBand(BandKind::Detail, 18, QStringLiteral("Detail"));
    Element* bg = Detail->addRect(QStringLiteral("shBack"), {0, 0, BandWidth, 18}, 0, QColor(0xE5, 0xE5, 0xE5));
    // The callbacks below keep this pointer and run after the constructor has ended; it stays
    // valid as long as the layout that owns m_rows.
    QueryRows* rows = m_rows.get();
    Detail->addField(QStringLiteral("dbCode"), {4, 2, 60, 14},
                     [rows] { return rows->field(QStringLiteral("ID_FOUR")); });
    Detail->addField(QStringLiteral("dbNom"), {70, 2, 330, 14}, [rows] { return rows->field(QStringLiteral("NOM")); });
    Detail->addField(QStringLiteral("dbAdr"), {405, 2, 330, 14}, [rows] { return rows->field(QStringLiteral("ADR")); });
    // White on the odd rows, grey on the even ones, counted from the start.
    Detail->beforePrint = [rows, bg](Band&, bool&) { bg->visible = rows->recNo() % 2 == 1; };

    pgFooter = m_report.addBand(BandKind::PageFooter, 24, QStringLiteral("pgFooter"));
    pgFooter->addLine(QStringLiteral("rule"), {0, 0, BandWidth, 2});
    pgFooter->addSystem(QStringLiteral("lDate"), {2, 6, 200, 14}, SystemData::DateTime);
    // Centred by hand: half of 737 less 40 gives 328.5, and a width of 80 puts the middle at
    // 368.5.
    pgFooter->addSystem(QStringLiteral("lPage"), {BandWidth / 2 - 40, 6, 80, 14}, SystemData::PageNumber,
                        QStringLiteral("Page "), ReportFont(), Qt::AlignHCenter | Qt::AlignTop);
}

TfrmRptListFour::~TfrmRptListFour() = default;

void PreviewSupplierList(QWidget* owner) {
    // The layout exists only during this call, so RunLayout must have finished with it when it
    // returns.
    TfrmRptListFour rpt;
    RunLayout(rpt, owner);
}
