#pragma once
// The program's data grid: a QTableView over a UQueryModel. Each column knows
// the field it shows and its title; the per-user column layouts (T_GRID), the
// column chooser, the appearance dialog and the Excel export work on it.
//
// The helpers below work on any QTableView whose model is a UQueryModel (or a
// proxy over one that keeps its columns), so a window may use a plain view.
#include <QColor>
#include <QFont>
#include <QString>
#include <QStringList>
#include <QTableView>
#include <optional>
#include <vector>
#include "platform/Colors.h"

class UQueryModel;
namespace fb {
class Connection;
}

class TDBGrid : public QTableView {
    Q_OBJECT
public:
    explicit TDBGrid(QWidget* parent = nullptr);

    void setModel(QAbstractItemModel* model) override;
    UQueryModel* queryModel() const;

    int columnOfField(const QString& name) const; // logical column, -1
    QString columnFieldName(int column) const;
    QString columnTitle(int column) const;
    void setColumnTitle(int column, const QString& title);
    // Field names of the shown columns, in display order.
    QStringList visibleFieldNames() const;

    int currentRowIndex() const; // -1 without a current row
    void setCurrentRowIndex(int row);
    QVariant fieldValue(const QString& name) const; // of the current row
    // Runs the query again, keeping the current row where it still exists (by the
    // model's key field, else by row number). Returns the new current row.
    int refresh();
    // Reads the rows of the query not read yet, so that the list's last row is
    // there (Ctrl+End does it before it moves). A reading longer than
    // `readProgressAfterMs` shows its progress, and Escape or its button stops
    // it with the rows read so far kept. False when stopped or failed.
    bool readToEnd();
    int readProgressAfterMs = 1000;

protected:
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;

private:
    void onFetchFailed(const QString& message);
};

// ---------- helpers on any grid ----------
UQueryModel* GridQueryModel(const QAbstractItemView* view);
int GridColumnCount(const QTableView* grid);
int GridColumnOfField(const QTableView* grid, const QString& name); // logical, -1
QString GridFieldName(const QTableView* grid, int column);
QString GridColumnTitle(const QTableView* grid, int column);
void SetGridColumnTitle(QTableView* grid, int column, const QString& title);
Qt::Alignment GridColumnAlignment(const QTableView* grid, int column);
void SetGridColumnAlignment(QTableView* grid, int column, Qt::Alignment a);
// The column's own font (the grid's until set) and background colour (the grid's
// base colour until set).
QFont GridColumnFont(const QTableView* grid, int column);
void SetGridColumnFont(QTableView* grid, int column, const QFont& font);
QColor GridColumnColor(const QTableView* grid, int column);
void SetGridColumnColor(QTableView* grid, int column, const QColor& color);
// Logical columns in display order.
std::vector<int> GridColumnsInDisplayOrder(const QTableView* grid);
// The width that shows the column's title whole: the text at the header's
// font, the header's margins and, on the sorted column, the sort mark.
int GridTitleWidth(const QTableView* grid, int column);
// The width that shows `sample` whole in a cell of the column (its text
// margins and the grid line).
int GridCellWidth(const QTableView* grid, int column, const QString& sample);
// A column narrower than its title is widened to it.
void WidenColumnToTitle(QTableView* grid, int column);

// ---------- Windows colour values ($00BBGGRR) as stored in T_GRID ----------
// A column's colour: none for a system colour (the grid's own then applies).
std::optional<QColor> ColumnColorOfWin(int value);

// ---------- one stored column of a layout (a T_GRID row) ----------
struct GridLayoutRow {
    int num = 0;
    QString fieldName;
    QString title;
    int align = 0; // 0 left, 1 centre, 2 right
    int width = 40;
    int color = wincolor::clWindow;
    int fontCharset = 1;
    int fontColor = wincolor::clWindowText;
    QString fontName;
    int fontSize = 8;
    QString fontStyle = QStringLiteral("0000"); // bold, italic, underline, strike-out
};

// The grid's name in T_GRID: its objectName upper-cased (empty: the grid keeps
// no layout).
QString GridLayoutName(const QWidget* grid);
// A column described as a layout row (its own title, width, alignment, colour
// and font).
GridLayoutRow GridColumnLayout(const QTableView* grid, int column);
// The grid itself: its colour and font as a layout row's colour and font values.
void FillGridAppearance(const QTableView* grid, GridLayoutRow& row);
// Applies a row's title, font, width, colour and alignment to a column (not its
// position nor its visibility).
void ApplyGridColumnLayout(QTableView* grid, int column, const GridLayoutRow& row);
int AlignCodeOf(Qt::Alignment a);
Qt::Alignment AlignmentOfCode(int code);
QString FontStyleOf(const QFont& f);

// T_GRID reading and writing on a connection (no commit).
std::vector<GridLayoutRow> ReadGridLayout(fb::Connection& conn, const QString& userName, const QString& gridName);
void ReplaceGridLayout(fb::Connection& conn, const QString& userName, const QString& gridName,
                       const std::vector<GridLayoutRow>& rows);
