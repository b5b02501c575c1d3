#pragma once
// The .xlsx sheets the editors export (libxlsxwriter): cells are first placed in
// a map, each with the union of the styles of the ranges it falls in, then the
// map is written in one pass. Also the grid's shown columns and texts, and the
// file name and opening of a new exported sheet.
#include <QList>
#include <QString>
#include <QStringList>
#include <map>
#include <tuple>
#include "platform/Money.h"

class QTableView;

struct SheetStyle {
    bool bold = false, italic = false;
    int size = 0; // 0: the default
    int align = 0; // 0 none, 1 left, 2 right
    bool bottom = false; // vertical alignment
    bool bTop = false, bLeft = false, bRight = false, bBottom = false; // thick borders
    auto key() const { return std::tuple(bold, italic, size, align, bottom, bTop, bLeft, bRight, bBottom); }
    bool operator<(const SheetStyle& o) const { return key() < o.key(); }
    bool plain() const { return key() == SheetStyle().key(); }
};

struct SheetCell {
    enum Kind { Blank, Text, Number } kind = Blank;
    QString text;
    double number = 0;
    SheetStyle style;
};

class SheetCells {
public:
    SheetCell& at(int row, int col) { return m_cells[{row, col}]; } // rows from 1, columns from 0 (A)
    void text(int row, int col, const QString& t) {
        SheetCell& c = at(row, col);
        c.kind = SheetCell::Text;
        c.text = t;
    }
    void number(int row, int col, Money m) {
        SheetCell& c = at(row, col);
        c.kind = SheetCell::Number;
        c.number = m.toDouble();
    }
    template <class F>
    void range(int r1, int c1, int r2, int c2, F apply) {
        for (int r = r1; r <= r2; ++r)
            for (int c = c1; c <= c2; ++c) apply(at(r, c).style);
    }
    const std::map<std::pair<int, int>, SheetCell>& cells() const { return m_cells; }
    std::map<int, double> widths; // column (from 0) -> width in characters

private:
    std::map<std::pair<int, int>, SheetCell> m_cells;
};

// Writes the cells into `fileName`. On failure returns false with the library's
// reason in *why, and leaves no file.
bool WriteSheetCells(const SheetCells& cells, const QString& fileName, QString* why);

struct ShownColumn {
    QString title;
    int widthPx = 64;
};
// The view's shown columns in the order shown, and each row's display texts in them.
void ReadShownGrid(QTableView* grid, QList<ShownColumn>& columns, QList<QStringList>& rows);

// A new dated file name "<prefix>_yyyyMMdd_hhmmss_zzz.xlsx" in `dir` (created).
QString NewSheetFileName(const QString& dir, const QString& prefix);
// Opens the written sheet with the desktop's application.
void OpenSheetFile(const QString& fileName);
