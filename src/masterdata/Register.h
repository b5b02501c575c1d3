#pragma once
// Registers the main-menu handlers of the articles, the reference tables, the
// wilayas and the stock moves.
void RegisterMasterdataMenu();
