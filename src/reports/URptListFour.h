#pragma once
// The supplier list: code, name and address of every supplier, by name, on
// rows shaded white and light grey in turn (the first printed row white, at
// every output). The catalogue prints it, and so does the supplier list
// window, through the layout registry.
#include "reports/Listing.h"

class TfrmRptListFour : public TRptListing {
    Q_OBJECT
public:
    explicit TfrmRptListFour(fb::Connection* conn = nullptr, QObject* owner = nullptr);
    ~TfrmRptListFour() override;

    // The shade of the even rows.
    static QColor EvenRowColor() { return ShadedRowColor(); }

protected:
    void Open(QueryRows& rows) override;
    ListingShape Shape() override;
};
