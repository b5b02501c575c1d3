#pragma once
// The suppliers of one article ("Listing des Fournisseurs par Article"): every
// supplier of a purchase document that holds the article, by supplier name.
#include "reports/Listing.h"

class TfrmRptArtFour : public TRptListing {
    Q_OBJECT
public:
    explicit TfrmRptArtFour(fb::Connection* conn = nullptr, QObject* owner = nullptr);
    ~TfrmRptArtFour() override;

    qint64 IdArt = -1;
    QString ArticleName;
    QString Check() const override;

protected:
    void Open(QueryRows& rows) override;
    ListingShape Shape() override;
};
