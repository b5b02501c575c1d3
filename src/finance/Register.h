#pragma once
// Registers the payments windows: the main-menu handlers of the payment lists,
// the openers of a payment by its id ("FVCR", "FVFR") and of a party's
// payments list for the editors and lists below.
void RegisterFinanceMenu();
