#pragma once
// Registers the customer and supplier windows: their main-menu handlers
// (mnListClient, mnFournisseur) and the party pickers of the document filter.
void RegisterPartiesMenu();
