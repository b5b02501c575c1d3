#pragma once
// "Quotas par Clients": every article with the customer's planned and taken
// quantities, the planned one typed in place (see ClientArticleGrid.h).
#include "masterdata/ClientArticleGrid.h"

class TfrmQuota_Client_G : public TClientArticleGrid {
    Q_OBJECT
public:
    explicit TfrmQuota_Client_G(QWidget* parent = nullptr);
};
