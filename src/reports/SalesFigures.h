#pragma once
// Sales amounts as the analyses count them: what was sold by article family,
// each line at its tax-inclusive amount after its own discount by the sales
// lines' rule (documents/SalesLine.h; the document's discount and stamp duty
// are not spread over the lines), the till tickets' lines likewise.
#include <QDate>
#include <QString>
#include <map>
#include <optional>
#include <vector>
#include "platform/Money.h"

namespace fb {
class Connection;
}

// What was sold in a period by family (FART.ID_FAM): invoice lines, and till
// ticket lines when `withTickets`; of one customer when `customer` is given.
// Lines of articles without a family, or missing from the articles, count in no
// family (and are absent from the map).
struct FamilySalesQuery {
    QDate from = {};
    QDate to = {};
    std::optional<qint64> customer = std::nullopt;
    bool withTickets = true;
};
// Keyed by the family each article is listed under (famrows::ListedFamily).
std::map<qint64, Money> SalesByFamily(fb::Connection& c, const FamilySalesQuery& q);

// What the sales documents of a period take off their lines' tax-inclusive
// amounts (as SalesByFamily counts them) once they are counted as the sales
// journal counts them (SettleJournalRates): for an invoice, its header's
// discount with the VAT it saves, and the few cents by which its VAT taken
// once per rate falls short of its lines' own VAT; for a till ticket, its own
// discount (MT_REM). The analyses print it as a row of its own, so that their
// total for a period is the journal's.
struct SalesAdjustment {
    qint64 customer = 0; // FENT.ID_CLIENT
    QString name; // the customer's name as the analyses print it ("????" when not found)
    Money amount; // negative for a discount
};
// The invoices' adjustments by customer (of one customer when `q.customer` is
// given; the tickets are not read), customers without any left out; their
// names read when `withNames`.
std::vector<SalesAdjustment> InvoiceAdjustmentsByCustomer(fb::Connection& c, const FamilySalesQuery& q,
                                                          bool withNames = true);
// The whole adjustment: the invoices', and the tickets' when `q.withTickets`.
Money SalesAdjustments(fb::Connection& c, const FamilySalesQuery& q);
// "Remises et arrondis": the caption of that row.
QString SalesAdjustmentCaption();

// The listings that print a sales line's unit price and its gross amount
// (quantity x price, before the line's discount) print them pre-tax: a line
// holding tax-inclusive prices (a counter sale's, a ticket's) gives the
// pre-tax part the sales lines' rule finds in them. `l` is the line's alias,
// `taxInclusive` an SQL condition (sales_line_sql::TaxInclusive of the header,
// "TRUE" for a ticket), `rate` the line's rate as SQL.
QString PreTaxUnitPriceSql(const QString& l, const QString& taxInclusive, const QString& rate);
QString PreTaxGrossAmountSql(const QString& l, const QString& taxInclusive, const QString& rate);
// The same of a sales-invoice line (l) of its header (h), at the line's rate.
QString InvoicePreTaxUnitPriceSql(const QString& l, const QString& h);
QString InvoicePreTaxGrossAmountSql(const QString& l, const QString& h);
