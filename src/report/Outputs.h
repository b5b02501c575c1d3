#pragma once
// Outputs of the page model: PDF, printer and .xlsx. Each takes the pages of a
// generation; the printer output of a report regenerates it first.
#include <QString>
#include "report/PageModel.h"

class QPrinter;

namespace report {

class Report;
class PageStore;

// Writes every page to a PDF file (QPdfWriter); false when the file cannot be written.
bool WritePdf(const ReportPages& pages, const QString& fileName);
// The same from a store: one page in memory at a time.
bool WritePdf(const PageStore& pages, const QString& fileName);
// Generates the report (every hook runs again) and writes its pages as they
// are laid out, each painted once finished (Report::generateTo with a sink).
bool WritePdf(Report& report, const QString& fileName);

// Paints pages fromPage..toPage (1-based, 0 = first/last) on the printer, each
// range copies times (collated). A printer that makes its own copies gets the
// count instead. False when the printer cannot start.
bool PrintPages(const ReportPages& pages, QPrinter& printer, int fromPage = 0, int toPage = 0, int copies = 1);
bool PrintPages(const PageStore& pages, QPrinter& printer, int fromPage = 0, int toPage = 0, int copies = 1);

// Printer of that name; empty or "-1" is the system's default printer.
void SelectPrinter(QPrinter& printer, const QString& printerName);

// Regenerates the report (every hook runs again) and prints the range.
bool PrintReport(Report& report, QPrinter& printer, int fromPage = 0, int toPage = 0, int copies = 1);

// Writes the texts to one worksheet: a row per text line of the pages (pages one
// below the other), a column per left position used anywhere in the report,
// so the cells read in the pages' reading order.
bool WriteXlsx(const ReportPages& pages, const QString& fileName);
// The same from a store: one page in memory at a time.
bool WriteXlsx(const PageStore& pages, const QString& fileName);

} // namespace report
