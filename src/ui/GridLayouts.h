#pragma once
// Per-user column layouts of the program's grids, kept in T_GRID: which columns
// a grid shows, in which order, with their titles, widths, alignments, colours
// and fonts. A grid is known in T_GRID by its objectName (GridLayoutName).
//
// Reading throws fb::Error like any query; writing reports a failure to the
// caller (false and the engine's message). A write that meets the same user's
// layout being written on another workstation is tried once more, then left:
// the other workstation's layout stands, the log says so, and the write
// answers true.
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

class QTableView;
struct GridLayoutRow;
namespace fb {
class Connection;
}

// The fields a grid's layout shows, in order, with their titles: what a layout
// last applied to a grid, and what the column chooser returns.
struct GridFieldList {
    QStringList names;
    QStringList titles;
    bool isEmpty() const { return names.isEmpty(); }
};

// Where the layouts are kept and for whom: the dossier's connection and the
// user's name (stored upper-cased). A write is one all-or-nothing step:
// `writeStep` when given (the caller's writing step: it runs the step, commits,
// rolls back on failure and answers whether it committed), else the connection
// is committed here and rolled back on failure. When writeStep answers false it
// has reported the failure itself.
struct GridLayoutStore {
    fb::Connection* conn = nullptr;
    QString userName;
    std::function<bool(const std::function<void()>&)> writeStep;
};

// True when the user has a stored layout for the grid.
bool GridLayoutExists(const GridLayoutStore& store, const QTableView* grid);

// Applies the user's layout to the grid: the stored columns shown at their
// places with their titles and looks, the others hidden. A grid whose query was
// not opened yet is described first, so the layout holds through the first
// open. Returns the fields shown (empty: no layout, the grid keeps its own
// columns).
GridFieldList LoadGridLayout(const GridLayoutStore& store, QTableView* grid);

// Stores what the grid shows now (its shown columns in display order). A grid
// without columns (its query never opened, or failed to) or with every column
// hidden leaves the stored layout as it is. False with *error set when the
// write failed.
bool SaveGridLayout(const GridLayoutStore& store, QTableView* grid, QString* error = nullptr);

// Stores a chosen list of fields as the grid's layout: each with its title and,
// when the grid has the field, the column's own width, alignment and font; a
// field the grid no longer has keeps a default look. An empty list writes
// nothing. False with *error set when the write failed.
bool SaveChosenColumns(const GridLayoutStore& store, QTableView* grid, const GridFieldList& fields,
                       QString* error = nullptr);

// Replaces the user's layout of the grid named `gridName` with `rows`, as one
// step. False when the write failed: *error holds the message, or is empty when
// the store's writeStep reported its failed commit itself.
bool StoreGridLayoutRows(const GridLayoutStore& store, const QString& gridName, const std::vector<GridLayoutRow>& rows,
                         QString* error = nullptr);

// "Restaurer la grille": every column shown again, 100 pixels wide.
void ResetGridColumns(QTableView* grid);

// The fields the grid shows now, in display order, with their titles.
GridFieldList ShownGridFields(const QTableView* grid);
