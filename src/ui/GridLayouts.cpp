// The grids' column layouts per user and per grid, in T_GRID.
#include "ui/GridLayouts.h"

#include <QDebug>
#include <QHeaderView>
#include <QTableView>
#include <QThread>
#include <algorithm>
#include <exception>

#include "fb/Connection.h"
#include "fb/Error.h"
#include "fb/Query.h"
#include "ui/UDBGrid.h"
#include "ui/UQueryModel.h"

namespace {

// A chosen list holds at most this many columns (NUM 0 to 127).
constexpr int kMaxChosenColumns = 128;

QString messageOf(const std::exception& e) {
    if (auto* fe = dynamic_cast<const fb::Error*>(&e)) return fe->message();
    return QString::fromUtf8(e.what());
}

// The write met another workstation's write of the same rows (an update
// conflict, a lock, a deadlock).
bool isConflict(const std::exception& e) {
    auto* fe = dynamic_cast<const fb::Error*>(&e);
    return fe && fe->message().startsWith(QLatin1String("Enregistrement en cours de modification sur un autre poste."));
}

// Pause before the write is tried again, so that the other workstation's
// transaction can end.
constexpr int kConflictPauseMs = 150;

// Runs a write as one step (see GridLayoutStore). A step that met another
// workstation's write of the same layout (the same user on two workstations)
// has been rolled back: it is run once more, after a short pause, before the
// failure is reported.
bool runWrite(const GridLayoutStore& store, const std::function<void()>& step, QString* error) {
    if (error) error->clear();
    if (!store.conn) {
        if (error) *error = QStringLiteral("Aucune base de données ouverte.");
        return false;
    }
    for (int attempt = 0;; ++attempt) {
        try {
            // The caller's step reports its own failed commit.
            if (store.writeStep) return store.writeStep(step);
            step();
            store.conn->Commit();
            return true;
        } catch (const std::exception& e) {
            if (!store.writeStep) {
                try {
                    if (store.conn->IsOpen() && store.conn->InTransaction()) store.conn->Rollback();
                } catch (const std::exception&) {}
            }
            // Only a step that was rolled back as a whole may run again (not
            // one nested in a caller's step that is still open).
            if (attempt == 0 && isConflict(e) && store.conn->IsOpen() && !store.conn->InTransaction()) {
                QThread::msleep(kConflictPauseMs);
                continue;
            }
            // Still meeting the other workstation's write of the same user's
            // layout: that layout stands (it is the user's too); the log says so.
            if (isConflict(e) && !store.conn->InTransaction()) {
                qWarning().noquote() << "Disposition de grille non enregistrée (celle d'un autre poste est gardée) :"
                                     << messageOf(e);
                return true;
            }
            if (error) *error = messageOf(e);
            return false;
        }
    }
}

// Puts the listed logical columns at their wanted display positions; the other
// columns keep their relative order in the remaining places. Wanted positions
// that collide or lie beyond the last column take the next free place.
void placeColumns(QTableView* grid, const std::vector<std::pair<int, int>>& wanted /* (num, logical) */) {
    QHeaderView* h = grid->horizontalHeader();
    const int n = GridColumnCount(grid);
    std::vector<int> order(size_t(n), -1);
    std::vector<bool> placed(size_t(n), false);
    std::vector<int> late; // columns whose place was taken or out of range
    for (const auto& [num, logical] : wanted) {
        if (logical < 0 || logical >= n || placed[size_t(logical)]) continue;
        placed[size_t(logical)] = true;
        if (num >= 0 && num < n && order[size_t(num)] < 0)
            order[size_t(num)] = logical;
        else
            late.push_back(logical);
    }
    auto fill = [&](int logical) {
        for (int p = 0; p < n; ++p)
            if (order[size_t(p)] < 0) {
                order[size_t(p)] = logical;
                return;
            }
    };
    for (int logical : late) fill(logical);
    for (int logical : GridColumnsInDisplayOrder(grid))
        if (!placed[size_t(logical)]) fill(logical);
    // Position by position: what is already in place is never moved again.
    for (int p = 0; p < n; ++p) {
        const int from = h->visualIndex(order[size_t(p)]);
        if (from != p) h->moveSection(from, p);
    }
}

} // namespace

bool GridLayoutExists(const GridLayoutStore& store, const QTableView* grid) {
    const QString gridName = GridLayoutName(grid);
    if (gridName.isEmpty() || !store.conn) return false;
    fb::Query q(
        *store.conn,
        QStringLiteral("SELECT GRID_NAME FROM T_GRID WHERE USER_NAME = :USER_NAME AND GRID_NAME = :GRID_NAME ROWS 1"));
    q.ParamByName(QStringLiteral("USER_NAME")).AsString(store.userName.toUpper());
    q.ParamByName(QStringLiteral("GRID_NAME")).AsString(gridName);
    q.Open();
    return !q.Eof();
}

GridFieldList LoadGridLayout(const GridLayoutStore& store, QTableView* grid) {
    GridFieldList shown;
    const QString gridName = GridLayoutName(grid);
    if (gridName.isEmpty() || !store.conn) return shown;
    const std::vector<GridLayoutRow> rows = ReadGridLayout(*store.conn, store.userName, gridName);
    if (rows.empty()) return shown;

    // A grid whose query was not opened yet has no columns: the query describes
    // them (prepared, not run) so that the layout applies before the first open.
    if (GridColumnCount(grid) == 0) {
        if (UQueryModel* qm = GridQueryModel(grid)) {
            try {
                qm->describe();
            } catch (const fb::Error&) {
                // The query itself is faulty: its open reports it.
            }
        }
    }
    const int n = GridColumnCount(grid);
    if (n == 0) return shown;
    for (int c = 0; c < n; ++c) grid->setColumnHidden(c, true);

    std::vector<std::pair<int, int>> wanted;
    for (const GridLayoutRow& row : rows) {
        int column = GridColumnOfField(grid, row.fieldName);
        // A layout of another program edition may name the field with its table
        // ("FDET.QTE"): the part after the first "." is the field.
        const int dot = row.fieldName.indexOf(QLatin1Char('.'));
        if (column < 0 && dot >= 0) column = GridColumnOfField(grid, row.fieldName.mid(dot + 1));
        if (column < 0) continue; // the grid no longer has that field
        // A field stored twice (a layout written by two workstations at the
        // same moment) shows once, at its first place.
        if (!grid->isColumnHidden(column)) continue;
        grid->setColumnHidden(column, false);
        // The field the column shows (a table-qualified name is known by it alone).
        shown.names << GridFieldName(grid, column).toUpper();
        shown.titles << row.title;
        ApplyGridColumnLayout(grid, column, row);
        wanted.emplace_back(row.num, column);
    }
    placeColumns(grid, wanted);
    return shown;
}

bool SaveGridLayout(const GridLayoutStore& store, QTableView* grid, QString* error) {
    if (error) error->clear();
    const QString gridName = GridLayoutName(grid);
    // A grid without columns (its query never opened, or failed to) has no layout
    // to give: the stored one stays.
    if (gridName.isEmpty() || GridColumnCount(grid) == 0) return true;
    std::vector<GridLayoutRow> rows;
    const std::vector<int> order = GridColumnsInDisplayOrder(grid);
    for (int pos = 0; pos < int(order.size()); ++pos) {
        const int column = order[size_t(pos)];
        if (grid->isColumnHidden(column)) continue;
        GridLayoutRow row = GridColumnLayout(grid, column);
        row.num = pos; // position among all columns, hidden ones included
        rows.push_back(row);
    }
    if (rows.empty()) return true; // every column hidden: nothing a later load could show
    return StoreGridLayoutRows(store, gridName, rows, error);
}

bool SaveChosenColumns(const GridLayoutStore& store, QTableView* grid, const GridFieldList& fields, QString* error) {
    if (error) error->clear();
    const QString gridName = GridLayoutName(grid);
    if (fields.isEmpty() || gridName.isEmpty() || GridColumnCount(grid) == 0) return true;
    GridLayoutRow base;
    FillGridAppearance(grid, base);
    std::vector<GridLayoutRow> rows;
    for (int i = 0; i < fields.names.size() && i < kMaxChosenColumns; ++i) {
        GridLayoutRow row = base;
        row.num = i;
        row.fieldName = fields.names[i].toUpper();
        row.title = i < fields.titles.size() ? fields.titles[i] : fields.names[i];
        const int column = GridColumnOfField(grid, fields.names[i]);
        if (column >= 0) {
            const GridLayoutRow own = GridColumnLayout(grid, column);
            row.align = own.align;
            row.width = own.width;
            row.fontStyle = own.fontStyle;
        } else {
            row.align = 0;
            row.width = 40;
            row.fontStyle = QStringLiteral("0000");
        }
        rows.push_back(row);
    }
    // The old layout goes only together with the new one being written.
    return StoreGridLayoutRows(store, gridName, rows, error);
}

bool StoreGridLayoutRows(const GridLayoutStore& store, const QString& gridName, const std::vector<GridLayoutRow>& rows,
                         QString* error) {
    return runWrite(
        store, [&] { ReplaceGridLayout(*store.conn, store.userName, gridName, rows); }, error);
}

void ResetGridColumns(QTableView* grid) {
    const int n = GridColumnCount(grid);
    for (int c = 0; c < n; ++c) {
        grid->setColumnHidden(c, false);
        grid->setColumnWidth(c, 100);
    }
}

GridFieldList ShownGridFields(const QTableView* grid) {
    GridFieldList shown;
    if (!grid) return shown;
    for (int column : GridColumnsInDisplayOrder(grid)) {
        if (grid->isColumnHidden(column)) continue;
        shown.names << GridFieldName(grid, column);
        shown.titles << GridColumnTitle(grid, column);
    }
    return shown;
}
