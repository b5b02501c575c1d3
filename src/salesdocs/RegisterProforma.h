#pragma once
// The pro-forma and the customer financial credit note: their document openers
// (FENT_P, FENT_AF) and, until their lists take the menu items over, the menu
// items "mnListProf" and "mnListAvoir_F" open the editors on the latest
// document.
#include <QtGlobal>

class QWidget;

bool OpenProforma(QWidget* parent, qint64 id);
bool OpenCustomerCreditNote(QWidget* parent, qint64 id);
void RegisterProformaMenu();
