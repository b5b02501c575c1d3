#pragma once
// The till voucher on the small 122 x 210 mm paper.
#include "printing/VoucherBase.h"

class TfrmRptFact2A6 : public TVoucherBase {
    Q_OBJECT
public:
    explicit TfrmRptFact2A6(QObject* owner = nullptr);
    static VoucherStyle Layout();
};
