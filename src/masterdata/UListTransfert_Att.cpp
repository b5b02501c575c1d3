/*
 * Opens the transfer list on the pending kind of transfer.
 */
#include "masterdata/UListTransfert_Att.h"

#include "masterdata/UTransfert.h"

TfrmListTransfert_Att::TfrmListTransfert_Att(QWidget* parent) : TfrmListTransfert(TransferKindOf(true), parent) {}
