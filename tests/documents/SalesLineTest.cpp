// The one rule for a sales line's pre-tax amount, VAT and tax-inclusive amount,
// in C++ and as the SQL text the listings embed: both give the same cent.
#include <gtest/gtest.h>
#include "documents/DocTotals.h"
#include "documents/SalesLine.h"
#include "fb/Query.h"
#include "support/DossierDb.h"

namespace {
Money m(const char* s) { return Money::fromString(QString::fromLatin1(s)); }

struct LineCase {
    const char* qte;
    const char* pUnit;
    const char* remise;
    const char* tva;
    LinePrices prices;
    const char* ht;
    const char* vat;
    const char* ttc;
};

const LineCase kCases[] = {
    // pre-tax lines: the amount is the HT, the VAT comes on top
    {"3", "100", "0", "19", LinePrices::PreTax, "300.00", "57.00", "357.00"},
    {"3", "10.05", "10", "19", LinePrices::PreTax, "27.12", "5.15", "32.27"},
    {"1.5", "33.33", "0", "9", LinePrices::PreTax, "49.99", "4.49", "54.48"},
    {"-2", "45.50", "0", "19", LinePrices::PreTax, "-91.00", "-17.29", "-108.29"},
    // tax-inclusive lines: the amount is what the customer pays, the VAT is in it
    {"1", "975.80", "0", "19", LinePrices::TaxInclusive, "820.00", "155.80", "975.80"},
    {"3", "10.05", "10", "19", LinePrices::TaxInclusive, "22.79", "4.33", "27.12"},
    {"2", "11.60", "0", "0", LinePrices::TaxInclusive, "23.20", "0.00", "23.20"},
    {"-1", "119.00", "0", "19", LinePrices::TaxInclusive, "-100.00", "-19.00", "-119.00"},
};
} // namespace

TEST(SalesLine, AmountsOfEachKindOfLine) {
    for (const LineCase& c : kCases) {
        SCOPED_TRACE(std::string(c.qte) + " x " + c.pUnit + " -" + c.remise + "% @" + c.tva);
        const SalesLineAmounts a = SalesLineOf(c.prices, m(c.qte), m(c.pUnit), m(c.remise), m(c.tva));
        EXPECT_EQ(a.ht, m(c.ht));
        EXPECT_EQ(a.tva, m(c.vat));
        EXPECT_EQ(a.ttc, m(c.ttc));
        EXPECT_EQ(a.ht + a.tva, a.ttc);
    }
}

TEST(SalesLine, CounterTotalsAddUpToTheLines) {
    // A counter sale's header: its HT plus its VAT is what the lines add up to,
    // each rate's VAT taken once on the rate's amounts by the same rule.
    TotalsInput in;
    in.strategy = LineTableTotals(QStringLiteral("FDET_CS"));
    in.lines = {{m("1"), m("500.00"), m("0"), m("19"), m("0")},
                {m("1"), m("475.80"), m("0"), m("19"), m("0")},
                {m("2"), m("11.60"), m("0"), m("9"), m("0")}};
    const DocTotalsValue t = DocTotals(in);
    EXPECT_EQ(t.amountHT + t.amountTVA - t.discount, m("999.00"));
    EXPECT_EQ(t.amountTVA,
              VatOfBase(LinePrices::TaxInclusive, m("975.80"), m("19")) +
                  VatOfBase(LinePrices::TaxInclusive, m("23.20"), m("9")));
    EXPECT_EQ(t.amountTVA, m("157.71"));
}

// A paper prints each line's amount after its discount, the header's net HT
// and the total to pay: they add up to the cent, on invoices and on purchase
// invoices alike, whatever the cut of the line discount.
TEST(SalesLine, TheLinesTheNetHtAndTheTotalToPayAddUp) {
    struct Case {
        const char* what;
        const char* table;
        std::vector<TotalsLine> lines;
        const char* discount; // the header's, percent
        const char* net;
        const char* vat;
    } cases[] = {
        // 10.5 x 82.50 less 2 %: 80.85 x 10.5 = 848.925, printed 848.92; the
        // discount cut on its own, 1.65 x 10.5 = 17.325, gave a net of 848.93
        {"one line", "FDET", {{m("10.5"), m("82.50"), m("2"), m("9"), m("0")}}, "0", "848.92", "76.40"},
        {"three lines, a header discount",
         "FDET",
         {{m("10.5"), m("82.50"), m("2"), m("9"), m("0")},
          {m("3.3"), m("12.35"), m("7.5"), m("19"), m("0")},
          {m("7"), m("1.99"), m("0"), m("19"), m("0")}},
         "5",
         "855.51",
         "81.89"},
        {"a purchase invoice", "FDET_H", {{m("3.333"), m("120.10"), m("3"), m("19"), m("0")}}, "0", "388.26", "73.76"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TotalsInput in;
        in.strategy = LineTableTotals(QString::fromLatin1(c.table));
        in.lines = c.lines;
        in.discount = m(c.discount);
        in.paymentMode = 2;
        const DocTotalsValue t = DocTotals(in);
        Money printed;
        for (const TotalsLine& l : c.lines) {
            const LineShare share = LineShareOf(in.strategy, l.qte, l.pUnit, l.remise);
            EXPECT_EQ(share.ht - share.discount, share.vatBase);
            printed += share.vatBase;
        }
        // each rate's base is its lines' printed amounts, less the header's
        // discount of it: together the net HT
        Money bases, net;
        for (int i = 0; i < t.slotCount; ++i) {
            const VatSlot& v = t.slots[size_t(i)];
            bases += v.base;
            net += v.base - DocumentDiscountOfBase(v.base, in.discount);
        }
        EXPECT_EQ(bases, printed);
        EXPECT_EQ(t.netHT(), net);
        EXPECT_EQ(t.netHT(), m(c.net));
        EXPECT_EQ(t.amountTVA, m(c.vat));
        EXPECT_EQ(t.totalToPay(), t.netHT() + t.amountTVA);
    }
}

class SalesLineSqlTest : public DossierDbTest {};

TEST_F(SalesLineSqlTest, TheStatementsGiveTheSameCentAsTheRule) {
    fb::Connection& c = conn();
    int id = 0;
    for (const LineCase& lc : kCases) {
        ++id;
        fb::Query h(c,
                    QStringLiteral("INSERT INTO FENT (ID_FACT, NOFACT, DFACT, ID_CLIENT, MP, AVOIR, PRIX_TTC) "
                                   "VALUES (:ID, :NO, CURRENT_DATE, 1, 0, 1, :TTC)"));
        h.ParamByName(QStringLiteral("ID")).AsInteger(id);
        h.ParamByName(QStringLiteral("NO")).AsString(QString::number(900000 + id));
        h.ParamByName(QStringLiteral("TTC")).AsInteger(lc.prices == LinePrices::TaxInclusive ? 1 : 0);
        h.ExecSQL();
        fb::Query l(c,
                    QStringLiteral("INSERT INTO FDET (ID_FACT, NUM, ID_ART, QTE, P_UNIT, TVA, REMISE, AVOIR) "
                                   "VALUES (:ID, 1, -1, :QTE, :PU, :TVA, :REM, 1)"));
        l.ParamByName(QStringLiteral("ID")).AsInteger(id);
        l.ParamByName(QStringLiteral("QTE")).AsDecimal(m(lc.qte));
        l.ParamByName(QStringLiteral("PU")).AsDecimal(m(lc.pUnit));
        l.ParamByName(QStringLiteral("TVA")).AsDecimal(m(lc.tva));
        l.ParamByName(QStringLiteral("REM")).AsDecimal(m(lc.remise));
        l.ExecSQL();
    }
    namespace sql = sales_line_sql;
    const QString a = QStringLiteral("A"), b = QStringLiteral("B");
    fb::Query q(c,
                QStringLiteral("SELECT A.ID_FACT, %1, %2, %3 FROM FDET A JOIN FENT B ON B.ID_FACT = A.ID_FACT "
                               "ORDER BY A.ID_FACT")
                    .arg(sql::Ht(a, b), sql::Tva(a, b), sql::Ttc(a, b)));
    q.Open();
    int seen = 0;
    for (; !q.Eof(); q.Next(), ++seen) {
        const LineCase& lc = kCases[q.FieldByIndex(0).AsInteger() - 1];
        SCOPED_TRACE(std::string(lc.qte) + " x " + lc.pUnit);
        EXPECT_EQ(q.FieldByIndex(1).AsDecimal(), m(lc.ht));
        EXPECT_EQ(q.FieldByIndex(2).AsDecimal(), m(lc.vat));
        EXPECT_EQ(q.FieldByIndex(3).AsDecimal(), m(lc.ttc));
    }
    EXPECT_EQ(seen, int(std::size(kCases)));
}
