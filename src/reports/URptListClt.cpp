/*
 * Prints the whole customer table as a plain four-column listing. Open gives the base listing its
 * rows and Shape their layout; there is no filter, no period and no state carried from one to the
 * other.
 */
#include "reports/URptListClt.h"
#include "reports/CatalogueReport.h"

#include "printing/QueryRows.h"

TfrmRptListClt::TfrmRptListClt(fb::Connection* conn, QObject* owner) : TRptListing(conn, owner) {
    m_report.documentName = QStringLiteral("Listing des clients");
}

TfrmRptListClt::~TfrmRptListClt() = default;

void TfrmRptListClt::Open(QueryRows& rows) {
    // The customer number breaks ties between equal names, so that repeated outputs keep the same
    // order.
    rows.query().SetSQL(QStringLiteral("SELECT ID_CLIENT, NOM, ADR, TEL FROM FCL ORDER BY NOM, ID_CLIENT"));
}

ListingShape TfrmRptListClt::Shape() {
    ListingShape s;
    s.title = QStringLiteral("Listing des Clients");
    s.page = report::PageSetup::A4().margins(10, 8, 8, 8);
    const double w = s.page.printableWidth();
    s.rowHeight = 17;
    s.alternateShading = true; // restarting with every output
    // The address takes what the other columns leave: it starts at 305 and ends at w - 170, where
    // the telephone begins. A change to a fixed width must be carried into these sums.
    s.columns = {
        {.field = QStringLiteral("ID_CLIENT"),
         .title = QStringLiteral("Code"),
         .x = 0,
         .width = 55,
         .align = Qt::AlignHCenter | Qt::AlignVCenter},
        {.field = QStringLiteral("NOM"),
         .title = QStringLiteral("Nom/Raison sociale"),
         .x = 55,
         .width = 250,
         .wrap = true},
        {.field = QStringLiteral("ADR"),
         .title = QStringLiteral("Adresse"),
         .x = 305,
         .width = w - 305 - 170,
         .wrap = true},
        // two numbers on one line
        {.field = QStringLiteral("TEL"),
         .title = QStringLiteral("Téléphone"),
         .x = w - 170,
         .width = 170,
         .wrap = true},
    };
    return s;
}

// The catalogue's reports of this file.
std::vector<CatalogueReport> ListCltCatalogue() {
    using namespace catalogue;
    std::vector<CatalogueReport> r;
    // The field list is empty because the report has no settings to receive.
    r.push_back({.number = 5,
                 .rows = {{.id = 30,
                           .code = "RPT_LIST_CLT",
                           .title = "Listing des Clients",
                           .group = 2,
                           .order = 290,
                           .page = 0,
                           .paper = 1,
                           .period = 0}},
                 .variants = {one(listingOf<TfrmRptListClt>("TfrmRptListClt"), {})}});
    return r;
}
