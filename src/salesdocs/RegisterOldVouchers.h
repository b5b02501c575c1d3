#pragma once
// The older credit vouchers' menu item ("Bon d'Avoir").
void RegisterOldVouchersMenu();
