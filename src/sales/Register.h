#pragma once
// Registers the main-menu handlers of the sales invoices: "&Facture de Vente"
// (invoices) and "Facture d'Avoir" (credit notes).
class QWidget;
#include <QtGlobal>

void RegisterSalesMenu();
// Opens the sales invoice editor on a document (-1: the greatest number) with
// the sign of its kind; returns whether the editor wrote anything.
bool OpenSalesInvoice(QWidget* parent, qint64 idFact, int avoir);
