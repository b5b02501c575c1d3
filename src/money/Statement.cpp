#include "money/Statement.h"

#include <QRegularExpression>
#include <QStringList>
#include <algorithm>
#include "fb/Query.h"
#include "money/DocTotalSql.h"
#include "money/TillFigures.h"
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
    case PeriodFault::BadStart: return QStringLiteral("La date de début période est incorrecte !");
    case PeriodFault::BadEnd: return QStringLiteral("La date de fin période est incorrecte !");
    case PeriodFault::EndBeforeStart: return QStringLiteral("La date de fin est inférieure à la date de début !");
    case PeriodFault::OutsideYear: return QStringLiteral("La période est hors exercice !");
    case PeriodFault::None: break;
    }
    return QString();
}

StatementRules CustomerStatementRules(bool dailyNumbering) {
    StatementRules r;
    r.side = PartySide::Customer;
    r.dailyNumbers = dailyNumbering;
    r.shiftPaymentTime = true;
    r.creditPrefix = QStringLiteral("AF");
    return r;
}

StatementRules SupplierStatementRules() {
    StatementRules r;
    r.side = PartySide::Supplier;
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

// Whether the customer ever bought at the till: found through the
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

// The party's documents of the period (alias D), and a customer's till
// tickets of the period (alias S; the tickets keep their customer as text):
// the conditions the rows and their counts share. Documents and payments are
// found through the party's index alone, their date written "+ 0": the
// engine would otherwise also walk the date's index over the whole period,
// every party's rows of it (a year's statement walked every invoice date of
// the year to find one customer's). The tickets have an index of the
// customer and the date together.
QString docsOfPeriod(const PartyTables& t) {
    return QStringLiteral("D.%1 = :ID AND D.DFACT + 0 >= :DATED AND D.DFACT + 0 <= :DATEF").arg(t.partyId);
}
const QString kTicketsOfPeriod = QStringLiteral("S.ID_CLIENT = :ID_TEXT AND S.DFACT >= :DATED AND S.DFACT <= :DATEF");

} // namespace

StatementBlock::StatementBlock(fb::Connection& conn, const StatementRules& rules, qint64 party, const QDate& from,
                               const QDate& to, int exerciseYear)
    : opening(PartyBalanceAt(conn, rules.side, party, from.addDays(-1), QTime(), exerciseYear)),
      m_rules(rules),
      m_party(party),
      m_from(from),
      m_to(to),
      m_tickets(TablesOf(rules.side).tillTickets && anyTillTicket(conn, party)) {}

QString StatementBlock::docsRows(const QString& more) const {
    const PartyTables& t = TablesOf(m_rules.side);
    // Documents go by the sign of their total, as the balance adds them: a
    // negative total is credited, whatever the kind the label names (an
    // invoice turned over by its discount before such discounts were refused
    // still agrees with the balance).
    const QString total = DocTotalSqlOf(t.docs, QStringLiteral("D"));
    const QString credited = total + QStringLiteral(" < 0");
    return QStringLiteral(
               "D.ID_FACT AS SEQ, D.ID_FACT AS ID_FACT, D.DFACT AS DATE_SIT, D.HFACT AS TIME_SIT, 'F' AS TYPE_REC, "
               "CAST(IIF(D.AVOIR = -1, :CREDIT_NOTE, :INVOICE) || COALESCE(TRIM(D.%1), '') AS %2) AS LIBELLE, "
               "CAST(IIF(%3, 0, ABS(%4)) AS %5) AS MT_DB, CAST(IIF(%3, ABS(%4), 0) AS %5) AS MT_CR FROM %6 D "
               "WHERE %7%8")
        .arg(m_rules.dailyNumbers ? QStringLiteral("NOFACT1") : QStringLiteral("NOFACT"), kLabel, credited, total,
             kAmount, t.docs, docsOfPeriod(t), more);
}

QString StatementBlock::paymentsRows(const QString& more, bool refundRows) const {
    const PartyTables& t = TablesOf(m_rules.side);
    // The payment row of a financial credit note (its ID the prefix and the
    // note's number) names the note and carries its id; only the rows with
    // the prefix look the note up. A note that was refunded shows twice: the
    // note, credited, then its refund, debited (the party took the money
    // instead of the credit), so that it leaves the balance where it was.
    // Each payment row takes the even number of SEQ twice its id, its
    // refund the odd one after it. Without `refundRows` the refunds are no
    // rows of their own: REFUNDED (1) marks the notes whose refund sql()
    // writes right after them.
    const QString paymentKey =
        m_rules.side == PartySide::Customer ? QStringLiteral("ID_VCR") : QStringLiteral("ID_VFR");
    const QString note = QStringLiteral(
                             "IIF(A.ID STARTING WITH '%1', (SELECT MIN(C.ID_FACT) FROM %2 C WHERE C.%3 = A.%3 AND "
                             "A.ID = '%1' || TRIM(C.NOFACT)), NULL)")
                             .arg(m_rules.creditPrefix, t.credits, t.partyId);
    const QString refunded = till::RefundedNoteSql(m_rules.side, QStringLiteral("A"));
    const auto branch = [&](int refund) {
        return QStringLiteral(
                   "SELECT CAST(A.%1 AS BIGINT) * 2 + %2 AS SEQ, %2 AS REFUND, A.%3 AS D, %4 AS T, A.ID, A.LIBELLE, "
                   "A.MONTANT, %5 AS NOTE%9 FROM %6 A WHERE A.%7 = :ID AND A.%3 + 0 >= :DATED AND A.%3 + 0 <= "
                   ":DATEF%8")
            .arg(paymentKey, QString::number(refund), t.paymentDate,
                 paymentTimeSql(m_rules, QStringLiteral("A.") + t.paymentTime), note, t.payments, t.partyId,
                 refund ? more + QStringLiteral(" AND ") + refunded : more,
                 refundRows ? QString() : QStringLiteral(", IIF(%1, 1, 0) AS REFUNDED").arg(refunded));
    };
    return QStringLiteral(
               "P.SEQ AS SEQ, COALESCE(P.NOTE, -1) AS ID_FACT, P.D AS DATE_SIT, P.T AS TIME_SIT, 'V' AS TYPE_REC, "
               "CAST(IIF(P.NOTE IS NULL, P.LIBELLE, IIF(P.REFUND = 1, :REFUND_FIN, :CREDIT_FIN) || "
               "TRIM(SUBSTRING(P.ID FROM %1))) AS %2) AS LIBELLE, "
               "CAST(IIF(P.REFUND = 1, IIF(P.MONTANT > 0, P.MONTANT, 0), "
               "IIF(P.MONTANT > 0, 0, ABS(COALESCE(P.MONTANT, 0)))) AS %3) AS MT_DB, "
               "CAST(IIF(P.REFUND = 1, IIF(P.MONTANT > 0, 0, ABS(COALESCE(P.MONTANT, 0))), "
               "IIF(P.MONTANT > 0, P.MONTANT, 0)) AS %3) AS MT_CR FROM (%4) P")
        .arg(QString::number(m_rules.creditPrefix.size() + 1), kLabel, kAmount,
             refundRows ? branch(0) + QStringLiteral(" UNION ALL ") + branch(1) : branch(0));
}

QString StatementBlock::ticketsRows(const QString& more) const {
    // A customer's till tickets: each is his purchase and his payment at
    // once (cheque + cash - discount, handed over at the till), a row of its
    // own with its total in both columns, numbered with the documents: it
    // leaves the balance where it was.
    const QString ticketTotal = QStringLiteral("ABS(COALESCE(%1, 0))").arg(TicketTotalSql(QStringLiteral("S")));
    return QStringLiteral(
               "S.ID_FACT AS SEQ, S.ID_FACT AS ID_FACT, S.DFACT AS DATE_SIT, S.HFACT AS TIME_SIT, 'T' AS TYPE_REC, "
               "CAST(:TICKET || S.ID_FACT AS %1) AS LIBELLE, CAST(%2 AS %3) AS MT_DB, "
               "CAST(%2 AS %3) AS MT_CR FROM FENT_CS S "
               "WHERE %4%5")
        .arg(kLabel, ticketTotal, kAmount, kTicketsOfPeriod, more);
}

QString StatementBlock::blockHead() const {
    return QStringLiteral(
               "EXECUTE BLOCK (ID INTEGER = :ID, ID_TEXT VARCHAR(20) CHARACTER SET WIN1252 = :ID_TEXT, "
               "DATED DATE = :DATED, DATEF DATE = :DATEF, "
               "OPEN_LABEL %1 = :OPEN_LABEL, OPEN_DB %2 = :OPEN_DB, OPEN_CR %2 = :OPEN_CR, "
               "INVOICE %3 = :INVOICE, CREDIT_NOTE %3 = :CREDIT_NOTE, CREDIT_FIN %3 = :CREDIT_FIN, REFUND_FIN %3 = "
               ":REFUND_FIN, "
               "TICKET %3 = :TICKET) ")
        .arg(kLabel, kAmount, kWord);
}

QString StatementBlock::rowsReturned() const {
    return QStringLiteral(
               "RETURNS (ID_FACT INTEGER, NUM INTEGER, DATE_SIT DATE, TIME_SIT TIME, TYPE_REC VARCHAR(1), "
               "LIBELLE %1, MT_DB %2, MT_CR %2, MT_SLD %2) AS ")
        .arg(kLabel, kAmount);
}

QString StatementBlock::sql(const QString& table) const {
    // The rows of each source, PART 0 the opening row (when there is an
    // opening balance), 1 the documents, 2 the payments; SEQ orders the rows
    // of one part. A refunded financial credit note's refund is written
    // right after its note (REFUNDED), where it comes in display order: the
    // payments are read once.
    QStringList parts;
    parts << QStringLiteral(
        "SELECT 0 AS PART, 0 AS REFUNDED, 0 AS SEQ, -1 AS ID_FACT, CAST(NULL AS DATE) AS DATE_SIT, "
        "CAST(NULL AS TIME) AS TIME_SIT, CAST('' AS VARCHAR(1)) AS TYPE_REC, :OPEN_LABEL AS LIBELLE, "
        ":OPEN_DB AS MT_DB, :OPEN_CR AS MT_CR FROM RDB$DATABASE WHERE :OPEN_DB + :OPEN_CR <> 0");
    parts << QStringLiteral("SELECT 1, 0, ") + docsRows();
    parts << QStringLiteral("SELECT 2, P.REFUNDED, ") + paymentsRows(QString(), false);
    if (m_tickets) parts << QStringLiteral("SELECT 1, 0, ") + ticketsRows();
    // Each row, in display order, gets its number and the balance after it:
    // the opening row 1; the documents and tickets from 1 (2 after an opening row) by 2;
    // the payments after them and a gap of one, by 1. Rows of one type at
    // the same moment keep the order of their ids, as their numbers do.
    // The documents and tickets are counted first, each through the
    // condition that reads them (a count over the rows as they come, a window
    // sum, would hold every row of the period before the first is written).
    const PartyTables& t = TablesOf(m_rules.side);
    QString count = QStringLiteral("(SELECT COUNT(*) FROM %1 D WHERE %2)").arg(t.docs, docsOfPeriod(t));
    if (m_tickets) count += QStringLiteral(" + (SELECT COUNT(*) FROM FENT_CS S WHERE %1)").arg(kTicketsOfPeriod);
    const QString countFirst = QStringLiteral("ALL_DOCS = ") + count + QStringLiteral("; ");
    const QString forSelect =
        QStringLiteral(
            "FOR SELECT PART, REFUNDED, SEQ, ID_FACT, DATE_SIT, TIME_SIT, TYPE_REC, LIBELLE, MT_DB, MT_CR FROM (") +
        parts.join(QStringLiteral(" UNION ALL ")) + QStringLiteral(") U ORDER BY ") + kDisplayOrder +
        QStringLiteral(
            " INTO :PART, :REFUNDED, :SEQ, :ID_FACT, :DATE_SIT, :TIME_SIT, :TYPE_REC, :LIBELLE, :MT_DB, :MT_CR DO "
            "BEGIN ");
    const QString sink = table.isEmpty()
        ? QStringLiteral("SUSPEND;")
        : StatementBlockInsert(table) + QStringLiteral(" TOTAL_DB = TOTAL_DB + MT_DB; TOTAL_CR = TOTAL_CR + MT_CR;");
    // The refund: the note's amount in the other column, its label naming
    // the note as refunded (a row whose note is gone keeps its own label).
    const QString refund = QStringLiteral(
                               "IF (REFUNDED = 1) THEN BEGIN PAID = PAID + 1; NUM = PAID; "
                               "IF (ID_FACT <> -1) THEN LIBELLE = REFUND_FIN || SUBSTRING(LIBELLE FROM "
                               "CHAR_LENGTH(CREDIT_FIN) + 1); SWAP = MT_DB; MT_DB = MT_CR; MT_CR = SWAP; "
                               "MT_SLD = MT_SLD + MT_DB - MT_CR; %1 END ")
                               .arg(sink);
    const QString end = table.isEmpty() ? QString() : StatementBlockTotalsRow();
    return blockHead() + rowsReturned() +
        QStringLiteral(
            "DECLARE PART INTEGER; DECLARE REFUNDED INTEGER; DECLARE SEQ BIGINT; DECLARE DOCS INTEGER; "
            "DECLARE ALL_DOCS INTEGER; DECLARE PAID INTEGER; DECLARE FIRST_DOC INTEGER; DECLARE SWAP %1; "
            "DECLARE TOTAL_DB %1 = 0; DECLARE TOTAL_CR %1 = 0; "
            "BEGIN "
            "FIRST_DOC = IIF(OPEN_DB + OPEN_CR <> 0, 2, 1); "
            "PAID = NULL; DOCS = 0; MT_SLD = 0; %2%3"
            "IF (PAID IS NULL) THEN PAID = FIRST_DOC + 2 * ALL_DOCS; "
            "IF (PART = 0) THEN NUM = 1; "
            "ELSE IF (PART = 1) THEN BEGIN NUM = FIRST_DOC + 2 * DOCS; DOCS = DOCS + 1; END "
            "ELSE BEGIN PAID = PAID + 1; NUM = PAID; END "
            "MT_SLD = MT_SLD + MT_DB - MT_CR; %4 %5END %6 END")
            .arg(kAmount, countFirst, forSelect, sink, refund, end);
}

QString StatementBlock::screenSql() const {
    // The rows come in the order the window shows them (the opening row, then
    // day by day the rows without a time, by type and id, then the others by
    // time, type and id): a merge of the documents, the tickets (down their
    // customer's index) and the payments, each read in that order, so the
    // first rows come before the last are read. Numbers and balances stay
    // those of sql(), which runs the rows without a time of the whole period
    // first (by type and id) and the others after them: a row without a time
    // adds up the rows of its type before it in id order, of the whole
    // period; a row with a time, every row without one and the rows with a
    // time before it. What needs the whole period's tickets (their count and
    // the sum of those without a time) is read once, when first needed.
    const QString untimedBefore = QStringLiteral(
        "SELECT COUNT(*), COALESCE(SUM(X.MT_DB - X.MT_CR), 0) FROM (SELECT %1) X WHERE X.TIME_SIT IS NULL AND "
        "X.SEQ < :SEQ INTO :C_N, :C_SUM; ");
    // Tickets without a time between two ids, down the ticket numbers (the
    // customer's own index would read the whole period each time).
    const QString ticketsBetween =
        QStringLiteral("SELECT COUNT(*), COALESCE(SUM(X.MT_DB - X.MT_CR), 0) FROM (SELECT %1") +
        (m_ticketKey.isEmpty() ? QString() : QStringLiteral(" PLAN (S INDEX (%1))").arg(m_ticketKey)) +
        QStringLiteral(") X INTO :C_N, :C_SUM; ");
    // The first ticket's: the engine's choice, the numbers below it crossed
    // with the customer's tickets of the period.
    const QString ticketsBelow =
        QStringLiteral("SELECT COUNT(*), COALESCE(SUM(X.MT_DB - X.MT_CR), 0) FROM (SELECT %1) X INTO :C_N, :C_SUM; ");
    const QString untimedTickets = QStringLiteral(" AND S.HFACT IS NULL AND S.ID_FACT >= :%1 AND S.ID_FACT < :%2");
    const QString ticketFigures = m_tickets
        ? QStringLiteral(
              "IF (TN IS NULL) THEN SELECT COUNT(*), COUNT(*) - COUNT(X.TIME_SIT), "
              "COALESCE(SUM(IIF(X.TIME_SIT IS NULL, X.MT_DB - X.MT_CR, 0)), 0) FROM (SELECT %1) X "
              "INTO :TN, :UT_N, :UT_SUM; ")
              .arg(ticketsRows())
        : QString();
    // Whether head a (the next row of its source) comes before or with head
    // b: by date, a row without a time first in its day, then by time.
    const auto notAfter = [](const QString& a, const QString& b) {
        return QStringLiteral(
                   "(%1_D < %2_D OR (%1_D = %2_D AND (%1_T IS NULL OR (%2_T IS NOT NULL AND %1_T <= %2_T))))")
            .arg(a, b);
    };
    const auto head = [](const QString& h) {
        return QStringLiteral(
                   "%1_SEQ BIGINT; DECLARE %1_ID INTEGER; DECLARE %1_D DATE; DECLARE %1_T TIME; "
                   "DECLARE %1_L %2; DECLARE %1_DB %3; DECLARE %1_CR %3; DECLARE H%1 SMALLINT = 0; ")
            .arg(h, kLabel, kAmount);
    };
    const auto fetch = [](const QString& h) {
        return QStringLiteral(
                   "FETCH C%1 INTO :%1_SEQ, :%1_ID, :%1_D, :%1_T, :TYPE_REC, :%1_L, :%1_DB, :%1_CR; "
                   "H%1 = ROW_COUNT; ")
            .arg(h);
    };
    const auto take = [&](const QString& h, const QString& type) {
        return QStringLiteral(
                   "BEGIN SEQ = %1_SEQ; ID_FACT = %1_ID; DATE_SIT = %1_D; TIME_SIT = %1_T; "
                   "LIBELLE = %1_L; MT_DB = %1_DB; MT_CR = %1_CR; %2 TYPE_REC = '%3'; END ")
            .arg(h, fetch(h), type);
    };
    QString s = blockHead() + rowsReturned();
    s += QStringLiteral(
             "DECLARE SEQ BIGINT; DECLARE FIRST_DOC INTEGER; DECLARE OPEN_BAL %1; DECLARE NET %1; "
             "DECLARE DN INTEGER; DECLARE UF_N INTEGER; DECLARE UF_SUM %1; DECLARE UV_N INTEGER; DECLARE UV_SUM %1; "
             "DECLARE TN INTEGER; DECLARE UT_N INTEGER = 0; DECLARE UT_SUM %1 = 0; "
             "DECLARE TIMED1 INTEGER = 0; DECLARE TIMEDV INTEGER = 0; DECLARE TIMED_SUM %1 = 0; "
             "DECLARE T_PREV INTEGER; DECLARE T_PN INTEGER = 0; DECLARE T_PSUM %1 = 0; DECLARE T_PNET %1; "
             "DECLARE C_N INTEGER; DECLARE C_SUM %1; DECLARE NO_ID INTEGER = -2147483648; ")
             .arg(kAmount);
    s += QStringLiteral("DECLARE ") + head(QStringLiteral("D")) + QStringLiteral("DECLARE ") +
        head(QStringLiteral("T")) + QStringLiteral("DECLARE ") + head(QStringLiteral("P"));
    s += QStringLiteral("DECLARE CD CURSOR FOR (SELECT %1 ORDER BY 3, 4, 1); ").arg(docsRows());
    s += QStringLiteral("DECLARE CP CURSOR FOR (SELECT %1 ORDER BY 3, 4, 1); ").arg(paymentsRows());
    if (m_tickets)
        s += QStringLiteral("DECLARE CT CURSOR FOR (SELECT %1 ORDER BY S.ID_CLIENT, S.DFACT, S.HFACT, S.ID_FACT); ")
                 .arg(ticketsRows());
    s += QStringLiteral(
             "BEGIN FIRST_DOC = IIF(OPEN_DB + OPEN_CR <> 0, 2, 1); OPEN_BAL = OPEN_DB - OPEN_CR; "
             "IF (OPEN_DB + OPEN_CR <> 0) THEN BEGIN ID_FACT = -1; NUM = 1; DATE_SIT = NULL; TIME_SIT = NULL; "
             "TYPE_REC = ''; LIBELLE = OPEN_LABEL; MT_DB = OPEN_DB; MT_CR = OPEN_CR; MT_SLD = OPEN_BAL; SUSPEND; END "
             "SELECT COUNT(*), COUNT(*) - COUNT(X.TIME_SIT), "
             "COALESCE(SUM(IIF(X.TIME_SIT IS NULL, X.MT_DB - X.MT_CR, 0)), 0) FROM (SELECT %1) X "
             "INTO :DN, :UF_N, :UF_SUM; "
             "SELECT COUNT(*) - COUNT(X.TIME_SIT), COALESCE(SUM(IIF(X.TIME_SIT IS NULL, X.MT_DB - X.MT_CR, 0)), 0) "
             "FROM (SELECT %2) X INTO :UV_N, :UV_SUM; ")
             .arg(docsRows(), paymentsRows());
    if (!m_tickets) s += QStringLiteral("TN = 0; ");
    s += QStringLiteral("OPEN CD; ") + fetch(QStringLiteral("D")) + QStringLiteral("OPEN CP; ") +
        fetch(QStringLiteral("P"));
    if (m_tickets) s += QStringLiteral("OPEN CT; ") + fetch(QStringLiteral("T"));
    s += QStringLiteral("WHILE (HD = 1 OR HT = 1 OR HP = 1) DO BEGIN ");
    // The next row: of the heads at the same moment, a document, then a
    // ticket, then a payment.
    s += QStringLiteral("IF (HD = 1 AND (HT = 0 OR %1) AND (HP = 0 OR %2)) THEN %3 ")
             .arg(notAfter(QStringLiteral("D"), QStringLiteral("T")),
                  notAfter(QStringLiteral("D"), QStringLiteral("P")), take(QStringLiteral("D"), QStringLiteral("F")));
    s += QStringLiteral("ELSE IF (HT = 1 AND (HP = 0 OR %1)) THEN %2 ELSE %3 ")
             .arg(notAfter(QStringLiteral("T"), QStringLiteral("P")), take(QStringLiteral("T"), QStringLiteral("T")),
                  take(QStringLiteral("P"), QStringLiteral("V")));
    s += QStringLiteral("NET = MT_DB - MT_CR; IF (TIME_SIT IS NULL) THEN BEGIN ");
    // Without a time: a document after the documents without a time of lower
    // ids, a ticket after those and the tickets without a time of lower ids
    // (found from the last ticket's, down the ticket numbers; the next number
    // after the last ticket's has that one alone before it), a payment after
    // every document and ticket without a time and the payments without a
    // time of lower ids.
    s += QStringLiteral("IF (TYPE_REC = 'F') THEN BEGIN ") + untimedBefore.arg(docsRows()) +
        QStringLiteral("NUM = FIRST_DOC + 2 * C_N; MT_SLD = OPEN_BAL + C_SUM + NET; END ");
    if (m_tickets)
        s += QStringLiteral(
                 "ELSE IF (TYPE_REC = 'T') THEN BEGIN "
                 "IF (T_PREV IS NULL) THEN BEGIN %1 END "
                 "ELSE IF (SEQ = T_PREV + 1) THEN BEGIN C_N = T_PN + 1; C_SUM = T_PSUM + T_PNET; END "
                 "ELSE IF (SEQ >= T_PREV) THEN BEGIN %2 C_N = T_PN + C_N; C_SUM = T_PSUM + C_SUM; END "
                 "ELSE BEGIN %3 C_N = T_PN - C_N; C_SUM = T_PSUM - C_SUM; END "
                 "T_PREV = SEQ; T_PN = C_N; T_PSUM = C_SUM; T_PNET = NET; "
                 "NUM = FIRST_DOC + 2 * (UF_N + C_N); MT_SLD = OPEN_BAL + UF_SUM + C_SUM + NET; END ")
                 .arg(ticketsBelow.arg(ticketsRows(untimedTickets.arg(QStringLiteral("NO_ID"), QStringLiteral("SEQ")))),
                      ticketsBetween.arg(
                          ticketsRows(untimedTickets.arg(QStringLiteral("T_PREV"), QStringLiteral("SEQ")))),
                      ticketsBetween.arg(
                          ticketsRows(untimedTickets.arg(QStringLiteral("SEQ"), QStringLiteral("T_PREV")))));
    s += QStringLiteral("ELSE BEGIN ") + ticketFigures + untimedBefore.arg(paymentsRows()) +
        QStringLiteral(
             "NUM = FIRST_DOC + 2 * (DN + TN) + 1 + C_N; MT_SLD = OPEN_BAL + UF_SUM + UT_SUM + C_SUM + NET; "
             "END END ");
    // With a time: after every row without one and the rows with a time before it.
    s += QStringLiteral("ELSE BEGIN ") + ticketFigures +
        QStringLiteral(
             "TIMED_SUM = TIMED_SUM + NET; MT_SLD = OPEN_BAL + UF_SUM + UT_SUM + UV_SUM + TIMED_SUM; "
             "IF (TYPE_REC = 'V') THEN BEGIN NUM = FIRST_DOC + 2 * (DN + TN) + 1 + UV_N + TIMEDV; "
             "TIMEDV = TIMEDV + 1; END "
             "ELSE BEGIN NUM = FIRST_DOC + 2 * (UF_N + UT_N + TIMED1); TIMED1 = TIMED1 + 1; END END ");
    s += QStringLiteral("SUSPEND; END CLOSE CD; CLOSE CP; ");
    if (m_tickets) s += QStringLiteral("CLOSE CT; ");
    s += QStringLiteral("END");
    return s;
}

QString StatementBlock::totalsSql() const {
    QStringList parts;
    parts << QStringLiteral(
        "SELECT :OPEN_DB AS MT_DB, :OPEN_CR AS MT_CR FROM RDB$DATABASE WHERE :OPEN_DB + :OPEN_CR <> 0");
    parts << QStringLiteral("SELECT X.MT_DB, X.MT_CR FROM (SELECT %1) X").arg(docsRows());
    parts << QStringLiteral("SELECT X.MT_DB, X.MT_CR FROM (SELECT %1) X").arg(paymentsRows());
    if (m_tickets) parts << QStringLiteral("SELECT X.MT_DB, X.MT_CR FROM (SELECT %1) X").arg(ticketsRows());
    return blockHead() +
        QStringLiteral(
            "RETURNS (MT_DB %1, MT_CR %1) AS BEGIN SELECT COALESCE(SUM(U.MT_DB), 0), "
            "COALESCE(SUM(U.MT_CR), 0) FROM (%2) U INTO :MT_DB, :MT_CR; SUSPEND; END")
            .arg(kAmount, parts.join(QStringLiteral(" UNION ALL ")));
}

bool StatementBlock::manyTickets(fb::Connection& conn, int atLeast) {
    if (!m_tickets) return false;
    {
        // The index of the ticket table's key, by the name this dossier gave it.
        fb::Query k(conn,
                    QStringLiteral("SELECT TRIM(RDB$INDEX_NAME) FROM RDB$RELATION_CONSTRAINTS WHERE "
                                   "RDB$RELATION_NAME = 'FENT_CS' AND RDB$CONSTRAINT_TYPE = 'PRIMARY KEY'"));
        k.Open();
        m_ticketKey = k.Eof() ? QString() : k.FieldByIndex(0).AsString();
        static const QRegularExpression name(QStringLiteral("^[A-Z0-9_$]+$"));
        if (!name.match(m_ticketKey).hasMatch()) return false;
    }
    // Counted down the customer's index, no further than needed.
    fb::Query q(conn,
                QStringLiteral("SELECT COUNT(*) FROM (SELECT FIRST %1 1 AS X FROM FENT_CS S WHERE %2)")
                    .arg(std::max(atLeast, 1))
                    .arg(kTicketsOfPeriod));
    q.ParamByName(QStringLiteral("ID_TEXT")).AsString(QString::number(m_party));
    q.ParamByName(QStringLiteral("DATED")).AsDate(m_from);
    q.ParamByName(QStringLiteral("DATEF")).AsDate(m_to);
    q.Open();
    return !q.Eof() && q.FieldByIndex(0).AsInteger() >= atLeast;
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
    q.ParamByName(QStringLiteral("REFUND_FIN")).AsString(kRefundLabel);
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
