#pragma once
// The stock listings' sums over a period, one grouped statement per request
// read once into memory: each article then only looks its id up, so no
// statement runs per article.
#include <QDate>
#include <QHash>
#include <QString>
#include "platform/Money.h"

namespace fb {
class Connection;
}

struct StockInOut {
    Money in, out;
};

// Both count sales and till tickets out, purchases in and, for one depot, the
// transfers in and out (every figure of a depot from the same movements).
enum class StockSumsRule {
    // The stock statement: moves by the sign of their quantity.
    Statement,
    // The stock state listing: moves by their SENS.
    StockState,
};

// Per article, the quantities in and out from `from` to `to` (both included);
// depot -1: all depots. Till tickets count out of the depot that sold them
// (recorded on their line), and of no other.
// Document lines count QTE x AVOIR, as the stock triggers do.
QHash<qint64, StockInOut> PeriodStockSums(fb::Connection& c, StockSumsRule rule, const QDate& from, const QDate& to,
                                          qint64 depot);
// Per article, the stock at the end of `date` (Figures' terms), depot -1: all.
QHash<qint64, Money> StocksAt(fb::Connection& c, const QDate& date, qint64 depot);
// Per article, the opening stock (T_STK_INIT), depot -1: all.
QHash<qint64, Money> OpeningStocks(fb::Connection& c, qint64 depot);
