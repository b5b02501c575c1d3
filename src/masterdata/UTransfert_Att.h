#pragma once
// The pending-transfer editor ("Transfert inter-dépôt - En attente"): the
// transfer editor on the pending tables (FENT_TR_ATT, FDET_TR_ATT), which move
// no stock, with the confirmation that turns the shown pending transfer into a
// transfer (TfrmTransfert::Confirm, the "Confirmer" button).
#include "masterdata/UTransfert.h"

class TfrmTransfert_Att : public TfrmTransfert {
    Q_OBJECT
public:
    explicit TfrmTransfert_Att(QWidget* parent = nullptr);
};
