// The connection, dossier and year windows from the main window's menu.
#include <QAction>
#include <QLabel>
#include <QToolButton>
#include <gtest/gtest.h>
#include <memory>
#include "ConnectTestEnv.h"
#include "core/UDossier.h"
#include "core/UExercice.h"
#include "core/UMain.h"
#include "support/MainWindowFixture.h"
#include "support/UserRows.h"

using namespace admtest;

namespace {

// Answers a password dialog. The code and password are kept as bare pointers, so they must outlive
// the step; the string literals passed below do.
ModalScript::Step login(const char* code, const char* password) {
    return [code, password](QDialog* d) {
        EXPECT_EQ(d->objectName(), QStringLiteral("frmPassWord"));
        // A password dialog without a user field has nothing to fill in and is accepted at once;
        // otherwise answerLogin does the typing and the step returns -1 instead of a dialog
        // result.
        if (!d->findChild<QWidget*>(QStringLiteral("edUser"))) return int(QDialog::Accepted);
        answerLogin(d, QLatin1String(code), QLatin1String(password));
        return -1;
    };
}

// Starts each test with dossier D01 open, one user in it, and the main window shown with that user
// logged in.
class MainMenuTest : public MainWindowFixture {
protected:
    // The order matters: the user row must be in the database before the window is shown, because
    // showing it brings up the login that JEAN answers.
    void SetUp() override {
        MainWindowFixture::SetUp();
        openDossier([](fb::Connection& c) {
            InsertUser(c,
                       {.id = 1,
                        .code = QStringLiteral("JEAN"),
                        .password = QStringLiteral("SECRET"),
                        .nom = QStringLiteral("BENALI"),
                        .prenom = QStringLiteral("JEAN"),
                        .type = 0});
        });
        // A fatal failure inside openDossier only leaves that helper, so it has to be looked for
        // here before the window is built on a dossier that did not open.
        if (HasFatalFailure()) return;
        showMainWindow(login("JEAN", "SECRET"));
        // Enabled shortcuts stand for a completed login. If they are off, this fatal failure keeps
        // the test body from running.
        ASSERT_TRUE(frm->ShortcutsEnabled());
    }
    QString label(const char* name) const { return frm->findChild<QLabel*>(QLatin1String(name))->text(); }
};

} // namespace

TEST_F(MainMenuTest, ItemsAreOfferedAndOpenTheirWindows) {
    for (const char* name : {"mnSelectDossier", "mnDossier", "mnChangeYear", "mnConnection"})
        EXPECT_TRUE(frm->ItemOffered(QLatin1String(name))) << name;
    EXPECT_TRUE(frm->ToolButton(QStringLiteral("btnDossier"))->isEnabled());

    // No answer is scripted because no message is expected; the last line of the test requires the
    // list of calls to be empty.
    MsgBoxScript box;
    // The steps are used in the order the windows appear: the dossier window from the menu item
    // first, then the picker from the tool button.
    ModalScript modal({[](QDialog* d) {
                           auto* f = qobject_cast<TfrmDossier*>(d);
                           EXPECT_TRUE(f);
                           clickButton(d, QStringLiteral("btnModifier"));
                           typeInto(d, QStringLiteral("edNom"), QStringLiteral("SARL ATLAS"));
                           clickButton(d, QStringLiteral("btnValider"));
                           // Leaving by reject after btnValider shows that the new name was saved
                           // by that button, not by closing the window.
                           d->reject();
                           return d->result();
                       },
                       [](QDialog* d) { // the dossier picker, left alone
                           d->reject();
                           return d->result();
                       }});
    frm->MenuItem(QStringLiteral("mnDossier"))->trigger();
    EXPECT_EQ(label("lDossier"), QStringLiteral("D01 - SARL ATLAS"));
    QTest::mouseClick(frm->ToolButton(QStringLiteral("btnDossier")), Qt::LeftButton);
    EXPECT_EQ(modal.shown, QStringList({QStringLiteral("frmDossier"), QStringLiteral("frmSelectDossier")}));
    EXPECT_TRUE(box.calls.empty()) << box.texts().join(QLatin1Char('|')).toStdString();
}

TEST_F(MainMenuTest, F8ChangesTheYearLogsInAgainAndRefreshesTheLabels) {
    // Read before the change, since the context itself moves to the new year.
    const int year = WC().ExerciseYear;
    // The January warning (outside January), then the login's question: the
    // day logged in (today) lies outside the next exercise.
    MsgBoxScript box({mrYes, mrYes});
    // The right arrow moves the choice one year on. The second step answers the login that the
    // change of year brings up again.
    ModalScript modal({[&](QDialog* d) {
                           auto* f = qobject_cast<TfrmChangeYear*>(d);
                           EXPECT_TRUE(f);
                           QTest::keyClick(f, Qt::Key_Right);
                           clickButton(f, QStringLiteral("btnOk"));
                           return f->result();
                       },
                       login("JEAN", "SECRET")});
    frm->MenuItem(QStringLiteral("mnChangeYear"))->trigger();
    EXPECT_EQ(modal.shown, QStringList({QStringLiteral("frmChangeYear"), QStringLiteral("frmPassWord")}));
    // The number of questions depends on the day the test runs, so only the upper limit is
    // checked: two answers are scripted and a January run may use fewer.
    EXPECT_LE(box.calls.size(), 2u) << box.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(WC().ExerciseYear, year + 1);
    EXPECT_EQ(label("lExer"), QString::number(year + 1));
    EXPECT_EQ(frm->StatusPanel(1)->text(), QString::number(year + 1));
    // The status panel, the context and the open connection must all name the same database; an
    // update that missed one of them would show here.
    EXPECT_EQ(frm->StatusPanel(7)->text(), WC().DatabaseName);
    EXPECT_TRUE(WC().DatabaseName.endsWith(DossierDatabaseFileName(QStringLiteral("D01"), year + 1)));
    EXPECT_EQ(dm->NARDEX.Database(), WC().DatabaseName);
    EXPECT_TRUE(frm->ShortcutsEnabled());
}
