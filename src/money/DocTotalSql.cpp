/*
 * Builds the SQL expressions for a document's total from the amount columns of its header row. The
 * table name selects which optional parts enter the sum, and tickets have a formula of their own.
 */
#include "money/DocTotalSql.h"

#include <QHash>
#include <QStringList>

namespace {

// A null amount counts as 0, since one null term would make the whole sum null.
QString column(const QString& alias, const char* name) {
    const QString col = QStringLiteral("COALESCE(%1, 0)");
    return col.arg(alias.isEmpty() ? QLatin1String(name) : alias + QLatin1Char('.') + QLatin1String(name));
}

} // namespace

DocTotalParts DocTotalPartsOf(const QString& headerTable) {
    // The headers that lack a part, or whose documents never fill it.
    static const QHash<QString, DocTotalParts> kParts{
        {QStringLiteral("FENT_L"), {true, false, false}}, // delivery notes
        {QStringLiteral("FENT_C_CLT"), {false, false, false}}, // customer orders
        {QStringLiteral("FENT_C"), {false, false, false}}, // purchase orders
        {QStringLiteral("FENT_DP"), {false, false, false}}, // pro-forma requests
    };
    // Keys must be in upper case, as the name is trimmed and upper-cased before the search.
    // Unlisted tables get the defaults of DocTotalParts.
    return kParts.value(headerTable.trimmed().toUpper(), DocTotalParts{});
}

// The outer parentheses let callers subtract or multiply the total. FENT_C with alias A gives
// (COALESCE(A.MTHT, 0) + COALESCE(A.MTTVA, 0)).
QString DocTotalSql(const QString& alias, const DocTotalParts& parts) {
    QString sql = QLatin1Char('(') + column(alias, "MTHT") + QStringLiteral(" + ") + column(alias, "MTTVA");
    if (parts.oilTax) sql += QStringLiteral(" + ") + column(alias, "MT_TH");
    if (parts.stampDuty) sql += QStringLiteral(" + ") + column(alias, "MTTMB");
    if (parts.discount) sql += QStringLiteral(" - ") + column(alias, "MTREMISE");
    return sql + QLatin1Char(')');
}

QString DocTotalSqlOf(const QString& headerTable, const QString& alias) {
    return DocTotalSql(alias, DocTotalPartsOf(headerTable));
}

QString TicketTotalSql(const QString& alias) {
    return QLatin1Char('(') + column(alias, "MT_CHQ") + QStringLiteral(" + ") + column(alias, "MT_ESP") +
        QStringLiteral(" - ") + column(alias, "MT_REM") + QLatin1Char(')');
}
