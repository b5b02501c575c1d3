/*
 * Computes sales and purchase totals from document lines, and the differences that reconcile them
 * with the amounts held or settled per document. SalesByFamily adds up line amounts, while the
 * adjustment functions return document amount minus line amount, so that adding the adjustment to
 * the lines gives the document total. The functions ending in Sql run nothing: they build text for
 * a larger statement, and the aliases they receive must be the ones that statement uses. Date
 * ranges include both end days.
 */
#include "reports/SalesFigures.h"

#include "core/WorkingContext.h"
#include "documents/DocKinds.h"
#include "documents/DocTotals.h"
#include "documents/SalesLine.h"
#include "fb/Connection.h"
#include "fb/Query.h"
#include "reports/FamilyRows.h"
#include "reports/URptEcatv.h"

#include <set>

std::map<qint64, Money> SalesByFamily(fb::Connection& c, const FamilySalesQuery& q) {
    // The lines are summed by the article's ID_FAM as the article holds it;
    // a family FFAM does not hold (or none) is put under "(sans famille)"
    // here, on the few grouped rows: joined to FFAM in the statement, the
    // family table would be read again for each of the period's lines.
    std::set<qint64> families;
    {
        fb::Query f(c, QStringLiteral("SELECT DISTINCT ID_FAM FROM FFAM"));
        for (f.Open(); !f.Eof(); f.Next()) families.insert(f.FieldByIndex(0).AsInteger());
    }
    std::map<qint64, Money> sums;
    // Serves both statements below, which must therefore return the family first and the sum
    // second; ticket amounts add to the invoice amounts in the same map. The customer is bound
    // just when it is valid, because the statement has the ID_CLIENT parameter in that case alone.
    auto read = [&](const QString& sql, const QVariant& customer) {
        fb::Query r(c, sql);
        r.ParamByName(QStringLiteral("DATE_D")).AsDate(q.from);
        r.ParamByName(QStringLiteral("DATE_F")).AsDate(q.to);
        if (customer.isValid()) r.ParamByName(QStringLiteral("ID_CLIENT")).AsVariant(customer);
        r.Open();
        for (; !r.Eof(); r.Next()) {
            const auto& fam = r.FieldByIndex(0);
            const qint64 id = fam.IsNull() ? famrows::kNoFamily : fam.AsInteger();
            // Several groups can end under kNoFamily, hence the addition. With families 1 and 2
            // known, groups of 100 for family 1, 30 for an unknown family 9 and 20 for a null one
            // give 100 under 1 and 50 under kNoFamily.
            sums[families.count(id) ? id : famrows::kNoFamily] += r.FieldByIndex(1).AsDecimal();
        }
    };
    // The inner join to FART gives the family, so a line whose article is not in FART is left out
    // of the sums.
    const QString invoices = QStringLiteral(
                                 "SELECT F.ID_FAM, SUM(%1) FROM FENT B JOIN FDET A ON A.ID_FACT = B.ID_FACT "
                                 "JOIN FART F ON F.ID_ART = A.ID_ART "
                                 "WHERE B.DFACT BETWEEN :DATE_D AND :DATE_F%2 GROUP BY F.ID_FAM")
                                 .arg(sales_line_sql::Ttc(QStringLiteral("A"), QStringLiteral("B")),
                                      q.customer ? QStringLiteral(" AND B.ID_CLIENT = :ID_CLIENT") : QString());
    read(invoices, q.customer ? QVariant(*q.customer) : QVariant());
    if (q.withTickets) {
        // A ticket names its customer as text.
        const QString tickets =
            QStringLiteral(
                "SELECT F.ID_FAM, SUM(%1) FROM FENT_CS B JOIN FDET_CS A ON A.ID_FACT = B.ID_FACT "
                "JOIN FART F ON F.ID_ART = A.ID_ART "
                "WHERE B.DFACT BETWEEN :DATE_D AND :DATE_F%2 GROUP BY F.ID_FAM")
                .arg(sales_line_sql::TicketTtc(QStringLiteral("A")),
                     q.customer ? QStringLiteral(" AND TRIM(B.ID_CLIENT) = :ID_CLIENT") : QString());
        // Bound as the number's decimal text, 12 as "12", to compare with the trimmed text column.
        read(tickets, q.customer ? QVariant(QString::number(*q.customer)) : QVariant());
    }
    return sums;
}

QString SalesAdjustmentCaption() { return QStringLiteral("Remises et arrondis"); }

namespace {

// The invoices' adjustments by customer: against their lines' tax-inclusive
// amounts and the journal's turnover and VAT, or against their lines' pre-tax
// amounts and the journal's turnover alone (`preTax`).
std::vector<SalesAdjustment> adjustmentsByCustomer(fb::Connection& c, const FamilySalesQuery& q, bool withNames,
                                                   bool preTax) {
    namespace sql = sales_line_sql;
    // Each invoice's lines summed per rate, as the journal reads them, with
    // what the analyses count of them.
    fb::Query r(c,
                QStringLiteral("SELECT A.ID_FACT, MAX(A.ID_CLIENT), %5, "
                               "MAX(IIF(%1, 1, 0)), COALESCE(B.TVA, 0), SUM(%2), SUM(%3), "
                               "MAX(COALESCE(A.REMISE, 0)), MAX(TRIM(COALESCE(A.TYPE_REM, ''))), MAX(A.AVOIR) "
                               "FROM FENT A JOIN FDET B ON B.ID_FACT = A.ID_FACT%6 "
                               "WHERE A.DFACT BETWEEN :DATE_D AND :DATE_F%4 "
                               "GROUP BY A.ID_FACT, COALESCE(B.TVA, 0) ORDER BY 1")
                    .arg(sql::TaxInclusive(QStringLiteral("A")), sql::Amount(QStringLiteral("B")),
                         preTax ? sql::Ht(QStringLiteral("B"), QStringLiteral("A"))
                                : sql::Ttc(QStringLiteral("B"), QStringLiteral("A")),
                         q.customer ? QStringLiteral(" AND A.ID_CLIENT = :ID_CLIENT") : QString(),
                         withNames ? QStringLiteral("MAX(SUBSTRING(C.NOM FROM 1 FOR 59))")
                                   : QStringLiteral("CAST(NULL AS VARCHAR(1))"),
                         withNames ? QStringLiteral(" LEFT JOIN FCL C ON C.ID_CLIENT = A.ID_CLIENT") : QString()));
    r.ParamByName(QStringLiteral("DATE_D")).AsDate(q.from);
    r.ParamByName(QStringLiteral("DATE_F")).AsDate(q.to);
    if (q.customer) r.ParamByName(QStringLiteral("ID_CLIENT")).AsInteger(*q.customer);
    const bool amountByDefault = WC().GlobalDiscountAsAmount;
    std::vector<SalesAdjustment> out;
    // Holds positions in `out` rather than pointers, since push_back may move the entries.
    std::map<qint64, size_t> at; // a customer's entry
    qint64 invoice = 0;
    SalesAdjustment current;
    JournalHeader header;
    std::vector<JournalRate> rates;
    Money lines; // the lines as the analyses count them
    // Closes the invoice gathered so far. An empty `rates` means that no invoice is open, which
    // covers the first row and a period without invoices. Both `rates` and `lines` must be emptied
    // here, or the next invoice would start with this one's amounts.
    auto settle = [&] {
        if (rates.empty()) return;
        SettleJournalRates(rates, header);
        Money journal;
        for (const JournalRate& j : rates) journal += preTax ? j.turnover : j.turnover + j.vat;
        // Negative when the document comes to less than its lines: a turnover of 100 with 20 of
        // VAT against lines of 125 gives -5. With `preTax` the VAT stays out of both sides.
        const Money d = journal - lines;
        rates.clear();
        lines = Money();
        // An invoice that agrees with its lines creates no entry, so a customer without any
        // difference is absent from the result. One whose differences cancel out across invoices
        // stays, at zero.
        if (d.isZero()) return;
        // The position is taken before the push_back, so out.size() is exactly where a new
        // customer's entry will land; for a known customer try_emplace leaves the stored position
        // alone.
        auto [it, added] = at.try_emplace(current.customer, out.size());
        if (added) out.push_back({current.customer, current.name, Money()});
        out[it->second].amount += d;
    };
    for (r.Open(); !r.Eof(); r.Next()) {
        const qint64 id = r.FieldByIndex(0).AsInteger();
        // An invoice spans one row per VAT rate, and the ORDER BY keeps those rows together.
        // Without that order an invoice could be settled in pieces, its header discount applied to
        // each piece.
        if (rates.empty() || id != invoice) {
            settle();
            invoice = id;
            current.customer = r.FieldByIndex(1).IsNull() ? 0 : r.FieldByIndex(1).AsInteger();
            current.name = r.FieldByIndex(2).IsNull() ? QStringLiteral("????") : r.FieldByIndex(2).AsString();
            header =
                InvoiceJournalHeader(r.FieldByIndex(3).AsInteger() == 1, r.FieldByIndex(7).AsDecimal(),
                                     r.FieldByIndex(8).AsString(), int(r.FieldByIndex(9).AsInteger()), amountByDefault);
        }
        // The row supplies the rate and the summed amount; the last two values start at zero, and
        // turnover and VAT are read after SettleJournalRates has run.
        rates.push_back({r.FieldByIndex(4).AsDecimal(), r.FieldByIndex(5).AsDecimal(), Money(), Money()});
        lines += r.FieldByIndex(6).AsDecimal();
    }
    // The last invoice has no following row to close it.
    settle();
    return out;
}

} // namespace

std::vector<SalesAdjustment> InvoiceAdjustmentsByCustomer(fb::Connection& c, const FamilySalesQuery& q,
                                                          bool withNames) {
    return adjustmentsByCustomer(c, q, withNames, false);
}

Money InvoicePreTaxAdjustments(fb::Connection& c, const FamilySalesQuery& q) {
    Money total;
    // Names are not requested, which spares the join to FCL for a plain total.
    for (const SalesAdjustment& a : adjustmentsByCustomer(c, q, false, true)) total += a.amount;
    return total;
}

// The headers' net amount with VAT, less the same purchases' lines with VAT. A header with 1000
// before discount, 50 of discount and 190 of VAT counts 1140; against lines of 1200 the result is
// -60. A supplier of 0 or less means all suppliers.
Money PurchaseAdjustments(fb::Connection& c, const QDate& from, const QDate& to, qint64 supplier) {
    namespace sql = sales_line_sql;
    const QString where = QStringLiteral(" WHERE B.DFACT BETWEEN :DATE_D AND :DATE_F%1")
                              .arg(supplier > 0 ? QStringLiteral(" AND B.ID_FOUR = :ID_FOUR") : QString());
    // Appends the shared condition, so both statements must call the header table B.
    auto sum = [&](const QString& select) {
        fb::Query r(c, select + where);
        r.ParamByName(QStringLiteral("DATE_D")).AsDate(from);
        r.ParamByName(QStringLiteral("DATE_F")).AsDate(to);
        if (supplier > 0) r.ParamByName(QStringLiteral("ID_FOUR")).AsInteger(supplier);
        r.Open();
        // A SUM over no rows still returns one row, holding null: it is read as zero.
        return r.FieldByIndex(0).IsNull() ? Money() : r.FieldByIndex(0).AsDecimal();
    };
    const Money headers =
        sum(QStringLiteral("SELECT SUM(COALESCE(B.MTHT, 0) - COALESCE(B.MTREMISE, 0) + "
                           "COALESCE(B.MTTVA, 0)) FROM FENT_H B"));
    // Joined to its lines, a header without lines adds nothing here while its amounts still count
    // in the first sum, so they go whole into the difference.
    const Money lines = sum(QStringLiteral("SELECT SUM(%1) FROM FENT_H B JOIN FDET_H A ON A.ID_FACT = B.ID_FACT")
                                .arg(sql::TtcOf(PurchaseLineAmountSql(QStringLiteral("A")), QStringLiteral("A.TVA"),
                                                QStringLiteral("FALSE"))));
    return headers - lines;
}

Money SalesAdjustments(fb::Connection& c, const FamilySalesQuery& q) {
    Money total;
    for (const SalesAdjustment& a : InvoiceAdjustmentsByCustomer(c, q, false)) total += a.amount;
    if (q.withTickets) {
        fb::Query r(c,
                    QStringLiteral("SELECT SUM(COALESCE(MT_REM, 0)) FROM FENT_CS "
                                   "WHERE DFACT BETWEEN :DATE_D AND :DATE_F%1")
                        .arg(q.customer ? QStringLiteral(" AND TRIM(ID_CLIENT) = :ID_CLIENT") : QString()));
        r.ParamByName(QStringLiteral("DATE_D")).AsDate(q.from);
        r.ParamByName(QStringLiteral("DATE_F")).AsDate(q.to);
        if (q.customer) r.ParamByName(QStringLiteral("ID_CLIENT")).AsString(QString::number(*q.customer));
        r.Open();
        // Ticket discounts are held as positive amounts to take off: invoice adjustments of -5 and
        // ticket discounts of 12 give -17.
        if (!r.FieldByIndex(0).IsNull()) total -= r.FieldByIndex(0).AsDecimal();
    }
    return total;
}

// `taxInclusive` is SQL text, not a flag. The exact literal TRUE is settled while building, and
// the result is then the conversion alone; other text becomes an IIF evaluated per row. A price
// already before tax passes through unchanged, null included, whereas the converted branch reads
// null as 0 and works at two decimals.
QString PreTaxUnitPriceSql(const QString& l, const QString& taxInclusive, const QString& rate) {
    const QString unit = QStringLiteral("CAST(COALESCE(%1.P_UNIT, 0) AS NUMERIC(18, 2))").arg(l);
    const QString preTax = sales_line_sql::HtOf(unit, rate, QStringLiteral("TRUE"));
    if (taxInclusive == QLatin1String("TRUE")) return preTax;
    return QStringLiteral("IIF(%1, %2, %3.P_UNIT)").arg(taxInclusive, preTax, l);
}

// Gross means before the line's discount. The tax-inclusive branch converts the line amount as a
// whole, not the unit price times the quantity; the other branch is the bare product, with no
// rounding of its own.
QString PreTaxGrossAmountSql(const QString& l, const QString& taxInclusive, const QString& rate) {
    const QString preTax = sales_line_sql::HtOf(sales_line_sql::Amount(l, false), rate, QStringLiteral("TRUE"));
    if (taxInclusive == QLatin1String("TRUE")) return preTax;
    return QStringLiteral("IIF(%1, %2, %3.QTE * %3.P_UNIT)").arg(taxInclusive, preTax, l);
}

// The header `h` decides whether prices include tax, and the line `l` brings its own rate.
QString InvoicePreTaxUnitPriceSql(const QString& l, const QString& h) {
    return PreTaxUnitPriceSql(l, sales_line_sql::TaxInclusive(h), l + QStringLiteral(".TVA"));
}

QString InvoicePreTaxGrossAmountSql(const QString& l, const QString& h) {
    return PreTaxGrossAmountSql(l, sales_line_sql::TaxInclusive(h), l + QStringLiteral(".TVA"));
}

// The counterpart after discount: both branches start from the net unit price, and tax is taken
// out of it just when the header says that prices include it.
QString InvoicePreTaxNetUnitPriceSql(const QString& l, const QString& h) {
    namespace sql = sales_line_sql;
    return QStringLiteral("IIF(%1, %2, %3)")
        .arg(sql::TaxInclusive(h), sql::HtOf(sql::NetUnitPrice(l), l + QStringLiteral(".TVA"), QStringLiteral("TRUE")),
             sql::NetUnitPrice(l));
}

// The outer parentheses let callers combine the condition with AND. A line with neither kind nor
// article gives null, which a WHERE does not keep.
QString ArticleLineSql(const QString& l) {
    // A line written without its kind counts by the article it names.
    return QStringLiteral("(%1.CTL = '1' OR (%1.CTL IS NULL AND %1.ID_ART > 0))").arg(l);
}

Money PurchaseLineAmount(Money qte, Money pUnit, Money remise) {
    return LineShareOf(LineTableTotals(QStringLiteral("FDET_H")), qte, pUnit, remise).vatBase;
}

// With no discount, a quantity of 3 at 1.3333 makes 3.9999 and is cut to 3.99, not rounded to
// 4.00. A null discount counts as none, and a null quantity or price as zero.
QString PurchaseLineAmountSql(const QString& l) {
    // A discount: the sales lines' rule (the net price cut to the cent); none:
    // the price as it stands, times the quantity, cut to the cent.
    return QStringLiteral(
               "CAST(IIF(COALESCE(%1.REMISE, 0) = 0, "
               "TRUNC(CAST(COALESCE(%1.QTE, 0) AS NUMERIC(18, 4)) * COALESCE(%1.P_UNIT, 0), 2), %2) "
               "AS NUMERIC(18, 2))")
        .arg(l, sales_line_sql::Amount(l));
}

// An undiscounted price is returned as stored, with its full decimals; the net price rule applies
// once there is a discount.
QString PurchaseNetUnitPriceSql(const QString& l) {
    return QStringLiteral("IIF(COALESCE(%1.REMISE, 0) = 0, %1.P_UNIT, %2)").arg(l, sales_line_sql::NetUnitPrice(l));
}

// One row per ticket with its VAT. The inner query adds up the amounts per ticket and rate before
// tax is worked out, so lines of 10 and 5 at one rate are taxed as 15 and rounding per line cannot
// pile up. The rate is the line's, else the article's, else 0; the left join keeps lines whose
// article is gone. `condition` goes into the inner WHERE and can name T, L and C.
QString TicketVatsSql(const QString& condition) {
    namespace sql = sales_line_sql;
    return QStringLiteral(
               "SELECT X.ID_FACT, SUM(%1) AS TVA FROM (SELECT L.ID_FACT, COALESCE(L.TVA, C.TVA, 0) AS RATE, "
               "SUM(%2) AS AMOUNT FROM FENT_CS T JOIN FDET_CS L ON L.ID_FACT = T.ID_FACT "
               "LEFT JOIN FART C ON C.ID_ART = L.ID_ART WHERE %3 GROUP BY 1, 2) X GROUP BY X.ID_FACT")
        .arg(sql::VatOf(QStringLiteral("X.AMOUNT"), QStringLiteral("X.RATE"), QStringLiteral("TRUE")),
             sql::Amount(QStringLiteral("L"), false), condition);
}

// Chooses the amount rule by the line table. FDET alone looks at the header `h`, for prices that
// include tax. A table with discounts and prices beyond two decimals takes the purchase rule,
// which multiplies an undiscounted price before cutting to the cent. For the rest, `discount`
// keeps REMISE out of the expression when the table has no such column.
QString LinePreTaxAmountSql(const QString& lineTable, const QString& l, const QString& h) {
    const doc::LineTable& t = doc::CheckedLineTable(lineTable);
    if (t.name == QLatin1String("FDET")) return sales_line_sql::Ht(l, h);
    const bool discount = t.has(QStringLiteral("REMISE"));
    if (discount && t.priceDecimals > 2) return PurchaseLineAmountSql(l);
    return sales_line_sql::Amount(l, discount);
}
