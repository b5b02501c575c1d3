#pragma once
// A period that a window keeps between sessions (its two days as typed),
// brought back inside the exercise the session works on: after a change of
// year the window opens on its new year instead of refusing the kept days.
#include <QDate>
#include <QString>

struct KeptPeriodTexts {
    QString from, to; // "dd/MM/yyyy"
};

// The kept days when both read as days of `year` (the end not before the
// start); else the whole exercise: 1 January to `today`, or to 31 December
// when `today` lies in another year.
// The day a window of `year` ends its period on by default: `today` when it
// lies in that year, else 31 December of the year (a year opened early or
// kept open late shows its own days, never a period ending before it starts).
QDate YearPeriodEnd(int year, const QDate& today);

KeptPeriodTexts KeptPeriodInYear(const QString& from, const QString& to, int year, const QDate& today);
