#pragma once
// Edit-control helpers: upper-case fields, password fields and numeric fields.
#include <QString>
#include <QValidator>
#include <optional>
#include "platform/Money.h"
#include "ui/DateField.h"

class QComboBox;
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
// The characters of a password: every password field takes as many, and a
// password set elsewhere (a setting) that is longer is refused where it is set.
inline constexpr int kPasswordLength = 20;
// The same, masked: passwords (upper case, the program's mask character "°").
QLineEdit* PasswordEdit(QWidget* parent, const char* name, int maxLength = kPasswordLength, bool trim = false);
// A masked field where a new password is chosen: it keeps whatever is typed or
// pasted, so that a password longer than kPasswordLength is refused with its
// message where it is set (PasswordTooLong), never cut short unseen.
QLineEdit* NewPasswordEdit(QWidget* parent, const char* name, bool trim = false);
// True when a password (as stored: trimmed) is longer than the password fields
// take; PasswordTooLongMessage says so, `whose` naming it ("du superviseur").
bool PasswordTooLong(const QString& password);
QString PasswordTooLongMessage(const QString& whose = QString());
// Upper-cases (and trims when asked) what is typed into an existing edit.
void UpperAsTyped(QLineEdit* ed, bool trim = false);

// --- Date fields: ui/DateField.h ---------------------------------------------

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
    // The smallest value allowed; unset: none beyond the sign. A smaller
    // number is refused at the save in the field's message, never raised.
    std::optional<Money> least = std::nullopt;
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
    void setFormat(const NumericFormat& format) { m_format = format; }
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
// The format of a price list made by NumericCombo, set again once the window
// knows what the field holds (a line table's price decimals).
void SetNumericFormat(QComboBox* combo, const NumericFormat& format);
// The format of a price list made by NumericCombo (the default format for another).
NumericFormat NumericFormatOf(const QComboBox* combo);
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
