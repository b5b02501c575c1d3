#pragma once
// What the sales analyses share: a period (the listing base's: the exercise
// year when a date is missing, refused when it runs backwards), and the
// columns they print the same way.
#include <QDate>
#include <QString>
#include "reports/Listing.h"

class TRptSalesListing : public TRptListing {
    Q_OBJECT
public:
    explicit TRptSalesListing(fb::Connection* conn = nullptr, QObject* owner = nullptr);
    QDate DateD, DateF; // invalid: 1 January, resp. 31 December of the exercise year
};

namespace salesrpt {
// A whole number of a summed quantity: rounded to the unit, halves away from zero.
Money WholeQuantity(Money q);
} // namespace salesrpt
