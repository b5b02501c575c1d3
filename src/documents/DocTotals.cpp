#include "documents/DocTotals.h"

#include <algorithm>
#include <limits>
#include <stdexcept>
#include <utility>
#include "documents/SalesLine.h"

const QString kVatOverflowMessage = QStringLiteral(
    "Le Nombre de taux de TVA dépasse le maximum de 5 !\rLe Montant de la TVA ne devrait pas être correct. ");

namespace {
Money cut2(Money v) { return v.truncDecimals(2); }
const Money kHundred(100);
} // namespace

LineShare LineShareOf(const TotalsStrategy& s, Money q, Money u, Money remise) {
    LineShare share;
    // the net unit price: cut first, then times the quantity
    const bool net = s.netLineAmounts && !s.pricesIncludeTax;
    Money n = s.cutPriceForVatBase && !s.pricesIncludeTax && !net ? cut2(u) : u;
    if ((s.lineDiscounts || net) && !remise.isZero()) n = SalesLineAmount(Money(1), u, remise);
    // The sales lines' one rule when the net price is a price in cents.
    share.vatBase = n == cut2(n) ? SalesLineAmount(q, n) : cut2(q * n);
    if (net) {
        share.ht = share.vatBase;
        return share;
    }
    share.ht = cut2(u * q);
    // The line's discount is what takes its gross amount to the amount it
    // prints, so that the lines, the net HT and the total to pay add up to the
    // cent (cut on its own, (P_UNIT - net) x QTE could differ by one).
    if (s.pricesIncludeTax || s.lineDiscounts) share.discount = share.ht - share.vatBase;
    return share;
}

Money DocumentDiscountOfBase(Money base, Money percent) { return cut2(base * percent / kHundred); }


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
    } else if (t == QLatin1String("FDET_DP") || t == QLatin1String("FDET_C")) {
        // Purchase orders and pro-forma requests: their lines after their
        // discount, as their grids show them and the confirmed purchase
        // counts them.
        s = TotalsStrategy{false, false, false};
        s.oilTax = false;
        s.netLineAmounts = true;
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

// What one line adds to the sums: its share, and its oil tax where the oil tax
// counts (always with tax-inclusive prices).
void addShare(TotalsSums& sums, const TotalsStrategy& s, const TotalsLine& l, int row, int sign) {
    const LineShare share = LineShareOf(s, l.qte, l.pUnit, l.remise);
    const Money oil = s.oilTax || s.pricesIncludeTax ? cut2(l.txHuile * l.qte) : Money();
    auto rate =
        std::find_if(sums.rates.begin(), sums.rates.end(), [&](const TotalsSums::Rate& r) { return r.rate == l.tva; });
    if (sign > 0) {
        sums.ht += share.ht;
        sums.discount += share.discount;
        sums.oilTax += oil;
        if (rate == sums.rates.end()) {
            sums.rates.push_back(TotalsSums::Rate{l.tva, share.vatBase, 1, row});
        } else {
            rate->base += share.vatBase;
            ++rate->lines;
            rate->firstRow = std::min(rate->firstRow, row);
        }
        return;
    }
    sums.ht -= share.ht;
    sums.discount -= share.discount;
    sums.oilTax -= oil;
    if (rate == sums.rates.end()) throw std::logic_error("line rate not among the kept totals");
    rate->base -= share.vatBase;
    if (--rate->lines == 0) sums.rates.erase(rate);
}

// A rate takes the next slot, past the fifth an extra slot when every rate is
// kept; otherwise it is left out and the overflow told (false).
bool takeSlot(DocTotalsValue& t, const VatSlot& v, bool everyRate) {
    if (t.slotCount < DocTotalsValue::MaxSlots)
        t.slots[t.slotCount++] = v;
    else if (everyRate)
        t.extraSlots.push_back(v);
    else {
        t.vatOverflow = true;
        return false;
    }
    return true;
}

// The stamp duty of a document paid in cash, on its totals.
void takeStampDuty(DocTotalsValue& t, const TotalsStrategy& s, const TotalsInput& in) {
    if (!s.stampDuty || in.paymentMode != 0) return;
    const StampResult r = StampDuty(in.stamp, DocAmounts{t.amountHT, t.amountTVA, t.discount});
    t.stampDuty = r.amount;
    t.stampError = r.error;
}

// The totals from the lines' sums: the rates take the slots in the order of
// their first lines (past the fifth: the extra slots, or left out and the
// overflow told), each rate's VAT is taken once on its whole base after the
// document discount, then the stamp duty.
DocTotalsValue settle(const TotalsSums& sums, const TotalsStrategy& s, const TotalsInput& in) {
    DocTotalsValue t;
    const Money percent = s.documentDiscount && !in.discountAsAmount ? in.discount : Money(0);
    std::vector<const TotalsSums::Rate*> order;
    order.reserve(sums.rates.size());
    for (const TotalsSums::Rate& r : sums.rates) order.push_back(&r);
    std::sort(order.begin(), order.end(), [](auto* a, auto* b) { return a->firstRow < b->firstRow; });
    for (const TotalsSums::Rate* r : order) takeSlot(t, VatSlot{r->rate, r->base, Money()}, s.everyRate);
    const LinePrices prices = s.pricesIncludeTax ? LinePrices::TaxInclusive : LinePrices::PreTax;
    t.discount = sums.discount;
    t.oilTax = sums.oilTax;
    t.amountTVA = Money(0);
    auto settleSlot = [&](VatSlot& v) {
        const Money d = DocumentDiscountOfBase(v.base, percent);
        t.discount += d;
        v.vat = VatOfBase(prices, v.base - d, v.rate);
        t.amountTVA += v.vat;
    };
    for (int i = 0; i < t.slotCount; ++i) settleSlot(t.slots[i]);
    for (VatSlot& v : t.extraSlots) settleSlot(v);
    if (s.documentDiscount && in.discountAsAmount) t.discount += SignedAmountDiscount(in.discount, in.sign);
    // With tax-inclusive prices each line's amount is what the customer pays
    // for it: the HT is what remains of their sum once the VAT is taken.
    t.amountHT = s.pricesIncludeTax ? sums.ht - t.amountTVA : sums.ht;
    takeStampDuty(t, s, in);
    return t;
}

} // namespace

bool DiscountIsAmount(const QString& discountKind) { return discountKind.trimmed() == QLatin1String("G"); }

bool DiscountIsAmount(const QString& discountKind, bool dossierSetting) {
    const QString kind = discountKind.trimmed();
    return kind == QLatin1String("G") || (kind != QLatin1String("T") && dossierSetting);
}

QString DiscountKindOf(bool asAmount) { return asAmount ? QStringLiteral("G") : QStringLiteral("T"); }

bool HeaderKeepsDiscountKind(const QString& headerTable) {
    const QString t = headerTable.trimmed().toUpper();
    return t == QLatin1String("FENT") || t == QLatin1String("FENT_P") || t == QLatin1String("FENT_XT");
}

Money SignedAmountDiscount(Money typed, int documentSign) { return documentSign == -1 ? -typed : typed; }

Money AmountDiscountLimit(const DocTotalsValue& totals, Money discount, int documentSign) {
    return (totals.ttc() + SignedAmountDiscount(discount, documentSign)).abs();
}

DocTotalsValue DocTotals(const TotalsInput& in) {
    TotalsSums sums;
    for (size_t i = 0; i < in.lines.size(); ++i) addShare(sums, in.strategy, in.lines[i], int(i), 1);
    return settle(sums, in.strategy, in);
}

DocTotalsValue ReRatedTotals(const std::vector<ReRatedLine>& lines, const TotalsInput& header) {
    // The groups of lines, and the copy's rates, in the order of their first lines.
    struct Group {
        Money rate;
        bool taxInclusive;
        std::vector<TotalsLine> lines;
    };
    std::vector<Group> groups;
    std::vector<VatSlot> rates;
    for (const ReRatedLine& l : lines) {
        auto g = std::find_if(groups.begin(), groups.end(),
                              [&](const Group& x) { return x.rate == l.rate && x.taxInclusive == l.taxInclusive; });
        if (g == groups.end()) g = groups.insert(groups.end(), Group{l.rate, l.taxInclusive, {}});
        g->lines.push_back(l.line);
        if (std::none_of(rates.begin(), rates.end(), [&](const VatSlot& v) { return v.rate == l.rate; }))
            rates.push_back(VatSlot{l.rate, Money(), Money()});
    }
    const bool amountDiscount = header.strategy.documentDiscount && header.discountAsAmount;
    DocTotalsValue t;
    for (const Group& g : groups) {
        TotalsInput in;
        in.lines = g.lines;
        in.strategy = g.taxInclusive ? TaxInclusiveSalesTotals() : header.strategy;
        // An amount of discount is the whole copy's: taken once, below.
        in.discount = amountDiscount ? Money() : header.discount;
        const DocTotalsValue v = DocTotals(in);
        t.amountHT += v.amountHT;
        t.discount += v.discount;
        t.oilTax += v.oilTax;
        t.vatOverflow = t.vatOverflow || v.vatOverflow;
        std::find_if(rates.begin(), rates.end(), [&](const VatSlot& s) { return s.rate == g.rate; })->base += v.netHT();
    }
    for (VatSlot& r : rates) {
        r.vat = VatOfBase(LinePrices::PreTax, r.base, r.rate);
        if (takeSlot(t, r, header.strategy.everyRate)) t.amountTVA += r.vat;
    }
    if (amountDiscount) t.discount += SignedAmountDiscount(header.discount, header.sign);
    takeStampDuty(t, header.strategy, header);
    return t;
}

// ---------------------------------------------------------------- kept totals

KeptTotals::KeptTotals(const TotalsStrategy& strategy) : m_strategy(strategy) {}

void KeptTotals::recount() const {
    m_counted = false;
    m_sums = TotalsSums();
    for (size_t i = 0; i < m_lines.size(); ++i) addShare(m_sums, m_strategy, m_lines[i], int(i), 1);
    m_counted = true;
}

void KeptTotals::assign(std::vector<TotalsLine> lines) {
    m_lines = std::move(lines);
    m_counted = false;
}

void KeptTotals::setStrategy(const TotalsStrategy& strategy) {
    if (strategy == m_strategy) return;
    m_strategy = strategy;
    m_counted = false;
}

void KeptTotals::add(int row, const TotalsLine& line) { addShare(m_sums, m_strategy, line, row, 1); }

void KeptTotals::take(int row, const TotalsLine& line) { addShare(m_sums, m_strategy, line, row, -1); }

int KeptTotals::firstRowOf(Money rate, int from) const {
    for (int r = std::max(from, 0); r < count(); ++r)
        if (m_lines[size_t(r)].tva == rate) return r;
    throw std::logic_error("kept rate without a line");
}

void KeptTotals::replace(int row, const TotalsLine& line) {
    if (row < 0 || row >= count()) throw std::out_of_range("kept totals: no such line");
    const TotalsLine old = std::exchange(m_lines[size_t(row)], line);
    if (!m_counted) return;
    m_counted = false;
    take(row, old);
    add(row, line);
    // The line was the first of its former rate: the rate's next line leads it.
    if (!(line.tva == old.tva))
        for (TotalsSums::Rate& r : m_sums.rates)
            if (r.rate == old.tva && r.firstRow == row) r.firstRow = firstRowOf(old.tva, row + 1);
    m_counted = true;
}

void KeptTotals::insert(int row, const std::vector<TotalsLine>& lines) {
    if (row < 0 || row > count()) throw std::out_of_range("kept totals: no such line");
    m_lines.insert(m_lines.begin() + row, lines.begin(), lines.end());
    if (!m_counted || lines.empty()) return;
    m_counted = false;
    const int n = int(lines.size());
    for (TotalsSums::Rate& r : m_sums.rates)
        if (r.firstRow >= row) r.firstRow += n;
    for (int i = 0; i < n; ++i) add(row + i, lines[size_t(i)]);
    m_counted = true;
}

void KeptTotals::remove(int first, int last) {
    if (first < 0 || last >= count() || last < first) throw std::out_of_range("kept totals: no such lines");
    if (!m_counted) {
        m_lines.erase(m_lines.begin() + first, m_lines.begin() + last + 1);
        return;
    }
    m_counted = false;
    for (int r = first; r <= last; ++r) take(r, m_lines[size_t(r)]);
    m_lines.erase(m_lines.begin() + first, m_lines.begin() + last + 1);
    const int n = last - first + 1;
    // The rates whose first line went are led by their next line, found from
    // where the removed lines stood.
    for (TotalsSums::Rate& r : m_sums.rates)
        if (r.firstRow > last)
            r.firstRow -= n;
        else if (r.firstRow >= first)
            r.firstRow = firstRowOf(r.rate, first);
    m_counted = true;
}

DocTotalsValue KeptTotals::value(const TotalsInput& header) const {
    if (!m_counted) recount();
    return settle(m_sums, m_strategy, header);
}
