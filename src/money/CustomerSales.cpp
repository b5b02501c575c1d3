/*
 * Builds the SQL that totals what customers bought in a period and the condition that tells
 * whether one bought at all. The totals combine invoices, till tickets and financial credit notes,
 * while the condition looks only at the first two tables.
 */
#include "money/CustomerSales.h"

#include "money/DocTotalSql.h"
#include "money/Figures.h"

QString CustomerTurnoverSumsSql(bool oneCustomer) {
    const QString period = QStringLiteral("DFACT BETWEEN :D1 AND :D2");
    const QString byId = oneCustomer ? QStringLiteral(" AND ID_CLIENT = :ID") : QString();
    // Tickets hold the customer as text, hence a second parameter.
    const QString byText = oneCustomer ? QStringLiteral(" AND ID_CLIENT = :ID_TEXT") : QString();
    const PartyTables& t = TablesOf(PartySide::Customer);
    return PartySumsTotalSql(
        {PartySumsSql(PartySide::Customer, t.docs, DocTotalSqlOf(t.docs), period + byId),
         PartySumsSql(PartySide::Customer, QStringLiteral("FENT_CS"), TicketTotalSql(), period + byText, false, true),
         PartySumsSql(PartySide::Customer, t.credits, CreditNoteTurnoverSql(PartySide::Customer), period + byId)});
}

// Qualify customerId with an alias other than S, or the subqueries would compare their own column
// with itself.
QString CustomerBoughtSql(const QString& customerId) {
    return QStringLiteral(
               "(EXISTS (SELECT 1 FROM FENT S WHERE S.ID_CLIENT = %1 AND S.DFACT BETWEEN :D1 AND :D2) OR "
               "EXISTS (SELECT 1 FROM FENT_CS S WHERE S.ID_CLIENT = CAST(%1 AS VARCHAR(20)) AND "
               "S.DFACT BETWEEN :D1 AND :D2))")
        .arg(customerId);
}
