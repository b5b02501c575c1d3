#pragma once
// Purchase orders taken into a purchase ("Importer des B.Cs"): the article
// lines of the chosen orders (FDET_C) become lines of the purchase (FDET_H),
// either merged by article, price and rate or kept apart order by order.
#include <QList>

class TDM;

struct OrderImport {
    qint64 idFact = -1; // the purchase (FENT_H.ID_FACT)
    QList<int> orderIds; // the orders (FENT_C.ID_FACT), bound as parameters
    bool separated = false;
    int sign = 1; // the purchase's sign (AVOIR): a credit note takes the quantities back out of stock
    qint64 depotId = -1; // the depot of the new lines (-1: none)
};

// Writes the orders' article lines into the purchase, inside the caller's
// writing step (it opens none of its own). New lines follow the purchase's
// last line, with REMISE 0, AVOIR 1, the quantity times the sign and the depot
// given (its stock rows created where missing).
// - merged: an order line whose article, price and rate match an article line
//   the purchase held before the import adds its quantity to the first such
//   line (by number), in that line's own depot; any other order line is
//   appended (two such lines of the orders stay two lines). Order lines come
//   by article, price and rate.
// - separated: a blank line, then each order's lines by order, article and
//   order line number, with a blank line between two orders (none after the
//   last).
// Returns the number of lines written or added to. Throws fb::Error, writing
// nothing, when the lines would pass the greatest line number.
int ImportOrderLines(TDM& dm, const OrderImport& in);
