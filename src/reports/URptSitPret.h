#pragma once
// The printed loan (or borrowing) situation, TfrmRptSitPret: the rows of the
// statement work table as the situation window last built them, with the
// lending (borrowing) and repayment columns and the remembered balance. On its
// own (the command line) it builds the situation of IdTiers (-1: every party)
// over the period first.
#include <QDate>
#include <optional>
#include "money/Statement.h"
#include "reports/Listing.h"

// Builds the situation of `party` (none: every party) on `side` over the
// period straight into the statement work table (the engine writes the rows,
// emptied first; one writing step) and returns its opening and totals (no
// rows).
Statement FillLoanSituationTable(fb::Connection& conn, int side, std::optional<qint64> party, const QDate& from,
                                 const QDate& to);

class TfrmRptSitPret : public TRptListing {
    Q_OBJECT
public:
    explicit TfrmRptSitPret(fb::Connection* conn = nullptr, QObject* owner = nullptr);
    ~TfrmRptSitPret() override;

    bool Emprunt = false; // the borrowings side
    qint64 IdTiers = -1;
    QDate DateD, DateF;
    bool LastDisplay = false; // the window's rows, as they are
    Money Solde;
    QString TiersCaption; // "7 - NAME"

    QString Check() const override;

protected:
    void Prepare() override;
    void Open(QueryRows& rows) override;
    ListingShape Shape() override;
};

void RegisterLoanListings();
