#pragma once
// The totals of a document, computed from its lines alone: no database, no
// window. Every editor hands its lines and its header's discount and payment
// mode to DocTotals() and shows, stores and publishes the one value it gets.
//
// Amounts are cut (never rounded) to 2 decimals at each step. VAT is kept in at
// most five slots, one per rate, in the order in which the rates first appear
// among the lines; a line of a sixth rate is left out of the VAT and of the
// document-discount base, and the overflow is reported.
#include <QString>
#include <array>
#include <vector>
#include "core/StampDuty.h"
#include "documents/SalesLine.h"
#include "platform/Money.h"

// One line as the totals read it (pseudo-lines included: their zero amounts
// still file them under their rate).
struct TotalsLine {
    Money qte; // signed, as stored
    Money pUnit;
    Money remise; // line discount, percent
    Money tva; // percent
    Money txHuile; // oil tax per unit
};

// What differs between kinds of documents.
struct TotalsStrategy {
    bool lineDiscounts = true; // the line discount lowers the VAT base and adds to the discount
    bool documentDiscount = true; // the header's discount (percent per rate, or an amount)
    bool stampDuty = true; // the stamp duty for payment mode 0 "Espèce"
    // The lines hold tax-inclusive unit prices (the counter sale): the VAT of
    // each rate is the part of its tax-inclusive base, and the header's HT is
    // what remains, so HT + VAT - discount is the sum of the line amounts.
    bool pricesIncludeTax = false;
    // Every rate counts, however many: the rates past the fifth go to
    // DocTotalsValue::extraSlots instead of being left out.
    bool everyRate = false;
    bool oilTax = true; // the lines' oil tax counts
    bool cutPriceForVatBase = false; // a line's VAT base takes its unit price cut to 2 decimals first
    // Appended; set it by name. Each line counts after its discount as an
    // invoice or a purchase counts the amount a line prints (the net unit
    // price cut to the cent, times the quantity; without a discount, the
    // price times the quantity), as the line grid shows it and as the
    // invoice or purchase made of the same lines counts them: the HT is the sum of these net
    // amounts, each rate's VAT is taken on its net base, and no discount is
    // counted apart (DocTotalsValue::discount stays 0). For the kinds that
    // keep no discount apart (delivery note, customer order, purchase order,
    // pro-forma request), so that their stored totals agree with their own
    // grid and with the invoice or purchase made of them. Takes the place of
    // lineDiscounts and cutPriceForVatBase; pre-tax prices only.
    bool netLineAmounts = false;
    friend bool operator==(const TotalsStrategy&, const TotalsStrategy&) = default;
};

// What one line adds to its document's totals under a strategy; DocTotals sums
// these, and every paper prints them, so a document's lines always add up to
// its stored totals.
struct LineShare {
    Money ht; // its part of MTHT (the gross amount for the kinds that keep their discounts apart)
    Money discount; // its part of MTREMISE (the line discount, for the gross kinds)
    // What it adds to its rate's VAT base (before the document discount): the
    // amount after its own discount, which the line prints on paper.
    Money vatBase;
};
LineShare LineShareOf(const TotalsStrategy& strategy, Money qte, Money pUnit, Money remise);

// The header's discount of a rate's base, at the header's percentage: cut to
// the cent. Each rate's VAT is taken on its base less this.
Money DocumentDiscountOfBase(Money base, Money percent);
// How a header gives its discount (TYPE_REM of the invoices and pro-formas):
// "G" an amount, "T" a percentage, as the document was saved; a header that
// keeps no type (the kinds whose discount is always a percentage) gives a
// percentage. An amount is taken off the total, the VAT bases left whole.
bool DiscountIsAmount(const QString& discountKind);
// The same, where a header that does not tell takes the dossier's setting
// (a document being typed, not yet saved).
bool DiscountIsAmount(const QString& discountKind, bool dossierSetting);
// The type saved for a discount given as an amount ("G") or a percentage
// ("T"). A new document takes it from the setting "Remise globale en
// montant"; a saved one keeps its own.
QString DiscountKindOf(bool asAmount);
// The header tables that keep their discount type in TYPE_REM.
bool HeaderKeepsDiscountKind(const QString& headerTable);
// A header's discount as an amount taken off its total: the amount typed
// (positive) carries the document's sign, so a credit note's discount lowers
// what it gives back as an invoice's lowers what it asks.
Money SignedAmountDiscount(Money typed, int documentSign);


// The strategy by which the editor of each line table counts its totals
// (FDET, FDET_L, FDET_H, ...); an unknown table gets the invoice's.
TotalsStrategy LineTableTotals(const QString& lineTable);
// The same for a document whose lines hold `prices`: the sales lines of a
// document with tax-inclusive prices (a counter sale) are totalled as the
// counter totals them (TaxInclusiveSalesTotals).
TotalsStrategy LineTableTotals(const QString& lineTable, LinePrices prices);
// How the lines of a sales document with tax-inclusive prices are totalled:
// line discounts, no document discount, the stamp duty, every rate.
TotalsStrategy TaxInclusiveSalesTotals();

// A line's amount at a tax-inclusive unit price, as the counter sale and the
// till tickets count it (their grids, totals and papers): the net unit price
// P_UNIT x (1 - REMISE / 100) cut to the cent first, then times the quantity,
// cut to the cent. 3 x 10.05 at 10 % gives 27.12.
Money TaxInclusivePriceLineAmount(Money qte, Money pUnit, Money remise = Money());

struct TotalsInput {
    std::vector<TotalsLine> lines;
    Money discount; // the header's discount field: a percentage, or an amount
    bool discountAsAmount = false; // the document's own type (TYPE_REM "G")
    // The document's sign (-1 a credit note, its quantities negative): an
    // amount discount carries it (SignedAmountDiscount); a percentage takes
    // its sign from the bases.
    int sign = 1;
    int paymentMode = -1; // -1 none chosen
    StampRule stamp;
    TotalsStrategy strategy;
};

struct VatSlot {
    Money rate, base, vat;
};

struct DocTotalsValue {
    static constexpr int MaxSlots = 5;
    Money amountHT; // MTHT: sum of cut2(P_UNIT x QTE) (of the net line amounts with netLineAmounts)
    Money discount; // MTREMISE: line discounts + document discount
    Money amountTVA; // MTTVA
    Money stampDuty; // MTTMB
    Money oilTax; // MT_TH
    std::array<VatSlot, MaxSlots> slots{};
    int slotCount = 0;
    bool vatOverflow = false; // a sixth rate was met
    QString stampError; // the stamp formula could not be evaluated
    std::vector<VatSlot> extraSlots; // rates past the fifth (TotalsStrategy::everyRate)

    Money netHT() const { return amountHT - discount; } // "Total H.T "
    Money ttc() const { return amountHT + amountTVA + oilTax - discount; } // "Total T.T.C"
    Money totalToPay() const { return ttc() + stampDuty; } // "Total à Payer"
    friend bool operator==(const DocTotalsValue&, const DocTotalsValue&) = default;
};

// "Le Nombre de taux de TVA dépasse le maximum de 5 !\rLe Montant de la TVA ne devrait pas être correct. "
extern const QString kVatOverflowMessage;

DocTotalsValue DocTotals(const TotalsInput& input);
// The most an amount discount may take off a document, so that it never turns
// the document over: the lines' total after their own discounts, tax
// included, as a positive amount. `totals` are the document's, computed with
// the amount `discount` and the document's sign.
Money AmountDiscountLimit(const DocTotalsValue& totals, Money discount, int documentSign);

// A line of a copy of a document given other VAT rates (the road invoice):
// counted as its own document counts it, then taxed at the copy's rate.
struct ReRatedLine {
    // The line as its document counts it: the rate it held there, and its
    // price as sold (tax-inclusive for a counter sale's line).
    TotalsLine line;
    bool taxInclusive = false;
    Money rate; // the copy's rate
};

// The totals of such a copy. The lines of one copy rate and one kind of price
// are totalled by DocTotals as their document totals them (the header's
// discount cut per the rates they held there, a tax-inclusive line's VAT taken
// out at its own rate), so that a copy left as it was carries its document's
// net pre-tax amount to the cent; each copy rate's VAT is then taken once on
// its net pre-tax amount (the slot's base), and the stamp duty on the copy's
// figures. `header` gives the discount, the payment mode, the stamp rule and
// the strategy of the pre-tax lines.
DocTotalsValue ReRatedTotals(const std::vector<ReRatedLine>& lines, const TotalsInput& header);

// What the lines add up to under a strategy, before the header's discount, the
// VAT of each rate and the stamp duty are taken: the sums of the lines' shares
// and, per rate, its base, how many lines hold it and where the first of them
// stands (the slots follow the order in which the rates first appear). Every
// sum is an integer sum of fixed-point amounts, so the order in which lines are
// added or taken off never changes it.
struct TotalsSums {
    struct Rate {
        Money rate, base;
        int lines = 0;
        int firstRow = 0;
    };
    Money ht, discount, oilTax;
    std::vector<Rate> rates; // in no particular order
};

// A document's totals kept across the changes of its lines: a line changed,
// added or removed takes its old share off the sums and adds its new one, so
// that a change costs the same on 20 lines as on 2,000. value() gives exactly
// what DocTotals gives for the same lines and header, from the same line
// shares and the same final step (DocTotals is that step over sums counted
// from scratch).
class KeptTotals {
public:
    explicit KeptTotals(const TotalsStrategy& strategy = TotalsStrategy());
    // Every line anew (a document read, a grid reset).
    void assign(std::vector<TotalsLine> lines);
    // The line at `row` now reads `line`.
    void replace(int row, const TotalsLine& line);
    // `lines` inserted before `row` (row == count(): appended).
    void insert(int row, const std::vector<TotalsLine>& lines);
    // The lines first..last removed.
    void remove(int first, int last);
    // Another strategy counts the same lines again (nothing when it is the same).
    void setStrategy(const TotalsStrategy& strategy);

    const std::vector<TotalsLine>& lines() const { return m_lines; }
    int count() const { return int(m_lines.size()); }
    const TotalsStrategy& strategy() const { return m_strategy; }
    // The totals of the kept lines under the header's discount, payment mode
    // and stamp rule of `header` (its lines and strategy are not read).
    DocTotalsValue value(const TotalsInput& header) const;

private:
    void recount() const;
    void add(int row, const TotalsLine& line);
    // Takes the line's share off (its rate goes with its last line).
    void take(int row, const TotalsLine& line);
    // The first row from `from` on holding `rate`.
    int firstRowOf(Money rate, int from) const;

    TotalsStrategy m_strategy;
    std::vector<TotalsLine> m_lines;
    mutable TotalsSums m_sums;
    // False while a change is under way or after one failed (an amount out of
    // range): the sums are counted again from the lines at the next value().
    mutable bool m_counted = false;
};
