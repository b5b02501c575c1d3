#include "money/FollowUp.h"

#include "fb/Query.h"
#include "money/TillFigures.h"
#include "platform/Format.h"

FollowUp::FollowUp(fb::Connection& conn, PartySide side, int exerciseYear)
    : m_conn(conn), m_side(side), m_figures(conn, exerciseYear) {}

FollowUp::~FollowUp() = default;

fb::Query& FollowUp::query(const QString& sql) {
    auto& q = m_queries[sql];
    if (!q) {
        q = std::make_unique<fb::Query>(m_conn, sql);
        q->Prepare();
    }
    return *q;
}

QString FollowUp::PaidSql(PartySide side) {
    const PartyTables& t = TablesOf(side);
    // A financial credit note's row is no payment: on credit it counts
    // nothing here (the turnover took the note), refunded it is the money
    // given back. The party's rows are found through its index alone (the
    // date's would bring every row of the year up to the day).
    return QStringLiteral("SELECT SUM(%4) FROM %1 A WHERE A.%2=:ID AND A.%3+0<=:D")
        .arg(t.payments, t.partyId, t.paymentDate, till::NetPaidSql(side, QStringLiteral("A")));
}

QString FollowUp::DocumentsSql(PartySide side) {
    const PartyTables& t = TablesOf(side);
    // The document with the highest number, and how many there are (the
    // party's through its index alone, as its payments).
    return QStringLiteral(
               "SELECT (SELECT COUNT(*) FROM %1 WHERE %2=:ID AND DFACT+0<=:D), "
               "(SELECT FIRST 1 DFACT FROM %1 WHERE %2=:ID AND DFACT+0<=:D ORDER BY NOFACT DESC), "
               "(SELECT OLDSOLDE FROM %3 WHERE %2=:ID) FROM RDB$DATABASE")
        .arg(t.docs, t.partyId, t.partyTable);
}

FollowUpFigures FollowUp::At(qint64 party, const QDate& date) {
    FollowUpFigures f;
    {
        fb::Query& q = query(DocumentsSql(m_side));
        q.ParamByName(QStringLiteral("ID")).AsInteger(party);
        q.ParamByName(QStringLiteral("D")).AsDate(date);
        q.Open();
        f.documents = int(q.FieldByIndex(0).AsInteger());
        if (!q.FieldByIndex(1).IsNull()) f.lastDocument = q.FieldByIndex(1).AsDate();
        f.opening = q.FieldByIndex(2).AsDecimal();
        q.Close();
    }
    {
        fb::Query& q = query(PaidSql(m_side));
        q.ParamByName(QStringLiteral("ID")).AsInteger(party);
        q.ParamByName(QStringLiteral("D")).AsDate(date);
        q.Open();
        f.paid = q.FieldByIndex(0).AsDecimal();
        q.Close();
    }
    f.turnover = m_figures.PartyTurnoverTo(m_side, party, date);
    f.balance = m_figures.PartyBalanceAt(m_side, party, date, QTime());
    return f;
}

QString DateInWords(const QDate& d) {
    if (!d.isValid()) return QString();
    // DayNames counts from Sunday (1); Qt from Monday (1) to Sunday (7).
    const int weekday = d.dayOfWeek() % 7 + 1;
    return DayNames[weekday] + QLatin1Char(' ') + QString::number(d.day()) + QLatin1Char(' ') + MonthNames[d.month()] +
        QLatin1Char(' ') + QString::number(d.year());
}
