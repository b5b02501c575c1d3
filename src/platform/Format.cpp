// Number, amount, date and text formatting with the program's own formats.
#include "platform/Format.h"

#include <QRegularExpression>

// ---------------------------------------------------------------------------
// Name tables

const QString DayNames[8] = {
    QString(),
    QStringLiteral("Dimanche"),
    QStringLiteral("Lundi"),
    QStringLiteral("Mardi"),
    QStringLiteral("Mercredi"),
    QStringLiteral("Jeudi"),
    QStringLiteral("Vendredi"),
    QStringLiteral("Samedi"),
};

const QString MonthNames[13] = {
    QString(),
    QStringLiteral("Janvier"),
    QStringLiteral("Février"),
    QStringLiteral("Mars"),
    QStringLiteral("Avril"),
    QStringLiteral("Mai"),
    QStringLiteral("Juin"),
    QStringLiteral("Juillet"),
    QStringLiteral("Août"),
    QStringLiteral("Septembre"),
    QStringLiteral("Octobre"),
    QStringLiteral("Novembre"),
    QStringLiteral("Décembre"),
};

// ---------------------------------------------------------------------------
// Formatting

QString FormatAmount(int decimalsFlag, Money amount, int amountDecimals) {
    // The shortest decimal text of the absolute value, then its decimals cut
    // (never rounded) to the given number of decimals.
    const int decimals = qBound(0, amountDecimals, 4);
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
    "Un",
    "Deux",
    "Trois",
    "Quatre",
    "Cinq",
    "Six",
    "Sept",
    "Huit",
    "Neuf",
    "Dix",
    "Onze",
    "Douze",
    "Treize",
    "Quatorze",
    "Quinze",
    "Seize",
    "Dix Sept",
    "Dix Huit",
    "Dix Neuf",
    "Vingt",
    "Vingt et Un",
    "Vingt Deux",
    "Vingt Trois",
    "Vingt Quatre",
    "Vingt Cinq",
    "Vingt Six",
    "Vingt Sept",
    "Vingt Huit",
    "Vingt Neuf",
    "Trente",
    "Trente et Un",
    "Trente Deux",
    "Trente Trois",
    "Trente Quatre",
    "Trente Cinq",
    "Trente Six",
    "Trente Sept",
    "Trente Huit",
    "Trente Neuf",
    "Quarante",
    "Quarante et Un",
    "Quarante Deux",
    "Quarante Trois",
    "Quarante Quatre",
    "Quarante Cinq",
    "Quarante Six",
    "Quarante Sept",
    "Quarante Huit",
    "Quarante Neuf",
    "Cinquante",
    "Cinquante et Un",
    "Cinquante Deux",
    "Cinquante Trois",
    "Cinquante Quatre",
    "Cinquante Cinq",
    "Cinquante Six",
    "Cinquante Sept",
    "Cinquante Huit",
    "Cinquante Neuf",
    "Soixante",
    "Soixante et Un",
    "Soixante Deux",
    "Soixante Trois",
    "Soixante Quatre",
    "Soixante Cinq",
    "Soixante Six",
    "Soixante Sept",
    "Soixante Huit",
    "Soixante Neuf",
    "Soixante Dix",
    "Soixante et Onze",
    "Soixante Douze",
    "Soixante Treize",
    "Soixante Quatorze",
    "Soixante Quinze",
    "Soixante Seize",
    "Soixante Dix Sept",
    "Soixante Dix Huit",
    "Soixante Dix Neuf",
    "Quatre Vingt",
    "Quatre Vingt ET Un",
    "Quatre Vingt Deux",
    "Quatre Vingt Trois",
    "Quatre Vingt Quatre",
    "Quatre Vingt Cinq",
    "Quatre Vingt Six",
    "Quatre Vingt Sept",
    "Quatre Vingt Huit",
    "Quatre Vingt Neuf",
    "Quatre Vingt Dix",
    "Quatre Vingt et Onze",
    "Quatre Vingt Douze",
    "Quatre Vingt Treize",
    "Quatre Vingt Quatorze",
    "Quatre Vingt Quinze",
    "Quatre Vingt Seize",
    "Quatre Vingt Dix Sept",
    "Quatre Vingt Dix Huit",
    "Quatre Vingt Dix Neuf",
};

QString groupWords(int value) { return value > 0 ? NumberToWords999(QString::number(value)).trimmed() : QString(); }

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
        g.millions +=
            g.millions.toUpper() == QLatin1String("UN") ? QStringLiteral(" Million ") : QStringLiteral(" Millions ");
    return g;
}

} // namespace

QString NumberToWords999(const QString& group) {
    bool ok = false;
    const int value = group.trimmed().toInt(&ok);
    if (!ok || value <= 0 || value > 999) return QString();
    if (value < 100) return QString::fromUtf8(kWords99[value]);
    const int hundreds = value / 100;
    QString words =
        hundreds == 1 ? QStringLiteral("Cent") : QString::fromUtf8(kWords99[hundreds]) + QStringLiteral(" Cent");
    if (value % 100) words += QLatin1Char(' ') + QString::fromUtf8(kWords99[value % 100]);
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
        words =
            bw + (bw.toUpper() == QLatin1String("UN") ? QStringLiteral(" Milliard ") : QStringLiteral(" Milliards "));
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
    static const QRegularExpression re(QStringLiteral("^\\s*[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?\\s*$"));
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

QString FormatDate(const QDate& d) { return d.isValid() ? d.toString(ProcessFormats().ShortDateFormat) : QString(); }

QString FormatTime(const QTime& t) { return t.isValid() ? t.toString(ProcessFormats().LongTimeFormat) : QString(); }

QTime WholeSeconds(const QTime& t) { return QTime(t.hour(), t.minute(), t.second()); }

// ---------------------------------------------------------------------------
// Search

// The lists' search text against a value (both upper-cased and trimmed):
// without "*" the value begins with the text; with "*" the text's first
// fragment begins the value's first word (a value of one word needs nothing
// more) and each later fragment begins a later word, in order ("COCA*1" finds
// "COCA COLA 1L").
bool MatchesSearch(const QString& pattern, const QString& text) {
    const QString p = pattern.toUpper().trimmed();
    const QString t = text.toUpper().trimmed();
    if (p.isEmpty()) return true;
    const QStringList fragments = p.split(QLatin1Char('*'));
    if (fragments.size() == 1) return t.startsWith(p);
    // The first fragment begins the first word; a text of one word is matched
    // by it alone.
    const int blank = t.indexOf(QLatin1Char(' '));
    if (blank < 0) return t.startsWith(fragments.first());
    if (!t.left(blank).startsWith(fragments.first())) return false;
    // Each later fragment begins a later word, in the order typed; a word
    // serves one fragment only.
    qsizetype from = blank;
    for (qsizetype i = 1; i < fragments.size(); ++i) {
        const QString f = fragments.at(i).trimmed();
        if (f.isEmpty()) continue;
        qsizetype start = -1;
        for (qsizetype k = from; k < t.size(); ++k) {
            const bool wordStart = t.at(k) != QLatin1Char(' ') && k > 0 && t.at(k - 1) == QLatin1Char(' ');
            if (wordStart && QStringView(t).mid(k).startsWith(f)) {
                start = k;
                break;
            }
        }
        if (start < 0) return false;
        // The next fragment begins after the word where this one ends.
        from = t.indexOf(QLatin1Char(' '), start + f.size() - 1);
        if (from < 0) from = t.size();
    }
    return true;
}
