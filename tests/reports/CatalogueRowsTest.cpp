// The report catalogue's rows in the dossiers: a new one gets the declared
// rows with their ids, the upgrade adds the declared rows whose number is
// missing and mends the rows earlier versions wrote, never a row a user edited.
#include <gtest/gtest.h>
#include <QStringList>

#include "core/CatalogueRows.h"
#include "core/USchemaUpgrade.h"
#include "fb/Connection.h"
#include "support/DossierDb.h"
#include "support/SqlHelpers.h"

namespace {

using sqltest::exec;
using sqltest::scalar;
using sqltest::text;

// The upgrade's tests start from a database as it is just after its creation.
class CatalogueRowsTest : public DossierDbTest {
protected:
    CatalogueRowsTest() : DossierDbTest(DossierStage::Created) {}
};

QString row(fb::Connection& c, int id) {
    return text(c,
                QStringLiteral("SELECT GROUPE_ID || '|' || CODE || '|' || TRIM(TITRE) || '|' || TRIM(RAPPORT) || "
                               "'|' || NO_RAPPORT || '|' || NO_PAGE || '|' || PAPER || '|' || PERIODE || '|' || "
                               "NUMDEB || '|' || NUMFIN || '|' || VISIBLE FROM RAPPORT WHERE ID_RAPPORT = %1")
                    .arg(id));
}

} // namespace

TEST_F(CatalogueRowsTest, NewDatabaseHoldsTheCatalogueInTheOrderOfItsIds) {
    fb::Connection& c = conn();
    EXPECT_EQ(scalar(c, QStringLiteral("SELECT COUNT(*) FROM RAPPORT")), 70);
    EXPECT_EQ(scalar(c, QStringLiteral("SELECT GEN_ID(GEN_ID_TABLE, 0) FROM RDB$DATABASE")), 70);
    EXPECT_EQ(scalar(c, QStringLiteral("SELECT COUNT(*) FROM RAPPORT WHERE ID_RAPPORT BETWEEN 1 AND 70")), 70);
    struct {
        int id;
        const char* row;
    } rows[] = {
        {1, "7|900|Etat des bénéfices par famille|RPT_BEN_FAM|47|4|1|1|0|0|1"},
        {18, "1|110|Journal des Ventes|RPT_ECATV|1|4|1|1|1|1|1"},
        {19, "1|140|Etat des ventes par articles|RPT_LIST_HV|20|6|1|1|0|0|-1"},
        {37, "5|810|Recap. des chiffres d'affaires Fournisseur|RPT_CA_FOUR|22|4|1|1|0|0|1"},
        {59, "2|240|Contribution Client/Chiffre d'affaire|RPT_CTRB_CLIENT|57|2|1|1|0|0|1"},
        {69, "3|110|Sorties de stocks évaluées|RPT_S_STK_EV|61|1|1|1|0|0|1"},
        {70, "1|132|Etat Ventes par Famille et par clients - détaillé|RPT_VT_FAM_CLT_D|68|4|1|1|0|0|1"},
    };
    for (const auto& r : rows) EXPECT_EQ(row(c, r.id), QString::fromUtf8(r.row)) << r.id;

    // Seeding again writes nothing.
    SeedDossierRows(c);
    EXPECT_EQ(scalar(c, QStringLiteral("SELECT COUNT(*) FROM RAPPORT")), 70);
}

TEST_F(CatalogueRowsTest, FirstOpeningAddsReport69AndRetitles61) {
    fb::Connection& c = conn();
    UpgradeSchema(c);
    EXPECT_EQ(scalar(c, QStringLiteral("SELECT COUNT(*) FROM RAPPORT")), 71);
    // NO_RAPPORT 1 to 69 except 49, with 20, 30 and 31 twice.
    EXPECT_EQ(scalar(c, QStringLiteral("SELECT COUNT(DISTINCT NO_RAPPORT) FROM RAPPORT")), 68);
    EXPECT_EQ(scalar(c, QStringLiteral("SELECT COUNT(*) FROM RAPPORT WHERE NO_RAPPORT = 49")), 0);
    for (int no : {20, 30, 31})
        EXPECT_EQ(scalar(c, QStringLiteral("SELECT COUNT(*) FROM RAPPORT WHERE NO_RAPPORT = %1").arg(no)), 2) << no;
    EXPECT_EQ(text(c,
                   QStringLiteral("SELECT ID_RAPPORT || '|' || CODE || '|' || TITRE || '|' || RAPPORT "
                                  "FROM RAPPORT WHERE NO_RAPPORT = 69")),
              QStringLiteral("71|133|Etat des ventes par client/article au CUMP|RPT_VENTE_CLT_ART"));
    EXPECT_EQ(text(c, QStringLiteral("SELECT TITRE FROM RAPPORT WHERE NO_RAPPORT = 61")),
              QStringLiteral("Régularisations des stocks évaluées"));
}

// An older dossier that lacks rows 62 and 65 gets them; its row 46 takes the
// customers' title that row 62's arrival frees.
TEST_F(CatalogueRowsTest, OlderDatabaseGetsTheRowsItLacks) {
    fb::Connection& c = conn();
    UpgradeSchema(c);
    exec(c, QStringLiteral("DELETE FROM RAPPORT WHERE NO_RAPPORT IN (62, 65)"));
    exec(c, QStringLiteral("UPDATE RAPPORT SET TITRE = 'Situation globales des emballages' WHERE NO_RAPPORT = 46"));
    UpgradeSchema(c);
    for (int no : {62, 65})
        EXPECT_EQ(scalar(c, QStringLiteral("SELECT COUNT(*) FROM RAPPORT WHERE NO_RAPPORT = %1").arg(no)), 1);
    EXPECT_EQ(text(c, QStringLiteral("SELECT TITRE FROM RAPPORT WHERE NO_RAPPORT = 62")),
              QStringLiteral("Situation globales des emballages fours."));
    EXPECT_EQ(text(c, QStringLiteral("SELECT TITRE FROM RAPPORT WHERE NO_RAPPORT = 46")),
              QStringLiteral("Situation globales des emballages clients"));
    EXPECT_EQ(
        text(c, QStringLiteral("SELECT CODE || '|' || NO_PAGE || '|' || PAPER FROM RAPPORT WHERE NO_RAPPORT = 65")),
        QStringLiteral("925|4|1"));
}

// A report declared after the last release: its row is written by the
// upgrade when its number is missing, as a declaration gives it.
namespace {
bool g_laterReport = false;
std::vector<CatalogueRowData> laterReport() {
    if (!g_laterReport) return {};
    CatalogueRowData d;
    d.number = 70;
    d.code = QStringLiteral("RPT_CA_VRS");
    d.title = QStringLiteral("Chiffre d'affaires et versements");
    d.group = 2;
    d.order = 245;
    d.page = 4;
    d.paper = 1;
    d.period = 1;
    d.upgrade = true;
    return {d};
}
} // namespace

// A report declared after the last release reaches the dossiers without a
// step of its own; a row a user edited since stays as it is.
TEST_F(CatalogueRowsTest, TheUpgradeAddsEveryDeclaredRowWhoseNumberIsMissing) {
    fb::Connection& c = conn();
    UpgradeSchema(c);
    RegisterCatalogueRows(laterReport);
    g_laterReport = true;
    UpgradeSchema(c);
    g_laterReport = false;
    EXPECT_EQ(text(c,
                   QStringLiteral("SELECT GROUPE_ID || '|' || CODE || '|' || TRIM(TITRE) || '|' || TRIM(RAPPORT) || "
                                  "'|' || NO_PAGE || '|' || PAPER || '|' || PERIODE || '|' || VISIBLE FROM RAPPORT "
                                  "WHERE NO_RAPPORT = 70")),
              QStringLiteral("2|245|Chiffre d'affaires et versements|RPT_CA_VRS|4|1|1|1"));
    exec(c, QStringLiteral("UPDATE RAPPORT SET TITRE = 'Mon titre', NO_PAGE = 2 WHERE NO_RAPPORT = 70"));
    g_laterReport = true;
    UpgradeSchema(c);
    g_laterReport = false;
    EXPECT_EQ(text(c, QStringLiteral("SELECT LIST(TRIM(TITRE) || '|' || NO_PAGE) FROM RAPPORT WHERE NO_RAPPORT = 70")),
              QStringLiteral("Mon titre|2"));

    // a row only a new dossier gets is not brought back
    exec(c, QStringLiteral("DELETE FROM RAPPORT WHERE NO_RAPPORT = 47"));
    UpgradeSchema(c);
    EXPECT_EQ(scalar(c, QStringLiteral("SELECT COUNT(*) FROM RAPPORT WHERE NO_RAPPORT = 47")), 0);
}

TEST_F(CatalogueRowsTest, CatalogueRowsAreAddedOnlyWhenMissing) {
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
    EXPECT_EQ(text(c,
                   QStringLiteral("SELECT LIST(NO_RAPPORT || ':' || CODE, ',') FROM (SELECT NO_RAPPORT, CODE "
                                  "FROM RAPPORT WHERE NO_RAPPORT BETWEEN 54 AND 57 ORDER BY NO_RAPPORT)")),
              QStringLiteral("54:100,55:149,56:915,57:240"));
    EXPECT_EQ(text(c, QStringLiteral("SELECT TITRE FROM RAPPORT WHERE NO_RAPPORT = 57")),
              QStringLiteral("Contribution Client/Chiffre d affaire"));

    // Report 53 is found by its group, code and title.
    exec(c, QStringLiteral("UPDATE RAPPORT SET NO_RAPPORT = 99 WHERE NO_RAPPORT = 53"));
    UpgradeSchema(c);
    EXPECT_EQ(scalar(c, QStringLiteral("SELECT COUNT(*) FROM RAPPORT WHERE NO_RAPPORT = 53")), 1);
}

// A dossier that an earlier upgrade gave the customer contribution on the
// payments page gets it back on the customer page, whose code its check reads;
// a row a user moved elsewhere stays where it is.
TEST_F(CatalogueRowsTest, TheCustomerContributionMovesBackToTheCustomerPage) {
    fb::Connection& c = conn();
    UpgradeSchema(c);
    exec(c, QStringLiteral("UPDATE RAPPORT SET NO_PAGE = 8 WHERE NO_RAPPORT = 57"));
    UpgradeSchema(c);
    EXPECT_EQ(text(c, QStringLiteral("SELECT LIST(DISTINCT NO_PAGE) FROM RAPPORT WHERE NO_RAPPORT = 57")),
              QStringLiteral("2"));
    exec(c, QStringLiteral("UPDATE RAPPORT SET NO_PAGE = 3 WHERE NO_RAPPORT = 57"));
    UpgradeSchema(c);
    EXPECT_EQ(text(c, QStringLiteral("SELECT LIST(DISTINCT NO_PAGE) FROM RAPPORT WHERE NO_RAPPORT = 57")),
              QStringLiteral("3"));
}
