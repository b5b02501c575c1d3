#pragma once
// Edit-control helpers: upper-case fields, password fields and numeric fields.
#include <QString>
#include <QValidator>
#include <optional>
#include "platform/Money.h"

class QLineEdit;
class QWidget;

// A line edit named `name`, upper case as the user types (the cursor kept);
// `trim` also drops the spaces at both ends as they are typed.
QLineEdit* UpperEdit(QWidget* parent, const char* name, int maxLength, bool trim = false);
// The same, masked: passwords (upper case, the program's mask character "°").
QLineEdit* PasswordEdit(QWidget* parent, const char* name, int maxLength = 10, bool trim = false);
// Upper-cases (and trims when asked) what is typed into an existing edit.
void UpperAsTyped(QLineEdit* ed, bool trim = false);

// --- Numeric fields ---------------------------------------------------------
// Every field where a number is typed is made by NumericEdit. The decimal
// separator may be typed as "," or "."; blanks may separate thousands
// ("1 250,75"). A keystroke or a paste that would not give a number is refused
// and the reason is shown at once in a French message, so nothing typed
// disappears without a word. The value is read exactly as Money.
struct NumericFormat {
    int decimals = 2; // 0: whole numbers only; at most 4 (Money's precision)
    bool negative = false; // a leading "-" is accepted
    int integerDigits = 12; // digits before the separator
};

// Why `text` cannot be (the beginning of) a number of this format; empty when it
// can. The messages are the ones the field shows.
QString NumericRefusal(const QString& text, const NumericFormat& format);

class NumericValidator : public QValidator {
    Q_OBJECT
public:
    NumericValidator(const NumericFormat& format, QObject* parent);
    State validate(QString& input, int& pos) const override;
    const NumericFormat& format() const { return m_format; }
    // The reason of the last refusal (what the field shows when input is rejected).
    QString lastRefusal() const { return m_lastRefusal; }

private:
    NumericFormat m_format;
    mutable QString m_lastRefusal;
};

QLineEdit* NumericEdit(QWidget* parent, const char* name, int decimals, bool negative = false);
QLineEdit* NumericEdit(QWidget* parent, const char* name, const NumericFormat& format);
// The exact value typed; nullopt when the field is empty or holds no number yet ("-", ",").
std::optional<Money> NumericValue(const QLineEdit* ed);
// The value, or 0 when the field holds none.
Money NumericAmount(const QLineEdit* ed);
// A whole number typed in the field; ok is false when there is none or it has decimals.
int NumericInt(const QLineEdit* ed, bool* ok = nullptr);
