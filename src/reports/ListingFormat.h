#pragma once
// What every listing prints the same way: amounts, quantities and dates, the
// period caption of its heading, the month a period combo stands for, and the
// paper the catalogue chose. Pure functions of their arguments, but for the
// quantities' precision, the dossier's.
#include <QDate>
#include <QString>
#include <optional>
#include <utility>
#include "platform/Money.h"
#include "report/ReportUnits.h"

namespace listing {

// An amount as the currency format prints it ("1 234.50"), without blanks around.
QString MoneyText(Money amount);
// The amount MoneyText prints: rounded to the currency's decimals. A total
// adds its rows at this value, so that it is the sum of the rows printed.
Money PrintedAmount(Money amount);
// A quantity at the dossier's precision (FormatQuantity: 12.345 at 3
// decimals), or its whole part alone (the fraction dropped, never rounded)
// when quantities print as whole numbers.
QString QuantityText(Money quantity, bool integerQuantities);
// "dd/MM/yyyy"; empty for a missing date.
QString DateText(const QDate& date);
// The same, with zero printed as nothing (a listing's blank cell).
QString MoneyOrBlank(Money amount);
QString QuantityOrBlank(Money quantity, bool integerQuantities);

// "Période du " + first + "  au " + last.
QString PeriodCaption(const QDate& first, const QDate& last);
// "Mois de Mars 2024", "Mois d'Avril 2024" (month 1..12; empty otherwise).
QString MonthCaption(int month, int exerciseYear);
// The first and last day of the month in the exercise year; nullopt for a
// month outside 1..12 (the combo's empty item).
std::optional<std::pair<QDate, QDate>> MonthBounds(int month, int exerciseYear);
// The whole exercise year: 1 January to 31 December.
std::pair<QDate, QDate> YearBounds(int exerciseYear);

// The catalogue's paper choice: 0 A4, 1 Letter; anything else (255: the combo
// was disabled) keeps the layout's own paper, given as `own`. Margins and
// orientation of `own` are kept.
report::PageSetup PaperFor(int reportPaper, const report::PageSetup& own);

} // namespace listing
