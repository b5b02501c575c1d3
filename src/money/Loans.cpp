/*
 * Sums and lists the loan movements of T_PRET. One signed SUM expression serves the single
 * balance, the opening of the situation and the recap, so that they agree on what is outstanding.
 * The situation itself runs in the engine: the block's constructor reads the opening, sql() writes
 * the EXECUTE BLOCK, bind() fills its parameters, and BuildLoanSituation copies the rows out and
 * adds up the two columns. The text and the binding must come from the same block object, since
 * both depend on its party and dates.
 */
#include "money/Loans.h"

#include "fb/Query.h"

// Nothing is rejected here: a side other than 1 is worded as side 0, and a type other than 0 as
// type 1.
QString LoanTypeName(int side, int typePret) {
    if (side == 1) return typePret == 0 ? QStringLiteral("Je Rembourse") : QStringLiteral("J'emprunte de l'argent");
    return typePret == 0 ? QStringLiteral("Je Prête de l'argent") : QStringLiteral("Je me fais Rembourser");
}

// kOutstanding and the CREDIT_TYPE bound for the situation hold this same rule, so the three have
// to change together.
bool LoanTypeInCredit(int side, int typePret) { return side == 1 ? typePret == 1 : typePret == 0; }

namespace {
// What is outstanding, as one sum over a side's movements: the side's lending
// (borrowing) type adds, the repayments take off. The lending type of a side
// is its own number (LoanTypeInCredit); a movement without a type counts as
// type 0, as the year closing reads it.
const QString kOutstanding = QStringLiteral("SUM(IIF(COALESCE(TYPE_PRET, 0) = PRET_EMPRUNT, MONTANT, -MONTANT))");
} // namespace

QString LoanOutstandingSql() { return kOutstanding; }

// On side 0, 1000 lent (type 0) and 300 repaid (type 1) give 1000 - 300 = 700. A movement without
// a date fails DATE_P<=:D and is left out of the sum.
Money LoanBalance(fb::Connection& conn, int side, qint64 party, const QDate& date) {
    fb::Query q(conn,
                QStringLiteral("SELECT %1 FROM T_PRET WHERE PRET_EMPRUNT=:SIDE AND ID_TIERS=:ID AND DATE_P<=:D")
                    .arg(kOutstanding));
    q.ParamByName(QStringLiteral("SIDE")).AsInteger(side);
    q.ParamByName(QStringLiteral("ID")).AsInteger(party);
    q.ParamByName(QStringLiteral("D")).AsDate(date);
    q.Open();
    // An aggregate without GROUP BY gives one row even when no movement matches, so there is a row
    // to read without testing Eof.
    return q.FieldByIndex(0).AsDecimal();
}

// The opening is read here, once; the movements are read only when the text of sql() is run.
LoanSituationBlock::LoanSituationBlock(fb::Connection& conn, int side, std::optional<qint64> party, const QDate& from,
                                       const QDate& to)
    : m_side(side), m_party(party), m_from(from), m_to(to) {
    fb::Query q(conn,
                QStringLiteral("SELECT %1 FROM T_PRET WHERE PRET_EMPRUNT=:SIDE AND DATE_P<=:D%2")
                    .arg(kOutstanding, party ? QStringLiteral(" AND ID_TIERS=:ID") : QString()));
    q.ParamByName(QStringLiteral("SIDE")).AsInteger(side);
    // The opening stops the day before `from` and the movements start on `from`, so a movement
    // falls in one or the other and is not counted twice.
    q.ParamByName(QStringLiteral("D")).AsDate(from.addDays(-1));
    // The text names :ID only when a party is given, so it is bound only then.
    if (party) q.ParamByName(QStringLiteral("ID")).AsInteger(*party);
    q.Open();
    opening = q.FieldByIndex(0).AsDecimal();
}

// With an opening of 500 on side 0, the first row is number 1 with MT_CR 500 and balance 500; a
// repayment of 200 then takes number 2, MT_DB 200 and balance 300. An opening of -50 goes to MT_DB
// as 50. When the opening is 0 there is no such row and the first movement is number 1.
QString LoanSituationBlock::sql(const QString& table) const {
    // The amounts keep the movements' four decimals; the work table rounds
    // what it stores.
    const QString amount = QStringLiteral("NUMERIC(18,4)");
    const QString label = QStringLiteral("VARCHAR(60) CHARACTER SET WIN1252");
    // Both sources give the same columns, so the loop reads either one. The LEFT JOIN keeps a
    // movement whose party has no T_TIERS row, with an empty label. Inside the block :SIDE, :ID,
    // :DATED and :DATEF are its own input variables.
    const QString source = m_party
        ? QStringLiteral(
              "SELECT A.ID_PRET, A.ID_TIERS, A.TYPE_PRET, A.DATE_P, A.TIME_P, A.MONTANT, "
              "COALESCE(A.NOTA, '') AS LIB FROM T_PRET A WHERE A.PRET_EMPRUNT = :SIDE AND "
              "A.ID_TIERS = :ID AND A.DATE_P BETWEEN :DATED AND :DATEF")
        : QStringLiteral(
              "SELECT A.ID_PRET, A.ID_TIERS, A.TYPE_PRET, A.DATE_P, A.TIME_P, A.MONTANT, "
              "COALESCE(B.NOM, '') AS LIB FROM T_PRET A LEFT JOIN T_TIERS B ON A.ID_TIERS = B.ID_TIERS "
              "WHERE A.PRET_EMPRUNT = :SIDE AND A.DATE_P BETWEEN :DATED AND :DATEF");
    // The opening row and the movements both pass through this sink, so they are either all
    // returned or all inserted.
    const QString sink = table.isEmpty() ? QStringLiteral("SUSPEND;") : StatementBlockInsert(table);
    // Placed after the loop, when TOTAL_DB and TOTAL_CR are complete; without a table the totals
    // are not returned.
    const QString end = table.isEmpty() ? QString() : StatementBlockTotalsRow();
    // The opening row first, then the movements: a movement without date or
    // time before the others (the engine's DATE + TIME), then by date and
    // time; the credited column holds the lending (borrowing) types.
    return QStringLiteral(
               "EXECUTE BLOCK (SIDE INTEGER = :SIDE, ID INTEGER = :ID, DATED DATE = :DATED, DATEF DATE = :DATEF, "
               "OPEN_LABEL %2 = :OPEN_LABEL, OPENING %1 = :OPENING, CREDIT_TYPE INTEGER = :CREDIT_TYPE) "
               "RETURNS (ID_FACT INTEGER, NUM INTEGER, DATE_SIT DATE, TIME_SIT TIME, TYPE_REC VARCHAR(1), "
               "LIBELLE %2, MT_DB %1, MT_CR %1, MT_SLD %1) AS "
               "DECLARE TYPE_PRET INTEGER; DECLARE AMOUNT %1; DECLARE TOTAL_DB %1 = 0; DECLARE TOTAL_CR %1 = 0; "
               "BEGIN "
               "NUM = 0; MT_SLD = 0; "
               "IF (OPENING <> 0) THEN BEGIN "
               "ID_FACT = -1; NUM = 1; DATE_SIT = NULL; TIME_SIT = NULL; TYPE_REC = ''; LIBELLE = OPEN_LABEL; "
               "MT_CR = IIF(OPENING > 0, OPENING, 0); MT_DB = IIF(OPENING > 0, 0, -OPENING); "
               "MT_SLD = MT_CR - MT_DB; %4 TOTAL_DB = TOTAL_DB + MT_DB; TOTAL_CR = TOTAL_CR + MT_CR; END "
               "TYPE_REC = 'F'; "
               "FOR SELECT ID_PRET, TYPE_PRET, DATE_P, TIME_P, MONTANT, LIB FROM (%3) S "
               "ORDER BY IIF(TIME_P IS NULL, NULL, DATE_P) NULLS FIRST, IIF(DATE_P IS NULL, NULL, TIME_P) NULLS "
               "FIRST, ID_PRET, ID_TIERS "
               "INTO :ID_FACT, :TYPE_PRET, :DATE_SIT, :TIME_SIT, :AMOUNT, :LIBELLE DO BEGIN "
               "NUM = NUM + 1; AMOUNT = ABS(COALESCE(AMOUNT, 0)); "
               "IF (COALESCE(TYPE_PRET, 0) = CREDIT_TYPE) THEN BEGIN MT_CR = AMOUNT; MT_DB = 0; END "
               "ELSE BEGIN MT_CR = 0; MT_DB = AMOUNT; END "
               "MT_SLD = MT_SLD + MT_CR - MT_DB; %4 TOTAL_DB = TOTAL_DB + MT_DB; TOTAL_CR = TOTAL_CR + MT_CR; "
               "END %5 END")
        .arg(amount, label, source, sink, end);
}

void LoanSituationBlock::bind(fb::Query& q) const {
    q.ParamByName(QStringLiteral("SIDE")).AsInteger(m_side);
    // The head of the block declares ID in both cases, so for every party it is set to NULL, and
    // that source does not read it.
    if (m_party)
        q.ParamByName(QStringLiteral("ID")).AsInteger(*m_party);
    else
        q.ParamByName(QStringLiteral("ID")).SetNull();
    q.ParamByName(QStringLiteral("DATED")).AsDate(m_from);
    q.ParamByName(QStringLiteral("DATEF")).AsDate(m_to);
    // The same day as the constructor's opening query, so that the label and the amount agree.
    q.ParamByName(QStringLiteral("OPEN_LABEL")).AsString(OpeningLabel(m_from.addDays(-1)));
    q.ParamByName(QStringLiteral("OPENING")).AsDecimal(opening);
    q.ParamByName(QStringLiteral("CREDIT_TYPE")).AsInteger(m_side == 1 ? 1 : 0);
}

Statement BuildLoanSituation(fb::Connection& conn, int side, std::optional<qint64> party, const QDate& from,
                             const QDate& to) {
    const LoanSituationBlock block(conn, side, party, from, to);
    Statement st;
    st.opening = block.opening;
    fb::Query q(conn, block.sql());
    block.bind(q);
    for (q.Open(); !q.Eof(); q.Next()) {
        StatementRow r;
        // Columns are read by position, in the order of RETURNS in sql(); a change there must be
        // followed here.
        r.idFact = q.FieldByIndex(0).AsInteger();
        r.num = int(q.FieldByIndex(1).AsInteger());
        r.date = q.FieldByIndex(2).AsDate();
        r.time = q.FieldByIndex(3).AsTime();
        r.type = q.FieldByIndex(4).AsString();
        r.label = q.FieldByIndex(5).AsString();
        r.debit = q.FieldByIndex(6).AsDecimal();
        r.credit = q.FieldByIndex(7).AsDecimal();
        r.balance = q.FieldByIndex(8).AsDecimal();
        // The opening row counts in the totals too: an opening of 500 and a repayment of 200 give
        // credit 500 and debit 200, and their difference, 300, is the last row's balance.
        st.debit += r.debit;
        st.credit += r.credit;
        st.rows.push_back(r);
    }
    return st;
}

// The movements are summed by party before the join, which also lets the outer WHERE test the sum
// by its alias. The inner join drops movements whose party is not in T_TIERS, and a party that has
// repaid everything sums to 0 and gets no row.
QString LoanRecapSelectSql() {
    return QStringLiteral(
               "SELECT B.ID_TIERS, B.NOM, S.AMOUNT FROM (SELECT ID_TIERS, %1 AS AMOUNT FROM T_PRET "
               "WHERE PRET_EMPRUNT=:SIDE AND DATE_P<=:D GROUP BY ID_TIERS) S "
               "JOIN T_TIERS B ON B.ID_TIERS=S.ID_TIERS WHERE S.AMOUNT<>0")
        .arg(kOutstanding);
}

// The id settles the order between parties of the same name.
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
