#pragma once
// The A5 till vouchers: the plain one and the one with article references.
#include "printing/VoucherBase.h"

class TfrmRptFact2A5 : public TVoucherBase {
    Q_OBJECT
public:
    explicit TfrmRptFact2A5(QObject* owner = nullptr);
    static VoucherStyle Layout();
};

class TfrmRptFact2A5_Ref : public TVoucherBase {
    Q_OBJECT
public:
    explicit TfrmRptFact2A5_Ref(QObject* owner = nullptr);
    static VoucherStyle Layout();
};
