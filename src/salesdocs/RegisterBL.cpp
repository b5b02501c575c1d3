#include "salesdocs/RegisterBL.h"

#include "sales/DocOpeners.h"
#include "salesdocs/UBL.h"

void RegisterDeliveryNotesMenu() { RegisterDocOpener(QStringLiteral("FENT_L"), OpenDeliveryNote); }
