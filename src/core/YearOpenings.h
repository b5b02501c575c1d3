#pragma once
// The openings of a year made from another by the creation (balances, stock,
// loans) are written by the closing of the year it was made from. Until that
// step of the closing ran, the year knows them as pending: what its windows
// show of an opening is provisional, and they say so.
#include <QString>

namespace fb {
class Connection;
}

enum OpeningKind {
    OpeningCustomers = 1, // customers' balances, packaging and points, the till
    OpeningSuppliers = 2,
    OpeningStock = 4,
    OpeningLoans = 8,
    OpeningsAll = 15,
};

// The kinds of opening the year of `c` still waits for (0: none, or a year
// not made by the creation). Read in the connection's transaction.
int PendingOpenings(fb::Connection& c);
// Marks the year of `c` as waiting for `kinds` (the creation), in the
// connection's transaction.
void SetPendingOpenings(fb::Connection& c, int kinds);
// The closing wrote `kind`: no longer pending, in the connection's (the
// step's) transaction.
void OpeningWritten(fb::Connection& c, int kind);
// What a window says beside a provisional opening of year `year`.
QString ProvisionalOpeningNote(int year);
