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

// Every paper of the invoice editor's print menu for a sample of the shop's
// documents, and the till tickets' papers: the amount to pay is the
// document's, the amount rows add up, a balance "after" is the balance before
// the document + the document - its payment.
void CheckPrintMenus(Verdict& v, fb::Connection& c, const Shop& shop);

// The listings of purchases with lines, sales by article, profits, sales
// analyses, payments and suppliers' balances: their rows add up to their
// totals, and they agree with each other, the journal and the balances.
void CheckListings(Verdict& v, fb::Connection& c, const Shop& shop);

// Prints every paper of the first invoice's print menu and every listing of
// the catalogue the shops read, item by item (NARDEX_SHOP_PROBE=1).
void ProbePapers(fb::Connection& c, const Shop& shop);

} // namespace shops
