#pragma once
// Registers the customer and supplier windows: their main-menu handlers
// (mnListClient, mnFournisseur, mnPxVente_Client, mnPxVente_Client_G, mnQuota_Clt) and the party pickers of the document filter.
void RegisterPartiesMenu();
