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
#include "core/UChangePassWord.h"
#include "core/UPassWord.h"
#include "core/UPasswords.h"
#include "core/USession.h"
#include "core/UStartup.h"
#include "platform/IniFile.h"
#include "support/UserRows.h"
#include "ui/Modal.h"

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
