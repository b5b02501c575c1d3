#pragma once
// The pending-transfer list ("Listing des Transferts - En attente"): the
// transfer list on the pending tables; it always reads itself again after the
// editor closes.
#include "masterdata/UListTransfert.h"

class TfrmListTransfert_Att : public TfrmListTransfert {
    Q_OBJECT
public:
    explicit TfrmListTransfert_Att(QWidget* parent = nullptr);
};
