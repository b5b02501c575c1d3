#include "reports/ListingFormat.h"

#include "platform/Format.h"

namespace listing {

QString MoneyText(Money amount) { return FormatCurrency(amount).trimmed(); }

QString QuantityText(Money quantity, bool integerQuantities) {
    return integerQuantities ? QString::number(quantity.integerPart()) : MoneyText(quantity);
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
