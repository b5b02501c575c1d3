#pragma once
// The customer list: code, name, address and telephone of every customer, by
// name, on rows shaded white and light grey in turn (the first printed row
// white, at every output).
#include "reports/Listing.h"

class TfrmRptListClt : public TRptListing {
    Q_OBJECT
public:
    explicit TfrmRptListClt(fb::Connection* conn = nullptr, QObject* owner = nullptr);
    ~TfrmRptListClt() override;

    // The shade of the even rows.
    static QColor EvenRowColor() { return ShadedRowColor(); }

protected:
    void Open(QueryRows& rows) override;
    ListingShape Shape() override;
};
