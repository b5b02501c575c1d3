#pragma once
// The payments of one supplier over a period: the list of UListVCR.h on FVFR.
#include "finance/UListVCR.h"

class TfrmListVFR : public TPaymentList {
    Q_OBJECT
public:
    explicit TfrmListVFR(QWidget* parent = nullptr);
    qint64& IdFour = IdParty;
};
