/*
 * Checks a kept period against the exercise and falls back to the whole of it when either day is
 * unreadable, outside the year or out of order.
 */
#include "core/KeptPeriod.h"

namespace {
const QString kDayFormat = QStringLiteral("dd/MM/yyyy");
}

QDate YearPeriodEnd(int year, const QDate& today) {
    // For year 2023 and a today in March 2024, the result is 31/12/2023.
    if (year <= 0 || today.year() == year) return today;
    return QDate(year, 12, 31);
}

KeptPeriodTexts KeptPeriodInYear(const QString& from, const QString& to, int year, const QDate& today) {
    const QDate d1 = QDate::fromString(from.trimmed(), kDayFormat);
    const QDate d2 = QDate::fromString(to.trimmed(), kDayFormat);
    if (d1.isValid() && d2.isValid() && d1.year() == year && d2.year() == year && d1 <= d2)
        return {from.trimmed(), to.trimmed()};
    const QDate end = YearPeriodEnd(year, today);
    return {QDate(year, 1, 1).toString(kDayFormat), end.toString(kDayFormat)};
}
