#pragma once
// The till of a shop worked out from what the shop did, by the rule of the
// financial credit notes: a customer's note refunded in cash is money out of
// the till, a supplier's refunded in cash money in; a note on credit or
// refunded by cheque does not move the till.
#include "ShopGenerator.h"
#include "ShopVerdict.h"

namespace fb {
class Connection;
}

namespace shops {

// The till's money at 31/12: the opening till, the payments in cash received
// from customers and made to suppliers, the expenses, and each financial
// credit note refunded in cash at its own total, read from the note.
Money TillByRule(fb::Connection& c, const Shop& shop);

// That figure against the till situation's closing, the till's balance at
// 31/12 and the next year's opening till.
void CheckTillByRule(Verdict& v, fb::Connection& c, fb::Connection& next, const Shop& shop);

} // namespace shops
