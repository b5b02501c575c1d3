#pragma once
// The program's free helper routines: amount formatting and amount in words,
// cutting of decimals, padding, number tests, the stamp-duty formula, window
// positions, process formats, name tables.
#include <QDate>
#include <QString>
#include <QStringList>
#include "platform/Money.h"

class QWidget;

// --- process-wide tables ---
extern const QString DayNames[8];          // 1 = "Dimanche" .. 7 = "Samedi" (index 0 unused)
extern const QString MonthNames[13];       // 1 = "Janvier" .. 12 = "Décembre" (index 0 unused)
extern const QString PaymentModeNames[5];  // 0 "Espèce", 1 "Chèque", 2 "Terme", 3 "Virement", 4 "Versement"
extern QString CopyTableList[30];
void ClearCopyTableList();

// Amounts of the document being edited, read by StampDuty.
extern Money DocAmountHT, DocAmountTVA, DocDiscount;

// --- formatting ---
// Digits grouped by three with blanks, WC().AmountDecimals decimals (cut); decimals
// shown only when decimalsFlag > 0 (then at least two); "-" for negative amounts.
// Reads WC().AmountDecimals at each call and changes no process format.
QString FormatAmount(int decimalsFlag, Money amount);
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
    int NegCurrFormat = 8;                                    // "-1 234.00 "
    QString ShortDateFormat = QStringLiteral("dd/MM/yyyy");
    QString LongTimeFormat = QStringLiteral("HH:mm:ss");
};
LocaleFormats& ProcessFormats();
void SetLocaleFormats();
QString FormatDate(const QDate& d);           // "DD/MM/YYYY"
QString FormatTime(const QTime& t);           // "HH:MM:SS"
// A currency amount with the process formats ("%m"): rounded half away from zero
// to ProcessFormats().CurrencyDecimals, digits grouped by three with the
// thousands separator, "-" before a negative amount: "1 234 567.50".
QString FormatCurrency(Money amount);
QTime WholeSeconds(const QTime& t);           // the time without its milliseconds (TIME columns)
QString JoinConditions(const QString& field, const QString& op, const QString& word, const QStringList& values);

// --- search ---
bool MatchesSearch(const QString& pattern, const QString& text);

// --- stamp duty ---
Money StampDuty();
QString EvalStampFormula(const QString& formula);
QString EvalFlatExpression(const QString& text);

// --- windows ---
void SaveFormPosition(QWidget* form);
void RestoreFormPosition(QWidget* form);
void SetPanelEditable(QWidget* panel, bool editable);
// True where the window system shows a window's opacity (not offscreen,
// minimal or Wayland).
bool WindowSystemFades();
// Fades a shown window out: opacity `from` (of 255) down to 10 by `step`, at
// least `stepMs` a step, user input held meanwhile. Nothing where the window
// system does not fade or the window is hidden.
void FadeOut(QWidget* window, int from, int step, int stepMs);

// Starts the desktop's calculator (the [INSTALLATION] CALCULATOR setting of the
// program's NARDEX.INI); an error box when none can be started.
void RunCalculator();

// --- small windows (their dialogs live in their own units) ---
void ShowRunningTotal(Money amount);
void ShowExerciseBanner();
bool AskProgramPassword();
