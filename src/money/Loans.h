#pragma once
// Loans given (side 0) and borrowings received (side 1) with third parties
// (T_TIERS, T_PRET). TYPE_PRET 0 is money leaving the dossier (a loan paid
// out, a borrowing repaid), TYPE_PRET 1 money coming in. A party's balance on a
// side is what is still outstanding: lent less repaid to us on side 0,
// borrowed less repaid by us on side 1, so that a loan still due and a
// borrowing still owed both read positive, in the recap, the situation and
// the next year's opening alike.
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

// What is outstanding, as an aggregate over T_PRET rows of one side (their
// PRET_EMPRUNT): every reader of a loan balance (recap, situation, the year
// closing's carry) sums by it.
QString LoanOutstandingSql();
// The balance of a party on a side up to `date` included: what is outstanding
// (the side's lending or borrowing movements less its repayments).
Money LoanBalance(fb::Connection& conn, int side, qint64 party, const QDate& date);

// The situation of one party (none: every party) from `from` to `to`: an
// opening row with what is outstanding at the end of the day before, then the
// movements in display order (undated rows first, then date and time), each
// numbered after the opening row in that order; the label is the movement's
// remark for one party, the party's name for every party. The running balance
// grows with the lending (borrowing) column and falls with the repayments.
Statement BuildLoanSituation(fb::Connection& conn, int side, std::optional<qint64> party, const QDate& from,
                             const QDate& to);

// The situation as one EXECUTE BLOCK: the engine reads the movements in
// display order, numbers them and runs the balance (BuildLoanSituation reads
// its rows; the situation window has them written into the statement work
// table).
class LoanSituationBlock {
public:
    LoanSituationBlock(fb::Connection& conn, int side, std::optional<qint64> party, const QDate& from, const QDate& to);
    // Outstanding at the end of the day before (as LoanBalance): in the lending
    // (borrowing) column when positive.
    Money opening;
    // Without `table`: the rows, the columns of the statement work table in
    // its order, in display order. With the work table's name: it inserts them
    // there and returns one row whose MT_DB and MT_CR are the columns' totals.
    QString sql(const QString& table = QString()) const;
    void bind(fb::Query& q) const;

private:
    int m_side;
    std::optional<qint64> m_party;
    QDate m_from, m_to;
};

struct LoanRecapRow {
    qint64 idTiers = 0;
    QString name;
    Money balance; // outstanding, as LoanBalance
};
// Every party with a balance other than 0 on the side up to `date`, in one
// grouped statement, sorted by name.
std::vector<LoanRecapRow> LoanRecap(fb::Connection& conn, int side, const QDate& date);
// The statement, sorted by name: parameters :SIDE, :D; columns ID_TIERS, NOM,
// AMOUNT (the recap work table's, in its order).
QString LoanRecapSql();
// The same rows unsorted, for an INSERT ... SELECT.
QString LoanRecapSelectSql();
