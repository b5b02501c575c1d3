#include "ui/UEditHelpers.h"
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <algorithm>
#include <cstdint>
#include "ui/UMsgBox.h"

void UpperAsTyped(QLineEdit* ed, bool trim) {
    QObject::connect(ed, &QLineEdit::textEdited, ed, [ed, trim](const QString& t) {
        QString u = t.toUpper();
        if (trim) u = u.trimmed();
        if (u == t) return;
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

// --- Numeric fields ---------------------------------------------------------

namespace {
bool isBlank(QChar c) { return c == QLatin1Char(' ') || c == QChar(0x00A0) || c == QChar(0x202F); }
bool isDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }
} // namespace

QString NumericRefusal(const QString& text, const NumericFormat& f) {
    bool started = false, separator = false;
    int intDigits = 0, decDigits = 0;
    for (const QChar c : text) {
        if (isBlank(c)) continue;
        const bool first = !started;
        started = true;
        if (isDigit(c)) {
            if (separator) {
                if (++decDigits > f.decimals)
                    return f.decimals == 1 ? QStringLiteral("Ce champ accepte au plus 1 décimale !")
                                           : QStringLiteral("Ce champ accepte au plus %1 décimales !").arg(f.decimals);
            } else if (++intDigits > f.integerDigits) {
                return QStringLiteral("Le nombre est trop grand : au plus %1 chiffres avant la virgule !")
                    .arg(f.integerDigits);
            }
        } else if (c == QLatin1Char(',') || c == QLatin1Char('.')) {
            if (f.decimals == 0)
                return QStringLiteral("Ce champ n'accepte que des nombres entiers, sans virgule ni point !");
            if (separator)
                return QStringLiteral(
                    "Le nombre a déjà un séparateur décimal : une seule virgule (ou un seul point) "
                    "est acceptée !");
            separator = true;
        } else if (c == QLatin1Char('-')) {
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

NumericValidator::NumericValidator(const NumericFormat& format, QObject* parent)
    : QValidator(parent), m_format(format) {}

QValidator::State NumericValidator::validate(QString& input, int&) const {
    const QString why = NumericRefusal(input, m_format);
    if (!why.isEmpty()) {
        m_lastRefusal = why;
        return Invalid;
    }
    if (input.trimmed().isEmpty()) return Acceptable;
    return Money::parse(input) ? Acceptable : Intermediate;
}

namespace {
// A line edit that knows when the user is typing, pasting or dropping text, so
// that only what the user tried is answered with a message (a program's setText
// of a wrong text is not).
class NumericLineEdit : public QLineEdit {
public:
    NumericLineEdit(QWidget* parent, const NumericFormat& format) : QLineEdit(parent) {
        m_validator = new NumericValidator(format, this);
        setValidator(m_validator);
        setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        connect(this, &QLineEdit::inputRejected, this, &NumericLineEdit::explain);
    }

protected:
    void keyPressEvent(QKeyEvent* e) override {
        byUser([&] { QLineEdit::keyPressEvent(e); });
    }
    void inputMethodEvent(QInputMethodEvent* e) override {
        byUser([&] { QLineEdit::inputMethodEvent(e); });
    }
    void dropEvent(QDropEvent* e) override {
        byUser([&] { QLineEdit::dropEvent(e); });
    }
    void contextMenuEvent(QContextMenuEvent* e) override {
        byUser([&] { QLineEdit::contextMenuEvent(e); });
    }

private:
    template <class F>
    void byUser(F f) {
        ++m_userInput;
        f();
        --m_userInput;
    }
    void explain() {
        const QString why = m_validator->lastRefusal();
        if (m_userInput == 0 || why.isEmpty() || m_explaining) return;
        m_explaining = true;
        InfoBox(why);
        m_explaining = false;
        setFocus();
    }
    NumericValidator* m_validator = nullptr;
    int m_userInput = 0;
    bool m_explaining = false;
};
} // namespace

QLineEdit* NumericEdit(QWidget* parent, const char* name, const NumericFormat& format) {
    auto* ed = new NumericLineEdit(parent, format);
    ed->setObjectName(QString::fromLatin1(name));
    return ed;
}

QLineEdit* NumericEdit(QWidget* parent, const char* name, int decimals, bool negative) {
    NumericFormat f;
    f.decimals = decimals;
    f.negative = negative;
    return NumericEdit(parent, name, f);
}

std::optional<Money> NumericValue(const QLineEdit* ed) {
    const QString t = ed->text();
    if (auto* v = qobject_cast<const NumericValidator*>(ed->validator()))
        if (!NumericRefusal(t, v->format()).isEmpty()) return std::nullopt;
    return Money::parse(t);
}

Money NumericAmount(const QLineEdit* ed) { return NumericValue(ed).value_or(Money()); }

int NumericInt(const QLineEdit* ed, bool* ok) {
    const auto v = NumericValue(ed);
    const bool whole = v && v->raw() % Money::Scale == 0 && v->abs().integerPart() <= INT32_MAX;
    if (ok) *ok = whole;
    return whole ? int(v->integerPart()) : 0;
}
