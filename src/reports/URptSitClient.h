#pragma once
// The printed account statement of a customer (TfrmRptSitClient) or a
// supplier (TfrmRptSitFour, URptSitFour.h): the rows of the statement work
// table in display order, with or without each document's lines, and the
// closing balance. From a statement window it prints the rows the window's
// last display built (LastDisplay); on its own (the command line) it builds
// the statement of IdParty over the period first.
#include <QDate>
#include <QWidget>
#include <memory>
#include "money/Statement.h"
#include "reports/Listing.h"

class QueryRows;

// Writes the rows into the statement work table (W_SIT_TIERS), emptied
// first; one writing step. `quiet`: no information window.
void WriteStatementTable(fb::Connection& conn, const std::vector<StatementRow>& rows, bool quiet,
                         QWidget* parent = nullptr);

// Builds the statement of `party` over the period straight into the statement
// work table (the engine writes the rows, emptied first; one writing step) and
// returns its opening and totals (no rows).
Statement FillStatementTable(fb::Connection& conn, const StatementRules& rules, qint64 party, const QDate& from,
                             const QDate& to, int exerciseYear);

// Runs an engine block that writes a statement's rows into the statement
// work table (emptied first; one writing step) and ends with a row of its
// totals: the statement's block and the loan situation's.
template <class Block>
Statement FillStatementTableBy(fb::Connection& conn, const Block& block);

class TfrmRptSitClient : public TRptListing {
    Q_OBJECT
public:
    explicit TfrmRptSitClient(fb::Connection* conn = nullptr, QObject* owner = nullptr);
    ~TfrmRptSitClient() override;

    QString Side = QStringLiteral("C"); // "C" customer, "F" supplier
    qint64 IdParty = -1;
    QDate DateD, DateF;
    bool WithDetail = false;
    // The rows the statement window built last, as they are (no build).
    bool LastDisplay = false;
    Money ClosingBalance; // printed under the rows; computed when the listing builds
    QString PartyCaption; // "Client : 7 - ALPHA"; from the party when empty

    bool Customers() const { return Side != QLatin1String("F"); }
    QString Check() const override;

protected:
    void Prepare() override;
    void Open(QueryRows& rows) override;
    ListingShape Shape() override;

private:
    std::unique_ptr<QueryRows> m_lines;
};

void RegisterSitListings();
