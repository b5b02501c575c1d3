// The main window: reduced menu without a connection, session start through
// the login, rights on the menu, toolbar and shortcuts, the close sequence and
// the forced log-off, on real dossier databases.
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMdiArea>
#include <QPrintDialog>
#include <QPrinter>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>
#include <memory>
#include "core/UCalendar.h"
#include "core/UConnect.h"
#include "core/UDM.h"
#include "core/UInfos.h"
#include "core/MenuRegistry.h"
#include "core/RightsObjects.h"
#include "core/UMain.h"
#include "core/WorkingContext.h"
#include "fb/Connection.h"
#include "fb/Query.h"
#include "platform/IniFile.h"
#include "support/DossierDb.h"
#include "support/MainWindowFixture.h"
#include "support/Rows.h"
#include "support/SqlHelpers.h"
#include "support/TestEnv.h"
#include "support/UserRows.h"

namespace {

// Drives the main window against a copied dossier database and checks what the user would see,
// together with what is left in the database and in NARDEX.INI. A session test first calls
// openDossier, which fills the copy before the data module opens it, then showAndLogin, which
// shows the window and answers the login dialog. The window, the data module and the working
// context are shared between fixture and test, so a test that plays several cases tears the
// fixture down and sets it up again for each case. Message and dialog scripts have to exist before
// the step that opens a box.
const QString kBackup = QStringLiteral("Voulez-vous faire une sauvegarde ?");
// Shown when a right refuses a key or a menu item. Tests compare complete lists of messages, so
// the number of times it appears matters as much as its text.
const QString kDenied = QStringLiteral("Alerte de sécurité : Ecriture non autorisée !");

// One row for T_USERS, written by openDossier. The texts point to literals and are read as UTF-8.
struct UserDef {
    int id;
    const char* code;
    const char* password;
    int type; // 0 administrator, 1 simple user
};

// Adds the test users, the denial of rights and the login steps to the common fixture. The
// recorded login state belongs to the fixture object, so it outlives a TearDown and SetUp done
// inside one test.
class MainWindowTest : public MainWindowFixture {
protected:
    // Static, so that preparation lambdas that capture nothing, and the function deny returns, can
    // call it without a fixture object.
    static void exec(fb::Connection& c, const QString& sql) { sqltest::exec(c, sql); }
    static qint64 scalar(fb::Connection& c, const QString& sql) { return sqltest::scalar(c, sql); }

    // The main window on a copy of the template dossier holding the test's
    // users, prepared further by the test.
    void openDossier(const std::function<void(fb::Connection&)>& prepare = {}) {
        // The preparation has to run before the data module opens the copy: the upgrade test
        // spoils the schema here and expects the upgrade to have met it by the time openDossier
        // returns.
        MainWindowFixture::openDossier([&](fb::Connection& c) {
            // Users go in before the test's own preparation, so that one can already refer to them
            // or change them.
            for (const UserDef& u : users) {
                const QString code = QString::fromUtf8(u.code);
                // The names are derived from the code: ADMIN2 becomes "NOM ADMIN2" with first name
                // "PRENOM", which the forced log-off test looks for in its message.
                InsertUser(c,
                           {.id = u.id,
                            .code = code,
                            .password = QString::fromUtf8(u.password),
                            .nom = QStringLiteral("NOM ") + code,
                            .prenom = QStringLiteral("PRENOM"),
                            .type = u.type});
            }
            // Calling an empty std::function throws, and the default argument is empty.
            if (prepare) prepare(c);
        });
    }

    // Denies (level 0) the given menu objects to a user.
    static std::function<void(fb::Connection&)> deny(int userId, const QStringList& objects) {
        // Captures by value, since the returned function runs after the arguments of deny are
        // gone.
        return [userId, objects](fb::Connection& c) {
            // Raised before each use, so three objects get the row numbers 101, 102 and 103. Two
            // denials prepared on one database would both start at 101.
            int n = 100;
            // Names are stored in upper case whatever spelling the test uses. They go between
            // quotes in the statement as they are, so a name must not hold a quote itself.
            for (const QString& o : objects)
                exec(c,
                     QStringLiteral("INSERT INTO T_SECUR (ID_SECUR, ID_USER, OBJECT_NAME, TYPE_ACCES, TV_LEVEL, "
                                    "NB_CHILD, OBJECT_TYPE) VALUES (%1, %2, '%3', 0, 0, 0, 0)")
                         .arg(++n)
                         .arg(userId)
                         .arg(o.toUpper()));
        };
    }

    // Shows the main window and answers its login dialog with a code and a
    // password, as a user types them. True when the session started.
    bool showAndLogin(const QString& code, const QString& password) {
        // The state is recorded before the dialog is answered, because a successful login switches
        // the shortcuts and menus on. The dialog is answered through its own controls, and -1 is
        // returned in place of a result code.
        showMainWindow([&](QDialog* d) {
            loginSeen = d->objectName();
            shortcutsDuringLogin = frm->ShortcutsEnabled();
            // This menu stays even in the reduced menu shown without a connection, so finding it
            // hidden means that not even the reduced menu is offered during the login.
            menuDuringLogin = frm->MenuItem(QStringLiteral("mnpFichier"))->isVisible();
            answerLogin(d, code, password);
            return -1;
        });
        // Both conditions are needed. A cancelled login sets SessionCancelled, whereas a database
        // error at the start leaves it false and shows itself only by the shortcuts staying off.
        return !frm->SessionCancelled && frm->ShortcutsEnabled();
    }

    // Presses a key on the active main window.
    void press(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        // Shortcuts depend on which window is active. The second call sets it within the
        // application, without waiting for the window system to grant the activation.
        frm->activateWindow();
        QApplication::setActiveWindow(frm.get());
        QTest::keyClick(frm.get(), key, mods);
        // Lets events posted by the key's handler run before the test looks at the result.
        QCoreApplication::processEvents();
    }

    // Reads the item's own flag, not that of the menu holding it: an item under a denied menu can
    // still count as visible here. An unknown name gives false.
    bool itemVisible(const char* name) const {
        QAction* a = frm->MenuItem(QString::fromUtf8(name));
        return a && a->isVisible();
    }
    // Uses isHidden because isVisible would also be false for a button whose parent is not on
    // screen; only the button's own state is wanted.
    bool buttonVisible(const char* name) const {
        QToolButton* b = frm->ToolButton(QString::fromUtf8(name));
        return b && !b->isHidden();
    }
    // Measured from the left edge of the button's parent. The name must exist, since the pointer
    // is used unchecked.
    int buttonLeft(const char* name) const { return frm->ToolButton(QString::fromUtf8(name))->geometry().left(); }

    // Inserted by openDossier, so a test that wants other users changes the list before that call.
    // The ids are those given to deny: 1 is JEAN, 3 is PAUL.
    std::vector<UserDef> users = {{1, "JEAN", "SECRET", 1}, {2, "ADMIN2", "BOSS", 0}, {3, "PAUL", "PW3", 1}};
    // Stays empty when no login dialog came up, which the database error test uses. A test that
    // loops over cases has to clear it itself.
    QString loginSeen;
    // This flag and the next start as true, so that a test expecting false fails if the login
    // dialog never appeared to record them.
    bool shortcutsDuringLogin = true;
    bool menuDuringLogin = true;
};

TEST_F(MainWindowTest, WithoutConnectionOnlyTheReducedMenu) {
    // A year's database that cannot be opened.
    frm = std::make_unique<TfrmMain>();
    {
        // The enclosing block closes the file, so its bytes are written before the data module
        // tries to open it as a database.
        QFile f(WC().DatabaseName);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a database");
    }
    dm = std::make_unique<TDM>();
    ASSERT_FALSE(WC().DbConnected);
    // The data module is attached although its opening failed; the window must cope with one that
    // has no connection.
    frm->AttachDataModule(dm.get());
    MsgBoxScript box;
    ModalScript modal;
    frm->show();
    // Called directly, so the checks that follow need not wait for the event loop to start the
    // session.
    frm->FormShow();
    EXPECT_TRUE(modal.shown.isEmpty()) << "no login without a connection";

    QStringList visible;
    for (QAction* a : frm->MenuItems())
        if (a->isVisible()) visible << a->objectName();
    // Comparing the complete list also proves that nothing else is visible. The order is that of
    // MenuItems, so moving one of these items in the menu tree changes the expectation.
    EXPECT_EQ(visible, QStringList({"mnpFichier", "mnConnexion", "mnClose", "mnAPropos"}));
    EXPECT_EQ(frm->MenuItem("mnConnexion")->text(), "Co&nnexion");
    EXPECT_EQ(frm->MenuItem("mnClose")->text(), "&Quitter");
    EXPECT_EQ(frm->MenuItem("mnAPropos")->text(), "A p&ropos ...");

    QStringList buttons;
    for (QToolButton* b : frm->pnlToolBar->findChildren<QToolButton*>())
        if (!b->isHidden()) buttons << b->objectName();
    // Sorted because the order of findChildren follows the way the toolbar was built, which is not
    // what is tested here.
    buttons.sort();
    EXPECT_EQ(buttons, QStringList({"btnClose", "btnConnexion"}));
    // Without a connection this button is wider than the 36 by 36 ones of a session: from x = 3 it
    // covers 100 pixels.
    EXPECT_EQ(frm->ToolButton("btnConnexion")->geometry(), QRect(3, 3, 100, 36));
    EXPECT_EQ(frm->ToolButton("btnConnexion")->text(), "Connexion");
    EXPECT_FALSE(frm->ShortcutsEnabled());
    // The key is taken off the item as well, besides the general flag checked above.
    EXPECT_TRUE(frm->MenuItem("mnListFact")->shortcut().isEmpty());
    EXPECT_EQ(frm->windowTitle(), "Facturation - Nardex " + WC().AppVersion);
    EXPECT_TRUE(frm->findChild<QLabel*>("lDossier")->text().isEmpty());

    // Closing without a connection asks nothing and still writes [PARAM].
    EXPECT_TRUE(frm->close());
    EXPECT_TRUE(box.calls.empty());
    IniFile ini(testHome() + "NARDEX.INI");
    EXPECT_EQ(ini.ReadString("PARAM", "CD_DOSSIER"), "D01");
    // Compared with the context's year rather than a fixed one, so the test holds in whatever year
    // it is run.
    EXPECT_EQ(ini.ReadInteger("PARAM", "EXER"), WC().ExerciseYear);
}

TEST_F(MainWindowTest, MenuItemsCarryTheirNamesCaptionsAndTags) {
    // Neither a data module nor a show is needed: names, captions and tags are there once the
    // window is built, before rights and till mode change them.
    frm = std::make_unique<TfrmMain>();
    struct Row {
        const char* name;
        const char* caption;
        int tag;
    };
    // A sample of 16 items out of the 110 counted below. The four rows with tag 200 are also among
    // those that SupervisorOnlyItems expects for the supervisor alone.
    const Row rows[] = {
        {"mnpFichier", "&Fichier", 0},
        {"mnSaisies", "&Saisies et Mises à jour", 0},
        {"mnListClient", "&Clients", 0},
        {"mnDossier", "&Dossiers", 0},
        {"Configurationdelimprimante1", "&Configuration de l'imprimante", 100},
        {"mnClose", "&Quitter", 100},
        {"mnAPropos", "A p&ropos ...", 100},
        {"Client1", "Clien&t ...", 0},
        {"mnEtat104", "Etat &104", 0},
        {"mnSQL", "S&QL", 200},
        {"mnRapport", "Rapp&ort", 200},
        {"mnImportFromNardex", "&Importer depuis Nardex", 200},
        {"mnSuperPW", "&Mot de passe Superviseur", 200},
        {"mnConnectedUsers", "Utilisateurs co&nnectés", 0},
        {"mnAvtateIndices", "Activer les in&dex", 0},
        {"mnFindNoSerie", "&Chercher une N° de série", 0},
    };
    for (const Row& r : rows) {
        QAction* a = frm->MenuItem(r.name);
        // Stops the test here, as the next lines use the pointer.
        ASSERT_NE(a, nullptr) << r.name;
        EXPECT_EQ(a->objectName(), r.name);
        // Several captions hold accents or the degree sign, so the literal has to be decoded as
        // UTF-8 before it is compared.
        EXPECT_EQ(a->text(), QString::fromUtf8(r.caption)) << r.name;
        EXPECT_EQ(a->property("Tag").toInt(), r.tag) << r.name;
    }
    // Three levels: the menu bar, its menus, their sub-menus.
    EXPECT_TRUE(frm->MenuExists("MNWILAYA"));
    // Mixed case here and upper case just above: the lookup has to accept both, because rights
    // rows hold the names in upper case.
    EXPECT_TRUE(frm->MenuExists("mnSI_Emb_Clt"));
    EXPECT_FALSE(frm->MenuExists("mnNothing"));
    // An exact count, to be changed together with the menu tree whenever an item is added or
    // removed.
    EXPECT_EQ(frm->MenuItems().size(), 110);
    // Windows that come later: present, not available.
    EXPECT_FALSE(frm->MenuItem("mnFact")->isEnabled());
    // The button follows the state of its item. Both become enabled when a handler is registered
    // before the window is built, as a later test does for this same item.
    EXPECT_FALSE(frm->ToolButton("btnFact")->isEnabled());
    EXPECT_TRUE(frm->MenuItem("mnAPropos")->isEnabled());
    EXPECT_TRUE(frm->MenuItem("mnDisplayCa_Caisse")->isEnabled());
}

TEST_F(MainWindowTest, SessionStartsThroughTheLogin) {
    // Both tables are emptied, so the settings row counted later can only be one the program
    // wrote, and the company shown can only be the one inserted here.
    openDossier([](fb::Connection& c) {
        exec(c, "DELETE FROM T_PARAMS");
        exec(c, "DELETE FROM FDOS");
        exec(c, "INSERT INTO FDOS (STATUT, NOM, VILLE, TEL) VALUES ('', 'SARL EXEMPLE', 'ORAN', '041 00 00 00')");
    });
    MsgBoxScript box;
    ASSERT_TRUE(showAndLogin("JEAN", "SECRET"));
    // Recorded inside the login responder, together with the two flags below.
    EXPECT_EQ(loginSeen, "frmPassWord");
    EXPECT_FALSE(shortcutsDuringLogin) << "no shortcut during the login";
    EXPECT_FALSE(menuDuringLogin) << "no menu during the login";

    const WorkingContext& wc = WC();
    EXPECT_EQ(wc.CurrentUserName, "JEAN");
    EXPECT_EQ(wc.CurrentUserId, 1);
    EXPECT_FALSE(wc.IsSupervisor);
    // The settings row was written before the settings were read.
    EXPECT_EQ(scalar(dm->NARDEX, "SELECT COUNT(*) FROM T_PARAMS"), 1);
    // Company identity, caption and panels.
    EXPECT_EQ(wc.CompanyName, "SARL EXEMPLE");
    EXPECT_EQ(wc.CompanyCity, "ORAN");
    EXPECT_EQ(wc.CompanyPhone, "041 00 00 00");
    // Built from the dossier code and the company name: "D01" and "SARL EXEMPLE" joined by a dash.
    EXPECT_EQ(frm->lDossier->text(), "D01 - SARL EXEMPLE");
    EXPECT_EQ(frm->lExer->text(), QString::number(wc.ExerciseYear));
    EXPECT_EQ(frm->StatusPanel(1)->text(), QString::number(wc.ExerciseYear));
    EXPECT_EQ(frm->StatusPanel(2)->text(), "Nardex " + wc.AppVersion);
    EXPECT_EQ(frm->StatusPanel(4)->text(), "JEAN");
    EXPECT_EQ(frm->StatusPanel(7)->text(), wc.DatabaseName);
    EXPECT_EQ(frm->windowTitle(), "Facturation - Nardex " + wc.AppVersion);
    // Connected: no "Connexion" item nor button.
    EXPECT_FALSE(itemVisible("mnConnexion"));
    EXPECT_FALSE(buttonVisible("btnConnexion"));
    // The till turnover panel stays closed until its key opens it, even after a full login.
    EXPECT_TRUE(frm->pnlCaCaisse->isHidden());
    // The log-on is recorded for a simple user.
    EXPECT_EQ(scalar(dm->NARDEX, "SELECT COUNT(*) FROM T_LOGGING WHERE ID_USER=1 AND PGM='F' AND DATE_LOG_OFF IS NULL"),
              1);
}

// Shown behind the start-up splash, the window offers nothing to choose and
// does not close; its login comes once it is released.
TEST_F(MainWindowTest, ShownBehindTheSplashItAsksTheLoginOnlyOnceReleased) {
    // Read ahead meanwhile, a dossier's settings row is never written: the
    // session's start writes it.
    openDossier([](fb::Connection& c) { exec(c, "DELETE FROM T_PARAMS"); });
    MsgBoxScript box;
    // Ready before the window is shown, so that a login coming too early would be answered, and so
    // recorded in modal.shown, instead of blocking the test.
    ModalScript modal({[&](QDialog* d) {
        answerLogin(d, QStringLiteral("JEAN"), QStringLiteral("SECRET"));
        return -1;
    }});
    // Has to come before show, otherwise showing the window could already lead to the login.
    frm->HoldSessionStart();
    frm->show();
    frm->PrepareSessionDossier();
    EXPECT_EQ(scalar(dm->NARDEX, "SELECT COUNT(*) FROM T_PARAMS"), 0);
    // A few rounds of the event loop give a login queued by mistake the chance to appear before
    // the list is checked.
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    EXPECT_TRUE(modal.shown.isEmpty()) << "no login while held";
    EXPECT_EQ(frm->windowTitle(), "Facturation - Nardex " + WC().AppVersion);
    EXPECT_FALSE(itemVisible("mnpFichier"));
    EXPECT_FALSE(buttonVisible("btnClose"));
    EXPECT_FALSE(frm->ShortcutsEnabled());
    // While held, the window refuses to close, and it does so without asking anything.
    EXPECT_FALSE(frm->close());
    EXPECT_TRUE(frm->isVisible());
    EXPECT_TRUE(box.calls.empty()) << "no backup question before the session";

    frm->ReleaseSessionStart();
    // The login comes through the event loop, so up to 50 rounds are allowed. The list is read
    // again only after processEvents returns, by which time a dialog that came up in that round
    // has also been answered.
    for (int i = 0; i < 50 && modal.shown.isEmpty(); ++i) QCoreApplication::processEvents();
    EXPECT_EQ(modal.shown, QStringList{QStringLiteral("frmPassWord")});
    EXPECT_EQ(WC().CurrentUserName, "JEAN");
    EXPECT_TRUE(frm->ShortcutsEnabled());
    EXPECT_TRUE(itemVisible("mnpFichier"));
    EXPECT_TRUE(buttonVisible("btnClose"));
    EXPECT_EQ(scalar(dm->NARDEX, "SELECT COUNT(*) FROM T_PARAMS"), 1);
}

// The session takes the dossier's settings and company identity read behind
// the splash.
TEST_F(MainWindowTest, TheSettingsReadBehindTheSplashAreTheSessions) {
    openDossier([](fb::Connection& c) {
        exec(c, "DELETE FROM FDOS");
        exec(c, "INSERT INTO FDOS (STATUT, NOM, VILLE) VALUES ('', 'SARL EXEMPLE', 'ORAN')");
        // Puts a known value in the settings row, so that the depot found in the context can be
        // traced to this database.
        exec(c, "UPDATE T_PARAMS SET ID_DEPOT_DEF = 7");
    });
    MsgBoxScript box;
    frm->HoldSessionStart();
    frm->show();
    frm->PrepareSessionDossier();
    // Checked before the release: company and settings must already be in the context while no
    // user has logged in.
    EXPECT_EQ(WC().CompanyName, "SARL EXEMPLE");
    EXPECT_EQ(WC().DefaultDepotId, 7);
    ModalScript modal({[&](QDialog* d) {
        answerLogin(d, QStringLiteral("JEAN"), QStringLiteral("SECRET"));
        return -1;
    }});
    frm->ReleaseSessionStart();
    for (int i = 0; i < 50 && modal.shown.isEmpty(); ++i) QCoreApplication::processEvents();
    ASSERT_EQ(modal.shown, QStringList{QStringLiteral("frmPassWord")});
    EXPECT_TRUE(frm->ShortcutsEnabled());
    EXPECT_EQ(frm->lDossier->text(), "D01 - SARL EXEMPLE");
    // Checked a second time because the session start must not lose what was read ahead.
    EXPECT_EQ(WC().DefaultDepotId, 7);
}

TEST_F(MainWindowTest, WhatTheUpgradeCouldNotDoIsSaidOnceAfterTheLogin) {
    // Two invoices of an older year carry one number: the upgrade cannot make
    // the invoice numbers unique and says so.
    openDossier([](fb::Connection& c) {
        exec(c, "DELETE FROM T_SCHEMA_VERSION"); // an older year records no schema version
        // The unique index goes first, otherwise it would refuse the second invoice numbered
        // 000007.
        exec(c, "DROP INDEX UNQ_FENT_NOFACT");
        exec(c, "INSERT INTO FENT (ID_FACT, NOFACT, ID_CLIENT, MP, AVOIR) VALUES (1, '000007', 1, 0, 1)");
        exec(c, "INSERT INTO FENT (ID_FACT, NOFACT, ID_CLIENT, MP, AVOIR) VALUES (2, '000007', 1, 0, 1)");
    });
    // The notes are gathered while openDossier opens the database, and wait there until a session
    // starts.
    ASSERT_FALSE(dm->UpgradeNotes.isEmpty());
    MsgBoxScript box;
    ASSERT_TRUE(showAndLogin("JEAN", "SECRET"));
    // Exactly one box: the notes are grouped in a single message and not given one by one.
    ASSERT_EQ(box.calls.size(), 1u);
    EXPECT_TRUE(box.calls[0].text.startsWith("La mise à jour de la base de données n'a pas pu tout faire :\r"));
    EXPECT_TRUE(box.calls[0].text.contains("FENT")) << box.calls[0].text.toStdString();
    // Emptied once shown, so a later login in the same run does not repeat them.
    EXPECT_TRUE(dm->UpgradeNotes.isEmpty());
}

TEST_F(MainWindowTest, CancelledLoginEndsTheProgram) {
    openDossier();
    MsgBoxScript box;
    ModalScript modal({[](QDialog* d) {
        // Leaves by the dialog's own Cancel button, as a user would, rather than by forcing a
        // result.
        clickButton(d, QStringLiteral("btnCancel"));
        return -1;
    }});
    frm->show();
    frm->FormShow();
    EXPECT_TRUE(frm->SessionCancelled);
    EXPECT_FALSE(frm->isVisible());
    // Cancelling ends the program by itself: the window is hidden and the connection closed, with
    // no further call from the test.
    EXPECT_FALSE(WC().DbConnected);
    EXPECT_FALSE(dm->NARDEX.IsOpen());
    EXPECT_FALSE(box.texts().contains(kBackup));
}

TEST_F(MainWindowTest, DeniedItemLosesItsButtonAndItsShortcut) {
    // Two complete menus and one single item, to cover both ways of losing a button and a
    // shortcut.
    openDossier(deny(1, {"mnpVente", "mnListArt", "mnAchat"}));
    MsgBoxScript box;
    ASSERT_TRUE(showAndLogin("JEAN", "SECRET"));

    // The sales menu is denied: no sales button, whatever its own item says.
    EXPECT_FALSE(itemVisible("mnpVente"));
    // The item keeps its own visible flag although its menu is denied. The buttons therefore
    // cannot rely on that flag alone, which the loop below checks.
    EXPECT_TRUE(itemVisible("mnFact"));
    for (const char* b : {"btnListFact", "btnFact", "btnV_Comptoir", "btnListProf", "btnListBL", "btnListClient",
                          "btnListVCR", "btnEmbClient"})
        EXPECT_FALSE(buttonVisible(b)) << b;
    EXPECT_FALSE(itemVisible("mnListArt"));
    EXPECT_FALSE(buttonVisible("btnListArt"));
    EXPECT_TRUE(frm->MenuItem("mnListArt")->shortcut().isEmpty()) << "Ctrl+A is the denied item's";
    // An item of a denied menu is denied with it, its shortcut too: F2 and F3
    // belong to the sales and purchase menus.
    EXPECT_TRUE(frm->MenuItem("mnListFact")->shortcut().isEmpty());
    EXPECT_TRUE(frm->MenuItem("mnListHA")->shortcut().isEmpty());
    EXPECT_TRUE(frm->MenuItem("mnFact")->shortcut().isEmpty());
    // An item of a menu the user keeps keeps its key.
    EXPECT_EQ(frm->MenuItem("mnFournisseur")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_N));
    // The counter sale's Ctrl+C follows its (hidden) button.
    EXPECT_TRUE(frm->MenuItem("mnV_Comptoir")->shortcut().isEmpty());

    // Dossier and article buttons alone: 3, then 3 + 36 + 10 + 10.
    EXPECT_TRUE(buttonVisible("btnDossier"));
    EXPECT_TRUE(buttonVisible("btnClose"));
    // The first button keeps its place at the left edge whatever is hidden after it.
    EXPECT_EQ(buttonLeft("btnDossier"), 3);
    // Nothing else of the left group shows.
    for (const char* b : {"btnListHA", "btnHa", "btnBC", "btnFournisseur", "btnListVFR", "btnEmbFour"})
        EXPECT_FALSE(buttonVisible(b)) << b;
    // Document rights without rows: granted.
    EXPECT_TRUE(WC().RightFactOnceFV);
    // No message so far, so the two expected below can only come from the keys pressed.
    EXPECT_TRUE(box.calls.empty()) << box.texts().join(" | ").toStdString();

    // The denied items' keys say why nothing opens, as their other ways in do.
    ModalScript modal;
    // These shortcuts were taken off their items, so the answer has to come another way. Ctrl+A
    // belongs to an item denied by name, F2 to one denied through its menu.
    press(Qt::Key_A, Qt::ControlModifier);
    press(Qt::Key_F2);
    EXPECT_EQ(box.texts(), QStringList({kDenied, kDenied}));
    EXPECT_TRUE(modal.shown.isEmpty());
}

TEST_F(MainWindowTest, ToolbarLayoutSkipsHiddenButtons) {
    // User 3 is PAUL, the one who logs in below; rights denied to another id would leave his
    // toolbar unchanged.
    openDossier(deny(3, {"mnpVente", "mnAchat", "mnPrint"}));
    MsgBoxScript box;
    ASSERT_TRUE(showAndLogin("PAUL", "PW3"));
    EXPECT_TRUE(buttonVisible("btnDossier"));
    EXPECT_TRUE(buttonVisible("btnListArt"));
    EXPECT_FALSE(buttonVisible("btnPrint"));
    EXPECT_EQ(buttonLeft("btnDossier"), 3);
    // Hidden buttons take no room, so the second visible one starts at 3 + 36 + 10 + 10 = 59.
    EXPECT_EQ(buttonLeft("btnListArt"), 59);
    for (QToolButton* b : frm->pnlToolBar->findChildren<QToolButton*>())
        if (!b->isHidden() && b->objectName() != "btnClose") {
            EXPECT_EQ(b->geometry().size(), QSize(36, 36)) << b->objectName().toStdString();
        }
}

TEST_F(MainWindowTest, SupervisorOnlyItems) {
    const char* supervisorItems[] = {"mnSQL", "mnRapport", "mnSuperPW", "mnMEP", "mnBA", "mnImportFromNardex"};
    struct Case {
        const char* code;
        const char* password;
        bool supervisor;
        bool usersAndRights;
    };
    // Three levels of user. MANAGER is not in the users list of the fixture, ADMIN2 is an
    // administrator without being supervisor, and JEAN is a simple user.
    const Case cases[] = {
        {"MANAGER", "/TEMIX/", true, true},
        {"ADMIN2", "BOSS", false, true},
        {"JEAN", "SECRET", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        // The framework has already set the fixture up once, so it is torn down first and set up
        // anew. Each user then gets a fresh database and window, and the framework's own TearDown
        // ends the last case.
        TearDown();
        SetUp();
        openDossier();
        MsgBoxScript box;
        ASSERT_TRUE(showAndLogin(c.code, c.password));
        EXPECT_EQ(WC().IsSupervisor, c.supervisor);
        for (const char* n : supervisorItems) EXPECT_EQ(itemVisible(n), c.supervisor) << n;
        // An administrator who is not supervisor still gets these two items, hence the separate
        // column in the cases.
        EXPECT_EQ(itemVisible("mnUsers"), c.usersAndRights);
        EXPECT_EQ(itemVisible("mnSecure"), c.usersAndRights);
        // The shortcut goes with the item: where the item is hidden, its key must be gone too.
        EXPECT_EQ(frm->MenuItem("mnSQL")->shortcut().isEmpty(), !c.supervisor);
        // Items offered to the three kinds of user, which shows that the filter does not take away
        // too much.
        EXPECT_TRUE(itemVisible("mnClose"));
        EXPECT_TRUE(itemVisible("mnParam"));
    }
}

// The login that follows a change of year (or "Connexion") gives the menus
// of the user who logs in: a user after the supervisor sees none of the
// supervisor's items.
TEST_F(MainWindowTest, TheLoginAfterAChangeOfYearGivesTheNewUsersMenus) {
    openDossier();
    MsgBoxScript box;
    // The supervisor logs in first, so that the items are really on display before the second
    // login has to remove them.
    ASSERT_TRUE(showAndLogin("MANAGER", "/TEMIX/"));
    ASSERT_TRUE(itemVisible("mnSQL"));
    {
        ModalScript modal({[](QDialog* d) {
            answerLogin(d, QStringLiteral("JEAN"), QStringLiteral("SECRET"));
            return -1;
        }});
        // Logs in again on the same window, which is not rebuilt. Items shown for the previous
        // user must therefore be actively hidden, not merely left as they are.
        ASSERT_TRUE(MainHooks().Login());
    }
    EXPECT_FALSE(WC().IsSupervisor);
    for (const char* n : {"mnSQL", "mnSuperPW", "mnBA", "mnImportFromNardex", "mnUsers", "mnSecure"})
        EXPECT_FALSE(itemVisible(n)) << n;
}

TEST_F(MainWindowTest, TillModeTurnoverPanelAndItsKey) {
    struct Case {
        bool tarvo;
        const char* denied; // the item, or the menu holding it
    };
    // Till mode with full rights, with the item denied, with its menu denied, and till mode off.
    for (const Case c :
         {Case{true, nullptr}, Case{true, "mnDisplayCa_Caisse"}, Case{true, "mnpCaisse"}, Case{false, nullptr}}) {
        SCOPED_TRACE(testing::Message() << "tarvo " << c.tarvo << " denied " << (c.denied ? c.denied : "-"));
        // Denying the item alone leaves the menu visible; denying mnpCaisse hides the menu itself.
        // The null test comes first because two of the cases deny nothing.
        const bool menuDenied = c.denied && qstrcmp(c.denied, "mnpCaisse") == 0;
        TearDown();
        SetUp();
        {
            // Written before openDossier, so that the option is there when the start-up reads it;
            // the assertion on OptTarvo confirms it was taken.
            IniFile ini(testHome() + "NARDEX.INI");
            ini.WriteString("INSTALLATION", "TARVO", c.tarvo ? "1" : "0");
        }
        openDossier([&](fb::Connection& conn) {
            if (c.denied) deny(1, {QString::fromUtf8(c.denied)})(conn);
            const QDate today = QDate::currentDate();
            rows::Ticket(conn, 1, today, {{"MT_ESP", "1500.50"}, {"MT_CHQ", "1000"}, {"MT_REM", "0.50"}});
            // Dated three days back, so this ticket must count in the total but not in the
            // turnover of the day.
            rows::Ticket(conn, 2, today.addDays(-3), {{"MT_ESP", "10000"}, {"MT_CHQ", "0"}, {"MT_REM", "0"}});
        });
        ASSERT_EQ(WC().OptTarvo, c.tarvo);
        MsgBoxScript box;
        ASSERT_TRUE(showAndLogin("JEAN", "SECRET"));
        EXPECT_EQ(itemVisible("mnpCaisse"), c.tarvo && !menuDenied);
        EXPECT_EQ(itemVisible("mnVendor"), c.tarvo);
        EXPECT_EQ(itemVisible("mnV_Comptoir"), !c.tarvo);
        EXPECT_EQ(buttonVisible("btnV_Comptoir"), !c.tarvo);
        // Each mode leaves something out: till mode the counter sale, the other mode the till
        // menu. Whichever is left out must carry tag 300.
        EXPECT_EQ(TfrmMain::Tag(frm->MenuItem(c.tarvo ? "mnV_Comptoir" : "mnpCaisse")), 300);

        if (c.tarvo && !c.denied) {
            // Not while a modal window is open over the main window.
            QDialog modalWindow(frm.get());
            modalWindow.setModal(true);
            modalWindow.show();
            // The key is sent to the main window although a modal dialog is open over it. The
            // panel must stay closed, otherwise the next press would close it instead of opening
            // it.
            press(Qt::Key_F10);
            EXPECT_TRUE(frm->pnlCaCaisse->isHidden());
            modalWindow.close();
        }
        press(Qt::Key_F10);
        // Denied by the user's rights, the key says so; left out by the
        // till mode, it does nothing.
        EXPECT_EQ(box.texts(), c.denied ? QStringList{kDenied} : QStringList{});
        const bool toggles = c.tarvo && !c.denied;
        EXPECT_EQ(!frm->pnlCaCaisse->isHidden(), toggles);
        if (toggles) {
            // Today's ticket gives 1500.50 + 1000 - 0.50 = 2500.00, the reduction being taken off.
            // The older ticket adds 10000, hence 12 500.00 in all on the next line.
            EXPECT_EQ(frm->lCaDay->text(), "2 500.00");
            EXPECT_EQ(frm->lCaTot->text(), "12 500.00");
            press(Qt::Key_F10);
            EXPECT_TRUE(frm->pnlCaCaisse->isHidden());
        }
    }
}

TEST_F(MainWindowTest, CalendarOnceAndEscapeAsks) {
    openDossier();
    // The single scripted answer is meant for the question asked by Escape.
    MsgBoxScript box({mrNo});
    ASSERT_TRUE(showAndLogin("JEAN", "SECRET"));
    // Counts visible calendars only, since a closed one may still be listed among the top-level
    // widgets.
    auto calendars = [] {
        int n = 0;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<TfrmCalendar*>(w) && w->isVisible()) ++n;
        return n;
    };
    press(Qt::Key_F6);
    press(Qt::Key_F6);
    EXPECT_EQ(calendars(), 1);
    // Closed before Escape is tried, so that only the main window is left to react to that key.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* c = qobject_cast<TfrmCalendar*>(w)) c->close();

    press(Qt::Key_Escape);
    ASSERT_EQ(box.texts(), QStringList({"Quitter l'application ?"}));
    EXPECT_TRUE(frm->isVisible());
}

TEST_F(MainWindowTest, ClosingWritesParamAndOffersTheBackup) {
    openDossier();
    // Answers are used in order: the first attempt to close gets Cancel, the second gets No.
    MsgBoxScript box({mrCancel, mrNo});
    ASSERT_TRUE(showAndLogin("JEAN", "SECRET"));
    // Cancel keeps the program running.
    EXPECT_FALSE(frm->close());
    EXPECT_TRUE(frm->isVisible());
    EXPECT_TRUE(WC().DbConnected);
    EXPECT_EQ(box.texts(), QStringList({kBackup}));
    IniFile ini(testHome() + "NARDEX.INI");
    // Already written although the close was cancelled, so these values do not depend on the
    // program really ending.
    EXPECT_EQ(ini.ReadString("PARAM", "USERID"), "JEAN");
    EXPECT_EQ(ini.ReadString("PARAM", "CD_DOSSIER"), "D01");
    EXPECT_EQ(ini.ReadString("PARAM", "DB_PATH"), WC().DatabaseName);

    // No: the log-off is recorded and the connection closed.
    EXPECT_TRUE(frm->close());
    // The list keeps growing, so the second entry is the question asked by the second close.
    EXPECT_EQ(box.texts(), QStringList({kBackup, kBackup}));
    EXPECT_FALSE(WC().DbConnected);
    // The session's connection is closed by now, so the records are read through one of the test's
    // own.
    fb::Connection c;
    c.Open(WC().DatabaseName, WC().DbUser, WC().DbPassword);
    EXPECT_EQ(scalar(c, "SELECT COUNT(*) FROM T_LOGGING WHERE ID_USER=1 AND DATE_LOG_OFF IS NULL"), 0);
    // With the count above this means one log-on row, completed by its log-off date and not
    // doubled by a second row.
    EXPECT_EQ(scalar(c, "SELECT COUNT(*) FROM T_LOGGING WHERE ID_USER=1 AND DATE_LOG_OFF IS NOT NULL"), 1);
}

TEST_F(MainWindowTest, ServerDatabaseClosesWithoutTheBackupQuestion) {
    openDossier();
    MsgBoxScript box;
    ASSERT_TRUE(showAndLogin("JEAN", "SECRET"));
    // Set after the login: the database opened is still the local copy, and only the context now
    // says that it is on a server.
    WC().ServerAddress = QStringLiteral("192.0.2.10");
    EXPECT_TRUE(frm->close());
    EXPECT_FALSE(box.texts().contains(kBackup));
    EXPECT_FALSE(WC().DbConnected);
}

TEST_F(MainWindowTest, ForcedLogOffFromAnotherWorkstation) {
    openDossier();
    MsgBoxScript box;
    ASSERT_TRUE(showAndLogin("JEAN", "SECRET"));
    // A single blink shortens the countdown, so the test does not have to sit through the normal
    // one.
    frm->ForcedLogOffBlinks = 1;

    fb::Connection other;
    // A second attachment plays the other workstation. It also stays usable for the checks once
    // the session's connection is gone.
    other.Open(WC().DatabaseName, WC().DbUser, WC().DbPassword);
    // A request for somebody else leaves this workstation alone.
    exec(other, "INSERT INTO T_LOG_OFF (ID_USER, ID_USER_LOGGED_OFF, PGM) VALUES (2, 3, 'F')");
    // Leaves time for the request to be looked at, so that finding the timer still idle means
    // something.
    QTest::qWait(1500);
    EXPECT_TRUE(frm->isVisible());
    EXPECT_FALSE(frm->Disconnect_Timer->isActive());

    // ADMIN2 logs JEAN off.
    QString shown;
    QTimer probe;
    // The message window is only there for a while, so its text is copied every 100 ms and can be
    // checked after it has gone.
    QObject::connect(&probe, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* i = qobject_cast<TfrmInfos*>(w); i && i->isVisible()) shown = i->lInfos->text();
    });
    probe.start(100);
    exec(other, "INSERT INTO T_LOG_OFF (ID_USER, ID_USER_LOGGED_OFF, PGM) VALUES (2, 1, 'F')");
    // Either sign will do: with a single blink the window may already be hidden between two looks
    // at the timer.
    EXPECT_TRUE(WaitUntil([&] { return frm->Disconnect_Timer->isActive() || !frm->isVisible(); }, 10000));
    EXPECT_TRUE(shown.contains("Vous serez déconnecté dans quelques secondes !")) << shown.toStdString();
    // Two spaces stand between name and first name, as the message is expected to join them.
    EXPECT_TRUE(shown.contains("NOM ADMIN2  PRENOM")) << shown.toStdString();
    EXPECT_TRUE(WaitUntil([&] { return !frm->isVisible(); }, 6000));
    EXPECT_TRUE(WC().ForcedClose);
    EXPECT_FALSE(box.texts().contains(kBackup));
    // The forced close ends the session like a normal one, but without the backup question, since
    // nobody may be there to answer it.
    EXPECT_FALSE(WC().DbConnected);
    // The request was taken away; the other one stays.
    EXPECT_EQ(scalar(other, "SELECT COUNT(*) FROM T_LOG_OFF WHERE ID_USER_LOGGED_OFF=1"), 0);
    EXPECT_EQ(scalar(other, "SELECT COUNT(*) FROM T_LOG_OFF WHERE ID_USER_LOGGED_OFF=3"), 1);
    EXPECT_EQ(scalar(other, "SELECT COUNT(*) FROM T_LOGGING WHERE ID_USER=1 AND DATE_LOG_OFF IS NULL"), 0);
}

TEST_F(MainWindowTest, ADatabaseErrorAtTheSessionStartIsShownAndTheConnectionOfferedAgain) {
    // The settings row or the company identity (both read with the dossier's
    // settings, before the login, as the command line's prints read them)
    // cannot be read: a column whose value the engine cannot compute.
    struct Case {
        const char* table;
        bool loginShown;
    };
    // Neither case expects a login dialog, because both tables are read before it is shown.
    for (const Case c : {Case{"T_PARAMS", false}, Case{"FDOS", false}}) {
        SCOPED_TRACE(c.table);
        TearDown();
        SetUp();
        // The fixture object is the same for both cases, so a name left by the first would spoil
        // the second.
        loginSeen.clear();
        const QString table = QString::fromUtf8(c.table);
        openDossier([&](fb::Connection& conn) {
            // A computed column is worked out when a row is read, so the table needs a row for the
            // error to occur. This also makes sure it holds exactly one.
            if (table == QLatin1String("FDOS")) {
                exec(conn, "DELETE FROM FDOS");
                exec(conn, "INSERT INTO FDOS (STATUT, NOM) VALUES ('', 'SARL EXEMPLE')");
            }
            // The column can be added without error, because the division is evaluated only when
            // the column is selected. Reading the row at the session start then fails.
            exec(conn, "ALTER TABLE " + table + " ADD BROKEN COMPUTED BY (1/0)");
        });
        MsgBoxScript box;
        // False through the shortcuts staying off: this start is a failure, not a cancellation, as
        // SessionCancelled shows below.
        EXPECT_FALSE(showAndLogin("JEAN", "SECRET"));
        EXPECT_EQ(!loginSeen.isEmpty(), c.loginShown);

        // What failed, in French, in the error box; the engine's own text
        // stays in the log.
        ASSERT_FALSE(box.calls.empty());
        // The last box is the one checked, whatever other messages came before it.
        EXPECT_EQ(box.calls.back().type, mtError);
        EXPECT_TRUE(box.calls.back().text.contains(QStringLiteral("divise par zéro")))
            << box.texts().join(" | ").toStdString();
        EXPECT_FALSE(box.calls.back().text.contains("divide", Qt::CaseInsensitive))
            << box.texts().join(" | ").toStdString();
        // The program goes on, disconnected, with the reduced menu.
        EXPECT_TRUE(frm->isVisible());
        EXPECT_FALSE(frm->SessionCancelled);
        EXPECT_FALSE(WC().DbConnected);
        EXPECT_FALSE(dm->NARDEX.IsOpen());
        EXPECT_FALSE(frm->ShortcutsEnabled());
        QStringList visible;
        for (QAction* a : frm->MenuItems())
            if (a->isVisible()) visible << a->objectName();
        // The same list as without any connection, so the user can try "Connexion" again or leave.
        EXPECT_EQ(visible, QStringList({"mnpFichier", "mnConnexion", "mnClose", "mnAPropos"}));
        EXPECT_TRUE(buttonVisible("btnConnexion"));
        // A log-on recorded before the failure is closed with the connection.
        fb::Connection other;
        other.Open(WC().DatabaseName, WC().DbUser, WC().DbPassword);
        EXPECT_EQ(scalar(other, "SELECT COUNT(*) FROM T_LOGGING WHERE ID_USER=1 AND DATE_LOG_OFF IS NULL"), 0);
    }
}

TEST_F(MainWindowTest, ForcedLogOffLocksTheMenusAndRejectsAnOpenModalWindow) {
    openDossier();
    MsgBoxScript box;
    ASSERT_TRUE(showAndLogin("JEAN", "SECRET"));
    frm->ForcedLogOffBlinks = 1;

    // While the message is up: neither the menu bar nor the toolbar answers.
    bool messageSeen = false, menuLocked = true, toolbarLocked = true;
    QTimer probe;
    QObject::connect(&probe, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* i = qobject_cast<TfrmInfos*>(w); i && i->isVisible()) {
                messageSeen = true;
                // Starts true and is combined at each look, so a single moment with the menu bar
                // enabled makes it false for good. The messageSeen flag guards against a test that
                // never looked.
                menuLocked = menuLocked && !frm->menuBar()->isEnabled();
                // Checks a button besides the panel: a child widget of a disabled parent must
                // report itself disabled too.
                toolbarLocked =
                    toolbarLocked && !frm->pnlToolBar->isEnabled() && !frm->ToolButton("btnListArt")->isEnabled();
            }
    });
    probe.start(100);

    // A window the user has open, in its own modal loop, when the request
    // comes; without the fix it stays open on a closed connection.
    QDialog editor(frm.get());
    editor.setObjectName("frmEditor");
    QTimer guard;
    guard.setSingleShot(true);
    // A safety net: if nothing closes the dialog within 30 seconds, it ends with 99, so the test
    // fails on the result instead of hanging.
    QObject::connect(&guard, &QTimer::timeout, &editor, [&editor] { editor.done(99); });
    guard.start(30000);
    fb::Connection other;
    other.Open(WC().DatabaseName, WC().DbUser, WC().DbPassword);
    exec(other, "INSERT INTO T_LOG_OFF (ID_USER, ID_USER_LOGGED_OFF, PGM) VALUES (2, 1, 'F')");
    // With a responder in place ShowModal could be answered by a script, and the real loop would
    // not be tested.
    ASSERT_FALSE(HasModalResponder());
    // The request is already in the database. The log-off and both timers of the test run inside
    // this nested event loop, and the call returns once the dialog is rejected.
    const int result = ShowModal(&editor); // the real modal loop
    EXPECT_EQ(result, int(QDialog::Rejected));
    EXPECT_TRUE(messageSeen);
    EXPECT_TRUE(menuLocked);
    EXPECT_TRUE(toolbarLocked);

    EXPECT_TRUE(WaitUntil([&] { return !frm->isVisible(); }, 5000));
    EXPECT_TRUE(WC().ForcedClose);
    EXPECT_FALSE(WC().DbConnected);
    EXPECT_FALSE(box.texts().contains(kBackup));
    EXPECT_EQ(scalar(other, "SELECT COUNT(*) FROM T_LOGGING WHERE ID_USER=1 AND DATE_LOG_OFF IS NULL"), 0);
}

TEST_F(MainWindowTest, BackgroundPictureItemsCheckTheirWriteRight) {
    struct Case {
        int level; // JEAN's right on both items; -1: no row
        bool allowed;
    };
    // Level 1 lets the user see the items but not use them, level 2 allows the change, and no row
    // at all counts as allowed.
    for (const Case c : {Case{1, false}, Case{2, true}, Case{-1, true}}) {
        SCOPED_TRACE(testing::Message() << "level " << c.level);
        TearDown();
        SetUp();
        openDossier([&](fb::Connection& conn) {
            if (c.level < 0) return;
            // Gives the rows the numbers 201 and 202.
            int n = 200;
            for (const char* item : {"MNCHANGERIMAGE", "MNRESTAURERIMAGE"})
                exec(conn,
                     QStringLiteral("INSERT INTO T_SECUR (ID_SECUR, ID_USER, OBJECT_NAME, TYPE_ACCES, TV_LEVEL, "
                                    "NB_CHILD, OBJECT_TYPE) VALUES (%1, 1, '%2', %3, 0, 0, 0)")
                         .arg(++n)
                         .arg(QString::fromUtf8(item))
                         .arg(c.level));
        });
        MsgBoxScript box;
        ASSERT_TRUE(showAndLogin("JEAN", "SECRET"));
        EXPECT_TRUE(itemVisible("mnChangerImage")); // reading is allowed
        const QString iniPath = WC().DossierSettingsDir + "NARDEX.INI";
        // A picture is set beforehand, so that restoring the default has something to clear and a
        // refusal something to leave in place.
        IniFile(iniPath).WriteString("PARAMS", "IMAGE", "fond.bmp");

        ModalScript modal; // the file dialog, when it opens, is cancelled
        frm->MenuItem("mnChangerImage")->trigger();
        frm->MenuItem("mnRestaurerImage")->trigger();
        if (c.allowed) {
            // Only the change opens a dialog. As it is cancelled, the one message expected comes
            // from the restore, which also empties the entry.
            EXPECT_EQ(modal.shown, QStringList({"OpenPictureDialog1"}));
            EXPECT_EQ(box.texts(), QStringList({"L'image sera active au prochain démarrage du programme"}));
            EXPECT_TRUE(IniFile(iniPath).ReadString("PARAMS", "IMAGE").isEmpty());
        } else {
            EXPECT_TRUE(modal.shown.isEmpty());
            // One refusal for each item, and the picture set above must still be there.
            EXPECT_EQ(box.texts(), QStringList({kDenied, kDenied}));
            EXPECT_EQ(IniFile(iniPath).ReadString("PARAMS", "IMAGE"), "fond.bmp");
        }
    }
}

TEST_F(MainWindowTest, PrinterSetupKeepsTheChosenPrinterForTheSession) {
    openDossier();
    MsgBoxScript box;
    ASSERT_TRUE(showAndLogin("JEAN", "SECRET"));
    WC().DefaultPrinterName = "Imprimante du comptoir";
    // A marker that differs from an empty text, because a system without printers can give an
    // empty name even though the dialog was accepted.
    QString chosen = "<none>";
    // Two steps used in order: the first dialog is cancelled, the second accepted.
    ModalScript modal({[](QDialog* d) {
                           EXPECT_NE(qobject_cast<QPrintDialog*>(d), nullptr);
                           return int(QDialog::Rejected);
                       },
                       [&chosen](QDialog* d) {
                           auto* p = qobject_cast<QPrintDialog*>(d);
                           // A dialog of another type is rejected instead of being used through a
                           // null pointer; the marker then stays and the test fails below.
                           if (!p) return int(QDialog::Rejected);
                           chosen = p->printer()->printerName();
                           return int(QDialog::Accepted);
                       }});
    // Cancelled: the session keeps its printer.
    frm->MenuItem("Configurationdelimprimante1")->trigger();
    EXPECT_EQ(WC().DefaultPrinterName, "Imprimante du comptoir");
    // Accepted: the printer the dialog holds becomes the session's.
    frm->MenuItem("Configurationdelimprimante1")->trigger();
    EXPECT_EQ(modal.shown.size(), 2);
    EXPECT_NE(chosen, "<none>");
    EXPECT_EQ(WC().DefaultPrinterName, chosen);
    EXPECT_TRUE(box.calls.empty()) << box.texts().join(" | ").toStdString();
}

TEST_F(MainWindowTest, StatusPanelFiveFollowsTheFoldersTheStartUpCreated) {
    // A plain file stands where a folder must be created.
    struct Case {
        const char* blocked;
        const char* panel;
    };
    for (const Case c : {Case{"Temp", "NT"}, Case{"D01", ""}, Case{nullptr, "MONO"}}) {
        SCOPED_TRACE(c.blocked ? c.blocked : "-");
        TearDown();
        SetUp();
        // The obstacle must be there before the window is built, since the folders are created
        // during its construction.
        if (c.blocked) {
            QFile f(testHome() + QString::fromUtf8(c.blocked));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("x");
        }
        MsgBoxScript box;
        frm = std::make_unique<TfrmMain>();
        // The start-up goes on when a folder cannot be made: the window exists, and reports the
        // start as incomplete with one message.
        EXPECT_EQ(frm->StartupStatus, c.blocked ? StartupResult::Incomplete : StartupResult::Ok);
        EXPECT_EQ(frm->StatusPanel(5)->text(), QString::fromUtf8(c.panel));
        EXPECT_EQ(box.calls.size(), c.blocked ? 1u : 0u);
    }
}

TEST_F(MainWindowTest, EveryMenuOfTheBarHasItsOwnAltLetter) {
    frm = std::make_unique<TfrmMain>();
    QStringList letters;
    for (QAction* a : frm->menuBar()->actions()) {
        if (a->isSeparator()) continue;
        // Taken from the letter after the ampersand: "&Fichier" gives Alt+F. An empty sequence
        // means that the caption has none.
        const QKeySequence mnemonic = QKeySequence::mnemonic(a->text());
        EXPECT_FALSE(mnemonic.isEmpty()) << a->objectName().toStdString() << " has no Alt+letter";
        const QString letter = mnemonic.toString();
        // Qt cannot open a menu directly by its letter when two share it, so a repeated letter
        // would break the keyboard access to both.
        EXPECT_FALSE(letters.contains(letter)) << letter.toStdString() << " twice in the menu bar";
        letters << letter;
    }
    // Also makes sure that the loop really went over the eight menus and not over an empty bar.
    EXPECT_EQ(letters.size(), 8);
}

TEST_F(MainWindowTest, RightsObjectNamesAreItemsOfTheMenuTree) {
    frm = std::make_unique<TfrmMain>();
    // A right on a name missing from the tree would deny nothing, so each constant used for rights
    // must match a real item.
    for (QLatin1String name : kMenuRightsObjects) EXPECT_TRUE(frm->MenuExists(name)) << name.data();
}

TEST_F(MainWindowTest, AnItemRegisteredByASubsystemRunsItsHandlerWithTheMainWindow) {
    QWidget* given = nullptr;
    // Registered before the window is built, because that is when the item and its button are
    // enabled.
    RegisterMenuHandler(QStringLiteral("mnFact"), [&given](QWidget* w) { given = w; });
    frm = std::make_unique<TfrmMain>();
    // Taken out at once, so that windows built by later tests do not find it. The trigger below
    // still works, which shows that the window keeps the handler it was built with.
    RegisterMenuHandler(QStringLiteral("mnFact"), nullptr);
    // Looked up through the rights constant, which checks that it names the same item as the
    // literal used for registering.
    QAction* item = frm->MenuItem(kObjSalesInvoice);
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(item->isEnabled());
    EXPECT_TRUE(frm->ToolButton("btnFact")->isEnabled());
    item->trigger();
    EXPECT_EQ(given, frm.get());
}

TEST_F(MainWindowTest, ExitBackupAnsweredYes) {
    struct Case {
        const char* name;
        bool registered;
        bool made;
        bool closes;
        QStringList messages;
    };
    // Yes with no backup available says so and closes all the same; a backup that was made closes;
    // one that failed keeps the program open, so the user does not leave believing the data was
    // saved.
    const Case cases[] = {
        {"no exit backup in the program", false, false, true, {kBackup, "Aucune sauvegarde n'a été faite."}},
        {"backup made", true, true, true, {kBackup}},
        {"backup not made", true, false, false, {kBackup}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        openDossier();
        MsgBoxScript box({mrYes});
        ASSERT_TRUE(showAndLogin("JEAN", "SECRET"));
        int calls = 0;
        QWidget* parent = nullptr;
        if (c.registered)
            RegisterExitBackup([&, made = c.made](QWidget* w) {
                ++calls;
                parent = w;
                return made;
            });
        const bool closed = frm->close();
        // Removed before anything is checked, because the function refers to variables of this
        // round of the loop.
        RegisterExitBackup(nullptr);
        EXPECT_EQ(closed, c.closes);
        EXPECT_EQ(box.texts(), c.messages);
        EXPECT_EQ(calls, c.registered ? 1 : 0);
        if (c.registered) {
            EXPECT_EQ(parent, frm.get());
        }
        // A refused close must leave the session connected and usable.
        EXPECT_EQ(WC().DbConnected, !c.closes);
    }
}

TEST_F(MainWindowTest, EndOnSignalRollsBackWhatIsPendingAndRecordsTheLogOff) {
    openDossier();
    MsgBoxScript box;
    ASSERT_TRUE(showAndLogin("JEAN", "SECRET"));
    // A step left something uncommitted on the session's connection.
    dm->NARDEX.ExecuteImmediate(QStringLiteral("UPDATE T_USERS SET NOM='PENDING' WHERE ID_USER=3"));
    // Makes sure the change is really pending; had it been committed already, the check on the
    // rollback would prove nothing.
    ASSERT_TRUE(dm->NARDEX.InTransaction());
    frm->EndOnSignal();
    EXPECT_FALSE(frm->isVisible());
    EXPECT_FALSE(WC().DbConnected);
    EXPECT_FALSE(box.texts().contains(kBackup)) << "no backup question on a signal";
    fb::Connection c;
    c.Open(WC().DatabaseName, WC().DbUser, WC().DbPassword);
    // Read through a new connection, which sees committed data only. The pending name must be
    // gone, whereas the log-off written during the closing must have been kept.
    EXPECT_EQ(scalar(c, "SELECT COUNT(*) FROM T_USERS WHERE NOM='PENDING'"), 0);
    EXPECT_EQ(scalar(c, "SELECT COUNT(*) FROM T_LOGGING WHERE ID_USER=1 AND DATE_LOG_OFF IS NOT NULL"), 1);
    EXPECT_EQ(scalar(c, "SELECT COUNT(*) FROM T_LOGGING WHERE ID_USER=1 AND DATE_LOG_OFF IS NULL"), 0);
}

TEST_F(MainWindowTest, EndOnSignalCancelsAnOpenDialogBeforeTheConnectionGoes) {
    openDossier();
    MsgBoxScript box;
    ASSERT_TRUE(showAndLogin("JEAN", "SECRET"));
    // Fires inside the dialog's own event loop, 200 ms after the dialog opens, as a signal would
    // while a user has a window open.
    QTimer::singleShot(200, frm.get(), [this] { frm->EndOnSignal(); });
    // A window the user left open when the signal came.
    QDialog dlg(frm.get());
    // The dialog has to be cancelled by the program itself, since nothing in the test closes it.
    EXPECT_EQ(dlg.exec(), QDialog::Rejected);
    EXPECT_TRUE(WC().DbConnected) << "the dialog's caller finishes before the connection goes";
    // The rest of the closing follows once control is back in the event loop. Waits up to 60 times
    // 50 ms, so 3 seconds at most.
    for (int i = 0; i < 60 && WC().DbConnected; ++i) QTest::qWait(50);
    EXPECT_FALSE(WC().DbConnected);
    EXPECT_FALSE(frm->isVisible());
    EXPECT_TRUE(box.calls.empty()) << box.texts().join(" | ").toStdString();
    fb::Connection c;
    c.Open(WC().DatabaseName, WC().DbUser, WC().DbPassword);
    EXPECT_EQ(scalar(c, "SELECT COUNT(*) FROM T_LOGGING WHERE ID_USER=1 AND DATE_LOG_OFF IS NOT NULL"), 1);
}

TEST_F(MainWindowTest, TheTestLoginTypesIntoTheLoginDialogWhichStillChecksThePassword) {
    struct Case {
        const char* script;
        bool session;
    };
    for (const Case c : {Case{"JEAN:WRONG", false}, Case{"JEAN:SECRET", true}}) {
        SCOPED_TRACE(c.script);
        TearDown();
        SetUp();
        openDossier();
        // Set before the window is shown, so that it is there when the login dialog opens, and
        // removed afterwards to keep it from the tests that follow.
        qputenv("NARDEX_TEST_LOGIN", c.script);
        MsgBoxScript box;
        // The dialog stays up a while, as for a user: the test login types
        // into it and presses OK.
        ModalScript modal({[](QDialog* d) {
            // Waits up to 30 times 100 ms for the dialog to be accepted. A refused password leaves
            // the result at 0, so the wait runs its full 3 seconds and the returned 0 counts as a
            // cancelled login.
            for (int i = 0; i < 30 && d->result() == 0; ++i) QTest::qWait(100);
            return d->result();
        }});
        frm->show();
        frm->FormShow();
        qunsetenv("NARDEX_TEST_LOGIN");
        EXPECT_EQ(!frm->SessionCancelled && frm->ShortcutsEnabled(), c.session);
        // The refusal message must appear for the wrong password alone, which shows that the typed
        // login goes through the dialog's normal check.
        EXPECT_EQ(box.texts().contains("Combinaison Utilisateur et Mot de Passe incorrecte !"), !c.session);
    }
}

} // namespace
