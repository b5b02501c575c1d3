// The stamp-duty formula and the duty of a document.
#include "core/StampDuty.h"
#include "platform/Format.h"

#include <QRegularExpression>

#include <optional>
#include <stdexcept>

const QString kStampFormulaError =
    QStringLiteral("La formule de calcul du timbre est incorrecte ! \rVeuillez la revoir SVP");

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

Money wordValue(const QString& word, const DocAmounts& amounts) {
    if (word == QLatin1String("TTC")) return amounts.ht + amounts.tva - amounts.discount;
    if (word == QLatin1String("HT")) return amounts.ht;
    if (word == QLatin1String("TVA")) return amounts.tva;
    return Money(0);
}

bool isFormulaLetter(QChar c) { return c >= QLatin1Char('A') && c <= QLatin1Char('Z'); }

QString evalStampFormula(const QString& formula, const DocAmounts& amounts);

} // namespace

QString EvalFlatExpression(const QString& text) { return evalFlat(text).value_or(QStringLiteral("E")); }

QString EvalStampFormula(const QString& formula, const DocAmounts& amounts) {
    try {
        return evalStampFormula(formula, amounts);
    } catch (const std::exception&) {
        return QStringLiteral("E"); // amounts beyond the money range
    }
}

namespace {
QString evalStampFormula(const QString& formula, const DocAmounts& amounts) {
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
        s.replace(start, end - start, twoDecimals(wordValue(word, amounts)));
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

StampResult StampDuty(const StampRule& rule, const DocAmounts& amounts) {
    StampResult result;
    if (!rule.formula.isEmpty()) {
        const QString value = EvalStampFormula(rule.formula, amounts);
        if (value == QLatin1String("E")) {
            result.error = kStampFormulaError;
        } else if (!value.isEmpty()) {
            // A formula that reduces to nothing (blanks, empty parentheses) is no duty.
            result.amount = TruncDecimals(rule.decimals, Money::fromString(value));
        }
    }
    if (rule.ceiling > Money(0) && result.amount > rule.ceiling) result.amount = rule.ceiling;
    if (result.amount < Money(0)) result.amount = Money(0);
    return result;
}
