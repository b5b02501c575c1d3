/*
 * Prints one fixed query over FFR as a three-column A4 listing. Open supplies the SQL and Shape
 * the layout, whose column fields must match the selected names, while the function at the end
 * offers the class to the catalogue with no criteria to fill.
 */
#include "reports/URptListFour.h"
#include "reports/CatalogueReport.h"

#include "printing/QueryRows.h"

TfrmRptListFour::TfrmRptListFour(fb::Connection* conn, QObject* owner) : TRptListing(conn, owner) {
    m_report.documentName = QStringLiteral("Listing des fournisseurs");
}

TfrmRptListFour::~TfrmRptListFour() = default;

void TfrmRptListFour::Open(QueryRows& rows) {
    // ID_FOUR settles the order of suppliers that share a name, so repeated outputs of the same
    // data list them alike.
    rows.query().SetSQL(QStringLiteral("SELECT ID_FOUR, NOM, ADR FROM FFR ORDER BY NOM, ID_FOUR"));
}

ListingShape TfrmRptListFour::Shape() {
    ListingShape s;
    s.title = QStringLiteral("Listing des Fournisseurs");
    s.page = report::PageSetup::A4().margins(10, 8, 5, 5);
    // Read after the margins are set, because the last column takes what the first two leave: 66 +
    // 335 = 401, so it starts at 401 and is w - 401 wide.
    const double w = s.page.printableWidth();
    s.rowHeight = 18;
    s.alternateShading = true; // restarting with every output
    s.footerDateTime = true;
    s.columns = {
        {.field = QStringLiteral("ID_FOUR"),
         .title = QStringLiteral("Code"),
         .x = 0,
         .width = 66,
         .align = Qt::AlignHCenter | Qt::AlignVCenter},
        {.field = QStringLiteral("NOM"),
         .title = QStringLiteral("Nom/Raison sociale"),
         .x = 66,
         .width = 335,
         .wrap = true},
        {.field = QStringLiteral("ADR"), .title = QStringLiteral("Adresse"), .x = 401, .width = w - 401, .wrap = true},
    };
    return s;
}

// The catalogue's reports of this file.
std::vector<CatalogueReport> ListFourCatalogue() {
    using namespace catalogue;
    std::vector<CatalogueReport> r;
    r.push_back({.number = 6,
                 .rows = {{.id = 39,
                           .code = "RPT_LIST_FOUR",
                           .title = "Listing des Fournisseurs",
                           .group = 5,
                           .order = 890,
                           .page = 0,
                           .paper = 1,
                           .period = 0}},
                 .variants = {one(listingOf<TfrmRptListFour>("TfrmRptListFour"), {})}});
    return r;
}
