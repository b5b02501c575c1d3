#include "reports/SalesFigures.h"

#include "documents/SalesLine.h"
#include "fb/Connection.h"
#include "fb/Query.h"
#include "reports/FamilyRows.h"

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
    auto read = [&](const QString& sql, const QVariant& customer) {
        fb::Query r(c, sql);
        r.ParamByName(QStringLiteral("DATE_D")).AsDate(q.from);
        r.ParamByName(QStringLiteral("DATE_F")).AsDate(q.to);
        if (customer.isValid()) r.ParamByName(QStringLiteral("ID_CLIENT")).AsVariant(customer);
        r.Open();
        for (; !r.Eof(); r.Next()) {
            const auto& fam = r.FieldByIndex(0);
            const qint64 id = fam.IsNull() ? famrows::kNoFamily : fam.AsInteger();
            sums[families.count(id) ? id : famrows::kNoFamily] += r.FieldByIndex(1).AsDecimal();
        }
    };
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
        read(tickets, q.customer ? QVariant(QString::number(*q.customer)) : QVariant());
    }
    return sums;
}

QString PreTaxUnitPriceSql(const QString& l, const QString& taxInclusive, const QString& rate) {
    const QString unit = QStringLiteral("CAST(COALESCE(%1.P_UNIT, 0) AS NUMERIC(18, 2))").arg(l);
    const QString preTax = sales_line_sql::HtOf(unit, rate, QStringLiteral("TRUE"));
    if (taxInclusive == QLatin1String("TRUE")) return preTax;
    return QStringLiteral("IIF(%1, %2, %3.P_UNIT)").arg(taxInclusive, preTax, l);
}

QString PreTaxGrossAmountSql(const QString& l, const QString& taxInclusive, const QString& rate) {
    const QString preTax = sales_line_sql::HtOf(sales_line_sql::Amount(l, false), rate, QStringLiteral("TRUE"));
    if (taxInclusive == QLatin1String("TRUE")) return preTax;
    return QStringLiteral("IIF(%1, %2, %3.QTE * %3.P_UNIT)").arg(taxInclusive, preTax, l);
}

QString InvoicePreTaxUnitPriceSql(const QString& l, const QString& h) {
    return PreTaxUnitPriceSql(l, sales_line_sql::TaxInclusive(h), l + QStringLiteral(".TVA"));
}

QString InvoicePreTaxGrossAmountSql(const QString& l, const QString& h) {
    return PreTaxGrossAmountSql(l, sales_line_sql::TaxInclusive(h), l + QStringLiteral(".TVA"));
}
