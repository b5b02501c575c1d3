/*
 * Prints one customer's turnover for a period and the percentage it makes of all customers'
 * turnover. Prepare sums the period's invoices without a customer filter into m_total, Open sets
 * the query for the chosen customer's own sum, and the PART column divides the second by the first
 * through Share while the row is printed. Both sums use the same turnover expression and the same
 * day bounds, which is what makes the percentage meaningful. The catalogue function at the end
 * registers the report and the fields it receives.
 */
#include "reports/URptCtrbClient.h"
#include "reports/CatalogueReport.h"

#include "fb/Query.h"
#include "money/DocTotalSql.h"
#include "printing/QueryRows.h"

namespace {
// The invoiced turnover counts the header's amounts without its discount.
QString contributionTurnoverSql(const QString& alias) {
    // Both the customer's sum and the period's total are built from this expression; changing a
    // part here moves both sides of the percentage together.
    return DocTotalSql(alias, DocTotalParts{.oilTax = true, .stampDuty = true, .discount = false});
}
} // namespace

TfrmRptCtrbClient::TfrmRptCtrbClient(fb::Connection* conn, QObject* owner) : TRptSalesListing(conn, owner) {
    // The bound name has to match the one the catalogue entry gives, "IdClient".
    bindInteger(QStringLiteral("IdClient"), &IdClient);
}

// The default of -1 means that no customer was chosen and is refused with a message; only then
// does the base class check the rest.
QString TfrmRptCtrbClient::Check() const {
    if (IdClient < 0) return QStringLiteral("Veuilles sélectionner un client SVP !");
    return TRptSalesListing::Check();
}

Money TfrmRptCtrbClient::Share(Money customer, Money total) {
    if (total.isZero()) return Money();
    // The multiplication by 100 comes before the division so that no digits are lost, and the last
    // two decimals are cut, not rounded. For 2 out of 3: 200 / 3 gives 66.6667, printed as 66.66.
    // Three equal customers therefore show 33.33 each, 99.99 together.
    return TruncDecimals(2, Money::divRound(customer * Money(100), total, 4));
}

// The period's total is read once: printing again from the preview keeps it.
void TfrmRptCtrbClient::Prepare() {
    fb::Query q(Connection(),
                QStringLiteral("SELECT SUM(%1) FROM FENT A WHERE A.DFACT BETWEEN :DATE_D AND :DATE_F")
                    .arg(contributionTurnoverSql(QStringLiteral("A"))));
    q.ParamByName(QStringLiteral("DATE_D")).AsDate(FirstDay());
    q.ParamByName(QStringLiteral("DATE_F")).AsDate(LastDay());
    q.Open();
    m_total = q.FieldByIndex(0).AsDecimal();
}

void TfrmRptCtrbClient::Open(QueryRows& rows) {
    fb::Query& q = rows.query();
    // The inner join yields no row for a customer without an invoice in the period.
    q.SetSQL(QStringLiteral("SELECT A.ID_CLIENT, A.NOM, SUM(%1) AS TOT_CA FROM FCL A "
                            "JOIN FENT B ON A.ID_CLIENT = B.ID_CLIENT "
                            "WHERE A.ID_CLIENT = :ID_CLIENT AND B.DFACT BETWEEN :DATE_D AND :DATE_F "
                            "GROUP BY A.ID_CLIENT, A.NOM")
                 .arg(contributionTurnoverSql(QStringLiteral("B"))));
    q.ParamByName(QStringLiteral("ID_CLIENT")).AsInteger(IdClient);
    q.ParamByName(QStringLiteral("DATE_D")).AsDate(FirstDay());
    q.ParamByName(QStringLiteral("DATE_F")).AsDate(LastDay());
}

ListingShape TfrmRptCtrbClient::Shape() {
    ListingShape s;
    s.title = QStringLiteral("CONTRIBUTION DU CLIENT/CA");
    s.caption = QStringLiteral("Période du ") + listing::DateText(FirstDay()) + QStringLiteral("   Au ") +
        listing::DateText(LastDay());
    const double w = s.page.printableWidth();
    // The name column takes what the fixed ones leave: with w = 700 it runs from 100 to 470, then
    // the turnover to 600 and the share to 700.
    s.columns = {
        {.field = QStringLiteral("NO"),
         .title = QStringLiteral("No"),
         .x = 0,
         .width = 40,
         .format = ColumnFormat::RowNumber},
        {.field = QStringLiteral("ID_CLIENT"),
         .title = QStringLiteral("Code"),
         .x = 40,
         .width = 60,
         .align = Qt::AlignHCenter | Qt::AlignVCenter},
        {.field = QStringLiteral("NOM"), .title = QStringLiteral("Client"), .x = 100, .width = w - 330, .wrap = true},
        {.field = QStringLiteral("TOT_CA"),
         .title = QStringLiteral("CA Client "),
         .x = w - 230,
         .width = 130,
         .format = ColumnFormat::Money,
         .blankZero = false},
        {.field = QStringLiteral("PART"),
         .title = QStringLiteral("% "),
         .x = w - 100,
         .width = 100,
         .value =
             [this] {
                 // PART is no column of the query; it is worked out from the current row's TOT_CA
                 // and the total kept by Prepare.
                 return QVariant(listing::MoneyText(Share(Rows().money(QStringLiteral("TOT_CA")), m_total)) +
                                 QStringLiteral(" %"));
             },
         .align = Qt::AlignRight | Qt::AlignVCenter},
    };
    s.summaryLines = {{QStringLiteral("Chiffre d'affaire total : "), [this] { return listing::MoneyText(m_total); }}};
    return s;
}

// The catalogue's reports of this file.
std::vector<CatalogueReport> CtrbClientCatalogue() {
    using namespace catalogue;
    std::vector<CatalogueReport> r;
    r.push_back(
        {.number = 57,
         .rows = {{.id = 59,
                   .code = "RPT_CTRB_CLIENT",
                   .title = "Contribution Client/Chiffre d'affaire",
                   .group = 2,
                   .order = 240,
                   .page = 2,
                   .paper = 1,
                   .period = 1},
                  // the upgrade's row, on the customer page too: its check reads edCode
                  {.code = "RPT_CTRB_CLIENT",
                   .title = "Contribution Client/Chiffre d affaire",
                   .group = 2,
                   .order = 240,
                   .page = 2,
                   .paper = 1,
                   .period = 1,
                   .source = RowSource::Upgrade}},
         .variants = {one(listingOf<TfrmRptCtrbClient>("TfrmRptCtrbClient"),
                          periodC() + Fields{give("IdClient", customerId), give("ReportPaper", paper)}, {kCustomer})}});
    return r;
}
