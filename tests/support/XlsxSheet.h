#pragma once
// An .xlsx file read back from its XML (libzip): the first sheet's cells with
// their texts (shared strings resolved, texts written in their cells, numbers
// as written), each cell's font, horizontal alignment and borders, and the
// columns' widths.
#include <QString>
#include <map>

struct CellStyle {
    bool bold = false, italic = false;
    double size = 11;
    QString align; // horizontal alignment, empty for the default
    QString top, left, right, bottom; // border styles
    bool number = false; // the cell holds a number (not a text)
    QString numFmt; // its number format's code ("#,##0.00", "@"), empty for General
};

// What the sheet holds: cell texts (numbers as written) and their styles,
// column widths by column number (from 1).
struct SheetRead {
    std::map<QString, QString> cells;
    std::map<QString, CellStyle> styles;
    std::map<int, double> widths;
    QString at(const QString& ref) const {
        auto it = cells.find(ref);
        return it == cells.end() ? QString() : it->second;
    }
};

SheetRead ReadSheet(const QString& file);
