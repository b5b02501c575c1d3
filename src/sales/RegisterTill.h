#pragma once
// The till menu's windows: "Listing des Tickets", "Récap. Caisse", "Saisie des
// Nets Réels" and "Raccourcis".
void RegisterTillMenu();
