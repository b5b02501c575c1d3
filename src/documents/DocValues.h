#pragma once
// The process-wide values of the document being edited. The editors are modal,
// so one document works on them at a time: the editor keeps its own totals and
// publishes them here only for the readers that need them (the stamp-duty
// formula, the line dialogs, the pickers).
#include <QList>
#include <QStringList>
#include "platform/Money.h"

// The totals of the shown document (header columns MTHT, MTREMISE, MTTVA, MTTMB,
// MT_TH), as the editor last computed them.
extern Money DocAmountHT;
extern Money DocDiscount;
extern Money DocAmountTVA;
extern Money DocStampDuty;
extern Money DocOilTax;

// The running total of the document being edited: the sales invoice editor sets
// it to its total to pay before it opens a line dialog; the credit-ceiling
// checks of the line dialogs grow it by each accepted change.
extern Money DocRunningTotal;

// The ids (ID_FACT) chosen in a document picker, in the grid's order: the caller
// empties the list before it opens the picker, the picker fills it on OK.
extern QList<int> PickedDocIds;

// The ids (ID_FACT, as decimal text, no duplicates) of the documents waiting
// for the exchange-file export.
extern QStringList ExportBasket;

// Back to the state of a fresh program (tests and the editors' creation).
void ResetDocValues();
