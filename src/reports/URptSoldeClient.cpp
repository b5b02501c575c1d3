/*
 * Supplies what the shared party recap needs to print customers: the turnover statement, the
 * headings and the optional sales representative. The base class computes the amounts, reads and
 * sorts the parties, and calls the overrides here on the way. Both catalogue entries run the same
 * class and differ by the fixed Mode, which decides between turnover and balances throughout.
 */
#include "reports/URptSoldeClient.h"
#include "reports/CatalogueReport.h"

#include "money/CustomerSales.h"

TFrmRptSoldeClient::TFrmRptSoldeClient(fb::Connection* conn, QObject* owner)
    : TRptPartyRecap(PartySide::Customer, conn, owner) {
    // These names are the keys the catalogue fields below give their values to, so a rename has to
    // be made in both places.
    bindInteger(QStringLiteral("IdCom"), &IdCom);
    bind(QStringLiteral("SalesmanName"), &SalesmanName, Text::Trimmed);
    bindFlag(QStringLiteral("SortByAmount"), &SortByAmount);
}

TFrmRptSoldeClient::~TFrmRptSoldeClient() = default;

QString TFrmRptSoldeClient::turnoverSql() const { return CustomerTurnoverSumsSql(); }

QString TFrmRptSoldeClient::title() const {
    return Turnover() ? QStringLiteral("RECAP DES C.A CLIENTS") : QStringLiteral("RECAP DES SOLDES CLIENTS");
}

QString TFrmRptSoldeClient::caption() const {
    if (Turnover())
        return QStringLiteral("Du ") + listing::DateText(FirstDay()) + QStringLiteral(" Au ") +
            listing::DateText(LastDay());
    return QStringLiteral("Au ") + listing::DateText(LastDay());
}

QString TFrmRptSoldeClient::subtitle() const {
    // The test is the one readPrinted() filters on, so the heading names a representative exactly
    // when the rows are limited to that representative's customers.
    return IdCom > 0 ? QStringLiteral("Commercial : ") + SalesmanName : QString();
}

// The catalogue's reports of this file.
std::vector<CatalogueReport> SoldeClientCatalogue() {
    using namespace catalogue;
    std::vector<CatalogueReport> r;
    const Fields salesman{give("IdCom", commercialIfChosen), give("SalesmanName", commercialNameIfChosen),
                          give("ReportPaper", paper)};
    r.push_back(
        {.number = 12,
         .rows = {{.id = 31,
                   .code = "RPT_CA_CLIENT",
                   .title = "Récap. des CA Clients",
                   .group = 2,
                   .order = 202,
                   .page = 4,
                   .paper = 1,
                   .period = 1,
                   .shows = Sort | SalesmanOnPeriodPage}},
         .variants = {one(listingOf<TFrmRptSoldeClient>("TFrmRptSoldeClient"),
                          Fields{fixed("Mode", "CA"), give("SortByAmount", sortByAmount)} + periodC() + salesman)}});
    // A balance reads LastDay() alone, so this entry takes dateF() where the turnover above takes
    // periodC().
    r.push_back(
        {.number = 15,
         .rows = {{.id = 24,
                   .code = "RPT_SOLDE_CLT",
                   .title = "Récap. des Soldes Clients",
                   .group = 2,
                   .order = 200,
                   .page = 4,
                   .paper = 1,
                   .period = 1,
                   .shows = Sort | SalesmanOnPeriodPage}},
         .variants = {one(listingOf<TFrmRptSoldeClient>("TFrmRptSoldeClient"),
                          Fields{fixed("Mode", "SLD"), give("SortByAmount", sortByAmount)} + dateF() + salesman)}});
    return r;
}
