#pragma once
// The sales invoices (and credit notes) of a period, line by line, each line
// valued at the article's weighted average purchase cost up to the period's
// end with the opening stock: what each customer took, at cost. A4 landscape.
#include <QDate>
#include <unordered_map>
#include "platform/Money.h"
#include "reports/Costing.h"
#include "reports/Listing.h"

class TfrmRptSortie_Clt_Art : public TRptListing {
    Q_OBJECT
public:
    explicit TfrmRptSortie_Clt_Art(fb::Connection* conn = nullptr, QObject* owner = nullptr);
    ~TfrmRptSortie_Clt_Art() override;
    QDate DateD, DateF; // invalid: the exercise year's first, resp. last day
    // The article's average cost, cut to two decimals (0 without quantity).
    Money AverageCost(qint64 idArt) const;

protected:
    void Prepare() override;
    void Open(QueryRows& rows) override;
    ListingShape Shape() override;

private:
    bool firstLine() const { return m_first; }
    std::unordered_map<qint64, Money> m_average; // the CUMP of the articles that have one
    qint64 m_lastFact = -1;
    bool m_first = true;
};
