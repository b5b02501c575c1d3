/*
 * Writes the SQL amount of an invoice line and of a ticket line, and sums both by article family.
 * SalesByFamily runs one grouped statement over the invoices and, when asked, a second over the
 * tickets; both add into the same map, so a family sold both ways has a single figure.
 */
#include "money/SalesFigures.h"

#include "fb/Connection.h"
#include "fb/Query.h"

namespace {

// A NULL counts as 0: a line without a price amounts to 0, one without REMISE or TVA has no
// discount or tax.
QString col(const QString& alias, const char* name) {
    return QStringLiteral("COALESCE(%1, 0)")
        .arg(alias.isEmpty() ? QLatin1String(name) : alias + QLatin1Char('.') + QLatin1String(name));
}

} // namespace

// Each step is cast back to four decimals so that large lines cannot run past
// the engine's exact numbers; the percentages are applied by multiplying first.
QString InvoiceLineTaxInclusiveSql(const QString& a) {
    // 2 x 50 with REMISE 10 and TVA 20: 100 x 90 / 100 = 90.0000, then 90 x 120 / 100 = 108.0000.
    return QStringLiteral(
               "CAST(CAST(%1 * %2 * (100 - %3) / 100 AS NUMERIC(18, 4)) * (100 + %4) / 100 "
               "AS NUMERIC(18, 4))")
        .arg(col(a, "QTE"), col(a, "P_UNIT"), col(a, "REMISE"), col(a, "TVA"));
}

QString TicketLineAmountSql(const QString& a) {
    return QStringLiteral("CAST(%1 * %2 AS NUMERIC(18, 4))").arg(col(a, "QTE"), col(a, "P_UNIT"));
}

// Follows the order of InvoiceLineTaxInclusiveSql, discount before tax; change the two together.
Money InvoiceLineTaxInclusive(Money qte, Money pUnit, Money remise, Money tva) {
    const Money net = qte * pUnit * (Money(100) - remise) / Money(100);
    return net * (Money(100) + tva) / Money(100);
}

std::map<qint64, Money> SalesByFamily(fb::Connection& c, const FamilySalesQuery& q) {
    std::map<qint64, Money> sums;
    auto read = [&](const QString& sql, const QVariant& customer) {
        fb::Query r(c, sql);
        r.ParamByName(QStringLiteral("DATE_D")).AsDate(q.from);
        r.ParamByName(QStringLiteral("DATE_F")).AsDate(q.to);
        // A valid `customer` must go with a text that names :ID_CLIENT, and an invalid one with a
        // text that does not.
        if (customer.isValid()) r.ParamByName(QStringLiteral("ID_CLIENT")).AsVariant(customer);
        r.Open();
        // Adds rather than assigns, since the ticket pass meets families the invoices already
        // filled: 108 and 40 give 148.
        for (; !r.Eof(); r.Next()) sums[r.FieldByIndex(0).AsInteger()] += r.FieldByIndex(1).AsDecimal();
    };
    const QString invoices =
        QStringLiteral(
            "SELECT F.ID_FAM, SUM(%1) FROM FENT B JOIN FDET A ON A.ID_FACT = B.ID_FACT "
            "JOIN FART F ON F.ID_ART = A.ID_ART "
            "WHERE B.DFACT BETWEEN :DATE_D AND :DATE_F AND F.ID_FAM IS NOT NULL%2 GROUP BY F.ID_FAM")
            .arg(InvoiceLineTaxInclusiveSql(QStringLiteral("A")),
                 q.customer ? QStringLiteral(" AND B.ID_CLIENT = :ID_CLIENT") : QString());
    read(invoices, q.customer ? QVariant(*q.customer) : QVariant());
    if (q.withTickets) {
        // A ticket names its customer as text.
        const QString tickets =
            QStringLiteral(
                "SELECT F.ID_FAM, SUM(%1) FROM FENT_CS B JOIN FDET_CS A ON A.ID_FACT = B.ID_FACT "
                "JOIN FART F ON F.ID_ART = A.ID_ART "
                "WHERE B.DFACT BETWEEN :DATE_D AND :DATE_F AND F.ID_FAM IS NOT NULL%2 GROUP BY F.ID_FAM")
                .arg(TicketLineAmountSql(QStringLiteral("A")),
                     q.customer ? QStringLiteral(" AND TRIM(B.ID_CLIENT) = :ID_CLIENT") : QString());
        // Passed as a string so that text is compared with text: customer 12 is sought as "12",
        // and TRIM removes any padding around the stored value.
        read(tickets, q.customer ? QVariant(QString::number(*q.customer)) : QVariant());
    }
    return sums;
}
