/*
 * Keeps in T_OPENING_PENDING the openings a year still waits for, one row per kind. The kinds are
 * bit flags: SetPendingOpenings splits them into rows, OpeningWritten removes one row, and
 * PendingOpenings combines what is left. Each first looks for the table, since a database without
 * it has nothing pending.
 */
#include "core/YearOpenings.h"

#include "fb/Query.h"

namespace {

bool hasMark(fb::Connection& c) {
    fb::Query q(c, QStringLiteral("SELECT 1 FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'T_OPENING_PENDING'"));
    q.Open();
    return !q.Eof();
}

} // namespace

int PendingOpenings(fb::Connection& c) {
    if (!hasMark(c)) return 0;
    int kinds = 0;
    fb::Query q(c, QStringLiteral("SELECT KIND FROM T_OPENING_PENDING"));
    for (q.Open(); !q.Eof(); q.Next()) kinds |= int(q.FieldByIndex(0).AsInteger());
    // Rows 1 and 4 give 5; the mask drops bits outside the known kinds.
    return kinds & OpeningsAll;
}

void SetPendingOpenings(fb::Connection& c, int kinds) {
    if (!hasMark(c)) return;
    // The old rows go first, so the new set replaces them and a `kinds` of 0 leaves nothing
    // pending.
    c.ExecuteImmediate(QStringLiteral("DELETE FROM T_OPENING_PENDING"));
    fb::Query q(c, QStringLiteral("INSERT INTO T_OPENING_PENDING (KIND) VALUES (:KIND)"));
    for (const int kind : {OpeningCustomers, OpeningSuppliers, OpeningStock, OpeningLoans})
        if (kinds & kind) {
            q.ParamByName(QStringLiteral("KIND")).AsInteger(kind);
            q.ExecSQL();
        }
}

void OpeningWritten(fb::Connection& c, int kind) {
    // Each step deletes its own row: steps side by side touch no row in common.
    if (!hasMark(c)) return;
    fb::Query q(c, QStringLiteral("DELETE FROM T_OPENING_PENDING WHERE KIND = :KIND"));
    q.ParamByName(QStringLiteral("KIND")).AsInteger(kind);
    q.ExecSQL();
}

QString ProvisionalOpeningNote(int year) {
    return QStringLiteral("Provisoire : l'exercice ") + QString::number(year - 1) +
        QStringLiteral(" n'est pas encore clôturé");
}
