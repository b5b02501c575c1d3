#pragma once
// Number, amount, date and text formatting with the program's own formats
// (date "dd/MM/yyyy", decimal ".", thousands a blank), French names and
// amounts in words. No widgets, no database: the report layer uses them too.
#include <QDate>
#include <QString>
#include <QTime>
#include "platform/Money.h"

// --- name tables ---
extern const QString DayNames[8]; // 1 = "Dimanche" .. 7 = "Samedi" (index 0 unused)
extern const QString MonthNames[13]; // 1 = "Janvier" .. 12 = "Décembre" (index 0 unused)

// --- formatting ---
// Digits grouped by three with blanks, amountDecimals decimals (cut); decimals
// shown only when decimalsFlag > 0 (then at least two); "-" for negative amounts.
// Changes no process format.
QString FormatAmount(int decimalsFlag, Money amount, int amountDecimals);
// French amount in words: "Mille Deux Cent Trente Quatre Dinars et 50 Cts".
QString AmountInWords(Money amount);
QString NumberToWords999(const QString& group);
QString PadLeft(const QString& text, const QString& fill, int length);
QString PadRight(const QString& text, const QString& fill, int length);
bool IsNumber(const QString& text);
QString KeepNumericChars(const QString& text);
int MonthOfDate(const QDate& d);
int YearOfDate(const QDate& d);
inline bool BoolOf(int b) { return b != 0; }
QString StripAmpersand(const QString& caption);
// Process formats: date "dd/MM/yyyy", decimal ".", thousands a blank. The
// program applies them in its own formatting routines; the system's regional
// settings are never written.
struct LocaleFormats {
    QChar DateSeparator = QLatin1Char('/');
    QChar TimeSeparator = QLatin1Char(':');
    QChar DecimalSeparator = QLatin1Char('.');
    QChar ThousandSeparator = QLatin1Char(' ');
    QString CurrencyString = QStringLiteral(" ");
    int CurrencyDecimals = 2;
    int NegCurrFormat = 8; // "-1 234.00 "
    QString ShortDateFormat = QStringLiteral("dd/MM/yyyy");
    QString LongTimeFormat = QStringLiteral("HH:mm:ss");
};
LocaleFormats& ProcessFormats();
void SetLocaleFormats();
QString FormatDate(const QDate& d); // "DD/MM/YYYY"
QString FormatTime(const QTime& t); // "HH:MM:SS"
// A currency amount with the process formats ("%m"): rounded half away from zero
// to ProcessFormats().CurrencyDecimals, digits grouped by three with the
// thousands separator, "-" before a negative amount: "1 234 567.50".
QString FormatCurrency(Money amount);
QTime WholeSeconds(const QTime& t); // the time without its milliseconds (TIME columns)
// --- search ---
bool MatchesSearch(const QString& pattern, const QString& text);
