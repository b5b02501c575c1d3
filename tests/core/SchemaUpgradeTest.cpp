// Seeded rows of a new dossier database and the schema upgrade run at every
// opening: idempotent on a current database, completing an older one.
#include <gtest/gtest.h>
#include <QMap>
#include <QRegularExpression>
#include <QSet>

#include "core/USchemaUpgrade.h"
#include "fb/Connection.h"
#include "fb/Error.h"
#include "fb/Query.h"
#include "support/DossierDb.h"

namespace {

qint64 scalar(fb::Connection& c, const QString& sql) {
    fb::Query q(c, sql);
    q.Open();
    return q.Eof() ? -1 : q.FieldByIndex(0).AsInteger();
}

QString text(fb::Connection& c, const QString& sql) {
    fb::Query q(c, sql);
    q.Open();
    return q.Eof() ? QStringLiteral("<none>") : q.FieldByIndex(0).AsString();
}

void exec(fb::Connection& c, const QString& sql) {
    c.ExecuteImmediate(sql);
    c.Commit();
}

// Everything the upgrade could change, as "kind:name" -> description.
using Snapshot = QMap<QString, QString>;

Snapshot snapshot(fb::Connection& c, bool withPositions = true) {
    Snapshot s;
    QStringList tables;
    {
        fb::Query q(c, QStringLiteral("SELECT TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS "
                                      "WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 ORDER BY 1"));
        for (q.Open(); !q.Eof(); q.Next()) tables << q.FieldByIndex(0).AsString();
    }
    for (const QString& t : tables) {
        s[QStringLiteral("rows:") + t] = QString::number(scalar(c, QStringLiteral("SELECT COUNT(*) FROM ") + t));
        s[QStringLiteral("formats:") + t] = QString::number(scalar(
            c, QStringLiteral("SELECT COUNT(*) FROM RDB$FORMATS F JOIN RDB$RELATIONS R ON R.RDB$RELATION_ID = "
                              "F.RDB$RELATION_ID WHERE R.RDB$RELATION_NAME = '%1'").arg(t)));
    }
    {
        fb::Query q(c, QStringLiteral(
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
        fb::Query q(c, QStringLiteral(
            "SELECT TRIM(I.RDB$INDEX_NAME), TRIM(I.RDB$RELATION_NAME), COALESCE(I.RDB$UNIQUE_FLAG, 0), "
            "COALESCE(I.RDB$INDEX_INACTIVE, 0), TRIM(S.RDB$FIELD_NAME) FROM RDB$INDICES I "
            "JOIN RDB$INDEX_SEGMENTS S ON S.RDB$INDEX_NAME = I.RDB$INDEX_NAME "
            "WHERE COALESCE(I.RDB$SYSTEM_FLAG, 0) = 0 ORDER BY I.RDB$INDEX_NAME, S.RDB$FIELD_POSITION"));
        for (q.Open(); !q.Eof(); q.Next()) {
            QString& d = s[QStringLiteral("index:") + q.FieldByIndex(0).AsString()];
            if (d.isEmpty())
                d = QStringLiteral("%1|%2|%3|").arg(q.FieldByIndex(1).AsString(), q.FieldByIndex(2).AsString(),
                                                    q.FieldByIndex(3).AsString());
            d += q.FieldByIndex(4).AsString() + QLatin1Char(',');
        }
    }
    {
        fb::Query q(c, QStringLiteral("SELECT TRIM(RDB$CONSTRAINT_NAME), TRIM(RDB$CONSTRAINT_TYPE), "
                                      "TRIM(RDB$RELATION_NAME), TRIM(RDB$INDEX_NAME) FROM RDB$RELATION_CONSTRAINTS "
                                      "WHERE RDB$CONSTRAINT_TYPE <> 'NOT NULL'"));
        for (q.Open(); !q.Eof(); q.Next())
            s[QStringLiteral("constraint:") + q.FieldByIndex(0).AsString()] =
                QStringLiteral("%1|%2|%3").arg(q.FieldByIndex(1).AsString(), q.FieldByIndex(2).AsString(),
                                               q.FieldByIndex(3).AsString());
    }
    {
        fb::Query q(c, QStringLiteral(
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
        fb::Query q(c, QStringLiteral("SELECT TRIM(RDB$PROCEDURE_NAME), RDB$PROCEDURE_SOURCE FROM RDB$PROCEDURES "
                                      "WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0"));
        for (q.Open(); !q.Eof(); q.Next())
            s[QStringLiteral("procedure:") + q.FieldByIndex(0).AsString()] =
                QString::fromUtf8(q.FieldByIndex(1).AsBlob()).simplified();
    }
    QStringList generators;
    {
        fb::Query q(c, QStringLiteral("SELECT TRIM(RDB$GENERATOR_NAME) FROM RDB$GENERATORS "
                                      "WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0"));
        for (q.Open(); !q.Eof(); q.Next()) generators << q.FieldByIndex(0).AsString();
    }
    for (const QString& g : generators)
        s[QStringLiteral("generator:") + g] =
            QString::number(scalar(c, QStringLiteral("SELECT GEN_ID(%1, 0) FROM RDB$DATABASE").arg(g)));
    {
        fb::Query q(c, QStringLiteral("SELECT NO_RAPPORT, ID_RAPPORT, GROUPE_ID, CODE, TITRE, RAPPORT, NO_PAGE, "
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
            out << QStringLiteral("%1: %2  ->  %3").arg(k, a.value(k, QStringLiteral("<missing>")),
                                                        b.value(k, QStringLiteral("<missing>")));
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

// The upgrade's tests start from a database as it is just after its creation.
class SchemaUpgradeTest : public DossierDbTest {
protected:
    SchemaUpgradeTest() : DossierDbTest(DossierStage::Created) {}
};

} // namespace

TEST_F(SchemaUpgradeTest, NewDatabaseHoldsTheCatalogueAndTheWilayas) {
    fb::Connection& c = conn();
    EXPECT_EQ(scalar(c, QStringLiteral("SELECT COUNT(*) FROM RAPPORT")), 70);
    EXPECT_EQ(scalar(c, QStringLiteral("SELECT COUNT(*) FROM FWIL")), 48);
    EXPECT_EQ(scalar(c, QStringLiteral("SELECT GEN_ID(GEN_ID_FWIL, 0) FROM RDB$DATABASE")), 48);
    EXPECT_EQ(scalar(c, QStringLiteral("SELECT GEN_ID(GEN_ID_TABLE, 0) FROM RDB$DATABASE")), 70);

    // The ids follow the order of the rows.
    EXPECT_EQ(scalar(c, QStringLiteral("SELECT COUNT(*) FROM RAPPORT WHERE ID_RAPPORT BETWEEN 1 AND 70")), 70);
    struct { int id; const char* row; } rows[] = {
        {1, "7|900|Etat des bénéfices par famille|RPT_BEN_FAM|47|4|1|1|0|0|1"},
        {18, "1|110|Journal des Ventes|RPT_ECATV|1|4|1|1|1|1|1"},
        {19, "1|140|Etat des ventes par articles|RPT_LIST_HV|20|6|1|1|0|0|-1"},
        {37, "5|810|Recap. des chiffres d'affaires Fournisseur|RPT_CA_FOUR|22|4|1|1|0|0|1"},
        {59, "2|240|Contribution Client/Chiffre d'affaire|RPT_CTRB_CLIENT|57|2|1|1|0|0|1"},
        {69, "3|110|Sorties de stocks évaluées|RPT_S_STK_EV|61|1|1|1|0|0|1"},
        {70, "1|132|Etat Ventes par Famille et par clients - détaillé|RPT_VT_FAM_CLT_D|68|4|1|1|0|0|1"},
    };
    for (const auto& r : rows) {
        fb::Query q(c, QStringLiteral("SELECT GROUPE_ID, CODE, TITRE, RAPPORT, NO_RAPPORT, NO_PAGE, PAPER, PERIODE, "
                                      "NUMDEB, NUMFIN, VISIBLE FROM RAPPORT WHERE ID_RAPPORT = :ID"));
        q.ParamByName(QStringLiteral("ID")).AsInteger(r.id);
        q.Open();
        ASSERT_FALSE(q.Eof()) << r.id;
        QStringList d;
        for (int i = 0; i < 11; ++i) d << q.FieldByIndex(i).AsString();
        EXPECT_EQ(d.join(QLatin1Char('|')), QString::fromUtf8(r.row)) << r.id;
    }

    struct { int id; const char* code; const char* name; } wilayas[] = {
        {1, "01", "ADRAR"}, {4, "04", "OUM EL BOUAGHI"}, {6, "06", "BEJAIA"}, {15, "15", "TIZI-OUZOU"},
        {16, "16", "ALGER"}, {22, "22", "SIDI BEL ABBES"}, {28, "28", "MSILA"}, {31, "31", "O R A N"},
        {34, "34", "BORDJ BOU ARRERIDJ"}, {43, "43", "M I L A"}, {44, "44", "AIN DEFLA"}, {45, "45", "NAAMA"},
        {46, "46", "AIN TEMOUCHENT"}, {47, "47", "GHARDAIA"}, {48, "48", "RELIZANE"},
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
            EXPECT_EQ(q.FieldByIndex(1).AsString(), QStringLiteral("%1").arg(q.FieldByIndex(0).AsInteger(), 2, 10,
                                                                             QLatin1Char('0')));
            EXPECT_TRUE(name.match(q.FieldByIndex(2).AsString()).hasMatch()) << q.FieldByIndex(2).AsString().toStdString();
        }
    }

    // Seeding again writes nothing; the next wilaya takes id 49.
    SeedDossierRows(c);
    EXPECT_EQ(scalar(c, QStringLiteral("SELECT COUNT(*) FROM RAPPORT")), 70);
    EXPECT_EQ(scalar(c, QStringLiteral("SELECT COUNT(*) FROM FWIL")), 48);
    EXPECT_EQ(scalar(c, QStringLiteral("SELECT GEN_ID(GEN_ID_FWIL, 1) FROM RDB$DATABASE")), 49);

    // An emptied wilaya table is filled again at the next opening.
    exec(c, QStringLiteral("DELETE FROM FWIL"));
    EXPECT_TRUE(SeedWilayas(c));
    EXPECT_EQ(scalar(c, QStringLiteral("SELECT COUNT(*) FROM FWIL")), 48);
    EXPECT_EQ(scalar(c, QStringLiteral("SELECT GEN_ID(GEN_ID_FWIL, 0) FROM RDB$DATABASE")), 48);
}

TEST_F(SchemaUpgradeTest, FirstOpeningAddsReport69AndRetitles61) {
    fb::Connection& c = conn();
    QStringList failures;
    UpgradeSchema(c, &failures);
    EXPECT_EQ(faultyStatements(failures), QStringList());

    EXPECT_EQ(scalar(c, QStringLiteral("SELECT COUNT(*) FROM RAPPORT")), 71);
    // NO_RAPPORT 1 to 69 except 49, with 20, 30 and 31 twice.
    EXPECT_EQ(scalar(c, QStringLiteral("SELECT COUNT(DISTINCT NO_RAPPORT) FROM RAPPORT")), 68);
    EXPECT_EQ(scalar(c, QStringLiteral("SELECT COUNT(*) FROM RAPPORT WHERE NO_RAPPORT = 49")), 0);
    for (int no : {20, 30, 31})
        EXPECT_EQ(scalar(c, QStringLiteral("SELECT COUNT(*) FROM RAPPORT WHERE NO_RAPPORT = %1").arg(no)), 2) << no;
    EXPECT_EQ(text(c, QStringLiteral("SELECT ID_RAPPORT || '|' || CODE || '|' || TITRE || '|' || RAPPORT "
                                     "FROM RAPPORT WHERE NO_RAPPORT = 69")),
              QStringLiteral("71|133|Etat des ventes par client/article au CUMP|RPT_VENTE_CLT_ART"));
    EXPECT_EQ(text(c, QStringLiteral("SELECT TITRE FROM RAPPORT WHERE NO_RAPPORT = 61")),
              QStringLiteral("Régularisations des stocks évaluées"));
    // The transfer tables existed: the depot script did not run, the opening
    // stock still moves the article only.
    EXPECT_EQ(text(c, QStringLiteral("SELECT RDB$TRIGGER_SOURCE FROM RDB$TRIGGERS WHERE RDB$TRIGGER_NAME = "
                                     "'STK_INIT_AI0'")).contains(QLatin1String("QTE_IN_DEPOT")),
              false);
}

TEST_F(SchemaUpgradeTest, RunningTwiceOnACurrentDatabaseChangesNothing) {
    fb::Connection& c = conn();
    UpgradeSchema(c);  // the first opening
    exec(c, QStringLiteral("INSERT INTO T_PARAMS (FMT_NO_FACT, FACT_BY_FACT, ENTETE, NO_BON, NORD_BON, USE_PACK, "
                           "USE_MAJ, USE_BON_CAISSE, PRINT_PACK, PRINT_PU, PRINT_DESIG, PRINT_OLD_SOLDE, "
                           "DISPLAY_QT_ST, MODIF_DESIG, MODIF_TICKET, DEFAULT_MP, DEC_STK, DEC_CRD_MAX, "
                           "SAISIE_RAPIDE, PRINT_TVA, PRINT_REM, DEF_TVA) "
                           "VALUES (0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 2, 2, 0, 0, 0, 19)"));
    exec(c, QStringLiteral("INSERT INTO FCL (ID_CLIENT, NOM, FID_NB_PASSAGE, FID_NB_POINT, NB_POINT) "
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
    exec(c, QStringLiteral("INSERT INTO T_PARAMS (FMT_NO_FACT, FACT_BY_FACT, ENTETE, NO_BON, NORD_BON, USE_PACK, "
                           "USE_MAJ, USE_BON_CAISSE, PRINT_PACK, PRINT_PU, PRINT_DESIG, PRINT_OLD_SOLDE, "
                           "DISPLAY_QT_ST, MODIF_DESIG, MODIF_TICKET, DEFAULT_MP, DEC_STK, DEC_CRD_MAX, "
                           "SAISIE_RAPIDE) VALUES (0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 2, 0)"));
    exec(c, QStringLiteral("INSERT INTO FENT_EMB_FR (ID_FACT, ID_FOUR, ANNEE, MONTANT) VALUES (7, 1, 2024, 0)"));
    exec(c, QStringLiteral("INSERT INTO FENT_EMB_CL (ID_FACT, ID_CLIENT, MONTANT) VALUES (12, 1, 0)"));
    exec(c, QStringLiteral("INSERT INTO FENT_C (ID_FACT, NOFACT, ID_FOUR, ID_CHAUF) VALUES (1, '00001', 1, 3)"));
    exec(c, QStringLiteral("INSERT INTO FCL (ID_CLIENT, NOM) VALUES (1, 'Client')"));
    exec(c, QStringLiteral("INSERT INTO FART (ID_ART, DESIG, QT_ST) VALUES (1, 'Article', 10)"));
    exec(c, QStringLiteral("INSERT INTO FENT_CS (ID_FACT, ID_CLIENT) VALUES (1, '1')"));
    exec(c, QStringLiteral("INSERT INTO FDET_CS (ID_FACT, NUM, ID_ART, QTE) VALUES (1, 1, 1, 2.5)"));

    // An earlier schema: columns, tables, catalogue rows and the depot stock missing.
    for (const char* sql : {
             "ALTER TABLE T_PARAMS DROP PRINT_TVA", "ALTER TABLE T_PARAMS DROP PRINT_REM",
             "ALTER TABLE T_PARAMS DROP ID_DEPOT_DEF", "ALTER TABLE FENT_EMB_FR DROP NOFACT",
             "ALTER TABLE FENT_EMB_CL DROP NOFACT", "ALTER TABLE FENT_C DROP ID_CHAUF",
             "ALTER TABLE FCL DROP FID_NB_PASSAGE", "ALTER TABLE FCL DROP CODE_B", "ALTER TABLE FART DROP POIDS",
             "ALTER TABLE FENT DROP TYPE_REM", "ALTER TABLE FVCR DROP TIREUR",
             "DROP TABLE T_PROMO", "DROP SEQUENCE GEN_ID_PROMO", "DROP TABLE T_CA_CLIENT", "DROP TABLE T_NO_SERIE",
             "DROP TRIGGER T_RACCOURCIS_AIUD0", "DROP TRIGGER T_RACCOURCIS_BIUD0", "DROP TABLE T_RACCOURCIS",
             "DROP SEQUENCE GEN_ID_RACCOURCIS", "DROP INDEX IDX_DESIG",
             "DELETE FROM RAPPORT WHERE NO_RAPPORT IN (62, 65)",
             "ALTER TABLE FDET_CS ALTER QTE TYPE DEC_15_2", "ALTER TABLE CONSIGNE ALTER QT_R TYPE INTEGER",
             "DROP TRIGGER FDET_AI0", "DROP TRIGGER FDET_AU0", "DROP TRIGGER FDET_BD0", "DROP TRIGGER FDET_H_AI0",
             "DROP TRIGGER FDET_H_AU0", "DROP TRIGGER FDET_H_BD0", "DROP TRIGGER MVT_STK_AI0",
             "DROP TRIGGER MVT_STK_AU0", "DROP TRIGGER MVT_STK_BD0", "DROP TRIGGER FDET_TR_AI0",
             "DROP TRIGGER FDET_TR_AU0", "DROP TRIGGER FDET_TR_BD0", "DROP TABLE FDET_TR", "DROP TABLE FENT_TR",
             "DROP TABLE QTE_IN_DEPOT", "DROP SEQUENCE GEN_ID_FENT_SF"})
        ASSERT_NO_THROW(exec(c, QString::fromLatin1(sql))) << sql;
    EXPECT_EQ(text(c, QStringLiteral("SELECT RDB$FIELD_SOURCE FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = "
                                     "'FDET_CS' AND RDB$FIELD_NAME = 'QTE'")).trimmed(),
              QStringLiteral("DEC_15_2"));

    QStringList failures;
    UpgradeSchema(c, &failures);
    EXPECT_EQ(faultyStatements(failures), QStringList());

    // The schema is the current one again, except the opening-stock triggers,
    // which now also move the depot, and the ids the two re-added catalogue
    // rows drew.
    Snapshot now = snapshot(c, false);
    QStringList expected;
    QStringList differences;
    for (const QString& d : diff(current, now)) {
        if (d.startsWith(QLatin1String("trigger:STK_INIT_")) || d.startsWith(QLatin1String("rows:")) ||
            d.startsWith(QLatin1String("formats:")) || d.startsWith(QLatin1String("generator:GEN_ID_TABLE:")) ||
            d.startsWith(QLatin1String("rapport:62/")) || d.startsWith(QLatin1String("rapport:65/")))
            continue;
        differences << d;
    }
    EXPECT_EQ(differences, QStringList());
    for (int no : {62, 65})
        EXPECT_EQ(scalar(c, QStringLiteral("SELECT COUNT(*) FROM RAPPORT WHERE NO_RAPPORT = %1").arg(no)), 1);
    EXPECT_EQ(text(c, QStringLiteral("SELECT TITRE FROM RAPPORT WHERE NO_RAPPORT = 62")),
              QStringLiteral("Situation globales des emballages fours."));

    // Initial values of the re-added columns; values already there are kept.
    EXPECT_EQ(text(c, QStringLiteral("SELECT PRINT_TVA || '|' || PRINT_REM || '|' || ID_DEPOT_DEF || '|' || "
                                     "DEFAULT_MP FROM T_PARAMS")),
              QStringLiteral("1|1|-1|1"));
    EXPECT_EQ(text(c, QStringLiteral("SELECT NOFACT FROM FENT_EMB_FR")), QStringLiteral("00007"));
    EXPECT_EQ(text(c, QStringLiteral("SELECT NOFACT FROM FENT_EMB_CL")), QStringLiteral("12"));
    EXPECT_EQ(scalar(c, QStringLiteral("SELECT ID_CHAUF FROM FENT_C")), -1);
    EXPECT_EQ(text(c, QStringLiteral("SELECT FID_NB_PASSAGE || '|' || FID_NB_POINT || '|' || CODE_B || '|' || "
                                     "NB_POINT FROM FCL")),
              QStringLiteral("0|0||0.00"));
    EXPECT_EQ(text(c, QStringLiteral("SELECT POIDS FROM FART")), QStringLiteral("0"));
    EXPECT_EQ(text(c, QStringLiteral("SELECT QTE FROM FDET_CS")), QStringLiteral("2.5"));

    // A second opening keeps what the user changed since.
    exec(c, QStringLiteral("UPDATE T_PARAMS SET PRINT_TVA = 0"));
    UpgradeSchema(c);
    EXPECT_EQ(scalar(c, QStringLiteral("SELECT PRINT_TVA FROM T_PARAMS")), 0);

    // The re-created triggers work: till lines move the article, stock moves and
    // (depot version) opening stock move the depot, transfers move both depots.
    exec(c, QStringLiteral("INSERT INTO FDET_CS (ID_FACT, NUM, ID_ART, QTE) VALUES (1, 2, 1, 1.2345)"));
    EXPECT_EQ(text(c, QStringLiteral("SELECT QT_ST FROM FART WHERE ID_ART = 1")), QStringLiteral("6.2655"));
    exec(c, QStringLiteral("INSERT INTO QTE_IN_DEPOT (ID_DEPOT, ID_ART, QT_ST) VALUES (1, 1, 0)"));
    exec(c, QStringLiteral("INSERT INTO QTE_IN_DEPOT (ID_DEPOT, ID_ART, QT_ST) VALUES (2, 1, 0)"));
    exec(c, QStringLiteral("INSERT INTO MVT_STK (ID_MVT, ID_ART, SENS, QTE, ID_DEPOT) VALUES (1, 1, 1, 4, 1)"));
    exec(c, QStringLiteral("INSERT INTO T_STK_INIT (ID_ART, QTE, ID_DEPOT) VALUES (1, 6, 1)"));
    exec(c, QStringLiteral("INSERT INTO FENT_TR (ID_FACT, ID_DEPOT_SRC, ID_DEPOT_DST) VALUES (1, 1, 2)"));
    exec(c, QStringLiteral("INSERT INTO FDET_TR (ID_FACT, NUM, ID_ART, QTE) VALUES (1, 1, 1, 3)"));
    EXPECT_EQ(text(c, QStringLiteral("SELECT LIST(QT_ST, '/') FROM (SELECT QT_ST FROM QTE_IN_DEPOT "
                                     "ORDER BY ID_DEPOT)")),
              QStringLiteral("7.00/3.00"));
    EXPECT_EQ(text(c, QStringLiteral("SELECT QT_ST FROM FART WHERE ID_ART = 1")), QStringLiteral("16.2655"));
}

TEST_F(SchemaUpgradeTest, CatalogueRowsAreAddedOnlyWhenMissing) {
    fb::Connection& c = conn();
    UpgradeSchema(c);
    // A row whose number exists is left as it is; rows 54 to 57 come back only
    // when none of them is there.
    exec(c, QStringLiteral("UPDATE RAPPORT SET TITRE = 'Mon titre' WHERE NO_RAPPORT = 60"));
    exec(c, QStringLiteral("DELETE FROM RAPPORT WHERE NO_RAPPORT IN (54, 55, 56)"));
    UpgradeSchema(c);
    EXPECT_EQ(text(c, QStringLiteral("SELECT TITRE FROM RAPPORT WHERE NO_RAPPORT = 60")), QStringLiteral("Mon titre"));
    EXPECT_EQ(scalar(c, QStringLiteral("SELECT COUNT(*) FROM RAPPORT WHERE NO_RAPPORT BETWEEN 54 AND 57")), 1);

    exec(c, QStringLiteral("DELETE FROM RAPPORT WHERE NO_RAPPORT = 57"));
    UpgradeSchema(c);
    EXPECT_EQ(text(c, QStringLiteral("SELECT LIST(NO_RAPPORT || ':' || CODE, ',') FROM (SELECT NO_RAPPORT, CODE "
                                     "FROM RAPPORT WHERE NO_RAPPORT BETWEEN 54 AND 57 ORDER BY NO_RAPPORT)")),
              QStringLiteral("54:100,55:149,56:915,57:240"));
    EXPECT_EQ(text(c, QStringLiteral("SELECT TITRE FROM RAPPORT WHERE NO_RAPPORT = 57")),
              QStringLiteral("Contribution Client/Chiffre d affaire"));

    // Report 53 is found by its group, code and title.
    exec(c, QStringLiteral("UPDATE RAPPORT SET NO_RAPPORT = 99 WHERE NO_RAPPORT = 53"));
    UpgradeSchema(c);
    EXPECT_EQ(scalar(c, QStringLiteral("SELECT COUNT(*) FROM RAPPORT WHERE NO_RAPPORT = 53")), 1);
}

TEST_F(SchemaUpgradeTest, WithoutConnectionTheUpgradeStopsAtTheFirstCatalogueTest) {
    fb::Connection c;  // never opened
    EXPECT_THROW(UpgradeSchema(c), fb::Error);
}
