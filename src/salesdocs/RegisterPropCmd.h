#pragma once
// The order proposal: the main window's "Proposition de commande" and the
// opener of a proposal by its id.
void RegisterPropCmdMenu();
