// Seeded rows of a new dossier database and the schema upgrade run at every
// opening: idempotent on a current database, completing an older one.
#include <gtest/gtest.h>
#include <QMap>
#include <functional>
#include <QRegularExpression>
#include <QSet>

#include <QTemporaryDir>

#include "core/USchema.h"
#include "core/USchemaUpgrade.h"
#include "core/WorkingContext.h"
#include "fb/Connection.h"
#include "fb/Error.h"
#include "fb/Query.h"
#include "fb/Script.h"
#include "support/DossierDb.h"
#include "support/Rows.h"
#include "support/SqlHelpers.h"

namespace {

using sqltest::exec;
using sqltest::scalar;
using sqltest::text;

// Everything the upgrade could change, as "kind:name" -> description.
using Snapshot = QMap<QString, QString>;

Snapshot snapshot(fb::Connection& c, bool withPositions = true) {
    Snapshot s;
    const QStringList tables = sqltest::column(c,
                                               QStringLiteral("SELECT TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS "
                                                              "WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 ORDER BY 1"));
    for (const QString& t : tables) {
        s[QStringLiteral("rows:") + t] = QString::number(scalar(c, QStringLiteral("SELECT COUNT(*) FROM ") + t));
        s[QStringLiteral("formats:") + t] = QString::number(
            scalar(c,
                   QStringLiteral("SELECT COUNT(*) FROM RDB$FORMATS F JOIN RDB$RELATIONS R ON R.RDB$RELATION_ID = "
                                  "F.RDB$RELATION_ID WHERE R.RDB$RELATION_NAME = '%1'")
                       .arg(t)));
    }
    {
        fb::Query q(
            c,
            QStringLiteral(
                "SELECT TRIM(RF.RDB$RELATION_NAME), TRIM(RF.RDB$FIELD_NAME), TRIM(RF.RDB$FIELD_SOURCE), "
                "F.RDB$FIELD_TYPE, F.RDB$FIELD_LENGTH, F.RDB$FIELD_SCALE, F.RDB$FIELD_SUB_TYPE, "
                "F.RDB$CHARACTER_SET_ID, COALESCE(RF.RDB$NULL_FLAG, 0), RF.RDB$DEFAULT_SOURCE, RF.RDB$FIELD_POSITION "
                "FROM RDB$RELATION_FIELDS RF JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE "
                "JOIN RDB$RELATIONS R ON R.RDB$RELATION_NAME = RF.RDB$RELATION_NAME "
                "WHERE COALESCE(R.RDB$SYSTEM_FLAG, 0) = 0"));
        for (q.Open(); !q.Eof(); q.Next()) {
            QString source = q.FieldByIndex(2).AsString();
            if (source.startsWith(QLatin1String("RDB$"))) source = QStringLiteral("builtin");
            QStringList d{source};
            for (int i = 3; i <= 8; ++i) d << q.FieldByIndex(i).AsString();
            d << QString::fromUtf8(q.FieldByIndex(9).AsBlob()).simplified();
            if (withPositions) d << q.FieldByIndex(10).AsString();
            s[QStringLiteral("column:%1.%2").arg(q.FieldByIndex(0).AsString(), q.FieldByIndex(1).AsString())] =
                d.join(QLatin1Char('|'));
        }
    }
    {
        fb::Query q(
            c,
            QStringLiteral("SELECT TRIM(I.RDB$INDEX_NAME), TRIM(I.RDB$RELATION_NAME), COALESCE(I.RDB$UNIQUE_FLAG, 0), "
                           "COALESCE(I.RDB$INDEX_INACTIVE, 0), TRIM(S.RDB$FIELD_NAME) FROM RDB$INDICES I "
                           "JOIN RDB$INDEX_SEGMENTS S ON S.RDB$INDEX_NAME = I.RDB$INDEX_NAME "
                           "WHERE COALESCE(I.RDB$SYSTEM_FLAG, 0) = 0 ORDER BY I.RDB$INDEX_NAME, S.RDB$FIELD_POSITION"));
        for (q.Open(); !q.Eof(); q.Next()) {
            QString& d = s[QStringLiteral("index:") + q.FieldByIndex(0).AsString()];
            if (d.isEmpty())
                d = QStringLiteral("%1|%2|%3|")
                        .arg(q.FieldByIndex(1).AsString(), q.FieldByIndex(2).AsString(), q.FieldByIndex(3).AsString());
            d += q.FieldByIndex(4).AsString() + QLatin1Char(',');
        }
    }
    {
        fb::Query q(c,
                    QStringLiteral("SELECT TRIM(RDB$CONSTRAINT_NAME), TRIM(RDB$CONSTRAINT_TYPE), "
                                   "TRIM(RDB$RELATION_NAME), TRIM(RDB$INDEX_NAME) FROM RDB$RELATION_CONSTRAINTS "
                                   "WHERE RDB$CONSTRAINT_TYPE <> 'NOT NULL'"));
        for (q.Open(); !q.Eof(); q.Next())
            s[QStringLiteral("constraint:") + q.FieldByIndex(0).AsString()] =
                QStringLiteral("%1|%2|%3")
                    .arg(q.FieldByIndex(1).AsString(), q.FieldByIndex(2).AsString(), q.FieldByIndex(3).AsString());
    }
    {
        fb::Query q(
            c,
            QStringLiteral(
                "SELECT TRIM(RDB$TRIGGER_NAME), TRIM(RDB$RELATION_NAME), RDB$TRIGGER_TYPE, RDB$TRIGGER_SEQUENCE, "
                "COALESCE(RDB$TRIGGER_INACTIVE, 0), RDB$TRIGGER_SOURCE FROM RDB$TRIGGERS "
                "WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0"));
        for (q.Open(); !q.Eof(); q.Next())
            s[QStringLiteral("trigger:") + q.FieldByIndex(0).AsString()] =
                QStringLiteral("%1|%2|%3|%4|%5")
                    .arg(q.FieldByIndex(1).AsString(), q.FieldByIndex(2).AsString(), q.FieldByIndex(3).AsString(),
                         q.FieldByIndex(4).AsString(), QString::fromUtf8(q.FieldByIndex(5).AsBlob()).simplified());
    }
    {
        fb::Query q(c,
                    QStringLiteral("SELECT TRIM(RDB$PROCEDURE_NAME), RDB$PROCEDURE_SOURCE FROM RDB$PROCEDURES "
                                   "WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0"));
        for (q.Open(); !q.Eof(); q.Next())
            s[QStringLiteral("procedure:") + q.FieldByIndex(0).AsString()] =
                QString::fromUtf8(q.FieldByIndex(1).AsBlob()).simplified();
    }
    const QMap<QString, qint64> generators = sqltest::generatorValues(c);
    for (auto g = generators.cbegin(); g != generators.cend(); ++g)
        // The headers' change stamps move with every change of a header, the
        // upgrade's own rewrites of their columns included: only there.
        s[QStringLiteral("generator:") + g.key()] =
            g.key() == QLatin1String("GEN_CPT_MODIF") ? QStringLiteral("present") : QString::number(g.value());
    {
        fb::Query q(c,
                    QStringLiteral("SELECT NO_RAPPORT, ID_RAPPORT, GROUPE_ID, CODE, TITRE, RAPPORT, NO_PAGE, "
                                   "PAPER, PERIODE, NUMDEB, NUMFIN, VISIBLE FROM RAPPORT"));
        for (q.Open(); !q.Eof(); q.Next()) {
            QStringList d;
            for (int i = 2; i < 12; ++i) d << q.FieldByIndex(i).AsString();
            s[QStringLiteral("rapport:%1/%2").arg(q.FieldByIndex(0).AsString(), q.FieldByIndex(1).AsString())] =
                d.join(QLatin1Char('|'));
        }
    }
    if (c.InTransaction()) c.Commit();
    return s;
}

// Differences as readable lines, for the failure message.
QStringList diff(const Snapshot& a, const Snapshot& b) {
    QStringList out;
    QSet<QString> keys(a.keyBegin(), a.keyEnd());
    for (auto it = b.keyBegin(); it != b.keyEnd(); ++it) keys.insert(*it);
    QStringList sorted(keys.begin(), keys.end());
    sorted.sort();
    for (const QString& k : sorted)
        if (a.value(k, QStringLiteral("<missing>")) != b.value(k, QStringLiteral("<missing>")))
            out << QStringLiteral("%1: %2  ->  %3")
                       .arg(k, a.value(k, QStringLiteral("<missing>")), b.value(k, QStringLiteral("<missing>")));
    return out;
}

// A forgotten failure must be the engine saying the object is already there (or
// that a table the step needs does not exist), never a fault of the statement.
QStringList faultyStatements(const QStringList& failures) {
    QStringList out;
    for (const QString& f : failures)
        if (f.contains(QLatin1String("Token unknown"), Qt::CaseInsensitive) ||
            f.contains(QLatin1String("Data type unknown"), Qt::CaseInsensitive) ||
            f.contains(QLatin1String("Column unknown"), Qt::CaseInsensitive) ||
            f.contains(QLatin1String("missing from the creation script")) ||
            f.contains(QLatin1String("SQL error code = -104")))
            out << f;
    return out;
}

// The article-id columns as earlier schemas declared them, on the SMALLINT
// domains.
struct FormerColumn {
    const char* table;
    const char* column;
    const char* definition;
};
const FormerColumn kFormerArticleIds[] = {
    {"FART", "ID_ART", "ID_SMALLINT_NOT_NULL NOT NULL"},
    {"FART_TAXE", "ID_ART", "ID_SMALLINT_NOT_NULL"},
    {"FDET", "ID_ART", "ID_SMALLINT"},
    {"FDET_CS", "ID_ART", "ID_SMALLINT_NOT_NULL NOT NULL"},
    {"FDET_L", "ID_ART", "ID_SMALLINT_NOT_NULL NOT NULL"},
    {"FDET_P", "ID_ART", "ID_SMALLINT_NOT_NULL NOT NULL"},
    {"FDET_C_CLT", "ID_ART", "ID_SMALLINT_NOT_NULL NOT NULL"},
    {"FDET_PC", "ID_ART", "ID_SMALLINT_NOT_NULL NOT NULL"},
    {"FDET_AF", "ID_ART", "ID_SMALLINT_NOT_NULL NOT NULL"},
    {"FDET_H", "ID_ART", "ID_SMALLINT_NOT_NULL NOT NULL"},
    {"FDET_C", "ID_ART", "ID_SMALLINT_NOT_NULL NOT NULL"},
    {"FDET_DP", "ID_ART", "ID_SMALLINT_NOT_NULL NOT NULL"},
    {"FDET_AF_FR", "ID_ART", "ID_SMALLINT_NOT_NULL NOT NULL"},
    {"CONSIGNE", "ID_ART", "ID_SMALLINT"},
    {"CONSIGNE", "ID_ART1", "ID_SMALLINT"},
    {"FDET_TR", "ID_ART", "ID_SMALLINT"},
    {"FDET_TR_ATT", "ID_ART", "ID_SMALLINT"},
    {"FDET_TMP", "ID_ART", "ID_SMALLINT_NOT_NULL NOT NULL"},
};

// The creation script with the article ids declared as they formerly were.
QString formerCreationScript() {
    QString script = DossierSchemaScript();
    // The packaging voucher's work table was a table of the database then.
    const qsizetype consigne = script.indexOf(QStringLiteral("CREATE GLOBAL TEMPORARY TABLE CONSIGNE ("));
    EXPECT_GE(consigne, 0);
    if (consigne >= 0) {
        const QString preserve = QStringLiteral(") ON COMMIT PRESERVE ROWS;");
        const qsizetype tail = script.indexOf(preserve, consigne);
        EXPECT_GT(tail, consigne);
        if (tail > consigne) script.replace(tail, preserve.size(), QStringLiteral(");"));
        script.replace(consigne, qsizetype(sizeof("CREATE GLOBAL TEMPORARY TABLE CONSIGNE (") - 1),
                       QStringLiteral("CREATE TABLE CONSIGNE ("));
    }
    for (const FormerColumn& f : kFormerArticleIds) {
        const qsizetype start = script.indexOf(QStringLiteral("CREATE TABLE %1 (").arg(QLatin1String(f.table)));
        const qsizetype end = script.indexOf(QStringLiteral("\n);"), start);
        EXPECT_TRUE(start >= 0 && end > start) << f.table;
        if (start < 0 || end < 0) continue;
        QString body = script.mid(start, end - start);
        const QRegularExpression column(QStringLiteral("(\\n\\s+%1\\s+)[^,\\n]+").arg(QLatin1String(f.column)));
        EXPECT_EQ(body.count(column), 1) << f.table << "." << f.column;
        body.replace(column, QStringLiteral("\\1") + QLatin1String(f.definition));
        script.replace(start, end - start, body);
    }
    return script;
}

// Type code of a column in the catalogue (7 SMALLINT, 8 INTEGER); -1 when missing.
qint64 columnType(fb::Connection& c, const QString& table, const QString& column) {
    return scalar(c,
                  QStringLiteral("SELECT F.RDB$FIELD_TYPE FROM RDB$RELATION_FIELDS RF JOIN RDB$FIELDS F ON "
                                 "F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE WHERE RF.RDB$RELATION_NAME = '%1' "
                                 "AND RF.RDB$FIELD_NAME = '%2'")
                      .arg(table, column));
}

// The snapshot differences except row counts and record formats.
QStringList schemaDiff(const Snapshot& a, const Snapshot& b) {
    QStringList out;
    for (const QString& d : diff(a, b))
        if (!d.startsWith(QLatin1String("rows:")) && !d.startsWith(QLatin1String("formats:"))) out << d;
    return out;
}

// The upgrade's tests start from a database as it is just after its creation.
class SchemaUpgradeTest : public DossierDbTest {
protected:
    SchemaUpgradeTest() : DossierDbTest(DossierStage::Created) {}
};

} // namespace

TEST_F(SchemaUpgradeTest, NewDatabaseHoldsTheWilayas) {
    fb::Connection& c = conn();
    EXPECT_EQ(scalar(c, QStringLiteral("SELECT COUNT(*) FROM FWIL")), 48);
    EXPECT_EQ(scalar(c, QStringLiteral("SELECT GEN_ID(GEN_ID_FWIL, 0) FROM RDB$DATABASE")), 48);
    // The catalogue's rows come from the reports, which this program does not
    // link (the reports' tests check them).
    EXPECT_EQ(scalar(c, QStringLiteral("SELECT COUNT(*) FROM RAPPORT")), 0);

    struct {
        int id;
        const char* code;
        const char* name;
    } wilayas[] = {
        {1, "01", "ADRAR"},           {4, "04", "OUM EL BOUAGHI"}, {6, "06", "BEJAIA"},
        {15, "15", "TIZI-OUZOU"},     {16, "16", "ALGER"},         {22, "22", "SIDI BEL ABBES"},
        {28, "28", "MSILA"},          {31, "31", "O R A N"},       {34, "34", "BORDJ BOU ARRERIDJ"},
        {43, "43", "M I L A"},        {44, "44", "AIN DEFLA"},     {45, "45", "NAAMA"},
        {46, "46", "AIN TEMOUCHENT"}, {47, "47", "GHARDAIA"},      {48, "48", "RELIZANE"},
    };
    for (const auto& w : wilayas) {
        fb::Query q(c, QStringLiteral("SELECT CODE, LIBELLE FROM FWIL WHERE ID_WIL = :ID"));
        q.ParamByName(QStringLiteral("ID")).AsInteger(w.id);
        q.Open();
        ASSERT_FALSE(q.Eof()) << w.id;
        EXPECT_EQ(q.FieldByIndex(0).AsString(), QLatin1String(w.code));
        EXPECT_EQ(q.FieldByIndex(1).AsString(), QLatin1String(w.name));
    }
    // Capitals without accents or apostrophes, every code on two digits.
    {
        fb::Query q(c, QStringLiteral("SELECT ID_WIL, CODE, LIBELLE FROM FWIL"));
        const QRegularExpression name(QStringLiteral("^[A-Z]+([ -][A-Z]+)*$"));
        for (q.Open(); !q.Eof(); q.Next()) {
            EXPECT_EQ(q.FieldByIndex(1).AsString(),
                      QStringLiteral("%1").arg(q.FieldByIndex(0).AsInteger(), 2, 10, QLatin1Char('0')));
            EXPECT_TRUE(name.match(q.FieldByIndex(2).AsString()).hasMatch())
                << q.FieldByIndex(2).AsString().toStdString();
        }
    }

    // Seeding again writes nothing; the next wilaya takes id 49.
    SeedDossierRows(c);
    EXPECT_EQ(scalar(c, QStringLiteral("SELECT COUNT(*) FROM FWIL")), 48);
    EXPECT_EQ(scalar(c, QStringLiteral("SELECT GEN_ID(GEN_ID_FWIL, 1) FROM RDB$DATABASE")), 49);

    // An emptied wilaya table is filled again at the next opening.
    exec(c, QStringLiteral("DELETE FROM FWIL"));
    EXPECT_TRUE(SeedWilayas(c));
    EXPECT_EQ(scalar(c, QStringLiteral("SELECT COUNT(*) FROM FWIL")), 48);
    EXPECT_EQ(scalar(c, QStringLiteral("SELECT GEN_ID(GEN_ID_FWIL, 0) FROM RDB$DATABASE")), 48);
}

TEST_F(SchemaUpgradeTest, FirstOpeningGivesTheOneSetOfStockTriggers) {
    fb::Connection& c = conn();
    QStringList failures;
    UpgradeSchema(c, &failures);
    EXPECT_EQ(faultyStatements(failures), QStringList());

    // One set of stock triggers in every dossier: the opening stock moves the
    // article and its depot, the till's tickets the depot that sold them too,
    // all through the one procedure that moves a stock.
    for (const char* trigger : {"STK_INIT_AI0", "FDET_CS_AI0"})
        EXPECT_TRUE(text(c,
                         QStringLiteral("SELECT RDB$TRIGGER_SOURCE FROM RDB$TRIGGERS WHERE RDB$TRIGGER_NAME = "
                                        "'%1'")
                             .arg(QLatin1String(trigger)))
                        .contains(QLatin1String("MOVE_STOCK(new.ID_ART, new.ID_DEPOT")))
            << trigger;
    EXPECT_TRUE(text(c,
                     QStringLiteral("SELECT RDB$PROCEDURE_SOURCE FROM RDB$PROCEDURES WHERE RDB$PROCEDURE_NAME = "
                                    "'MOVE_STOCK'"))
                    .contains(QLatin1String("QTE_IN_DEPOT")));
}

// The engine's refusals, as the database layer reports them while `run` runs.
QStringList engineRefusals(const std::function<void()>& run) {
    static QStringList* seen = nullptr;
    QStringList refusals;
    seen = &refusals;
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& m) {
            if (seen && m.startsWith(QLatin1String("[base de données]"))) *seen << m;
        });
    run();
    qInstallMessageHandler(previous);
    seen = nullptr;
    return refusals;
}

// The creation script already holds every table, column, index and generator
// the upgrade adds: the first opening of a new dossier sends none of them
// (each would be refused by the engine and logged), yet does what the seeding
// leaves to it.
TEST_F(SchemaUpgradeTest, FirstOpeningOfANewDossierSendsNoRefusedStatement) {
    fb::Connection& c = conn();
    QStringList failures;
    EXPECT_EQ(engineRefusals([&] { UpgradeSchema(c, &failures); }), QStringList());
    EXPECT_EQ(faultyStatements(failures), QStringList());
    EXPECT_EQ(DossierSchemaVersion(c), ProgramSchemaVersion());
}

TEST_F(SchemaUpgradeTest, RunningTwiceOnACurrentDatabaseChangesNothing) {
    fb::Connection& c = conn();
    UpgradeSchema(c); // the first opening
    exec(c,
         QStringLiteral("INSERT INTO T_PARAMS (FMT_NO_FACT, FACT_BY_FACT, ENTETE, NO_BON, NORD_BON, USE_PACK, "
                        "USE_MAJ, USE_BON_CAISSE, PRINT_PACK, PRINT_PU, PRINT_DESIG, PRINT_OLD_SOLDE, "
                        "DISPLAY_QT_ST, MODIF_DESIG, MODIF_TICKET, DEFAULT_MP, DEC_STK, DEC_CRD_MAX, "
                        "SAISIE_RAPIDE, PRINT_TVA, PRINT_REM, DEF_TVA) "
                        "VALUES (0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 2, 2, 0, 0, 0, 19)"));
    exec(c,
         QStringLiteral("INSERT INTO FCL (ID_CLIENT, NOM, FID_NB_PASSAGE, FID_NB_POINT, NB_POINT) "
                        "VALUES (1, 'Client', 5, 7, 3)"));
    const Snapshot before = snapshot(c);

    for (int run = 0; run < 2; ++run) {
        QStringList failures;
        UpgradeSchema(c, &failures);
        EXPECT_EQ(faultyStatements(failures), QStringList());
        EXPECT_FALSE(c.InTransaction());
    }
    const Snapshot after = snapshot(c);
    EXPECT_EQ(diff(before, after), QStringList());
    EXPECT_EQ(text(c, QStringLiteral("SELECT PRINT_TVA || DEFAULT_MP || DEF_TVA FROM T_PARAMS")),
              QStringLiteral("0319.00"));
}

TEST_F(SchemaUpgradeTest, OlderDatabaseIsBroughtUpToTheCurrentSchema) {
    fb::Connection& c = conn();
    UpgradeSchema(c);
    const Snapshot current = snapshot(c, false);

    // Rows that the upgrade must keep or initialise.
    exec(c,
         QStringLiteral("INSERT INTO T_PARAMS (FMT_NO_FACT, FACT_BY_FACT, ENTETE, NO_BON, NORD_BON, USE_PACK, "
                        "USE_MAJ, USE_BON_CAISSE, PRINT_PACK, PRINT_PU, PRINT_DESIG, PRINT_OLD_SOLDE, "
                        "DISPLAY_QT_ST, MODIF_DESIG, MODIF_TICKET, DEFAULT_MP, DEC_STK, DEC_CRD_MAX, "
                        "SAISIE_RAPIDE) VALUES (0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 2, 0)"));
    exec(c, QStringLiteral("INSERT INTO FENT_EMB_FR (ID_FACT, ID_FOUR, ANNEE, MONTANT) VALUES (7, 1, 2024, 0)"));
    exec(c, QStringLiteral("INSERT INTO FENT_EMB_CL (ID_FACT, ID_CLIENT, MONTANT) VALUES (12, 1, 0)"));
    exec(c, QStringLiteral("INSERT INTO FENT_C (ID_FACT, NOFACT, ID_FOUR, ID_CHAUF) VALUES (1, '00001', 1, 3)"));
    exec(c, QStringLiteral("INSERT INTO FCL (ID_CLIENT, NOM) VALUES (1, 'Client')"));
    exec(c, QStringLiteral("INSERT INTO FART (ID_ART, DESIG, QT_ST) VALUES (1, 'Article', 10)"));
    rows::Ticket(c, 1, QDate(), {{"ID_CLIENT", "1"}});
    exec(c, QStringLiteral("INSERT INTO FDET_CS (ID_FACT, NUM, ID_ART, QTE) VALUES (1, 1, 1, 2.5)"));

    // An earlier schema: columns, tables, catalogue rows and the depot stock
    // missing, and the counter's depot that the till-ticket triggers read.
    for (const char* sql : {"ALTER TABLE T_PARAMS DROP PRINT_TVA",
                            "ALTER TABLE T_PARAMS DROP PRINT_REM",
                            "DROP TRIGGER FDET_CS_AI0",
                            "DROP TRIGGER FDET_CS_AU0",
                            "DROP TRIGGER FDET_CS_BD0",
                            "DROP TRIGGER FDET_CS_BI0",
                            "ALTER TABLE FDET_CS DROP ID_DEPOT",
                            "DROP VIEW V_COUNTER_DEPOT",
                            "ALTER TABLE T_PARAMS DROP ID_DEPOT_DEF",
                            "DROP INDEX UNQ_FENT_EMB_FR_NOFACT",
                            "DROP INDEX UNQ_FENT_EMB_CL_NOFACT",
                            "DROP INDEX IDX_FENT_EMB_FR_NOFACT_NUM",
                            "DROP INDEX IDX_FENT_EMB_CL_NOFACT_NUM",
                            "ALTER TABLE FENT_EMB_FR DROP NOFACT",
                            "ALTER TABLE FENT_EMB_CL DROP NOFACT",
                            "DROP INDEX UNQ_FENT_C_NOFACT",
                            "DROP INDEX UNQ_FENT_H_NOFACT",
                            "DROP TABLE T_YEAR_BUILD",
                            "ALTER TABLE FENT_C DROP ID_CHAUF",
                            "ALTER TABLE FCL DROP FID_NB_PASSAGE",
                            "ALTER TABLE FCL DROP CODE_B",
                            "ALTER TABLE FART DROP POIDS",
                            "DROP TRIGGER FENT_BI_TYPE_REM",
                            "DROP TRIGGER FENT_P_BI_TYPE_REM",
                            "ALTER TABLE FENT DROP TYPE_REM",
                            "ALTER TABLE FENT_P DROP TYPE_REM",
                            "ALTER TABLE FENT_XT DROP TYPE_REM",
                            "ALTER TABLE FVCR DROP TIREUR",
                            "DROP TABLE T_PROMO",
                            "DROP SEQUENCE GEN_ID_PROMO",
                            "DROP TABLE T_CA_CLIENT",
                            "DROP TABLE T_NO_SERIE",
                            "DROP TABLE T_FACT_IMPORT",
                            "DROP TABLE T_VENTE_REGLEE",
                            "DROP TABLE T_VENTE_ATTENTE",
                            "DROP TRIGGER T_RACCOURCIS_AIUD0",
                            "DROP TRIGGER T_RACCOURCIS_BIUD0",
                            "DROP TABLE T_RACCOURCIS",
                            "DROP SEQUENCE GEN_ID_RACCOURCIS",
                            "DROP INDEX IDX_DESIG",
                            "DELETE FROM RAPPORT WHERE NO_RAPPORT IN (62, 65)",
                            "ALTER TABLE FDET_CS ALTER QTE TYPE DEC_15_2",
                            "ALTER TABLE CONSIGNE ALTER QT_R TYPE INTEGER",
                            "DROP TRIGGER FDET_AI0",
                            "DROP TRIGGER FDET_AU0",
                            "DROP TRIGGER FDET_BD0",
                            "DROP TRIGGER FDET_H_AI0",
                            "DROP TRIGGER FDET_H_AU0",
                            "DROP TRIGGER FDET_H_BD0",
                            "DROP TRIGGER MVT_STK_AI0",
                            "DROP TRIGGER MVT_STK_AU0",
                            "DROP TRIGGER MVT_STK_BD0",
                            "DROP TRIGGER FDET_TR_AI0",
                            "DROP TRIGGER FDET_TR_AU0",
                            "DROP TRIGGER FDET_TR_BD0",
                            "DROP TRIGGER STK_INIT_AI0",
                            "DROP TRIGGER STK_INIT_AU0",
                            "DROP TRIGGER STK_INIT_BD0",
                            "DROP PROCEDURE MOVE_TRANSFER_LINE",
                            "DROP PROCEDURE MOVE_STOCK",
                            "ALTER TABLE FART ALTER QTE_IN TYPE DEC_15_2",
                            "ALTER TABLE FART ALTER QTE_OUT TYPE DEC_15_2",
                            "ALTER TABLE FART ALTER P_HA TYPE DEC_15_2",
                            "DROP TABLE FDET_TR",
                            "DROP TABLE FENT_TR",
                            "DROP TABLE QTE_IN_DEPOT",
                            "DROP SEQUENCE GEN_ID_FENT_SF",
                            "ALTER TABLE T_USERS DROP PW_HASH",
                            "ALTER TABLE FDOS DROP NOM",
                            "DROP INDEX FVCR_IDX1",
                            "DROP INDEX FVFR_IDX1",
                            "DROP INDEX FENT_H_IDX1",
                            "DROP INDEX FDET_H_IDX1",
                            "DROP INDEX MVT_STK_IDX1",
                            "DROP INDEX T_STK_INIT_IDX1",
                            "DROP INDEX FENT_AF_IDX1",
                            "DROP INDEX FENT_AF_FR_IDX1",
                            "DROP INDEX FENT_IDX3",
                            "DROP INDEX FDET_XT_IDX1",
                            "DROP INDEX IDX_FENT_L_NOFACT_DESC",
                            "DROP INDEX IDX_FENT_H_NOFACT_DESC"})
        ASSERT_NO_THROW(exec(c, QString::fromLatin1(sql))) << sql;
    EXPECT_EQ(text(c,
                   QStringLiteral("SELECT RDB$FIELD_SOURCE FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = "
                                  "'FDET_CS' AND RDB$FIELD_NAME = 'QTE'"))
                  .trimmed(),
              QStringLiteral("DEC_15_2"));

    QStringList failures;
    UpgradeSchema(c, &failures);
    EXPECT_EQ(faultyStatements(failures), QStringList());

    // The schema is the current one again, except the ids the two re-added
    // catalogue rows drew.
    Snapshot now = snapshot(c, false);
    QStringList expected;
    QStringList differences;
    for (const QString& d : diff(current, now)) {
        if (d.startsWith(QLatin1String("rows:")) || d.startsWith(QLatin1String("formats:")) ||
            d.startsWith(QLatin1String("generator:GEN_ID_TABLE:")) || d.startsWith(QLatin1String("rapport:62/")) ||
            d.startsWith(QLatin1String("rapport:65/")))
            continue;
        differences << d;
    }
    EXPECT_EQ(differences, QStringList());

    // Initial values of the re-added columns; values already there are kept.
    EXPECT_EQ(text(c,
                   QStringLiteral("SELECT PRINT_TVA || '|' || PRINT_REM || '|' || ID_DEPOT_DEF || '|' || "
                                  "DEFAULT_MP FROM T_PARAMS")),
              QStringLiteral("1|1|-1|1"));
    EXPECT_EQ(text(c, QStringLiteral("SELECT NOFACT FROM FENT_EMB_FR")), QStringLiteral("00007"));
    EXPECT_EQ(text(c, QStringLiteral("SELECT NOFACT FROM FENT_EMB_CL")), QStringLiteral("12"));
    EXPECT_EQ(text(c, QStringLiteral("SELECT ID_CHAUF FROM FENT_C")), QStringLiteral("-1"));
    EXPECT_EQ(text(c,
                   QStringLiteral("SELECT FID_NB_PASSAGE || '|' || FID_NB_POINT || '|' || CODE_B || '|' || "
                                  "NB_POINT FROM FCL")),
              QStringLiteral("0|0||0.00"));
    EXPECT_EQ(text(c, QStringLiteral("SELECT POIDS FROM FART")), QStringLiteral("0"));
    EXPECT_EQ(text(c, QStringLiteral("SELECT QTE FROM FDET_CS")), QStringLiteral("2.5"));
    // The ticket line sold from the depot the counter sells from at the upgrade.
    EXPECT_EQ(text(c, QStringLiteral("SELECT ID_DEPOT FROM FDET_CS")),
              text(c, QStringLiteral("SELECT ID_DEPOT FROM V_COUNTER_DEPOT")));

    // A second opening keeps what the user changed since.
    exec(c, QStringLiteral("UPDATE T_PARAMS SET PRINT_TVA = 0"));
    UpgradeSchema(c);
    EXPECT_EQ(scalar(c, QStringLiteral("SELECT PRINT_TVA FROM T_PARAMS")), 0);

    // The re-created triggers work: till lines move the article, stock moves and
    // opening stock move the depot, transfers move both depots.
    exec(c, QStringLiteral("INSERT INTO FDET_CS (ID_FACT, NUM, ID_ART, QTE) VALUES (1, 2, 1, 1.2345)"));
    EXPECT_EQ(text(c, QStringLiteral("SELECT QT_ST FROM FART WHERE ID_ART = 1")), QStringLiteral("6.2655"));
    exec(c, QStringLiteral("INSERT INTO QTE_IN_DEPOT (ID_DEPOT, ID_ART, QT_ST) VALUES (1, 1, 0)"));
    exec(c, QStringLiteral("INSERT INTO QTE_IN_DEPOT (ID_DEPOT, ID_ART, QT_ST) VALUES (2, 1, 0)"));
    exec(c, QStringLiteral("INSERT INTO MVT_STK (ID_MVT, ID_ART, SENS, QTE, ID_DEPOT) VALUES (1, 1, 1, 4, 1)"));
    exec(c, QStringLiteral("INSERT INTO T_STK_INIT (ID_ART, QTE, ID_DEPOT) VALUES (1, 6, 1)"));
    exec(c, QStringLiteral("INSERT INTO FENT_TR (ID_FACT, ID_DEPOT_SRC, ID_DEPOT_DST) VALUES (1, 1, 2)"));
    exec(c, QStringLiteral("INSERT INTO FDET_TR (ID_FACT, NUM, ID_ART, QTE) VALUES (1, 1, 1, 3)"));
    EXPECT_EQ(text(c,
                   QStringLiteral("SELECT LIST(QT_ST, '/') FROM (SELECT QT_ST FROM QTE_IN_DEPOT "
                                  "ORDER BY ID_DEPOT)")),
              QStringLiteral("7.0000/3.0000"));
    EXPECT_EQ(text(c, QStringLiteral("SELECT QT_ST FROM FART WHERE ID_ART = 1")), QStringLiteral("16.2655"));
}

// Article ids were SMALLINT: the upgrade widens them where they still are,
// keeps the rows and the articles' key, and never leaves a table without it.
TEST_F(SchemaUpgradeTest, SmallArticleIdsOfAnOlderDatabaseAreWidened) {
    // A current database after its first opening, for comparison.
    UpgradeSchema(conn());
    const Snapshot current = snapshot(conn());

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    fb::Connection c;
    c.Create(dir.filePath(QStringLiteral("former.fdb")), WC().DbUser, WC().DbPassword, 4096, QStringLiteral("WIN1252"));
    fb::Script(c).Run(formerCreationScript());
    if (c.InTransaction()) c.Commit();
    SeedDossierRows(c);
    for (const FormerColumn& f : kFormerArticleIds)
        ASSERT_EQ(columnType(c, QLatin1String(f.table), QLatin1String(f.column)), 7) << f.table << "." << f.column;

    exec(c, QStringLiteral("INSERT INTO FART (ID_ART, DESIG, QT_ST) VALUES (1, 'Premier', 10)"));
    exec(c, QStringLiteral("INSERT INTO FART (ID_ART, DESIG, QT_ST) VALUES (32767, 'Dernier', 0)"));
    EXPECT_THROW(exec(c, QStringLiteral("INSERT INTO FART (ID_ART, DESIG) VALUES (32768, 'Trop')")), fb::Error);
    c.Rollback();
    exec(c, QStringLiteral("INSERT INTO FART_TAXE (ID_ART, ID_TAXE) VALUES (32767, 1)"));
    exec(c, QStringLiteral("INSERT INTO FDET (ID_FACT, NUM, ID_ART, QTE, AVOIR, CTL) VALUES (1, 1, 32767, 3, 1, '1')"));
    exec(c, QStringLiteral("INSERT INTO CONSIGNE (TYPE_F, ID_ART, ID_ART1) VALUES (1, 1, 32767)"));
    exec(c,
         QStringLiteral("INSERT INTO FENT (ID_FACT, NOFACT, DFACT, ID_CLIENT, MP, AVOIR) "
                        "VALUES (1, '000001', CURRENT_DATE, 1, 0, 1)"));
    exec(c,
         QStringLiteral("INSERT INTO MVT_STK (ID_MVT, DATE_MVT, ID_ART, SENS, QTE) VALUES (1, CURRENT_DATE, 1, 1, 2)"));
    // The stock procedure is in this attachment's cache from before the change.
    EXPECT_EQ(text(c, QStringLiteral("SELECT QTE_VENTE FROM GET_QTE_STK(32767, CURRENT_DATE)")), QStringLiteral("3"));

    // Someone's foreign key on the articles' key: the key cannot be dropped, so
    // the articles stay as they are, key included; the other tables widen.
    exec(c,
         QStringLiteral("CREATE TABLE ART_NOTE (ID_ART ID_SMALLINT_NOT_NULL NOT NULL, NOTE CHAR_60, "
                        "CONSTRAINT FK_ART_NOTE FOREIGN KEY (ID_ART) REFERENCES FART (ID_ART))"));
    QStringList failures;
    UpgradeSchema(c, &failures);
    EXPECT_EQ(faultyStatements(failures), QStringList());
    EXPECT_EQ(failures.filter(QStringLiteral("PK_FART")).size(), 1)
        << failures.join(QLatin1String("\n\n")).toStdString();
    EXPECT_FALSE(c.InTransaction());
    EXPECT_EQ(columnType(c, QStringLiteral("FART"), QStringLiteral("ID_ART")), 7);
    EXPECT_EQ(text(c,
                   QStringLiteral("SELECT TRIM(RDB$CONSTRAINT_TYPE) || '/' || TRIM(RDB$INDEX_NAME) FROM "
                                  "RDB$RELATION_CONSTRAINTS WHERE RDB$CONSTRAINT_NAME = 'PK_FART'")),
              QStringLiteral("PRIMARY KEY/PK_FART"));
    EXPECT_THROW(exec(c, QStringLiteral("INSERT INTO FART (ID_ART, DESIG) VALUES (1, 'Double')")), fb::Error);
    c.Rollback();
    EXPECT_EQ(columnType(c, QStringLiteral("FDET"), QStringLiteral("ID_ART")), 8);
    EXPECT_EQ(columnType(c, QStringLiteral("ART_NOTE"), QStringLiteral("ID_ART")), 7); // not one of ours

    // Without it, the next opening widens the articles too: the schema is then
    // the current one, with the same key and index names and column places.
    exec(c, QStringLiteral("DROP TABLE ART_NOTE"));
    failures.clear();
    UpgradeSchema(c, &failures);
    EXPECT_EQ(faultyStatements(failures), QStringList());
    EXPECT_EQ(failures.filter(QRegularExpression(QStringLiteral("^ALTER TABLE \""))), QStringList());
    const Snapshot widened = snapshot(c);
    EXPECT_EQ(schemaDiff(current, widened), QStringList());

    // The rows are kept.
    EXPECT_EQ(text(c,
                   QStringLiteral("SELECT LIST(ID_ART || ':' || DESIG, ',') FROM (SELECT ID_ART, DESIG FROM FART "
                                  "ORDER BY ID_ART)")),
              QStringLiteral("1:Premier,32767:Dernier"));
    EXPECT_EQ(text(c, QStringLiteral("SELECT ID_ART || '/' || ID_TAXE FROM FART_TAXE")), QStringLiteral("32767/1"));
    // but for the packaging voucher's, which became a work table of each connection.
    EXPECT_EQ(text(c, QStringLiteral("SELECT COUNT(*) FROM CONSIGNE")), QStringLiteral("0"));
    EXPECT_EQ(text(c, QStringLiteral("SELECT ID_ART || '/' || QTE FROM FDET")), QStringLiteral("32767/3.0000"));

    // Ids beyond the former limit, through the key, the triggers and the
    // stock procedure of this same attachment.
    exec(c, QStringLiteral("INSERT INTO FART (ID_ART, DESIG, QT_ST) VALUES (100000, 'Cent mille', 50)"));
    EXPECT_THROW(exec(c, QStringLiteral("INSERT INTO FART (ID_ART, DESIG) VALUES (100000, 'Double')")), fb::Error);
    c.Rollback();
    exec(c, QStringLiteral("INSERT INTO QTE_IN_DEPOT (ID_DEPOT, ID_ART, QT_ST) VALUES (1, 100000, 50)"));
    exec(c,
         QStringLiteral("INSERT INTO FDET (ID_FACT, NUM, ID_ART, QTE, AVOIR, CTL, ID_DEPOT) "
                        "VALUES (1, 2, 100000, 6, 1, '1', 1)"));
    exec(c, QStringLiteral("INSERT INTO FDET_CS (ID_FACT, NUM, ID_ART, QTE) VALUES (1, 1, 100000, 4)"));
    exec(c,
         QStringLiteral("INSERT INTO MVT_STK (ID_MVT, DATE_MVT, ID_ART, SENS, QTE, ID_DEPOT) "
                        "VALUES (2, CURRENT_DATE, 100000, 1, 5, 1)"));
    exec(c, QStringLiteral("INSERT INTO CONSIGNE (TYPE_F, ID_ART, ID_ART1) VALUES (2, 100000, 100001)"));
    EXPECT_EQ(text(c, QStringLiteral("SELECT QT_ST FROM FART WHERE ID_ART = 100000")), QStringLiteral("45"));
    EXPECT_EQ(text(c, QStringLiteral("SELECT QT_ST FROM QTE_IN_DEPOT WHERE ID_ART = 100000")), QStringLiteral("49"));
    EXPECT_EQ(text(c, QStringLiteral("SELECT QTE_VENTE || '/' || QTE_STK FROM GET_QTE_STK(100000, CURRENT_DATE)")),
              QStringLiteral("6.0000/5.0000"));

    // Another opening changes nothing.
    const Snapshot before = snapshot(c);
    failures.clear();
    UpgradeSchema(c, &failures);
    EXPECT_EQ(faultyStatements(failures), QStringList());
    EXPECT_EQ(diff(before, snapshot(c)), QStringList());
    c.Close();
}

// The indexes of the balances and stock figures: one a column, whatever the
// name of an index the database already has there; a name already taken by
// another index leaves that index alone.
TEST_F(SchemaUpgradeTest, FigureIndexesAreAddedWhereTheColumnHasNone) {
    fb::Connection& c = conn();
    UpgradeSchema(c);
    const QString indexesOf = QStringLiteral(
        "SELECT LIST(N, ',') FROM (SELECT TRIM(I.RDB$INDEX_NAME) || '(' || TRIM(S.RDB$FIELD_NAME) || ')' AS N "
        "FROM RDB$INDICES I JOIN RDB$INDEX_SEGMENTS S ON S.RDB$INDEX_NAME = I.RDB$INDEX_NAME "
        "WHERE I.RDB$RELATION_NAME = '%1' AND S.RDB$FIELD_POSITION = 0 ORDER BY 1)");
    for (const char* sql : {// someone's own index on the customers' payments, leading with the customer
                            "DROP INDEX FVCR_IDX1", "CREATE INDEX FVCR_CLIENT_DATE ON FVCR (ID_CLIENT, DATE_VCR)",
                            // the stock moves' index name taken by an index on the date
                            "DROP INDEX MVT_STK_IDX1", "CREATE INDEX MVT_STK_IDX1 ON MVT_STK (DATE_MVT)",
                            // an inactive index does not count
                            "DROP INDEX FDET_H_IDX1", "CREATE INDEX FDET_H_ART_OFF ON FDET_H (ID_ART)",
                            "ALTER INDEX FDET_H_ART_OFF INACTIVE",
                            // simply missing
                            "DROP INDEX FVFR_IDX1", "DROP INDEX T_STK_INIT_IDX1"})
        ASSERT_NO_THROW(exec(c, QString::fromLatin1(sql))) << sql;

    QStringList failures;
    UpgradeSchema(c, &failures);
    EXPECT_EQ(faultyStatements(failures), QStringList());
    EXPECT_FALSE(c.InTransaction());
    EXPECT_EQ(text(c, indexesOf.arg(QLatin1String("FVCR"))),
              QStringLiteral("FVCR_CLIENT_DATE(ID_CLIENT),FVCR_IDX2(ID),FVCR_IDX3(DATE_VCR),FVCR_IDX4(DATE_VCR),"
                             "FVCR_IDX5(MONTANT),FVCR_IDX6(ID_VCR)"));
    EXPECT_EQ(text(c, indexesOf.arg(QLatin1String("MVT_STK"))), QStringLiteral("MVT_STK_IDX1(DATE_MVT)"));
    EXPECT_EQ(failures.filter(QStringLiteral("CREATE INDEX MVT_STK_IDX1")).size(), 1);
    EXPECT_EQ(text(c, indexesOf.arg(QLatin1String("FDET_H"))),
              QStringLiteral("FDET_H_ART_OFF(ID_ART),FDET_H_IDX1(ID_ART),PK_FDET_H(ID_FACT)"));
    EXPECT_EQ(text(c, indexesOf.arg(QLatin1String("FVFR"))),
              QStringLiteral("FVFR_IDX1(ID_FOUR),FVFR_IDX2(ID),FVFR_IDX3(DATE_VFR),FVFR_IDX4(DATE_VFR),"
                             "FVFR_IDX5(MONTANT),FVFR_IDX6(ID_VFR)"));
    EXPECT_EQ(text(c, indexesOf.arg(QLatin1String("T_STK_INIT"))), QStringLiteral("T_STK_INIT_IDX1(ID_ART)"));

    // Nothing more at the next opening.
    const Snapshot before = snapshot(c);
    UpgradeSchema(c);
    EXPECT_EQ(diff(before, snapshot(c)), QStringList());
}

// The users' password hashes: an older database gets the column, ASCII, at
// its opening; the step leaves a database that has it (and its hashes) alone.
TEST_F(SchemaUpgradeTest, UsersPasswordHashColumnIsAddedOnce) {
    fb::Connection& c = conn();
    UpgradeSchema(c);
    const QString columnOf = QStringLiteral(
        "SELECT TRIM(CS.RDB$CHARACTER_SET_NAME) || '/' || F.RDB$CHARACTER_LENGTH FROM RDB$RELATION_FIELDS RF "
        "JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE "
        "JOIN RDB$CHARACTER_SETS CS ON CS.RDB$CHARACTER_SET_ID = F.RDB$CHARACTER_SET_ID "
        "WHERE RF.RDB$RELATION_NAME = 'T_USERS' AND RF.RDB$FIELD_NAME = 'PW_HASH'");
    EXPECT_EQ(text(c, columnOf), QStringLiteral("ASCII/128"));

    exec(c,
         QStringLiteral("INSERT INTO T_USERS (ID_USER, USER_ID, ACCESS, TYPE_USER, PW_HASH) "
                        "VALUES (1, 'KARIM', 0, 1, 'h$1')"));
    EXPECT_FALSE(AddUserPasswordHashColumn(c));
    EXPECT_FALSE(c.InTransaction());
    EXPECT_EQ(text(c, QStringLiteral("SELECT PW_HASH FROM T_USERS")), QStringLiteral("h$1"));

    exec(c, QStringLiteral("ALTER TABLE T_USERS DROP PW_HASH"));
    EXPECT_EQ(text(c, columnOf), QStringLiteral("<none>"));
    QStringList failures;
    UpgradeSchema(c, &failures);
    EXPECT_EQ(faultyStatements(failures), QStringList());
    EXPECT_EQ(failures.filter(QStringLiteral("PW_HASH")), QStringList());
    EXPECT_EQ(text(c, columnOf), QStringLiteral("ASCII/128"));
    EXPECT_EQ(text(c, QStringLiteral("SELECT COALESCE(PW_HASH, '-') || TRIM(USER_ID) FROM T_USERS")),
              QStringLiteral("-KARIM"));
}


TEST_F(SchemaUpgradeTest, WithoutConnectionTheUpgradeStopsAtTheFirstCatalogueTest) {
    fb::Connection c; // never opened
    EXPECT_THROW(UpgradeSchema(c), fb::Error);
}

// The document numbers' unique indexes go in where the stored numbers allow
// it; a table holding the same number twice keeps going without its index, and
// the upgrade's notes say so. Once the duplicate is mended, the next opening
// adds the index.
TEST_F(SchemaUpgradeTest, NumberIndexesAreAddedWhereTheStoredNumbersAllowIt) {
    fb::Connection& c = conn();
    UpgradeSchema(c);
    exec(c, QStringLiteral("DROP INDEX UNQ_FENT_NOFACT"));
    exec(c, QStringLiteral("DROP INDEX UNQ_FENT_H_NOFACT"));
    exec(c, QStringLiteral("INSERT INTO FENT (ID_FACT, NOFACT, ID_CLIENT, MP, AVOIR) VALUES (1, '000004', 1, 0, 1)"));
    exec(c, QStringLiteral("INSERT INTO FENT (ID_FACT, NOFACT, ID_CLIENT, MP, AVOIR) VALUES (2, '000004', 1, 0, 1)"));
    exec(c, QStringLiteral("INSERT INTO FENT (ID_FACT, NOFACT, ID_CLIENT, MP, AVOIR) VALUES (3, NULL, 1, 0, 1)"));
    exec(c, QStringLiteral("INSERT INTO FENT (ID_FACT, NOFACT, ID_CLIENT, MP, AVOIR) VALUES (4, NULL, 1, 0, 1)"));
    exec(c, QStringLiteral("INSERT INTO FENT_H (ID_FACT, NOFACT, ID_FOUR, MP, AVOIR) VALUES (1, '000001', 1, 0, 1)"));

    auto indexExists = [&c](const char* name) {
        return text(c,
                    QStringLiteral("SELECT COUNT(*) FROM RDB$INDICES WHERE RDB$INDEX_NAME = '%1' "
                                   "AND RDB$UNIQUE_FLAG = 1")
                        .arg(QLatin1String(name))) == QLatin1String("1");
    };
    QStringList failures, notes;
    UpgradeSchema(c, &failures, &notes);
    EXPECT_EQ(notes,
              QStringList{QStringLiteral("La table FENT contient plusieurs documents numérotés 000004 : les "
                                         "numéros de cette table ne sont pas encore protégés contre les "
                                         "doublons.")});
    EXPECT_FALSE(indexExists("UNQ_FENT_NOFACT"));
    EXPECT_TRUE(indexExists("UNQ_FENT_H_NOFACT"));
    EXPECT_EQ(text(c, QStringLiteral("SELECT COUNT(*) FROM FENT")), QStringLiteral("4"));

    exec(c, QStringLiteral("UPDATE FENT SET NOFACT = '000005' WHERE ID_FACT = 2"));
    notes.clear();
    UpgradeSchema(c, nullptr, &notes);
    EXPECT_TRUE(notes.isEmpty());
    EXPECT_TRUE(indexExists("UNQ_FENT_NOFACT"));
    for (const QString& t : NumberedHeaderTables())
        EXPECT_TRUE(indexExists(NumberIndexName(t).toLatin1().constData())) << t.toStdString();
}

// The daily second number of the sales documents gets its unique index the
// same way; documents without one (nulls) never stand in its way.
TEST_F(SchemaUpgradeTest, DailyNumberIndexIsAddedWhereTheStoredNumbersAllowIt) {
    fb::Connection& c = conn();
    UpgradeSchema(c);
    exec(c, QStringLiteral("DROP INDEX UNQ_FENT_NOFACT1"));
    const char* rows[] = {"(1, '000001', '1211001')", "(2, '000002', '1211001')", "(3, '000003', NULL)",
                          "(4, '000004', NULL)"};
    for (const char* r : rows)
        exec(c,
             QStringLiteral("INSERT INTO FENT (ID_FACT, NOFACT, NOFACT1, ID_CLIENT, MP, AVOIR) VALUES %1")
                 .arg(QLatin1String(r).chopped(1) + QStringLiteral(", 1, 0, 1)")));
    auto indexed = [&c] {
        return text(c,
                    QStringLiteral("SELECT COUNT(*) FROM RDB$INDICES WHERE RDB$INDEX_NAME = 'UNQ_FENT_NOFACT1' "
                                   "AND RDB$UNIQUE_FLAG = 1")) == QLatin1String("1");
    };
    QStringList notes;
    UpgradeSchema(c, nullptr, &notes);
    EXPECT_EQ(notes.size(), 1);
    EXPECT_TRUE(notes.value(0).contains(QStringLiteral("1211001")));
    EXPECT_FALSE(indexed());
    exec(c, QStringLiteral("UPDATE FENT SET NOFACT1 = '1211002' WHERE ID_FACT = 2"));
    notes.clear();
    UpgradeSchema(c, nullptr, &notes);
    EXPECT_TRUE(notes.isEmpty());
    EXPECT_TRUE(indexed());
}

namespace {

// The active indexes of a table, "NAME(COL1,COL2)" or "NAME(expression)", by name.
QString indexesOfTable(fb::Connection& c, const QString& table) {
    QMap<QString, QStringList> segments;
    fb::Query q(c,
                QStringLiteral("SELECT TRIM(I.RDB$INDEX_NAME), TRIM(S.RDB$FIELD_NAME), I.RDB$EXPRESSION_SOURCE "
                               "FROM RDB$INDICES I LEFT JOIN RDB$INDEX_SEGMENTS S ON S.RDB$INDEX_NAME = "
                               "I.RDB$INDEX_NAME WHERE I.RDB$RELATION_NAME = :T AND "
                               "COALESCE(I.RDB$INDEX_INACTIVE, 0) = 0 ORDER BY 1, S.RDB$FIELD_POSITION"));
    q.ParamByName(QStringLiteral("T")).AsString(table);
    for (q.Open(); !q.Eof(); q.Next())
        segments[q.FieldByIndex(0).AsString()]
            << (q.FieldByIndex(1).IsNull() ? QString::fromUtf8(q.FieldByIndex(2).AsBlob()).simplified()
                                           : q.FieldByIndex(1).AsString());
    q.Close();
    if (c.InTransaction()) c.Commit();
    QStringList out;
    for (auto it = segments.cbegin(); it != segments.cend(); ++it)
        out << it.key() + QLatin1Char('(') + it.value().join(QLatin1Char(',')) + QLatin1Char(')');
    return out.join(QLatin1Char(' '));
}

qint64 nextTransaction(fb::Connection& c) {
    return scalar(c, QStringLiteral("SELECT MON$NEXT_TRANSACTION FROM MON$DATABASE"), sqltest::Read::Fresh);
}

} // namespace

// A dossier of an earlier version (no version row, none of the key indexes)
// gets them at its opening, whatever rows it holds; an index of its own that
// already serves (same leading columns) is kept in place of ours. Then the
// version is recorded and the next opening runs nothing.
TEST_F(SchemaUpgradeTest, KeyIndexesAreAddedToAnOlderDossierAndTheVersionRecorded) {
    fb::Connection& c = conn();
    UpgradeSchema(c);
    EXPECT_EQ(DossierSchemaVersion(c), ProgramSchemaVersion());
    const Snapshot current = snapshot(c, false);

    for (const char* sql :
         {"DROP TABLE T_SCHEMA_VERSION", "DROP INDEX FVCR_IDX2", "DROP INDEX FVFR_IDX2", "DROP INDEX PV_CLT_IDX1",
          "DROP INDEX PV_CLT_IDX2", "DROP INDEX T_QUOTA_CLT_IDX1", "DROP INDEX T_QUOTA_CLT_IDX2",
          "DROP INDEX T_OTHER_PRICE_IDX1", "DROP INDEX T_PROMO_IDX1", "DROP INDEX CODE_B_IDX2",
          "DROP INDEX IDX_FART_REF", "DROP INDEX IDX_FART_DESIG_UPPER", "DROP INDEX IDX_FART_TO_EXPORT",
          "DROP INDEX FFR_IDX1", "DROP INDEX FENT_IDX4", "DROP INDEX IDX_FENT_DATE_NO_DESC", "DROP INDEX FDET_TR_IDX1",
          "DROP INDEX FDET_TR_IDX2", "DROP INDEX FENT_CS_IDX4", "DROP INDEX FENT_CS_IDX5",
          "DROP INDEX IDX_FENT_L_DATE_NO", "DROP INDEX IDX_FENT_L_DATE_NO_DESC", "DROP INDEX IDX_FENT_H_DATE_NO",
          "DROP INDEX IDX_FENT_H_DATE_NO_DESC",
          // an ascending index on the same columns does not stand for the descending one
          "CREATE INDEX MY_DATES ON FENT_H (DFACT, NOFACT)",
          // the payment rows' dates, both ways
          "DROP INDEX FVCR_IDX3", "DROP INDEX FVCR_IDX4", "DROP INDEX FVFR_IDX3", "DROP INDEX FVFR_IDX4",
          "DROP INDEX FVCR_IDX5", "DROP INDEX FVFR_IDX5",
          // the payments by their number
          "DROP INDEX FVCR_IDX6", "DROP INDEX FVFR_IDX6",
          // the loans and their parties; a party carried on both sides by the
          // closing (id 0 twice), two parties sharing an id: none is unique
          "DROP INDEX T_PRET_IDX1", "DROP INDEX T_PRET_IDX2", "DROP INDEX T_PRET_IDX3", "DROP INDEX T_PRET_IDX4",
          "DROP INDEX T_TIERS_IDX1",
          "INSERT INTO T_PRET (ID_PRET, ID_TIERS, PRET_EMPRUNT, TYPE_PRET, MONTANT) VALUES (0, 4, 0, 0, 10)",
          "INSERT INTO T_PRET (ID_PRET, ID_TIERS, PRET_EMPRUNT, TYPE_PRET, MONTANT) VALUES (0, 4, 1, 1, 20)",
          "INSERT INTO T_TIERS (ID_TIERS, NOM) VALUES (4, 'A')", "INSERT INTO T_TIERS (ID_TIERS, NOM) VALUES (4, 'B')",
          // two suppliers sharing an id: the index is not unique, so it is added all the same
          "INSERT INTO FFR (ID_FOUR, NOM) VALUES (7, 'A')", "INSERT INTO FFR (ID_FOUR, NOM) VALUES (7, 'B')",
          // the owner's own index on the barcodes, leading with the code
          "DROP INDEX CODE_B_IDX1", "CREATE INDEX MY_CODES ON CODE_B (CODE_B, ID_ART)",
          // payment rows sharing a document number, articles without reference
          "INSERT INTO FVCR (ID_VCR, ID_CLIENT, MONTANT, ID) VALUES (1, 1, 10, 'F000001')",
          "INSERT INTO FVCR (ID_VCR, ID_CLIENT, MONTANT, ID) VALUES (2, 1, 20, 'F000001')",
          "INSERT INTO FVFR (ID_VFR, ID_FOUR, MONTANT, ID) VALUES (1, 1, 10, NULL)",
          "INSERT INTO FART (ID_ART, DESIG) VALUES (1, 'Café moulu')",
          "INSERT INTO FART (ID_ART, DESIG) VALUES (2, 'café moulu')",
          "INSERT INTO PV_CLT (ID_CLIENT, ID_ART, P_VENTE) VALUES (1, 1, 5)",
          "INSERT INTO PV_CLT (ID_CLIENT, ID_ART, P_VENTE) VALUES (1, 1, 6)"})
        ASSERT_NO_THROW(exec(c, QString::fromUtf8(sql))) << sql;
    EXPECT_EQ(DossierSchemaVersion(c), 0);

    QStringList failures, notes;
    EXPECT_TRUE(UpgradeSchemaWhenOlder(c, &failures, &notes));
    EXPECT_EQ(faultyStatements(failures), QStringList());
    EXPECT_EQ(notes, QStringList());
    EXPECT_FALSE(c.InTransaction());
    EXPECT_EQ(DossierSchemaVersion(c), ProgramSchemaVersion());

    EXPECT_EQ(indexesOfTable(c, QStringLiteral("FVCR")),
              QStringLiteral("FVCR_IDX1(ID_CLIENT) FVCR_IDX2(ID) FVCR_IDX3(DATE_VCR) FVCR_IDX4(DATE_VCR) "
                             "FVCR_IDX5(MONTANT,ID_VCR) FVCR_IDX6(ID_VCR)"));
    EXPECT_EQ(indexesOfTable(c, QStringLiteral("FVFR")),
              QStringLiteral("FVFR_IDX1(ID_FOUR) FVFR_IDX2(ID) FVFR_IDX3(DATE_VFR) FVFR_IDX4(DATE_VFR) "
                             "FVFR_IDX5(MONTANT,ID_VFR) FVFR_IDX6(ID_VFR)"));
    // The lists read their period newest first down the descending ones.
    EXPECT_EQ(text(c,
                   QStringLiteral("SELECT LIST(TRIM(RDB$INDEX_NAME), ',') FROM (SELECT RDB$INDEX_NAME FROM "
                                  "RDB$INDICES WHERE RDB$INDEX_TYPE = 1 AND RDB$RELATION_NAME IN ('FVCR', "
                                  "'FVFR') ORDER BY 1)")),
              QStringLiteral("FVCR_IDX4,FVFR_IDX4"));
    EXPECT_EQ(indexesOfTable(c, QStringLiteral("PV_CLT")),
              QStringLiteral("PV_CLT_IDX1(ID_ART,ID_CLIENT) PV_CLT_IDX2(ID_CLIENT)"));
    EXPECT_EQ(indexesOfTable(c, QStringLiteral("T_QUOTA_CLT")),
              QStringLiteral("T_QUOTA_CLT_IDX1(ID_ART,ID_CLIENT) T_QUOTA_CLT_IDX2(ID_CLIENT)"));
    EXPECT_EQ(indexesOfTable(c, QStringLiteral("T_OTHER_PRICE")), QStringLiteral("T_OTHER_PRICE_IDX1(ID_ART)"));
    EXPECT_EQ(indexesOfTable(c, QStringLiteral("CODE_B")),
              QStringLiteral("CODE_B_IDX2(ID_ART) MY_CODES(CODE_B,ID_ART)"));
    EXPECT_TRUE(indexesOfTable(c, QStringLiteral("FART")).contains(QLatin1String("IDX_FART_REF(REF)")));
    EXPECT_TRUE(indexesOfTable(c, QStringLiteral("FART")).contains(QLatin1String("IDX_FART_DESIG_UPPER(")));
    EXPECT_TRUE(indexesOfTable(c, QStringLiteral("FART")).contains(QLatin1String("IDX_FART_TO_EXPORT(TO_EXPORT)")));
    EXPECT_EQ(indexesOfTable(c, QStringLiteral("FFR")), QStringLiteral("FFR_IDX1(ID_FOUR)"));
    EXPECT_EQ(indexesOfTable(c, QStringLiteral("T_PRET")),
              QStringLiteral("T_PRET_IDX1(ID_PRET,ID_TIERS) T_PRET_IDX2(ID_TIERS,DATE_P) "
                             "T_PRET_IDX3(PRET_EMPRUNT,DATE_P) T_PRET_IDX4(PRET_EMPRUNT,DATE_P)"));
    EXPECT_EQ(indexesOfTable(c, QStringLiteral("T_TIERS")), QStringLiteral("T_TIERS_IDX1(ID_TIERS)"));
    EXPECT_TRUE(indexesOfTable(c, QStringLiteral("FENT")).contains(QLatin1String("FENT_IDX4(DFACT,NOFACT)")));
    EXPECT_TRUE(
        indexesOfTable(c, QStringLiteral("FENT")).contains(QLatin1String("IDX_FENT_DATE_NO_DESC(DFACT,NOFACT)")));
    EXPECT_EQ(indexesOfTable(c, QStringLiteral("FDET_TR")),
              QStringLiteral("FDET_TR_IDX1(ID_FACT,NUM) FDET_TR_IDX2(ID_ART)"));
    EXPECT_TRUE(indexesOfTable(c, QStringLiteral("FENT_CS")).contains(QLatin1String("FENT_CS_IDX4(DFACT,ID_FACT)")));
    EXPECT_TRUE(indexesOfTable(c, QStringLiteral("FENT_CS"))
                    .contains(QLatin1String("FENT_CS_IDX5(ID_CLIENT,DFACT,HFACT,ID_FACT)")));
    EXPECT_TRUE(indexesOfTable(c, QStringLiteral("FENT_L"))
                    .contains(QLatin1String("IDX_FENT_L_DATE_NO(DFACT,NOFACT) IDX_FENT_L_DATE_NO_DESC(DFACT,NOFACT)")));
    EXPECT_TRUE(
        indexesOfTable(c, QStringLiteral("FENT_H")).contains(QLatin1String("IDX_FENT_H_DATE_NO_DESC(DFACT,NOFACT)")));
    EXPECT_FALSE(indexesOfTable(c, QStringLiteral("FENT_H")).contains(QLatin1String("IDX_FENT_H_DATE_NO(")));
    EXPECT_EQ(text(c,
                   QStringLiteral("SELECT LIST(TRIM(RDB$INDEX_NAME), ',') FROM (SELECT RDB$INDEX_NAME FROM "
                                  "RDB$INDICES WHERE RDB$INDEX_TYPE = 1 AND RDB$INDEX_NAME STARTING WITH "
                                  "'IDX_FENT_' AND RDB$INDEX_NAME CONTAINING '_DATE_NO' ORDER BY 1)")),
              QStringLiteral("IDX_FENT_DATE_NO_DESC,IDX_FENT_H_DATE_NO_DESC,IDX_FENT_L_DATE_NO_DESC"));
    EXPECT_EQ(scalar(c, QStringLiteral("SELECT COUNT(*) FROM FVCR WHERE ID = 'F000001'")), 2);

    // Apart from the owner's index, the schema is the one a new dossier has.
    exec(c, QStringLiteral("DROP INDEX MY_CODES"));
    exec(c, QStringLiteral("DROP INDEX MY_DATES"));
    exec(c, QStringLiteral("CREATE INDEX IDX_FENT_H_DATE_NO ON FENT_H (DFACT, NOFACT)"));
    exec(c, QStringLiteral("CREATE INDEX CODE_B_IDX1 ON CODE_B (CODE_B)"));
    EXPECT_EQ(schemaDiff(current, snapshot(c, false)), QStringList());

    // Current: the next opening reads the version and nothing else, even with
    // an index missing since (it is not looked for).
    exec(c, QStringLiteral("DROP INDEX IDX_FART_REF"));
    const Snapshot before = snapshot(c);
    const qint64 t0 = nextTransaction(c);
    failures.clear();
    EXPECT_FALSE(UpgradeSchemaWhenOlder(c, &failures));
    const qint64 t1 = nextTransaction(c);
    EXPECT_LE(t1 - t0, 2) << "transactions started by the opening's upgrade";
    EXPECT_EQ(failures, QStringList());
    EXPECT_EQ(diff(before, snapshot(c)), QStringList());

    // An older recorded version upgrades again.
    exec(c, QStringLiteral("UPDATE T_SCHEMA_VERSION SET VERSION_NO = 1"));
    EXPECT_TRUE(UpgradeSchemaWhenOlder(c));
    EXPECT_TRUE(indexesOfTable(c, QStringLiteral("FART")).contains(QLatin1String("IDX_FART_REF(REF)")));
    EXPECT_EQ(DossierSchemaVersion(c), ProgramSchemaVersion());

    // A newer version (a later program's) is neither upgraded nor lowered.
    exec(c, QStringLiteral("UPDATE T_SCHEMA_VERSION SET VERSION_NO = %1").arg(ProgramSchemaVersion() + 5));
    EXPECT_FALSE(UpgradeSchemaWhenOlder(c));
    UpgradeSchema(c);
    EXPECT_EQ(DossierSchemaVersion(c), ProgramSchemaVersion() + 5);
}

// An upgrade that could not do everything (a unique index left out by
// duplicate numbers) records no version, so the next opening tries again and
// records it once the rows are mended.
TEST_F(SchemaUpgradeTest, IncompleteUpgradeRecordsNoVersion) {
    fb::Connection& c = conn();
    exec(c, QStringLiteral("DROP INDEX UNQ_FENT_NOFACT"));
    exec(c, QStringLiteral("INSERT INTO FENT (ID_FACT, NOFACT, ID_CLIENT, MP, AVOIR) VALUES (1, '000004', 1, 0, 1)"));
    exec(c, QStringLiteral("INSERT INTO FENT (ID_FACT, NOFACT, ID_CLIENT, MP, AVOIR) VALUES (2, '000004', 1, 0, 1)"));
    QStringList notes;
    EXPECT_TRUE(UpgradeSchemaWhenOlder(c, nullptr, &notes));
    EXPECT_EQ(notes.filter(QStringLiteral("FENT contient plusieurs documents")).size(), 1);
    EXPECT_EQ(DossierSchemaVersion(c), 0);
    EXPECT_TRUE(UpgradeSchemaWhenOlder(c)); // still older: tried again

    exec(c, QStringLiteral("UPDATE FENT SET NOFACT = '000005' WHERE ID_FACT = 2"));
    notes.clear();
    EXPECT_TRUE(UpgradeSchemaWhenOlder(c, nullptr, &notes));
    EXPECT_EQ(notes, QStringList());
    EXPECT_EQ(DossierSchemaVersion(c), ProgramSchemaVersion());
    EXPECT_FALSE(UpgradeSchemaWhenOlder(c));
}

// The dossier's default depot, in its settings row (made when missing).
void setDefaultDepot(fb::Connection& c, int depot) {
    if (scalar(c, QStringLiteral("SELECT COUNT(*) FROM T_PARAMS")) == 0)
        exec(c,
             QStringLiteral("INSERT INTO T_PARAMS (FMT_NO_FACT, FACT_BY_FACT, ENTETE, NO_BON, NORD_BON, USE_PACK, "
                            "USE_MAJ, USE_BON_CAISSE, PRINT_PACK, PRINT_PU, PRINT_DESIG, PRINT_OLD_SOLDE, "
                            "DISPLAY_QT_ST, MODIF_DESIG, MODIF_TICKET, DEFAULT_MP, DEC_STK, DEC_CRD_MAX, "
                            "SAISIE_RAPIDE) VALUES (0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 2, 0)"));
    exec(c, QStringLiteral("UPDATE T_PARAMS SET ID_DEPOT_DEF = %1").arg(depot));
}

// A dossier of the version before the one set of stock triggers: opening
// stock and till tickets never reached a depot. The upgrade gives it the one
// set and rebuilds its depot figures from the movements, once.
TEST_F(SchemaUpgradeTest, DepotStockIsRebuiltOnceWhenTheOneSetOfStockTriggersArrives) {
    fb::Connection& c = conn();
    UpgradeSchema(c);
    rows::Ticket(c, 1, QDate()); // the till ticket of the lines below
    for (const char* sql : {
             "DELETE FROM FDEPOT",
             "INSERT INTO FDEPOT (ID_DEPOT, LIBELLE) VALUES (1, 'MAGASIN')",
             "INSERT INTO FDEPOT (ID_DEPOT, LIBELLE) VALUES (2, 'ENTREPOT')",
             "UPDATE FDEPOT SET ID_DEPOT = IIF(LIBELLE = 'MAGASIN', 1, 2)",
             "INSERT INTO FART (ID_ART, DESIG) VALUES (1, 'Article')",
             "INSERT INTO FART (ID_ART, DESIG) VALUES (2, 'Autre')",
             "INSERT INTO QTE_IN_DEPOT (ID_DEPOT, ID_ART, QT_ST) VALUES (1, 1, 0)",
             "INSERT INTO QTE_IN_DEPOT (ID_DEPOT, ID_ART, QT_ST) VALUES (2, 2, 99)",
             // the older triggers: opening stock and tickets on the article
             // only, and ticket lines that record no depot
             "DROP TRIGGER FDET_CS_BI0",
             "DROP TRIGGER FDET_CS_AU0",
             "DROP TRIGGER FDET_CS_BD0",
             "CREATE OR ALTER TRIGGER STK_INIT_AI0 FOR T_STK_INIT ACTIVE AFTER INSERT POSITION 0 AS "
             "BEGIN UPDATE FART SET QT_ST = COALESCE(QT_ST, 0) + new.QTE WHERE ID_ART = new.ID_ART; END",
             "CREATE OR ALTER TRIGGER FDET_CS_AI0 FOR FDET_CS ACTIVE AFTER INSERT POSITION 0 AS "
             "BEGIN UPDATE FART SET QT_ST = COALESCE(QT_ST, 0) - new.QTE WHERE ID_ART = new.ID_ART; END",
             "ALTER TABLE FDET_CS DROP ID_DEPOT",
             "INSERT INTO T_STK_INIT (ID_ART, QTE, ID_DEPOT) VALUES (1, 20, 1)",
             "INSERT INTO T_STK_INIT (ID_ART, QTE, ID_DEPOT) VALUES (2, 5, 2)",
             "INSERT INTO FENT_H (ID_FACT, NOFACT, ID_FOUR, MP, AVOIR) VALUES (1, '000001', 1, 0, 1)",
             "INSERT INTO FDET_H (ID_FACT, NUM, ID_ART, QTE, AVOIR, ID_DEPOT) VALUES (1, 1, 1, 10, 1, 1)",
             "INSERT INTO FDET_CS (ID_FACT, NUM, ID_ART, QTE) VALUES (1, 1, 1, 3)",
             "UPDATE T_SCHEMA_VERSION SET VERSION_NO = 12",
         })
        ASSERT_NO_THROW(exec(c, QString::fromLatin1(sql))) << sql;
    // The counter sells from depot 1.
    setDefaultDepot(c, 1);
    c.Commit();
    auto depots = [&] {
        return text(c,
                    QStringLiteral("SELECT LIST(R, ' ') FROM (SELECT ID_DEPOT || ':' || ID_ART || '=' || QT_ST "
                                   "AS R FROM QTE_IN_DEPOT ORDER BY ID_DEPOT, ID_ART)"));
    };
    EXPECT_EQ(depots(), QStringLiteral("1:1=10.0000 2:2=99.0000"));

    QStringList failures;
    EXPECT_TRUE(UpgradeSchemaWhenOlder(c, &failures));
    EXPECT_EQ(faultyStatements(failures), QStringList());
    EXPECT_EQ(DossierSchemaVersion(c), ProgramSchemaVersion());
    // Depot 1: 20 opening + 10 bought - 3 at the till; depot 2: its opening 5.
    EXPECT_EQ(depots(), QStringLiteral("1:1=27.0000 2:2=5.0000"));
    EXPECT_EQ(text(c, QStringLiteral("SELECT QT_ST FROM FART WHERE ID_ART = 1")), QStringLiteral("27"));

    // From now on the triggers keep both, and a later opening rebuilds nothing.
    exec(c, QStringLiteral("INSERT INTO FDET_CS (ID_FACT, NUM, ID_ART, QTE) VALUES (1, 2, 1, 2)"));
    exec(c, QStringLiteral("INSERT INTO T_STK_INIT (ID_ART, QTE, ID_DEPOT) VALUES (2, 1, 2)"));
    exec(c, QStringLiteral("UPDATE QTE_IN_DEPOT SET QT_ST = QT_ST + 100 WHERE ID_DEPOT = 2"));
    c.Commit();
    EXPECT_FALSE(UpgradeSchemaWhenOlder(c, &failures));
    UpgradeSchema(c, &failures);
    EXPECT_EQ(depots(), QStringLiteral("1:1=25.0000 2:2=106.0000"));
}

// A dossier of the version before: depot quantities with two decimals, ticket
// lines that record no depot. The upgrade keeps every stored depot quantity,
// gives the existing ticket lines the depot the counter sells from, and from
// then on the depots move at the article's precision.
TEST_F(SchemaUpgradeTest, DepotStockOfTheVersionBeforeKeepsItsFiguresAtFourDecimals) {
    fb::Connection& c = conn();
    UpgradeSchema(c);
    rows::Ticket(c, 1, QDate()); // the till ticket of the lines below
    for (const char* sql : {
             "DELETE FROM FDEPOT",
             "INSERT INTO FDEPOT (ID_DEPOT, LIBELLE) VALUES (1, 'MAGASIN')",
             "INSERT INTO FDEPOT (ID_DEPOT, LIBELLE) VALUES (2, 'ENTREPOT')",
             "UPDATE FDEPOT SET ID_DEPOT = IIF(LIBELLE = 'MAGASIN', 1, 2)",
             "INSERT INTO FART (ID_ART, DESIG, QT_ST) VALUES (1, 'Article', 85.787)",
             // the earlier shape: no move procedure in use, QT_ST with two decimals
             "CREATE OR ALTER PROCEDURE MOVE_STOCK (ART INTEGER, DEPOT INTEGER, Q NUMERIC(18,4), HOW CHAR(1)) "
             "AS BEGIN EXIT; END",
             "ALTER TABLE QTE_IN_DEPOT ADD QT_OLD DEC_15_2",
             "ALTER TABLE QTE_IN_DEPOT DROP QT_ST",
             "ALTER TABLE QTE_IN_DEPOT ALTER QT_OLD TO QT_ST",
             "DROP TRIGGER FDET_CS_BI0",
             "DROP TRIGGER FDET_CS_AI0",
             "DROP TRIGGER FDET_CS_AU0",
             "DROP TRIGGER FDET_CS_BD0",
             "ALTER TABLE FDET_CS DROP ID_DEPOT",
             "INSERT INTO QTE_IN_DEPOT (ID_DEPOT, ID_ART, QT_ST) VALUES (1, 1, 75.92)",
             "INSERT INTO QTE_IN_DEPOT (ID_DEPOT, ID_ART, QT_ST) VALUES (2, 1, 9.89)",
             "INSERT INTO FDET_CS (ID_FACT, NUM, ID_ART, QTE) VALUES (1, 1, 1, 2)",
             "UPDATE T_SCHEMA_VERSION SET VERSION_NO = 18",
         })
        ASSERT_NO_THROW(exec(c, QString::fromLatin1(sql))) << sql;
    setDefaultDepot(c, 2);
    c.Commit();
    auto depots = [&] {
        return text(c,
                    QStringLiteral("SELECT LIST(R, ' ') FROM (SELECT ID_DEPOT || ':' || QT_ST AS R "
                                   "FROM QTE_IN_DEPOT ORDER BY ID_DEPOT)"));
    };
    ASSERT_EQ(depots(), QStringLiteral("1:75.92 2:9.89"));

    QStringList failures;
    EXPECT_TRUE(UpgradeSchemaWhenOlder(c, &failures));
    EXPECT_EQ(faultyStatements(failures), QStringList());
    EXPECT_EQ(DossierSchemaVersion(c), ProgramSchemaVersion());
    EXPECT_EQ(text(c,
                   QStringLiteral("SELECT RDB$FIELD_SOURCE FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = "
                                  "'QTE_IN_DEPOT' AND RDB$FIELD_NAME = 'QT_ST'"))
                  .trimmed(),
              QStringLiteral("DEC_15_4"));
    EXPECT_EQ(depots(), QStringLiteral("1:75.9200 2:9.8900"));
    EXPECT_EQ(text(c, QStringLiteral("SELECT ID_DEPOT FROM FDET_CS")), QStringLiteral("2"));

    // The stock triggers move the depots by the procedure, to the fourth decimal.
    exec(c, QStringLiteral("INSERT INTO FDET_CS (ID_FACT, NUM, ID_ART, QTE) VALUES (1, 2, 1, 0.125)"));
    exec(c, QStringLiteral("DELETE FROM FDET_CS WHERE NUM = 1"));
    EXPECT_EQ(depots(), QStringLiteral("1:75.9200 2:11.7650"));
    c.Commit();
    EXPECT_FALSE(UpgradeSchemaWhenOlder(c, &failures));
}

// The version before: the road invoice's copy without the lines' own rates and
// prices as sold, the sales by family and customer and the sale lines of an
// article with quantities at two decimals and without the lines' amounts. The upgrade gives both their
// columns and keeps the rows the connection holds.
TEST_F(SchemaUpgradeTest, WorkTablesOfTheVersionBeforeGainTheirColumns) {
    fb::Connection& c = conn();
    UpgradeSchema(c);
    for (const char* sql : {
             "ALTER TABLE FDET_XT DROP TVA_FACT",
             "ALTER TABLE FDET_XT DROP PU_TTC",
             "DROP TABLE W_VENTE_ART",
             "CREATE GLOBAL TEMPORARY TABLE W_VENTE_ART (ID_CLIENT \"INTEGER\", NOM CHAR_60, ID_ART \"INTEGER\", "
             "DESIG CHAR_60, QTE DEC_15_2, P_UNIT DEC_15_2) ON COMMIT PRESERVE ROWS",
             "DROP TABLE W_VENTE_ART_DET",
             "CREATE GLOBAL TEMPORARY TABLE W_VENTE_ART_DET (ID_FACT CHAR_10, DFACT DATE_1, NOM CHAR_60, "
             "QTE DEC_15_2, PU DEC_15_2) ON COMMIT PRESERVE ROWS",
             "UPDATE T_SCHEMA_VERSION SET VERSION_NO = 19",
         })
        ASSERT_NO_THROW(exec(c, QString::fromLatin1(sql))) << sql;
    exec(c,
         QStringLiteral("INSERT INTO W_VENTE_ART (ID_CLIENT, NOM, ID_ART, DESIG, QTE, P_UNIT) "
                        "VALUES (1, 'ALPHA', 2, 'EAU', 12.34, 5.60)"));
    c.Commit();

    QStringList failures;
    EXPECT_TRUE(UpgradeSchemaWhenOlder(c, &failures));
    EXPECT_EQ(faultyStatements(failures), QStringList());
    EXPECT_EQ(DossierSchemaVersion(c), ProgramSchemaVersion());
    auto domains = [&](const char* table) {
        return text(c,
                    QStringLiteral("SELECT LIST(TRIM(RDB$FIELD_NAME) || ' ' || TRIM(RDB$FIELD_SOURCE), '; ') "
                                   "FROM (SELECT RDB$FIELD_NAME, RDB$FIELD_SOURCE FROM RDB$RELATION_FIELDS "
                                   "WHERE RDB$RELATION_NAME = '%1' ORDER BY RDB$FIELD_POSITION)")
                        .arg(QLatin1String(table)));
    };
    EXPECT_TRUE(domains("FDET_XT").endsWith(QStringLiteral("TVA_FACT DEC_15_2; PU_TTC DEC_15_2")))
        << domains("FDET_XT").toStdString();
    EXPECT_EQ(domains("W_VENTE_ART"),
              QStringLiteral("ID_CLIENT INTEGER; NOM CHAR_60; ID_ART INTEGER; DESIG CHAR_60; "
                             "QTE DEC_15_4; P_UNIT DEC_15_2; MONTANT DEC_15_2"));
    EXPECT_EQ(text(c, QStringLiteral("SELECT NOM || '|' || QTE || '|' || P_UNIT FROM W_VENTE_ART")),
              QStringLiteral("ALPHA|12.3400|5.60"));
    // Four decimals now hold.
    exec(c, QStringLiteral("UPDATE W_VENTE_ART SET QTE = 1.235"));
    EXPECT_EQ(text(c, QStringLiteral("SELECT QTE FROM W_VENTE_ART")), QStringLiteral("1.235"));
    // The sale lines of an article likewise, with each line's discount and amount.
    EXPECT_EQ(domains("W_VENTE_ART_DET"),
              QStringLiteral("ID_FACT CHAR_10; DFACT DATE_1; NOM CHAR_60; QTE DEC_15_4; PU DEC_15_2; "
                             "REMISE DEC_15_2; MONTANT DEC_15_2"));
    exec(c, QStringLiteral("INSERT INTO W_VENTE_ART_DET (ID_FACT, QTE) VALUES ('000001', 12.345)"));
    EXPECT_EQ(text(c, QStringLiteral("SELECT QTE FROM W_VENTE_ART_DET")), QStringLiteral("12.345"));
    c.Commit();
    EXPECT_FALSE(UpgradeSchemaWhenOlder(c, &failures));
}

// A dossier of the version before: each transfer trigger read its header's
// depots itself. The upgrade gives them the one procedure that moves a
// transfer line; inserted, changed (quantity, article, header) and deleted,
// a line moves its quantity out of its header's source depot into its
// destination, and a line without its header moves nothing.
TEST_F(SchemaUpgradeTest, TransferLinesOfTheVersionBeforeMoveThroughOneProcedure) {
    fb::Connection& c = conn();
    UpgradeSchema(c);
    for (const char* sql : {
             "DELETE FROM FDEPOT",
             "INSERT INTO FDEPOT (ID_DEPOT, LIBELLE) VALUES (1, 'MAGASIN')",
             "INSERT INTO FDEPOT (ID_DEPOT, LIBELLE) VALUES (2, 'ENTREPOT')",
             "INSERT INTO FDEPOT (ID_DEPOT, LIBELLE) VALUES (3, 'ANNEXE')",
             "UPDATE FDEPOT SET ID_DEPOT = IIF(LIBELLE = 'MAGASIN', 1, IIF(LIBELLE = 'ENTREPOT', 2, 3))",
             "INSERT INTO FART (ID_ART, DESIG) VALUES (1, 'Article')",
             "INSERT INTO FART (ID_ART, DESIG) VALUES (2, 'Autre')",
             "INSERT INTO QTE_IN_DEPOT (ID_DEPOT, ID_ART, QT_ST) VALUES (1, 1, 50)",
             "INSERT INTO QTE_IN_DEPOT (ID_DEPOT, ID_ART, QT_ST) VALUES (1, 2, 40)",
             "INSERT INTO FENT_TR (ID_FACT, NOFACT, ID_DEPOT_SRC, ID_DEPOT_DST) VALUES (1, '0001', 1, 2)",
             "INSERT INTO FENT_TR (ID_FACT, NOFACT, ID_DEPOT_SRC, ID_DEPOT_DST) VALUES (2, '0002', 1, 3)",
             // the version before's shape, its lookups left out: triggers that
             // move nothing, and no procedure of the transfers
             "CREATE OR ALTER TRIGGER FDET_TR_AI0 FOR FDET_TR ACTIVE AFTER INSERT POSITION 0 AS BEGIN END",
             "CREATE OR ALTER TRIGGER FDET_TR_AU0 FOR FDET_TR ACTIVE AFTER UPDATE POSITION 0 AS BEGIN END",
             "CREATE OR ALTER TRIGGER FDET_TR_BD0 FOR FDET_TR ACTIVE BEFORE DELETE POSITION 0 AS BEGIN END",
             "UPDATE T_SCHEMA_VERSION SET VERSION_NO = 19",
         })
        ASSERT_NO_THROW(exec(c, QString::fromLatin1(sql))) << sql;
    if (scalar(c,
               QStringLiteral("SELECT COUNT(*) FROM RDB$PROCEDURES WHERE RDB$PROCEDURE_NAME = "
                              "'MOVE_TRANSFER_LINE'")) > 0)
        exec(c, QStringLiteral("DROP PROCEDURE MOVE_TRANSFER_LINE"));
    c.Commit();

    QStringList failures;
    EXPECT_TRUE(UpgradeSchemaWhenOlder(c, &failures));
    EXPECT_EQ(faultyStatements(failures), QStringList());
    EXPECT_EQ(DossierSchemaVersion(c), ProgramSchemaVersion());
    for (const char* trigger : {"FDET_TR_AI0", "FDET_TR_AU0", "FDET_TR_BD0"}) {
        const QString source =
            text(c,
                 QStringLiteral("SELECT RDB$TRIGGER_SOURCE FROM RDB$TRIGGERS WHERE RDB$TRIGGER_NAME = '%1'")
                     .arg(QLatin1String(trigger)));
        EXPECT_TRUE(source.contains(QLatin1String("MOVE_TRANSFER_LINE"))) << trigger;
        EXPECT_FALSE(source.contains(QLatin1String("FENT_TR"))) << trigger;
    }

    auto depots = [&] {
        return text(c,
                    QStringLiteral("SELECT LIST(R, ' ') FROM (SELECT ID_DEPOT || ':' || ID_ART || '=' || "
                                   "CAST(QT_ST AS NUMERIC(18,3)) AS R FROM QTE_IN_DEPOT "
                                   "WHERE QT_ST <> 0 ORDER BY ID_DEPOT, ID_ART)"));
    };
    struct Step {
        const char* sql;
        const char* depots;
    };
    const Step steps[] = {
        {"INSERT INTO FDET_TR (ID_FACT, NUM, ID_ART, QTE) VALUES (1, 1, 1, 12.5)", "1:1=37.500 1:2=40.000 2:1=12.500"},
        {"UPDATE FDET_TR SET QTE = 10.125 WHERE NUM = 1", "1:1=39.875 1:2=40.000 2:1=10.125"},
        {"UPDATE FDET_TR SET ID_ART = 2 WHERE NUM = 1", "1:1=50.000 1:2=29.875 2:2=10.125"},
        {"UPDATE FDET_TR SET ID_FACT = 2, QTE = 4 WHERE NUM = 1", "1:1=50.000 1:2=36.000 3:2=4.000"},
        {"DELETE FROM FDET_TR WHERE NUM = 1", "1:1=50.000 1:2=40.000"},
        {"INSERT INTO FDET_TR (ID_FACT, NUM, ID_ART, QTE) VALUES (9, 2, 1, 7)", "1:1=50.000 1:2=40.000"},
    };
    for (const Step& s : steps) {
        ASSERT_NO_THROW(exec(c, QString::fromLatin1(s.sql))) << s.sql;
        EXPECT_EQ(depots(), QString::fromLatin1(s.depots)) << s.sql;
    }
    c.Commit();
    EXPECT_FALSE(UpgradeSchemaWhenOlder(c, &failures));
}

// The version before: the lines of delivery notes, orders, pro-formas and
// financial notes held their quantities at two decimals, so 12.345 typed in a
// dossier at three decimals was kept as 12.35. The upgrade widens them and
// keeps the lines already there.
TEST_F(SchemaUpgradeTest, DocumentLinesOfTheVersionBeforeKeepEveryDecimalTyped) {
    fb::Connection& c = conn();
    UpgradeSchema(c);
    const QStringList tables{"FDET_L", "FDET_P", "FDET_C_CLT", "FDET_C", "FDET_AF"};
    for (const QString& t : tables)
        ASSERT_NO_THROW(exec(c, QStringLiteral("ALTER TABLE %1 ALTER QTE TYPE DEC_15_2").arg(t))) << t.toStdString();
    exec(c, QStringLiteral("UPDATE T_SCHEMA_VERSION SET VERSION_NO = 24"));
    exec(c, QStringLiteral("INSERT INTO FDET_L (ID_FACT, NUM, ID_ART, QTE) VALUES (1, 1, 1, 7.5)"));
    exec(c, QStringLiteral("INSERT INTO FDET_L (ID_FACT, NUM, ID_ART, QTE) VALUES (1, 2, 1, 12.345)"));
    c.Commit();
    ASSERT_EQ(text(c, QStringLiteral("SELECT QTE FROM FDET_L WHERE NUM = 2")), QStringLiteral("12.35"));

    QStringList failures;
    EXPECT_TRUE(UpgradeSchemaWhenOlder(c, &failures));
    EXPECT_EQ(faultyStatements(failures), QStringList());
    EXPECT_EQ(DossierSchemaVersion(c), ProgramSchemaVersion());
    for (const QString& t : tables)
        EXPECT_EQ(text(c,
                       QStringLiteral("SELECT RDB$FIELD_SOURCE FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = "
                                      "'%1' AND RDB$FIELD_NAME = 'QTE'")
                           .arg(t))
                      .trimmed(),
                  QStringLiteral("DEC_15_4"))
            << t.toStdString();
    exec(c, QStringLiteral("INSERT INTO FDET_L (ID_FACT, NUM, ID_ART, QTE) VALUES (1, 9, 1, 12.345)"));
    EXPECT_EQ(text(c, QStringLiteral("SELECT QTE FROM FDET_L WHERE NUM = 9")), QStringLiteral("12.345"));
    EXPECT_EQ(text(c, QStringLiteral("SELECT LIST(QTE, ' ') FROM (SELECT QTE FROM FDET_L WHERE NUM < 9 ORDER BY NUM)")),
              QStringLiteral("7.5000 12.3500"));
    c.Commit();
    EXPECT_FALSE(UpgradeSchemaWhenOlder(c, &failures));
}

namespace {

// Every column of the dossier's own tables as it is declared: its domain (or
// "builtin" for one the engine names), type, length, scale, sub-type,
// character set and whether it refuses nulls. Defaults and positions are left
// out: a column added to rows already there takes its place at the end, and
// some take a default for those rows.
QMap<QString, QString> declaredColumns(fb::Connection& c) {
    QMap<QString, QString> out;
    fb::Query q(c,
                QStringLiteral("SELECT TRIM(RF.RDB$RELATION_NAME), TRIM(RF.RDB$FIELD_NAME), "
                               "TRIM(RF.RDB$FIELD_SOURCE), F.RDB$FIELD_TYPE, F.RDB$FIELD_LENGTH, F.RDB$FIELD_SCALE, "
                               "F.RDB$FIELD_SUB_TYPE, F.RDB$CHARACTER_SET_ID, COALESCE(RF.RDB$NULL_FLAG, 0) "
                               "FROM RDB$RELATION_FIELDS RF JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = "
                               "RF.RDB$FIELD_SOURCE JOIN RDB$RELATIONS R ON R.RDB$RELATION_NAME = "
                               "RF.RDB$RELATION_NAME WHERE COALESCE(R.RDB$SYSTEM_FLAG, 0) = 0"));
    for (q.Open(); !q.Eof(); q.Next()) {
        QString source = q.FieldByIndex(2).AsString();
        if (source.startsWith(QLatin1String("RDB$"))) source = QStringLiteral("builtin");
        QStringList d{source};
        for (int i = 3; i <= 8; ++i) d << q.FieldByIndex(i).AsString();
        out[q.FieldByIndex(0).AsString() + QLatin1Char('.') + q.FieldByIndex(1).AsString()] = d.join(QLatin1Char('|'));
    }
    q.Close();
    if (c.InTransaction()) c.Commit();
    return out;
}

// A dossier of an earlier version, as the tests make one from a new dossier:
// the columns that version lacked dropped (with what reads them), its version
// recorded (0: none, the dossiers before the versions were recorded).
struct OlderDossier {
    int version;
    std::vector<const char*> statements;
};

const OlderDossier kOlderDossiers[] = {
    {0,
     {// the orders, loyalty, gondolas and bonuses of the first versions
      "ALTER TABLE FFR DROP CODE_CLT", "ALTER TABLE FENT_C DROP MATRICULE", "ALTER TABLE FENT DROP DELAI_PMT",
      "ALTER TABLE FCL DROP ACTIVITE", "ALTER TABLE FCL DROP FID_NB_PASSAGE",
      "ALTER TABLE T_PARAMS DROP ENABLE_REM_TARVO", "ALTER TABLE FENT_H DROP MT_VERSE",
      "ALTER TABLE FENT_CS DROP MT_REM", "ALTER TABLE FART DROP NOT_FIDEL", "ALTER TABLE FCL DROP CODE_B",
      // serials, depots, pictures
      "ALTER TABLE FART DROP COLOR_TEXT", "ALTER TABLE T_PARAMS DROP DATE_OPENED", "ALTER TABLE FENT_P DROP VAL_OFFRE",
      "ALTER TABLE FENT DROP PRINT_B_CHRG", "ALTER TABLE FART DROP IMAGE_NAME", "ALTER TABLE FART DROP ART_IMAGE",
      // cheques, users, settings, loans, prices
      "ALTER TABLE FVCR DROP TIREUR", "ALTER TABLE T_PARAMS DROP PRINT_TVA", "ALTER TABLE T_PRET DROP TIME_P",
      "ALTER TABLE T_PARAMS DROP SUFF_NOFACT", "ALTER TABLE T_PARAMS DROP HIDE_RS",
      "ALTER TABLE T_PARAMS DROP DEC_CRD_MAX", "ALTER TABLE T_PARAMS DROP QTE_POS",
      "ALTER TABLE T_USERS DROP IS_BLOQUED", "ALTER TABLE FART DROP POIDS", "ALTER TABLE FENT DROP DATE_ECH",
      "ALTER TABLE FART DROP VISIBLE",
      // the password hashes, the company's name, the vouchers' attachment
      "ALTER TABLE T_USERS DROP PW_HASH", "ALTER TABLE FDOS DROP NOM", "ALTER TABLE CONSIGNE DROP ATTACHMENT_ID",
      // and every column of the later versions below
      "ALTER TABLE FENT DROP PRIX_TTC", "ALTER TABLE FDET_XT DROP TVA_FACT", "ALTER TABLE FDET_XT DROP PU_TTC",
      "DROP TRIGGER FENT_P_BI_TYPE_REM", "ALTER TABLE FENT_P DROP TYPE_REM", "ALTER TABLE T_PARAMS DROP SUPERVISOR_PW",
      "ALTER TABLE W_VENTE_ART DROP MONTANT", "ALTER TABLE W_VENTE_ART_DET DROP MONTANT",
      "ALTER TABLE W_VENTE_ART_DET DROP REMISE", "DROP TRIGGER FENT_CS_BU_CPT_MODIF",
      "ALTER TABLE FENT_CS DROP CPT_MODIF"}},
    // before the counter's sales were told by their header
    {11, {"ALTER TABLE FENT DROP PRIX_TTC"}},
    // before the road invoice's copy kept its lines' rates and prices
    {19, {"ALTER TABLE FDET_XT DROP TVA_FACT", "ALTER TABLE FDET_XT DROP PU_TTC"}},
    // before the pro-formas kept their discount type
    {22, {"DROP TRIGGER FENT_P_BI_TYPE_REM", "ALTER TABLE FENT_P DROP TYPE_REM"}},
    // before the supervisor's password was kept with the dossier
    {23, {"ALTER TABLE T_PARAMS DROP SUPERVISOR_PW"}},
    // before the sales by family and the sale lines of an article kept their
    // amounts, at four decimals
    {24,
     {"ALTER TABLE W_VENTE_ART DROP MONTANT", "ALTER TABLE W_VENTE_ART ALTER QTE TYPE DEC_15_2",
      "ALTER TABLE W_VENTE_ART_DET DROP MONTANT", "ALTER TABLE W_VENTE_ART_DET DROP REMISE",
      "ALTER TABLE FDET_L ALTER QTE TYPE DEC_15_2"}},
    // before the headers' change stamps
    {25, {"DROP TRIGGER FENT_CS_BU_CPT_MODIF", "ALTER TABLE FENT_CS DROP CPT_MODIF"}},
};

} // namespace

// Each older dossier the tests make, once upgraded, declares every column as
// a new dossier does: the upgrade adds a table's columns from the creation
// script, and a step that forgets one leaves it missing here.
TEST_F(SchemaUpgradeTest, OlderDossiersOfEachVersionGainTheNewDossiersColumns) {
    const QMap<QString, QString> fresh = declaredColumns(conn());
    ASSERT_GT(fresh.size(), 1000);
    for (const OlderDossier& older : kOlderDossiers) {
        SCOPED_TRACE(older.version);
        DossierDb db(DossierStage::Created);
        fb::Connection& c = db.conn();
        UpgradeSchema(c);
        for (const char* sql : older.statements) ASSERT_NO_THROW(exec(c, QLatin1String(sql))) << sql;
        if (older.version > 0)
            exec(c, QStringLiteral("UPDATE T_SCHEMA_VERSION SET VERSION_NO = %1").arg(older.version));
        else
            exec(c, QStringLiteral("DELETE FROM T_SCHEMA_VERSION"));
        c.Commit();
        const QMap<QString, QString> before = declaredColumns(c);
        for (const char* sql : older.statements) {
            const QString s = QLatin1String(sql);
            if (!s.contains(QLatin1String(" DROP "))) continue;
            const QStringList words = s.split(QLatin1Char(' '));
            if (words.value(0) == QLatin1String("ALTER")) {
                ASSERT_FALSE(before.contains(words.value(2) + QLatin1Char('.') + words.value(4))) << sql;
            }
        }
        ASSERT_EQ(DossierSchemaVersion(c), older.version);

        QStringList failures;
        EXPECT_TRUE(UpgradeSchemaWhenOlder(c, &failures));
        EXPECT_EQ(faultyStatements(failures), QStringList());
        EXPECT_EQ(DossierSchemaVersion(c), ProgramSchemaVersion());
        QStringList differences;
        const QMap<QString, QString> after = declaredColumns(c);
        for (auto it = fresh.cbegin(); it != fresh.cend(); ++it)
            if (after.value(it.key(), QStringLiteral("<missing>")) != it.value())
                differences << it.key() + QStringLiteral(": ") + after.value(it.key(), QStringLiteral("<missing>")) +
                        QStringLiteral(" (new dossier: ") + it.value() + QLatin1Char(')');
        for (auto it = after.cbegin(); it != after.cend(); ++it)
            if (!fresh.contains(it.key())) differences << it.key() + QStringLiteral(": not in a new dossier");
        EXPECT_EQ(differences, QStringList());
    }
}
