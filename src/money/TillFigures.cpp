#include "money/TillFigures.h"

#include <QRegularExpression>
#include <map>

#include "fb/Query.h"
#include "money/DocTotalSql.h"

namespace till {

QString CreditNoteRowSql(PartySide side, const QString& alias) {
    // "AF" + number for a customer's note, "AF_F" + number for a supplier's;
    // the rows of documents start with their own letters, those typed by hand
    // have no id.
    return QStringLiteral("COALESCE(%1.ID, '') STARTING WITH '%2'")
        .arg(alias, side == PartySide::Supplier ? QStringLiteral("AF_F") : QStringLiteral("AF"));
}

QString MovesMoneySql(PartySide side, const QString& alias) {
    // The note's mode decides: its row is found by the number after the prefix
    // (the note's window keeps the row in step with the note). A row whose note
    // is gone moves money by its own CHQ.
    const bool supplier = side == PartySide::Supplier;
    return QStringLiteral(
               "NOT (%1 AND EXISTS (SELECT 1 FROM %2 N WHERE N.NOFACT = SUBSTRING(%3.ID FROM %4) "
               "AND N.MP = 2))")
        .arg(CreditNoteRowSql(side, alias), supplier ? QStringLiteral("FENT_AF_FR") : QStringLiteral("FENT_AF"), alias)
        .arg(supplier ? 5 : 3);
}

QString TillRowSql(PartySide side, const QString& alias) {
    return QStringLiteral("%1.CHQ = 0 AND %2").arg(alias, MovesMoneySql(side, alias));
}

QString TillAmountSql(PartySide side, const QString& alias) {
    return QStringLiteral("IIF(%1, -%2.MONTANT, %2.MONTANT)").arg(CreditNoteRowSql(side, alias), alias);
}

namespace {
QString ticketColumn(const QString& alias, const char* column) {
    return QStringLiteral("COALESCE(%1%2, 0)")
        .arg(alias.isEmpty() ? QString() : alias + QLatin1Char('.'), QLatin1String(column));
}
} // namespace

QString TicketCashSql(const QString& alias) {
    return QStringLiteral("(%1 - %2)").arg(ticketColumn(alias, "MT_ESP"), ticketColumn(alias, "MT_REM"));
}

QString TicketChequeSql(const QString& alias) { return ticketColumn(alias, "MT_CHQ"); }

QString RefundedNoteSql(PartySide side, const QString& alias) {
    return QStringLiteral("(%1 AND %2)").arg(CreditNoteRowSql(side, alias), MovesMoneySql(side, alias));
}

QString BalancePaidSql(PartySide side, const QString& alias) {
    return QStringLiteral("IIF(%1, 0, %2.MONTANT)").arg(RefundedNoteSql(side, alias), alias);
}

QString NetPaidSql(PartySide side, const QString& alias) {
    return QStringLiteral("IIF(%1, IIF(%2, -%3.MONTANT, NULL), %3.MONTANT)")
        .arg(CreditNoteRowSql(side, alias), MovesMoneySql(side, alias), alias);
}

QString PaymentAmountSql(PartySide side, const QString& alias) {
    return QStringLiteral("IIF(%1, NULL, %2.MONTANT)").arg(CreditNoteRowSql(side, alias), alias);
}

QString NoteAmountSql(PartySide side, const QString& alias) {
    return QStringLiteral("IIF(%1, %2.MONTANT, NULL)").arg(CreditNoteRowSql(side, alias), alias);
}

QString PaymentCaptionSql(PartySide side, const QString& alias) {
    const int numberFrom = side == PartySide::Supplier ? 5 : 3;
    return QStringLiteral(
               "CAST(IIF(%1, TRIM('AVOIR FIN. N° ' || TRIM(SUBSTRING(%2.ID FROM %3)) || "
               "IIF(%4, IIF(%2.CHQ = 1, ' remboursé par chèque', ' remboursé'), '')), "
               "%2.LIBELLE) AS VARCHAR(80) CHARACTER SET UTF8)")
        .arg(CreditNoteRowSql(side, alias), alias)
        .arg(numberFrom)
        .arg(RefundedNoteSql(side, alias));
}

namespace {
// What a ticket (alias S) brought to the till: its cash, and its cheque too
// `withCheques`.
QString ticketTakingsSql(bool withCheques) {
    const QString s = QStringLiteral("S");
    return withCheques ? QStringLiteral("(%1 + %2)").arg(TicketCashSql(s), TicketChequeSql(s)) : TicketCashSql(s);
}
} // namespace

QString ReceiptsExpensesSql(bool withCheques) {
    // Money out first (expenses, then supplier payments, cheques included),
    // then money in; each source in date order. A financial credit note's
    // refund goes the other way from its party's payments, at its amount.
    const QString a = QStringLiteral("A");
    const QString supplierNote = CreditNoteRowSql(PartySide::Supplier, a),
                  customerNote = CreditNoteRowSql(PartySide::Customer, a);
    return QStringLiteral(
               "SELECT TYPE_DEP, DATE_DEP, LIBELLE, MONTANT, "
               "ROW_NUMBER() OVER (ORDER BY SRC, DATE_DEP, ID_ROW) AS NUM FROM ("
               "SELECT 1 AS SRC, 0 AS TYPE_DEP, DATE_DEP, CAST(LIBELLE AS VARCHAR(100)) AS LIBELLE, MONTANT, "
               "ID_DEP AS ID_ROW FROM FDEP WHERE DATE_DEP BETWEEN :D1 AND :D2 "
               "UNION ALL SELECT 2, IIF(%2, 1, 0), A.DATE_VFR, CAST(IIF(%2, 'AVOIR FOURNIS.: ', 'VERSMT AU FOURNIS.: "
               "') "
               "|| COALESCE(TRIM(B.NOM), '\?\?\?\?') AS VARCHAR(100)), A.MONTANT, A.ID_VFR FROM FVFR A "
               "LEFT JOIN FFR B ON A.ID_FOUR = B.ID_FOUR WHERE A.DATE_VFR BETWEEN :D1 AND :D2 AND %3 "
               "UNION ALL SELECT 3, IIF(%4, 0, 1), A.DATE_VCR, CAST(A.LIBELLE AS VARCHAR(100)), A.MONTANT, A.ID_VCR "
               "FROM FVCR A WHERE A.DATE_VCR BETWEEN :D1 AND :D2 AND %5%1 "
               "UNION ALL SELECT 4, IIF(SUM(%6) < 0, 0, 1), S.DFACT, CAST('%7' AS VARCHAR(100)), ABS(SUM(%6)), "
               "MIN(S.ID_FACT) FROM FENT_CS S WHERE S.DFACT BETWEEN :D1 AND :D2 GROUP BY S.DFACT "
               "HAVING SUM(%6) <> 0)")
        .arg(withCheques ? QString() : QStringLiteral(" AND A.CHQ = 0"), supplierNote,
             MovesMoneySql(PartySide::Supplier, a), customerNote, MovesMoneySql(PartySide::Customer, a),
             ticketTakingsSql(withCheques), kTicketTakingsLabel);
}

ReceiptsExpensesTotals ReceiptsExpenses(fb::Connection& conn, const QDate& from, const QDate& to, bool withCheques) {
    const QString a = QStringLiteral("A");
    fb::Query q(
        conn,
        QStringLiteral("SELECT "
                       "(SELECT SUM(MONTANT) FROM FDEP WHERE DATE_DEP BETWEEN :D1 AND :D2) AS SPENT, "
                       "S.PAID, S.BACK AS SUPPLIER_BACK, C.RECEIVED, C.BACK AS CUSTOMER_BACK, "
                       "T.TICKETS_IN, T.TICKETS_OUT FROM "
                       "(SELECT SUM(IIF(%2, 0, A.MONTANT)) AS PAID, SUM(IIF(%2, A.MONTANT, 0)) AS BACK "
                       "FROM FVFR A WHERE A.DATE_VFR BETWEEN :D1 AND :D2 AND %3) S CROSS JOIN "
                       "(SELECT SUM(IIF(%4, 0, A.MONTANT)) AS RECEIVED, SUM(IIF(%4, A.MONTANT, 0)) AS BACK "
                       "FROM FVCR A WHERE A.DATE_VCR BETWEEN :D1 AND :D2 AND %5%1) C CROSS JOIN "
                       "(SELECT SUM(IIF(T.TAKEN > 0, T.TAKEN, 0)) AS TICKETS_IN, "
                       "SUM(IIF(T.TAKEN < 0, -T.TAKEN, 0)) AS TICKETS_OUT FROM "
                       "(SELECT SUM(%6) AS TAKEN FROM FENT_CS S WHERE S.DFACT BETWEEN :D1 AND :D2 "
                       "GROUP BY S.DFACT) T) T")
            .arg(withCheques ? QString() : QStringLiteral(" AND A.CHQ = 0"), CreditNoteRowSql(PartySide::Supplier, a),
                 MovesMoneySql(PartySide::Supplier, a), CreditNoteRowSql(PartySide::Customer, a),
                 MovesMoneySql(PartySide::Customer, a), ticketTakingsSql(withCheques)));
    q.ParamByName(QStringLiteral("D1")).AsDate(from);
    q.ParamByName(QStringLiteral("D2")).AsDate(to);
    q.Open();
    auto field = [&q](const char* name) { return q.FieldByName(QLatin1String(name)).AsDecimal(); };
    ReceiptsExpensesTotals t;
    t.expenses = field("SPENT") + field("PAID") + field("CUSTOMER_BACK") + field("TICKETS_OUT");
    t.receipts = field("RECEIVED") + field("SUPPLIER_BACK") + field("TICKETS_IN");
    return t;
}

QString ChequeRowSql(const QString& alias) { return QStringLiteral("%1.CHQ = 1").arg(alias); }

Money ChequeBalanceBefore(fb::Connection& conn, const QDate& firstDay) {
    const QString a = QStringLiteral("A");
    fb::Query q(conn,
                QStringLiteral("SELECT "
                               "(SELECT COALESCE(SUM(%1), 0) FROM FVCR A WHERE %3 AND A.DATE_VCR < :D) + "
                               "(SELECT COALESCE(SUM(%4), 0) FROM FENT_CS S WHERE S.DFACT < :D) - "
                               "(SELECT COALESCE(SUM(%2), 0) FROM FVFR A WHERE %3 AND A.DATE_VFR < :D) "
                               "FROM RDB$DATABASE")
                    .arg(TillAmountSql(PartySide::Customer, a), TillAmountSql(PartySide::Supplier, a), ChequeRowSql(a),
                         TicketChequeSql(QStringLiteral("S"))));
    q.ParamByName(QStringLiteral("D")).AsDate(firstDay);
    q.Open();
    return q.FieldByIndex(0).AsDecimal();
}

bool NameHasWord(const QString& companyName, const QString& words) {
    static const QRegularExpression separators(QStringLiteral("[,;]"));
    for (const QString& w : words.split(separators, Qt::SkipEmptyParts))
        if (!w.trimmed().isEmpty() && companyName.contains(w.trimmed(), Qt::CaseSensitive)) return true;
    return false;
}

Money TillOpening(Figures& figures, const QDate& firstDay, int exerciseYear, const QString& companyName,
                  const QString& noOpeningWords) {
    if (NameHasWord(companyName, noOpeningWords)) return Money();
    if (QDate(exerciseYear, 1, 1) >= firstDay) {
        fb::Query q(figures.connection(),
                    QStringLiteral("SELECT FIRST 1 MT_SOLDE FROM SOLDE_CAISSE WHERE ID_CAISSE = :ID_CAISSE"));
        q.ParamByName(QStringLiteral("ID_CAISSE")).AsInteger(0);
        q.Open();
        return q.Eof() ? Money() : q.FieldByIndex(0).AsDecimal();
    }
    return figures.TillBalanceAt(0, firstDay.addDays(-1), QTime());
}

QString DailyTillSql() {
    // Cash received from customers, and what their credit notes gave back in
    // cash, which goes out with the expenses; the day's tickets, their cash
    // in (out when the day's tickets gave back more than they took).
    const QString a = QStringLiteral("A");
    const QString note = CreditNoteRowSql(PartySide::Customer, a), amount = TillAmountSql(PartySide::Customer, a);
    return QStringLiteral(
               "SELECT D, SUM(I), SUM(O) FROM ("
               "SELECT A.DATE_VCR AS D, SUM(IIF(%1, 0, %2)) AS I, SUM(IIF(%1, -(%2), 0)) AS O FROM FVCR A WHERE %3 "
               "AND A.DATE_VCR BETWEEN :D1 AND :D2 GROUP BY A.DATE_VCR "
               "UNION ALL SELECT S.DFACT, IIF(SUM(%4) > 0, SUM(%4), 0), IIF(SUM(%4) < 0, -SUM(%4), 0) "
               "FROM FENT_CS S WHERE S.DFACT BETWEEN :D1 AND :D2 GROUP BY S.DFACT) GROUP BY D")
        .arg(note, amount, TillRowSql(PartySide::Customer, a), TicketCashSql(QStringLiteral("S")));
}

std::vector<TillDay> DailyTill(fb::Connection& conn, const QDate& from, const QDate& to) {
    std::map<QDate, std::pair<Money, Money>> sums;
    // Each row: the day, then what came in (`withIn`) and what went out.
    auto read = [&](const QString& sql, bool withIn) {
        fb::Query q(conn, sql);
        q.ParamByName(QStringLiteral("D1")).AsDate(from);
        q.ParamByName(QStringLiteral("D2")).AsDate(to);
        for (q.Open(); !q.Eof(); q.Next()) {
            auto& s = sums[q.FieldByIndex(0).AsDate()];
            if (withIn) s.first += q.FieldByIndex(1).AsDecimal();
            s.second += q.FieldByIndex(withIn ? 2 : 1).AsDecimal();
        }
    };
    std::vector<TillDay> days;
    if (!from.isValid() || !to.isValid() || from > to) return days;
    read(DailyTillSql(), true);
    read(QStringLiteral("SELECT DATE_DEP, SUM(MONTANT) FROM FDEP WHERE DATE_DEP BETWEEN :D1 AND :D2 GROUP BY DATE_DEP"),
         false);
    days.reserve(size_t(from.daysTo(to) + 1));
    for (QDate d = from; d <= to; d = d.addDays(1)) {
        const auto it = sums.find(d);
        days.push_back(
            {d, it == sums.end() ? Money() : it->second.first, it == sums.end() ? Money() : it->second.second});
    }
    return days;
}

QString PaymentSituationSql(PartySide side) {
    const PartyTables& t = TablesOf(side);
    // What the period invoiced: the documents at their total and a
    // customer's till tickets. The financial credit notes enter through their
    // payment rows, as in the balance, but as what they are: a note on credit
    // lowers what was invoiced, a refunded one leaves it (the note and its
    // refund cancel out); a note's row is never a payment, nor the last one.
    const QString a = QStringLiteral("A");
    QStringList invoiced{
        PartySumsSql(side, t.docs, DocTotalSqlOf(t.docs), QStringLiteral("DFACT BETWEEN :D1 AND :D2"))};
    // A till ticket is paid when it is made: what it invoiced it was paid.
    QString ticketsPaid;
    if (t.tillTickets) {
        const QString tickets = PartySumsSql(side, QStringLiteral("FENT_CS"), TicketTotalSql(),
                                             QStringLiteral("DFACT BETWEEN :D1 AND :D2"), false, true);
        invoiced << tickets;
        ticketsPaid =
            QStringLiteral("UNION ALL SELECT ID_PARTY, NULL, NULL, AMOUNT, NULL, NULL FROM (%1) ").arg(tickets);
    }
    // Each figure is a branch of one union grouped by party, then joined to the
    // parties by their key: joined one by one, each grouped figure would be
    // computed again for every party. The payments are read once, grouped
    // already: the period's sum and the last date side by side.
    return QStringLiteral(
               "SELECT P.%1 AS ID_PARTY, P.NOM, A.OPENING, A.INVOICED, A.PAID, A.LAST_DOC, A.LAST_PAY FROM ("
               "SELECT ID_PARTY, SUM(OPENING) AS OPENING, SUM(INVOICED) AS INVOICED, SUM(PAID) AS PAID, "
               "MAX(LAST_DOC) AS LAST_DOC, MAX(LAST_PAY) AS LAST_PAY FROM ("
               "SELECT %1 AS ID_PARTY, CAST(NULL AS NUMERIC(18, 4)) AS OPENING, CAST(NULL AS NUMERIC(18, 4)) AS "
               "INVOICED, CAST(NULL AS NUMERIC(18, 4)) AS PAID, CAST(NULL AS DATE) AS LAST_DOC, "
               "CAST(NULL AS DATE) AS LAST_PAY FROM %2 "
               "UNION ALL SELECT ID_PARTY, AMOUNT, NULL, NULL, NULL, NULL FROM (%3) "
               "UNION ALL SELECT ID_PARTY, NULL, AMOUNT, NULL, NULL, NULL FROM (%4) "
               "UNION ALL SELECT A.%1, NULL, SUM(IIF(A.%6 BETWEEN :D1 AND :D2 AND %8, -(%9), NULL)), "
               "SUM(IIF(A.%6 BETWEEN :D1 AND :D2, %10, NULL)), NULL, MAX(IIF(%8, NULL, A.%6)) "
               "FROM %5 A GROUP BY A.%1 "
               "%11"
               "UNION ALL SELECT %1, NULL, NULL, NULL, MAX(DFACT), NULL FROM %7 GROUP BY %1"
               ") GROUP BY ID_PARTY) A JOIN %2 P ON P.%1 = A.ID_PARTY "
               "ORDER BY P.NOM, P.%1")
        .arg(t.partyId, t.partyTable, PartyBalancesSql(side, true), PartySumsTotalSql(invoiced), t.payments,
             t.paymentDate, t.docs, CreditNoteRowSql(side, a), BalancePaidSql(side, a))
        .arg(PaymentAmountSql(side, a), ticketsPaid);
}

} // namespace till
