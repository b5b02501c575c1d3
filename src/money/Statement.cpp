#include "money/Statement.h"

#include <QRegularExpression>
#include <algorithm>
#include "fb/Query.h"
#include "money/DocTotalSql.h"
#include "platform/Format.h"

QDate ReadDateText(const QString& text) {
    static const QRegularExpression re(QStringLiteral("^\\s*(\\d{1,2})/(\\d{1,2})/(\\d{4})\\s*$"));
    const QRegularExpressionMatch m = re.match(text);
    if (!m.hasMatch()) return QDate();
    return QDate(m.captured(3).toInt(), m.captured(2).toInt(), m.captured(1).toInt());
}

PeriodFault CheckPeriod(const QString& start, const QString& end, int exerciseYear) {
    const QDate d1 = ReadDateText(start);
    if (!d1.isValid()) return PeriodFault::BadStart;
    const QDate d2 = ReadDateText(end);
    if (!d2.isValid()) return PeriodFault::BadEnd;
    if (d2 < d1) return PeriodFault::EndBeforeStart;
    if (exerciseYear != 0 && d1.year() != exerciseYear && d2.year() != exerciseYear) return PeriodFault::OutsideYear;
    return PeriodFault::None;
}

QString PeriodFaultMessage(PeriodFault fault) {
    switch (fault) {
    case PeriodFault::BadStart: return QStringLiteral("La date de debut période est incorrecte !");
    case PeriodFault::BadEnd: return QStringLiteral("La date de fin période est incorrecte !");
    case PeriodFault::EndBeforeStart: return QStringLiteral("La date de fin est inferieure à la date de debut !");
    case PeriodFault::OutsideYear: return QStringLiteral("La période est hors exercice !");
    case PeriodFault::None: break;
    }
    return QString();
}

StatementRules CustomerStatementRules(bool dailyNumbering) {
    StatementRules r;
    r.side = PartySide::Customer;
    r.columnBySign = false;
    r.dailyNumbers = dailyNumbering;
    r.shiftPaymentTime = true;
    r.creditPrefix = QStringLiteral("AF");
    return r;
}

StatementRules SupplierStatementRules() {
    StatementRules r;
    r.side = PartySide::Supplier;
    r.columnBySign = true;
    r.creditPrefix = QStringLiteral("AF_F");
    return r;
}

QTime ShiftedPaymentTime(const QTime& t) {
    // 1/680 of a day, to the millisecond; a payment late in the day stays on it.
    static constexpr int kShiftMs = 127059;
    const QTime base = t.isValid() ? t : QTime(0, 0);
    const int ms = std::min(base.msecsSinceStartOfDay() + kShiftMs, 86399999);
    return QTime::fromMSecsSinceStartOfDay(ms);
}

QString OpeningLabel(const QDate& dayBefore) {
    return QStringLiteral("Situation au ") + FormatDate(dayBefore) + QStringLiteral(" ...");
}

void RunBalance(std::vector<StatementRow>& rows, bool creditRaises, Money* debit, Money* credit) {
    std::stable_sort(rows.begin(), rows.end(), [](const StatementRow& a, const StatementRow& b) {
        // The engine's DATE + TIME: a row without date or time comes first.
        const bool au = !a.date.isValid() || !a.time.isValid(), bu = !b.date.isValid() || !b.time.isValid();
        if (au != bu) return au;
        if (!au) {
            if (a.date != b.date) return a.date < b.date;
            if (a.time != b.time) return a.time < b.time;
        }
        if (a.type != b.type) return a.type < b.type;
        return a.num < b.num;
    });
    Money db, cr, bal;
    for (StatementRow& r : rows) {
        db += r.debit;
        cr += r.credit.abs();
        bal += creditRaises ? r.credit - r.debit : r.debit - r.credit;
        r.balance = bal;
    }
    if (debit) *debit = db;
    if (credit) *credit = cr;
}

Statement BuildStatement(fb::Connection& conn, const StatementRules& rules, qint64 party, const QDate& from,
                         const QDate& to, int exerciseYear) {
    const PartyTables& t = TablesOf(rules.side);
    Statement st;
    const QDate dayBefore = from.addDays(-1);
    st.opening = PartyBalanceAt(conn, rules.side, party, dayBefore, QTime(), exerciseYear);
    int num = 1;
    if (!st.opening.isZero()) {
        StatementRow o;
        o.num = 1;
        o.label = OpeningLabel(dayBefore);
        if (st.opening >= Money(0))
            o.debit = st.opening;
        else
            o.credit = -st.opening;
        st.rows.push_back(o);
        num = 2;
    }

    // Documents (invoices and credit notes) dated in the period.
    {
        const bool daily = rules.dailyNumbers;
        fb::Query q(conn,
                    QStringLiteral("SELECT ID_FACT, %1 AS NO_DOC, DFACT, HFACT, AVOIR, %2 AS TOT FROM %3 "
                                   "WHERE %4=:ID AND DFACT>=:DATED AND DFACT<=:DATEF")
                        .arg(daily ? QStringLiteral("NOFACT1") : QStringLiteral("NOFACT"), DocTotalSqlOf(t.docs),
                             t.docs, t.partyId));
        q.ParamByName(QStringLiteral("ID")).AsInteger(party);
        q.ParamByName(QStringLiteral("DATED")).AsDate(from);
        q.ParamByName(QStringLiteral("DATEF")).AsDate(to);
        q.Open();
        while (!q.Eof()) {
            StatementRow r;
            r.idFact = q.FieldByName(QStringLiteral("ID_FACT")).AsInteger();
            r.num = num;
            num += 2;
            r.type = QStringLiteral("F");
            r.date = q.FieldByName(QStringLiteral("DFACT")).AsDate();
            r.time = q.FieldByName(QStringLiteral("HFACT")).AsTime();
            const Money total = q.FieldByName(QStringLiteral("TOT")).AsDecimal();
            const bool creditNote = q.FieldByName(QStringLiteral("AVOIR")).AsInteger() == -1;
            const QString no = q.FieldByName(QStringLiteral("NO_DOC")).AsString().trimmed();
            r.label = (creditNote ? QStringLiteral("AVOIR N° ") : QStringLiteral("FACTURE N° ")) + no;
            const bool credited = rules.columnBySign ? total < Money(0) : creditNote;
            if (credited)
                r.credit = total.abs();
            else
                r.debit = total.abs();
            st.rows.push_back(r);
            q.Next();
        }
    }
    ++num;

    // Payments dated in the period; a financial credit note's row names it.
    {
        fb::Query q(conn,
                    QStringLiteral("SELECT A.%1 AS D, A.%2 AS T, A.LIBELLE, A.MONTANT, C.ID_FACT AS ID_NOTE, "
                                   "C.NOFACT AS NO_NOTE FROM %3 A LEFT JOIN %4 C ON C.%5=A.%5 "
                                   "AND A.ID='%6' || TRIM(C.NOFACT) "
                                   "WHERE A.%5=:ID AND A.%1>=:DATED AND A.%1<=:DATEF")
                        .arg(t.paymentDate, t.paymentTime, t.payments, t.credits, t.partyId, rules.creditPrefix));
        q.ParamByName(QStringLiteral("ID")).AsInteger(party);
        q.ParamByName(QStringLiteral("DATED")).AsDate(from);
        q.ParamByName(QStringLiteral("DATEF")).AsDate(to);
        q.Open();
        while (!q.Eof()) {
            StatementRow r;
            r.num = num++;
            r.type = QStringLiteral("V");
            r.date = q.FieldByName(QStringLiteral("D")).AsDate();
            const QTime time = q.FieldByName(QStringLiteral("T")).AsTime();
            r.time = rules.shiftPaymentTime ? ShiftedPaymentTime(time) : time;
            if (!q.FieldByName(QStringLiteral("ID_NOTE")).IsNull()) {
                r.idFact = q.FieldByName(QStringLiteral("ID_NOTE")).AsInteger();
                r.label = kCreditNoteLabel + q.FieldByName(QStringLiteral("NO_NOTE")).AsString().trimmed();
            } else {
                r.label = q.FieldByName(QStringLiteral("LIBELLE")).AsString();
            }
            const Money m = q.FieldByName(QStringLiteral("MONTANT")).AsDecimal();
            if (m > Money(0))
                r.credit = m;
            else
                r.debit = m.abs();
            st.rows.push_back(r);
            q.Next();
        }
    }
    RunBalance(st.rows, false, &st.debit, &st.credit);
    return st;
}
