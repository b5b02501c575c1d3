#pragma once
// The purchase editor's menu items ("&Facture d'Achat", "Facture d'Avoir") and
// its document opener for FENT_H.
#include <QtGlobal>

class QWidget;

void RegisterPurchasesMenu();
// Opens the purchase `id` (not above 0: the window's own first document)
// modally under `parent` with the window's sign `avoir`; true when something
// was written.
bool OpenPurchase(QWidget* parent, qint64 id, int avoir);
