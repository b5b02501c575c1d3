#include "printing/PaperBalance.h"
#include <QDate>
#include <QTime>
#include "core/UDM.h"
#include "core/WorkingContext.h"
#include "documents/PaymentRow.h"
#include "fb/Query.h"
#include "money/DocTotalSql.h"

BalanceAroundDocument BalancesAroundDocument(PartySide side, const QString& headerTable, qint64 idFact,
                                             const QString& paymentPrefix) {
    BalanceAroundDocument b;
    fb::Connection& conn = DM()->NARDEX;
    const PartyTables& t = TablesOf(side);
    fb::Query h(conn,
                QStringLiteral("SELECT %1 AS PARTY, NOFACT, DFACT, HFACT, %2 AS TOTAL FROM %3 WHERE ID_FACT=:ID")
                    .arg(t.partyId, DocTotalSqlOf(headerTable), headerTable));
    h.ParamByName(QStringLiteral("ID")).AsInteger(idFact);
    h.Open();
    if (h.Eof()) return b;
    const qint64 party = h.FieldByName(QStringLiteral("PARTY")).AsInteger();
    const QString number = h.FieldByName(QStringLiteral("NOFACT")).AsString();
    const QDate date = h.FieldByName(QStringLiteral("DFACT")).AsDate();
    const QTime time =
        h.FieldByName(QStringLiteral("HFACT")).IsNull() ? QTime() : h.FieldByName(QStringLiteral("HFACT")).AsTime();
    b.document = h.FieldByName(QStringLiteral("TOTAL")).AsDecimal();
    h.Close();
    // Before the document: rows of earlier days, and of its day before its
    // time; a document without a time stands at the start of its day.
    b.before = WholeDay(time) ? PartyBalanceAt(conn, side, party, date.addDays(-1), QTime(), WC().ExerciseYear)
                              : PartyBalanceAt(conn, side, party, date, time, WC().ExerciseYear);
    if (paymentPrefix.isEmpty()) return b;
    // The document's own row, and the part of it the balance before the
    // document already counted (a row timed before the document, as rows
    // written before a document's row kept its first time could be): the
    // document is placed by its own moment, its row belongs to it.
    fb::Query p(conn,
                QStringLiteral("SELECT SUM(MONTANT) AS PAID, SUM(IIF(%3 < :D OR (%3 = :D AND "
                               "COALESCE(%4, CAST('00:00:00' AS TIME)) < :T), MONTANT, 0)) AS EARLIER "
                               "FROM %1 WHERE ID=:ID AND %2=:PARTY")
                    .arg(t.payments, t.partyId, t.paymentDate, t.paymentTime));
    p.ParamByName(QStringLiteral("ID")).AsString(PaymentRowId(paymentPrefix, number));
    p.ParamByName(QStringLiteral("PARTY")).AsInteger(party);
    p.ParamByName(QStringLiteral("D")).AsDate(date);
    p.ParamByName(QStringLiteral("T")).AsTime(WholeDay(time) ? QTime(0, 0) : time);
    p.Open();
    if (!p.Eof() && !p.FieldByIndex(0).IsNull()) {
        b.paid = p.FieldByIndex(0).AsDecimal();
        b.before += p.FieldByIndex(1).AsDecimal();
    }
    return b;
}
