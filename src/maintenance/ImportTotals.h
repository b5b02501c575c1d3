#pragma once
// The totals a document read from outside (an exchange file, the earlier
// edition's tables) states in its header, held to what its lines give by the
// documents' rule (DocTotals): an import refuses a document whose header says
// otherwise, so that no stored document disagrees with its own lines.
#include <QString>
#include <optional>
#include <vector>
#include "documents/DocTotals.h"

namespace imported {

struct StatedTotals {
    Money ht, tva, discount, oilTax;
    // The header's discount percentage, when the source keeps it.
    std::optional<Money> discountPercent;
};

// Empty when the stated totals are those the lines give under one of
// `strategies` (in order), give or take `tolerance` on each total. The
// document discount is what the stated discount holds beyond the lines' own
// discounts: taken as the stated percentage, else as an amount, else as the
// percentage (to the hundredth) that gives it, as the editors allow either.
// The stamp duty is not compared: its formula is the sender's. Otherwise a
// French text naming the first total that differs, with the header's figure
// and the lines' figure, as under the first strategy.
QString TotalsDisagreement(const std::vector<TotalsLine>& lines, const std::vector<TotalsStrategy>& strategies,
                           const StatedTotals& stated, Money tolerance = Money());

// The document's own discount, as the stated totals give it beyond the lines'
// own discounts under the first strategy that agrees (in the order
// TotalsDisagreement tries them): a percentage, or an amount as the totals
// take it (of the document's sign). `lines`: what the lines give without a
// document discount. Unset when no reading agrees. With `amountAllowed`
// false (a header that keeps only a percentage) only percentages are read.
struct StatedDiscount {
    Money value; // 0: none
    bool asAmount = false;
    DocTotalsValue lines;
};
std::optional<StatedDiscount> StatedDocumentDiscount(const std::vector<TotalsLine>& lines,
                                                     const std::vector<TotalsStrategy>& strategies,
                                                     const StatedTotals& stated, Money tolerance = Money(),
                                                     bool amountAllowed = true);

} // namespace imported
