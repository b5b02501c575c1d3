#pragma once
// The pro-forma request: the order's design on FENT_DP/FDET_DP with empty price
// and total boxes for the supplier to fill in.
#include "printing/URptBC.h"

class TfrmRptDProf : public TOrderLayout {
    Q_OBJECT
public:
    explicit TfrmRptDProf(QObject* owner = nullptr) : TOrderLayout(OrderModel::Request, owner) {}
};
