#pragma once
// What a customer bought over a period, by one rule for every window and
// listing that speaks of it: his invoices and sales credit notes (their
// totals), his till tickets (they name him by his id as text), less his
// financial credit notes (CreditNoteTurnoverSql). A day's documents belong to
// the day, whatever their kind. Parameters :D1 and :D2, the period's first
// and last days.
#include <QString>

// Rows ID_PARTY, AMOUNT: every customer with something in the period (the
// customers of tickets only when their text names a customer that exists).
// With `oneCustomer`, the rows of the customer :ID (:ID_TEXT, his id as
// text) only.
QString CustomerTurnoverSumsSql(bool oneCustomer = false);
// A condition true when the customer whose id is the column `customerId`
// (qualified, "A.ID_CLIENT") bought in the period: an invoice, a sales
// credit note or a till ticket of his. A financial credit note is no sale.
QString CustomerBoughtSql(const QString& customerId);
