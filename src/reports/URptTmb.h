#pragma once
// The stamp-duty statement: the sales invoices paid in cash (MP 0) over a
// period, credit notes included with their stored amounts, each with its
// amount including tax (stamp duty excluded) and the stamp duty charged; both
// totals, and the stamp-duty total in words, ready to be declared.
#include <QDate>
#include <QString>
#include "reports/Listing.h"

class TfrmRptTmb : public TRptListing {
    Q_OBJECT
public:
    explicit TfrmRptTmb(fb::Connection* conn = nullptr, QObject* owner = nullptr);
    ~TfrmRptTmb() override;

    QDate DateD, DateF; // inclusive; unset: the exercise year's bounds
    QString PeriodText; // the catalogue's period caption; empty: computed from the period

protected:
    void Open(QueryRows& rows) override;
    ListingShape Shape() override;
};
