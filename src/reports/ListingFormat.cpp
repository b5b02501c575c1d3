#include "reports/ListingFormat.h"

#include <iterator>

#include "core/global.h"
#include "platform/Format.h"

namespace listing {

// The currency format written straight into one buffer: a long listing prints
// hundreds of thousands of amounts, and the general format builds each one
// through several intermediate strings. Same text as FormatCurrency (which
// never begins or ends with a blank).
namespace {
int currencyDecimals() { return qBound(0, ProcessFormats().CurrencyDecimals, 4); }
// An amount at `decimals`: one already within them (most are) needs no rounding.
Money roundedTo(Money amount, int decimals) {
    qint64 unit = 1;
    for (int i = decimals; i < 4; ++i) unit *= 10;
    return amount.raw() % unit == 0 ? amount : amount.roundDecimals(decimals);
}
} // namespace

Money PrintedAmount(Money amount) { return roundedTo(amount, currencyDecimals()); }

QString MoneyText(Money amount) {
    const LocaleFormats& f = ProcessFormats();
    const int decimals = currencyDecimals();
    const Money rounded = roundedTo(amount, decimals);
    const qint64 raw = rounded.raw();
    // The magnitude as an unsigned value: the most negative amount has no opposite.
    const quint64 a = raw < 0 ? quint64(0) - quint64(raw) : quint64(raw);
    quint64 whole = a / quint64(Money::Scale);
    const quint64 fraction = a % quint64(Money::Scale);
    // 20 digits, 6 separators, the sign, the decimal separator and 4 decimals.
    char16_t buf[40];
    int end = int(std::size(buf));
    int at = end;
    if (decimals > 0) {
        char16_t digits[4];
        quint64 rest = fraction;
        for (int i = 3; i >= 0; --i, rest /= 10) digits[i] = char16_t(u'0' + rest % 10);
        at -= decimals;
        for (int i = 0; i < decimals; ++i) buf[at + i] = digits[i];
        buf[--at] = f.DecimalSeparator.unicode();
    }
    int count = 0;
    do {
        if (count > 0 && count % 3 == 0) buf[--at] = f.ThousandSeparator.unicode();
        buf[--at] = char16_t(u'0' + whole % 10);
        whole /= 10;
        ++count;
    } while (whole > 0);
    if (raw < 0) buf[--at] = u'-';
    return QString(reinterpret_cast<const QChar*>(buf + at), end - at);
}

QString QuantityText(Money quantity, bool integerQuantities) {
    return integerQuantities ? QString::number(quantity.integerPart()) : FormatQuantity(quantity);
}

QString DateText(const QDate& date) {
    // A listing sorted by date prints one date row after row: the text of the
    // last one is kept (with the format it was written in).
    thread_local QDate lastDate;
    thread_local QString lastFormat, lastText;
    const QString& format = ProcessFormats().ShortDateFormat;
    if (date.isValid() && date == lastDate && format == lastFormat) return lastText;
    lastText = FormatDate(date);
    lastDate = date;
    lastFormat = format;
    return lastText;
}

QString MoneyOrBlank(Money amount) { return amount == Money(0) ? QString() : MoneyText(amount); }

QString QuantityOrBlank(Money quantity, bool integerQuantities) {
    return quantity == Money(0) ? QString() : QuantityText(quantity, integerQuantities);
}

QString PeriodCaption(const QDate& first, const QDate& last) {
    return QStringLiteral("Période du ") + DateText(first) + QStringLiteral("  au ") + DateText(last);
}

QString MonthCaption(int month, int exerciseYear) {
    if (month < 1 || month > 12) return QString();
    const QString& name = MonthNames[month];
    // Avril, Août and Octobre take the elided article.
    const bool elided = month == 4 || month == 8 || month == 10;
    return (elided ? QStringLiteral("Mois d'") : QStringLiteral("Mois de ")) + name + QLatin1Char(' ') +
        QString::number(exerciseYear);
}

std::optional<std::pair<QDate, QDate>> MonthBounds(int month, int exerciseYear) {
    if (month < 1 || month > 12) return std::nullopt;
    const QDate first(exerciseYear, month, 1);
    return std::make_pair(first, QDate(exerciseYear, month, first.daysInMonth()));
}

std::pair<QDate, QDate> YearBounds(int exerciseYear) {
    return {QDate(exerciseYear, 1, 1), QDate(exerciseYear, 12, 31)};
}

report::PageSetup PaperFor(int reportPaper, const report::PageSetup& own) {
    if (reportPaper != 0 && reportPaper != 1) return own;
    report::PageSetup p = reportPaper == 0 ? report::PageSetup::A4() : report::PageSetup::Letter();
    p.landscape = own.landscape;
    p.marginsMm = own.marginsMm;
    return p;
}

} // namespace listing
