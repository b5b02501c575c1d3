#pragma once
// Edit-control helpers: upper-case fields, password fields and numeric fields.
#include <QString>
#include <QValidator>
#include <optional>
#include "platform/Money.h"

class QComboBox;
class QDate;
class QDateEdit;
class QDateTimeEdit;
class QLineEdit;
class QWidget;

// A field the user types into or picks a value in: a line edit, a number or
// date box, a list, a text box (a check box or a button is not one).
bool IsTypingField(const QWidget* w);
// A field that is shown but cannot be typed into now (read-only edit, number
// or text box).
bool IsReadOnlyField(const QWidget* w);

// A line edit named `name`, upper case as the user types (the cursor kept);
// `trim` also drops the spaces at both ends as they are typed.
QLineEdit* UpperEdit(QWidget* parent, const char* name, int maxLength, bool trim = false);
// The same, masked: passwords (upper case, the program's mask character "°").
QLineEdit* PasswordEdit(QWidget* parent, const char* name, int maxLength = 10, bool trim = false);
// Upper-cases (and trims when asked) what is typed into an existing edit.
void UpperAsTyped(QLineEdit* ed, bool trim = false);

// --- Date fields -------------------------------------------------------------
// A date typed whole, separators included ("30/11/2026"), lands as typed.
// Qt's date edit moves to the next part by itself once a part is complete
// ("30"), and then took the typed "/" as a move to the part after: the month
// typed went into the year and the date shown was another. The separator
// typed right after such a move is now taken as the move already made.
void TypedDatesWithSeparators(QDateTimeEdit* ed);
// The program's date field named `name`: day/month/year, a calendar to pick
// from, whole dates typed as above; `date` shown (the edit's own default when
// invalid).
// A day that does not exist ("31/02/2026") is refused with ImpossibleDateMessage
// and kept in the field, never made another day.
QDateEdit* DateEdit(QWidget* parent, const char* name, const QDate& date);
// The message of a typed date that does not exist.
QString ImpossibleDateMessage(const QString& typed);
// What a field made by DateEdit holds that is not a date (its message); empty
// when it holds one. A save reads it before the field's date().
QString DateEditRefusal(const QDateEdit* ed);
// A date typed as text ("dd/MM/yyyy") also takes its digits alone, as the
// date fields above: "16122026" becomes "16/12/2026" once the eighth digit
// is typed (a day that does not exist is left as typed, for the field's own
// refusal).
void DigitsBecomeDate(QLineEdit* ed);

// --- Numeric fields ---------------------------------------------------------
// Every amount, price and quantity a user types is read by ReadTypedNumber:
// a comma or a point before the decimals, blanks (also non-breaking ones)
// between groups of three digits ("1 250,75"), a sign in front; nothing else.
// "1,5,3", "12a5", "1e15", "1 23" and "-0" are refused with a French message.
// Every field where a number is typed is made by NumericEdit. What is typed or
// pasted stays in the field as it is, never filtered key by key into another
// number ("1e400" is not left as 1400): a text that is not a number of the
// field's format is told at once in the field's French message, and the save
// reads the field through CheckedNumber, which refuses it with the same
// message and leaves it for correction. The value is read exactly as Money.
struct NumericFormat {
    int decimals = 2; // 0: whole numbers only; at most 4 (Money's precision)
    bool negative = false; // a leading "-" is accepted
    int integerDigits = 12; // digits before the separator
    Money limit = Money(); // the largest value allowed (either sign); 0: none beyond integerDigits
    QString caption = QString(); // the field's name in the messages ("Quantité")
    // The setting that gives the number of decimals, named where too many are
    // typed ("Nbre de décimales"); empty: the field's own precision.
    QString decimalsSetting = QString();
};

// The largest values of the database's decimal columns: DECIMAL(15,4) keeps
// 11 digits before the point, DECIMAL(15,2) 13.
inline constexpr Money kLimitDec15_4 = Money::fromRaw(999999999999999LL);
inline constexpr Money kLimitDec15_2 = Money::fromRaw(99999999999999900LL);
// Formats of the typed fields that go into those columns.
NumericFormat QuantityFormat(int decimals, const QString& caption = QStringLiteral("Quantité"));
NumericFormat PriceFormat(const QString& caption = QStringLiteral("Prix Unitaire"), int decimals = 2);
NumericFormat RateFormat(const QString& caption); // a percentage, 0 to 100

struct TypedNumber {
    std::optional<Money> value; // the number read; none when the text is empty or refused
    QString refusal; // why the text is refused, as the field tells it; empty otherwise
    bool tooLarge = false; // refused for being beyond the field's limit
    bool empty() const { return !value && refusal.isEmpty(); }
    bool refused() const { return !refusal.isEmpty(); }
};
// Reads what a user typed into a field of this format.
TypedNumber ReadTypedNumber(const QString& text, const NumericFormat& format);
// The limit as the messages write it, cut to `decimals` and without trailing
// zeros: "99 999 999 999,9999", "100".
QString LimitText(Money limit, int decimals);

QString NumericRefusal(const QString& text, const NumericFormat& format);
// What a field of this format tells while the text is typed: the refusal of a
// text that no further keystroke can make a number; empty for a number or a
// text on its way to one ("-", "1 23").
QString RefusalAsTyped(const QString& text, const NumericFormat& format);

class NumericValidator : public QValidator {
    Q_OBJECT
public:
    // Every keystroke is accepted: a text that is not a number is left
    // intermediate (Enter does not take it); keptAsTyped: every text is
    // acceptable and only read when it is saved (AmountEdit).
    NumericValidator(const NumericFormat& format, QObject* parent, bool keptAsTyped = false);
    State validate(QString& input, int& pos) const override;
    const NumericFormat& format() const { return m_format; }
    // Why the text last validated is not a number (RefusalAsTyped); empty otherwise.
    QString lastRefusal() const { return m_lastRefusal; }

private:
    NumericFormat m_format;
    bool m_keptAsTyped = false;
    mutable QString m_lastRefusal;
};

QLineEdit* NumericEdit(QWidget* parent, const char* name, int decimals, bool negative = false);
// An editable combo box (a price list) whose text is typed as in NumericEdit:
// the same keystroke checks and messages.
void NumericCombo(QComboBox* combo, const NumericFormat& format);
QLineEdit* NumericEdit(QWidget* parent, const char* name, const NumericFormat& format);
// An amount field of the money windows: what is typed or pasted stays as it
// is, never filtered keystroke by keystroke into another number ("1e400" would
// leave "1400"); the save reads it with CheckedNumber, which refuses a text
// that is not a number of the format with the field's French message and
// leaves it in the field for correction.
QLineEdit* AmountEdit(QWidget* parent, const char* name, const NumericFormat& format);
// The format of the money windows' amounts (DECIMAL(15,2): two decimals, up to
// 9 999 999 999 999,99), named `caption` in the messages.
NumericFormat AmountFormat(const QString& caption, bool negative);
// The exact value typed; nullopt when the field is empty or holds no number ("-", ",", "-0").
std::optional<Money> NumericValue(const QLineEdit* ed);
// The format of a field made by NumericEdit (the default format for another edit).
NumericFormat NumericFormatOf(const QLineEdit* ed);
// The value typed for a save: 0 when the field is empty; a text that is not a
// number of the field's format is told in the field's French message, the
// focus goes back to the field and nullopt is returned.
std::optional<Money> CheckedNumber(QLineEdit* ed);
// The same for any text read with `format` (combo boxes, grid cells); `focus`
// gets the focus back after a refusal.
std::optional<Money> CheckedNumber(const QString& text, const NumericFormat& format, QWidget* focus);
// The value, or 0 when the field holds none.
Money NumericAmount(const QLineEdit* ed);
// A whole number typed in the field; ok is false when there is none or it has decimals.
int NumericInt(const QLineEdit* ed, bool* ok = nullptr);
