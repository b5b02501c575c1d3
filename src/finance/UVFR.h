#pragma once
// The supplier payments window: the payments window of UVCR.h on FVFR, without
// cheque details nor deposit slip.
#include "finance/UVCR.h"

class TfrmVFR : public TPaymentWindow {
    Q_OBJECT
public:
    explicit TfrmVFR(QWidget* parent = nullptr);
    qint64& IdFour = IdParty;
    qint64& IdVfr = IdPayment;
};
