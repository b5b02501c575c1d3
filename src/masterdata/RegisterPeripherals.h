#pragma once
// The main-menu items of the article peripherals: the serial-number lookup,
// the quantity-bracket prices and the promotions.
void RegisterPeripheralsMenu();
