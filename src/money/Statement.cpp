#include "money/Statement.h"

#include <QRegularExpression>
#include <QStringList>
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

namespace {
// 1/680 of a day, to the millisecond.
constexpr int kPaymentShiftMs = 127059;
} // namespace

QTime ShiftedPaymentTime(const QTime& t) {
    // A payment late in the day stays on it.
    const QTime base = t.isValid() ? t : QTime(0, 0);
    const int ms = std::min(base.msecsSinceStartOfDay() + kPaymentShiftMs, 86399999);
    return QTime::fromMSecsSinceStartOfDay(ms);
}

QString StatementBlockInsert(const QString& table) {
    return QStringLiteral(
               "INSERT INTO %1 (ID_FACT, NUM, DATE_SIT, TIME_SIT, TYPE_REC, LIBELLE, MT_DB, MT_CR, MT_SLD) "
               "VALUES (:ID_FACT, :NUM, :DATE_SIT, :TIME_SIT, :TYPE_REC, :LIBELLE, :MT_DB, :MT_CR, :MT_SLD);")
        .arg(table);
}

QString StatementBlockTotalsRow() {
    return QStringLiteral(
        "ID_FACT = NULL; NUM = NULL; DATE_SIT = NULL; TIME_SIT = NULL; TYPE_REC = NULL; LIBELLE = NULL; "
        "MT_SLD = NULL; MT_DB = TOTAL_DB; MT_CR = TOTAL_CR; SUSPEND;");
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

namespace {

// The display order over the statement's rows; rows of one type at the same
// moment by their ids. The engine's DATE + TIME: a row without date or time
// comes first.
const QString kDisplayOrder = QStringLiteral(
    "IIF(TIME_SIT IS NULL, NULL, DATE_SIT) NULLS FIRST, IIF(DATE_SIT IS NULL, NULL, TIME_SIT) NULLS FIRST, "
    "TYPE_REC, SEQ");

QString timeLiteral(const QTime& t) {
    return QStringLiteral("TIME '") + t.toString(QStringLiteral("HH:mm:ss.zzz")) + QLatin1Char('\'');
}

// The payment's time as the statement shows it, in SQL: ShiftedPaymentTime.
QString paymentTimeSql(const StatementRules& rules, const QString& column) {
    if (!rules.shiftPaymentTime) return column;
    const QTime last(23, 59, 59, 999);
    const QTime lastUnclipped = QTime::fromMSecsSinceStartOfDay(last.msecsSinceStartOfDay() - kPaymentShiftMs);
    return QStringLiteral("CASE WHEN %1 IS NULL THEN %2 WHEN %1 > %3 THEN %4 ELSE %1 + %5 END")
        .arg(column, timeLiteral(ShiftedPaymentTime(QTime())), timeLiteral(lastUnclipped),
             timeLiteral(ShiftedPaymentTime(last)), QString::number(kPaymentShiftMs / 1000.0, 'f', 3));
}

// Whether the customer ever bought at the till on account: found through the
// ticket table's customer index alone. A customer without any ticket leaves
// the ticket rows out of the block, which spares the engine a range over the
// period's tickets of every customer.
bool anyTillTicket(fb::Connection& conn, qint64 party) {
    fb::Query q(conn, QStringLiteral("SELECT FIRST 1 1 FROM FENT_CS WHERE ID_CLIENT = :ID_TEXT"));
    q.ParamByName(QStringLiteral("ID_TEXT")).AsString(QString::number(party));
    q.Open();
    return !q.Eof();
}

const QString kAmount = QStringLiteral("NUMERIC(18,2)");
// The labels in the work table's character set.
const QString kLabel = QStringLiteral("VARCHAR(60) CHARACTER SET WIN1252");
const QString kWord = QStringLiteral("VARCHAR(20) CHARACTER SET WIN1252");

} // namespace

StatementBlock::StatementBlock(fb::Connection& conn, const StatementRules& rules, qint64 party, const QDate& from,
                               const QDate& to, int exerciseYear)
    : opening(PartyBalanceAt(conn, rules.side, party, from.addDays(-1), QTime(), exerciseYear)),
      m_rules(rules),
      m_party(party),
      m_from(from),
      m_to(to),
      m_tickets(TablesOf(rules.side).tillTickets && anyTillTicket(conn, party)) {}

QString StatementBlock::sql(const QString& table) const {
    const PartyTables& t = TablesOf(m_rules.side);
    // The rows of each source, PART 0 the opening row (when there is an
    // opening balance), 1 the documents, 2 the payments; SEQ orders the rows
    // of one part.
    QStringList parts;
    parts << QStringLiteral(
        "SELECT 0 AS PART, 0 AS SEQ, -1 AS ID_FACT, CAST(NULL AS DATE) AS DATE_SIT, "
        "CAST(NULL AS TIME) AS TIME_SIT, CAST('' AS VARCHAR(1)) AS TYPE_REC, :OPEN_LABEL AS LIBELLE, "
        ":OPEN_DB AS MT_DB, :OPEN_CR AS MT_CR FROM RDB$DATABASE WHERE :OPEN_DB + :OPEN_CR <> 0");
    // Documents: a customer's credit note (AVOIR -1) is credited, a
    // supplier's document goes by the sign of its total.
    const QString total = DocTotalSqlOf(t.docs, QStringLiteral("D"));
    const QString credited = m_rules.columnBySign ? total + QStringLiteral(" < 0") : QStringLiteral("D.AVOIR = -1");
    const QString docsWhere =
        QStringLiteral("WHERE D.%1 = :ID AND D.DFACT >= :DATED AND D.DFACT <= :DATEF").arg(t.partyId);
    parts << QStringLiteral(
                 "SELECT 1, D.ID_FACT, D.ID_FACT, D.DFACT, D.HFACT, 'F', "
                 "CAST(IIF(D.AVOIR = -1, :CREDIT_NOTE, :INVOICE) || COALESCE(TRIM(D.%1), '') AS %2), "
                 "CAST(IIF(%3, 0, ABS(%4)) AS %5), CAST(IIF(%3, ABS(%4), 0) AS %5) FROM %6 D %7")
                 .arg(m_rules.dailyNumbers ? QStringLiteral("NOFACT1") : QStringLiteral("NOFACT"), kLabel, credited,
                      total, kAmount, t.docs, docsWhere);
    // Payments. The payment row of a financial credit note (its ID the
    // prefix and the note's number) names the note and carries its id; only
    // the rows with the prefix look the note up.
    const QString paymentKey =
        m_rules.side == PartySide::Customer ? QStringLiteral("ID_VCR") : QStringLiteral("ID_VFR");
    const QString note = QStringLiteral(
                             "IIF(A.ID STARTING WITH '%1', (SELECT MIN(C.ID_FACT) FROM %2 C WHERE C.%3 = A.%3 AND "
                             "A.ID = '%1' || TRIM(C.NOFACT)), NULL)")
                             .arg(m_rules.creditPrefix, t.credits, t.partyId);
    parts << QStringLiteral(
                 "SELECT 2, P.SEQ, COALESCE(P.NOTE, -1), P.D, P.T, 'V', CAST(IIF(P.NOTE IS NULL, P.LIBELLE, "
                 ":CREDIT_FIN || TRIM(SUBSTRING(P.ID FROM %1))) AS %2), "
                 "CAST(IIF(P.MONTANT > 0, 0, ABS(COALESCE(P.MONTANT, 0))) AS %3), "
                 "CAST(IIF(P.MONTANT > 0, P.MONTANT, 0) AS %3) FROM (SELECT A.%4 AS SEQ, A.%5 AS D, %6 AS T, "
                 "A.ID, A.LIBELLE, A.MONTANT, %7 AS NOTE FROM %8 A "
                 "WHERE A.%9 = :ID AND A.%5 >= :DATED AND A.%5 <= :DATEF) P")
                 .arg(QString::number(m_rules.creditPrefix.size() + 1), kLabel, kAmount, paymentKey, t.paymentDate,
                      paymentTimeSql(m_rules, QStringLiteral("A.") + t.paymentTime), note, t.payments, t.partyId);
    // A customer's till tickets: the balance counts each at its total
    // (cheque + cash - discount), so each is a row of its own, debited (a
    // negative total credited), numbered with the documents.
    QString ticketsWhere;
    if (m_tickets) {
        ticketsWhere = QStringLiteral("WHERE S.ID_CLIENT = :ID_TEXT AND S.DFACT >= :DATED AND S.DFACT <= :DATEF");
        const QString ticketTotal = QStringLiteral("COALESCE(%1, 0)").arg(TicketTotalSql(QStringLiteral("S")));
        parts << QStringLiteral(
                     "SELECT 1, S.ID_FACT, S.ID_FACT, S.DFACT, S.HFACT, 'T', CAST(:TICKET || S.ID_FACT AS %1), "
                     "CAST(IIF(%2 < 0, 0, %2) AS %3), CAST(IIF(%2 < 0, -%2, 0) AS %3) FROM FENT_CS S %4")
                     .arg(kLabel, ticketTotal, kAmount, ticketsWhere);
    }
    // Each row, in display order, gets its number and the balance after it:
    // the opening row 1; the documents and tickets from 1 (2 after an opening row) by 2;
    // the payments after them and a gap of one, by 1. Rows of one type at
    // the same moment keep the order of their ids, as their numbers do.
    // The documents and tickets are counted first, each through the
    // condition that reads them (a count over the rows as they come, a window
    // sum, would hold every row of the period before the first is written).
    QString count = QStringLiteral("(SELECT COUNT(*) FROM %1 D %2)").arg(t.docs, docsWhere);
    if (m_tickets) count += QStringLiteral(" + (SELECT COUNT(*) FROM FENT_CS S %1)").arg(ticketsWhere);
    const QString countFirst = QStringLiteral("ALL_DOCS = ") + count + QStringLiteral("; ");
    const QString forSelect =
        QStringLiteral("FOR SELECT PART, SEQ, ID_FACT, DATE_SIT, TIME_SIT, TYPE_REC, LIBELLE, MT_DB, MT_CR FROM (") +
        parts.join(QStringLiteral(" UNION ALL ")) + QStringLiteral(") U ORDER BY ") + kDisplayOrder +
        QStringLiteral(
            " INTO :PART, :SEQ, :ID_FACT, :DATE_SIT, :TIME_SIT, :TYPE_REC, :LIBELLE, :MT_DB, :MT_CR DO BEGIN ");
    const QString sink = table.isEmpty()
        ? QStringLiteral("SUSPEND;")
        : StatementBlockInsert(table) + QStringLiteral(" TOTAL_DB = TOTAL_DB + MT_DB; TOTAL_CR = TOTAL_CR + MT_CR;");
    const QString end = table.isEmpty() ? QString() : StatementBlockTotalsRow();
    return QStringLiteral(
               "EXECUTE BLOCK (ID INTEGER = :ID, ID_TEXT VARCHAR(20) CHARACTER SET WIN1252 = :ID_TEXT, "
               "DATED DATE = :DATED, DATEF DATE = :DATEF, "
               "OPEN_LABEL %1 = :OPEN_LABEL, OPEN_DB %2 = :OPEN_DB, OPEN_CR %2 = :OPEN_CR, "
               "INVOICE %3 = :INVOICE, CREDIT_NOTE %3 = :CREDIT_NOTE, CREDIT_FIN %3 = :CREDIT_FIN, "
               "TICKET %3 = :TICKET) "
               "RETURNS (ID_FACT INTEGER, NUM INTEGER, DATE_SIT DATE, TIME_SIT TIME, TYPE_REC VARCHAR(1), "
               "LIBELLE %1, MT_DB %2, MT_CR %2, MT_SLD %2) AS "
               "DECLARE PART INTEGER; DECLARE SEQ INTEGER; DECLARE DOCS INTEGER; DECLARE ALL_DOCS INTEGER; "
               "DECLARE PAID INTEGER; DECLARE FIRST_DOC INTEGER; DECLARE TOTAL_DB %2 = 0; DECLARE TOTAL_CR %2 = 0; "
               "BEGIN "
               "FIRST_DOC = IIF(OPEN_DB + OPEN_CR <> 0, 2, 1); "
               "PAID = NULL; DOCS = 0; MT_SLD = 0; %4%5"
               "IF (PAID IS NULL) THEN PAID = FIRST_DOC + 2 * ALL_DOCS; "
               "IF (PART = 0) THEN NUM = 1; "
               "ELSE IF (PART = 1) THEN BEGIN NUM = FIRST_DOC + 2 * DOCS; DOCS = DOCS + 1; END "
               "ELSE BEGIN PAID = PAID + 1; NUM = PAID; END "
               "MT_SLD = MT_SLD + MT_DB - MT_CR; %6 END %7 END")
        .arg(kLabel, kAmount, kWord, countFirst, forSelect, sink, end);
}

void StatementBlock::bind(fb::Query& q) const {
    q.ParamByName(QStringLiteral("ID")).AsInteger(m_party);
    // Till tickets keep their customer as text.
    q.ParamByName(QStringLiteral("ID_TEXT")).AsString(QString::number(m_party));
    q.ParamByName(QStringLiteral("DATED")).AsDate(m_from);
    q.ParamByName(QStringLiteral("DATEF")).AsDate(m_to);
    q.ParamByName(QStringLiteral("OPEN_LABEL")).AsString(OpeningLabel(m_from.addDays(-1)));
    q.ParamByName(QStringLiteral("OPEN_DB")).AsDecimal(opening >= Money(0) ? opening : Money(0));
    q.ParamByName(QStringLiteral("OPEN_CR")).AsDecimal(opening >= Money(0) ? Money(0) : -opening);
    q.ParamByName(QStringLiteral("INVOICE")).AsString(QStringLiteral("FACTURE N° "));
    q.ParamByName(QStringLiteral("CREDIT_NOTE")).AsString(QStringLiteral("AVOIR N° "));
    q.ParamByName(QStringLiteral("CREDIT_FIN")).AsString(kCreditNoteLabel);
    q.ParamByName(QStringLiteral("TICKET")).AsString(kTicketLabel);
}

Statement BuildStatement(fb::Connection& conn, const StatementRules& rules, qint64 party, const QDate& from,
                         const QDate& to, int exerciseYear) {
    const StatementBlock block(conn, rules, party, from, to, exerciseYear);
    Statement st;
    st.opening = block.opening;
    fb::Query q(conn, block.sql());
    block.bind(q);
    q.Open();
    while (!q.Eof()) {
        StatementRow r;
        r.idFact = q.FieldByIndex(0).AsInteger();
        r.num = int(q.FieldByIndex(1).AsInteger());
        if (!q.FieldByIndex(2).IsNull()) r.date = q.FieldByIndex(2).AsDate();
        if (!q.FieldByIndex(3).IsNull()) r.time = q.FieldByIndex(3).AsTime();
        r.type = q.FieldByIndex(4).AsString().trimmed();
        r.label = q.FieldByIndex(5).AsString();
        r.debit = q.FieldByIndex(6).AsDecimal();
        r.credit = q.FieldByIndex(7).AsDecimal();
        r.balance = q.FieldByIndex(8).AsDecimal();
        st.debit += r.debit;
        st.credit += r.credit;
        st.rows.push_back(r);
        q.Next();
    }
    return st;
}
