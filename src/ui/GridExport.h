#pragma once
// Export of what a grid shows into an .xlsx workbook.
#include <QString>

class QAbstractItemView;

// Opens a file the program wrote (a workbook, a sheet) with the desktop's
// application for it; where none opens it, the user is told where the file
// was written. False in that case.
bool OpenExportedFile(const QString& file);

// Writes the grid's shown columns, in the order shown, into an .xlsx file:
// titles on row 1, row 2 empty, the rows from row 3: numeric values as numbers
// (amounts with grouped thousands and the decimals the grid shows, as the
// listings' export writes them), every other cell as the text shown. With
// no file name the workbook goes into `tempDir` (the user's own temporary
// folder when empty) under a dated name and is opened (OpenExportedFile).
// Returns the file written; on failure an empty text and *error holds the
// message for the window to show (without `error`, the message is shown
// here): what failed in which folder, a full disk said as such. A list whose
// reading failed is never written in part, and an earlier file of that name
// stays as it was.
QString ExportGridToExcel(QAbstractItemView* grid, const QString& fileName = QString(),
                          const QString& tempDir = QString(), QString* error = nullptr);
