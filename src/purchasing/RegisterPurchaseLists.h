#pragma once
// The main window's purchase-side list items: mnListHA, mnBC, mnDProf and
// mnListAvoir_F_FR. Registered before the purchase editors, which then leave
// these items to the lists.
void RegisterPurchaseListsMenu();
