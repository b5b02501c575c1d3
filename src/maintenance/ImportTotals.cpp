/*
 * Checks the totals stated in a document's header against what its lines give, trying the
 * strategies in order and several readings of the stated discount under each. plainTotals first
 * computes the lines without a document discount, discountReadings turns the gap to the stated
 * discount into candidate inputs, and firstDifference judges the DocTotals result of each
 * candidate. Both public functions walk the same candidates in the same order: one returns a text
 * for the user, the other the reading that agrees. A strategy that overflows is left and the next
 * one is tried.
 */
#include "maintenance/ImportTotals.h"

#include <stdexcept>
#include "platform/Format.h"

namespace imported {

namespace {

QString amountText(Money m) { return FormatAmount(1, m, 2); }

// The first total of `t` that is not the stated one; empty when all agree.
QString firstDifference(const DocTotalsValue& t, const TotalsStrategy& s, const StatedTotals& stated, Money tolerance) {
    const struct {
        const char* caption;
        Money stated, lines;
        bool counts;
    } totals[] = {
        {"Montant HT", stated.ht, t.amountHT, true},
        {"Montant TVA", stated.tva, t.amountTVA, true},
        {"Montant remise", stated.discount, t.discount, true},
        {"Taxe huile", stated.oilTax, t.oilTax, s.oilTax || s.pricesIncludeTax},
    };
    // The limit is inclusive: with a tolerance of 0.01, 100.00 against 99.99 agrees and 100.00
    // against 99.98 is reported. An oil tax that does not count is passed over even when it
    // differs.
    for (const auto& total : totals) {
        if (!total.counts || (total.stated - total.lines).abs() <= tolerance) continue;
        return QStringLiteral("%1 : l'en-tête de la pièce indique %2 alors que ses lignes donnent %3 !")
            .arg(QString::fromUtf8(total.caption), amountText(total.stated), amountText(total.lines));
    }
    return QString();
}

// The headers the stated discount may come from under a strategy: none, the
// stated percentage, the rest as an amount, the percentage that gives it.
std::vector<TotalsInput> discountReadings(const std::vector<TotalsLine>& lines, const TotalsStrategy& s,
                                          const StatedTotals& stated, const DocTotalsValue& plain) {
    TotalsInput none;
    none.lines = lines;
    none.strategy = s;
    std::vector<TotalsInput> out;
    // The order of the readings decides which one wins when several agree within the tolerance, so
    // the percentage the header itself states comes first.
    if (s.documentDiscount && stated.discountPercent) {
        TotalsInput p = none;
        p.discount = *stated.discountPercent;
        out.push_back(p);
    }
    out.push_back(none);
    // A stated discount of 150 with 50 already on the lines leaves 100 to explain.
    const Money rest = stated.discount - plain.discount;
    if (!s.documentDiscount || rest.isZero()) return out;
    TotalsInput amount = none;
    amount.discount = rest;
    amount.discountAsAmount = true;
    out.push_back(amount);
    Money base;
    for (int i = 0; i < plain.slotCount; ++i) base += plain.slots[size_t(i)].base;
    for (const VatSlot& v : plain.extraSlots) base += v.base;
    // The rest cannot be a percentage of nothing, and the division below needs a base other than
    // zero.
    if (base.isZero()) return out;
    // A rest of 33.33 on a base of 1000 gives 3.33 percent. Rounding can push the recomputed
    // amount off the stated one, so the neighbours on both sides are tried too.
    const Money percent = Money::divRound(rest * Money(100), base, 2);
    for (const Money p : {percent, percent - Money::fromRaw(100), percent + Money::fromRaw(100)}) {
        TotalsInput in = none;
        in.discount = p;
        out.push_back(in);
    }
    return out;
}

// The lines' totals without any document discount.
DocTotalsValue plainTotals(const std::vector<TotalsLine>& lines, const TotalsStrategy& strategy) {
    TotalsInput in;
    in.lines = lines;
    in.strategy = strategy;
    return DocTotals(in);
}

} // namespace

QString TotalsDisagreement(const std::vector<TotalsLine>& lines, const std::vector<TotalsStrategy>& strategies,
                           const StatedTotals& stated, Money tolerance) {
    QString first;
    for (const TotalsStrategy& s : strategies) {
        try {
            const DocTotalsValue plain = plainTotals(lines, s);
            for (const TotalsInput& in : discountReadings(lines, s, stated, plain)) {
                const QString why = firstDifference(DocTotals(in), s, stated, tolerance);
                if (why.isEmpty()) return why;
                // Only the first text is kept, so the user reads of the earliest reading tried and
                // not of the last fallback.
                if (first.isEmpty()) first = why;
            }
        } catch (const std::overflow_error&) {
            if (first.isEmpty())
                first = QStringLiteral("Montant HT : les lignes de la pièce dépassent les montants permis !");
        }
    }
    return first;
}

std::optional<StatedDiscount> StatedDocumentDiscount(const std::vector<TotalsLine>& lines,
                                                     const std::vector<TotalsStrategy>& strategies,
                                                     const StatedTotals& stated, Money tolerance, bool amountAllowed) {
    for (const TotalsStrategy& s : strategies) {
        try {
            const DocTotalsValue plain = plainTotals(lines, s);
            for (const TotalsInput& in : discountReadings(lines, s, stated, plain)) {
                // Skips this reading only: the percentages that follow the amount in the list are
                // still tried.
                if (in.discountAsAmount && !amountAllowed) continue;
                if (!firstDifference(DocTotals(in), s, stated, tolerance).isEmpty()) continue;
                return StatedDiscount{in.discount, in.discountAsAmount, plain};
            }
        } catch (const std::overflow_error&) {}
    }
    return std::nullopt;
}

} // namespace imported
