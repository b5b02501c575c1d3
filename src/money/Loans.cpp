#include "money/Loans.h"

#include "fb/Query.h"

QString LoanTypeName(int side, int typePret) {
    if (side == 1) return typePret == 0 ? QStringLiteral("Je Rembourse") : QStringLiteral("J'emprunte de l'argent");
    return typePret == 0 ? QStringLiteral("Je Prête de l'argent") : QStringLiteral("Je me fais Rembourser");
}

bool LoanTypeInCredit(int side, int typePret) { return side == 1 ? typePret == 1 : typePret == 0; }

namespace {
// TYPE_PRET 0 less TYPE_PRET 1, as one sum.
const QString kSignedAmount = QStringLiteral("SUM(IIF(TYPE_PRET=0, MONTANT, -MONTANT))");
} // namespace

Money LoanBalance(fb::Connection& conn, int side, qint64 party, const QDate& date) {
    fb::Query q(conn,
                QStringLiteral("SELECT %1 FROM T_PRET WHERE PRET_EMPRUNT=:SIDE AND ID_TIERS=:ID AND DATE_P<=:D")
                    .arg(kSignedAmount));
    q.ParamByName(QStringLiteral("SIDE")).AsInteger(side);
    q.ParamByName(QStringLiteral("ID")).AsInteger(party);
    q.ParamByName(QStringLiteral("D")).AsDate(date);
    q.Open();
    return q.FieldByIndex(0).AsDecimal();
}

Statement BuildLoanSituation(fb::Connection& conn, int side, std::optional<qint64> party, const QDate& from,
                             const QDate& to) {
    Statement st;
    const QDate dayBefore = from.addDays(-1);
    {
        fb::Query q(conn,
                    QStringLiteral("SELECT %1 FROM T_PRET WHERE PRET_EMPRUNT=:SIDE AND DATE_P<=:D%2")
                        .arg(kSignedAmount, party ? QStringLiteral(" AND ID_TIERS=:ID") : QString()));
        q.ParamByName(QStringLiteral("SIDE")).AsInteger(side);
        q.ParamByName(QStringLiteral("D")).AsDate(dayBefore);
        if (party) q.ParamByName(QStringLiteral("ID")).AsInteger(*party);
        q.Open();
        const Money out = q.FieldByIndex(0).AsDecimal();
        // What is outstanding: lent less repaid, or borrowed less repaid.
        st.opening = side == 1 ? -out : out;
    }
    int num = 1;
    if (!st.opening.isZero()) {
        StatementRow o;
        o.num = num++;
        o.label = OpeningLabel(dayBefore);
        if (st.opening > Money(0))
            o.credit = st.opening;
        else
            o.debit = -st.opening;
        st.rows.push_back(o);
    }
    fb::Query q(conn,
                party ? QStringLiteral("SELECT ID_PRET, TYPE_PRET, DATE_P, TIME_P, MONTANT, NOTA AS LIB "
                                       "FROM T_PRET WHERE PRET_EMPRUNT=:SIDE AND ID_TIERS=:ID AND "
                                       "DATE_P BETWEEN :DATED AND :DATEF")
                      : QStringLiteral("SELECT A.ID_PRET, A.TYPE_PRET, A.DATE_P, A.TIME_P, A.MONTANT, B.NOM AS LIB "
                                       "FROM T_PRET A LEFT JOIN T_TIERS B ON A.ID_TIERS=B.ID_TIERS "
                                       "WHERE A.PRET_EMPRUNT=:SIDE AND A.DATE_P BETWEEN :DATED AND :DATEF"));
    q.ParamByName(QStringLiteral("SIDE")).AsInteger(side);
    if (party) q.ParamByName(QStringLiteral("ID")).AsInteger(*party);
    q.ParamByName(QStringLiteral("DATED")).AsDate(from);
    q.ParamByName(QStringLiteral("DATEF")).AsDate(to);
    q.Open();
    while (!q.Eof()) {
        StatementRow r;
        r.idFact = q.FieldByName(QStringLiteral("ID_PRET")).AsInteger();
        r.num = num++;
        r.type = QStringLiteral("F");
        r.date = q.FieldByName(QStringLiteral("DATE_P")).AsDate();
        r.time = q.FieldByName(QStringLiteral("TIME_P")).AsTime();
        r.label = q.FieldByName(QStringLiteral("LIB")).AsString();
        const Money m = q.FieldByName(QStringLiteral("MONTANT")).AsDecimal().abs();
        if (LoanTypeInCredit(side, int(q.FieldByName(QStringLiteral("TYPE_PRET")).AsInteger())))
            r.credit = m;
        else
            r.debit = m;
        st.rows.push_back(r);
        q.Next();
    }
    RunBalance(st.rows, true, &st.debit, &st.credit);
    return st;
}

QString LoanRecapSelectSql() {
    return QStringLiteral(
               "SELECT B.ID_TIERS, B.NOM, S.AMOUNT FROM (SELECT ID_TIERS, %1 AS AMOUNT FROM T_PRET "
               "WHERE PRET_EMPRUNT=:SIDE AND DATE_P<=:D GROUP BY ID_TIERS) S "
               "JOIN T_TIERS B ON B.ID_TIERS=S.ID_TIERS WHERE S.AMOUNT<>0")
        .arg(kSignedAmount);
}

QString LoanRecapSql() { return LoanRecapSelectSql() + QStringLiteral(" ORDER BY B.NOM, B.ID_TIERS"); }

std::vector<LoanRecapRow> LoanRecap(fb::Connection& conn, int side, const QDate& date) {
    fb::Query q(conn, LoanRecapSql());
    q.ParamByName(QStringLiteral("SIDE")).AsInteger(side);
    q.ParamByName(QStringLiteral("D")).AsDate(date);
    q.Open();
    std::vector<LoanRecapRow> rows;
    while (!q.Eof()) {
        rows.push_back({q.FieldByIndex(0).AsInteger(), q.FieldByIndex(1).AsString(), q.FieldByIndex(2).AsDecimal()});
        q.Next();
    }
    return rows;
}
