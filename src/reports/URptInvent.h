#pragma once
// The print of the stock statement ("Inventaire général"): the articles of the
// window's family in designation order, each with the figures of its grid row
// (found by its code); an article without a row is not printed, and a row
// whose final quantity is empty only when the zero values are wanted. From the
// command line (no window) it computes the statement itself.
#include <QHash>
#include <QStringList>
#include <optional>
#include "reports/Listing.h"
#include "reports/StockStatement.h"

class TfrmRptInvent : public TRptListing, public StockStatementPrint {
    Q_OBJECT
public:
    explicit TfrmRptInvent(fb::Connection* conn = nullptr, QObject* owner = nullptr);
    ~TfrmRptInvent() override;

    QDate DateD, DateF; // the period, when the listing computes itself
    QString DateFinText; // "Au " + this (the window's end date as typed)
    qint64 IdFam = -1;
    qint64 IdDepot = -1;
    QString DepotName;
    // "Voulez-vous imprimer les valeurs nulles ?" (asked when unset; the
    // command line takes No).
    std::optional<bool> PrintZero;
    // The window's rows: code -> the four quantity texts.
    void SetGridRows(const QHash<QString, QStringList>& rows) override;

protected:
    void Prepare() override;
    void Open(QueryRows& rows) override;
    ListingShape Shape() override;

private:
    QStringList texts();
    std::optional<QHash<QString, QStringList>> m_grid;
};

void RegisterRptInvent();
