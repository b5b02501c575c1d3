#pragma once
// The numbers of a written .xlsx workbook in their shortest decimal form.
// libxlsxwriter writes every number with 16 significant digits, so that an
// amount of 65.10 is stored as "65.09999999999999": the same double for a
// spreadsheet, but not the amount a reader of the file sees in it. Every
// workbook writer passes its closed file here: each number of its sheets is
// rewritten as the shortest text that reads back as the very same double
// ("65.1"), so no value changes.
#include <QDate>
#include <QString>
#include <optional>

// False, with the reason in *why, when the file cannot be read or written
// again; the file is then left as it was.
bool ShortestWorkbookNumbers(const QString& fileName, QString* why = nullptr);

// The number format of an amount written into a workbook as the program
// prints it: grouped thousands and `decimals` decimals ("#,##0.00").
QByteArray WorkbookAmountFormat(int decimals);

// The format of a date cell ("dd/mm/yyyy", as the program prints dates).
QByteArray WorkbookDateFormat();
// A date as a workbook holds it: days from 30 December 1899.
double WorkbookDateSerial(const QDate& date);

// What every workbook writer puts in a cell for a text the program printed,
// so that every sheet holds the same kind of cell for the same text.
struct PrintedNumber {
    double value = 0;
    int decimals = 0; // as printed (at most four)
};
// An amount, a quantity or a count as the program prints it ("6 100.00",
// "-261.60", "20 000", "24", "12.345"). With `wholeNumbers` false an
// ungrouped integer ("000123", "2027") is none: where nothing says what a
// column holds, it may be a code or a year and stays a text. Leading zeros
// are always a code's. Anything else is none.
std::optional<PrintedNumber> ReadPrintedNumber(const QString& text, bool wholeNumbers);
// A date printed "dd/MM/yyyy"; an invalid date otherwise.
QDate ReadPrintedDate(const QString& text);
