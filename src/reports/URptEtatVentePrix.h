#pragma once
// "Etat des ventes par prix de vente": per article, the quantity sold (invoices
// and till tickets) and up to five of its sale prices with the quantity sold at
// each; a "+" in a circle marks an article sold at more prices.
#include <map>
#include <vector>
#include "platform/Money.h"
#include "reports/URptVenteCommon.h"

class TfrmRptEtatVentePrix : public TRptSalesListing {
    Q_OBJECT
public:
    explicit TfrmRptEtatVentePrix(fb::Connection* conn = nullptr, QObject* owner = nullptr);
    qint64 IdFam = -1;
    QString PeriodText; // the heading's caption ("lblMois"); empty: the period

    struct PriceQty {
        QString price; // the price as money text: equal texts are one price
        Money qty;
    };
    struct ArticleSales {
        Money total;
        std::vector<PriceQty> prices; // invoice prices from the highest down, then new ticket prices
    };
    static constexpr int kSlots = 5;

protected:
    void Open(QueryRows& rows) override;
    ListingShape Shape() override;

private:
    void gather();
    const ArticleSales& current() const;
    std::map<qint64, ArticleSales> m_sales;
    // The sales of the row being printed, found once per row (its cells and
    // hooks ask for them a dozen times).
    mutable int m_currentRow = -1;
    mutable const ArticleSales* m_current = nullptr;
};
