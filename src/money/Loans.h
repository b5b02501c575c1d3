#pragma once
// Loans given (side 0) and borrowings received (side 1) with third parties
// (T_TIERS, T_PRET). TYPE_PRET 0 is money leaving the dossier (a loan paid
// out, a borrowing repaid), TYPE_PRET 1 money coming in; a party's balance on a
// side is the total of TYPE_PRET 0 less the total of TYPE_PRET 1, the sign the
// year closing carries.
#include <QDate>
#include <QString>
#include <optional>
#include <vector>
#include "money/Statement.h"
#include "platform/Money.h"

namespace fb {
class Connection;
}

// The words of the type list, by side and TYPE_PRET.
QString LoanTypeName(int side, int typePret);
// Whether a movement of that type goes to the lending / borrowing column
// (MT_CR, "Prêts" / "Emprunts"); otherwise to the repayments (MT_DB).
bool LoanTypeInCredit(int side, int typePret);

// The balance of a party on a side up to `date` included (TYPE_PRET 0 less 1).
Money LoanBalance(fb::Connection& conn, int side, qint64 party, const QDate& date);

// The situation of one party (none: every party) from `from` to `to`: an
// opening row with what is outstanding at the end of the day before, then the
// movements, numbered in the order they are read; the label is the movement's
// remark for one party, the party's name for every party. The running balance
// grows with the lending (borrowing) column and falls with the repayments.
Statement BuildLoanSituation(fb::Connection& conn, int side, std::optional<qint64> party, const QDate& from,
                             const QDate& to);

struct LoanRecapRow {
    qint64 idTiers = 0;
    QString name;
    Money balance; // TYPE_PRET 0 less TYPE_PRET 1
};
// Every party with a balance other than 0 on the side up to `date`, in one
// grouped statement, sorted by name.
std::vector<LoanRecapRow> LoanRecap(fb::Connection& conn, int side, const QDate& date);
// The statement, sorted by name: parameters :SIDE, :D; columns ID_TIERS, NOM,
// AMOUNT (the recap work table's, in its order).
QString LoanRecapSql();
// The same rows unsorted, for an INSERT ... SELECT.
QString LoanRecapSelectSql();
