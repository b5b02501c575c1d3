#pragma once
// What the sales analyses share: a period bound by name (the exercise year when
// a date is missing) and refused when it runs backwards, and the columns they
// print the same way.
#include <QDate>
#include <QString>
#include "reports/Listing.h"

class TRptSalesListing : public TRptListing {
    Q_OBJECT
public:
    explicit TRptSalesListing(fb::Connection* conn = nullptr, QObject* owner = nullptr);
    QDate DateD, DateF; // invalid: 1 January, resp. 31 December of the exercise year
    QString Check() const override;
    QDate FirstDay() const;
    QDate LastDay() const;

protected:
    // "Période du " + first + "  au " + last.
    QString PeriodCaption() const;
};

namespace salesrpt {
// A whole number of a summed quantity: rounded to the unit, halves away from zero.
Money WholeQuantity(Money q);
} // namespace salesrpt

// The sales analyses under their catalogue class names.
void RegisterSalesAnalysisListings();
