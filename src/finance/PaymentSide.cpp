/*
 * Holds the two descriptions that let one set of payment code serve customers and suppliers, and
 * the queries built from them. Each description is filled once and shared as a constant; the
 * delete and the totals take their table and column names from it and bind only values as
 * parameters.
 */
#include "finance/PaymentSide.h"

#include "core/RightsObjects.h"
#include "core/UDM.h"
#include "core/WorkingContext.h"
#include "fb/Query.h"
#include "money/TillFigures.h"

const PaymentSide& CustomerPayments() {
    // The lambda runs at the first call only. The object then lives until the program ends, so
    // callers may keep the reference.
    static const PaymentSide s = [] {
        PaymentSide p;
        p.customer = true;
        p.table = QStringLiteral("FVCR");
        p.idField = QStringLiteral("ID_VCR");
        p.partyField = QStringLiteral("ID_CLIENT");
        p.dateField = QStringLiteral("DATE_VCR");
        p.timeField = QStringLiteral("TIME_VCR");
        p.generator = QStringLiteral("GEN_ID_VCR");
        p.partyTable = QStringLiteral("FCL");
        p.oneListRight = QStringLiteral("mnListVCR");
        p.globalListRight = QStringLiteral("mnListVRS_Glob_C");
        p.oldRight = QString(kRightFactOldVCR);
        p.code = QStringLiteral("C");
        p.generatedDelete = kGeneratedNoDeleteLong;
        // Unlike the supplier side's kRightRefusesDelete, this wording has no "Sécurité :" in
        // front.
        p.listRightDelete = QStringLiteral("Le Versement ne peut pas être supprimé !");
        p.chequeDetails = true;
        return p;
    }();
    return s;
}

const PaymentSide& SupplierPayments() {
    static const PaymentSide s = [] {
        PaymentSide p;
        p.customer = false;
        p.table = QStringLiteral("FVFR");
        p.idField = QStringLiteral("ID_VFR");
        p.partyField = QStringLiteral("ID_FOUR");
        p.dateField = QStringLiteral("DATE_VFR");
        p.timeField = QStringLiteral("TIME_VFR");
        p.generator = QStringLiteral("GEN_ID_VFR");
        p.partyTable = QStringLiteral("FFR");
        p.oneListRight = QStringLiteral("mnListVFR");
        p.globalListRight = QStringLiteral("mnListVRS_Glob_F");
        p.oldRight = QString(kRightFactOldVFR);
        p.code = QStringLiteral("F");
        p.generatedDelete = kGeneratedNoDeleteShort;
        p.listRightDelete = kRightRefusesDelete;
        p.chequeDetails = false;
        return p;
    }();
    return s;
}

bool MayChangeSavedPayments(const PaymentSide& side) { return DM()->HasDocRight(side.oldRight, WC().CurrentUserId); }

bool DeletePaymentRow(const PaymentSide& side, qint64 id) {
    return DM()->WriteStep([&] {
        // Table and column names cannot be SQL parameters, so they are put into the text from the
        // fixed descriptions; the id is bound.
        fb::Query q(DM()->NARDEX, QStringLiteral("DELETE FROM %1 WHERE %2=:ID").arg(side.table, side.idField));
        q.ParamByName(QStringLiteral("ID")).AsInteger(id);
        q.ExecSQL();
    });
}

PaymentFigures PaymentTotals(const PaymentSide& side, std::optional<qint64> idParty, const QDate& from,
                             const QDate& to) {
    // Without a party the condition is left out entirely, and the totals cover all parties.
    const QString party = idParty ? QStringLiteral(" AND A.%1=:ID").arg(side.partyField) : QString();
    // A financial credit note's row is listed, but it is no payment: the
    // count and the total are the payments received (made).
    fb::Query q(DM()->NARDEX,
                QStringLiteral("SELECT COUNT(%4) AS N, SUM(%4) AS TOT FROM %1 A "
                               "WHERE A.%2 BETWEEN :DATE_D AND :DATE_F%3")
                    .arg(side.table, side.dateField, party,
                         till::PaymentAmountSql(side.customer ? PartySide::Customer : PartySide::Supplier,
                                                QStringLiteral("A"))));
    q.ParamByName(QStringLiteral("DATE_D")).AsDate(from);
    q.ParamByName(QStringLiteral("DATE_F")).AsDate(to);
    // Bound under the same test that added :ID to the text; the two must stay together.
    if (idParty) q.ParamByName(QStringLiteral("ID")).AsInteger(*idParty);
    // An aggregate without GROUP BY returns one row even for an empty period, so no end-of-data
    // test is needed.
    q.Open();
    PaymentFigures f;
    f.count = int(q.FieldByName(QStringLiteral("N")).AsInteger());
    // SUM is null when there is nothing to add, for example in a period without payments. The
    // total then keeps its default value beside a count of 0.
    if (!q.FieldByName(QStringLiteral("TOT")).IsNull()) f.total = q.FieldByName(QStringLiteral("TOT")).AsDecimal();
    return f;
}
