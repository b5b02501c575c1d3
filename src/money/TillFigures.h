#pragma once
// The money that passes through the till and the cash book: receipts against
// expenses, the till's opening balance of a period, the daily till, the
// payment situation of every party. Each figure is summed by the engine in a
// few grouped statements, never one statement per day or per party.
//
// The till is the dossier's cash: customer payments in cash (FVCR, CHQ = 0)
// come in; supplier payments in cash (FVFR, CHQ = 0) and the expenses (FDEP)
// go out. Cheques (CHQ = 1) stay out of it.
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

// ---------- receipts against expenses ----------
// The movements of the period :D1 to :D2 (both included): rows TYPE_DEP (0
// money out: an expense or a supplier payment, cheques included; 1 money in: a
// customer payment, cheques only `withCheques`), DATE_DEP, LIBELLE (the
// expense's label, "VERSMT AU FOURNIS.: " + the supplier's name or "????", the
// payment's label), MONTANT (sign kept), NUM (expenses, then supplier
// payments, then customer payments, each in date order).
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
    Money in; // customer payments in cash
    Money out; // expenses
};
// One row for every calendar day from `from` to `to`, both included (none
// when `from` is after `to`).
std::vector<TillDay> DailyTill(fb::Connection& conn, const QDate& from, const QDate& to);

// ---------- the payment situation ----------
// Every party of the side, by name: rows ID_PARTY, NOM, OPENING (the balance
// at the end of :DO), INVOICED (the documents of :D1 to :D2 at their total,
// and a customer's till tickets), PAID (payment rows of the period), LAST_DOC
// and LAST_PAY (latest document and payment dates, any date). A financial
// credit note enters only through its payment row, as in the balance, so that
// OPENING + INVOICED - PAID is the balance at the end of :D2.
QString PaymentSituationSql(PartySide side);

} // namespace till
