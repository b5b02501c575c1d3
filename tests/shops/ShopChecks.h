#pragma once
// The readers of a shop held to one figure, grouped by what they read. Each
// reads the closed year through the data module's connection (DM()) and, where
// it compares with the next year, through `next` once the closing ran.
#include "ShopGenerator.h"
#include "ShopVerdict.h"

namespace fb {
class Connection;
}

namespace shops {

// Articles and depots: the stored stock, the stock at the year's end, the
// stock cards, the stock statement ("Etat des Stocks") and the next year's opening.
void CheckStock(Verdict& v, fb::Connection& c, fb::Connection& next, const Shop& shop);
// The stock valued at 31/12 ("Articles Evalués (CUMP)") against the next
// year's opening stock valued at 01/01 by the same listing.
void CheckStockValue(Verdict& v, fb::Connection& c, fb::Connection& next, const Shop& shop);
// The sales journal against the documents' headers and the tickets' lines.
void CheckJournal(Verdict& v, fb::Connection& c, const Shop& shop);
// Customers and suppliers: statement, balance service, next year's opening;
// packaging balances and their opening.
void CheckParties(Verdict& v, fb::Connection& c, fb::Connection& next, const Shop& shop);
// Every paper of the shop's sales documents against its header's totals.
void CheckPapers(Verdict& v, fb::Connection& c, const Shop& shop);
// The till's balance at the year's end against the next year's opening till.
void CheckTill(Verdict& v, fb::Connection& c, fb::Connection& next, const Shop& shop);

} // namespace shops
