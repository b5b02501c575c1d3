/*
 * Runs the inherited transfer editor on the pending kind's tables.
 */
#include "masterdata/UTransfert_Att.h"

TfrmTransfert_Att::TfrmTransfert_Att(QWidget* parent) : TfrmTransfert(TransferKindOf(true), parent) {}
