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
