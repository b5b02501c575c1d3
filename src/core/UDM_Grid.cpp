// The data module's grid column layouts: per user and per grid, in T_GRID.
#include "core/UDM.h"

#include <QHeaderView>
#include <QTableView>
#include <algorithm>

#include "ui/UDBGrid.h"
#include "ui/UQueryModel.h"
#include "core/WorkingContext.h"
#include "fb/Error.h"
#include "fb/Query.h"

namespace {

// A chosen list holds at most this many columns (NUM 0 to 127).
constexpr int kMaxChosenColumns = 128;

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

bool TDM::GridLayoutExists(const QString& userName, QTableView* grid) {
    const QString gridName = GridLayoutName(grid);
    if (gridName.isEmpty()) return false;
    fb::Query q(
        NARDEX,
        QStringLiteral("SELECT GRID_NAME FROM T_GRID WHERE USER_NAME = :USER_NAME AND GRID_NAME = :GRID_NAME ROWS 1"));
    q.ParamByName(QStringLiteral("USER_NAME")).AsString(userName.toUpper());
    q.ParamByName(QStringLiteral("GRID_NAME")).AsString(gridName);
    q.Open();
    return !q.Eof();
}

void TDM::LoadGridLayout(const QString& userName, QTableView* grid) {
    WC().GridFieldNames.clear();
    WC().GridFieldTitles.clear();
    const QString gridName = GridLayoutName(grid);
    if (gridName.isEmpty()) return;
    const std::vector<GridLayoutRow> rows = ReadGridLayout(NARDEX, userName, gridName);
    if (rows.empty()) return;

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
    if (n == 0) return;
    for (int c = 0; c < n; ++c) grid->setColumnHidden(c, true);

    std::vector<std::pair<int, int>> wanted;
    for (const GridLayoutRow& row : rows) {
        int column = GridColumnOfField(grid, row.fieldName);
        // A layout of another program edition may name the field with its table
        // ("FDET.QTE"): the part after the first "." is the field.
        const int dot = row.fieldName.indexOf(QLatin1Char('.'));
        if (column < 0 && dot >= 0) column = GridColumnOfField(grid, row.fieldName.mid(dot + 1));
        if (column < 0) continue; // the grid no longer has that field
        grid->setColumnHidden(column, false);
        // The field the column shows (a table-qualified name is known by it alone).
        WC().GridFieldNames << GridFieldName(grid, column).toUpper();
        WC().GridFieldTitles << row.title;
        ApplyGridColumnLayout(grid, column, row);
        wanted.emplace_back(row.num, column);
    }
    placeColumns(grid, wanted);
}

void TDM::SaveGridLayout(const QString& userName, QTableView* grid) {
    const QString gridName = GridLayoutName(grid);
    // A grid without columns (its query never opened, or failed to) has no layout
    // to give: the stored one stays.
    if (gridName.isEmpty() || GridColumnCount(grid) == 0) return;
    std::vector<GridLayoutRow> rows;
    const std::vector<int> order = GridColumnsInDisplayOrder(grid);
    for (int pos = 0; pos < int(order.size()); ++pos) {
        const int column = order[size_t(pos)];
        if (grid->isColumnHidden(column)) continue;
        GridLayoutRow row = GridColumnLayout(grid, column);
        row.num = pos; // position among all columns, hidden ones included
        rows.push_back(row);
    }
    if (rows.empty()) return; // every column hidden: nothing a later load could show
    WriteStep([&] { ReplaceGridLayout(NARDEX, userName, gridName, rows); });
}

void TDM::SaveChosenColumns(const QString& userName, QTableView* grid) {
    const QStringList& names = WC().GridFieldNames;
    const QStringList& titles = WC().GridFieldTitles;
    const QString gridName = GridLayoutName(grid);
    if (names.isEmpty() || gridName.isEmpty() || GridColumnCount(grid) == 0) return;
    GridLayoutRow base;
    FillGridAppearance(grid, base);
    std::vector<GridLayoutRow> rows;
    for (int i = 0; i < names.size() && i < kMaxChosenColumns; ++i) {
        GridLayoutRow row = base;
        row.num = i;
        row.fieldName = names[i].toUpper();
        row.title = i < titles.size() ? titles[i] : names[i];
        const int column = GridColumnOfField(grid, names[i]);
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
    WriteStep([&] { ReplaceGridLayout(NARDEX, userName, gridName, rows); });
}

void TDM::ResetGridColumns(QTableView* grid) {
    const int n = GridColumnCount(grid);
    for (int c = 0; c < n; ++c) {
        grid->setColumnHidden(c, false);
        grid->setColumnWidth(c, 100);
    }
}
