/*
 * Turns the standing that Figures computes for one party, on the side fixed at construction, into
 * follow-up figures, and spells dates in words.
 */
#include "money/FollowUp.h"

#include "platform/Format.h"

FollowUp::FollowUp(fb::Connection& conn, PartySide side, int exerciseYear)
    : m_side(side), m_figures(conn, exerciseYear) {}

FollowUp::~FollowUp() = default;

FollowUpFigures FollowUp::At(qint64 party, const QDate& date) {
    const PartyStanding s = m_figures.PartyStandingAt(m_side, party, date);
    FollowUpFigures f;
    f.opening = s.opening;
    f.turnover = s.turnover;
    f.paid = s.netPaid;
    f.balance = s.balance;
    f.lastDocument = s.lastDocument;
    f.documents = s.documents;
    return f;
}

QString DateInWords(const QDate& d) {
    // An invalid QDate has weekday and month 0, which would pass below as a Sunday.
    if (!d.isValid()) return QString();
    // DayNames counts from Sunday (1); Qt from Monday (1) to Sunday (7).
    const int weekday = d.dayOfWeek() % 7 + 1;
    // Sunday gives 7 % 7 + 1 = 1, Monday 2; the month indexes unshifted, from 1.
    return DayNames[weekday] + QLatin1Char(' ') + QString::number(d.day()) + QLatin1Char(' ') + MonthNames[d.month()] +
        QLatin1Char(' ') + QString::number(d.year());
}
