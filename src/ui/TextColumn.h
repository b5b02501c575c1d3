#pragma once
// The program's grids give their free width to their text column (the
// designation, the name, else the barcode): see TDBGrid. A layout stores that
// column's own width, not the room it was given.
class QTableView;

// The width a layout keeps for the column: the width the layout or the user
// gave it when it is the widened text column, else its width on screen.
int GridColumnStoredWidth(const QTableView* grid, int column);

// Gives a plain QTableView the same behaviour as TDBGrid's (the counter's
// grid, which is not a TDBGrid). The grid owns what this installs.
void FillTextColumn(QTableView* grid);
