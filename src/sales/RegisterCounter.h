#pragma once
// The counter sale ("Vente au comptoir"): its main-menu item, its opener for
// the sales invoice list (a sale of the counter customer) and the invoice
// editor's F12.
#include <QtGlobal>
class QWidget;

void RegisterCounterMenu();
// Opens the counter sale modally on `idFact` (not above 0: the last counter
// sale); returns whether it wrote anything.
bool OpenCounterSale(QWidget* parent, qint64 idFact = -1);
// The invoice editor's F12: the counter sale, when this installation offers it
// (no separate till program) and the user may open its menu item.
void OpenCounterSaleFromInvoice(QWidget* parent);
