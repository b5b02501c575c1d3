#pragma once
// The purchase vouchers ("Bon d'achat") on A4 or Letter and on A5: the till
// voucher's design on a purchase document (FENT_H/FDET_H), with the supplier and
// the supplier's balances.
#include "printing/VoucherBase.h"

// The supplier's hand-over fields of both vouchers, on top of the voucher's own.
class TPurchaseVoucher : public TVoucherBase {
    Q_OBJECT
public:
    explicit TPurchaseVoucher(const VoucherStyle& style, QObject* owner = nullptr);
    qint64 IdFour() const { return IdClient; }
};

class TfrmRptFact2A4_HA : public TPurchaseVoucher {
    Q_OBJECT
public:
    explicit TfrmRptFact2A4_HA(QObject* owner = nullptr);
    static VoucherStyle Layout();
};

class TfrmRptFact2A5_HA : public TPurchaseVoucher {
    Q_OBJECT
public:
    explicit TfrmRptFact2A5_HA(QObject* owner = nullptr);
    static VoucherStyle Layout();
};
