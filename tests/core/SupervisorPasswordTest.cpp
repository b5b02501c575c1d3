// No password built into the program opens anything once the shop has chosen
// its own: the second built-in one is no MANAGER's old password any more, and
// the supervisor's chosen password is kept with the dossier, so a second
// program folder (another workstation, a reinstall) on the same dossier asks
// for it and refuses the delivered one.
#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include "LoginTestUtil.h"
#include "core/UAwalProto.h"
#include "core/UChangePassWord.h"
#include "core/UPassWord.h"
#include "core/UPasswords.h"
#include "core/USession.h"
#include "core/UStartup.h"
#include "core/global.h"
#include "platform/IniFile.h"
#include "support/UserRows.h"
#include "ui/Modal.h"
#include "ui/UEditHelpers.h"
#include <QTabWidget>
#include <functional>

using namespace logintest;

namespace {

class SupervisorPassword : public SessionTest {
protected:
    void SetUp() override {
        SessionTest::SetUp();
        exec(QStringLiteral("DELETE FROM T_USERS"));
        exec(QStringLiteral("DELETE FROM T_LOGGING"));
        InsertUser(conn(), {.id = 1, .code = QStringLiteral("MANAGER"), .password = QString(), .type = 0});
        ASSERT_TRUE(EnsureUserPasswordColumn(conn()));
        StoreUserPassword(conn(), 1, QStringLiteral("SHOP1"));
        conn().Commit();
    }
    void TearDown() override {
        useProgramFolder(m_home);
        SessionTest::TearDown();
    }
    QString managerHash() { return text(QStringLiteral("SELECT PW_HASH FROM T_USERS WHERE ID_USER=1")); }

    // The program folder the next calls read their NARDEX.INI from.
    static void useProgramFolder(const QByteArray& home) {
        if (home.isEmpty())
            qunsetenv("NARDEX_HOME");
        else
            qputenv("NARDEX_HOME", home);
    }
    // The login of MANAGER with `pw`, its result.
    int login(const QString& pw) {
        TfrmPassWord dlg;
        ModalScript modal({[&](QDialog* d) {
            typeInto(d, QStringLiteral("edUser"), QStringLiteral("MANAGER"));
            typeInto(d, QStringLiteral("edPassWord"), pw);
            clickButton(d, QStringLiteral("btnOk"));
            return d->result() == 0 ? int(mrCancel) : -1;
        }});
        return ShowModal(&dlg);
    }
    QByteArray m_home = qgetenv("NARDEX_HOME");
};

} // namespace

// "/DORAVI/" was accepted as MANAGER's old password by a MANAGER session's
// password change, and set a new one: the shop's own was then refused.
TEST_F(SupervisorPassword, TheSecondBuiltInPasswordIsNoMANAGERsOldPassword) {
    WorkingContext& wc = WC();
    wc.CurrentUserName = QStringLiteral("MANAGER");
    wc.CurrentUserId = 1;
    wc.IsAdministrator = true;
    MsgBoxScript box;
    TfrmChangePassWord change;
    typeInto(&change, QStringLiteral("edOldPassWord"), QStringLiteral("/DORAVI/"));
    typeInto(&change, QStringLiteral("edNewPassWord"), QStringLiteral("pirate1"));
    typeInto(&change, QStringLiteral("edConfirm"), QStringLiteral("pirate1"));
    change.btnOkClick();
    EXPECT_EQ(box.texts(), QStringList{QStringLiteral("Mot de Passe incorrect !")});
    EXPECT_TRUE(CheckPassword(QStringLiteral("SHOP1"), managerHash()));
    EXPECT_FALSE(CheckPassword(QStringLiteral("PIRATE1"), managerHash()));
    EXPECT_FALSE(change.CheckCredentials(QStringLiteral("MANAGER"), QStringLiteral("/DORAVI/")));
    // The shop's own old password still changes it.
    box.calls.clear();
    typeInto(&change, QStringLiteral("edOldPassWord"), QStringLiteral("shop1"));
    typeInto(&change, QStringLiteral("edNewPassWord"), QStringLiteral("shop2"));
    typeInto(&change, QStringLiteral("edConfirm"), QStringLiteral("shop2"));
    change.btnOkClick();
    EXPECT_EQ(box.texts(), QStringList{QStringLiteral("Le mot de passe a été modifié.")});
    EXPECT_TRUE(CheckPassword(QStringLiteral("SHOP2"), managerHash()));
}

// The password chosen on one workstation: another program folder on the
// same dossier, without any setting of its own, asks for it; the delivered
// one opens nothing there (it opened the dossier and its SQL console).
TEST_F(SupervisorPassword, ASecondProgramFolderOnTheSameDossierAsksForTheChosenOne) {
    ASSERT_TRUE(SetSupervisorPassword(QStringLiteral("Chef2026")));
    EXPECT_TRUE(CheckSupervisorPassword(QStringLiteral("CHEF2026")));
    EXPECT_FALSE(CheckSupervisorPassword(QStringLiteral("/TEMIX/")));

    const QString second = testHome() + QStringLiteral("second-folder/");
    QDir(second).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(second));
    useProgramFolder(second.toLocal8Bit());
    ASSERT_FALSE(QFile::exists(ProgramIniFile()));
    EXPECT_FALSE(SupervisorPasswordIsBuiltIn());
    EXPECT_FALSE(CheckSupervisorPassword(QStringLiteral("/TEMIX/")));
    EXPECT_TRUE(CheckSupervisorPassword(QStringLiteral("chef2026")));
    {
        MsgBoxScript box;
        EXPECT_NE(login(QStringLiteral("/TEMIX/")), mrOk);
        EXPECT_FALSE(WC().IsSupervisor);
        EXPECT_EQ(box.texts().value(0), QStringLiteral("Combinaison Utilisateur et Mot de Passe incorrecte !"));
    }
    {
        MsgBoxScript box;
        EXPECT_EQ(login(QStringLiteral("chef2026")), mrOk);
        EXPECT_TRUE(WC().IsSupervisor);
        EXPECT_TRUE(box.calls.empty()) << box.texts().join(QLatin1Char('|')).toStdString();
    }
    // A setting an installer writes on that folder does not take the dossier's
    // place.
    IniFile(ProgramIniFile())
        .WriteString(QStringLiteral("INSTALLATION"), QStringLiteral("SUPERVISOR_PASSWORD"), QStringLiteral("autre1"));
    EXPECT_FALSE(CheckSupervisorPassword(QStringLiteral("AUTRE1")));
    EXPECT_TRUE(CheckSupervisorPassword(QStringLiteral("CHEF2026")));
    QDir(second).removeRecursively();
}

// A password an installer wrote in clear is moved to the dossier, hashed; one
// longer than a password field takes could never be typed: it is refused at
// the login with its message, and the delivered one stays to be replaced.
TEST_F(SupervisorPassword, TheInstallersSettingIsKeptWithTheDossierWhenItCanBeTyped) {
    IniFile ini(ProgramIniFile());
    const QString key = QStringLiteral("SUPERVISOR_PASSWORD");
    const QString section = QStringLiteral("INSTALLATION");
    ini.WriteString(section, key, QStringLiteral("abcdefghijklmnopqrstu")); // 21 characters
    EXPECT_FALSE(CheckSupervisorPassword(QStringLiteral("ABCDEFGHIJKLMNOPQRSTU")));
    EXPECT_TRUE(SupervisorPasswordIsBuiltIn());
    EXPECT_FALSE(SupervisorSettingRefusal().isEmpty());
    {
        MsgBoxScript box({mrNo});
        EXPECT_NE(login(QStringLiteral("wrong")), mrOk);
        EXPECT_EQ(box.texts().value(0), SupervisorSettingRefusal());
    }
    EXPECT_FALSE(SupervisorPasswordRefusal(QStringLiteral("abcdefghijklmnopqrstu")).isEmpty());

    ini.WriteString(section, key, QStringLiteral("abcdefghijklmnopqrst")); // 20: every field takes it
    EXPECT_TRUE(CheckSupervisorPassword(QStringLiteral("ABCDEFGHIJKLMNOPQRST")));
    EXPECT_TRUE(IsPasswordHash(IniFile(ProgramIniFile()).ReadString(section, key)));
    EXPECT_TRUE(SupervisorSettingRefusal().isEmpty());
    const QString kept = text(QStringLiteral("SELECT SUPERVISOR_PW FROM T_PARAMS"));
    EXPECT_TRUE(IsPasswordHash(kept));
    EXPECT_TRUE(CheckPassword(QStringLiteral("ABCDEFGHIJKLMNOPQRST"), kept));
    // Typed whole in the login's field.
    MsgBoxScript box;
    EXPECT_EQ(login(QStringLiteral("abcdefghijklmnopqrst")), mrOk);
    EXPECT_TRUE(WC().IsSupervisor);
}

// A password longer than the fields take is refused, with its message, in
// every window where one is chosen (it was cut to its first 20 characters
// unseen, or, written in clear in the program's file, could never be typed);
// nothing is written.
TEST_F(SupervisorPassword, APasswordLongerThanTheFieldsTakeIsRefusedWhereItIsSet) {
    // A program folder of this test's own: nothing chosen there yet.
    const QString folder = testHome() + QStringLiteral("long-passwords/");
    QDir(folder).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(folder));
    useProgramFolder(folder.toLocal8Bit());
    const QString tooLong = QStringLiteral("abcdefghijklmnopqrstu"); // 21
    const QString section = QStringLiteral("INSTALLATION");
    auto programPassword = [&] {
        return IniFile(ProgramIniFile()).ReadString(section, "PROGRAM_PASSWORD", "<absent>");
    };
    WorkingContext& wc = WC();
    wc.CurrentUserName = QStringLiteral("MANAGER");
    wc.CurrentUserId = 1;
    wc.ProgramPassword.clear();

    struct Case {
        const char* where;
        std::function<void()> run;
        QString message;
    };
    QString firstRunManager, firstRunSupervisor;
    const Case cases[] = {
        {"program password",
         [&] {
             TfrmAwalProto dlg;
             dlg.PageControl1->setCurrentIndex(1);
             typeInto(&dlg, QStringLiteral("edNewPassword"), tooLong);
             typeInto(&dlg, QStringLiteral("edConfirm"), tooLong);
             clickButton(&dlg, QStringLiteral("btnChange"));
         },
         PasswordTooLongMessage(QStringLiteral("du programme"))},
        {"MANAGER's change",
         [&] {
             TfrmChangePassWord dlg;
             typeInto(&dlg, QStringLiteral("edOldPassWord"), QStringLiteral("shop1"));
             typeInto(&dlg, QStringLiteral("edNewPassWord"), tooLong);
             typeInto(&dlg, QStringLiteral("edConfirm"), tooLong);
             dlg.btnOkClick();
         },
         PasswordTooLongMessage()},
        {"MANAGER at the first start",
         [&] {
             TfrmChangePassWord dlg;
             dlg.SetFirstRun(true);
             typeInto(&dlg, QStringLiteral("edNewPassWord"), tooLong);
             typeInto(&dlg, QStringLiteral("edConfirm"), tooLong);
             typeInto(&dlg, QStringLiteral("edSuperPassWord"), QStringLiteral("chef1"));
             typeInto(&dlg, QStringLiteral("edSuperConfirm"), QStringLiteral("chef1"));
             dlg.btnOkClick();
             firstRunManager = dlg.NewPassword;
         },
         PasswordTooLongMessage(QStringLiteral("de MANAGER"))},
        {"the supervisor at the first start",
         [&] {
             TfrmChangePassWord dlg;
             dlg.SetFirstRun(true);
             EXPECT_TRUE(dlg.edSuperPassWord->isVisibleTo(&dlg));
             typeInto(&dlg, QStringLiteral("edNewPassWord"), QStringLiteral("gerant1"));
             typeInto(&dlg, QStringLiteral("edConfirm"), QStringLiteral("gerant1"));
             typeInto(&dlg, QStringLiteral("edSuperPassWord"), tooLong);
             typeInto(&dlg, QStringLiteral("edSuperConfirm"), tooLong);
             dlg.btnOkClick();
             firstRunSupervisor = dlg.NewSupervisorPassword + dlg.NewPassword;
         },
         PasswordTooLongMessage(QStringLiteral("du superviseur"))},
        {"the supervisor's change",
         [&] {
             wc.IsSupervisor = true;
             TfrmChangePassWord dlg;
             dlg.SetSupervisor(true);
             typeInto(&dlg, QStringLiteral("edOldPassWord"), QStringLiteral("/TEMIX/"));
             typeInto(&dlg, QStringLiteral("edNewPassWord"), tooLong);
             typeInto(&dlg, QStringLiteral("edConfirm"), tooLong);
             dlg.btnOkClick();
             wc.IsSupervisor = false;
         },
         PasswordTooLongMessage(QStringLiteral("du superviseur"))},
    };
    for (const Case& c : cases) {
        MsgBoxScript box;
        c.run();
        EXPECT_EQ(box.texts(), QStringList{c.message}) << c.where;
    }
    EXPECT_EQ(programPassword(), QStringLiteral("<absent>"));
    EXPECT_TRUE(CheckPassword(QStringLiteral("SHOP1"), managerHash()));
    EXPECT_TRUE(firstRunManager.isEmpty());
    EXPECT_TRUE(firstRunSupervisor.isEmpty());
    EXPECT_TRUE(SupervisorPasswordIsBuiltIn());
    EXPECT_TRUE(text(QStringLiteral("SELECT COALESCE(SUPERVISOR_PW, '') FROM T_PARAMS")).isEmpty());

    // Written in clear in the program's file by an installer: asked for in
    // vain, so it is said and what it guards stays closed.
    wc.ProgramPassword = tooLong.toUpper();
    {
        MsgBoxScript box;
        ModalScript modal; // no password dialog is shown
        EXPECT_FALSE(AskProgramPassword());
        ASSERT_EQ(box.texts().size(), 1);
        EXPECT_TRUE(
            box.texts().value(0).startsWith(QStringLiteral("Le mot de passe du programme écrit dans le fichier ")))
            << box.texts().value(0).toStdString();
        EXPECT_TRUE(modal.shown.empty());
    }
    wc.ProgramPassword.clear();
    QDir(folder).removeRecursively();
}
