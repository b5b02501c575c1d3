/*
 * Supplies the supplier side of the shared party recap: the time of day of a balance, the purchase
 * turnover statement and the headings. The base class asks for either the time or the statement,
 * depending on Mode, fills the work table with the amounts and prints the suppliers from memory.
 * The two catalogue entries fix Mode to balances or turnover.
 */
#include "reports/URptSoldeFour.h"
#include "reports/CatalogueReport.h"

#include "money/DocTotalSql.h"

TfrmRptSoldeFour::TfrmRptSoldeFour(fb::Connection* conn, QObject* owner)
    : TRptPartyRecap(PartySide::Supplier, conn, owner) {
    bindFlag(QStringLiteral("SortByValue"), &SortByValue);
}

TfrmRptSoldeFour::~TfrmRptSoldeFour() = default;

QTime TfrmRptSoldeFour::balanceTime() {
    // The first call fixes the time and later calls return the same one, so recomputing on this
    // instance keeps the same cut-off. If it is fixed at 14:30, a row of the last day made at
    // 15:00 stays out of the balance.
    if (!BalanceTime.isValid()) BalanceTime = QTime::currentTime();
    return BalanceTime;
}

QString TfrmRptSoldeFour::turnoverSql() const {
    // D1 and D2 are the names ComputeAmounts() binds, and both sums use this same condition. A
    // supplier with purchases of 1000 and credit notes of 1000 comes to 0 and is left out of the
    // work table.
    const QString period = QStringLiteral("DFACT BETWEEN :D1 AND :D2");
    const QString purchases = QStringLiteral("FENT_H"), credits = QStringLiteral("FENT_AF_FR");
    return PartySumsTotalSql(
        {PartySumsSql(PartySide::Supplier, purchases, DocTotalSqlOf(purchases), period),
         PartySumsSql(PartySide::Supplier, credits, CreditNoteTurnoverSql(PartySide::Supplier), period)});
}

QString TfrmRptSoldeFour::title() const {
    return Turnover() ? QStringLiteral("RECAP DES C.A FOURNISSEURS") : QStringLiteral("RECAP DES SOLDES FOURNISSEURS");
}

QString TfrmRptSoldeFour::caption() const {
    if (Turnover())
        return QStringLiteral("Période du ") + listing::DateText(FirstDay()) + QStringLiteral(" Au ") +
            listing::DateText(LastDay());
    return QStringLiteral("Au ") + listing::DateText(LastDay());
}

// The catalogue's reports of this file.
std::vector<CatalogueReport> SoldeFourCatalogue() {
    using namespace catalogue;
    std::vector<CatalogueReport> r;
    // In this mode the start of the period has no effect: the amounts and the caption use
    // LastDay(), and Check() passes without looking at the dates.
    r.push_back({.number = 17,
                 .rows = {{.id = 36,
                           .code = "RPT_SOLDE_FOUR",
                           .title = "Recap. des soldes Fournisseurs",
                           .group = 5,
                           .order = 800,
                           .page = 4,
                           .paper = 1,
                           .period = 1,
                           .shows = Sort | EndDateOnly}},
                 .variants = {one(listingOf<TfrmRptSoldeFour>("TfrmRptSoldeFour"),
                                  Fields{fixed("Mode", "SLD"), give("SortByValue", sortByAmount)} + periodC() +
                                      Fields{give("ReportPaper", paper)})}});
    r.push_back({.number = 22,
                 .rows = {{.id = 37,
                           .code = "RPT_CA_FOUR",
                           .title = "Recap. des chiffres d'affaires Fournisseur",
                           .group = 5,
                           .order = 810,
                           .page = 4,
                           .paper = 1,
                           .period = 1,
                           .shows = Sort}},
                 .variants = {one(listingOf<TfrmRptSoldeFour>("TfrmRptSoldeFour"),
                                  Fields{fixed("Mode", "CA"), give("SortByValue", sortByAmount)} + periodC() +
                                      Fields{give("ReportPaper", paper)})}});
    return r;
}
