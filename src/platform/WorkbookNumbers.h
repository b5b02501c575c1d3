#pragma once
// The numbers of a written .xlsx workbook in their shortest decimal form.
// libxlsxwriter writes every number with 16 significant digits, so that an
// amount of 65.10 is stored as "65.09999999999999": the same double for a
// spreadsheet, but not the amount a reader of the file sees in it. Every
// workbook writer passes its closed file here: each number of its sheets is
// rewritten as the shortest text that reads back as the very same double
// ("65.1"), so no value changes.
#include <QString>

// False, with the reason in *why, when the file cannot be read or written
// again; the file is then left as it was.
bool ShortestWorkbookNumbers(const QString& fileName, QString* why = nullptr);

// The number format of an amount written into a workbook as the program
// prints it: grouped thousands and `decimals` decimals ("#,##0.00").
QByteArray WorkbookAmountFormat(int decimals);
