#pragma once
// The lines of an open line grid as the totals read them.
#include <vector>
#include "documents/DocTotals.h"

class UQueryModel;

// Every row of `lines` (all fetched first) with its QTE, P_UNIT, REMISE, TVA
// and TX_HUILE; none when the model is not open.
std::vector<TotalsLine> TotalsLinesOf(UQueryModel* lines);
