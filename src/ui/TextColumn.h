#pragma once
// The program's grids give their free width to their text column (the
// designation, the name, else the barcode): see TDBGrid. A layout stores that
// column's own width, not the room it was given.
class QTableView;

// The width a layout keeps for the column: the width the layout or the user
// gave it when it is the widened text column, else its width on screen.
int GridColumnStoredWidth(const QTableView* grid, int column);
