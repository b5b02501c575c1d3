#pragma once
// The printed loan (or borrowing) recap, TfrmRptRecapPret: every party whose
// balance at the date is not 0, from the recap work table as the recap window
// last built it (LastDisplay), or built first (the command line).
#include <QDate>
#include <vector>
#include "money/Loans.h"
#include "reports/Listing.h"

// Puts the recap of the side at `date` straight into W_RECAP_TIERS (one
// INSERT ... SELECT, emptied first; one writing step) and returns the total
// of its balances.
Money FillLoanRecapTable(fb::Connection& conn, int side, const QDate& date);

class TfrmRptRecapPret : public TRptListing {
    Q_OBJECT
public:
    explicit TfrmRptRecapPret(fb::Connection* conn = nullptr, QObject* owner = nullptr);
    ~TfrmRptRecapPret() override;

    bool Emprunt = false;
    QDate DateF;
    bool LastDisplay = false;
    Money Solde; // the total of the rows

    QString Check() const override;

protected:
    void Prepare() override;
    void Open(QueryRows& rows) override;
    ListingShape Shape() override;
};
