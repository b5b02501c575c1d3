#pragma once
// One worksheet of an Excel 97-2003 workbook (.xls), read whole with freexl.
// The first row is the header; every cell comes as text: text cells as
// written, number cells as their shortest decimal text (so that an amount
// reaches Money through its digits, never through a double), dates as
// "yyyy-MM-dd", empty cells as an empty text.
#include <QString>
#include <QStringList>
#include <vector>

struct XlsSheet {
    QStringList header; // the first row, each name trimmed
    std::vector<QStringList> rows; // the rows below it, as wide as the header

    int column(const QString& name) const; // case-insensitive, -1 when absent
};

// Reads the sheet named `sheetName` (case-insensitive) of the workbook at
// `path`. False with *error set (French) when the file or the sheet cannot be read.
bool ReadXlsSheet(const QString& path, const QString& sheetName, XlsSheet& sheet, QString* error);
