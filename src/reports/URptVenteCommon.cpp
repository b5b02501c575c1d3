/*
 * Ties a sales listing's two dates to the listing base, and rounds summed quantities to units.
 */
#include "reports/URptVenteCommon.h"

TRptSalesListing::TRptSalesListing(fb::Connection* conn, QObject* owner) : TRptListing(conn, owner) {
    TakesPeriod(&DateD, &DateF);
}

namespace salesrpt {

Money WholeQuantity(Money q) { return q.roundDecimals(0); }

} // namespace salesrpt
