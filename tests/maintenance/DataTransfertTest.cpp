// The master-data copy into another dossier: the destination found by the
// dossier rule and written through its own connection, a key collision that
// writes nothing, a failure that leaves the destination as it was with its
// triggers active, the shared connection kept on the open dossier.
#include <QCheckBox>
#include <QPushButton>
#include "MaintenanceFixture.h"
#include "core/UDossierList.h"
#include "maintenance/UDataTransfert.h"

using namespace mtest;

namespace {

// Copies master data from the open dossier D01 into a second dossier, D02, which the fixture
// builds as a database file of its own under the data path. Each test ticks tables in the window,
// lets scripted dialogs choose the destination and answer the confirmation, then clicks the
// transfer button. Results are read through dest, a connection separate from the one the window
// uses, so only committed rows show. Digests of the destination taken before and after prove that
// a refusal or a failure changed nothing.
class DataTransfertTest : public MaintenanceTest {
protected:
    void SetUp() override {
        MaintenanceTest::SetUp();
        // An ASSERT that fails in the base SetUp returns only from that function, so it has to be
        // checked here before the database is used.
        if (HasFatalFailure()) return;
        // Ends in a slash; with code D02 and year 2024 the dossier rule gives
        // data/D02/D02_NARDEX_2024.FDB, the very file created below.
        WC().DataPath = root.path() + QStringLiteral("/data/");
        WC().CompanyName = QStringLiteral("PREMIER");
        exec(QStringLiteral("INSERT INTO FFAM (ID_FAM, LIBELLE) VALUES (1, 'BOISSONS')"));
        // A purchase price that can be recognised in the destination after the copy.
        exec(QStringLiteral("UPDATE FART SET P_HA = 20 WHERE ID_ART = 3"));
        destFile = root.path() + QStringLiteral("/data/D02/D02_NARDEX_2024.FDB");
        ASSERT_TRUE(QDir().mkpath(QFileInfo(destFile).absolutePath()));
        ASSERT_TRUE(QFile::copy(TemplateDossierPath(), destFile));
        // QFile::copy carries the source's permissions over, so a read-only template would give a
        // database that cannot be written.
        QFile::setPermissions(destFile, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        dest.Open(destFile, WC().DbUser, WC().DbPassword);
        // The destination is in use: an article with stock of its own.
        dest.ExecuteImmediate(QStringLiteral("INSERT INTO FART (ID_ART, DESIG, QT_ST) VALUES (50, 'SUR PLACE', 12)"));
        dest.Commit();
    }
    void TearDown() override {
        // SetUp may have stopped before opening it. It is closed before the base class takes down
        // the rest of the fixture.
        if (dest.IsOpen()) dest.Close();
        MaintenanceTest::TearDown();
    }
    // Builds the step that plays the user choosing a dossier: it fills in the code and name, then
    // accepts. Any other dialog is rejected, so the transfer goes no further.
    static ModalScript::Step pick(const QString& code) {
        return [code](QDialog* d) {
            auto* p = qobject_cast<TfrmSelectDossier*>(d);
            if (!p) return int(QDialog::Rejected);
            p->DossierCode = code;
            p->DossierName = QStringLiteral("SECOND");
            return int(QDialog::Accepted);
        };
    }
    // Returns each row as its fields joined by a bar, for example 3|0|20.
    QStringList destRows(const QString& sql) {
        QStringList rows;
        fb::Query q(dest, sql);
        for (q.Open(); !q.Eof(); q.Next()) {
            QStringList vals;
            for (int i = 0; i < q.FieldCount(); ++i) vals << q.FieldByIndex(i).AsString();
            rows << vals.join(QLatin1Char('|'));
        }
        q.Close();
        // Ends the read transaction, so that the next call starts a new one and sees what the
        // window's connection has committed meanwhile.
        dest.Commit();
        return rows;
    }

    QString destFile;
    fb::Connection dest;
};

TEST_F(DataTransfertTest, RefusalsComeBeforeAnythingIsWritten) {
    TfrmDataTransfert frm;
    // The button follows the ticks: off with none, on with one, off again once it is removed.
    EXPECT_FALSE(frm.btnTransfert->isEnabled());
    frm.chkClient->click();
    EXPECT_TRUE(frm.btnTransfert->isEnabled());
    frm.chkClient->click();
    EXPECT_FALSE(frm.btnTransfert->isEnabled());
    // Articles are ticked before customers, yet FCL comes first in the list: the order is the
    // window's own, not that of the clicks.
    frm.chkArt->click();
    frm.chkClient->click();
    EXPECT_EQ(frm.CheckedTables(), (QStringList{"FCL", "FART"}));

    const auto before = tableDigests(dest);
    struct Case {
        ModalScript::Step picker;
        std::deque<int> answers;
        // Expected messages in order. An empty string stands for the confirmation, whose text is
        // checked by its parts below.
        QStringList texts;
    } cases[] = {
        {[](QDialog*) { return int(QDialog::Rejected); }, {}, {QStringLiteral("Opération abandonnée !")}},
        {pick(QStringLiteral("D01")),
         {},
         {QStringLiteral("Impossible de transférer des données d'un dossier vers lui-même !")}},
        {pick(QStringLiteral("D03")),
         {mrYes},
         {QString(),
          QStringLiteral("Il faut d'abord initialiser l'exercice : ") + root.path() +
              QStringLiteral("/data/D03/D03_NARDEX_2024.FDB")}},
        {pick(QStringLiteral("D02")), {mrNo}, {QString()}},
    };
    for (const Case& c : cases) {
        // New scripts for each case, so no answer or message is carried over; the window itself is
        // reused and keeps its ticks.
        MsgBoxScript box(c.answers);
        ModalScript modal({c.picker});
        frm.btnTransfertClick();
        // A confirmation that names both dossiers is blanked to match the empty entry. If either
        // name is missing the text stays, and the comparison fails while showing it. For D03 two
        // messages are expected, because the missing database is reported only after the user has
        // said yes.
        QStringList texts = box.texts();
        // The confirmation names both dossiers.
        for (int i = 0; i < texts.size(); ++i)
            if (c.texts.value(i).isEmpty() && texts[i].contains(QStringLiteral("Dossier cible  : SECOND ?")) &&
                texts[i].contains(QStringLiteral("Dossier source : PREMIER")))
                texts[i].clear();
        EXPECT_EQ(texts, c.texts);
    }
    EXPECT_SAME_TABLES(before, tableDigests(dest));
}

TEST_F(DataTransfertTest, CopiesThroughItsOwnConnectionAndKeepsTheOpenDossier) {
    // Kept to show that neither the shared connection nor the global database name moves to D02
    // during the copy.
    const QString open = dm->NARDEX.Database();
    TfrmDataTransfert frm;
    for (QCheckBox* b : {frm.chkClient, frm.chkArt, frm.chkFam, frm.chkFour}) b->click();
    MsgBoxScript box({mrYes});
    ModalScript modal({pick(QStringLiteral("D02"))});
    frm.btnTransfertClick();
    EXPECT_EQ(box.texts().last(), "Transfert terminé.");
    EXPECT_EQ(dm->NARDEX.Database(), open);
    EXPECT_EQ(WC().DatabaseName, open);
    EXPECT_TRUE(dm->NARDEX.IsOpen());

    // The accented name also shows that the text came through the second connection unharmed.
    EXPECT_EQ(destRows(QStringLiteral("SELECT ID_CLIENT, NOM FROM FCL ORDER BY 1")),
              QStringList{QStringLiteral("5|ÉPICERIE DU CENTRE")});
    EXPECT_EQ(destRows(QStringLiteral("SELECT ID_FOUR FROM FFR")), QStringList{"3"});
    // Copied articles start without stock; the destination's own keep theirs.
    EXPECT_EQ(destRows(QStringLiteral("SELECT ID_ART, QT_ST, P_HA FROM FART ORDER BY 1")),
              (QStringList{"3|0|20", "50|12|0"}));
    EXPECT_EQ(destRows(QStringLiteral("SELECT LIBELLE FROM FFAM")), QStringList{"BOISSONS"});
    // Firebird marks an active trigger with 0 or null, hence the COALESCE; FFAM_BI must be active
    // once the copy is over.
    EXPECT_EQ(destRows(QStringLiteral("SELECT COALESCE(RDB$TRIGGER_INACTIVE, 0) FROM RDB$TRIGGERS "
                                      "WHERE RDB$TRIGGER_NAME = 'FFAM_BI'")),
              QStringList{"0"});
    // A step of 0 reads the generator without moving it. It must have reached at least 5, the
    // number of the copied customer, or a later new customer could be given a number already
    // taken.
    EXPECT_GE(destRows(QStringLiteral("SELECT GEN_ID(GEN_ID_CLIENT, 0) FROM RDB$DATABASE")).value(0).toInt(), 5);
}

TEST_F(DataTransfertTest, ArticlesCopiedWithoutTheirFamiliesStillArriveUnderThem) {
    // The family is found by its label, so the test does not depend on the number it was stored
    // under.
    exec(
        QStringLiteral("UPDATE FART SET ID_FAM = (SELECT ID_FAM FROM FFAM WHERE LIBELLE = 'BOISSONS') "
                       "WHERE ID_ART = 3"));
    // The inner join gives no row when the article's family is missing from the dossier, so an
    // article left without one fails the check.
    const QString family = QStringLiteral(
        "SELECT TRIM(F.LIBELLE) FROM FART A JOIN FFAM F ON F.ID_FAM = A.ID_FAM "
        "WHERE A.ID_ART = 3");
    TfrmDataTransfert frm;
    // Only articles are ticked; the family has to come along without being asked for.
    frm.chkArt->click();
    MsgBoxScript box({mrYes});
    ModalScript modal({pick(QStringLiteral("D02"))});
    frm.btnTransfertClick();
    EXPECT_EQ(box.texts().last(), "Transfert terminé.");
    // The article names in its new dossier the family it had here.
    EXPECT_EQ(destRows(family), QStringList{"BOISSONS"});
}

TEST_F(DataTransfertTest, ACollisionOrAFailureWritesNothingAndLeavesTheTriggersActive) {
    // A customer of the same number: refused with the table and the count.
    dest.ExecuteImmediate(QStringLiteral("INSERT INTO FCL (ID_CLIENT, NOM) VALUES (5, 'DÉJÀ LÀ')"));
    dest.Commit();
    // Taken after the colliding customer is in place, so it is part of the state that must
    // survive.
    const auto before = tableDigests(dest);
    {
        TfrmDataTransfert frm;
        // Families do not collide by themselves. Ticking them too shows that one table's collision
        // stops the whole transfer, not just that table.
        frm.chkFam->click();
        frm.chkClient->click();
        MsgBoxScript box({mrYes});
        ModalScript modal({pick(QStringLiteral("D02"))});
        frm.btnTransfertClick();
        // The confirmation, then the refusal, which names the table and its one colliding row.
        ASSERT_EQ(box.calls.size(), 2u);
        EXPECT_TRUE(box.calls[1].text.contains(QStringLiteral("FCL : 1"))) << box.calls[1].text.toStdString();
        EXPECT_SAME_TABLES(before, tableDigests(dest));
    }
    // A failure in the middle of the copy (the articles refused there).
    dest.ExecuteImmediate(QStringLiteral("CREATE EXCEPTION E_TRANSFER_TEST 'refusé'"));
    // Raises an error on every insert into FART, so the copy breaks after it has been confirmed
    // and started.
    dest.ExecuteImmediate(
        QStringLiteral("CREATE TRIGGER T_FAIL FOR FART BEFORE INSERT AS BEGIN EXCEPTION E_TRANSFER_TEST; END"));
    // Firebird applies DDL at commit, so the trigger is not in force for the window's connection
    // before this.
    dest.Commit();
    // A new reference digest for the second half of the test, taken with the failing trigger in
    // place.
    const auto armed = tableDigests(dest);
    TfrmDataTransfert frm;
    // With families ticked as well, any of them left behind by the broken copy would show in the
    // digest.
    frm.chkFam->click();
    frm.chkArt->click();
    MsgBoxScript box({mrYes});
    ModalScript modal({pick(QStringLiteral("D02"))});
    frm.btnTransfertClick();
    ASSERT_EQ(box.calls.size(), 2u);
    EXPECT_EQ(box.calls[1].type, mtError);
    // What failed and what was kept, in French; the engine's text goes to the log.
    EXPECT_EQ(box.calls[1].text,
              QStringLiteral("Le transfert vers le dossier D02 a échoué : sa base de données a "
                             "refusé une des fiches copiées.\rRien n'a été transféré : le dossier "
                             "de destination est resté tel qu'il était."));
    EXPECT_SAME_TABLES(armed, tableDigests(dest));
    // The failure path has to leave FFAM_BI active too, or families added later in that dossier
    // would go without it.
    EXPECT_EQ(destRows(QStringLiteral("SELECT COALESCE(RDB$TRIGGER_INACTIVE, 0) FROM RDB$TRIGGERS "
                                      "WHERE RDB$TRIGGER_NAME = 'FFAM_BI'")),
              QStringList{"0"});
    EXPECT_TRUE(dm->NARDEX.IsOpen());
}

} // namespace
