#pragma once
// Registers the purchase orders ("&Bon de Commande", mnBC) and the pro-forma
// requests ("Demande de Proforma", mnDProf) with the main menu, and how one of
// their documents opens (FENT_C, FENT_DP).
#include <QtGlobal>

class QWidget;

void RegisterPurchaseOrdersMenu();
// The editors on one document (-1: the greatest number); true when something
// was written.
bool OpenPurchaseOrder(QWidget* parent, qint64 idFact);
bool OpenQuoteRequest(QWidget* parent, qint64 idFact);
