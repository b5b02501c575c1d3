#pragma once
// Registers what the delivery notes offer the rest of the program: the editor
// that opens a note of FENT_L for lists, pickers and the other editors. The
// main menu's "Bon de Livraison" opens the delivery-note list, which comes
// later: until then nobody registers it and the item stays greyed.
void RegisterDeliveryNotesMenu();
