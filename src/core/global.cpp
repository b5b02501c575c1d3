// The program's free helper routines.
#include "core/global.h"
#include "core/UMsgBox.h"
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

const QString DayNames[8] = {
    QString(),
    QStringLiteral("Dimanche"), QStringLiteral("Lundi"), QStringLiteral("Mardi"), QStringLiteral("Mercredi"),
    QStringLiteral("Jeudi"), QStringLiteral("Vendredi"), QStringLiteral("Samedi"),
};

const QString MonthNames[13] = {
    QString(),
    QStringLiteral("Janvier"), QStringLiteral("Février"), QStringLiteral("Mars"), QStringLiteral("Avril"),
    QStringLiteral("Mai"), QStringLiteral("Juin"), QStringLiteral("Juillet"), QStringLiteral("Août"),
    QStringLiteral("Septembre"), QStringLiteral("Octobre"), QStringLiteral("Novembre"), QStringLiteral("Décembre"),
};

const QString PaymentModeNames[5] = {
    QStringLiteral("Espèce"), QStringLiteral("Chèque"), QStringLiteral("Terme"), QStringLiteral("Virement"),
    QStringLiteral("Versement"),
};

QString CopyTableList[30];

void ClearCopyTableList() {
    for (QString& s : CopyTableList) s.clear();
}

Money DocAmountHT, DocAmountTVA, DocDiscount;

// ---------------------------------------------------------------------------
// Formatting

QString FormatAmount(int decimalsFlag, Money amount) {
    // The shortest decimal text of the absolute value, then its decimals cut
    // (never rounded) to the dossier's number of decimals.
    const int decimals = qBound(0, WC().AmountDecimals, 4);
    const QString text = amount.abs().toString();
    QString intPart = text;
    QString decPart;
    const int dot = text.indexOf(QLatin1Char('.'));
    if (dot >= 0) {
        intPart = text.left(dot);
        decPart = text.mid(dot + 1, decimals);
    }

    // Groups of three digits separated by a blank.
    if (intPart.size() >= 4) {
        const int padded = (intPart.size() + 2) / 3 * 3;
        intPart = intPart.rightJustified(padded, QLatin1Char(' '));
        QString grouped;
        for (int i = 0; i < intPart.size(); i += 3) grouped += intPart.mid(i, 3) + QLatin1Char(' ');
        intPart = grouped.trimmed();
    }

    QString result = intPart;
    if (decimalsFlag > 0) {
        if (decPart.size() < 2) decPart = decPart.leftJustified(2, QLatin1Char('0'));
        result += QLatin1Char('.') + decPart;
    }
    if (amount < Money(0)) result.prepend(QLatin1Char('-'));
    return result;
}

namespace {

const char* const kWords99[100] = {
    "",
    "Un", "Deux", "Trois", "Quatre", "Cinq", "Six", "Sept", "Huit", "Neuf", "Dix",
    "Onze", "Douze", "Treize", "Quatorze", "Quinze", "Seize", "Dix Sept", "Dix Huit", "Dix Neuf", "Vingt",
    "Vingt et Un", "Vingt Deux", "Vingt Trois", "Vingt Quatre", "Vingt Cinq", "Vingt Six", "Vingt Sept",
    "Vingt Huit", "Vingt Neuf", "Trente",
    "Trente et Un", "Trente Deux", "Trente Trois", "Trente Quatre", "Trente Cinq", "Trente Six", "Trente Sept",
    "Trente Huit", "Trente Neuf", "Quarante",
    "Quarante et Un", "Quarante Deux", "Quarante Trois", "Quarante Quatre", "Quarante Cinq", "Quarante Six",
    "Quarante Sept", "Quarante Huit", "Quarante Neuf", "Cinquante",
    "Cinquante et Un", "Cinquante Deux", "Cinquante Trois", "Cinquante Quatre", "Cinquante Cinq",
    "Cinquante Six", "Cinquante Sept", "Cinquante Huit", "Cinquante Neuf", "Soixante",
    "Soixante et Un", "Soixante Deux", "Soixante Trois", "Soixante Quatre", "Soixante Cinq", "Soixante Six",
    "Soixante Sept", "Soixante Huit", "Soixante Neuf", "Soixante Dix",
    "Soixante et Onze", "Soixante Douze", "Soixante Treize", "Soixante Quatorze", "Soixante Quinze",
    "Soixante Seize", "Soixante Dix Sept", "Soixante Dix Huit", "Soixante Dix Neuf", "Quatre Vingt",
    "Quatre Vingt ET Un", "Quatre Vingt Deux", "Quatre Vingt Trois", "Quatre Vingt Quatre", "Quatre Vingt Cinq",
    "Quatre Vingt Six", "Quatre Vingt Sept", "Quatre Vingt Huit", "Quatre Vingt Neuf", "Quatre Vingt Dix",
    "Quatre Vingt et Onze", "Quatre Vingt Douze", "Quatre Vingt Treize", "Quatre Vingt Quatorze",
    "Quatre Vingt Quinze", "Quatre Vingt Seize", "Quatre Vingt Dix Sept", "Quatre Vingt Dix Huit",
    "Quatre Vingt Dix Neuf",
};

QString groupWords(int value) {
    return value > 0 ? NumberToWords999(QString::number(value)).trimmed() : QString();
}

// Words of an integer of at most nine digits, split in millions, thousands
// and units; each group empty when it is 0.
struct Groups {
    QString millions, thousands, units;
};

Groups wordsOfGroups(int64_t value) {
    Groups g;
    g.millions = groupWords(int((value / 1000000) % 1000));
    g.thousands = groupWords(int((value / 1000) % 1000));
    g.units = groupWords(int(value % 1000));
    if (!g.thousands.isEmpty())
        g.thousands = g.thousands.toUpper() == QLatin1String("UN") ? QStringLiteral(" Mille ")
                                                                    : g.thousands + QStringLiteral(" Mille ");
    if (!g.millions.isEmpty())
        g.millions += g.millions.toUpper() == QLatin1String("UN") ? QStringLiteral(" Million ")
                                                                   : QStringLiteral(" Millions ");
    return g;
}

} // namespace

QString NumberToWords999(const QString& group) {
    bool ok = false;
    const int value = group.trimmed().toInt(&ok);
    if (!ok || value <= 0 || value > 999) return QString();
    if (value < 100) return QString::fromUtf8(kWords99[value]);
    const int hundreds = value / 100;
    QString words = hundreds == 1 ? QStringLiteral("Cent ")
                                  : QString::fromUtf8(kWords99[hundreds]) + QStringLiteral(" Cent ");
    if (value % 100) words += QString::fromUtf8(kWords99[value % 100]);
    return words;
}

QString AmountInWords(Money amount) {
    const QString text = amount.abs().toString();
    QString cents;
    int64_t whole = amount.abs().integerPart();
    const int dot = text.indexOf(QLatin1Char('.'));
    if (dot >= 0) {
        cents = text.mid(dot + 1, 2);
        if (cents.size() == 1) cents += QLatin1Char('0');
        cents += QStringLiteral(" Cts");
    }

    // Nine digits: millions, thousands, units. Above, the billions are written
    // in front with the same words ("Milliard"), where a cut to nine
    // characters would give nonsense.
    const int64_t billions = whole / 1000000000;
    const Groups g = wordsOfGroups(whole % 1000000000);
    QString words;
    if (billions > 0) {
        const Groups b = wordsOfGroups(billions);
        const QString bw = (b.millions + b.thousands + b.units).trimmed();
        words = bw + (bw.toUpper() == QLatin1String("UN") ? QStringLiteral(" Milliard ")
                                                           : QStringLiteral(" Milliards "));
    }
    words = (words + g.millions + g.thousands + g.units).trimmed();

    const bool wholeMillions = g.thousands.isEmpty() && g.units.isEmpty();
    if (!words.isEmpty() && !cents.isEmpty())
        return words + (wholeMillions ? QStringLiteral(" de Dinars ") : QStringLiteral(" Dinars ")) +
               QStringLiteral("et ") + cents;
    if (!cents.isEmpty()) return cents;
    if (!words.isEmpty()) return words + (wholeMillions ? QStringLiteral(" de Dinars") : QStringLiteral(" Dinars"));
    return QString();
}

QString PadLeft(const QString& text, const QString& fill, int length) {
    QString prefix;
    for (int n = length - int(text.size()); n > 0; --n) prefix += fill;
    return prefix + text;
}

QString PadRight(const QString& text, const QString& fill, int length) {
    QString result = text;
    for (int n = length - int(text.size()); n > 0; --n) result += fill;
    return result;
}

bool IsNumber(const QString& text) {
    // A floating number as the program reads one: optional sign, digits with
    // "." as decimal separator, optional exponent; blanks around are allowed.
    static const QRegularExpression re(
        QStringLiteral("^\\s*[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?\\s*$"));
    if (!re.match(text).hasMatch()) return false;
    bool ok = false;
    text.trimmed().toDouble(&ok); // out of the floating range is no number either
    return ok;
}

QString KeepNumericChars(const QString& text) {
    QString result;
    for (QChar c : text.trimmed()) {
        if ((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('+') || c == QLatin1Char('-') ||
            c == QLatin1Char('*') || c == QLatin1Char('/') || c == QLatin1Char('.'))
            result += c;
    }
    return result;
}

int MonthOfDate(const QDate& d) { return d.month(); }
int YearOfDate(const QDate& d) { return d.year(); }

QString StripAmpersand(const QString& caption) {
    QString result = caption;
    const int i = result.indexOf(QLatin1Char('&'));
    if (i >= 0) result.remove(i, 1);
    return result;
}

// ---------------------------------------------------------------------------
// Process formats

LocaleFormats& ProcessFormats() {
    static LocaleFormats formats;
    return formats;
}

void SetLocaleFormats() { ProcessFormats() = LocaleFormats(); }

QString FormatCurrency(Money amount) {
    const LocaleFormats& f = ProcessFormats();
    const int decimals = qBound(0, f.CurrencyDecimals, 4);
    const Money rounded = amount.roundDecimals(decimals);
    const QString text = rounded.abs().toString(decimals);
    const int dot = text.indexOf(QLatin1Char('.'));
    QString whole = dot < 0 ? text : text.left(dot);
    for (int i = whole.size() - 3; i > 0; i -= 3) whole.insert(i, f.ThousandSeparator);
    QString result = whole;
    if (dot >= 0) result += f.DecimalSeparator + text.mid(dot + 1);
    // An amount rounded to nothing is written without a sign.
    if (rounded < Money(0)) result.prepend(QLatin1Char('-'));
    return result;
}

QString FormatDate(const QDate& d) {
    return d.isValid() ? d.toString(ProcessFormats().ShortDateFormat) : QString();
}

QString FormatTime(const QTime& t) {
    return t.isValid() ? t.toString(ProcessFormats().LongTimeFormat) : QString();
}

QTime WholeSeconds(const QTime& t) { return QTime(t.hour(), t.minute(), t.second()); }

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
// Search

bool MatchesSearch(const QString& pattern, const QString& text) {
    const QString p = pattern.toUpper().trimmed();
    const QString t = text.toUpper().trimmed();
    if (p.isEmpty()) return true;
    const int star = p.indexOf(QLatin1Char('*'));
    if (star < 0) return t.startsWith(p);
    const QString head = p.left(star);
    const QString tail = p.mid(star + 1).trimmed();
    const int blank = t.indexOf(QLatin1Char(' '));
    if (blank < 0) return t.startsWith(head);
    const QString firstWord = t.left(blank);
    const QString rest = t.mid(blank + 1).trimmed();
    return firstWord.startsWith(head) && rest.startsWith(tail);
}

// ---------------------------------------------------------------------------
// Stamp duty
//
// The formula language keeps its evaluation order and rounding: every partial
// result is written with two decimals (rounded half away from zero) before it
// is used again, all multiplications come before all divisions, then the
// additions. Stored formulas were written for exactly that.

namespace {

struct FormulaError {};

bool isDelimiter(QChar c) {
    return c == QLatin1Char('*') || c == QLatin1Char('+') || c == QLatin1Char('/');
}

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

QString EvalFlatExpression(const QString& text) {
    return evalFlat(text).value_or(QStringLiteral("E"));
}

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

namespace {

// A window whose size the user cannot change (the dialog border).
bool hasFixedSize(const QWidget* form) {
    return form->minimumSize() == form->maximumSize();
}

} // namespace

void SaveFormPosition(QWidget* form) {
    if (!form || form->objectName().isEmpty()) return;
    IniFile ini(DossierIniFile());
    const QString section = form->objectName();
    const QPoint pos = form->pos();
    ini.WriteInteger(section, QStringLiteral("TOP"), pos.y());
    ini.WriteInteger(section, QStringLiteral("LEFT"), pos.x());
    ini.WriteInteger(section, QStringLiteral("WIDTH"), form->width());
    ini.WriteInteger(section, QStringLiteral("HEIGHT"), form->height());
}

void RestoreFormPosition(QWidget* form) {
    if (!form || form->objectName().isEmpty()) return;
    const IniFile ini(DossierIniFile());
    const QString section = form->objectName();
    const QPoint pos = form->pos();
    const int top = ini.ReadInteger(section, QStringLiteral("TOP"), pos.y());
    const int left = ini.ReadInteger(section, QStringLiteral("LEFT"), pos.x());
    int width = form->width();
    int height = form->height();
    if (!hasFixedSize(form)) {
        width = ini.ReadInteger(section, QStringLiteral("WIDTH"), width);
        height = ini.ReadInteger(section, QStringLiteral("HEIGHT"), height);
    }
    // A position saved on a screen that is no longer there would put the
    // window out of sight: then the window keeps its own position.
    const QRect wanted(left, top, qMax(width, 1), qMax(height, 1));
    bool visible = QGuiApplication::screens().isEmpty();
    for (const QScreen* screen : QGuiApplication::screens())
        if (screen->availableVirtualGeometry().intersects(wanted)) visible = true;
    if (visible) form->move(left, top);
    if (width > 0 && height > 0) form->resize(width, height);
}

void SetPanelEditable(QWidget* panel, bool editable) {
    if (!panel) return;
    const WorkingContext& wc = WC();
    for (QObject* child : panel->children()) {
        auto* w = qobject_cast<QWidget*>(child);
        if (!w) continue;
        const bool entry = qobject_cast<QLineEdit*>(w) || qobject_cast<QPlainTextEdit*>(w) ||
                           qobject_cast<QTextEdit*>(w) || qobject_cast<QComboBox*>(w) ||
                           qobject_cast<QAbstractSpinBox*>(w);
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

bool WindowSystemFades() {
    const QString p = QGuiApplication::platformName();
    return p != QLatin1String("offscreen") && p != QLatin1String("minimal") && !p.startsWith(QLatin1String("wayland"));
}

void FadeOut(QWidget* window, int from, int step, int stepMs) {
    if (!window->isVisible() || !WindowSystemFades()) return;
    for (int level = from; level >= 10; level -= step) {
        window->setWindowOpacity(level / 255.0);
        QElapsedTimer t;
        t.start();
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        if (t.elapsed() < stepMs) QThread::msleep(stepMs - t.elapsed());
    }
}

// ---------------------------------------------------------------------------
// Calculator

void RunCalculator() {
    QString error;
    if (!StartCalculator(ProgramIniFile(), &error)) MsgBox(error, mtError, mbOK);
}
