// A document's totals kept across the changes of its lines give, after every
// change, exactly what counting every line again gives: each figure, each VAT
// slot in its order, the overflow and the stamp duty.
#include <gtest/gtest.h>
#include <functional>
#include "documents/DocTotals.h"

namespace kept_totals_test {
// Going through text keeps the amounts in decimal form: "10.05" never passes through a double,
// which cannot hold it exactly.
Money m(const char* s) { return Money::fromString(QString::fromLatin1(s)); }

// The VAT rate comes before the line discount here, so that most calls can leave the discount and
// the oil tax at zero; TotalsLine takes them the other way round. line("7", "10.05", "19", "10")
// is 7 x 10.05 at a rate of 19 with a line discount of 10.
TotalsLine line(const char* qte, const char* pUnit, const char* tva, const char* remise = "0",
                const char* huile = "0") {
    return TotalsLine{m(qte), m(pUnit), m(remise), m(tva), m(huile)};
}
// A sub-total, text or blank line: no amount, filed under rate 0.
TotalsLine pseudo() { return line("0", "0", "0"); }

void expectSame(const DocTotalsValue& kept, const DocTotalsValue& full, const std::string& what) {
    SCOPED_TRACE(what);
    EXPECT_EQ(kept.amountHT, full.amountHT);
    EXPECT_EQ(kept.discount, full.discount);
    EXPECT_EQ(kept.amountTVA, full.amountTVA);
    EXPECT_EQ(kept.stampDuty, full.stampDuty);
    EXPECT_EQ(kept.oilTax, full.oilTax);
    EXPECT_EQ(kept.vatOverflow, full.vatOverflow);
    EXPECT_EQ(kept.stampError, full.stampError);
    // An ASSERT rather than an EXPECT: the loop below indexes both sides up to the full count's
    // slots, so it may only run when the two counts agree. A failure leaves this function alone,
    // not the test that called it.
    ASSERT_EQ(kept.slotCount, full.slotCount);
    for (int i = 0; i < full.slotCount; ++i) {
        EXPECT_EQ(kept.slots[size_t(i)].rate, full.slots[size_t(i)].rate) << "slot " << i;
        EXPECT_EQ(kept.slots[size_t(i)].base, full.slots[size_t(i)].base) << "slot " << i;
        EXPECT_EQ(kept.slots[size_t(i)].vat, full.slots[size_t(i)].vat) << "slot " << i;
    }
    ASSERT_EQ(kept.extraSlots.size(), full.extraSlots.size());
    for (size_t i = 0; i < full.extraSlots.size(); ++i) {
        EXPECT_EQ(kept.extraSlots[i].rate, full.extraSlots[i].rate) << "extra slot " << i;
        EXPECT_EQ(kept.extraSlots[i].base, full.extraSlots[i].base) << "extra slot " << i;
        EXPECT_EQ(kept.extraSlots[i].vat, full.extraSlots[i].vat) << "extra slot " << i;
    }
}

// The lines as the kept totals hold them, changed the same way: the lines a
// full count reads.
struct Document {
    KeptTotals kept;
    std::vector<TotalsLine> lines;
};

struct Change {
    const char* what;
    // Must change the lines and the kept totals alike, which the helpers below do; touching one
    // side only would make the comparison meaningless.
    std::function<void(Document&)> apply;
};

void replaceLine(Document& d, int row, TotalsLine l) {
    d.lines[size_t(row)] = l;
    d.kept.replace(row, l);
}
void insertLines(Document& d, int row, std::vector<TotalsLine> added) {
    // Inserts before row; a row equal to the number of lines appends.
    d.lines.insert(d.lines.begin() + row, added.begin(), added.end());
    d.kept.insert(row, added);
}
void removeLines(Document& d, int first, int last) {
    // Both ends are rows to delete, while erase stops before its second iterator, hence the + 1:
    // first 1 and last 3 take three lines away.
    d.lines.erase(d.lines.begin() + first, d.lines.begin() + last + 1);
    d.kept.remove(first, last);
}
// Two neighbours exchange their places, as the grid shows a move: both rows
// read again.
void swapLines(Document& d, int row) {
    // Copies, not references: the first replaceLine overwrites the row that the second still has
    // to write one place down.
    const TotalsLine a = d.lines[size_t(row)], b = d.lines[size_t(row + 1)];
    replaceLine(d, row, b);
    replaceLine(d, row + 1, a);
}

// The changes, in turn, on one document: each kind of change a line command
// makes, among them those that change which rate comes first.
const std::vector<Change>& changes() {
    // The row numbers hold only for the document as the changes before have left it, so a change
    // added, dropped or moved shifts the meaning of those after it. The lambdas capture nothing,
    // which lets the one list serve every strategy.
    static const std::vector<Change> all = {
        {"quantity", [](Document& d) { replaceLine(d, 2, line("7", "10.05", "19", "10")); }},
        {"price", [](Document& d) { replaceLine(d, 2, line("7", "33.33", "19", "10")); }},
        {"line discount", [](Document& d) { replaceLine(d, 1, line("3", "45.50", "9", "12.5")); }},
        {"oil tax", [](Document& d) { replaceLine(d, 3, line("2", "1000", "19", "0", "2.75")); }},
        {"credit (negative) quantity", [](Document& d) { replaceLine(d, 4, line("-2", "19.99", "9")); }},
        {"first line's rate moves to the second rate (the rates change places)",
         [](Document& d) { replaceLine(d, 0, line("1.5", "100", "9")); }},
        {"a rate of its own for one line", [](Document& d) { replaceLine(d, 2, line("7", "33.33", "7")); }},
        {"that line back to a rate already there", [](Document& d) { replaceLine(d, 2, line("7", "33.33", "19")); }},
        {"a sub-total in the middle (files rate 0)", [](Document& d) { insertLines(d, 2, {pseudo()}); }},
        {"text and blank lines at the top (rate 0 comes first)",
         [](Document& d) {
             // Every earlier line moves down by two: the line that was at row 0, of rate 9 by now,
             // is found at row 2.
             insertLines(d, 0, {pseudo(), pseudo()});
         }},
        {"lines appended",
         [](Document& d) {
             insertLines(d, int(d.lines.size()), {line("1", "250", "19"), line("4", "12.34", "17", "5")});
         }},
        {"a line inserted at the top of a rate seen further down",
         [](Document& d) { insertLines(d, 0, {line("2", "5", "17")}); }},
        {"neighbours exchanged", [](Document& d) { swapLines(d, 0); }},
        {"neighbours of different rates exchanged", [](Document& d) { swapLines(d, 3); }},
        {"the first line of a rate deleted", [](Document& d) { removeLines(d, 0, 0); }},
        {"a sixth and a seventh rate",
         [](Document& d) {
             // Before this the document holds four rates, read from the top as 17, 0, 9, 19. The
             // three new ones go in at row 1 and make it 17, 21, 5, 13, 0, 9, 19, so that 9 and
             // 19, long present, become the sixth and seventh.
             insertLines(d, 1, {line("1", "100", "21"), line("1", "100", "5"), line("3", "7.77", "13")});
         }},
        {"a line of an overflowing rate changed", [](Document& d) { replaceLine(d, 2, line("2", "100", "5")); }},
        {"several lines deleted at once, rates with them", [](Document& d) { removeLines(d, 1, 3); }},
        {"the last line deleted",
         [](Document& d) { removeLines(d, int(d.lines.size()) - 1, int(d.lines.size()) - 1); }},
        {"every line deleted", [](Document& d) { removeLines(d, 0, int(d.lines.size()) - 1); }},
        {"a line into the empty document", [](Document& d) { insertLines(d, 0, {line("1", "975.80", "19")}); }},
    };
    return all;
}

// Read from the top the rates are 19, 9, 0. Some amounts fall between two cents, so rounding
// counts: 3 x 10.05 less 10 % is 27.135, and 2.99 x 3.35 is 10.0165.
std::vector<TotalsLine> startingLines() {
    return {line("2", "1000", "19"),           line("3", "45.50", "9", "10"), line("3", "10.05", "19", "10"),
            line("1", "30", "19", "0", "1.5"), line("4", "15", "9"),          pseudo(),
            line("2.99", "3.35", "19")};
}

struct Header {
    const char* what;
    TotalsInput input;
};

std::vector<Header> headers(const TotalsStrategy& s) {
    TotalsInput plain;
    plain.strategy = s;
    TotalsInput percent = plain;
    percent.discount = m("7.5");
    TotalsInput amount = plain;
    amount.discount = m("12.34");
    amount.discountAsAmount = true;
    // Copied from percent, so the stamp duty is counted on a document that has a discount as well.
    TotalsInput cash = percent;
    cash.paymentMode = 0;
    cash.stamp = StampRule{QStringLiteral("TTC*1/100"), 2, Money(2500)};
    return {{"no discount", plain}, {"7.5 % off", percent}, {"12.34 off", amount}, {"cash with stamp", cash}};
}


TEST(KeptTotals, EachChangeGivesWhatCountingEveryLineGives) {
    TotalsStrategy every = LineTableTotals(QStringLiteral("FDET"));
    every.everyRate = true;
    const std::pair<const char*, TotalsStrategy> strategies[] = {
        {"invoice", LineTableTotals(QStringLiteral("FDET"))},
        {"delivery note (net line amounts)", LineTableTotals(QStringLiteral("FDET_L"))},
        {"customer credit (unit price cut first, no oil tax)", LineTableTotals(QStringLiteral("FDET_C"))},
        {"pre-tax, every rate", every},
        {"counter sale (tax-inclusive prices)", TaxInclusiveSalesTotals()},
    };
    for (const auto& [kind, strategy] : strategies) {
        Document d{KeptTotals(strategy), startingLines()};
        d.kept.assign(d.lines);
        for (const Change& c : changes()) {
            c.apply(d);
            // Stops the whole test at the first difference in length, since the rows of the later
            // changes would no longer name the same lines on both sides.
            ASSERT_EQ(d.kept.lines().size(), d.lines.size()) << kind << ": " << c.what;
            for (const Header& h : headers(strategy)) {
                TotalsInput full = h.input;
                full.lines = d.lines;
                // h.input carries no lines: the kept side has to answer from what it holds, while
                // the full count is given the list changed beside it. Asking once per header also
                // shows that one set of kept lines serves different discounts and payment modes.
                expectSame(d.kept.value(h.input), DocTotals(full),
                           std::string(kind) + ": " + c.what + " (" + h.what + ")");
            }
        }
    }
}

TEST(KeptTotals, AnotherStrategyCountsTheSameLinesAgain) {
    KeptTotals kept(LineTableTotals(QStringLiteral("FDET")));
    kept.assign(startingLines());
    // Changed before the strategy is, so that the new count must start from the line as replaced
    // and not as first assigned.
    kept.replace(1, line("5", "45.50", "9", "10"));
    TotalsInput header;
    header.strategy = TaxInclusiveSalesTotals();
    kept.setStrategy(header.strategy);
    TotalsInput full = header;
    full.lines = kept.lines();
    expectSame(kept.value(header), DocTotals(full), "tax-inclusive after a pre-tax count");
}

TEST(KeptTotals, AnAmountOutOfRangeFailsAsACountOfEveryLineDoes) {
    TotalsInput header;
    KeptTotals kept(header.strategy);
    kept.assign(startingLines());
    // The quantity itself still fits in 64 bits; it is its product with a price of 1000 that goes
    // out of range.
    const TotalsLine huge{Money::fromRaw(INT64_MAX / 2), m("1000"), m("0"), m("19"), m("0")};
    TotalsInput full = header;
    full.lines = kept.lines();
    full.lines[2] = huge;
    EXPECT_THROW(DocTotals(full), std::overflow_error);
    try {
        // The replacement may throw at once or leave the failure for later; both are accepted, as
        // long as value() throws afterwards.
        kept.replace(2, huge);
    } catch (const std::overflow_error&) {}
    EXPECT_THROW(kept.value(header), std::overflow_error);
    // Once the line is back in range, the totals are whole again.
    kept.replace(2, line("3", "10.05", "19", "10"));
    // Also drops the huge line put into full.lines above, so that the full count can succeed
    // again.
    full.lines = kept.lines();
    expectSame(kept.value(header), DocTotals(full), "after an amount out of range");
}

} // namespace kept_totals_test
