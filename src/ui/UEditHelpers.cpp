/*
 * Builds line edits that fold typed text to upper case or read it as an exact Money, and words in
 * French why a text is refused. Numeric text goes through two passes: NumericRefusal scans the
 * characters against a NumericFormat, then ReadTypedNumber checks grouping, sign and range and
 * parses what is left. The format lives in the NumericValidator attached to the field, so
 * RefusalTeller while typing and CheckedNumber at the save find the same rules there. A field
 * without such a validator is read with a fallback format.
 */
#include "ui/UEditHelpers.h"
#include <QTextEdit>
#include <QPlainTextEdit>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <algorithm>
#include <cstdint>
#include "ui/UMsgBox.h"

void UpperAsTyped(QLineEdit* ed, bool trim) {
    // textEdited is emitted for user edits only, so the setText below does not call this lambda
    // again.
    QObject::connect(ed, &QLineEdit::textEdited, ed, [ed, trim](const QString& t) {
        QString u = t.toUpper();
        if (trim) u = u.trimmed();
        // Text already in its final form is left alone, since setText would clear the undo history
        // and move the cursor.
        if (u == t) return;
        // Read before setText, which sends the cursor to the end. Trimming can shorten the text: "
        // ab" with the cursor at 3 becomes "AB", so the position is held to 2.
        const int pos = std::min<int>(ed->cursorPosition(), int(u.size()));
        ed->setText(u);
        ed->setCursorPosition(pos);
    });
}

QLineEdit* UpperEdit(QWidget* parent, const char* name, int maxLength, bool trim) {
    auto* ed = new QLineEdit(parent);
    ed->setObjectName(QString::fromLatin1(name));
    if (maxLength > 0) ed->setMaxLength(maxLength);
    UpperAsTyped(ed, trim);
    return ed;
}

QLineEdit* PasswordEdit(QWidget* parent, const char* name, int maxLength, bool trim) {
    QLineEdit* ed = UpperEdit(parent, name, maxLength, trim);
    ed->setEchoMode(QLineEdit::Password);
    ed->setStyleSheet(QStringLiteral("lineedit-password-character: 176;")); // "°"
    return ed;
}

// The field takes 32 * 20 = 640 characters, so its own length limit proves nothing about the
// password: the caller has to test PasswordTooLong before storing it.
QLineEdit* NewPasswordEdit(QWidget* parent, const char* name, bool trim) {
    // Room for a paste well beyond the limit: what is too long is told, not cut.
    return PasswordEdit(parent, name, 32 * kPasswordLength, trim);
}

bool PasswordTooLong(const QString& password) { return password.trimmed().size() > kPasswordLength; }

QString PasswordTooLongMessage(const QString& whose) {
    return QStringLiteral("Le mot de passe%1 ne peut dépasser %2 caractères : choisissez-en un plus court !")
        .arg(whose.isEmpty() ? QString() : QLatin1Char(' ') + whose)
        .arg(kPasswordLength);
}

// --- Numeric fields ---------------------------------------------------------

namespace {
// Space, no-break space and narrow no-break space: the last two often separate thousands in French
// text that is pasted in.
bool isBlank(QChar c) { return c == QLatin1Char(' ') || c == QChar(0x00A0) || c == QChar(0x202F); }
// ASCII digits only; QChar::isDigit would also let through the digits of other scripts, which
// would then reach Money::parse.
bool isDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }
// The message opens the sentence when there is no caption, hence the capital: "la valeur…" becomes
// "La valeur…", but "Quantité : la valeur…" with a caption.
QString inField(const NumericFormat& f, const QString& message) {
    if (f.caption.isEmpty()) return message.left(1).toUpper() + message.mid(1);
    return QStringLiteral("%1 : %2").arg(f.caption, message);
}
// ReadTypedNumber recognises a refusal for size by comparing it with this exact text, so
// NumericRefusal must return it unchanged and without the caption.
QString limitMessage(const NumericFormat& f) {
    return QStringLiteral("la valeur ne peut dépasser %1 !").arg(LimitText(f.limit, f.decimals));
}
QString beyondLimit(const NumericFormat& f) { return inField(f, limitMessage(f)); }
} // namespace

// Stops at the first character that breaks the format and returns its message without the caption,
// which callers add through inField. Unfinished text such as "-" or "1 23" passes, because
// grouping and completeness are left to ReadTypedNumber.
QString NumericRefusal(const QString& text, const NumericFormat& f) {
    bool started = false, separator = false;
    int intDigits = 0, decDigits = 0;
    for (const QChar c : text) {
        if (isBlank(c)) continue;
        // Blanks are skipped before this point, so a sign after leading blanks still counts as
        // first. A sign uses up the first place, so "+-5" is refused at the "-".
        const bool first = !started;
        started = true;
        if (isDigit(c)) {
            if (separator) {
                // Digits are counted whatever their value: with 2 decimals, "1,234" is refused at
                // the 4 and "1,000" at its last 0.
                if (++decDigits > f.decimals) {
                    QString m = f.decimals == 1
                        ? QStringLiteral("Ce champ accepte au plus 1 décimale")
                        : QStringLiteral("Ce champ accepte au plus %1 décimales").arg(f.decimals);
                    if (!f.decimalsSetting.isEmpty())
                        m += QStringLiteral(" (« %1 » des paramètres)").arg(f.decimalsSetting);
                    return m + QStringLiteral(" !");
                }
            } else if (++intDigits > f.integerDigits) {
                // One digit too many is told as the limit when there is one: a rate of "1000" is
                // refused at its fourth digit with the limit 100.
                if (!f.limit.isZero()) return limitMessage(f);
                return QStringLiteral("Le nombre est trop grand : au plus %1 chiffres avant la virgule !")
                    .arg(f.integerDigits);
            }
        } else if (c == QLatin1Char(',') || c == QLatin1Char('.')) {
            if (f.decimals == 0)
                return QStringLiteral("Ce champ n'accepte que des nombres entiers, sans virgule ni point !");
            // Comma and point share one flag, so "1,5.3" is refused at the point.
            if (separator)
                return QStringLiteral(
                    "Le nombre a déjà un séparateur décimal : une seule virgule (ou un seul point) "
                    "est acceptée !");
            separator = true;
        } else if (c == QLatin1Char('+')) {
            if (!first) return QStringLiteral("Le signe « + » n'est accepté qu'au début du nombre !");
        } else if (c == QLatin1Char('-')) {
            // Tested before the position, so a field without negative numbers does not suggest
            // that moving the sign would help.
            if (!f.negative) return QStringLiteral("Ce champ n'accepte pas de nombre négatif !");
            if (!first) return QStringLiteral("Le signe « - » n'est accepté qu'au début du nombre !");
        } else {
            return f.decimals == 0
                ? QStringLiteral("« %1 » n'est pas accepté : ce champ n'accepte que des chiffres !").arg(c)
                : QStringLiteral(
                      "« %1 » n'est pas accepté : tapez des chiffres, avec une virgule (ou un "
                      "point) avant les décimales !")
                      .arg(c);
        }
    }
    return {};
}

QString LimitText(Money limit, int decimals) {
    // The sign is dropped here; a caller that may show a negative bound has to put it back.
    const QString plain = limit.abs().truncDecimals(std::clamp(decimals, 0, 4)).toString();
    const qsizetype dot = plain.indexOf(QLatin1Char('.'));
    QString whole = dot < 0 ? plain : plain.left(dot);
    // Goes from right to left so that an inserted blank does not shift the places still to come:
    // "99999999999" gets blanks at 8, 5 and 2 and becomes "99 999 999 999". "100" starts at 0 and
    // gets none.
    for (qsizetype i = whole.size() - 3; i > 0; i -= 3) whole.insert(i, QLatin1Char(' '));
    return dot < 0 ? whole : whole + QLatin1Char(',') + plain.mid(dot + 1);
}

NumericFormat QuantityFormat(int decimals, const QString& caption) {
    NumericFormat f;
    f.decimals = std::clamp(decimals, 0, 4);
    f.negative = false;
    // Matches the whole part of the limit, so a twelfth digit is refused by the character scan
    // with the limit message.
    f.integerDigits = 11;
    f.limit = kLimitDec15_4;
    f.caption = caption;
    return f;
}

NumericFormat PriceFormat(const QString& caption, int decimals) {
    NumericFormat f;
    f.decimals = std::clamp(decimals, 0, 4);
    f.negative = false;
    f.integerDigits = 13;
    // Still needed beside the digit count: with 3 decimals, "9999999999999,995" has only 13 whole
    // digits but exceeds 9 999 999 999 999,99, and the final comparison in ReadTypedNumber refuses
    // it.
    f.limit = kLimitDec15_2;
    f.caption = caption;
    return f;
}

NumericFormat RateFormat(const QString& caption) {
    NumericFormat f;
    f.decimals = 2;
    f.negative = false;
    // Three digits are needed for 100 itself; "150" therefore passes the character scan and is
    // refused by the comparison with the limit.
    f.integerDigits = 3;
    f.limit = Money(100);
    f.caption = caption;
    return f;
}

// Ends in one of three states: empty (neither value nor refusal), refused, or a value. The order
// matters: the parsing loop relies on NumericRefusal having ruled out stray characters, misplaced
// signs and a second separator.
TypedNumber ReadTypedNumber(const QString& input, const NumericFormat& f) {
    TypedNumber r;
    QString text = input;
    while (!text.isEmpty() && isBlank(text.front())) text.remove(0, 1);
    while (!text.isEmpty() && isBlank(text.back())) text.chop(1);
    // Text made of blanks alone counts as empty, not as refused.
    if (text.isEmpty()) return r;
    const QString why = NumericRefusal(text, f);
    if (!why.isEmpty()) {
        r.refusal = inField(f, why);
        // Compares the bare message, before any caption, to tell a number that is too large from a
        // wrong character.
        r.tooLarge = !f.limit.isZero() && why == limitMessage(f);
        return r;
    }
    // What is left: a sign, digits and blanks, one separator, digits.
    qsizetype i = 0;
    const bool minus = text[0] == QLatin1Char('-');
    if (text[0] == QLatin1Char('-') || text[0] == QLatin1Char('+')) ++i;
    // Starts with one empty group so that groups.back() is valid at the first digit. "1 234,50"
    // ends as the groups "1" and "234" with the decimals "50".
    QStringList groups(QString{});
    QString decimals;
    bool separator = false;
    for (; i < text.size(); ++i) {
        const QChar c = text[i];
        if (isDigit(c)) {
            (separator ? decimals : groups.back()) += c;
        } else if (c == QLatin1Char(',') || c == QLatin1Char('.')) {
            separator = true;
        } else if (isBlank(c)) {
            // Refuses a blank after the separator ("1,5 0"), after a sign ("- 5") and after
            // another blank ("1  234").
            if (separator || groups.back().isEmpty()) {
                r.refusal = inField(f, QStringLiteral("un blanc n'est accepté qu'entre les milliers (« 1 234,50 ») !"));
                return r;
            }
            groups.append(QString());
        }
    }
    // A number without blanks may have any length up to the format's digits. Once grouped, the
    // first group has 1 to 3 digits and the others exactly 3: "12 34" and "1234 567" are refused,
    // and so is "1 ,5", whose last group is empty.
    if (groups.size() > 1) {
        bool ok = !groups.front().isEmpty() && groups.front().size() <= 3;
        for (qsizetype g = 1; g < groups.size(); ++g) ok = ok && groups[g].size() == 3;
        if (!ok) {
            r.refusal =
                inField(f, QStringLiteral("les chiffres se groupent par trois entre les blancs (« 1 234,50 ») !"));
            return r;
        }
    }
    const QString whole = groups.join(QString());
    // Only a sign or a separator was typed. One side is enough: ",5" reads as 0.5 and "5," as 5.
    if (whole.isEmpty() && decimals.isEmpty()) {
        r.refusal = inField(f, QStringLiteral("tapez un nombre, par exemple « 1 234,50 » !"));
        return r;
    }
    // Rebuilt with a point and without blanks or "+": "-,5" is parsed as "-0.5".
    const auto value =
        Money::parse((minus ? QStringLiteral("-") : QString()) + (whole.isEmpty() ? QStringLiteral("0") : whole) +
                     (decimals.isEmpty() ? QString() : QLatin1Char('.') + decimals));
    // The shape has been checked by now, so a failed parse is told as a number that is too large.
    if (!value) {
        r.refusal = f.limit.isZero() ? inField(f, QStringLiteral("le nombre est trop grand !")) : beyondLimit(f);
        r.tooLarge = true;
        return r;
    }
    // Refuses "-0" and "-0,00", while "+0" is read as zero.
    if (minus && value->isZero()) {
        r.refusal = inField(f, QStringLiteral("« %1 » n'est pas un nombre : zéro s'écrit sans signe !").arg(text));
        return r;
    }
    if (!f.limit.isZero() && value->abs() > f.limit) {
        r.refusal = beyondLimit(f);
        r.tooLarge = true;
        return r;
    }
    // tooLarge stays false here, so RefusalAsTyped keeps silent: with a least value of 10, "5" may
    // be on its way to "50".
    if (f.least && *value < *f.least) {
        r.refusal =
            inField(f,
                    QStringLiteral("la valeur ne peut être inférieure à %1%2 !")
                        .arg(*f.least < Money() ? QStringLiteral("-") : QString(), LimitText(*f.least, f.decimals)));
        return r;
    }
    r.value = value;
    return r;
}

NumericValidator::NumericValidator(const NumericFormat& format, QObject* parent, bool keptAsTyped)
    : QValidator(parent), m_format(format), m_keptAsTyped(keptAsTyped) {}

QValidator::State NumericValidator::validate(QString& input, int&) const {
    // Returns before m_lastRefusal is written, so lastRefusal stays empty for such a field.
    if (m_keptAsTyped) return Acceptable;
    // What is typed stays in the field, a number or not: a keystroke dropped
    // would leave another number than the one typed ("1e400" read as 1400).
    // A text that is not a number of the format is only not acceptable yet,
    // so that Enter does not take it; the field tells why as it is typed and
    // the save refuses it with the same message.
    m_lastRefusal = RefusalAsTyped(input, m_format);
    const TypedNumber t = ReadTypedNumber(input, m_format);
    // An empty field is acceptable, so Enter still works in it.
    if (t.empty() || t.value) return Acceptable;
    return Intermediate;
}

QString RefusalAsTyped(const QString& text, const NumericFormat& format) {
    const QString why = NumericRefusal(text, format);
    if (!why.isEmpty()) return inField(format, why);
    // Beyond the limit stays refused whatever is typed next; the rest may
    // still become a number ("-", "1 23", "-0" on the way to "-0,5").
    const TypedNumber t = ReadTypedNumber(text, format);
    // This refusal already carries the caption, unlike the one from NumericRefusal above.
    return t.tooLarge ? t.refusal : QString();
}

namespace {
// Tells the user, once, why the text just typed is not a number of the
// field's format; the text itself stays as typed. Only user edits are
// answered (textEdited), never a program's setText.
class RefusalTeller : public QObject {
public:
    // The edit is the parent: it deletes this object, and edited() casts parent() back to it.
    // `focus` differs from it for a combo box, where the focus goes to the combo and not to its
    // inner edit.
    RefusalTeller(QLineEdit* ed, QWidget* focus, const NumericFormat& format)
        : QObject(ed), m_format(format), m_focus(focus) {
        connect(ed, &QLineEdit::textEdited, this, &RefusalTeller::edited);
    }

private:
    void edited(const QString& text) {
        // The field's format as it stands (a window may set it once it knows
        // what the field holds, SetNumericFormat).
        const auto* ed = static_cast<QLineEdit*>(parent());
        const auto* v = qobject_cast<const NumericValidator*>(ed->validator());
        const QString why = RefusalAsTyped(text, v ? v->format() : m_format);
        // A message is told once until it changes or the text recovers: "12a" is told, "12ab"
        // gives the same message and stays silent, and going back to "12" clears m_told so that a
        // new "a" is told again.
        if (why.isEmpty() || why == m_told) {
            m_told = why;
            return;
        }
        m_told = why;
        // An edit arriving before InfoBox returns has its refusal recorded but opens no second
        // box.
        if (m_telling) return;
        m_telling = true;
        InfoBox(why);
        m_telling = false;
        if (m_focus) m_focus->setFocus();
    }
    NumericFormat m_format;
    QWidget* m_focus = nullptr;
    QString m_told;
    bool m_telling = false;
};
} // namespace

QLineEdit* NumericEdit(QWidget* parent, const char* name, const NumericFormat& format) {
    auto* ed = new QLineEdit(parent);
    ed->setObjectName(QString::fromLatin1(name));
    ed->setValidator(new NumericValidator(format, ed));
    ed->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    new RefusalTeller(ed, ed, format);
    return ed;
}

// No RefusalTeller is attached, so nothing is told while typing and a wrong text is first refused
// by CheckedNumber.
QLineEdit* AmountEdit(QWidget* parent, const char* name, const NumericFormat& format) {
    auto* ed = new QLineEdit(parent);
    ed->setObjectName(QString::fromLatin1(name));
    // The validator keeps the format for CheckedNumber and NumericValue; it refuses nothing.
    ed->setValidator(new NumericValidator(format, ed, true));
    ed->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The longest grouped amount of AmountFormat, "-9 999 999 999 999,99", has 21 characters, so a
    // valid one is not cut.
    ed->setMaxLength(40);
    return ed;
}

NumericFormat AmountFormat(const QString& caption, bool negative) {
    NumericFormat f = PriceFormat(caption, 2);
    f.negative = negative;
    return f;
}

// Sets neither limit nor caption: the default 12 whole digits bound the size. `decimals` is not
// clamped here, so pass 0 to 4.
QLineEdit* NumericEdit(QWidget* parent, const char* name, int decimals, bool negative) {
    NumericFormat f;
    f.decimals = decimals;
    f.negative = negative;
    return NumericEdit(parent, name, f);
}

NumericFormat NumericFormatOf(const QLineEdit* ed) {
    if (auto* v = qobject_cast<const NumericValidator*>(ed->validator())) return v->format();
    // Four decimals, either sign and no limit; a number that Money::parse cannot take is still
    // refused as too large.
    return NumericFormat{4, true, 15};
}

NumericFormat NumericFormatOf(const QComboBox* combo) {
    if (auto* v = qobject_cast<const NumericValidator*>(combo->validator())) return v->format();
    // Stricter than the fallback for a line edit: two decimals, no negative numbers and the price
    // limit.
    return PriceFormat();
}

// Make the combo editable first: without a line edit Qt ignores the validator. Call this once per
// combo, since each call adds another RefusalTeller; SetNumericFormat changes the format
// afterwards.
void NumericCombo(QComboBox* combo, const NumericFormat& format) {
    combo->setValidator(new NumericValidator(format, combo));
    if (QLineEdit* ed = combo->lineEdit()) new RefusalTeller(ed, combo, format);
}

void SetNumericFormat(QComboBox* combo, const NumericFormat& format) {
    // Qt hands the validator back as const, hence the cast. Changing it in place lets
    // RefusalTeller use the new format from the next edit on; text already in the field is not
    // checked again.
    if (auto* v = qobject_cast<NumericValidator*>(const_cast<QValidator*>(combo->validator()))) {
        v->setFormat(format);
        return;
    }
    NumericCombo(combo, format);
}

std::optional<Money> NumericValue(const QLineEdit* ed) {
    return ReadTypedNumber(ed->text(), NumericFormatOf(ed)).value;
}

std::optional<Money> CheckedNumber(const QString& text, const NumericFormat& format, QWidget* focus) {
    const TypedNumber t = ReadTypedNumber(text, format);
    // Empty text gives 0 without being held against `least`; a field that must be filled has to be
    // tested by the caller.
    if (t.empty()) return Money();
    if (t.value) return t.value;
    ErrorBox(t.refusal);
    if (focus) focus->setFocus();
    return std::nullopt;
}

std::optional<Money> CheckedNumber(QLineEdit* ed) {
    auto v = CheckedNumber(ed->text(), NumericFormatOf(ed), ed);
    // Done after the message and the return of the focus, so the next key typed replaces the
    // refused text.
    if (!v) ed->selectAll();
    return v;
}

// A refused text also gives 0, without a message; use CheckedNumber where the difference matters.
Money NumericAmount(const QLineEdit* ed) { return NumericValue(ed).value_or(Money()); }

int NumericInt(const QLineEdit* ed, bool* ok) {
    const auto v = NumericValue(ed);
    // "12,00" is whole, "12,5" is not. The bound is on the absolute value, so -2147483648 is out
    // of range although an int could hold it.
    const bool whole = v && v->raw() % Money::Scale == 0 && v->abs().integerPart() <= INT32_MAX;
    if (ok) *ok = whole;
    return whole ? int(v->integerPart()) : 0;
}

// QPlainTextEdit does not derive from QTextEdit, so both are tested. A null pointer gives false.
bool IsTypingField(const QWidget* w) {
    return qobject_cast<const QLineEdit*>(w) || qobject_cast<const QAbstractSpinBox*>(w) ||
        qobject_cast<const QComboBox*>(w) || qobject_cast<const QTextEdit*>(w) ||
        qobject_cast<const QPlainTextEdit*>(w);
}

bool IsReadOnlyField(const QWidget* w) {
    if (auto* e = qobject_cast<const QLineEdit*>(w)) return e->isReadOnly();
    if (auto* s = qobject_cast<const QAbstractSpinBox*>(w)) return s->isReadOnly();
    if (auto* t = qobject_cast<const QTextEdit*>(w)) return t->isReadOnly();
    if (auto* t = qobject_cast<const QPlainTextEdit*>(w)) return t->isReadOnly();
    // Combo boxes end here too: they are typing fields but have no read-only state of their own.
    return false;
}
