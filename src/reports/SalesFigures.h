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
// The unit price after the line's discount, pre-tax, of a sales-invoice line
// (l) of its header (h): the net unit price the sales lines' rule cuts to the
// cent, and its pre-tax part on a line holding tax-inclusive prices. A
// listing without a discount column prints it beside the line's amount.
QString InvoicePreTaxNetUnitPriceSql(const QString& l, const QString& h);

// A document's article line (CTL "1", or no kind and an article named), as SQL
// on the line alias `l`: the listings of what was sold or bought leave out the
// title, text, sub-total and blank lines (an import's title and blank lines
// name the article -1).
QString ArticleLineSql(const QString& l);

// A purchase line's amount after its discount, as the purchase invoice counts
// it (LineShareOf of its line table): the net unit price cut to the cent times
// the quantity, cut to the cent; without a discount the price (four decimals
// on a purchase) times the quantity, cut to the cent. The C++ value and the
// SQL text listings embed (l: the line's alias).
Money PurchaseLineAmount(Money qte, Money pUnit, Money remise);
QString PurchaseLineAmountSql(const QString& l);
// Its unit price after its discount: the net price cut to the cent, or the
// price as it stands without a discount.
QString PurchaseNetUnitPriceSql(const QString& l);

// A line's pre-tax amount after its discount, as SQL, in any document's line
// table `lineTable` (l: the line's alias): a sales invoice's (FDET) by the
// sales lines' rule under its header (h: the alias of FENT, joined), a table
// of four-decimal prices by the purchase lines' rule, any other by the sales
// lines' rule on pre-tax prices; a table without a discount column at its
// price. Throws for a table that is not a line table.
QString LinePreTaxAmountSql(const QString& lineTable, const QString& l, const QString& h);

// The VAT of each till ticket as the sales journal takes it: each rate's
// lines summed (a line's own rate, or its article's where it has none), the
// VAT of that tax-inclusive base cut to the cent, added up over the rates. A
// statement of rows (ID_FACT, TVA) over the tickets FENT_CS (alias T) that
// `condition` keeps (an SQL condition on T, its values bound by the caller).
// A ticket's pre-tax amount is then what it asks (TicketTotalSql) less it.
QString TicketVatsSql(const QString& condition);

// What the invoices of a period take off their lines' pre-tax amounts (each
// line after its own discount, sales_line_sql::Ht) once counted as the sales
// journal counts their turnover: the header's discount, and the few cents by
// which a tax-inclusive document's pre-tax part taken once per rate differs
// from its lines' own. The pre-tax listings of sales lines print it as a row
// of its own, so that their total is the journal's turnover.
Money InvoicePreTaxAdjustments(fb::Connection& c, const FamilySalesQuery& q);

// What the purchase invoices of a period (of one supplier when `supplier` is
// above 0) take off their lines' tax-inclusive amounts (PurchaseLineAmount
// plus the VAT of it at the line's rate) once counted as their headers count
// them (MTHT - MTREMISE + MTTVA, the oil tax and the stamp duty left out): the
// header's discount with the VAT it saves, and the cents by which each rate's
// VAT taken once differs from its lines' own.
Money PurchaseAdjustments(fb::Connection& c, const QDate& from, const QDate& to, qint64 supplier = -1);
