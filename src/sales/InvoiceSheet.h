#pragma once
// The shown invoice as a simple .xlsx sheet: letterhead, number, date, payment,
// customer, one row per line with the grid's shown columns, and the totals with
// the amount in words.
#include <QList>
#include <QString>
#include <QStringList>
#include "platform/Money.h"
#include "sales/SheetWriter.h"

class TFrmFact;

// A grid column: its title and width (the sheet's width is widthPx / 8).
using InvoiceSheetColumn = ShownColumn;

// The company identity, the document and customer blocks, the lines, the totals.
struct InvoiceSheet : SheetCompany, SheetTotals {
    // Document block, as the editor shows it.
    QString number; // the number field in use (the daily number with daily numbering)
    QString date, paymentMode, bank, reference, clientName;
    // Customer block: only when the customer code is a number.
    bool hasClient = false;
    QString clientWilaya, clientMF, clientAI, clientRC;
    // Lines: the grid's shown columns in the order shown, one text per column.
    QList<InvoiceSheetColumn> columns;
    QList<QStringList> rows;
};

// Writes the sheet into `fileName`. On failure returns false, *error holds a
// French message and no file is left.
bool WriteInvoiceSheet(const InvoiceSheet& sheet, const QString& fileName, QString* error = nullptr);

// The sheet of the invoice the editor shows, its totals computed again from its
// lines first (another window may have computed its own document since).
InvoiceSheet InvoiceSheetFromEditor(TFrmFact& editor);

// The export command: the sheet written into the temporary folder under a dated
// name and opened with the desktop's application. Returns the file written, or
// an empty text after showing why not.
QString ExportInvoiceSheet(TFrmFact& editor, const QString& tempDir = QString(), bool open = true);
