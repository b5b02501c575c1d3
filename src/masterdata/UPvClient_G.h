#pragma once
// "Prix de Ventes par Clients" (global): every article with the customer's own
// price beside the article's, typed in place (see ClientArticleGrid.h).
#include "masterdata/ClientArticleGrid.h"

class TfrmPvClient_G : public TClientArticleGrid {
    Q_OBJECT
public:
    explicit TfrmPvClient_G(QWidget* parent = nullptr);
};
