/*
 * Defines the shared document values once and resets them together.
 */
#include "documents/DocValues.h"

Money DocAmountHT;
Money DocDiscount;
Money DocAmountTVA;
Money DocStampDuty;
Money DocOilTax;
Money DocRunningTotal;
QList<int> PickedDocIds;
QStringList ExportBasket;

void ResetDocValues() {
    DocAmountHT = DocDiscount = DocAmountTVA = DocStampDuty = DocOilTax = Money();
    DocRunningTotal = Money();
    PickedDocIds.clear();
    // Documents still waiting for export are dropped too.
    ExportBasket.clear();
}
