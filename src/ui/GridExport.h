#pragma once
// Export of what a grid shows into an .xlsx workbook.
#include <QString>

class QAbstractItemView;

// Writes the grid's shown columns, in the order shown, into an .xlsx file:
// titles on row 1, row 2 empty, the rows from row 3, every cell as text. With
// no file name the workbook goes into `tempDir` (the system's temporary folder
// when empty) under a dated name and is opened with the desktop's application.
// Returns the file written; on failure an empty text and *error holds the
// message for the window to show. A list whose reading failed is never written
// in part.
QString ExportGridToExcel(QAbstractItemView* grid, const QString& fileName = QString(),
                          const QString& tempDir = QString(), QString* error = nullptr);
