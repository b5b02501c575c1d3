#include "documents/DocTotals.h"

#include <algorithm>
#include <limits>
#include <stdexcept>
#include "documents/SalesLine.h"

const QString kVatOverflowMessage = QStringLiteral(
    "Le Nombre de taux de TVA dépasse le maximum de 5 !\rLe Montant de la TVA ne devrait pas être correct. ");

namespace {
Money cut2(Money v) { return v.truncDecimals(2); }
const Money kHundred(100);
} // namespace

Money NetLineAmount(Money qte, Money pUnit, Money remise) {
    // Each raw value holds ten-thousandths: the product of the three carries
    // 12 decimals, and QTE x P_UNIT x (100 - REMISE) / 100 in cents is that
    // product over 10^12, cut toward zero as integer division does.
    const __int128 product = __int128(qte.raw()) * pUnit.raw() * (kHundred - remise).raw();
    const __int128 raw = product / (__int128(1000000) * 1000000) * (Money::Scale / 100);
    if (raw > std::numeric_limits<int64_t>::max() || raw < std::numeric_limits<int64_t>::min())
        throw std::overflow_error("line amount out of range");
    return Money::fromRaw(int64_t(raw));
}

LineShare LineShareOf(const TotalsStrategy& s, Money q, Money u, Money remise) {
    LineShare share;
    if (s.netLineAmounts && !s.pricesIncludeTax) {
        share.ht = share.vatBase = NetLineAmount(q, u, remise);
        return share;
    }
    // the net unit price: cut first, then times the quantity
    Money n = s.cutPriceForVatBase && !s.pricesIncludeTax ? cut2(u) : u;
    if (s.lineDiscounts && !remise.isZero()) n = SalesLineAmount(Money(1), u, remise);
    share.ht = cut2(u * q);
    // The sales lines' one rule when the net price is a price in cents.
    share.vatBase = n == cut2(n) ? SalesLineAmount(q, n) : cut2(q * n);
    if (s.pricesIncludeTax)
        share.discount = share.ht - share.vatBase;
    else if (s.lineDiscounts)
        share.discount = cut2((u - n) * q);
    return share;
}

Money TaxInclusiveLineAmount(Money amount, Money rate) { return cut2(amount * (Money(1) + rate / kHundred)); }

Money TaxInclusivePriceLineAmount(Money qte, Money pUnit, Money remise) {
    TotalsStrategy counter;
    counter.pricesIncludeTax = true;
    return LineShareOf(counter, qte, pUnit, remise).vatBase;
}

TotalsStrategy LineTableTotals(const QString& t) {
    TotalsStrategy s; // invoices, pro-formas, credit notes, purchase invoices: gross HT and a discount
    if (t == QLatin1String("FDET_L") || t == QLatin1String("FDET_C_CLT")) {
        s = TotalsStrategy{false, false, false};
        s.netLineAmounts = true;
    } else if (t == QLatin1String("FDET_PC")) {
        s = TotalsStrategy{false, false, false};
    } else if (t == QLatin1String("FDET_DP")) {
        s = TotalsStrategy{false, false, false};
        s.oilTax = false;
    } else if (t == QLatin1String("FDET_C")) {
        s = TotalsStrategy{false, false, false};
        s.oilTax = false;
        s.cutPriceForVatBase = true;
    } else if (t == QLatin1String("FDET_CS")) {
        s.documentDiscount = false;
        s.pricesIncludeTax = true;
        s.everyRate = true;
    }
    return s;
}

TotalsStrategy TaxInclusiveSalesTotals() {
    TotalsStrategy s;
    s.lineDiscounts = true;
    s.documentDiscount = false;
    s.stampDuty = true;
    s.pricesIncludeTax = true;
    s.everyRate = true;
    return s;
}

TotalsStrategy LineTableTotals(const QString& t, LinePrices prices) {
    if (prices == LinePrices::TaxInclusive && t == QLatin1String("FDET")) return TaxInclusiveSalesTotals();
    return LineTableTotals(t);
}

namespace {
// Lines with tax-inclusive unit prices: each line's amount is what the customer
// pays for it; the VAT of a rate is the part of its base that the rate holds.
DocTotalsValue TaxInclusiveTotals(const TotalsInput& in) {
    DocTotalsValue t;
    const TotalsStrategy& s = in.strategy;
    const Money percent = s.documentDiscount && !in.discountAsAmount ? in.discount : Money(0);
    Money gross;
    auto slotOf = [&t, &s](Money rate) -> VatSlot* {
        for (int i = 0; i < t.slotCount; ++i)
            if (t.slots[i].rate == rate) return &t.slots[i];
        for (VatSlot& v : t.extraSlots)
            if (v.rate == rate) return &v;
        if (t.slotCount < DocTotalsValue::MaxSlots) {
            t.slots[t.slotCount] = VatSlot{rate, Money(), Money()};
            return &t.slots[t.slotCount++];
        }
        if (s.everyRate) {
            t.extraSlots.push_back(VatSlot{rate, Money(), Money()});
            return &t.extraSlots.back();
        }
        return nullptr;
    };
    for (const TotalsLine& l : in.lines) {
        const LineShare share = LineShareOf(s, l.qte, l.pUnit, l.remise);
        gross += share.ht;
        t.discount += share.discount;
        t.oilTax += cut2(l.txHuile * l.qte);
        if (VatSlot* v = slotOf(l.tva))
            v->base += share.vatBase;
        else
            t.vatOverflow = true;
    }
    auto settle = [&](VatSlot& v) {
        const Money d = cut2(v.base * percent / kHundred);
        t.discount += d;
        v.vat = VatOfBase(LinePrices::TaxInclusive, v.base - d, v.rate);
        t.amountTVA += v.vat;
    };
    for (int i = 0; i < t.slotCount; ++i) settle(t.slots[i]);
    for (VatSlot& v : t.extraSlots) settle(v);
    if (s.documentDiscount && in.discountAsAmount) t.discount += in.discount;
    t.amountHT = gross - t.amountTVA;
    if (s.stampDuty && in.paymentMode == 0) {
        const StampResult r = StampDuty(in.stamp, DocAmounts{t.amountHT, t.amountTVA, t.discount});
        t.stampDuty = r.amount;
        t.stampError = r.error;
    }
    return t;
}
} // namespace

DocTotalsValue DocTotals(const TotalsInput& in) {
    if (in.strategy.pricesIncludeTax) return TaxInclusiveTotals(in);
    DocTotalsValue t;
    const TotalsStrategy& s = in.strategy;
    const Money percent = s.documentDiscount && !in.discountAsAmount ? in.discount : Money(0);

    for (const TotalsLine& l : in.lines) {
        const LineShare share = LineShareOf(s, l.qte, l.pUnit, l.remise);
        const Money base = share.vatBase;
        t.amountHT += share.ht;
        t.discount += share.discount;
        if (s.oilTax) t.oilTax += cut2(l.txHuile * l.qte);
        int slot = -1;
        for (int i = 0; i < t.slotCount; ++i)
            if (t.slots[i].rate == l.tva) {
                slot = i;
                break;
            }
        // Each rate's VAT is taken once, on its whole base, below.
        if (slot >= 0) {
            t.slots[slot].base += base;
        } else if (t.slotCount < DocTotalsValue::MaxSlots) {
            t.slots[t.slotCount++] = VatSlot{l.tva, base, Money()};
        } else if (s.everyRate) {
            auto it = std::find_if(t.extraSlots.begin(), t.extraSlots.end(),
                                   [&](const VatSlot& v) { return v.rate == l.tva; });
            if (it == t.extraSlots.end())
                t.extraSlots.push_back(VatSlot{l.tva, base, Money()});
            else
                it->base += base;
        } else {
            t.vatOverflow = true;
        }
    }

    // The VAT of each rate on its whole base, after the document discount.
    t.amountTVA = Money(0);
    for (int i = 0; i < t.slotCount; ++i) {
        VatSlot& v = t.slots[i];
        const Money d = cut2(v.base * percent / kHundred);
        t.discount += d;
        v.vat = VatOfBase(LinePrices::PreTax, v.base - d, v.rate);
        t.amountTVA += v.vat;
    }
    for (VatSlot& v : t.extraSlots) {
        const Money d = cut2(v.base * percent / kHundred);
        t.discount += d;
        v.vat = VatOfBase(LinePrices::PreTax, v.base - d, v.rate);
        t.amountTVA += v.vat;
    }
    if (s.documentDiscount && in.discountAsAmount) t.discount += in.discount;

    if (s.stampDuty && in.paymentMode == 0) {
        const StampResult r = StampDuty(in.stamp, DocAmounts{t.amountHT, t.amountTVA, t.discount});
        t.stampDuty = r.amount;
        t.stampError = r.error;
    }
    return t;
}
