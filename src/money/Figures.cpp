#include "money/Figures.h"

#include "fb/Error.h"
#include "money/DocTotalSql.h"
#include "money/TillFigures.h"
#include "fb/Query.h"
#include "platform/Busy.h"

#include <QStringList>
#include <vector>

namespace {

// The moment rule: dated before the day, or on the day before the time. A row
// of the day without a time counts as made at midnight (it is in the day's
// figure at any time, as it is without a time).
// A party's rows are found through the party's index: the date is then written
// "DFACT + 0" so that the engine does not also walk the date index over the
// whole year (a customer has a few documents, the year has thousands).
QString before(const QString& dateCol, const QString& timeCol, bool allDay, bool byParty = true) {
    const QString d = byParty ? dateCol + QStringLiteral(" + 0") : dateCol;
    if (allDay) return d + QStringLiteral(" <= :D");
    return QStringLiteral("%1 <= :D AND (%1 < :D OR COALESCE(%2, CAST('00:00:00' AS TIME)) < :T)").arg(d, timeCol);
}


// The party's id; till tickets keep their customer as text (ID_TEXT).
void bindParty(fb::Query& q, qint64 id) {
    q.ParamByName(QStringLiteral("ID")).AsInteger(id);
    if (q.HasParam(QStringLiteral("ID_TEXT"))) q.ParamByName(QStringLiteral("ID_TEXT")).AsString(QString::number(id));
}

Money dec(fb::Query& q, const char* field) { return q.FieldByName(QLatin1String(field)).AsDecimal(); }

// A part of a statement that one side has and the other lacks counts 0.
Money decIf(fb::Query& q, const char* field) { return q.HasField(QLatin1String(field)) ? dec(q, field) : Money(); }

// The balance from a statement whose field 0 is the opening and whose next
// fields are the balance's terms, each added or taken off.
Money balanceOf(fb::Query& q, const std::vector<bool>& subtract) {
    Money balance = q.FieldByIndex(0).AsDecimal();
    for (size_t i = 0; i < subtract.size(); ++i) {
        const Money part = q.FieldByIndex(int(i) + 1).AsDecimal();
        balance += subtract[i] ? -part : part;
    }
    return balance;
}

// The turnover from the fields DOCS, TICKETS (customers) and CREDITS.
Money turnoverOf(fb::Query& q) { return dec(q, "DOCS") + decIf(q, "TICKETS") + dec(q, "CREDITS"); }

// Lets the cursor of a kept statement go once its row is read.
struct CursorCloser {
    fb::Query& q;
    ~CursorCloser() {
        try {
            if (q.Active()) q.Close();
        } catch (const fb::Error&) {}
    }
};

} // namespace

// ---------------------------------------------------------------- the two sides

const PartyTables& TablesOf(PartySide side) {
    static const PartyTables customers{QStringLiteral("FCL"),
                                       QStringLiteral("ID_CLIENT"),
                                       QStringLiteral("FENT"),
                                       QStringLiteral("FDET"),
                                       QStringLiteral("FVCR"),
                                       QStringLiteral("DATE_VCR"),
                                       QStringLiteral("TIME_VCR"),
                                       QStringLiteral("FENT_AF"),
                                       QStringLiteral("CL"),
                                       QStringLiteral("C"),
                                       true};
    static const PartyTables suppliers{QStringLiteral("FFR"),
                                       QStringLiteral("ID_FOUR"),
                                       QStringLiteral("FENT_H"),
                                       QStringLiteral("FDET_H"),
                                       QStringLiteral("FVFR"),
                                       QStringLiteral("DATE_VFR"),
                                       QStringLiteral("TIME_VFR"),
                                       QStringLiteral("FENT_AF_FR"),
                                       QStringLiteral("FR"),
                                       QStringLiteral("F"),
                                       false};
    return side == PartySide::Customer ? customers : suppliers;
}

PartySide PartySideOfType(const QString& partyType) {
    return partyType == QLatin1String("C") ? PartySide::Customer : PartySide::Supplier;
}

// ---------------------------------------------------------------- statements

namespace {

// One term of a party's balance: the party's rows of one table summed under the
// moment rule, added to the opening balance or taken off it. A financial credit
// note enters through its payment row ("AF" / "AF_F" + number), and only when
// it was booked on credit; its own table is not a term, so that it counts
// once. A customer's till tickets are no term either: a ticket is paid when
// it is made (its cash and cheque, till::TicketCashSql), his purchase and his
// payment at once, so it leaves his balance where it was.
struct BalanceTerm {
    QString field; // DOCS, PAID
    QString table;
    QString amount; // what one row adds
    QString party; // the party's column
    bool partyAsText;
    QString date, time;
    bool subtract;
};

std::vector<BalanceTerm> balanceTerms(PartySide side) {
    const PartyTables& t = TablesOf(side);
    const QString dfact = QStringLiteral("DFACT"), hfact = QStringLiteral("HFACT");
    std::vector<BalanceTerm> terms{
        {QStringLiteral("DOCS"), t.docs, DocTotalSqlOf(t.docs), t.partyId, false, dfact, hfact, false}};
    // A refunded financial credit note's row takes nothing off: the party
    // took the money instead of the credit.
    terms.push_back({QStringLiteral("PAID"), t.payments + QStringLiteral(" A"),
                     till::BalancePaidSql(side, QStringLiteral("A")), QStringLiteral("A.") + t.partyId, false,
                     QStringLiteral("A.") + t.paymentDate, QStringLiteral("A.") + t.paymentTime, true});
    return terms;
}

} // namespace

QString PartyBalanceSql(PartySide side, bool allDay, bool throughDate) {
    const PartyTables& t = TablesOf(side);
    QString sql =
        QStringLiteral("SELECT (SELECT OLDSOLDE FROM %1 WHERE %2 = :ID) AS OPENING").arg(t.partyTable, t.partyId);
    for (const BalanceTerm& term : balanceTerms(side))
        sql += QStringLiteral(", (SELECT SUM(%1) FROM %2 WHERE %3 = %4 AND %5) AS %6")
                   .arg(term.amount, term.table, term.party,
                        term.partyAsText ? QStringLiteral(":ID_TEXT") : QStringLiteral(":ID"),
                        before(term.date, term.time, allDay, !throughDate), term.field);
    return sql + QStringLiteral(" FROM RDB$DATABASE");
}

bool WholeDay(const QTime& t) { return !t.isValid() || t == QTime(0, 0); }

QString PartySumsSql(PartySide side, const QString& table, const QString& amount, const QString& where, bool subtract,
                     bool partyAsText) {
    const PartyTables& t = TablesOf(side);
    const QString sign = subtract ? QStringLiteral("-") : QString();
    if (!partyAsText)
        return QStringLiteral("SELECT %1 AS ID_PARTY, %2SUM(%3) AS AMOUNT FROM %4 WHERE %5 GROUP BY %1")
            .arg(t.partyId, sign, amount, table, where);
    // A party kept as text is the party whose id reads the same, as the
    // one-party statements' :ID_TEXT matches it; the text read as a number
    // finds the party through its key.
    return QStringLiteral(
               "SELECT P.%1 AS ID_PARTY, %2S.AMOUNT FROM (SELECT %1 AS PARTY_TEXT, SUM(%3) AS AMOUNT FROM %4 WHERE %5 "
               "GROUP BY %1) S JOIN %6 P ON P.%1 = IIF(TRIM(S.PARTY_TEXT) SIMILAR TO '#-?[0-9]{1,9}' ESCAPE '#', "
               "CAST(TRIM(S.PARTY_TEXT) AS INTEGER), NULL) AND S.PARTY_TEXT = CAST(P.%1 AS VARCHAR(20))")
        .arg(t.partyId, sign, amount, table, where, t.partyTable);
}

QString PartySumsTotalSql(const QStringList& sums) {
    return QStringLiteral("SELECT ID_PARTY, SUM(AMOUNT) AS AMOUNT FROM (") + sums.join(QStringLiteral(" UNION ALL ")) +
        QStringLiteral(") GROUP BY ID_PARTY");
}

QString PartyBalancesSql(PartySide side, bool allDay) {
    const PartyTables& t = TablesOf(side);
    QStringList sums{QStringLiteral("SELECT %1 AS ID_PARTY, OLDSOLDE AS AMOUNT FROM %2").arg(t.partyId, t.partyTable)};
    // Every party's rows at once: the date index may serve (byParty false).
    for (const BalanceTerm& term : balanceTerms(side))
        sums << PartySumsSql(side, term.table, term.amount, before(term.date, term.time, allDay, false), term.subtract,
                             term.partyAsText);
    return PartySumsTotalSql(sums);
}

QString CreditNoteTurnoverSql(PartySide side, const QString& alias) {
    // A customer's note is stored with a negative total, a supplier's with a
    // positive one (each as its window writes it): either way the note takes
    // its amount off the turnover.
    return QStringLiteral("(-ABS(%1))").arg(DocTotalSqlOf(TablesOf(side).credits, alias));
}

QString PartyTurnoverSql(PartySide side) {
    const PartyTables& t = TablesOf(side);
    QString sql = QStringLiteral("SELECT (SELECT SUM(%1) FROM %2 WHERE %3 = :ID AND DFACT + 0 <= :D) AS DOCS, ")
                      .arg(DocTotalSqlOf(t.docs), t.docs, t.partyId);
    if (t.tillTickets)
        sql +=
            QStringLiteral("(SELECT SUM(%1) FROM FENT_CS WHERE ID_CLIENT = :ID_TEXT AND DFACT + 0 <= :D) AS TICKETS, ")
                .arg(TicketTotalSql());
    sql += QStringLiteral("(SELECT SUM(%1) FROM %2 WHERE %3 = :ID AND DFACT + 0 <= :D) AS CREDITS FROM RDB$DATABASE")
               .arg(CreditNoteTurnoverSql(side), t.credits, t.partyId);
    return sql;
}

QString PartyStandingSql(PartySide side, bool throughDate) {
    const PartyTables& t = TablesOf(side);
    // The balance's terms first, in PartyBalanceSql's order (fields 1, 2,
    // ...), each a one-row sum over the party's rows; the documents' also
    // count them and find their highest number, the payments' also sum the
    // rows of financial credit notes. The highest number's date is then
    // looked up through the number's unique index: the party's documents are
    // not read again.
    QStringList fields{
        QStringLiteral("(SELECT OLDSOLDE FROM %1 WHERE %2 = :ID) AS OPENING").arg(t.partyTable, t.partyId)};
    QStringList sources;
    for (const BalanceTerm& term : balanceTerms(side)) {
        QString also;
        if (term.field == QLatin1String("DOCS"))
            also = QStringLiteral(
                ", COUNT(*) AS DOCUMENTS, MAX(NOFACT) AS LAST_NO, MAX(IIF(NOFACT IS NULL, DFACT, NULL)) AS LAST_NONE");
        else if (term.field == QLatin1String("PAID"))
            also = QStringLiteral(", SUM(%1) AS NOTES").arg(till::NoteAmountSql(side, QStringLiteral("A")));
        sources << QStringLiteral("(SELECT SUM(%1) AS %2%3 FROM %4 WHERE %5 = %6 AND %7) %2")
                       .arg(term.amount, term.field, also, term.table, term.party,
                            term.partyAsText ? QStringLiteral(":ID_TEXT") : QStringLiteral(":ID"),
                            before(term.date, term.time, true, !throughDate));
        fields << term.field + QLatin1Char('.') + term.field;
    }
    sources << QStringLiteral("(SELECT SUM(%1) AS CREDITS FROM %2 WHERE %3 = :ID AND %4) CREDITS")
                   .arg(CreditNoteTurnoverSql(side), t.credits, t.partyId,
                        before(QStringLiteral("DFACT"), QString(), true, !throughDate));
    // A customer's till tickets: his turnover, and money he paid when each
    // was made.
    if (t.tillTickets) {
        sources << QStringLiteral("(SELECT SUM(%1) AS TICKETS FROM FENT_CS WHERE ID_CLIENT = :ID_TEXT AND %2) TICKETS")
                       .arg(TicketTotalSql(), before(QStringLiteral("DFACT"), QString(), true, !throughDate));
        fields << QStringLiteral("TICKETS.TICKETS");
    }
    const QString ticketsPaid = t.tillTickets ? QStringLiteral(" + COALESCE(TICKETS.TICKETS, 0)") : QString();
    // The money paid: what the payments took off the balance, less the
    // credit notes' rows. A note on credit took its amount off and moved no
    // money; a refunded note took nothing off and gave its amount back.
    // The highest number's date (no number at all: the latest date of them).
    fields << QStringLiteral("CREDITS.CREDITS") << QStringLiteral("DOCS.DOCUMENTS")
           << QStringLiteral("COALESCE(PAID.PAID, 0) - COALESCE(PAID.NOTES, 0)%1 AS NET_PAID").arg(ticketsPaid)
           << QStringLiteral(
                  "COALESCE((SELECT FIRST 1 L.DFACT FROM %1 L WHERE L.NOFACT = DOCS.LAST_NO AND L.%2 + 0 = :ID AND "
                  "L.DFACT + 0 <= :D), DOCS.LAST_NONE) AS LAST_DOCUMENT")
                  .arg(t.docs, t.partyId);
    return QStringLiteral("SELECT ") + fields.join(QStringLiteral(", ")) + QStringLiteral(" FROM ") +
        sources.join(QStringLiteral(" CROSS JOIN "));
}

QString TillBalanceSql(bool allDay) {
    // Only the opening balance belongs to the till; receipts and payments in cash,
    // the till tickets' cash and the expenses are those of the whole dossier. The payment rows count
    // as the till reads them (a financial credit note's row is its refund).
    const QString a = QStringLiteral("A");
    return QStringLiteral(
               "SELECT "
               "(SELECT FIRST 1 MT_SOLDE FROM SOLDE_CAISSE WHERE ID_CAISSE = :ID) AS OPENING, "
               "(SELECT SUM(%4) FROM FVCR A WHERE %5 AND %1) AS RECEIVED, "
               "(SELECT SUM(%6) FROM FVFR A WHERE %7 AND %2) AS PAID, "
               "(SELECT SUM(MONTANT) FROM FDEP WHERE %3) AS SPENT, "
               "(SELECT SUM(%8) FROM FENT_CS S WHERE %9) AS TICKETS "
               "FROM RDB$DATABASE")
        .arg(before(QStringLiteral("A.DATE_VCR"), QStringLiteral("A.TIME_VCR"), allDay, false),
             before(QStringLiteral("A.DATE_VFR"), QStringLiteral("A.TIME_VFR"), allDay, false),
             before(QStringLiteral("DATE_DEP"), QStringLiteral("TIME_DEP"), allDay, false),
             till::TillAmountSql(PartySide::Customer, a), till::TillRowSql(PartySide::Customer, a),
             till::TillAmountSql(PartySide::Supplier, a), till::TillRowSql(PartySide::Supplier, a),
             till::TicketCashSql(QStringLiteral("S")),
             before(QStringLiteral("S.DFACT"), QStringLiteral("S.HFACT"), allDay, false));
}

QString ArticleStockSql() {
    return QStringLiteral(
        "SELECT "
        "(SELECT SUM(L.QTE * L.AVOIR) FROM FDET L JOIN FENT E ON E.ID_FACT = L.ID_FACT "
        "  WHERE L.ID_ART = :ART AND E.DFACT <= :D) AS SALES, "
        "(SELECT SUM(L.QTE) FROM FDET_CS L JOIN FENT_CS E ON E.ID_FACT = L.ID_FACT "
        "  WHERE L.ID_ART = :ART AND E.DFACT <= :D) AS TICKETS, "
        "(SELECT SUM(L.QTE * L.AVOIR) FROM FDET_H L JOIN FENT_H E ON E.ID_FACT = L.ID_FACT "
        "  WHERE L.ID_ART = :ART AND E.DFACT <= :D) AS PURCHASES, "
        "(SELECT SUM(QTE) FROM MVT_STK WHERE ID_ART = :ART AND DATE_MVT <= :D) AS MOVES, "
        "(SELECT SUM(QTE) FROM T_STK_INIT WHERE ID_ART = :ART) AS OPENING "
        "FROM RDB$DATABASE");
}

QString DepotStockSql() {
    // Till tickets leave the depot that sold them (recorded on the line). Transfers leave
    // their source depot and enter their destination; pending transfers do
    // not count.
    return QStringLiteral(
        "SELECT "
        "(SELECT SUM(L.QTE) FROM FDET_CS L JOIN FENT_CS E ON E.ID_FACT = L.ID_FACT "
        "  WHERE L.ID_ART = :ART AND L.ID_DEPOT = :DEP AND E.DFACT <= :D) AS TICKETS, "
        "(SELECT SUM(QTE) FROM T_STK_INIT WHERE ID_ART = :ART AND ID_DEPOT = :DEP) AS OPENING, "
        "(SELECT SUM(L.QTE * L.AVOIR) FROM FDET L JOIN FENT E ON E.ID_FACT = L.ID_FACT "
        "  WHERE L.ID_ART = :ART AND L.ID_DEPOT = :DEP AND E.DFACT <= :D) AS SALES, "
        "(SELECT SUM(L.QTE) FROM FDET_TR L JOIN FENT_TR E ON E.ID_FACT = L.ID_FACT "
        "  WHERE L.ID_ART = :ART AND E.ID_DEPOT_SRC = :DEP AND E.DFACT <= :D) AS SENT, "
        "(SELECT SUM(L.QTE * L.AVOIR) FROM FDET_H L JOIN FENT_H E ON E.ID_FACT = L.ID_FACT "
        "  WHERE L.ID_ART = :ART AND L.ID_DEPOT = :DEP AND E.DFACT <= :D) AS PURCHASES, "
        "(SELECT SUM(L.QTE) FROM FDET_TR L JOIN FENT_TR E ON E.ID_FACT = L.ID_FACT "
        "  WHERE L.ID_ART = :ART AND E.ID_DEPOT_DST = :DEP AND E.DFACT <= :D) AS RECEIVED, "
        "(SELECT SUM(QTE) FROM MVT_STK WHERE ID_ART = :ART AND ID_DEPOT = :DEP AND DATE_MVT <= :D) AS MOVES "
        "FROM RDB$DATABASE");
}

namespace {

// The terms of DepotStockSql, one row per source row (ID_ART, ID_DEPOT, Q),
// every depot's or, with `oneDepot`, those of :DEP only.
QStringList depotStockTerms(bool oneDepot) {
    const QString q = QStringLiteral("CAST(%1 AS NUMERIC(18,4))");
    auto term = [&](const char* select, const char* depot, const char* quantity, const char* from) {
        QString sql =
            QStringLiteral("SELECT %1, %2 AS ID_DEPOT, %3 AS Q FROM %4")
                .arg(QLatin1String(select), QLatin1String(depot), q.arg(QLatin1String(quantity)), QLatin1String(from));
        if (oneDepot)
            sql += (sql.contains(QLatin1String(" WHERE ")) ? QStringLiteral(" AND ") : QStringLiteral(" WHERE ")) +
                QLatin1String(depot) + QStringLiteral(" = :DEP");
        return sql;
    };
    return {
        term("ID_ART", "ID_DEPOT", "QTE", "T_STK_INIT"),
        term("L.ID_ART", "L.ID_DEPOT", "L.QTE * L.AVOIR",
             "FDET_H L JOIN FENT_H E ON E.ID_FACT = L.ID_FACT WHERE E.DFACT <= :D"),
        term("L.ID_ART", "E.ID_DEPOT_DST", "L.QTE",
             "FDET_TR L JOIN FENT_TR E ON E.ID_FACT = L.ID_FACT WHERE E.DFACT <= :D"),
        term("ID_ART", "ID_DEPOT", "QTE", "MVT_STK WHERE DATE_MVT <= :D"),
        term("L.ID_ART", "L.ID_DEPOT", "-L.QTE * L.AVOIR",
             "FDET L JOIN FENT E ON E.ID_FACT = L.ID_FACT WHERE E.DFACT <= :D"),
        term("L.ID_ART", "E.ID_DEPOT_SRC", "-L.QTE",
             "FDET_TR L JOIN FENT_TR E ON E.ID_FACT = L.ID_FACT WHERE E.DFACT <= :D"),
        term("L.ID_ART", "L.ID_DEPOT", "-L.QTE",
             "FDET_CS L JOIN FENT_CS E ON E.ID_FACT = L.ID_FACT WHERE E.DFACT <= :D"),
    };
}

} // namespace

QString ArticleStocksSql(bool depot) {
    // The terms of ArticleStockSql and DepotStockSql, one row per source row,
    // summed per article by the engine.
    if (depot)
        return QStringLiteral("SELECT ID_ART, SUM(Q) AS QTE FROM (") +
            depotStockTerms(true).join(QStringLiteral(" UNION ALL ")) + QStringLiteral(") T GROUP BY ID_ART");
    const QString q = QStringLiteral("CAST(%1 AS NUMERIC(18,4))");
    QStringList parts;
    parts << QStringLiteral("SELECT ID_ART, %1 AS Q FROM T_STK_INIT").arg(q.arg(QStringLiteral("QTE")))
          << QStringLiteral(
                 "SELECT L.ID_ART, %1 FROM FDET_H L JOIN FENT_H E ON E.ID_FACT = L.ID_FACT "
                 "WHERE E.DFACT <= :D")
                 .arg(q.arg(QStringLiteral("L.QTE * L.AVOIR")))
          << QStringLiteral("SELECT ID_ART, %1 FROM MVT_STK WHERE DATE_MVT <= :D").arg(q.arg(QStringLiteral("QTE")))
          << QStringLiteral(
                 "SELECT L.ID_ART, %1 FROM FDET L JOIN FENT E ON E.ID_FACT = L.ID_FACT "
                 "WHERE E.DFACT <= :D")
                 .arg(q.arg(QStringLiteral("-L.QTE * L.AVOIR")))
          << QStringLiteral(
                 "SELECT L.ID_ART, %1 FROM FDET_CS L JOIN FENT_CS E ON E.ID_FACT = L.ID_FACT "
                 "WHERE E.DFACT <= :D")
                 .arg(q.arg(QStringLiteral("-L.QTE")));
    return QStringLiteral("SELECT ID_ART, SUM(Q) AS QTE FROM (") + parts.join(QStringLiteral(" UNION ALL ")) +
        QStringLiteral(") T GROUP BY ID_ART");
}

QString DepotStocksSql() {
    return QStringLiteral("SELECT ID_ART, ID_DEPOT, SUM(Q) AS QTE FROM (") +
        depotStockTerms(false).join(QStringLiteral(" UNION ALL ")) +
        QStringLiteral(") T WHERE ID_ART IS NOT NULL AND ID_DEPOT IS NOT NULL GROUP BY ID_ART, ID_DEPOT");
}

// ---------------------------------------------------------------- Figures

Figures::Figures(fb::Connection& conn, int exerciseYear) : m_conn(conn), m_year(exerciseYear) {}

Figures::~Figures() = default;

fb::Query& Figures::query(const QString& sql) {
    std::unique_ptr<fb::Query>& q = m_queries[sql];
    if (!q)
        q = std::make_unique<fb::Query>(m_conn, sql);
    else if (q->Active())
        q->Close();
    return *q;
}

QDate Figures::dateOrYearEnd(const QDate& d) const {
    if (d.isValid()) return d;
    return QDate(m_year > 0 ? m_year : QDate::currentDate().year(), 12, 31);
}

Money Figures::PartyBalanceAt(PartySide side, qint64 id, const QDate& date, const QTime& time) {
    BusyCursor busy;
    const bool allDay = WholeDay(time);
    // A dossier holds the documents and payments of its exercise year (earlier
    // years come as the opening balance): before the year the date's index
    // finds next to nothing, so a party with many rows (a statement's opening
    // on 1 January) is not read whole through its own index.
    const QDate at = dateOrYearEnd(date);
    const BalanceStatement& b = balanceStatement(side, allDay, beforeYear(at));
    fb::Query& q = *b.query;
    if (q.Active()) q.Close();
    CursorCloser closer{q};
    bindParty(q, id);
    q.ParamByName(QStringLiteral("D")).AsDate(at);
    if (!allDay) q.ParamByName(QStringLiteral("T")).AsTime(time);
    q.Open();
    return balanceOf(q, b.subtract);
}

bool Figures::beforeYear(const QDate& at) const { return m_year > 0 && at < QDate(m_year, 1, 1); }

PartyStanding Figures::PartyStandingAt(PartySide side, qint64 id, const QDate& date) {
    const QDate at = dateOrYearEnd(date);
    const bool throughDate = beforeYear(at);
    BalanceStatement& b = m_standing[size_t((side == PartySide::Supplier ? 2 : 0) + (throughDate ? 1 : 0))];
    if (!b.query) {
        b.query = &query(PartyStandingSql(side, throughDate));
        for (const BalanceTerm& term : balanceTerms(side)) b.subtract.push_back(term.subtract);
    }
    fb::Query& q = *b.query;
    if (q.Active()) q.Close();
    CursorCloser closer{q};
    bindParty(q, id);
    q.ParamByName(QStringLiteral("D")).AsDate(at);
    q.Open();
    PartyStanding s;
    s.opening = q.FieldByIndex(0).AsDecimal();
    s.balance = balanceOf(q, b.subtract);
    s.turnover = turnoverOf(q);
    s.netPaid = dec(q, "NET_PAID");
    s.documents = int(q.FieldByName(QStringLiteral("DOCUMENTS")).AsInteger());
    if (fb::Field& last = q.FieldByName(QStringLiteral("LAST_DOCUMENT")); !last.IsNull())
        s.lastDocument = last.AsDate();
    return s;
}

Figures::BalanceStatement& Figures::balanceStatement(PartySide side, bool allDay, bool throughDate) {
    BalanceStatement& b =
        m_balance[size_t((side == PartySide::Supplier ? 4 : 0) + (allDay ? 2 : 0) + (throughDate ? 1 : 0))];
    if (!b.query) {
        // PartyBalanceSql's fields: the opening, then the terms in their order.
        b.query = &query(PartyBalanceSql(side, allDay, throughDate));
        for (const BalanceTerm& term : balanceTerms(side)) b.subtract.push_back(term.subtract);
    }
    return b;
}

Money Figures::PartyTurnoverTo(PartySide side, qint64 id, const QDate& date) {
    fb::Query& q = query(PartyTurnoverSql(side));
    CursorCloser closer{q};
    bindParty(q, id);
    q.ParamByName(QStringLiteral("D")).AsDate(date);
    q.Open();
    return turnoverOf(q);
}

Money Figures::TillBalanceAt(qint64 tillId, const QDate& date, const QTime& time) {
    BusyCursor busy;
    const bool allDay = WholeDay(time);
    fb::Query& q = query(TillBalanceSql(allDay));
    CursorCloser closer{q};
    q.ParamByName(QStringLiteral("ID")).AsInteger(tillId);
    q.ParamByName(QStringLiteral("D")).AsDate(dateOrYearEnd(date));
    if (!allDay) q.ParamByName(QStringLiteral("T")).AsTime(time);
    q.Open();
    return dec(q, "OPENING") + dec(q, "RECEIVED") + dec(q, "TICKETS") - dec(q, "PAID") - dec(q, "SPENT");
}

Money Figures::ArticleStockAt(qint64 articleId, const QDate& date) {
    fb::Query& q = query(ArticleStockSql());
    CursorCloser closer{q};
    q.ParamByName(QStringLiteral("ART")).AsInteger(articleId);
    q.ParamByName(QStringLiteral("D")).AsDate(dateOrYearEnd(date));
    q.Open();
    return dec(q, "OPENING") + dec(q, "PURCHASES") + dec(q, "MOVES") - dec(q, "SALES") - dec(q, "TICKETS");
}

Money Figures::DepotStockAt(qint64 articleId, qint64 depotId, const QDate& date) {
    if (depotId == -1) return ArticleStockAt(articleId, date);
    fb::Query& q = query(DepotStockSql());
    CursorCloser closer{q};
    q.ParamByName(QStringLiteral("ART")).AsInteger(articleId);
    q.ParamByName(QStringLiteral("DEP")).AsInteger(depotId);
    q.ParamByName(QStringLiteral("D")).AsDate(dateOrYearEnd(date));
    q.Open();
    return dec(q, "OPENING") + dec(q, "PURCHASES") + dec(q, "RECEIVED") + dec(q, "MOVES") - dec(q, "SALES") -
        dec(q, "SENT") - dec(q, "TICKETS");
}

Money Figures::ClientLoyaltyPoints(qint64 clientId) {
    BusyCursor busy;
    fb::Query& q =
        query(QStringLiteral("SELECT "
                             "(SELECT FIRST 1 CA_POINT FROM T_PARAMS) AS CA_POINT, "
                             "(SELECT FIRST 1 VAL_POINT FROM T_PARAMS) AS VAL_POINT, "
                             "(SELECT OLD_NB_POINT FROM FCL WHERE ID_CLIENT = :ID) AS OLD_POINTS, "
                             // each ticket's turnover cut to 4 decimals, as every customer's recalculation counts it
                             "(SELECT SUM(T.CA) FROM (SELECT TRUNC(SUM(L.QTE * L.P_UNIT), 4) AS CA FROM FDET_CS L "
                             "  JOIN FENT_CS E ON E.ID_FACT = L.ID_FACT JOIN FART A ON A.ID_ART = L.ID_ART "
                             "  WHERE E.ID_CLIENT = :ID_TEXT AND A.NOT_FIDEL = 0 GROUP BY L.ID_FACT) T) AS CA, "
                             "(SELECT SUM(MONTANT) FROM T_BONUS WHERE ID_CLIENT = :ID) AS BONUS "
                             "FROM RDB$DATABASE"));
    CursorCloser closer{q};
    bindParty(q, clientId);
    q.Open();
    const Money caPoint = dec(q, "CA_POINT");
    const Money valPoint = dec(q, "VAL_POINT");
    if (caPoint.isZero() || valPoint.isZero()) return Money();
    const Money oldPoints = dec(q, "OLD_POINTS");
    const Money ca = dec(q, "CA");
    const Money bonus = dec(q, "BONUS");

    return LoyaltyPoints(ca, bonus, caPoint, valPoint, oldPoints);
}

Money LoyaltyPoints(Money ca, Money bonus, Money caPoint, Money valPoint, Money oldPoints) {
    if (caPoint.isZero() || valPoint.isZero()) return Money();
    const Money used = (bonus / valPoint) * caPoint; // each step to 4 decimals
    // (CA - used) / CA_POINT cut to 2 decimals, computed exactly so that no
    // rounding happens before the cut.
    const __int128 num = __int128((ca - used).raw()) * 100;
    const __int128 hundredths = num / __int128(caPoint.raw()); // toward zero
    Money points = Money::fromRaw(int64_t(hundredths * 100));
    if (points < Money()) points = Money();
    return points + oldPoints;
}

QString TicketPointsTurnoverSql() {
    // The articles that earn points joined (their key is FART's): a subquery
    // over FART would be run again for each of the year's ticket lines.
    return QStringLiteral(
        "SELECT L.ID_FACT, CAST(TRUNC(SUM(L.QTE * L.P_UNIT), 4) AS NUMERIC(18,4)) AS CA "
        "FROM FDET_CS L JOIN FART A ON A.ID_ART = L.ID_ART WHERE A.NOT_FIDEL = 0 "
        "GROUP BY L.ID_FACT");
}

QString AllLoyaltyPointsSql() {
    // n / d to the nearest integer, halves away from zero (Money's rounding);
    // the engine's integer quotient is cut toward zero.
    const auto nearest = [](const QString& n, const QString& d) {
        return QStringLiteral("(SIGN(%1) * SIGN(%2) * ((2 * ABS(%1) + ABS(%2)) / (2 * ABS(%2))))").arg(n, d);
    };
    const QString caPoint = QStringLiteral("CAST(:CA_POINT AS BIGINT)");
    const QString valPoint = QStringLiteral("CAST(:VAL_POINT AS BIGINT)");
    // Customers' ids as the tickets write them; every customer appears once,
    // with or without tickets and bonuses.
    const QString perCustomer =
        QStringLiteral(
            "SELECT MAX(K.CID) AS CID, CAST(SUM(K.CA) * 10000 AS BIGINT) AS CA, "
            "CAST(SUM(K.BONUS) * 10000 AS BIGINT) AS BONUS FROM ("
            "SELECT CAST(ID_CLIENT AS VARCHAR(20)) AS KEY_ID, ID_CLIENT AS CID, CAST(0 AS NUMERIC(18,4)) AS CA, "
            "CAST(0 AS NUMERIC(18,4)) AS BONUS FROM FCL "
            "UNION ALL SELECT CAST(TRIM(E.ID_CLIENT) AS VARCHAR(20)), NULL, T.CA, 0 FROM (%1) T "
            "JOIN FENT_CS E ON E.ID_FACT = T.ID_FACT "
            "UNION ALL SELECT CAST(ID_CLIENT AS VARCHAR(20)), NULL, 0, SUM(MONTANT) FROM T_BONUS GROUP BY ID_CLIENT"
            ") K GROUP BY K.KEY_ID")
            .arg(TicketPointsTurnoverSql());
    // The bonuses' turnover: BONUS / VAL_POINT, then x CA_POINT.
    const QString spent =
        nearest(nearest(QStringLiteral("COALESCE(S.BONUS, 0) * 10000"), valPoint) + QStringLiteral(" * ") + caPoint,
                QStringLiteral("10000"));
    // (CA - spent) / CA_POINT in hundredths of a point, cut toward zero.
    const QString hundredths = QStringLiteral("((COALESCE(S.CA, 0) - %1) * 100 / %2)").arg(spent, caPoint);
    const QString points = QStringLiteral("(IIF(%1 > 0, %1, 0) * 0.01 + COALESCE(C.OLD_NB_POINT, 0))").arg(hundredths);
    // A customer whose points stay as they are keeps his row as it is.
    return QStringLiteral(
               "MERGE INTO FCL C USING (%1) S ON C.ID_CLIENT = S.CID "
               "WHEN MATCHED AND C.NB_POINT IS DISTINCT FROM %2 THEN UPDATE SET NB_POINT = %2")
        .arg(perCustomer, points);
}

qint64 LinePacks(Money qty, Money cond, bool usePack) {
    if (!usePack) return qty.integerPart();
    if (cond <= Money()) return 0;
    // Both in ten-thousandths: the quotient of the raw values is the exact one,
    // cut toward zero.
    return qty.raw() / cond.raw();
}

QString LinePacksSql(const QString& line, const QString& article, bool usePack) {
    return usePack ? QStringLiteral("IIF(%2.COND > 0, TRUNC(%1.QTE / %2.COND), 0) * %1.AVOIR").arg(line, article)
                   : QStringLiteral("TRUNC(%1.QTE) * %1.AVOIR").arg(line);
}

bool UsesPacks(fb::Connection& conn) {
    fb::Query p(conn, QStringLiteral("SELECT FIRST 1 USE_PACK FROM T_PARAMS"));
    p.Open();
    return !p.Eof() && p.FieldByIndex(0).AsInteger() != 0;
}

qint64 Figures::PackagingBalance(PartySide side, qint64 partyId, const QDate& date, qint64 packagingId) {
    const PartyTables& t = TablesOf(side);
    bool usePack = false;
    {
        fb::Query& p = query(QStringLiteral("SELECT FIRST 1 USE_PACK FROM T_PARAMS"));
        CursorCloser closer{p};
        p.Open();
        usePack = !p.Eof() && p.FieldByName(QStringLiteral("USE_PACK")).AsInteger() != 0;
    }
    const QString sql = QStringLiteral(
        "SELECT "
        "(SELECT SUM(QTE) FROM SLD_EMB WHERE ID_TIERS = :ID AND ID_EMB = :EMB AND TYPE_TIERS = :TYPE) AS OPENING, "
        "(SELECT SUM(%1) FROM %2 L JOIN %3 E ON E.ID_FACT = L.ID_FACT JOIN FART A ON A.ID_ART = L.ID_ART "
        "  WHERE E.%4 = :ID AND E.DFACT <= :D AND A.ID_EMBALLAGE = :EMB) AS GIVEN, "
        "(SELECT SUM(L.QTE) FROM FDET_EMB_%5 L JOIN FENT_EMB_%5 E ON E.ID_FACT = L.ID_FACT "
        "  WHERE E.%4 = :ID AND L.ID_EMB = :EMB AND E.DFACT <= :D) AS RETURNED "
        "FROM RDB$DATABASE");
    fb::Query& q = query(sql.arg(LinePacksSql(QStringLiteral("L"), QStringLiteral("A"), usePack), t.docLines, t.docs,
                                 t.partyId, t.packagingSuffix));
    CursorCloser closer{q};
    q.ParamByName(QStringLiteral("ID")).AsInteger(partyId);
    q.ParamByName(QStringLiteral("EMB")).AsInteger(packagingId);
    q.ParamByName(QStringLiteral("TYPE")).AsString(t.packagingType);
    q.ParamByName(QStringLiteral("D")).AsDate(date);
    q.Open();
    // The packs given are whole line by line; the opening balance and the
    // returns are counted in packs, each sum read as a whole number (half
    // away from zero).
    auto whole = [&](const char* f) { return dec(q, f).roundDecimals(0).integerPart(); };
    return whole("OPENING") + whole("GIVEN") - whole("RETURNED");
}

QHash<PartyPackaging, qint64> PackagingBalancesAt(fb::Connection& conn, PartySide side, const QDate& date) {
    const PartyTables& t = TablesOf(side);
    const bool usePack = UsesPacks(conn);
    // Each part summed per pair as PackagingBalance sums it, then made whole.
    // The documents' lines, the year's largest part, come one row a line in
    // the tables' order and are added up here: grouped by the engine, they
    // would be sorted through files first.
    const QStringList parts{
        QStringLiteral("SELECT ID_TIERS, ID_EMB, SUM(QTE) FROM SLD_EMB WHERE TYPE_TIERS = :TYPE GROUP BY 1, 2"),
        QStringLiteral("SELECT E.%1, A.ID_EMBALLAGE, %2 FROM %3 L JOIN %4 E ON E.ID_FACT = L.ID_FACT "
                       "JOIN FART A ON A.ID_ART = L.ID_ART WHERE E.DFACT <= :D AND A.ID_EMBALLAGE IS NOT NULL")
            .arg(t.partyId, LinePacksSql(QStringLiteral("L"), QStringLiteral("A"), usePack), t.docLines, t.docs),
        QStringLiteral("SELECT E.%1, L.ID_EMB, -SUM(L.QTE) FROM FDET_EMB_%2 L JOIN FENT_EMB_%2 E "
                       "ON E.ID_FACT = L.ID_FACT WHERE E.DFACT <= :D GROUP BY 1, 2")
            .arg(t.partyId, t.packagingSuffix)};
    QHash<PartyPackaging, qint64> balances;
    for (const QString& sql : parts) {
        QHash<PartyPackaging, Money> sums;
        fb::Query q(conn, sql);
        if (q.HasParam(QStringLiteral("TYPE"))) q.ParamByName(QStringLiteral("TYPE")).AsString(t.packagingType);
        if (q.HasParam(QStringLiteral("D"))) q.ParamByName(QStringLiteral("D")).AsDate(date);
        fb::Field& party = q.FieldByIndex(0);
        fb::Field& packaging = q.FieldByIndex(1);
        fb::Field& quantity = q.FieldByIndex(2);
        for (q.Open(); !q.Eof(); q.Next()) {
            if (packaging.IsNull()) continue;
            sums[PartyPackaging{party.AsInteger(), packaging.AsInteger()}] += quantity.AsDecimal();
        }
        q.Close();
        // A part read as a whole number, half away from zero; the returns
        // come negated, so their rounding mirrors.
        for (auto it = sums.cbegin(); it != sums.cend(); ++it)
            balances[it.key()] += it.value().roundDecimals(0).integerPart();
    }
    return balances;
}

// ---------------------------------------------------------------- one figure

Money PartyBalanceAt(fb::Connection& conn, PartySide side, qint64 id, const QDate& date, const QTime& time,
                     int exerciseYear) {
    return Figures(conn, exerciseYear).PartyBalanceAt(side, id, date, time);
}

Money PartyTurnoverTo(fb::Connection& conn, PartySide side, qint64 id, const QDate& date) {
    return Figures(conn).PartyTurnoverTo(side, id, date);
}
