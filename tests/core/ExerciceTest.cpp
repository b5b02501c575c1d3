// The financial-year change, on real embedded year databases of one dossier.
#include <QApplication>
#include <QLabel>
#include <QStatusBar>
#include <QPushButton>
#include <QToolButton>
#include "ConnectTestEnv.h"
#include "core/UExercice.h"
#include "core/UPasswords.h"
#include "core/USession.h"

using namespace admtest;

namespace {

// The whole text is compared, accents and \r breaks included, so a change of wording in the
// program has to be made here too. No \n is expected after a \r.
const QString kJanuaryWarning = QStringLiteral(
    "Vous êtes sur le point d'initialiser un nouvel exercice !\r\r"
    "Cette opération devrait se faire début janvier. Si vous le faites maintenant, vous aurez des problèmes "
    "de manque d'informations dans l'exercice prochain.\r\rVoulez-vous continuer, malgré tout ?");

// The warning depends on the real date of the run, so the tests ask for the month instead of
// assuming one. A run in January expects no box, a run in any other month exactly one.
bool januaryNow() { return QDate::currentDate().month() == 1; }

// Moves the dialog to the year and presses OK.
ModalScript::Step pickYear(int year) {
    // The step runs later, once the modal dialog is open, so the year is captured by value. The
    // year must be one the arrows can reach, from 2000 to the session's year plus one: asked for
    // year + 2, the first loop would click up without end, because the position stops at year + 1.
    return [year](QDialog* d) {
        auto* f = qobject_cast<TfrmChangeYear*>(d);
        // EXPECT only records the failure, and the ASSERT macros cannot be used in a lambda that
        // returns a value. The return on the next line is what keeps a null dialog from being
        // used.
        EXPECT_TRUE(f);
        if (!f) return int(QDialog::Rejected);
        while (f->UpDown1->Position() < year) QTest::mouseClick(f->UpDown1->btnUp, Qt::LeftButton);
        while (f->UpDown1->Position() > year) QTest::mouseClick(f->UpDown1->btnDown, Qt::LeftButton);
        clickButton(f, QStringLiteral("btnOk"));
        return f->result();
    };
}

} // namespace

// Fixture that swaps the login and the end of the program for counters, so a test can tell whether
// the change of year asked for either without a real login window or a real exit. Each test
// changes the year through ChangeYearMenuClick, with the answers to boxes and dialogs scripted
// beforehand because that call blocks on a modal dialog.
class YearChange : public ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        // A fatal failure in the base SetUp only leaves that function. Without this test the
        // inserts below would run on a dossier that was not set up.
        if (HasFatalFailure()) return;
        // The lambda captures the fixture, so loginAnswer is read when the login is asked for, and
        // a test can still change it after SetUp. The counter goes up whatever the answer.
        MainHooks().Login = [this] {
            ++loginCalls;
            return loginAnswer;
        };
        MainHooks().EndProgram = [this] { ++endCalls; };
        // A year's work in the current year: a customer and an article.
        exec(dm->NARDEX, QStringLiteral("INSERT INTO FCL (ID_CLIENT, NOM) VALUES (5, 'SARL ATLAS')"));
        // The stock of 40 is there to be lost: a year created from this one must keep the article
        // but show a stock of 0, which an article without stock could not prove.
        exec(dm->NARDEX,
             QStringLiteral("INSERT INTO FART (ID_ART, DESIG, QT_ST, P_VENTE) VALUES (3, 'EAU 1.5L', 40, 25.50)"));
    }
    // Counts the user's log-ons that have no log-off yet. The commit ends the transaction opened
    // by the SELECT, so the connection is not left holding an old view of the table.
    qint64 openLogOns(fb::Connection& c, int userId) {
        const qint64 n = scalar(c,
                                QStringLiteral("SELECT COUNT(*) FROM T_LOGGING WHERE ID_USER=%1 AND "
                                               "DATE_LOG_OFF IS NULL")
                                    .arg(userId));
        c.Commit();
        return n;
    }
    int loginCalls = 0;
    // True stands for a login that succeeds, false for one the user cancels.
    bool loginAnswer = true;
    int endCalls = 0;
};

TEST_F(YearChange, ToAMissingYearCreatesItSeededFromTheCurrentOne) {
    // The Yes answers the January warning. In January no box is expected and the answer goes
    // unused.
    MsgBoxScript box({mrYes});
    ModalScript modal({pickYear(year + 1)});
    ChangeYearMenuClick(nullptr);

    const QString target = dossierDb(QStringLiteral("D01"), year + 1);
    EXPECT_EQ(box.texts(), januaryNow() ? QStringList{} : QStringList{kJanuaryWarning});
    // Fatal, like the next check, because the queries further down read from the database this
    // change has to create and open.
    ASSERT_TRUE(QFileInfo::exists(target));
    ASSERT_TRUE(dm->NARDEX.IsOpen());
    EXPECT_EQ(dm->NARDEX.Database(), target);
    const WorkingContext& wc = WC();
    EXPECT_EQ(wc.ExerciseYear, year + 1);
    EXPECT_EQ(wc.DatabaseName, target);
    EXPECT_EQ(wc.DatabaseFileName, DossierDatabaseFileName(QStringLiteral("D01"), year + 1));
    EXPECT_EQ(wc.DossierCode, QStringLiteral("D01"));
    // Seeded from the year before: its customers and articles, no stock.
    fb::Connection& c = dm->NARDEX;
    EXPECT_EQ(text(c, QStringLiteral("SELECT NOM FROM FCL WHERE ID_CLIENT=5")), QStringLiteral("SARL ATLAS"));
    EXPECT_EQ(text(c, QStringLiteral("SELECT DESIG FROM FART WHERE ID_ART=3")), QStringLiteral("EAU 1.5L"));
    EXPECT_EQ(scalar(c, QStringLiteral("SELECT QT_ST FROM FART WHERE ID_ART=3")), 0);
    EXPECT_EQ(scalar(c, QStringLiteral("SELECT COUNT(*) FROM FWIL")), 48);
    c.Commit();
    // The year changed: the login again.
    EXPECT_EQ(loginCalls, 1);
    EXPECT_EQ(endCalls, 0);
}

TEST_F(YearChange, NoToTheJanuaryWarningKeepsTheYear) {
    // In January the change would go ahead without asking, so the No would never be given and the
    // checks below would not apply.
    if (januaryNow()) GTEST_SKIP() << "no warning in January";
    MsgBoxScript box({mrNo});
    ModalScript modal({pickYear(year + 1)});
    ChangeYearMenuClick(nullptr);
    EXPECT_EQ(box.texts(), QStringList{kJanuaryWarning});
    // The refusal has to come before anything is touched: no file for the new year, the same year
    // and connection in the session, and no login.
    EXPECT_FALSE(QFileInfo::exists(dossierDb(QStringLiteral("D01"), year + 1)));
    EXPECT_EQ(WC().ExerciseYear, year);
    EXPECT_EQ(dm->NARDEX.Database(), firstDatabase);
    EXPECT_EQ(loginCalls, 0);
}

TEST_F(YearChange, ThatFailsLeavesTheSessionOnItsYear) {
    const QString broken = dossierDb(QStringLiteral("D01"), year - 1);
    // The file exists but cannot be opened, so the change fails on opening a year, not on creating
    // one.
    placeBrokenDatabase(broken);
    WC().CurrentUserId = 4;
    // Gives the session an open log-on in its own year, so that the return to that year can be
    // checked down to the T_LOGGING row.
    dm->LogOn(4);
    // A copy, not a reference: WC() is the live context that the change modifies, and comparing it
    // with itself would prove nothing.
    const WorkingContext before = WC();
    MsgBoxScript box;
    ModalScript modal({pickYear(year - 1)});
    ChangeYearMenuClick(nullptr);

    ASSERT_EQ(box.calls.size(), 1u);
    // Only the start of the message is fixed. It must name the year the session went back to.
    EXPECT_TRUE(box.calls[0].text.startsWith(
        QStringLiteral("Impossible de changer l'exercice ! Il n'est, peut être, pas initialisé.\r"
                       "Vous êtes remis sur l'exercice ") +
        QString::number(year)))
        << box.calls[0].text.toStdString();
    const WorkingContext& wc = WC();
    EXPECT_EQ(wc.ExerciseYear, year);
    EXPECT_EQ(wc.DatabaseName, firstDatabase);
    EXPECT_EQ(wc.DatabaseFileName, before.DatabaseFileName);
    ASSERT_TRUE(dm->NARDEX.IsOpen());
    EXPECT_EQ(dm->NARDEX.Database(), firstDatabase);
    EXPECT_TRUE(wc.DbConnected);
    // Back on its year with the whole per-connection setup and its log-on again.
    EXPECT_EQ(openLogOns(dm->NARDEX, 4), 1);
    EXPECT_EQ(loginCalls, 0);
    EXPECT_EQ(menusCalls, 0);
    // The failed change must leave the unreadable file as it was, not put a freshly created
    // database in its place.
    EXPECT_EQ(QFileInfo(broken).size(), 8192);
}

TEST_F(YearChange, ThatFailsWhenItsYearCannotBeReopenedEitherSaysSoAndGivesTheReducedMenu) {
    const QString broken = dossierDb(QStringLiteral("D01"), year - 1);
    placeBrokenDatabase(broken);
    WC().CurrentUserId = 4;
    dm->LogOn(4);
    // Spoiled only after the log-on above, which still needs a working database. From here on both
    // the year asked for and the year to fall back on are unusable.
    spoilFirstDatabase();
    // An ASSERT that fails inside the helper returns only from the helper, so the test has to stop
    // itself.
    if (HasFatalFailure()) return;
    MsgBoxScript box;
    ModalScript modal({pickYear(year - 1)});
    ChangeYearMenuClick(nullptr);

    ASSERT_EQ(box.calls.size(), 1u);
    const QString& said = box.calls[0].text;
    EXPECT_TRUE(
        said.startsWith(QStringLiteral("Impossible de changer l'exercice ! Il n'est, peut être, pas initialisé.\r") +
                        NoLongerConnectedMessage()))
        << said.toStdString();
    // The sentence about being put back on the year would be false here, since no database is open
    // any more.
    EXPECT_FALSE(said.contains(QStringLiteral("remis sur l'exercice"))) << said.toStdString();
    EXPECT_FALSE(dm->NARDEX.IsOpen());
    EXPECT_FALSE(WC().DbConnected);
    // The context keeps its year even without a connection. The reduced menu is set up once, while
    // the login and the end of the program are not called.
    EXPECT_EQ(WC().ExerciseYear, year);
    EXPECT_EQ(menusCalls, 1);
    EXPECT_EQ(loginCalls, 0);
    EXPECT_EQ(endCalls, 0);
}

TEST_F(YearChange, ToAnExistingYearRecordsTheLogOnThere) {
    const QString previous = dossierDb(QStringLiteral("D01"), year - 1);
    placeDatabase(previous);
    WC().CurrentUserId = 4;
    dm->LogOn(4);
    MsgBoxScript box;
    ModalScript modal({pickYear(year - 1)});
    ChangeYearMenuClick(nullptr);

    // The target year exists and nothing has to be created, so no January question is expected,
    // whatever the month. If a box does appear, its text is printed with the failure.
    EXPECT_TRUE(box.calls.empty()) << box.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(WC().ExerciseYear, year - 1);
    ASSERT_EQ(dm->NARDEX.Database(), previous);
    EXPECT_EQ(openLogOns(dm->NARDEX, 4), 1);
    EXPECT_EQ(loginCalls, 1);
    // The year left has its log-on closed.
    fb::Connection old;
    // The program's own connection has moved to the other year, so the year left behind is read
    // through a second one.
    old.Open(firstDatabase, WC().DbUser, WC().DbPassword);
    EXPECT_EQ(openLogOns(old, 4), 0);
    old.Close();
}

// The supervisor's password chosen in the dossier: a year of it made before
// the password was kept with the dossier (an older schema, no place for it),
// opened by the change of year from a program folder that keeps no setting of
// its own (another workstation), asks for the chosen one, never the delivered
// one; a new choice made there reaches the dossier's other years.
TEST_F(YearChange, AnOlderYearAsksForTheSupervisorPasswordChosenInTheDossier) {
    // Each workstation its own program folder; the run's is put back at the end.
    struct ProgramFolder {
        // Read when the object is built and written back by its destructor, which also runs when
        // an ASSERT leaves the test early. Later tests therefore find the folder they expect.
        QByteArray saved = qgetenv("NARDEX_HOME");
        void use(const QString& folder) {
            QDir().mkpath(folder);
            qputenv("NARDEX_HOME", folder.toLocal8Bit());
        }
        ~ProgramFolder() { qputenv("NARDEX_HOME", saved); }
    } programFolder;
    programFolder.use(home + QStringLiteral("first-workstation/"));
    // Chosen while the session is on the current year and before the older database is put in
    // place, so the older year cannot have received it directly.
    ASSERT_TRUE(SetSupervisorPassword(QStringLiteral("Chef2026")));
    const QString older = dossierDb(QStringLiteral("D01"), year - 2);
    placeDatabase(older);
    {
        fb::Connection c;
        c.Open(older, WC().DbUser, WC().DbPassword);
        // The column and the version number go back together. Dropping the column alone would
        // leave a database that claims a schema it does not have, and the change of year would
        // have no sign that it needs upgrading.
        exec(c, QStringLiteral("ALTER TABLE T_PARAMS DROP SUPERVISOR_PW"));
        exec(c, QStringLiteral("UPDATE T_SCHEMA_VERSION SET VERSION_NO = 23"));
        c.Commit();
        c.Close();
    }
    programFolder.use(home + QStringLiteral("second-workstation/"));
    // Without a settings file in this folder, the password found below can only have come from the
    // dossier's databases.
    ASSERT_FALSE(QFileInfo::exists(ProgramIniFile()));
    MsgBoxScript box;
    ModalScript modal({pickYear(year - 2)});
    ChangeYearMenuClick(nullptr);
    ASSERT_EQ(dm->NARDEX.Database(), older);
    EXPECT_EQ(loginCalls, 1);

    EXPECT_FALSE(SupervisorPasswordIsBuiltIn());
    EXPECT_FALSE(CheckSupervisorPassword(QStringLiteral("/TEMIX/")));
    // Case does not count: the password was set as "Chef2026" and is accepted as "chef2026".
    EXPECT_TRUE(CheckSupervisorPassword(QStringLiteral("chef2026")));
    // Kept with that year from now on.
    EXPECT_TRUE(CheckPassword(QStringLiteral("CHEF2026"),
                              text(dm->NARDEX, QStringLiteral("SELECT SUPERVISOR_PW FROM T_PARAMS"))));
    // Ends the read of T_PARAMS before the next call stores a new password.
    dm->NARDEX.Commit();

    // Changed while on the older year: the current year asks for the new one.
    ASSERT_TRUE(SetSupervisorPassword(QStringLiteral("Neuf2027")));
    {
        // The session is still on the older year, so the current year's stored password is read
        // through a connection of its own.
        fb::Connection c;
        c.Open(firstDatabase, WC().DbUser, WC().DbPassword);
        EXPECT_TRUE(
            CheckPassword(QStringLiteral("NEUF2027"), text(c, QStringLiteral("SELECT SUPERVISOR_PW FROM T_PARAMS"))));
        c.Commit();
        c.Close();
    }
    EXPECT_TRUE(box.calls.empty()) << box.texts().join(QLatin1Char('|')).toStdString();
}

// Choosing the year already open is still a full close and reopen, which is why the log-on is
// recorded again, but the user is not asked to log in.
TEST_F(YearChange, TheSameYearReopensWithoutANewLogin) {
    WC().CurrentUserId = 4;
    dm->LogOn(4);
    MsgBoxScript box;
    ModalScript modal({pickYear(year)});
    ChangeYearMenuClick(nullptr);
    EXPECT_TRUE(box.calls.empty());
    EXPECT_EQ(dm->NARDEX.Database(), firstDatabase);
    EXPECT_EQ(loginCalls, 0);
    // A log-off and a new log-on recorded.
    EXPECT_EQ(scalar(dm->NARDEX, QStringLiteral("SELECT COUNT(*) FROM T_LOGGING WHERE ID_USER=4")), 2);
    // Of the two rows, the first must have been closed by the log-off and only the second is still
    // open.
    EXPECT_EQ(openLogOns(dm->NARDEX, 4), 1);
}

TEST_F(YearChange, CancelledLoginAfterTheChangeEndsTheProgram) {
    placeDatabase(dossierDb(QStringLiteral("D01"), year - 1));
    // The change itself succeeds, since the target year exists. Only the login that follows is
    // refused, and the session must then end with its connection closed.
    loginAnswer = false;
    MsgBoxScript box;
    ModalScript modal({pickYear(year - 1)});
    ChangeYearMenuClick(nullptr);
    EXPECT_EQ(loginCalls, 1);
    EXPECT_EQ(endCalls, 1);
    EXPECT_FALSE(dm->NARDEX.IsOpen());
    EXPECT_FALSE(WC().DbConnected);
}

TEST_F(YearChange, KeysMoveTheYearAndAMissingYearIsSilver) {
    placeDatabase(dossierDb(QStringLiteral("D01"), year - 1));
    WC().CurrentUserName = QStringLiteral("KARIM");
    TfrmChangeYear f;
    // Shown without being run as a modal dialog, so the test can send keys and read the form in
    // turn.
    f.show();
    // The status bar names the session's user, not the database's.
    QStringList status;
    for (QLabel* l : f.StatusBar->findChildren<QLabel*>()) status << l->text();
    EXPECT_TRUE(status.contains(QStringLiteral("KARIM"))) << status.join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(status.contains(WC().DbUser));
    EXPECT_EQ(f.UpDown1->Position(), year);
    EXPECT_EQ(f.lYear->text(), QString::number(year));
    // The colour is read from the label's style sheet: black for a year whose database exists,
    // #C0C0C0 for one that has none. Here year and year - 1 exist and year + 1 does not.
    EXPECT_TRUE(f.lYear->styleSheet().contains(QStringLiteral("black")));
    QTest::keyClick(&f, Qt::Key_Right);
    EXPECT_EQ(f.lYear->text(), QString::number(year + 1));
    EXPECT_TRUE(f.lYear->styleSheet().contains(QStringLiteral("#C0C0C0")));
    // Down and Left both go back one year: from year + 1 to year, then to year - 1.
    QTest::keyClick(&f, Qt::Key_Down);
    QTest::keyClick(&f, Qt::Key_Left);
    EXPECT_EQ(f.UpDown1->Position(), year - 1);
    EXPECT_TRUE(f.lYear->styleSheet().contains(QStringLiteral("black")));
    QTest::keyClick(&f, Qt::Key_Up);
    EXPECT_EQ(f.UpDown1->Position(), year);
    // On the year label a left click goes forward and a right click goes back.
    QTest::mouseClick(f.lYear, Qt::LeftButton);
    EXPECT_EQ(f.UpDown1->Position(), year + 1);
    QTest::mouseClick(f.lYear, Qt::RightButton);
    EXPECT_EQ(f.UpDown1->Position(), year);
    // On a server the colour says nothing.
    WC().ServerAddress = QStringLiteral("192.168.0.17");
    // The same year + 1 that was silver above is now black, because with a server address the
    // missing local file is no longer taken as a sign.
    QTest::keyClick(&f, Qt::Key_Right);
    EXPECT_TRUE(f.lYear->styleSheet().contains(QStringLiteral("black")));
    WC().ServerAddress.clear();
    QTest::keyClick(&f, Qt::Key_Escape);
    EXPECT_EQ(f.result(), QDialog::Rejected);
    EXPECT_EQ(WC().ExerciseYear, year);
}

TEST_F(YearChange, TheArrowsStopAt2000AndAtNextYear) {
    TfrmChangeYear f;
    f.show();
    // 200 presses are far more than the distance to 2000: from 2026 the first 26 reach it and the
    // others must change nothing. The way back up works the same, with one more step to reach next
    // year.
    for (int i = 0; i < 200; ++i) QTest::keyClick(&f, Qt::Key_Left);
    EXPECT_EQ(f.UpDown1->Position(), 2000);
    EXPECT_EQ(f.lYear->text(), QStringLiteral("2000"));
    for (int i = 0; i < 200; ++i) QTest::mouseClick(f.UpDown1->btnUp, Qt::LeftButton);
    EXPECT_EQ(f.UpDown1->Position(), year + 1);
    // The key must respect the same upper limit as the button just clicked.
    QTest::keyClick(&f, Qt::Key_Right);
    EXPECT_EQ(f.lYear->text(), QString::number(year + 1));
    QTest::keyClick(&f, Qt::Key_Escape);
    EXPECT_EQ(WC().ExerciseYear, year);
}

TEST_F(YearChange, TheKeyboardDrivesTheYearWhicheverButtonHoldsTheFocus) {
    TfrmChangeYear f;
    f.show();
    // Keyboard focus depends on an active window, which a test run may not get by itself.
    QApplication::setActiveWindow(&f);
    // Keys go where the focus is, as a user's do.
    auto press = [&](int key) {
        // Sent to the focused button and not straight to the dialog, because a Qt button normally
        // uses the arrow keys to move the focus to its neighbour. The dialog has to get hold of
        // them first.
        QWidget* target = f.focusWidget() ? f.focusWidget() : &f;
        QTest::keyClick(target, Qt::Key(key));
    };
    EXPECT_EQ(f.focusWidget(), f.btnOk);
    press(Qt::Key_Up);
    EXPECT_EQ(f.UpDown1->Position(), year + 1);
    // Two steps back from year + 1 give year - 1, and the Plus below returns to year.
    press(Qt::Key_Minus);
    press(Qt::Key_Minus);
    EXPECT_EQ(f.UpDown1->Position(), year - 1);
    press(Qt::Key_Plus);
    EXPECT_EQ(f.UpDown1->Position(), year);
    // From Annuler as well, and the arrows never move the focus away.
    f.btnCancel->setFocus();
    press(Qt::Key_Down);
    EXPECT_EQ(f.UpDown1->Position(), year - 1);
    EXPECT_EQ(f.focusWidget(), f.btnCancel);
    press(Qt::Key_Right);
    EXPECT_EQ(f.UpDown1->Position(), year);
    // Enter confirms the year shown (the session's own: it reopens it).
    MsgBoxScript box;
    // The focus is still on Annuler, where Return would normally press that button. The dialog
    // must be accepted all the same.
    press(Qt::Key_Return);
    EXPECT_EQ(f.result(), QDialog::Accepted);
    EXPECT_EQ(WC().ExerciseYear, year);
}
