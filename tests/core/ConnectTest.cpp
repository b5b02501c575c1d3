// The connection dialog and the dossier switch, on real embedded databases in a
// program folder of the test's own.
#include <QComboBox>
#include <utility>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include "ConnectTestEnv.h"
#include "core/UDossierList.h"
#include "core/USession.h"
#include "platform/IniFile.h"

using namespace admtest;

namespace {

// The tester's whole message for a database that exists and opens. A missing one gets another
// text, saying that it will be created.
const QString kTestOk = QStringLiteral("Nardex peut se connecter à cette base de données.");

// Builds the question asked before a database is created. Without seeded, a line warns that the
// year before is missing: for 2025 it names 2024 and says the new base will be empty. With seeded,
// a neighbouring year supplies the content and that line is absent.
QString creationQuestion(const QString& code, int year, const QString& db, bool seeded = false) {
    // The year fills %1 first. The code and path then go in with a single two-argument call, which
    // fills %2 and %3 in one pass, so a percent sign in the code cannot be taken for the path's
    // marker.
    QString text = QStringLiteral(
                       "La base de données de l'exercice %1 du dossier %2 n'existe pas.\r"
                       "Voulez-vous la créer ?\rBase de données : %3")
                       .arg(year)
                       .arg(code, db);
    if (!seeded)
        text += QStringLiteral(
                    "\rL'exercice %1 n'existe pas : la nouvelle base sera vide, sans utilisateurs ni "
                    "droits.")
                    .arg(year - 1);
    return text;
}

// Only the start of the failure message. The rest depends on the error met, so the tests compare
// with startsWith.
QString failure(const QString& db) {
    return QStringLiteral("Impossible de se connecter à la base de données :\rBase de données : ") + db;
}

// Selects an entry by its text. findText gives -1 when the text is absent, and the assertion then
// leaves only this helper: the calling step goes on with the old choice and the test is marked as
// failed.
void choose(QComboBox* box, const QString& text) {
    const int i = box->findText(text);
    ASSERT_GE(i, 0) << text.toStdString();
    box->setCurrentIndex(i);
}

// Picks the dossier with that code in the dossier picker.
ModalScript::Step pickDossier(const QString& code) {
    // The code is captured by value because the step runs later, once the picker is on screen. Any
    // other dialog is rejected, so that a wrong window fails the test without being used as a
    // picker.
    return [code](QDialog* d) {
        auto* f = qobject_cast<TfrmSelectDossier*>(d);
        EXPECT_TRUE(f);
        if (!f) return int(QDialog::Rejected);
        f->SelectCode(code);
        // The result is read after the click, so the step hands back what the picker itself
        // decided.
        clickButton(f, QStringLiteral("btnOk"));
        return f->result();
    };
}

} // namespace

// Adds nothing to the fixture and only groups the tests of the connection dialog. The program
// folder, the current year, the first database and the session counters come from
// ProgramFolderTest.
class ConnectDialog : public ProgramFolderTest {};

// Puts a server choice in the settings file of an embedded installation, then checks that the
// dialog overrides the choice but keeps the address.
TEST_F(ConnectDialog, OpensOnTheCurrentDatabaseEmbeddedInstallationStaysLocal) {
    {
        // The block ends this object before the dialog is built, so the settings are written by
        // the time the dialog shows them.
        IniFile ini(ProgramIniFile());
        ini.WriteInteger(QStringLiteral("PARAM"), QStringLiteral("SERVER"), 1);
        ini.WriteString(QStringLiteral("PARAM"), QStringLiteral("IP_ADR"), QStringLiteral("192.168.0.17"));
    }
    TfrmConnect f;
    EXPECT_EQ(f.cmbDossier->count(), 99);
    // The years offered: 2000 to next year.
    EXPECT_EQ(f.cmbExer->count(), year + 1 - 2000 + 1);
    // First and last entries pin both ends of the list: in 2025 it runs from 2000 to 2026, which
    // makes 27 years.
    EXPECT_EQ(f.cmbExer->itemText(0), QStringLiteral("2000"));
    EXPECT_EQ(f.cmbExer->itemText(f.cmbExer->count() - 1), QString::number(year + 1));
    EXPECT_EQ(f.cmbDossier->currentText(), QStringLiteral("D01"));
    EXPECT_EQ(f.cmbExer->currentText(), QString::number(year));
    EXPECT_EQ(f.edPath->text(), home);
    // Embedded: "Local" whatever SERVER says, "Monoposte" shown.
    EXPECT_EQ(f.cmbServer->currentIndex(), 0);
    EXPECT_FALSE(f.cmbServer->isEnabled());
    // isHidden is used because the dialog is never shown here: isVisible would be false for every
    // child of an unshown window.
    EXPECT_FALSE(f.lMonoposte->isHidden());
    EXPECT_FALSE(f.edAdrIP->isEnabled());
    EXPECT_EQ(f.edAdrIP->text(), QStringLiteral("192.168.0.17"));
    // Ok stays off until the tester has accepted the current choices.
    EXPECT_FALSE(f.btnOk->isEnabled());
    // Its captions say where the database is ("où", never "ou").
    QStringList whereTexts;
    for (const QLabel* l : f.findChildren<QLabel*>())
        if (l->text().contains(QStringLiteral("se trouve"))) whereTexts << l->text();
    EXPECT_EQ(whereTexts.size(), 2) << whereTexts.join(QLatin1Char('|')).toStdString();
    // The spaces around the word make sure it is found as a whole word.
    for (const QString& t : whereTexts) EXPECT_TRUE(t.contains(QStringLiteral(" où se trouve "))) << t.toStdString();
    f.reject();
    IniFile ini(ProgramIniFile());
    // The default of -1 tells a missing key from a written 0: the 1 stored at the start has really
    // been replaced, even though the dialog was cancelled.
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("PARAM"), QStringLiteral("SERVER"), -1), 0);
    EXPECT_EQ(ini.ReadString(QStringLiteral("PARAM"), QStringLiteral("IP_ADR")), QStringLiteral("192.168.0.17"));
}

// Ok is only valid for the exact choices that were tested. Each change of year or path must switch
// it off until the next test.
TEST_F(ConnectDialog, TesterAcceptsAGoodDatabaseAndAnyChangeDisablesOk) {
    MsgBoxScript box;
    TfrmConnect f;
    clickButton(&f, QStringLiteral("btnTest"));
    ASSERT_EQ(box.texts(), QStringList{kTestOk});
    EXPECT_TRUE(f.btnOk->isEnabled());
    // The test used a connection of its own: the shared one is untouched.
    EXPECT_TRUE(dm->NARDEX.IsOpen());
    EXPECT_EQ(WC().DatabaseName, firstDatabase);

    // No database exists for the year before, yet the second test enables Ok as well, because a
    // missing database can be created.
    choose(f.cmbExer, QString::number(year - 1));
    EXPECT_FALSE(f.btnOk->isEnabled());
    clickButton(&f, QStringLiteral("btnTest"));
    EXPECT_TRUE(f.btnOk->isEnabled());
    // No test is run after this change: typing another path is enough to withdraw the earlier
    // acceptance.
    typeInto(&f, QStringLiteral("edPath"), home + QStringLiteral("autre"));
    EXPECT_FALSE(f.btnOk->isEnabled());
    f.reject();
}

// Two failures, a file that is no database and a folder that cannot exist, must each give one
// message, leave Ok off and leave the working context alone.
TEST_F(ConnectDialog, TesterRefusesWhatCannotBeOpenedAndChangesNothing) {
    placeBrokenDatabase(dossierDb(QStringLiteral("D03"), year));
    MsgBoxScript box;
    TfrmConnect f;
    choose(f.cmbDossier, QStringLiteral("D03"));
    clickButton(&f, QStringLiteral("btnTest"));
    ASSERT_EQ(box.calls.size(), 1u);
    EXPECT_TRUE(box.calls[0].text.startsWith(failure(dossierDb(QStringLiteral("D03"), year))))
        << box.calls[0].text.toStdString();
    EXPECT_FALSE(f.btnOk->isEnabled());
    // A folder where nothing can be created.
    QFile blocker(home + QStringLiteral("plein"));
    // A plain file named plein makes plein/sous impossible to create, whatever rights the test
    // runs with.
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    typeInto(&f, QStringLiteral("edPath"), home + QStringLiteral("plein/sous"));
    clickButton(&f, QStringLiteral("btnTest"));
    ASSERT_EQ(box.calls.size(), 2u);
    // The path was typed without a final slash and without the dossier's folder. The expected text
    // shows that the dialog adds both, giving plein/sous/D03/ before the file name.
    EXPECT_TRUE(box.calls[1].text.startsWith(
        failure(home + QStringLiteral("plein/sous/D03/") + DossierDatabaseFileName(QStringLiteral("D03"), year))));
    EXPECT_FALSE(f.btnOk->isEnabled());
    // Nothing of the working context moved.
    EXPECT_EQ(WC().DatabaseName, firstDatabase);
    EXPECT_EQ(WC().DossierCode, QStringLiteral("D01"));
    EXPECT_EQ(WC().DataPath, home);
    f.reject();
}

TEST_F(ConnectDialog, ServerChoiceNeedsAnAddress) {
    // Must be set before the dialog is built, since the server box is already enabled when the
    // dialog is first looked at.
    WC().OptServerInstall = true;
    MsgBoxScript box;
    TfrmConnect f;
    EXPECT_TRUE(f.cmbServer->isEnabled());
    EXPECT_TRUE(f.lMonoposte->isHidden());
    f.cmbServer->setCurrentIndex(1);
    EXPECT_TRUE(f.edAdrIP->isEnabled());
    // An address made only of spaces counts as missing.
    typeInto(&f, QStringLiteral("edAdrIP"), QStringLiteral("   "));
    clickButton(&f, QStringLiteral("btnTest"));
    // The list is compared whole, so the missing address is the only thing reported: no connection
    // error comes with it.
    EXPECT_EQ(box.texts(), QStringList{QStringLiteral("L'adresse du serveur est manquante !")});
    EXPECT_FALSE(f.btnOk->isEnabled());
    f.reject();
    // The server choice is kept as 1 although the dialog was rejected and its test never passed.
    EXPECT_EQ(IniFile(ProgramIniFile()).ReadInteger(QStringLiteral("PARAM"), QStringLiteral("SERVER"), -1), 1);
}

// The full path for a database that does not exist: the tester announces its creation, Ok asks for
// confirmation, then the database is created and opened and the whole context moves to it.
TEST_F(ConnectDialog, OkOnAMissingYearOfAnotherDossierCreatesItAndMovesTheProgram) {
    // The first answer is for the tester's notice, the second for the creation question that Ok
    // asks.
    MsgBoxScript box({mrOk, mrYes});
    const QString target = dossierDb(QStringLiteral("D04"), year + 1);
    ModalScript modal({[&](QDialog* d) {
        auto* f = qobject_cast<TfrmConnect*>(d);
        EXPECT_TRUE(f);
        choose(f->cmbDossier, QStringLiteral("D04"));
        choose(f->cmbExer, QString::number(year + 1));
        clickButton(f, QStringLiteral("btnTest"));
        // The tester accepts a missing database and creates nothing itself; the file comes only
        // after the question is answered.
        EXPECT_TRUE(f->btnOk->isEnabled());
        clickButton(f, QStringLiteral("btnOk"));
        return f->result();
    }});
    // Returns once the dialog is closed and the outcome applied, so everything below can be read
    // at once.
    ConnectionMenuClick(nullptr);

    // The order is checked too: the notice belongs to the test button and the question to Ok. The
    // question carries the warning about an empty base, since D04 has no year before this one.
    EXPECT_EQ(box.texts(),
              (QStringList{QStringLiteral("Cette base de données n'existe pas encore : elle sera créée.\r"
                                          "Base de données : ") +
                               target,
                           creationQuestion(QStringLiteral("D04"), year + 1, target)}));
    EXPECT_EQ(box.calls[1].type, mtConfirmation);
    EXPECT_EQ(box.calls[1].buttons, mbYesNo);
    EXPECT_TRUE(QFileInfo::exists(target));
    ASSERT_TRUE(dm->NARDEX.IsOpen());
    EXPECT_EQ(dm->NARDEX.Database(), target);
    const WorkingContext& wc = WC();
    // Code, year, names, folder and company must move together; a context that mixes two dossiers
    // would write one dossier's files into the other's folder.
    EXPECT_EQ(wc.DossierCode, QStringLiteral("D04"));
    EXPECT_EQ(wc.ExerciseYear, year + 1);
    EXPECT_EQ(wc.DatabaseName, target);
    EXPECT_EQ(wc.DatabaseFileName, DossierDatabaseFileName(QStringLiteral("D04"), year + 1));
    EXPECT_EQ(wc.DossierSettingsDir, home + QStringLiteral("D04/"));
    EXPECT_EQ(wc.CompanyName, QStringLiteral("Dossier - 4"));
    EXPECT_TRUE(wc.DbConnected);
    EXPECT_EQ(sessionCalls, 1); // a new session on the new database
    // The company row is read from the new database itself, to show that it agrees with what the
    // context holds.
    EXPECT_EQ(text(dm->NARDEX, QStringLiteral("SELECT STATUT FROM FDOS")), wc.CompanyStatut);
}

// Makes the file go bad between the test and Ok, so that the opening fails after the choices were
// accepted. The program must be left exactly as it was.
TEST_F(ConnectDialog, OkThatFailsKeepsTheContextAndTheOldConnection) {
    MsgBoxScript box;
    const QString target = dossierDb(QStringLiteral("D05"), year);
    // Starts at the value that fails the test, so a step that never ran cannot pass for a refused
    // Ok.
    bool accepted = true;
    ModalScript modal({[&](QDialog* d) {
        auto* f = qobject_cast<TfrmConnect*>(d);
        choose(f->cmbDossier, QStringLiteral("D05"));
        clickButton(f, QStringLiteral("btnTest")); // missing: will be created
        EXPECT_TRUE(f->btnOk->isEnabled());
        // Meanwhile something that is no database takes the file's place.
        placeBrokenDatabase(target);
        // Ok cannot rely on the earlier test: it has to open the database itself, and finds the
        // broken file.
        clickButton(f, QStringLiteral("btnOk"));
        accepted = f->result() == QDialog::Accepted;
        EXPECT_TRUE(f->isVisible()); // the dialog stays open
        f->reject();
        return f->result();
    }});
    // A copy, not a reference: WC() is the live context, and a reference to it would always equal
    // itself.
    const WorkingContext before = WC();
    ConnectionMenuClick(nullptr);

    EXPECT_FALSE(accepted);
    // The tester's notice, then the failure. There is no creation question, because by then a file
    // stands at that path.
    ASSERT_EQ(box.calls.size(), 2u);
    EXPECT_TRUE(box.calls[1].text.startsWith(failure(target))) << box.calls[1].text.toStdString();
    const WorkingContext& wc = WC();
    EXPECT_EQ(wc.DossierCode, before.DossierCode);
    EXPECT_EQ(wc.CompanyName, before.CompanyName);
    EXPECT_EQ(wc.ExerciseYear, before.ExerciseYear);
    EXPECT_EQ(wc.DatabaseName, firstDatabase);
    EXPECT_EQ(wc.DatabaseFileName, before.DatabaseFileName);
    EXPECT_EQ(wc.DossierSettingsDir, before.DossierSettingsDir);
    EXPECT_EQ(wc.DossierDataDir, before.DossierDataDir);
    EXPECT_EQ(wc.DataPath, before.DataPath);
    ASSERT_TRUE(dm->NARDEX.IsOpen());
    // The shared connection must be open on the old database again, not merely named by the
    // context.
    EXPECT_EQ(dm->NARDEX.Database(), firstDatabase);
    EXPECT_TRUE(wc.DbConnected);
    // No session starts, as the user never left the first database.
    EXPECT_EQ(sessionCalls, 0);
    // The broken file was left as it was.
    EXPECT_EQ(QFileInfo(target).size(), 8192);
}

TEST_F(ConnectDialog, OkWhoseCompanyRowCannotBeReadStillClosesForTheSession) {
    // A dossier whose company row fails when it is read (a computed column
    // that divides by zero): the opening itself succeeds.
    const QString target = dossierDb(QStringLiteral("D05"), year);
    // A real database this time. The division by zero is only worked out when the column is read,
    // so opening works and reading the company row fails.
    placeDatabase(target);
    {
        // The column is added through a connection of its own, closed before the dialog opens the
        // file.
        fb::Connection c;
        c.Open(target, WC().DbUser, WC().DbPassword);
        exec(c, QStringLiteral("ALTER TABLE FDOS ADD PANNE COMPUTED BY (1/0)"));
        c.Close();
    }
    MsgBoxScript box;
    // Starts at false, the failing value here, for a step that never ran.
    bool accepted = false;
    ModalScript modal({[&](QDialog* d) {
        auto* f = qobject_cast<TfrmConnect*>(d);
        choose(f->cmbDossier, QStringLiteral("D05"));
        clickButton(f, QStringLiteral("btnTest"));
        EXPECT_TRUE(f->btnOk->isEnabled());
        clickButton(f, QStringLiteral("btnOk"));
        accepted = f->result() == QDialog::Accepted;
        // If Ok was refused, the dialog would stay open and hold the test up, so it is closed by
        // hand; the check on accepted then reports the failure.
        if (!accepted) f->reject();
        return f->result();
    }});
    ConnectionMenuClick(nullptr);

    EXPECT_TRUE(accepted);
    // The tester only opens the database, so it answers with its usual success text. The error
    // comes second, when Ok leads to the reading of the company row.
    ASSERT_EQ(box.calls.size(), 2u) << box.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(box.calls[0].text, kTestOk);
    EXPECT_FALSE(box.calls[1].text.isEmpty()); // the engine's error, shown
    ASSERT_TRUE(dm->NARDEX.IsOpen());
    // An unreadable company row does not undo the move: the connection, the dossier code and the
    // session all belong to D05.
    EXPECT_EQ(dm->NARDEX.Database(), target);
    EXPECT_EQ(WC().DossierCode, QStringLiteral("D05"));
    EXPECT_TRUE(WC().DbConnected);
    EXPECT_EQ(sessionCalls, 1); // the login follows the opening
}

// ---------------------------------------------------------------- dossier switch

class DossierSwitch : public ProgramFolderTest {};

// The switch goes straight from the picker to the creation question; the tester's notice belongs
// to the connection dialog only. The year stays the same and everything tied to the dossier moves.
TEST_F(DossierSwitch, ToAnotherDossierCreatesItsYearAndOpensIt) {
    MsgBoxScript box({mrYes});
    ModalScript modal({pickDossier(QStringLiteral("D02"))});
    SelectDossierClick(nullptr);

    const QString target = dossierDb(QStringLiteral("D02"), year);
    EXPECT_EQ(box.texts(), QStringList{creationQuestion(QStringLiteral("D02"), year, target)});
    EXPECT_TRUE(QFileInfo::exists(target));
    ASSERT_TRUE(dm->NARDEX.IsOpen());
    EXPECT_EQ(dm->NARDEX.Database(), target);
    const WorkingContext& wc = WC();
    EXPECT_EQ(wc.DossierCode, QStringLiteral("D02"));
    EXPECT_EQ(wc.CompanyName, QStringLiteral("Dossier - 2"));
    EXPECT_EQ(wc.DatabaseName, target);
    EXPECT_EQ(wc.DatabaseFileName, DossierDatabaseFileName(QStringLiteral("D02"), year));
    EXPECT_EQ(wc.DossierSettingsDir, home + QStringLiteral("D02/"));
    EXPECT_EQ(wc.ExerciseYear, year);
    // One refresh of the menus, which is where the new dossier's session starts.
    EXPECT_EQ(menusCalls, 1);
    // The new dossier's database is complete: wilayas, company row.
    EXPECT_EQ(scalar(dm->NARDEX, QStringLiteral("SELECT COUNT(*) FROM FWIL")), 48);
    EXPECT_EQ(text(dm->NARDEX, QStringLiteral("SELECT STATUT FROM FDOS")), wc.CompanyStatut);
    // The picker created the dossier list.
    EXPECT_EQ(QFileInfo(home + QStringLiteral("Nardex.dos")).size(), 99 * 25);
}

// A dossier's settings are its own: a new dossier starts from the seed values
// whatever the dossier open before it uses, and a new year of a dossier keeps
// the settings of the year it is built from.
TEST_F(DossierSwitch, ANewDossierStartsFromTheSeedSettingsAndANewYearKeepsItsDossiers) {
    // Gives D01 values that differ from the seed, so that a setting carried from one dossier to
    // another can be recognised.
    exec(dm->NARDEX, QStringLiteral("UPDATE T_PARAMS SET TMB_FORMULE = 'HT*1/100', TMB_PLAFOND = 900"));
    ASSERT_TRUE(LoadDossierSettings());
    // Confirms that the values reached the context; without this the comparisons below could pass
    // on settings that were never changed.
    ASSERT_EQ(WC().StampFormula, QStringLiteral("HT*1/100"));

    {
        // The block ends both scripts with the switch they serve, before others are set up further
        // down.
        MsgBoxScript box({mrYes});
        ModalScript modal({pickDossier(QStringLiteral("D02"))});
        SelectDossierClick(nullptr);
    }
    ASSERT_EQ(dm->NARDEX.Database(), dossierDb(QStringLiteral("D02"), year));
    // The session start of the new dossier writes its first settings row.
    ASSERT_TRUE(LoadDossierSettings());
    // The seed values are computed for a date, so they are taken for today, the day the new
    // dossier is created.
    const DossierSettings seed = DossierSettings::SeedValues(QDate::currentDate());
    // Checked in the table and in the context, since either could still hold D01's formula.
    // Trimming removes any padding of the column.
    EXPECT_EQ(text(dm->NARDEX, QStringLiteral("SELECT TMB_FORMULE FROM T_PARAMS")).trimmed(), seed.StampFormula);
    EXPECT_EQ(WC().StampFormula, seed.StampFormula);
    EXPECT_EQ(WC().StampCeiling, seed.StampCeiling);
    // The settings are read without a WHERE clause, so a second row would leave it open which one
    // counts.
    EXPECT_EQ(scalar(dm->NARDEX, QStringLiteral("SELECT COUNT(*) FROM T_PARAMS")), 1);

    // Back on D01, whose next year is built from this one.
    {
        // D01 already has its database, so this switch asks nothing and needs no message script.
        ModalScript modal({pickDossier(QStringLiteral("D01"))});
        SelectDossierClick(nullptr);
    }
    ASSERT_EQ(dm->NARDEX.Database(), firstDatabase);
    ASSERT_TRUE(LoadDossierSettings());
    // D01's own formula is back: the visit to D02 neither changed its table nor left the seed in
    // the context.
    ASSERT_EQ(WC().StampFormula, QStringLiteral("HT*1/100"));
    MsgBoxScript box({mrOk, mrYes});
    ModalScript modal({[&](QDialog* d) {
        auto* f = qobject_cast<TfrmConnect*>(d);
        // Only the year changes, so the dossier stays D01 and its next year is built from the
        // current one.
        choose(f->cmbExer, QString::number(year + 1));
        clickButton(f, QStringLiteral("btnTest"));
        clickButton(f, QStringLiteral("btnOk"));
        return f->result();
    }});
    ConnectionMenuClick(nullptr);
    ASSERT_EQ(dm->NARDEX.Database(), dossierDb(QStringLiteral("D01"), year + 1));
    ASSERT_TRUE(LoadDossierSettings());
    EXPECT_EQ(text(dm->NARDEX, QStringLiteral("SELECT TMB_FORMULE FROM T_PARAMS")).trimmed(),
              QStringLiteral("HT*1/100"));
    EXPECT_EQ(WC().StampFormula, QStringLiteral("HT*1/100"));
    // The ceiling written as 900 in SQL comes through the copy to the new year with the same
    // amount.
    EXPECT_EQ(WC().StampCeiling, Money(900));
}

// Cancelling the login after a switch must return the program to the dossier it came from, with a
// session of its own.
TEST_F(DossierSwitch, AnnulerAtTheNewDossiersLoginPutsThePreviousDossierBack) {
    // The session start of the new dossier: its login is cancelled, so the
    // fallback the switch left runs, as the main window does.
    QStringList sessions;
    // Stands in for the main window's session start. It runs again from inside the fallback, so
    // the list records each dossier in turn and only the first entry plays the cancelled login.
    MainHooks().SetMenusForConnection = [&] {
        sessions << WC().DossierCode;
        if (sessions.size() == 1) {
            // The fallback is taken out of the hook before it is called. Calling it starts D01's
            // session, and that session must not find a fallback left over from D02's.
            std::function<bool()> fallback = std::exchange(MainHooks().LoginCancelled, nullptr);
            ASSERT_TRUE(fallback);
            // True means the previous dossier was opened again. By the time this returns, the
            // nested call has already added D01 to the list.
            EXPECT_TRUE(fallback());
        }
    };
    MsgBoxScript box({mrYes});
    ModalScript modal({pickDossier(QStringLiteral("D02"))});
    SelectDossierClick(nullptr);

    // D02's login, then D01's again; the program stays on its dossier.
    EXPECT_EQ(sessions, (QStringList{QStringLiteral("D02"), QStringLiteral("D01")}));
    EXPECT_EQ(WC().DossierCode, QStringLiteral("D01"));
    ASSERT_TRUE(dm->NARDEX.IsOpen());
    EXPECT_EQ(dm->NARDEX.Database(), firstDatabase);
    EXPECT_TRUE(WC().DbConnected);
    // The fallback served that one login only.
    EXPECT_FALSE(MainHooks().LoginCancelled);
}

// The picker's counterpart of a failed Ok: one message, then the old dossier, its context and its
// connection as before.
TEST_F(DossierSwitch, ThatFailsLeavesTheProgramOnItsDossier) {
    const QString target = dossierDb(QStringLiteral("D03"), year);
    // A file already stands at that path, so no creation question is asked and only the failure is
    // reported.
    placeBrokenDatabase(target);
    MsgBoxScript box;
    ModalScript modal({pickDossier(QStringLiteral("D03"))});
    const WorkingContext before = WC();
    SelectDossierClick(nullptr);

    ASSERT_EQ(box.calls.size(), 1u);
    EXPECT_TRUE(box.calls[0].text.startsWith(failure(target))) << box.calls[0].text.toStdString();
    const WorkingContext& wc = WC();
    EXPECT_EQ(wc.DossierCode, QStringLiteral("D01"));
    EXPECT_EQ(wc.CompanyName, before.CompanyName);
    EXPECT_EQ(wc.DatabaseName, firstDatabase);
    EXPECT_EQ(wc.DatabaseFileName, before.DatabaseFileName);
    EXPECT_EQ(wc.DossierSettingsDir, before.DossierSettingsDir);
    EXPECT_EQ(wc.DossierDataDir, before.DossierDataDir);
    ASSERT_TRUE(dm->NARDEX.IsOpen());
    EXPECT_EQ(dm->NARDEX.Database(), firstDatabase);
    EXPECT_TRUE(wc.DbConnected);
    // The menus are not refreshed, so the user is not asked to log in again on the dossier that
    // never changed.
    EXPECT_EQ(menusCalls, 0);
    EXPECT_EQ(QFileInfo(target).size(), 8192);
}

TEST_F(DossierSwitch, ToASettingsFolderThatCannotBeCreatedChangesNothing) {
    // A file and a folder cannot share a name, so creating D06/ fails after the user has agreed to
    // the new database.
    QFile blocker(home + QStringLiteral("D06")); // a file where the folder should go
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    MsgBoxScript box({mrYes});
    ModalScript modal({pickDossier(QStringLiteral("D06"))});
    SelectDossierClick(nullptr);
    // The question comes before the folder is attempted, so a user who says no leaves nothing
    // behind on the disk.
    EXPECT_EQ(box.texts(),
              (QStringList{creationQuestion(QStringLiteral("D06"), year, dossierDb(QStringLiteral("D06"), year)),
                           QStringLiteral("Impossible de créer le dossier : ") + home + QStringLiteral("D06/\r")}));
    EXPECT_EQ(WC().DossierCode, QStringLiteral("D01"));
    EXPECT_EQ(WC().CompanyName, QStringLiteral("Dossier - 1"));
    EXPECT_EQ(dm->NARDEX.Database(), firstDatabase);
    EXPECT_EQ(menusCalls, 0);
}

TEST_F(DossierSwitch, PickingTheCurrentDossierDoesNotReconnect) {
    MsgBoxScript box;
    (void)scalar(dm->NARDEX, QStringLiteral("SELECT COUNT(*) FROM FWIL"));
    // The query above left a transaction open. It serves as a marker: closing and reopening the
    // connection would end it, so finding it afterwards proves that the attachment was kept.
    ASSERT_TRUE(dm->NARDEX.InTransaction());
    ModalScript modal({pickDossier(QStringLiteral("D01"))});
    SelectDossierClick(nullptr);
    // The same attachment, its transaction still open.
    EXPECT_TRUE(dm->NARDEX.InTransaction());
    EXPECT_EQ(menusCalls, 0);
    EXPECT_TRUE(box.calls.empty());
    // Ends the transaction that was left open on purpose.
    dm->NARDEX.Rollback();
}

// Both databases are unusable here. The switch fails, the way back fails too, and the program must
// admit that it has no connection.
TEST_F(DossierSwitch, ThatFailsWhenTheOldDatabaseCannotBeReopenedEitherGivesTheReducedMenu) {
    const QString target = dossierDb(QStringLiteral("D03"), year);
    placeBrokenDatabase(target);
    spoilFirstDatabase();
    // A fatal failure in the helper does not stop this test by itself, and going on with a healthy
    // first database would test another case.
    if (HasFatalFailure()) return;
    MsgBoxScript box;
    ModalScript modal({pickDossier(QStringLiteral("D03"))});
    SelectDossierClick(nullptr);

    ASSERT_EQ(box.calls.size(), 1u);
    EXPECT_TRUE(box.calls[0].text.startsWith(failure(target))) << box.calls[0].text.toStdString();
    // The two failures share one message: it starts with the database that was asked for and ends
    // with the notice that nothing is connected any more.
    EXPECT_TRUE(box.calls[0].text.endsWith(NoLongerConnectedMessage())) << box.calls[0].text.toStdString();
    EXPECT_FALSE(dm->NARDEX.IsOpen());
    EXPECT_FALSE(WC().DbConnected);
    EXPECT_EQ(WC().DossierCode, QStringLiteral("D01")); // the context is the one it was on
    EXPECT_EQ(WC().DatabaseName, firstDatabase);
    // Unlike a failed switch that recovers, this one refreshes the menus, because what can be
    // offered has changed.
    EXPECT_EQ(menusCalls, 1); // the main window shows what is left without a database
}

TEST_F(DossierSwitch, ACodeThatCannotNameAFolderIsNeverUsed) {
    // The list holds one usable code and two that would lead outside a dossier's own folder: one
    // names the parent folder, the other contains a separator.
    ASSERT_TRUE(WriteDossierList({{QStringLiteral("D01"), QStringLiteral("SIEGE")},
                                  {QStringLiteral(".."), QStringLiteral("REMONTE")},
                                  {QStringLiteral("X/"), QStringLiteral("BARRE")}}));
    MsgBoxScript box;
    // One step for each of the two clicks below, in the same order.
    ModalScript modal({pickDossier(QStringLiteral("..")), pickDossier(QStringLiteral("X/"))});
    SelectDossierClick(nullptr);
    SelectDossierClick(nullptr);
    // Called directly, the switch refuses it as well.
    EXPECT_FALSE(SwitchDossier(QStringLiteral(".."), QStringLiteral("REMONTE")));
    EXPECT_FALSE(SwitchDossier(QStringLiteral("X/"), QStringLiteral("BARRE")));

    // Two refusals through the picker and two from the direct calls: the check sits in the switch
    // as well, not only in the window.
    ASSERT_EQ(box.calls.size(), 4u);
    EXPECT_EQ(box.calls[0].text, UnusableDossierCodeMessage(QStringLiteral("..")));
    EXPECT_EQ(box.calls[1].text, UnusableDossierCodeMessage(QStringLiteral("X/")));
    EXPECT_EQ(box.calls[2].text, UnusableDossierCodeMessage(QStringLiteral("..")));
    EXPECT_EQ(WC().DossierCode, QStringLiteral("D01"));
    EXPECT_EQ(dm->NARDEX.Database(), firstDatabase);
    EXPECT_EQ(menusCalls, 0);
    // Nothing was made out of those codes.
    EXPECT_FALSE(QFileInfo::exists(home + QStringLiteral("X")));
    // Joined to the program folder, the code made of two dots leads one level up, so that is where
    // a stray database would be looked for.
    EXPECT_FALSE(
        QFileInfo::exists(home + QStringLiteral("../_NARDEX_") + QString::number(year) + QStringLiteral(".FDB")));
    // Names every entry of the folder: D01 from the fixture and the list written above. Anything
    // else left behind would break the comparison.
    EXPECT_EQ(QDir(home).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              (QStringList{QStringLiteral("D01"), QStringLiteral("Nardex.dos")}));
}

// Saying no must come before any work on the disk: not even the dossier's folder is made, and no
// session starts.
TEST_F(DossierSwitch, NoToTheCreationQuestionCreatesNothing) {
    MsgBoxScript box({mrNo});
    ModalScript modal({pickDossier(QStringLiteral("D02"))});
    SelectDossierClick(nullptr);
    EXPECT_EQ(box.texts(),
              QStringList{creationQuestion(QStringLiteral("D02"), year, dossierDb(QStringLiteral("D02"), year))});
    EXPECT_FALSE(QFileInfo::exists(home + QStringLiteral("D02")));
    EXPECT_EQ(WC().DossierCode, QStringLiteral("D01"));
    EXPECT_EQ(dm->NARDEX.Database(), firstDatabase);
    EXPECT_EQ(menusCalls, 0);
}

TEST_F(ConnectDialog, NoToTheCreationQuestionCreatesNothingAndKeepsTheDialogOpen) {
    // Ok to the tester's notice, then no to the creation question. Refusing returns the user to
    // the dialog, where another choice can be made.
    MsgBoxScript box({mrOk, mrNo});
    ModalScript modal({[&](QDialog* d) {
        auto* f = qobject_cast<TfrmConnect*>(d);
        choose(f->cmbDossier, QStringLiteral("D04"));
        clickButton(f, QStringLiteral("btnTest"));
        clickButton(f, QStringLiteral("btnOk"));
        // Checked before the reject that closes the dialog, as afterwards it would prove nothing.
        EXPECT_TRUE(f->isVisible());
        f->reject();
        return f->result();
    }});
    ConnectionMenuClick(nullptr);
    ASSERT_EQ(box.calls.size(), 2u);
    EXPECT_EQ(box.calls[1].text, creationQuestion(QStringLiteral("D04"), year, dossierDb(QStringLiteral("D04"), year)));
    EXPECT_FALSE(QFileInfo::exists(home + QStringLiteral("D04")));
    EXPECT_EQ(dm->NARDEX.Database(), firstDatabase);
    EXPECT_EQ(sessionCalls, 0);
}

// The data folder the dialog accepts is the one the next start opens, with the
// embedded engine as with a server.
TEST_F(ConnectDialog, TheChosenDataFolderIsOpenedAgainAtTheNextStart) {
    const QString chosen = home + QStringLiteral("donnees/");
    // Written out in full because the folder chosen here is not the test's usual one.
    const QString target = chosen + QStringLiteral("D01/") + DossierDatabaseFileName(QStringLiteral("D01"), year);
    // This test's program folder holds the program's settings file.
    struct HomeGuard {
        // Points the program's home at this test's folder for the whole process. The destructor
        // restores the common test home on every way out, including a failed assertion, so later
        // tests are not affected.
        explicit HomeGuard(const QString& h) { qputenv("NARDEX_HOME", h.toLocal8Bit()); }
        ~HomeGuard() { qputenv("NARDEX_HOME", testHome().toLocal8Bit()); }
    } guard(home);
    MsgBoxScript box({mrOk, mrYes});
    ModalScript modal({[&](QDialog* d) {
        auto* f = qobject_cast<TfrmConnect*>(d);
        // Only the folder changes; the dossier and the year stay as they are, so D01 gets a new
        // database in the chosen place.
        typeInto(f, QStringLiteral("edPath"), chosen);
        clickButton(f, QStringLiteral("btnTest"));
        clickButton(f, QStringLiteral("btnOk"));
        return f->result();
    }});
    ConnectionMenuClick(nullptr);
    ASSERT_EQ(dm->NARDEX.Database(), target);
    // A company name that exists in this database alone, used to recognise it after the restart.
    exec(dm->NARDEX, QStringLiteral("UPDATE FDOS SET NOM='DANS LE DOSSIER CHOISI'"));
    dm->CloseDatabase();

    // The program ends and starts again from its settings file.
    ASSERT_TRUE(WriteParamSection());
    // Everything in memory goes back to its defaults, so the folder and database checked below can
    // only come from the settings file.
    WC() = WorkingContext{};
    ASSERT_EQ(LoadWorkingContext(), StartupResult::Ok);
    EXPECT_EQ(WC().DataPath, chosen);
    EXPECT_EQ(WC().DatabaseName, target);
    ASSERT_TRUE(dm->OpenDatabase()) << dm->LastError.toStdString();
    // Finding the name again shows that the same database was opened, not a new one created under
    // the same path.
    EXPECT_EQ(text(dm->NARDEX, QStringLiteral("SELECT NOM FROM FDOS")).trimmed(),
              QStringLiteral("DANS LE DOSSIER CHOISI"));
}

// A new year after an existing one is asked for without the warning about an
// empty database, and is seeded from it: its users come along.
TEST_F(ConnectDialog, ANewYearAfterAnExistingOneIsSeededFromIt) {
    // User 7 is the marker: a database created without a seed would not hold it.
    exec(dm->NARDEX,
         QStringLiteral("INSERT INTO T_USERS (ID_USER, USER_ID, PW, ACCESS, IS_BLOQUED, NOM, PRENOM, TYPE_USER) "
                        "VALUES (7, 'KARIM', '', 0, 0, 'AMRANI', 'KARIM', 0)"));
    const QString target = dossierDb(QStringLiteral("D01"), year + 1);
    MsgBoxScript box({mrOk, mrYes});
    ModalScript modal({[&](QDialog* d) {
        auto* f = qobject_cast<TfrmConnect*>(d);
        choose(f->cmbExer, QString::number(year + 1));
        clickButton(f, QStringLiteral("btnTest"));
        clickButton(f, QStringLiteral("btnOk"));
        return f->result();
    }});
    ConnectionMenuClick(nullptr);
    ASSERT_EQ(box.calls.size(), 2u);
    // The last argument leaves out the warning about an empty base, as the year before exists.
    EXPECT_EQ(box.calls[1].text, creationQuestion(QStringLiteral("D01"), year + 1, target, true));
    // Must hold before the query that follows, which would otherwise find KARIM in the old
    // database and prove nothing.
    ASSERT_EQ(dm->NARDEX.Database(), target);
    EXPECT_EQ(text(dm->NARDEX, QStringLiteral("SELECT USER_ID FROM T_USERS WHERE ID_USER = 7")).trimmed(),
              QStringLiteral("KARIM"));
}

// The neighbour on the other side serves as well: if the first year is 2025, asking for 2024 finds
// no 2023 and takes its content from 2025.
TEST_F(ConnectDialog, ANewYearBeforeTheFirstOneIsSeededFromTheYearAfterIt) {
    exec(dm->NARDEX,
         QStringLiteral("INSERT INTO T_USERS (ID_USER, USER_ID, PW, ACCESS, IS_BLOQUED, NOM, PRENOM, TYPE_USER) "
                        "VALUES (7, 'KARIM', '', 0, 0, 'AMRANI', 'KARIM', 0)"));
    const QString target = dossierDb(QStringLiteral("D01"), year - 1);
    MsgBoxScript box({mrOk, mrYes});
    ModalScript modal({[&](QDialog* d) {
        auto* f = qobject_cast<TfrmConnect*>(d);
        choose(f->cmbExer, QString::number(year - 1));
        clickButton(f, QStringLiteral("btnTest"));
        clickButton(f, QStringLiteral("btnOk"));
        return f->result();
    }});
    ConnectionMenuClick(nullptr);
    ASSERT_EQ(box.calls.size(), 2u);
    // No word of an empty base: the year after seeds it.
    EXPECT_EQ(box.calls[1].text, creationQuestion(QStringLiteral("D01"), year - 1, target, true));
    ASSERT_EQ(dm->NARDEX.Database(), target);
    EXPECT_EQ(text(dm->NARDEX, QStringLiteral("SELECT USER_ID FROM T_USERS WHERE ID_USER = 7")).trimmed(),
              QStringLiteral("KARIM"));
}
