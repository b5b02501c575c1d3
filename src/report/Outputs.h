#pragma once
// Outputs of the page model: PDF, printer and .xlsx. Each takes the pages of a
// generation; the printer output of a report regenerates it first.
#include <QString>
#include "report/PageModel.h"

class QPrinter;

namespace report {

class Report;
class PageStore;

// Writes every page to a PDF file (QPdfWriter). The file takes its name only
// once whole and on the disk: false, with the previous file of that name left
// as it was and in *why what failed in which folder (a full disk said as such,
// WriteFailureReason), when it cannot be written.
bool WritePdf(const ReportPages& pages, const QString& fileName, QString* why = nullptr);
// The same from a store: one page in memory at a time.
bool WritePdf(const PageStore& pages, const QString& fileName, QString* why = nullptr);
// Pages fromPage..toPage (1-based, 0 = first/last), the range `copies` times,
// as PrintPages puts them on a printer that makes no copies of its own.
bool WritePdf(const PageStore& pages, const QString& fileName, int fromPage, int toPage, int copies,
              QString* why = nullptr);
// Generates the report (every hook runs again) and writes its pages as they
// are laid out, each painted once finished (Report::generateTo with a sink).
bool WritePdf(Report& report, const QString& fileName, QString* why = nullptr);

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
// so the cells read in the pages' reading order. Whole or not at all, as
// WritePdf, the reason of a failure in *why.
bool WriteXlsx(const ReportPages& pages, const QString& fileName, QString* why = nullptr);
// The same from a store: one page in memory at a time.
bool WriteXlsx(const PageStore& pages, const QString& fileName, QString* why = nullptr);

} // namespace report
