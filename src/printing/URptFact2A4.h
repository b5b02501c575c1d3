#pragma once
// The A4 till vouchers: the model (A4 or Letter), the voucher with an article
// barcode column and the voucher with article references.
#include "printing/VoucherBase.h"

class TfrmRptFact2A4 : public TVoucherBase {
    Q_OBJECT
public:
    explicit TfrmRptFact2A4(QObject* owner = nullptr);
    static VoucherStyle Layout();
};

// The barcode column's voucher: tax-inclusive prices, its own total of the
// printed lines, the new balance always printed.
class TfrmRptFact2A4_CB : public TVoucherBase {
    Q_OBJECT
public:
    explicit TfrmRptFact2A4_CB(QObject* owner = nullptr);
    static VoucherStyle Layout();
};

class TfrmRptFact2A4_Ref : public TVoucherBase {
    Q_OBJECT
public:
    explicit TfrmRptFact2A4_Ref(QObject* owner = nullptr);
    static VoucherStyle Layout();
};
