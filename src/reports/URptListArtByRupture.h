#pragma once
// The out-of-stock days ("Listing des articles par rupture"): each article's
// stock replayed day by day over the period from the stock before it
// (opening stock, purchases and moves less sales: till tickets and transfers
// do not count), and the days it ended at or below zero, as runs of
// consecutive days. Articles never out of stock are not printed.
#include <QHash>
#include <vector>
#include "reports/ArticleSelection.h"

struct StockoutDays {
    Money before; // the stock before the period
    int days = 0;
    QString runs; // "dd/MM/yyyy - dd/MM/yyyy; dd/MM/yyyy"
};

// The runs text of the out-of-stock days (sorted, each once).
QString StockoutRuns(const QList<QDate>& days);

class TfrmRptListArtByRupture : public TRptArticleListing {
    Q_OBJECT
public:
    explicit TfrmRptListArtByRupture(fb::Connection* conn = nullptr, QObject* owner = nullptr);
    ~TfrmRptListArtByRupture() override;

    QDate DateD, DateF;

    // Reads the sums before the period and per day (once per instance).
    void OpenSources();
    // The figures of one article.
    StockoutDays StockBefore(qint64 idArt) const;

protected:
    void Prepare() override;
    void Open(QueryRows& rows) override;
    ListingShape Shape() override;

private:
    StockoutDays current() const;
    QHash<qint64, Money> m_before;
    QHash<qint64, std::vector<std::pair<QDate, Money>>> m_days; // by date
    mutable QHash<qint64, StockoutDays> m_done;
};
