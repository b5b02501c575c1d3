/*
 * Makes OpenDeliveryNote the opener for documents kept in FENT_L.
 */
#include "salesdocs/RegisterBL.h"

#include "documents/DocOpeners.h"
#include "salesdocs/UBL.h"

void RegisterDeliveryNotesMenu() { RegisterDocOpener(QStringLiteral("FENT_L"), OpenDeliveryNote); }
