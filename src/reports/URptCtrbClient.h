#pragma once
// "CONTRIBUTION DU CLIENT/CA": a customer's invoiced turnover over a period
// and its share of the whole invoiced turnover.
#include "platform/Money.h"
#include "reports/URptVenteCommon.h"

class TfrmRptCtrbClient : public TRptSalesListing {
    Q_OBJECT
public:
    explicit TfrmRptCtrbClient(fb::Connection* conn = nullptr, QObject* owner = nullptr);
    qint64 IdClient = -1;
    QString Check() const override;
    // The whole invoiced turnover of the period, computed once.
    Money TotalTurnover() const { return m_total; }
    // TOT_CA / total x 100 cut to two decimals; 0 when the total is 0.
    static Money Share(Money customer, Money total);

protected:
    void Prepare() override;
    void Open(QueryRows& rows) override;
    ListingShape Shape() override;

private:
    Money m_total;
};
