#pragma once
// Registers the main-menu handlers of the inter-depot transfers (confirmed and
// pending), the packaging types, the packaging opening balances and the
// packaging notes of both sides.
void RegisterStockDocsMenu();
