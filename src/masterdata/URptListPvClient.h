#pragma once
// "Listing des Prix de Vente par Client": one customer's client prices (code,
// designation, price), A4 landscape on two columns. The quota window prints the
// same layout with the planned and taken quantities in place of the price.
#include <memory>
#include "printing/RptLayout.h"

class QueryRows;
class QWidget;

enum class PriceListContent { Prices, Quotas };

class TfrmRptListPvClient : public TRptLayout {
    Q_OBJECT
public:
    TfrmRptListPvClient(int idClient, PriceListContent content, QObject* owner = nullptr);
    ~TfrmRptListPvClient() override;

    QString lClient; // customer id + " - " + name
    report::Band* ColumnHeader = nullptr;
    report::Band* Detail = nullptr;

private:
    std::unique_ptr<QueryRows> m_rows;
};

void PreviewClientPriceList(QWidget* owner, int idClient, PriceListContent content);
