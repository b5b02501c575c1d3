#pragma once
// The road invoice's copy of a sales invoice (the work tables FENT_XT and
// FDET_XT): its lines as the copy counts them, read by its window for its
// totals and by the invoice layout for the amounts it prints, so that the
// paper's lines, VAT breakdown and totals are the window's.
#include <vector>
#include "documents/DocTotals.h"

namespace fb {
class Connection;
}

// The pre-tax unit price the copy shows for a tax-inclusive one sold at `rate`.
Money RoadPreTaxUnitPrice(Money sold, Money rate);

// Every line of the copy `idFact`, in the order of its lines (NUM, ID_ART), at
// its rate there and counted as its invoice counts it: at the rate it held in
// the invoice (a line added to the copy: its own), and a counter sale's line at
// its price as sold while the pre-tax price shown is still the one taken from it.
std::vector<ReRatedLine> RoadCopyLines(fb::Connection& c, qint64 idFact);

// The amount each of `lines` prints, in their order. A pre-tax line prints its
// amount after its own discount (its part of the VAT base, as on the invoice).
// A line at its price as sold prints its part of the net pre-tax amount that
// its group (the same rate in the copy and in its invoice) carries: the
// pre-tax part of the group's running tax-inclusive amount up to and with the
// line, less the part of the lines before it. The lines of a group thus add up
// to the group's pre-tax amount as ReRatedTotals counts it, to the cent, each
// line within a cent of its own pre-tax amount.
std::vector<Money> ReRatedLineAmounts(const std::vector<ReRatedLine>& lines, const TotalsStrategy& preTax);
