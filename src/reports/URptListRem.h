#pragma once
// "Listing des Remises": the invoices of a period that carry a document
// discount, of one customer or all, with the discounts' total.
#include "reports/URptVenteCommon.h"

class TfrmrptListRem : public TRptSalesListing {
    Q_OBJECT
public:
    explicit TfrmrptListRem(fb::Connection* conn = nullptr, QObject* owner = nullptr);
    qint64 IdClient = -1;

protected:
    void Open(QueryRows& rows) override;
    ListingShape Shape() override;
};
