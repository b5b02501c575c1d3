#pragma once
// Registers the main-menu handlers of the customer-side document lists
// ("Bon de Livraison", "Facture Proforma", "Bon de commande client", "Avoir
// Financier") and the customer order editor's document opener.
class QWidget;
#include <QtGlobal>

void RegisterSalesDocListsMenu();
// Opens the customer order editor on an order (not above 0: the greatest
// number); returns whether the editor wrote anything.
bool OpenCustomerOrder(QWidget* parent, qint64 idFact);
