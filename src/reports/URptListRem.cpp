/*
 * Selects invoice headers whose MTREMISE is not zero within the chosen dates, optionally for one
 * customer, and prints them with a total of that amount. Open writes and binds the query, and
 * Shape describes the columns by the field names the query returns, so the two must change
 * together. The last function registers the listing in the catalogue as number 51.
 */
#include "reports/URptListRem.h"
#include "reports/CatalogueReport.h"

#include "fb/Query.h"
#include "printing/QueryRows.h"

TfrmrptListRem::TfrmrptListRem(fb::Connection* conn, QObject* owner) : TRptSalesListing(conn, owner) {
    bindInteger(QStringLiteral("IdClient"), &IdClient);
}

// The left join keeps an invoice whose customer has no FCL row; its name is then null. BETWEEN
// includes both end days.
void TfrmrptListRem::Open(QueryRows& rows) {
    QString sql = QStringLiteral(
        "SELECT A.NOFACT, A.DFACT, A.MTREMISE, B.NOM FROM FENT A "
        "LEFT JOIN FCL B ON A.ID_CLIENT = B.ID_CLIENT "
        "WHERE A.MTREMISE <> 0 AND A.DFACT BETWEEN :DATE_D AND :DATE_F");
    if (IdClient != -1) sql += QStringLiteral(" AND A.ID_CLIENT = :ID_CLIENT");
    // NOFACT comes first, and ID_FACT settles the order of invoices that share a number and a
    // date.
    sql += QStringLiteral(" ORDER BY A.NOFACT, A.DFACT, A.ID_FACT");
    fb::Query& q = rows.query();
    q.SetSQL(sql);
    q.ParamByName(QStringLiteral("DATE_D")).AsDate(FirstDay());
    q.ParamByName(QStringLiteral("DATE_F")).AsDate(LastDay());
    // The parameter exists only when the condition was added above, so both tests of IdClient must
    // stay the same.
    if (IdClient != -1) q.ParamByName(QStringLiteral("ID_CLIENT")).AsInteger(IdClient);
}

ListingShape TfrmrptListRem::Shape() {
    ListingShape s;
    s.title = QStringLiteral("Listing des Remises");
    s.caption = PeriodCaption();
    // The name column takes what the fixed ones leave: it starts at 160 and, being w - 300 wide,
    // ends at w - 140, where the amount begins.
    const double w = s.page.printableWidth();
    s.columns = {
        {.field = QStringLiteral("NOFACT"), .title = QStringLiteral("No Facture"), .x = 0, .width = 80},
        {.field = QStringLiteral("DFACT"),
         .title = QStringLiteral("Date "),
         .x = 80,
         .width = 80,
         .format = ColumnFormat::Date},
        {.field = QStringLiteral("NOM"), .title = QStringLiteral("Client"), .x = 160, .width = w - 300, .wrap = true},
        {.field = QStringLiteral("MTREMISE"),
         .title = QStringLiteral("Remise"),
         .x = w - 140,
         .width = 140,
         .format = ColumnFormat::Money,
         .total = true,
         .blankZero = false},
    };
    s.totalLabel = QStringLiteral("TOTAL");
    return s;
}

// The catalogue's reports of this file.
std::vector<CatalogueReport> ListRemCatalogue() {
    using namespace catalogue;
    std::vector<CatalogueReport> r;
    r.push_back({.number = 51,
                 .rows = {{.id = 53,
                           .code = "RPT_LIST_REM",
                           .title = "Listing des Remises Client",
                           .group = 7,
                           .order = 960,
                           .page = 4,
                           .paper = 1,
                           .period = 1}},
                 .variants = {one(listingOf<TfrmrptListRem>("TfrmrptListRem"),
                                  Fields{give("IdClient", customerId)} + periodB(), {kCustomerGiven})}});
    return r;
}
