/*
 * Prints the invoice lines of a period article by article, then reconciles their total with the
 * invoices' own pre-tax turnover. Open sets the query for the lines and, in the same call,
 * computes two figures the rows cannot give: the sum of all lines and the adjustments made at
 * invoice level. Shape describes the columns, keeps a running quantity per article through its
 * group and row callbacks, and prints the two figures under the total. The line query and the sum
 * must keep the same period, line filter and amount expression, or the closing figures no longer
 * match the printed lines.
 */
#include "reports/URptDetailVente.h"
#include "reports/CatalogueReport.h"

#include "core/WorkingContext.h"
#include "documents/SalesLine.h"
#include "fb/Query.h"
#include "reports/SalesFigures.h"
#include "printing/QueryRows.h"
#include "report/Report.h"

namespace {
// Stands in for a name that is NULL, as happens when a left join finds no client or article; an
// empty name is printed as it is.
QString detailVenteName(const QueryRows& r, const QString& field) {
    return r.isNull(field) ? QStringLiteral("????") : r.str(field);
}
} // namespace

TfrmRptDetailVente::TfrmRptDetailVente(fb::Connection* conn, QObject* owner) : TRptSalesListing(conn, owner) {
    bind(QStringLiteral("Side"), &Side, Text::Upper);
}

void TfrmRptDetailVente::Open(QueryRows& rows) {
    fb::Query& q = rows.query();
    // The left joins keep a line whose client or article record is gone, so its amount still
    // counts. ORDER BY starts with ID_ART because the groups are formed from consecutive rows; the
    // invoice number and line number only order the rows inside an article. The three SQL pieces
    // go through a single arg() call, which does not look for place markers inside the inserted
    // text.
    q.SetSQL(QStringLiteral("SELECT A.NOFACT, A.DFACT, A.ID_CLIENT, %1 AS P_UNIT, B.ID_ART, B.QTE, C.NOM, F.DESIG, "
                            "%2 AS MONTANT FROM FDET B JOIN FENT A ON A.ID_FACT = B.ID_FACT "
                            "LEFT JOIN FCL C ON C.ID_CLIENT = A.ID_CLIENT LEFT JOIN FART F ON F.ID_ART = B.ID_ART "
                            "WHERE A.DFACT BETWEEN :DATE_D AND :DATE_F AND %3 "
                            "ORDER BY B.ID_ART, A.NOFACT, A.ID_FACT, B.NUM")
                 .arg(InvoicePreTaxNetUnitPriceSql(QStringLiteral("B"), QStringLiteral("A")),
                      sales_line_sql::Ht(QStringLiteral("B"), QStringLiteral("A")),
                      ArticleLineSql(QStringLiteral("B"))));
    q.ParamByName(QStringLiteral("DATE_D")).AsDate(FirstDay());
    q.ParamByName(QStringLiteral("DATE_F")).AsDate(LastDay());
    // Under the lines, what the invoices themselves take off them (their
    // header discounts and the cents of their VAT taken once per rate), so
    // that the last figure is the invoices' pre-tax turnover.
    fb::Query sum(
        Connection(),
        QStringLiteral("SELECT SUM(%1) FROM FDET B JOIN FENT A ON A.ID_FACT = B.ID_FACT "
                       "WHERE A.DFACT BETWEEN :DATE_D AND :DATE_F AND %2")
            .arg(sales_line_sql::Ht(QStringLiteral("B"), QStringLiteral("A")), ArticleLineSql(QStringLiteral("B"))));
    sum.ParamByName(QStringLiteral("DATE_D")).AsDate(FirstDay());
    sum.ParamByName(QStringLiteral("DATE_F")).AsDate(LastDay());
    sum.Open();
    // SUM over no lines returns one row holding NULL, taken here as zero.
    m_lines = sum.FieldByIndex(0).IsNull() ? Money() : sum.FieldByIndex(0).AsDecimal();
    // Tickets are left out because the lines above come from invoices only. The result is signed
    // and is added, not subtracted: lines of 1000.00 with adjustments of -50.00 close at 950.00.
    m_adjustments = InvoicePreTaxAdjustments(Connection(), {.from = FirstDay(), .to = LastDay(), .withTickets = false});
}

ListingShape TfrmRptDetailVente::Shape() {
    ListingShape s;
    s.title = QStringLiteral("Détail des Ventes");
    // A period of one day is captioned as that day, without two equal bounds.
    s.caption =
        FirstDay() == LastDay() ? QStringLiteral("Journée du ") + listing::DateText(FirstDay()) : PeriodCaption();
    const double w = s.page.printableWidth();
    // The client column absorbs the page width: with w = 700 it runs from 140 to 380, followed by
    // the quantity to 460, the unit price to 560 and the amount to 700.
    s.columns = {
        {.field = QStringLiteral("NOFACT"), .title = QStringLiteral("No Fact."), .x = 0, .width = 65},
        {.field = QStringLiteral("DFACT"),
         .title = QStringLiteral("Date Fact."),
         .x = 65,
         .width = 75,
         .format = ColumnFormat::Date},
        {.field = QStringLiteral("NOM"),
         .title = QStringLiteral("Client"),
         .x = 140,
         .width = w - 460,
         .value = [this] { return QVariant(detailVenteName(Rows(), QStringLiteral("NOM"))); },
         .wrap = true},
        {.field = QStringLiteral("QTE"),
         .title = QStringLiteral("Quantité "),
         .x = w - 320,
         .width = 80,
         .format = ColumnFormat::Quantity,
         .blankZero = false},
        {.field = QStringLiteral("P_UNIT"),
         .title = QStringLiteral("P. Unitaire "),
         .x = w - 240,
         .width = 100,
         .format = ColumnFormat::Money,
         .blankZero = false},
        {.field = QStringLiteral("MONTANT"),
         .title = QStringLiteral("Montant "),
         .x = w - 140,
         .width = 140,
         .format = ColumnFormat::Money,
         .total = true,
         .blankZero = false},
    };
    s.group = ListingGroup{
        .key = [this] { return Rows().field(QStringLiteral("ID_ART")); },
        .title =
            [this] {
                // Shows the article number and designation; a line without an article number
                // starts directly with the dash.
                return (Rows().isNull(QStringLiteral("ID_ART"))
                            ? QString()
                            : QString::number(Rows().integer(QStringLiteral("ID_ART")))) +
                    QStringLiteral(" - ") + detailVenteName(Rows(), QStringLiteral("DESIG"));
            },
        .totalLabel = QStringLiteral("TOTAL : "),
        .onStart =
            [this] {
                // The designation is kept from the group's first row for use in the footer, which
                // is printed after the group's rows. The quantity restarts here, so this has to
                // run before the first row is added.
                m_desig = detailVenteName(Rows(), QStringLiteral("DESIG"));
                m_qty = Money();
            },
        // "TOTAL " + designation, the quantity as a plain decimal and the amount.
        .footerCaption =
            [this] { return QStringLiteral("TOTAL ") + m_desig + QStringLiteral(" : ") + m_qty.toString(); }};
    // The quantity column has no total of its own; this sum feeds the article's footer instead.
    // Quantities 2 and 3 make it 5, and the next article starts again from zero.
    s.onRow = [this] { m_qty += Rows().money(QStringLiteral("QTE")); };
    s.totalLabel = QStringLiteral("Total des lignes : ");
    // The texts are produced by callbacks, so they read the figures when called and not when the
    // shape is built.
    s.summaryLines = {
        {SalesAdjustmentCaption() + QStringLiteral(" : "), [this] { return listing::MoneyText(m_adjustments); }},
        {QStringLiteral("Total H.T des factures : "), [this] { return listing::MoneyText(m_lines + m_adjustments); }}};
    s.footerText = ListingFooterText{
        .name = QStringLiteral("lInfos"), .text = QStringLiteral("Nardex - v. ") + WC().AppVersion, .width = 300};
    return s;
}

// The catalogue's reports of this file.
std::vector<CatalogueReport> DetailVenteCatalogue() {
    using namespace catalogue;
    std::vector<CatalogueReport> r;
    // The period comes from the caller, while Side is fixed to "C" for this entry.
    r.push_back({.number = 66,
                 .rows = {{.id = 60,
                           .code = "RPT_DET_VENTE_HA",
                           .title = "Détail des Ventes",
                           .group = 1,
                           .order = 135,
                           .page = 4,
                           .paper = 1,
                           .period = 1,
                           .source = RowSource::Both}},
                 .variants = {one(listingOf<TfrmRptDetailVente>("TfrmRptDetailVente"),
                                  Fields{fixed("Side", "C")} + periodC())}});
    return r;
}
