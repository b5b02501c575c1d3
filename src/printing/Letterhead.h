#pragma once
// The fixed letterhead of the maker's layouts (fixed-letterhead invoices, the
// blank pre-printed page, the fixed-letterhead delivery note and the pro-forma
// ones): the company identity in one set arrangement that never shrinks or
// moves, the logo at the left, and the installation's shelf mark at the top
// right ([INSTALLATION] SHELF_MARK of the program NARDEX.INI, empty by default).
// It stands in the top 143 units of a band (items named fx...).
#include <QString>
#include "report/Report.h"

constexpr double FixedLetterheadHeight = 143;

void AddFixedLetterhead(report::Band& band, double width);
// Fills it from the company identity, the logo and the shelf mark.
void FillFixedLetterhead(report::Band& band);
// The shelf mark of this installation ("" when not set).
QString InstallationShelfMark();
