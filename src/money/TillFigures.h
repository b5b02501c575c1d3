#pragma once
// The money that passes through the till and the cash book: receipts against
// expenses, the till's opening balance of a period, the daily till, the
// payment situation of every party. Each figure is summed by the engine in a
// few grouped statements, never one statement per day or per party.
//
// The till is the dossier's cash: customer payments in cash (FVCR, CHQ = 0)
// and the cash of the till tickets (FENT_CS) come in; supplier payments in
// cash (FVFR, CHQ = 0) and the expenses (FDEP) go out. Cheques (CHQ = 1, a
// ticket's cheque) stay out of it. A financial credit note moves the till
// through its payment row, the other way (below).
#include <QDate>
#include <QString>
#include <QStringList>
#include <vector>
#include "money/Figures.h"
#include "platform/Money.h"

namespace fb {
class Connection;
}

namespace till {

// ---------- a payment row as the till reads it ----------
// A financial credit note keeps a payment row of its own ("AF" + its number in
// FVCR, "AF_F" + its number in FVFR) that holds the note's amount as a
// positive payment in every mode: through it the note lowers the party's
// balance. As money it is the note's refund, so it runs the other way from a
// payment of its side: a customer's note refunded in cash goes out of the
// till, a supplier's note refunded in cash comes in. A note on credit (its
// mode "Terme") moves no money at all; a note refunded by cheque stays out of
// the till, as every cheque does. Every reader of the till (its balance, the
// till situation, the daily and periodic recaps, the closing's carry) takes
// the rows by these fragments. `alias` names the side's payment table (FVCR
// for customers, FVFR for suppliers) in the statement.

// The row is a financial credit note's.
QString CreditNoteRowSql(PartySide side, const QString& alias);
// The row moves money: every row but a credit note's on credit.
QString MovesMoneySql(PartySide side, const QString& alias);
// The row moves the till: in cash (CHQ = 0) and moving money.
QString TillRowSql(PartySide side, const QString& alias);
// The row's amount as a payment of its side (a customer's money in, a
// supplier's money out): a credit note's row negated.
QString TillAmountSql(PartySide side, const QString& alias);

// ---------- a till ticket's money ----------
// A till ticket records its tender itself: it is paid when it is written.
// What was handed over is its cheque (MT_CHQ) and its cash, the rest of its
// total (MT_ESP - MT_REM: the discount comes off the cash), so cash and
// cheque add up to the ticket's total. Its customer, named or the counter's,
// owes nothing for it: the ticket is his purchase and his payment at once
// (his balance does not move, his turnover counts the ticket, his statement
// shows it in both columns). The till takes the cash on the ticket's day, the
// cheques take the cheque. `alias` qualifies the FENT_CS columns.
QString TicketCashSql(const QString& alias = {});
QString TicketChequeSql(const QString& alias = {});
// The label of the tickets' takings of a day in the till's listings.
inline const QString kTicketTakingsLabel = QStringLiteral("Tickets de caisse");

// ---------- a payment row as the balance and the payment lists read it ----------
// A financial credit note gives its party the amount once. On credit, its row
// lowers the party's balance as a payment would. Refunded (cash, cheque,
// transfer), the party takes the money instead of the credit: the note and
// its refund cancel out in the balance, and only the till or the cheques see
// the refund. A note's row is never a payment received or made: the payment
// lists show it under its own caption and leave it out of their totals.

// The row is a financial credit note's that was refunded (it moves money).
QString RefundedNoteSql(PartySide side, const QString& alias);
// What the row takes off the party's balance: a payment its amount, a note on
// credit its amount, a refunded note nothing.
QString BalancePaidSql(PartySide side, const QString& alias);
// What the row adds to the party's payments net of refunds (the follow-up's
// "Total Versements"): a payment its amount, a refunded note its refund taken
// off, a note on credit nothing (it lowers the balance as a credit, not as
// money).
QString NetPaidSql(PartySide side, const QString& alias);
// The row's amount as a payment received (customers) or made (suppliers): a
// credit note's row counts nothing.
QString PaymentAmountSql(PartySide side, const QString& alias);
// The row's amount when it is a credit note's, else NULL.
QString NoteAmountSql(PartySide side, const QString& alias);
// The row's caption: a payment its own label; a credit note's row
// "AVOIR FIN. N° " + the note's number, with " remboursé" (" remboursé par
// chèque") when it was refunded.
QString PaymentCaptionSql(PartySide side, const QString& alias);

// ---------- the cheques ----------
// Cheques (CHQ = 1) received from customers and the till tickets' cheques
// come in, cheques paid to suppliers go out, each row at its amount as a payment of its side
// (TillAmountSql: a financial credit note refunded by cheque runs the other
// way). The cheque statement lists them by these fragments and opens with
// ChequeBalanceBefore, so that its closing is the same whatever day it starts.

// The row is a cheque.
QString ChequeRowSql(const QString& alias);
// The cheques' balance at the end of the day before `firstDay`: every
// cheque dated earlier, customers' (and the tickets') in, suppliers' out.
Money ChequeBalanceBefore(fb::Connection& conn, const QDate& firstDay);

// ---------- receipts against expenses ----------
// The movements of the period :D1 to :D2 (both included): rows TYPE_DEP (0
// money out: an expense or a supplier payment, cheques included; 1 money in: a
// customer payment, cheques only `withCheques`, and each day's till tickets,
// their cash (with their cheques `withCheques`; a day whose tickets gave back
// more than they took is money out); a financial credit note's
// refund the other way from its party's payments, at its amount, and none for
// a note on credit), DATE_DEP, LIBELLE (the expense's label, "VERSMT AU
// FOURNIS.: " ("AVOIR FOURNIS.: " for a refund) + the supplier's name or
// "????", the payment's label, kTicketTakingsLabel), MONTANT (sign kept),
// NUM (expenses, then supplier payments, then customer payments, then the
// tickets, each in date order).
QString ReceiptsExpensesSql(bool withCheques);

struct ReceiptsExpensesTotals {
    Money receipts;
    Money expenses;
    Money balance() const { return receipts - expenses; }
};
ReceiptsExpensesTotals ReceiptsExpenses(fb::Connection& conn, const QDate& from, const QDate& to, bool withCheques);

// ---------- the till's opening balance ----------
// The till's money before `firstDay`: nothing when the company name holds one
// of `noOpeningWords` (separated by "," or ";", case kept); the stored opening
// balance of till 0 (SOLDE_CAISSE) when the period starts on 1 January of the
// exercise year or earlier; otherwise the till's balance at the end of the day
// before `firstDay`.
Money TillOpening(Figures& figures, const QDate& firstDay, int exerciseYear, const QString& companyName,
                  const QString& noOpeningWords);
bool NameHasWord(const QString& companyName, const QString& words);

// ---------- the daily till ----------
struct TillDay {
    QDate day;
    Money in; // customer payments in cash, the tickets' cash
    Money out; // expenses, the customers' credit notes refunded in cash, tickets that gave cash back
};
// The customers' side of the daily till, grouped by day (:D1 to :D2): rows
// the day, what came in (payments in cash, the tickets' cash), what went
// back (credit notes refunded in cash, tickets that gave cash back).
QString DailyTillSql();
// One row for every calendar day from `from` to `to`, both included (none
// when `from` is after `to`).
std::vector<TillDay> DailyTill(fb::Connection& conn, const QDate& from, const QDate& to);

// ---------- the payment situation ----------
// Every party of the side, by name: rows ID_PARTY, NOM, OPENING (the balance
// at the end of :DO), INVOICED (the documents of :D1 to :D2 at their total,
// and a customer's till tickets, less the financial credit notes booked on
// credit), PAID (the payments of the period, credit notes' rows left out, and
// a customer's till tickets, paid when made),
// LAST_DOC and LAST_PAY (latest document and payment dates, any date). A
// financial credit note enters only through its payment row, as in the
// balance, so that OPENING + INVOICED - PAID is the balance at the end of :D2.
QString PaymentSituationSql(PartySide side);

} // namespace till
