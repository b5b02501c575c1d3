#pragma once
// Sales amounts as the analyses count them, one rule each: the amount of an
// invoice line (tax included, after the line's own discount; the document's
// discount and stamp duty are not spread over the lines), the amount of a till
// ticket line (quantity x price), and the sums of those by article family.
#include <QDate>
#include <QString>
#include <map>
#include <optional>
#include "platform/Money.h"

namespace fb {
class Connection;
}

// QTE x P_UNIT x (1 - REMISE/100) x (1 + TVA/100) of an FDET row, kept to four
// decimals; `alias` qualifies the columns.
QString InvoiceLineTaxInclusiveSql(const QString& alias = {});
// QTE x P_UNIT of an FDET_CS row, kept to four decimals.
QString TicketLineAmountSql(const QString& alias = {});

// The same rules on values (the test of a single line, a window's row).
Money InvoiceLineTaxInclusive(Money qte, Money pUnit, Money remise, Money tva);

// What was sold in a period by family (FART.ID_FAM): invoice lines, and till
// ticket lines when `withTickets`; of one customer when `customer` is given.
// Lines of articles without a family, or missing from the articles, count in no
// family (and are absent from the map).
struct FamilySalesQuery {
    QDate from = {};
    QDate to = {};
    std::optional<qint64> customer = std::nullopt;
    bool withTickets = true;
};
std::map<qint64, Money> SalesByFamily(fb::Connection& c, const FamilySalesQuery& q);
