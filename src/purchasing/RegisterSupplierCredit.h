#pragma once
// The supplier financial credit note: its document opener (FENT_AF_FR) and,
// until its list takes the item over, the menu item "mnListAvoir_F_FR".
#include <QtGlobal>

class QWidget;

bool OpenSupplierCreditNote(QWidget* parent, qint64 id);
void RegisterSupplierCreditMenu();
