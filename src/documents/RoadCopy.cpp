/*
 * Reads the lines of a road copy and works out the pre-tax amount each one prints. RoadCopyLines
 * settles whether a line counts at its price as sold or at its pre-tax price, and
 * ReRatedLineAmounts relies on that choice. Amounts as sold are converted on running totals, so
 * the order of the lines affects single cents.
 */
#include "documents/RoadCopy.h"

#include <algorithm>
#include "documents/SalesLine.h"
#include "fb/Query.h"

Money RoadPreTaxUnitPrice(Money sold, Money rate) { return AmountsOfBase(LinePrices::TaxInclusive, sold, rate).ht; }

std::vector<ReRatedLine> RoadCopyLines(fb::Connection& c, qint64 idFact) {
    fb::Query q(c,
                QStringLiteral("SELECT QTE, P_UNIT, REMISE, TVA, TX_HUILE, TVA_FACT, PU_TTC "
                               "FROM FDET_XT WHERE ID_FACT=:ID_FACT ORDER BY NUM, ID_ART"));
    q.ParamByName(QStringLiteral("ID_FACT")).AsInteger(idFact);
    std::vector<ReRatedLine> lines;
    for (q.Open(); !q.Eof(); q.Next()) {
        ReRatedLine l;
        l.rate = q.FieldByIndex(3).AsDecimal();
        const Money own = q.FieldByIndex(5).IsNull() ? l.rate : q.FieldByIndex(5).AsDecimal();
        Money price = q.FieldByIndex(1).AsDecimal();
        if (!q.FieldByIndex(6).IsNull()) {
            const Money sold = q.FieldByIndex(6).AsDecimal();
            // A price of 391.00 sold at 19 % holds 62.42 of VAT, so 328.58 pre-tax. While P_UNIT
            // is 328.58 the line counts at 391.00; changed to 330.00, it counts as pre-tax at
            // 330.00.
            l.taxInclusive = RoadPreTaxUnitPrice(sold, own) == price;
            if (l.taxInclusive) price = sold;
        }
        l.line = TotalsLine{q.FieldByIndex(0).AsDecimal(), price, q.FieldByIndex(2).AsDecimal(), own,
                            q.FieldByIndex(4).AsDecimal()};
        lines.push_back(l);
    }
    return lines;
}

std::vector<Money> ReRatedLineAmounts(const std::vector<ReRatedLine>& lines, const TotalsStrategy& preTax) {
    struct Group {
        Money rate, own;
        Money sold; // the tax-inclusive amounts so far
        Money printed; // the pre-tax amounts printed so far
    };
    std::vector<Group> groups;
    const TotalsStrategy sold = TaxInclusiveSalesTotals();
    std::vector<Money> amounts;
    amounts.reserve(lines.size());
    for (const ReRatedLine& l : lines) {
        const TotalsLine& t = l.line;
        if (!l.taxInclusive) {
            amounts.push_back(LineShareOf(preTax, t.qte, t.pUnit, t.remise).vatBase);
            continue;
        }
        auto g = std::find_if(groups.begin(), groups.end(),
                              [&](const Group& x) { return x.rate == l.rate && x.own == t.tva; });
        if (g == groups.end()) g = groups.insert(groups.end(), Group{l.rate, t.tva, Money(), Money()});
        g->sold += LineShareOf(sold, t.qte, t.pUnit, t.remise).vatBase;
        // Two shares of 10.00 at 19 % run to 10.00 and 20.00, so 8.41 and 16.81 pre-tax: the lines
        // print 8.41 and 8.40. Converted singly they would add up to 16.82.
        const Money upToHere = AmountsOfBase(LinePrices::TaxInclusive, g->sold, t.tva).ht;
        amounts.push_back(upToHere - g->printed);
        g->printed = upToHere;
    }
    return amounts;
}
