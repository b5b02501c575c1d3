/*
 * Composes the payment row that goes with a document and keeps it up to date in the customers' or
 * the suppliers' table. PaymentRowFor turns the payment mode into an amount and a text;
 * PaymentRowWriter::replace then looks up the old row's time, deletes the old row and inserts the
 * new one. The writer prepares each statement at its first use and keeps it for the following
 * documents, while DeletePaymentRow makes a statement for its single deletion.
 */
#include "documents/PaymentRow.h"
#include "documents/PaymentRowWriter.h"

#include "core/UDM.h"
#include "fb/Query.h"
#include "platform/Format.h"

PaymentRowValue PaymentRowFor(const PaymentInput& in) {
    PaymentRowValue r;
    const QString no = in.number.trimmed();
    const QString bankRef = in.bank.trimmed() + QStringLiteral(" N° ") + in.reference.trimmed();
    switch (in.mode) {
    case 2:
        // With nothing paid on account the amount is 0 and the text stays empty, and replace then
        // inserts no row.
        r.amount = in.paidOnAccount;
        if (!r.amount.isZero()) r.text = QStringLiteral("Vers. Espèces");
        break;
    case 0:
        r.amount = in.totalToPay;
        r.text = QStringLiteral("Pmt Fact. N° ") + no + QStringLiteral(" du ") + FormatDate(in.today);
        break;
    case 1:
        r.amount = in.totalToPay;
        r.text = QStringLiteral("Chq. ") + bankRef;
        r.chq = 1;
        break;
    case 3:
        r.amount = in.totalToPay;
        r.text = QStringLiteral("Vir. ") + bankRef;
        break;
    case 4:
        r.amount = in.totalToPay;
        r.text = QStringLiteral("Vrs. ") + bankRef;
        break;
    // No mode, or an unknown one, still carries the full total, with an empty text.
    default: r.amount = in.totalToPay; break;
    }
    // The column's width: the composed text is cut, never refused.
    r.text = r.text.left(kPaymentTextLength);
    return r;
}

namespace {
// A document's row: its id and its party.
const char* deleteSql(bool supplier) {
    return supplier ? "DELETE FROM FVFR WHERE ID=:ID AND ID_FOUR=:PARTY"
                    : "DELETE FROM FVCR WHERE ID=:ID AND ID_CLIENT=:PARTY";
}
} // namespace

void DeletePaymentRow(fb::Connection& c, const QString& prefix, const QString& number, qint64 partyId, bool supplier) {
    // A blank number would give an id made of the prefix alone, which names no document.
    if (number.trimmed().isEmpty()) return;
    fb::Query q(c, QString::fromLatin1(deleteSql(supplier)));
    q.ParamByName(QStringLiteral("ID")).AsString(PaymentRowId(prefix, number));
    q.ParamByName(QStringLiteral("PARTY")).AsInteger(partyId);
    q.ExecSQL();
}

PaymentRowWriter::PaymentRowWriter(TDM& dm, bool supplier) : PaymentRowWriter(dm.NARDEX, supplier) {}

PaymentRowWriter::PaymentRowWriter(fb::Connection& c, bool supplier) : m_c(c), m_supplier(supplier) {}

// Defined here, where fb::Query is a complete type: the header only declares it, and the
// unique_ptr members need the full type to delete it.
PaymentRowWriter::~PaymentRowWriter() = default;

void PaymentRowWriter::remove(const QString& prefix, const QString& number, qint64 partyId) {
    if (number.trimmed().isEmpty()) return;
    // Later calls only bind new values. The SQL text is fixed by m_supplier at this point, so one
    // writer serves one of the two tables.
    if (!m_delete) m_delete = std::make_unique<fb::Query>(m_c, QString::fromLatin1(deleteSql(m_supplier)));
    m_delete->ParamByName(QStringLiteral("ID")).AsString(PaymentRowId(prefix, number));
    m_delete->ParamByName(QStringLiteral("PARTY")).AsInteger(partyId);
    m_delete->ExecSQL();
}

QTime PaymentRowWriter::keptTime(const QString& prefix, const QString& number, qint64 partyId, const QDate& day) {
    if (number.trimmed().isEmpty() || !day.isValid()) return {};
    if (!m_time)
        m_time = std::make_unique<fb::Query>(
            m_c,
            m_supplier
                ? QStringLiteral("SELECT MIN(TIME_VFR) FROM FVFR WHERE ID=:ID AND ID_FOUR=:PARTY AND DATE_VFR=:D")
                : QStringLiteral("SELECT MIN(TIME_VCR) FROM FVCR WHERE ID=:ID AND ID_CLIENT=:PARTY AND DATE_VCR=:D"));
    m_time->ParamByName(QStringLiteral("ID")).AsString(PaymentRowId(prefix, number));
    m_time->ParamByName(QStringLiteral("PARTY")).AsInteger(partyId);
    m_time->ParamByName(QStringLiteral("D")).AsDate(day);
    m_time->Open();
    // MIN gives one row even when nothing matches, so the null test is what shows that there is no
    // earlier row. If several match, the earliest time is taken.
    const QTime t = m_time->FieldByIndex(0).IsNull() ? QTime() : m_time->FieldByIndex(0).AsTime();
    // Closed so that the same prepared statement can be opened again for the next document.
    m_time->Close();
    return t;
}

void PaymentRowWriter::replace(const PaymentRowWrite& w) {
    // A document's row keeps the moment it was first given: the papers that
    // print a balance around a document, or around a later one of the day,
    // then print on reprint what they printed first, however often the
    // document's totals are written again.
    const qint64 loadedParty = w.loadedPartyId.value_or(w.partyId);
    // Must come before the deletions, which take the old time away with the row. A row of another
    // day does not match, and the new time is used.
    QTime time = keptTime(w.prefix, w.loadedNumber, loadedParty, w.docDate);
    if (!time.isValid()) time = w.time;
    remove(w.prefix, w.loadedNumber, loadedParty);
    // After a change of number, a row the current party already has under the new one goes too, so
    // that the insert does not add a second. For a new document the loaded number is empty: the
    // first deletion does nothing and this one clears any leftover row.
    if (w.number.trimmed() != w.loadedNumber.trimmed()) remove(w.prefix, w.number, w.partyId);
    // Tested after the deletions, so that a document whose amount falls to 0 loses its old row.
    if (w.row.amount.isZero()) return;
    if (!m_insert) {
        // Both statements use the customers' parameter names, even for the FVFR columns, so the
        // bindings below serve either table. m_nextId is created along with this one, so testing
        // m_insert covers both.
        m_insert = std::make_unique<fb::Query>(
            m_c,
            m_supplier
                ? QStringLiteral("INSERT INTO FVFR (ID_VFR, ID_FOUR, ID, DATE_VFR, TIME_VFR, LIBELLE, MONTANT, CHQ, "
                                 "USERID, DATEM) VALUES (:ID_VCR, :ID_CLIENT, :ID, :DATE_VCR, :TIME_VCR, :LIBELLE, "
                                 ":MONTANT, :CHQ, :USERID, :DATEM)")
                : QStringLiteral("INSERT INTO FVCR (ID_VCR, ID_CLIENT, ID, DATE_VCR, TIME_VCR, LIBELLE, MONTANT, CHQ, "
                                 "USERID, DATEM) VALUES (:ID_VCR, :ID_CLIENT, :ID, :DATE_VCR, :TIME_VCR, :LIBELLE, "
                                 ":MONTANT, :CHQ, :USERID, :DATEM)"));
        m_nextId =
            std::make_unique<fb::Query>(m_c,
                                        m_supplier ? QStringLiteral("SELECT GEN_ID(GEN_ID_VFR, 1) FROM RDB$DATABASE")
                                                   : QStringLiteral("SELECT GEN_ID(GEN_ID_VCR, 1) FROM RDB$DATABASE"));
    }
    // A Firebird generator is not rolled back with the transaction: an abandoned save leaves a gap
    // in the ids, never a number given twice.
    m_nextId->Open();
    const qint64 id = m_nextId->FieldByIndex(0).AsInteger();
    m_nextId->Close();
    fb::Query& q = *m_insert;
    q.ParamByName(QStringLiteral("ID_VCR")).AsInteger(id);
    q.ParamByName(QStringLiteral("ID_CLIENT")).AsInteger(w.partyId);
    q.ParamByName(QStringLiteral("ID")).AsString(PaymentRowId(w.prefix, w.number));
    q.ParamByName(QStringLiteral("DATE_VCR")).AsDate(w.docDate);
    q.ParamByName(QStringLiteral("TIME_VCR")).AsTime(time);
    // Cut again, since a caller may fill the row without going through PaymentRowFor.
    q.ParamByName(QStringLiteral("LIBELLE")).AsString(w.row.text.left(kPaymentTextLength));
    q.ParamByName(QStringLiteral("MONTANT")).AsDecimal(w.row.amount);
    q.ParamByName(QStringLiteral("CHQ")).AsInteger(w.row.chq);
    q.ParamByName(QStringLiteral("USERID")).AsString(w.userName.left(20));
    q.ParamByName(QStringLiteral("DATEM")).AsDate(w.today);
    q.ExecSQL();
}

// The writer lives for this one call, so its statements are prepared each time; a loop over many
// documents should keep one writer.
void ReplacePaymentRow(TDM& dm, const PaymentRowWrite& w) { PaymentRowWriter(dm, w.supplier).replace(w); }

QTime PaymentRowTime(const QTime& now) {
    // Rebuilding the time drops the milliseconds: 10:15:30.700 gives 10:15:31. The cap is needed
    // because addSecs wraps at midnight and would turn 23:59:59 into 00:00:00, the start of the
    // day.
    const QTime t = QTime(now.hour(), now.minute(), now.second());
    return t >= QTime(23, 59, 59) ? QTime(23, 59, 59) : t.addSecs(1);
}
