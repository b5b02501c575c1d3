// The program's free helper routines.
#include "core/global.h"
#include "platform/Format.h"
#include "ui/FormPosition.h"
#include "ui/UMsgBox.h"
#include "core/UStartup.h"
#include "core/WorkingContext.h"
#include "platform/Calculator.h"
#include "platform/IniFile.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QScreen>
#include <QTextEdit>
#include <QThread>
#include <QTime>
#include <QWidget>

#include <optional>
#include <stdexcept>

// ---------------------------------------------------------------------------
// Process-wide tables

const QString PaymentModeNames[5] = {
    QStringLiteral("Espèce"),   QStringLiteral("Chèque"),    QStringLiteral("Terme"),
    QStringLiteral("Virement"), QStringLiteral("Versement"),
};

QString CopyTableList[30];

void ClearCopyTableList() {
    for (QString& s : CopyTableList) s.clear();
}

Money DocAmountHT, DocAmountTVA, DocDiscount;

QString JoinConditions(const QString& field, const QString& op, const QString& word, const QStringList& values) {
    QStringList conditions;
    for (QString v : values) {
        v.replace(QLatin1Char('\''), QLatin1String("''"));
        conditions << QLatin1Char('(') + field + QLatin1Char(' ') + op + QStringLiteral(" '") + v +
                QStringLiteral("')");
    }
    return conditions.join(QLatin1Char(' ') + word + QLatin1Char(' '));
}

// ---------------------------------------------------------------------------
// Formatting with the dossier's settings

QString FormatAmount(int decimalsFlag, Money amount) { return FormatAmount(decimalsFlag, amount, WC().AmountDecimals); }

// ---------------------------------------------------------------------------
// Stamp duty
//
// The formula language keeps its evaluation order and rounding: every partial
// result is written with two decimals (rounded half away from zero) before it
// is used again, all multiplications come before all divisions, then the
// additions. Stored formulas were written for exactly that.

namespace {

struct FormulaError {};

bool isDelimiter(QChar c) { return c == QLatin1Char('*') || c == QLatin1Char('+') || c == QLatin1Char('/'); }

// Reads an operand: optional "-", digits, optional "." and digits. Digits
// beyond the fourth decimal are cut (four decimals are kept in memory).
Money readOperand(const QString& s) {
    static const QRegularExpression re(QStringLiteral("^-?(\\d+\\.?\\d*|\\.\\d+)$"));
    if (!re.match(s).hasMatch()) throw FormulaError{};
    auto m = Money::parse(s);
    if (!m) throw FormulaError{};
    return *m;
}

// The two-decimal result of one operation, rounded once from the exact value.
// Beyond the range of an amount the operation throws (the formula gives "E").
Money applyOperator(QChar op, Money a, Money b) {
    if (op == QLatin1Char('*')) return Money::mulRound(a, b, 2);
    if (op == QLatin1Char('/')) {
        if (b.isZero()) throw FormulaError{};
        return Money::divRound(a, b, 2);
    }
    int64_t sum = 0;
    if (__builtin_add_overflow(a.raw(), b.raw(), &sum)) throw FormulaError{};
    return Money::fromRaw(sum).roundDecimals(2);
}

// "%10.2f", trimmed.
QString twoDecimals(Money v) { return v.toString(2); }

std::optional<QString> evalFlat(QString s) {
    try {
        // Subtraction becomes the addition of a negative number; a "-" at the
        // start or after an operator stays a sign.
        for (int i = int(s.size()) - 2; i >= 1; --i) {
            if (s[i] == QLatin1Char('-') && !isDelimiter(s[i - 1]) && !isDelimiter(s[i + 1]))
                s.insert(i, QLatin1Char('+'));
        }
        for (QChar op : {QLatin1Char('*'), QLatin1Char('/'), QLatin1Char('+')}) {
            for (int pos = int(s.indexOf(op)); pos >= 0; pos = int(s.indexOf(op))) {
                int left = pos;
                while (left > 0 && !isDelimiter(s[left - 1])) --left;
                int right = pos + 1;
                while (right < s.size() && !isDelimiter(s[right])) ++right;
                const Money a = readOperand(s.mid(left, pos - left));
                const Money b = readOperand(s.mid(pos + 1, right - pos - 1));
                s.replace(left, right - left, twoDecimals(applyOperator(op, a, b)));
            }
        }
        for (int i = 0; i < s.size(); ++i)
            if (isDelimiter(s[i]) || (s[i] == QLatin1Char('-') && i > 0)) return std::nullopt;
        // What remains must be a number (or nothing at all).
        if (!s.isEmpty()) readOperand(s);
        return s;
    } catch (const FormulaError&) {
        return std::nullopt;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

Money wordValue(const QString& word) {
    if (word == QLatin1String("TTC")) return DocAmountHT + DocAmountTVA - DocDiscount;
    if (word == QLatin1String("HT")) return DocAmountHT;
    if (word == QLatin1String("TVA")) return DocAmountTVA;
    return Money(0);
}

bool isFormulaLetter(QChar c) { return c >= QLatin1Char('A') && c <= QLatin1Char('Z'); }

QString evalStampFormula(const QString& formula);

} // namespace

QString EvalFlatExpression(const QString& text) { return evalFlat(text).value_or(QStringLiteral("E")); }

QString EvalStampFormula(const QString& formula) {
    try {
        return evalStampFormula(formula);
    } catch (const std::exception&) {
        return QStringLiteral("E"); // amounts beyond the money range
    }
}

namespace {
QString evalStampFormula(const QString& formula) {
    QString s = formula.toUpper();
    s.remove(QRegularExpression(QStringLiteral("\\s")));

    // The words, from the left, by their values written with two decimals.
    for (;;) {
        int start = 0;
        while (start < s.size() && !isFormulaLetter(s[start])) ++start;
        int end = start;
        while (end < s.size() && isFormulaLetter(s[end])) ++end;
        if (end == start) break;
        const QString word = s.mid(start, end - start);
        s.replace(start, end - start, twoDecimals(wordValue(word)));
        if (end >= s.size()) break;
    }

    // Innermost parentheses first.
    while (s.contains(QLatin1Char('(')) && s.contains(QLatin1Char(')'))) {
        const int close = int(s.indexOf(QLatin1Char(')')));
        const int open = int(s.lastIndexOf(QLatin1Char('('), close));
        if (open < 0) return QStringLiteral("E"); // ")" before any "("
        const QString inner = s.mid(open + 1, close - open - 1);
        s.remove(open, close - open + 1);
        if (!inner.isEmpty()) {
            if (auto v = evalFlat(inner)) s.insert(open, *v);
        }
    }
    return evalFlat(s).value_or(QStringLiteral("E"));
}
} // namespace

Money StampDuty() {
    Money result;
    const WorkingContext& wc = WC();
    if (!wc.StampFormula.isEmpty()) {
        const QString value = EvalStampFormula(wc.StampFormula);
        if (value == QLatin1String("E")) {
            InfoBox(QStringLiteral("La formule de calcul du timbre est incorrecte ! \rVeuillez la revoir SVP"));
        } else if (!value.isEmpty()) {
            // A formula that reduces to nothing (blanks, empty parentheses) is no duty.
            result = TruncDecimals(wc.StampDecimals, Money::fromString(value));
        }
    }
    if (wc.StampCeiling > Money(0) && result > wc.StampCeiling) result = wc.StampCeiling;
    if (result < Money(0)) result = Money(0);
    return result;
}

// ---------------------------------------------------------------------------
// Windows

// Positions are kept in the dossier's NARDEX.INI.
void SaveFormPosition(QWidget* form) { SaveFormPositionTo(DossierIniFile(), form); }

void RestoreFormPosition(QWidget* form) { RestoreFormPositionFrom(DossierIniFile(), form); }

void SetPanelEditable(QWidget* panel, bool editable) {
    if (!panel) return;
    const WorkingContext& wc = WC();
    for (QObject* child : panel->children()) {
        auto* w = qobject_cast<QWidget*>(child);
        if (!w) continue;
        const bool entry = qobject_cast<QLineEdit*>(w) || qobject_cast<QPlainTextEdit*>(w) ||
            qobject_cast<QTextEdit*>(w) || qobject_cast<QComboBox*>(w) || qobject_cast<QAbstractSpinBox*>(w);
        if (!entry) continue;
        QColor color = editable && w->isEnabledTo(panel) ? wc.EditableColor : wc.ReadOnlyColor;
        if (!color.isValid()) color = QGuiApplication::palette().color(QPalette::Active, QPalette::Base);
        QPalette pal = w->palette();
        for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
            pal.setColor(group, QPalette::Base, color);
            if (qobject_cast<QComboBox*>(w)) pal.setColor(group, QPalette::Button, color);
        }
        w->setPalette(pal);
    }
}

// ---------------------------------------------------------------------------
// Calculator

void RunCalculator() {
    QString error;
    if (!StartCalculator(ProgramIniFile(), &error)) MsgBox(error, mtError, mbOK);
}
