#pragma once
// The valued stock outputs ("Etat des sorties de stock évaluées"): every stock
// move out of the period of the selected articles with its reason, quantity,
// unit price and value (cut to two decimals), and their total.
#include "reports/ArticleSelection.h"

class TfrmRptSortie_Stk_Ev : public TRptArticleListing {
    Q_OBJECT
public:
    explicit TfrmRptSortie_Stk_Ev(fb::Connection* conn = nullptr, QObject* owner = nullptr);
    ~TfrmRptSortie_Stk_Ev() override;

    QDate DateD, DateF;
    QString FamName;

    // quantity x unit price, cut to two decimals.
    static Money Value(Money quantity, Money unitPrice);

protected:
    void Prepare() override;
    void Open(QueryRows& rows) override;
    ListingShape Shape() override;
};
