#pragma once
// The printed loan (or borrowing) recap, TfrmRptRecapPret: every party whose
// balance at the date is not 0, from the recap work table as the recap window
// last built it (LastDisplay), or built first (the command line).
#include <QDate>
#include <vector>
#include "money/Loans.h"
#include "reports/Listing.h"

// Writes the recap rows into W_RECAP_TIERS, emptied first; one writing step.
void WriteLoanRecapTable(fb::Connection& conn, const std::vector<LoanRecapRow>& rows, bool quiet,
                         QWidget* parent = nullptr);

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
