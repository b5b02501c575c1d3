#pragma once
// The price a sales line is proposed at, decided once for every road that
// writes one (the line dialog and its picker, the quick-entry panel and
// window, the barcode entry, the counter, the till tickets).
//
// The rule, in this order:
// - the customer's own price (PV_CLT, when not 0), for the kinds that read
//   the customer's prices (UsesClientPrices);
// - else the article's quantity bracket holding the line's quantity
//   (T_OTHER_PRICE), for the same kinds: it is read again whenever the
//   quantity changes, up or down (PriceForQuantity);
// - else the customer's price category: 1 to 4 the levels PV1 to PV4, 5 the
//   purchase price, 6 the newest purchase price;
// - else, and whenever that gives 0, the article's sale price P_VENTE.
// The customer order takes neither the customer's own price nor the brackets:
// its category decides. Promotions are not applied to document lines.
// A document whose lines hold tax-inclusive prices (the counter sale, the
// till tickets) is proposed every price with the article's VAT on top
// (TaxInclusiveUnitPrice), so that a price chosen is written as it is shown.
#include <QList>
#include <QString>
#include "platform/Money.h"
#include "documents/SalesLine.h"

namespace fb {
class Connection;
}

namespace doc {

// Who and what a sales line is priced for.
struct PriceQuery {
    QString kind; // the document's DocKind
    qint64 idArt = -1;
    qint64 idClient = -1; // -1: no customer
    int category = 0; // the customer's ID_CAT
    Money quantity = Money(1); // the line's quantity as typed (never signed)
    LinePrices prices = LinePrices::PreTax; // what the document's lines hold
};

struct PriceProposal {
    enum class Source { Article, ClientPrice, Bracket, Category };
    Money price; // the price proposed, as the document's lines hold it
    Source source = Source::Article;
    Money tva; // the article's VAT rate
    // The prices offered in the line's price list: the proposed one first,
    // then (category 6) the article's other purchase prices, then PV1 to PV4.
    QList<Money> choices;
    bool found = false; // the article exists
};

// Whether the kind's lines take the quantity brackets.
bool UsesBracketPrices(const QString& kind);

// The price proposed for the line.
PriceProposal ProposeSalePrice(fb::Connection& c, const PriceQuery& q);

// The bracket price of the article for that quantity (pre-tax), 0 when no
// bracket holds it. Brackets that nest or share a bound are read in one
// order: the greatest minimum first, then the lowest id.
Money BracketPriceOf(fb::Connection& c, qint64 idArt, Money quantity);

// The unit price a line keeps when its quantity goes from `oldQuantity` to
// q.quantity: a line at the price the rule gave for its old quantity (a
// proposed price) takes the rule's price for the new one; a price the user
// chose stays.
Money PriceForQuantity(fb::Connection& c, const PriceQuery& q, Money oldQuantity, Money currentPrice);

// What the lines of a document hold: the till tickets (FDET_CS) and the
// counter sales (FDET of a header whose PRIX_TTC is 1) tax-inclusive prices,
// every other document pre-tax ones.
LinePrices LinePricesOfDocument(fb::Connection& c, const QString& lineTable, qint64 idFact);

// Every distinct price the article was bought at, the most recent purchase
// first (the price lists of category 6 and of purchase lines).
QList<Money> PurchasePriceChoices(fb::Connection& c, qint64 idArt);

// The prices offered when a line is changed: its own price first, then the
// article's levels PV1 to PV4, as the document's lines hold prices.
QList<Money> LinePriceChoices(fb::Connection& c, qint64 idArt, Money linePrice, LinePrices prices);

} // namespace doc
