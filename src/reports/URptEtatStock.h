#pragma once
// The stock state by period ("Etat des Stocks"): per article of the shared
// selection, the stock the day before the period, what came in and went out
// during it, the final stock and that stock in packs; for all depots or one.
// The stocks at the start and the period's sums are each read once, grouped.
#include <QHash>
#include "reports/ArticleSelection.h"
#include "reports/StockSums.h"

class TfrmRptEtatStock : public TRptArticleListing {
    Q_OBJECT
public:
    explicit TfrmRptEtatStock(fb::Connection* conn = nullptr, QObject* owner = nullptr);
    ~TfrmRptEtatStock() override;

    QDate DateD, DateF;
    qint64 IdDepot = -1; // 0 or more: that depot
    QString DepotName;

    // The final stock in packs, cut to two decimals; 0 for a pack of 0.
    static Money Packs(Money stock, Money cond);

protected:
    void Prepare() override;
    void Open(QueryRows& rows) override;
    ListingShape Shape() override;

private:
    qint64 depot() const { return IdDepot >= 0 ? IdDepot : -1; }
    Money opening() const;
    StockInOut sums() const;
    QHash<qint64, Money> m_opening;
    QHash<qint64, StockInOut> m_sums;
};
