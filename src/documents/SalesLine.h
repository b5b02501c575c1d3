#pragma once
// A sales line's amounts, whatever the document that holds it: the one rule
// that the editors, the tickets, the papers, the listings, the analyses, the
// exports, the costing and the statements read.
//
// Most sales documents keep pre-tax unit prices on their lines. A counter sale
// keeps the label's tax-inclusive price (its header's PRIX_TTC is 1, set when
// the counter creates it; an invoice typed for the counter customer in the
// invoice editor keeps 0), and so do the till tickets (FDET_CS). The line's
// amount is the same product on both sides: the unit price after the line's
// discount, cut to the cent, times the quantity, cut to the cent; it is the
// pre-tax amount of a pre-tax line and the tax-inclusive amount of a
// tax-inclusive one. The VAT of an amount is cut to the cent from its exact
// value: amount x rate / 100 on pre-tax prices, amount x rate / (100 + rate)
// on tax-inclusive ones. A document's VAT by rate is that VAT taken once on the
// rate's summed amounts (VatOfBase); a line's own VAT is the same rule on its
// amount alone.
#include <QString>
#include <QVariant>
#include "platform/Money.h"

namespace fb {
class Connection;
}

enum class LinePrices { PreTax, TaxInclusive };

// The prices the lines of the sales document `idFact` (FENT/FDET) hold, as its
// header tells them (PRIX_TTC); pre-tax for a document that is not found.
LinePrices LinePricesOf(fb::Connection& c, qint64 idFact);
// The same from the header column's value as read (null: pre-tax).
LinePrices LinePricesOfFlag(const QVariant& prixTtc);

struct SalesLineAmounts {
    Money amount; // after the line's discount, as the line prints
    Money ht; // pre-tax
    Money tva; // the VAT in it (pre-tax lines: on top of it)
    Money ttc; // tax-inclusive
};

// The amount of a line: cut2(QTE x cut2(P_UNIT x (100 - REMISE) / 100)).
Money SalesLineAmount(Money qte, Money pUnit, Money remise = Money());
// Its unit price after its discount, cut to the cent (NetUnitPrice x QTE cut
// to the cent is the line's amount): what a paper without a discount column
// prints as the line's price.
Money NetUnitPrice(Money pUnit, Money remise);

// The tax-inclusive unit price of a pre-tax one, as the labels print it and
// the counter sells it: P x (1 + rate / 100) rounded to the cent (half away
// from zero), never cut, so that the price is the nearest cent to what it
// holds. Every paper that prints a pre-tax line's price with its VAT takes
// this one.
Money TaxInclusiveUnitPrice(Money pUnit, Money rate);

// A pre-tax line printed with its VAT: the quantity times the tax-inclusive
// unit price (TaxInclusiveUnitPrice) after the line's discount, cut to the
// cent once, so that a reader who multiplies what the paper prints finds the
// line's amount. The document's VAT is taken on each rate's pre-tax base
// instead, so such lines may add up to a few cents more or less than its
// tax-inclusive total: the papers print the difference on a row of its own.
Money TaxInclusiveLineOf(Money qte, Money pUnit, Money remise, Money rate);
// Its unit price after the line's discount, as a paper without a discount
// column prints it (TaxInclusiveLineOf of one unit).
Money TaxInclusiveNetUnitPrice(Money pUnit, Money remise, Money rate);

// The VAT of an amount (a line's, or a rate's summed base) at a rate.
Money VatOfBase(LinePrices prices, Money base, Money rate);

// The pre-tax amount, VAT and tax-inclusive amount of a base at a rate.
SalesLineAmounts AmountsOfBase(LinePrices prices, Money base, Money rate);

// A line's amounts.
SalesLineAmounts SalesLineOf(LinePrices prices, Money qte, Money pUnit, Money remise, Money rate);

// The same rule as SQL text that listings embed in their statements. `l` is the
// alias of the line table (FDET, FDET_CS; the columns QTE, P_UNIT, REMISE and
// TVA, a missing REMISE passed as `withoutDiscount`), `h` the alias of its
// header (FENT, whose PRIX_TTC tells the prices). The expressions are exact
// NUMERIC(18, 2) values, cut as the C++ rule cuts.
namespace sales_line_sql {

// "COALESCE(h.PRIX_TTC, 0) = 1": the document holds tax-inclusive prices.
QString TaxInclusive(const QString& h);
// The line's unit price after its discount, cut to the cent.
QString NetUnitPrice(const QString& l);
// The line's amount after its discount.
QString Amount(const QString& l, bool withDiscount = true);
// The VAT of an SQL amount at an SQL rate, under a condition telling
// tax-inclusive prices (an SQL boolean text: TaxInclusive(h), "TRUE" for the
// tickets, "FALSE" for pre-tax lines).
QString VatOf(const QString& amount, const QString& rate, const QString& taxInclusive);
// The pre-tax amount and tax-inclusive amount of an SQL amount likewise.
QString HtOf(const QString& amount, const QString& rate, const QString& taxInclusive);
QString TtcOf(const QString& amount, const QString& rate, const QString& taxInclusive);

// A sales-invoice line (l) of its header (h).
QString Ht(const QString& l, const QString& h);
QString Tva(const QString& l, const QString& h);
QString Ttc(const QString& l, const QString& h);

// A till-ticket line: tax-inclusive, no discount column, at the rate given
// (the line's own TVA, or its article's where the line has none).
QString TicketHt(const QString& l, const QString& rate);
QString TicketTva(const QString& l, const QString& rate);
QString TicketTtc(const QString& l);

} // namespace sales_line_sql
