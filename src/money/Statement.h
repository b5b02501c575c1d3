#pragma once
// The account statement of one customer or one supplier over a period, and the
// period checks the statement windows share with the loan situation.
//
// A statement is an opening row (the balance functions' figure at the end of
// the day before the period, when it is not 0), the party's documents dated in
// the period and its payments dated in the period, each with its debit or
// credit and the running balance in display order: undated rows first, then by
// date and time, a document before a payment of the same moment. A financial
// credit note counts once, through its payment row ("AF" / "AF_F" + number),
// which then carries the credit note's label and id; the credit-note tables
// add no row. A note that was refunded (the party took the money instead of
// the credit) shows its refund too, debited right after it, so that the two
// leave the balance where it was. A customer's till tickets (FENT_CS) are paid when made:
// each ticket of the period is a row of its own ("TICKET DE CAISSE N° " + its
// id, type "T", the ticket's id) with its total both debited and credited
// (his purchase and what he handed over), after the documents and before the
// payments of the same moment: the statement closes on the balance
// functions' figure. The engine computes the rows, their numbers and the running
// balance (StatementBlock): BuildStatement reads them, the statement windows
// have them written straight into the statement work table.
#include <QDate>
#include <QString>
#include <QTime>
#include <optional>
#include <vector>
#include "money/Figures.h"
#include "platform/Money.h"

namespace fb {
class Connection;
class Query;
} // namespace fb

// ---------- the period ----------
enum class PeriodFault { None, BadStart, BadEnd, EndBeforeStart, OutsideYear };
// A date typed as "dd/MM/yyyy" (one-digit day and month accepted); invalid
// when it does not convert.
QDate ReadDateText(const QString& text);
// The checks in their order; `exerciseYear` 0 leaves the year unchecked. A
// period with one end in the exercise year is accepted.
PeriodFault CheckPeriod(const QString& start, const QString& end, int exerciseYear);
// The French message of a fault (empty for None).
QString PeriodFaultMessage(PeriodFault fault);

// ---------- the rows ----------
// One row of a statement or a loan situation: the columns of the statement
// work table, in its order.
struct StatementRow {
    qint64 idFact = -1; // the document, the ticket (or the credit note of a payment row); -1 opening row and payments
    int num = 0; // unique within one build
    QDate date; // invalid on the opening row
    QTime time;
    QString type; // "" opening row, "F" document, "T" till ticket, "V" payment
    QString label;
    Money debit, credit, balance;
};

struct Statement {
    std::vector<StatementRow> rows; // in display order, balances computed
    Money opening;
    Money debit, credit; // totals of the columns (the opening row included)
    Money closing() const { return debit - credit; }
};

// What differs between the customer and the supplier statement, as data.
struct StatementRules {
    PartySide side = PartySide::Customer;
    // Customers under the daily numbering show NOFACT1.
    bool dailyNumbers = false;
    // Customers: a payment shows 86400/680 seconds after its time, within its day.
    bool shiftPaymentTime = false;
    QString creditPrefix; // "AF", "AF_F": the payment row of a financial credit note
};
StatementRules CustomerStatementRules(bool dailyNumbering);
StatementRules SupplierStatementRules();

// The payment's shifted time (never past the end of its day).
QTime ShiftedPaymentTime(const QTime& t);
inline const QString kCreditNoteLabel = QStringLiteral("AVOIR FIN. N° ");
// The row of a refunded financial credit note's refund, debited after the note.
inline const QString kRefundLabel = QStringLiteral("REMB. AVOIR FIN. N° ");
inline const QString kTicketLabel = QStringLiteral("TICKET DE CAISSE N° ");

// The statement of `party` from `from` to `to` (both days included) as one
// EXECUTE BLOCK: the engine reads the documents and payments in display order,
// numbers them and runs the balance. `exerciseYear` is handed to the balance
// functions for the opening figure.
class StatementBlock {
public:
    StatementBlock(fb::Connection& conn, const StatementRules& rules, qint64 party, const QDate& from, const QDate& to,
                   int exerciseYear = 0);
    Money opening; // the balance at the end of the day before the period
    // Without `table`: the block returns the rows, the columns of the
    // statement work table in its order (ID_FACT, NUM, DATE_SIT, TIME_SIT,
    // TYPE_REC, LIBELLE, MT_DB, MT_CR, MT_SLD), in display order. With the
    // statement work table's name: it inserts them there and returns one row
    // whose MT_DB and MT_CR are the totals of the columns.
    QString sql(const QString& table = QString()) const;
    // The same rows, numbers and balances as sql() without a table, in the
    // order the statement window shows them (each row without a time at its
    // day, before the rows with a time), computed as they are read: the
    // first come before the period is read whole.
    // Once manyTickets() has found the tickets by their numbers.
    QString screenSql() const;
    // One row: MT_DB and MT_CR, the totals of the columns of sql()'s rows.
    QString totalsSql() const;
    // Whether the customer has at least `atLeast` till tickets in the period
    // and screenSql() can find them by their numbers.
    bool manyTickets(fb::Connection& conn, int atLeast);
    void bind(fb::Query& q) const;

private:
    // The columns of each source's rows (SEQ, ID_FACT, DATE_SIT, TIME_SIT,
    // TYPE_REC, LIBELLE, MT_DB, MT_CR) and their FROM and WHERE, `more`
    // added to the conditions on the source's own columns. Payments: with
    // `refundRows` a refunded note's refund is a row of the source; without,
    // P.REFUNDED marks the note and sql() adds its refund.
    QString docsRows(const QString& more = QString()) const;
    QString paymentsRows(const QString& more = QString(), bool refundRows = true) const;
    QString ticketsRows(const QString& more = QString()) const;
    QString blockHead() const; // EXECUTE BLOCK and its inputs
    QString rowsReturned() const; // RETURNS the work table's columns

    StatementRules m_rules;
    qint64 m_party;
    QDate m_from, m_to;
    bool m_tickets = false; // the customer has till tickets: the block reads them
    QString m_ticketKey; // the index of the tickets' key (manyTickets)
};

// The statement's rows read in display order, with its totals.
Statement BuildStatement(fb::Connection& conn, const StatementRules& rules, qint64 party, const QDate& from,
                         const QDate& to, int exerciseYear = 0);

// Running balance over rows already numbered (the loan situation): sorted in
// display order (undated rows first, then date, time, type, number),
// `credit - debit` added when `creditRaises`, `debit - credit` otherwise.
void RunBalance(std::vector<StatementRow>& rows, bool creditRaises, Money* debit, Money* credit);

// The opening row's label: "Situation au " + the day + " ...".
QString OpeningLabel(const QDate& dayBefore);

// The statement's and the loan situation's engine blocks write the same work
// table: the INSERT of one row from the block's output variables, and the
// closing row that gives the block's totals (TOTAL_DB, TOTAL_CR) to its caller.
QString StatementBlockInsert(const QString& table);
QString StatementBlockTotalsRow();
