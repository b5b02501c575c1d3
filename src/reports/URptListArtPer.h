#pragma once
// The expired articles ("Listing des articles périmés"): for the perishable
// articles of the selection, the purchase batches whose expiry date has come
// and which the stock at the date still holds. The stock is given to the
// batches with the latest expiry first (a batch without an expiry date never
// expires and comes first); what is left beyond the good batches falls on the
// expired ones, written into W_ART_PER.
#include "reports/ArticleSelection.h"

class TfrmRptListArtPer : public TRptArticleListing {
    Q_OBJECT
public:
    explicit TfrmRptListArtPer(fb::Connection* conn = nullptr, QObject* owner = nullptr);
    ~TfrmRptListArtPer() override;

    QDate DateF;

    // Fills the work table (once per instance, from Prepare).
    void BuildExpiredLots();

protected:
    void Prepare() override;
    void Open(QueryRows& rows) override;
    ListingShape Shape() override;
};
