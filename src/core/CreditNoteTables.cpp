/*
 * Names the credit note objects of one side and creates those the database lacks. EnsureTables
 * looks up the generator, the header table and the line table in the system tables, in that order,
 * and passes the DDL of a missing one to runDdl, which commits it before the next step starts. An
 * error therefore undoes only the group of statements it occurred in.
 */
#include "core/CreditNoteTables.h"

#include "fb/Connection.h"
#include "fb/Query.h"

CreditNoteTables CreditNoteTablesOf(CreditNoteSide side) {
    if (side == CreditNoteSide::Supplier)
        return {QStringLiteral("FENT_AF_FR"), QStringLiteral("FDET_AF_FR"), QStringLiteral("GEN_ID_FENT_AF_FR")};
    return {QStringLiteral("FENT_AF"), QStringLiteral("FDET_AF"), QStringLiteral("GEN_ID_FENT_AF")};
}

namespace {
// Firebird stores unquoted identifiers in capitals, so the name has to be given in capitals to be
// found.
bool exists(fb::Connection& c, const QString& sql, const QString& name) {
    fb::Query q(c, sql);
    q.ParamByName(QStringLiteral("NAME")).AsString(name);
    q.Open();
    return !q.Eof();
}

// One DDL statement (or a few that belong together), committed at once.
void runDdl(fb::Connection& c, const QStringList& statements) {
    try {
        for (const QString& s : statements) c.ExecuteImmediate(s);
        c.Commit();
    } catch (...) {
        // The failure may have left the transaction open or already ended it, hence the test
        // before the rollback. The caller still receives the original error.
        if (c.InTransaction()) c.Rollback();
        throw;
    }
}
} // namespace

QStringList EnsureTables(fb::Connection& c, CreditNoteSide side) {
    const CreditNoteTables t = CreditNoteTablesOf(side);
    // The two header tables differ only in this column, which fills %2 below.
    const QString party = side == CreditNoteSide::Supplier ? QStringLiteral("ID_FOUR") : QStringLiteral("ID_CLIENT");
    QStringList created;
    if (!exists(c, QStringLiteral("SELECT 1 FROM RDB$GENERATORS WHERE RDB$GENERATOR_NAME=:NAME"), t.generator)) {
        runDdl(c,
               {QStringLiteral("CREATE GENERATOR ") + t.generator,
                QStringLiteral("SET GENERATOR ") + t.generator + QStringLiteral(" TO 0")});
        created << t.generator;
    }
    const QString table = QStringLiteral("SELECT 1 FROM RDB$RELATIONS WHERE RDB$RELATION_NAME=:NAME");
    if (!exists(c, table, t.header)) {
        runDdl(c,
               {QStringLiteral("CREATE TABLE %1 (ID_FACT ID_INTEGER NOT NULL, NOFACT CHAR_5 NOT NULL, DFACT DATE_1, "
                               "HFACT HOUR_1, %2 ID_SMALLINT_NOT_NULL, MP ID_SMALLINT_NOT_NULL, BNQ CHAR_20, "
                               "CHQ CHAR_20, AVOIR ID_SMALLINT, REMISE DEC_15_2, MTHT DEC_15_2, MTTVA DEC_15_2, "
                               "MTREMISE DEC_15_2, MTTMB DEC_15_2, MT_TH DEC_15_2, NB CHAR_100, DATEM DATE_1, "
                               "USERID CHAR_20, CPT_MODIF BIGINT)")
                    .arg(t.header, party)});
        // Its change stamp, as every document header keeps one.
        if (!exists(c, QStringLiteral("SELECT 1 FROM RDB$GENERATORS WHERE RDB$GENERATOR_NAME=:NAME"),
                    QStringLiteral("GEN_CPT_MODIF")))
            runDdl(c, {QStringLiteral("CREATE SEQUENCE GEN_CPT_MODIF")});
        // Runs after the sequence is committed, since the trigger's body refers to it. %1 serves
        // twice: FENT_AF gives trigger FENT_AF_BU_CPT_MODIF on table FENT_AF. It fires on updates
        // only, so an insert does not set the stamp.
        runDdl(c,
               {QStringLiteral("CREATE OR ALTER TRIGGER %1_BU_CPT_MODIF FOR %1 ACTIVE BEFORE UPDATE POSITION 0 AS "
                               "BEGIN NEW.CPT_MODIF = NEXT VALUE FOR GEN_CPT_MODIF; END")
                    .arg(t.header)});
        created << t.header;
    }
    if (!exists(c, table, t.lines)) {
        runDdl(c,
               {QStringLiteral("CREATE TABLE %1 (ID_FACT ID_INTEGER NOT NULL, NUM ID_SMALLINT_NOT_NULL NOT NULL, "
                               "ID_ART ID_INTEGER NOT NULL, DESIG CHAR_200, QTE DEC_15_4, P_HA DEC_15_2, "
                               "P_UNIT DEC_15_2, TVA DEC_15_2, REMISE DEC_15_2, AVOIR ID_SMALLINT, "
                               "TX_HUILE DEC_15_2, CTL CHAR_1)")
                    .arg(t.lines)});
        created << t.lines;
    }
    // With only the supplier's line table missing, this holds just FDET_AF_FR. GEN_CPT_MODIF is
    // never listed, even when it was created here.
    return created;
}
