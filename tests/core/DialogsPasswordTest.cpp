// The program password: its hashed form, the password dialog and AskProgramPassword.
#include <QFile>
#include <QLineEdit>
#include <QTabWidget>
#include <gtest/gtest.h>
#include "core/UAwalProto.h"
#include "core/UPasswords.h"
#include "core/WorkingContext.h"
#include "core/global.h"
#include "platform/IniFile.h"
#include "support/TestEnv.h"
#include "ui/UEditHelpers.h"

namespace {

// Sets the program password for one test and the program folder to the test's.
struct ProgramPasswordScope {
    // Removing the file first means that a test starts without NARDEX.INI, whatever an earlier one
    // left there; the destructor resets the password alone and leaves folder and file as they are.
    explicit ProgramPasswordScope(const QString& stored) {
        WC().AppDir = testHome();
        WC().ProgramPassword = stored;
        QFile::remove(iniPath());
    }
    ~ProgramPasswordScope() { WC().ProgramPassword.clear(); }
    // The name is joined on without a separator, so testHome() has to end with one.
    static QString iniPath() { return testHome() + QStringLiteral("NARDEX.INI"); }
    // Opens the file anew at each call, so it sees what is on disk; the default text tells a
    // missing key from one stored with an empty value.
    static QString storedInIni() {
        return IniFile(iniPath()).ReadString(QStringLiteral("INSTALLATION"), QStringLiteral("PROGRAM_PASSWORD"),
                                             QStringLiteral("<absent>"));
    }
};

} // namespace

// CheckPassword goes by the form of the stored text: a hash is matched exactly, case and trailing
// space included; an empty one accepts just the empty text; a clear one also accepts its lower
// case spelling.
TEST(Passwords, HashAndCheck) {
    const QString h1 = HashPassword(QStringLiteral("SECRET"));
    const QString h2 = HashPassword(QStringLiteral("SECRET"));
    EXPECT_TRUE(IsPasswordHash(h1));
    EXPECT_NE(h1, h2); // a fresh salt each time
    EXPECT_FALSE(h1.contains(QStringLiteral("SECRET")));
    // Both hashes accept the same text although they differ, so the check has to work with the
    // salt held in the stored value.
    EXPECT_TRUE(CheckPassword(QStringLiteral("SECRET"), h1));
    EXPECT_TRUE(CheckPassword(QStringLiteral("SECRET"), h2));
    EXPECT_FALSE(CheckPassword(QStringLiteral("SECRET "), h1));
    EXPECT_FALSE(CheckPassword(QStringLiteral("secret"), h1));
    EXPECT_FALSE(CheckPassword(QString(), h1));
    // No password: only the empty text matches.
    EXPECT_TRUE(HashPassword(QString()).isEmpty());
    EXPECT_TRUE(CheckPassword(QString(), QString()));
    EXPECT_FALSE(CheckPassword(QStringLiteral("X"), QString()));
    // An older clear password (upper case).
    EXPECT_FALSE(IsPasswordHash(QStringLiteral("CAISSE")));
    EXPECT_TRUE(CheckPassword(QStringLiteral("CAISSE"), QStringLiteral("CAISSE")));
    EXPECT_TRUE(CheckPassword(QStringLiteral("caisse"), QStringLiteral("CAISSE")));
    EXPECT_FALSE(CheckPassword(QStringLiteral("CAISS"), QStringLiteral("CAISSE")));
    // A damaged hash is not a hash: it never matches the text that hashes to it.
    QString broken = h1;
    broken.chop(2);
    EXPECT_FALSE(IsPasswordHash(broken));
    EXPECT_FALSE(CheckPassword(QStringLiteral("SECRET"), broken));
}

TEST(ProgramPassword, AskWithoutPasswordShowsNothing) {
    ProgramPasswordScope scope{QString()};
    // No steps are given, as no dialog may open: an empty stored password lets AskProgramPassword
    // answer true straight away.
    ModalScript modal;
    EXPECT_TRUE(AskProgramPassword());
    EXPECT_TRUE(modal.shown.isEmpty());
}

TEST(ProgramPassword, RightPasswordAnswersOk) {
    // Runs once with a hash and once with the clear text, so both stored forms must go through the
    // dialog in the same way.
    for (const QString& stored : {HashPassword(QStringLiteral("ABC123")), QStringLiteral("ABC123")}) {
        ProgramPasswordScope scope{stored};
        MsgBoxScript msgs;
        ModalScript modal({[](QDialog* d) {
            auto* w = static_cast<TfrmAwalProto*>(d);
            EXPECT_EQ(d->windowTitle(), QStringLiteral("Mot de passe"));
            // The change tab stays hidden until the text in the field matches the stored password;
            // it does not wait for OK.
            EXPECT_FALSE(w->changeTabVisible());
            EXPECT_EQ(w->edPassword->echoMode(), QLineEdit::Password);
            EXPECT_EQ(w->edPassword->maxLength(), kPasswordLength);
            typeInto(d, QStringLiteral("edPassword"), QStringLiteral("abc123")); // typed lower case
            // The hash check is case-sensitive, so it is the field's own upper-casing that lets
            // abc123 match the hash of ABC123.
            EXPECT_EQ(w->edPassword->text(), QStringLiteral("ABC123"));
            EXPECT_TRUE(w->changeTabVisible()); // the password is known now
            QTest::keyClick(w->edPassword, Qt::Key_Return);
            return -1;
        }});
        EXPECT_TRUE(AskProgramPassword());
        EXPECT_EQ(modal.shown, (QStringList{"frmAwalProto"}));
        EXPECT_TRUE(msgs.calls.empty());
    }
}

// A wrong entry counts when OK is clicked: failures() goes 1, 2, 3 with the dialog still open, and
// the fourth click closes it and makes AskProgramPassword return false.
TEST(ProgramPassword, FourthWrongPasswordAnswersCancel) {
    ProgramPasswordScope scope{HashPassword(QStringLiteral("ABC123"))};
    MsgBoxScript msgs;
    ModalScript modal({[](QDialog* d) {
        auto* w = static_cast<TfrmAwalProto*>(d);
        for (int i = 1; i <= 3; ++i) {
            typeInto(d, QStringLiteral("edPassword"), QStringLiteral("NON%1").arg(i));
            clickButton(d, QStringLiteral("btnOk"));
            EXPECT_TRUE(d->isVisible());
            EXPECT_EQ(w->failures(), i);
            EXPECT_FALSE(w->changeTabVisible());
        }
        typeInto(d, QStringLiteral("edPassword"), QStringLiteral("ABC12"));
        clickButton(d, QStringLiteral("btnOk"));
        EXPECT_FALSE(d->isVisible());
        return -1;
    }});
    EXPECT_FALSE(AskProgramPassword());
    // The closing attempt shows the message too, hence four and not three.
    ASSERT_EQ(msgs.calls.size(), 4u);
    for (const auto& c : msgs.calls) EXPECT_EQ(c.text, QStringLiteral("Mot de passe Incorrect !"));

    // Escape answers Cancel.
    modal.push([](QDialog* d) {
        QTest::keyClick(d, Qt::Key_Escape);
        return -1;
    });
    EXPECT_FALSE(AskProgramPassword());
}

TEST(ProgramPassword, ChangeIsStoredHashedForTheNextStart) {
    const QString old = HashPassword(QStringLiteral("ABC123"));
    ProgramPasswordScope scope{old};
    // The answers are used up in the order the boxes appear: Yes to the confirmation, then OK to
    // the notice that the change applies at the next start.
    MsgBoxScript msgs({mrYes, mrOk});
    TfrmAwalProto dlg;
    ModalScript modal({[](QDialog* d) {
        auto* w = static_cast<TfrmAwalProto*>(d);
        typeInto(d, QStringLiteral("edPassword"), QStringLiteral("ABC123"));
        w->PageControl1->setCurrentIndex(1);
        typeInto(d, QStringLiteral("edNewPassword"), QStringLiteral(" nouveau "));
        // The field drops the outer spaces and raises the case, so what gets hashed is NOUVEAU,
        // the form the password field will produce when the user types it at the next start.
        EXPECT_EQ(w->edNewPassword->text(), QStringLiteral("NOUVEAU"));
        typeInto(d, QStringLiteral("edConfirm"), QStringLiteral("nouveau"));
        clickButton(d, QStringLiteral("btnChange"));
        EXPECT_EQ(w->PageControl1->currentIndex(), 0);
        return -1;
    }});
    // Changing the password does not count as giving it: the dialog answers 2, not 1, although the
    // right one was typed.
    EXPECT_EQ(ShowModal(&dlg), 2);
    EXPECT_EQ(msgs.texts(),
              (QStringList{QStringLiteral("Confirmer le changement du mot de passe ?"),
                           QStringLiteral("Le mot de passe sera effectif au prochain démarrage !")}));
    EXPECT_EQ(msgs.calls[0].type, mtConfirmation);
    EXPECT_EQ(msgs.calls[0].buttons, mbYesNo);
    const QString stored = ProgramPasswordScope::storedInIni();
    EXPECT_TRUE(IsPasswordHash(stored));
    EXPECT_TRUE(CheckPassword(QStringLiteral("NOUVEAU"), stored));
    const auto perms = QFile::permissions(ProgramPasswordScope::iniPath());
    EXPECT_TRUE(perms & QFile::ReadOwner);
    // The settings file now holds the hash, so group and others may neither read nor write it.
    EXPECT_FALSE(perms & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther));
    QFile ini(ProgramPasswordScope::iniPath());
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    EXPECT_FALSE(ini.readAll().contains("NOUVEAU"));
    // The running session keeps the old password.
    EXPECT_EQ(WC().ProgramPassword, old);
}

TEST(ProgramPassword, ChangeRefusalsWriteNothing) {
    ProgramPasswordScope scope{QString()}; // no password: the change tab is offered at once
    // Four answers serve three clicks on btnChange: OK to the mismatch message, No to the first
    // deletion question, then Yes to the second and No to the confirmation that follows it.
    MsgBoxScript msgs({mrOk, mrNo, mrYes, mrNo});
    TfrmAwalProto dlg;
    ModalScript modal({[](QDialog* d) {
        auto* w = static_cast<TfrmAwalProto*>(d);
        EXPECT_TRUE(w->changeTabVisible());
        w->PageControl1->setCurrentIndex(1);
        typeInto(d, QStringLiteral("edNewPassword"), QStringLiteral("UN"));
        typeInto(d, QStringLiteral("edConfirm"), QStringLiteral("DEUX"));
        clickButton(d, QStringLiteral("btnChange")); // different: stop
        typeInto(d, QStringLiteral("edNewPassword"), QString());
        typeInto(d, QStringLiteral("edConfirm"), QString());
        clickButton(d, QStringLiteral("btnChange")); // delete? No
        clickButton(d, QStringLiteral("btnChange")); // delete? Yes, confirm? No
        EXPECT_TRUE(d->isVisible());
        clickButton(d, QStringLiteral("btnOk")); // empty password = no password: OK
        return -1;
    }});
    EXPECT_EQ(ShowModal(&dlg), 1);
    EXPECT_EQ(msgs.texts(),
              (QStringList{QStringLiteral("Les mots de passe sont différents !"),
                           QStringLiteral("Etes-vous sûr de vouloir supprimer le mot de passe ?"),
                           QStringLiteral("Etes-vous sûr de vouloir supprimer le mot de passe ?"),
                           QStringLiteral("Confirmer le changement du mot de passe ?")}));
    // The scope removed the file at the start, so the absent mark shows that none of the three
    // attempts wrote the key.
    EXPECT_EQ(ProgramPasswordScope::storedInIni(), QStringLiteral("<absent>"));
}

TEST(ProgramPassword, RemovingThePasswordWritesAnEmptyValue) {
    ProgramPasswordScope scope{QStringLiteral("VIEUX")}; // an older clear value
    // Has to come after the scope, whose constructor deletes the file. With VIEUX really stored,
    // the empty value read at the end must come from the removal.
    IniFile(ProgramPasswordScope::iniPath())
        .WriteString(QStringLiteral("INSTALLATION"), QStringLiteral("PROGRAM_PASSWORD"), QStringLiteral("VIEUX"));
    MsgBoxScript msgs({mrYes, mrYes, mrOk});
    TfrmAwalProto dlg;
    ModalScript modal({[](QDialog* d) {
        typeInto(d, QStringLiteral("edPassword"), QStringLiteral("VIEUX"));
        static_cast<TfrmAwalProto*>(d)->PageControl1->setCurrentIndex(1);
        // Both new password fields are left empty, which btnChange takes as a wish to remove the
        // password.
        clickButton(d, QStringLiteral("btnChange"));
        return -1;
    }});
    EXPECT_EQ(ShowModal(&dlg), 2);
    EXPECT_EQ(msgs.calls.size(), 3u);
    EXPECT_EQ(ProgramPasswordScope::storedInIni(), QString());
}

// The settings file whose name is spelled in lower case is the one start-up
// reads: the new password goes there, and no second file appears beside it.
TEST(ProgramPassword, ChangeGoesToTheFileStartUpReads) {
    ProgramPasswordScope scope{QString()};
    const QString lower = testHome() + QStringLiteral("nardex.ini");
    {
        // The inner block closes the file, and so flushes it, before the dialog works on it.
        QFile f(lower);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // UNIT_NAME is there to show that storing the password leaves the other key alone.
        f.write("[INSTALLATION]\r\nUNIT_NAME=Magasin\r\nPROGRAM_PASSWORD=\r\n");
    }
    MsgBoxScript msgs({mrYes, mrOk});
    TfrmAwalProto dlg;
    ModalScript modal({[](QDialog* d) {
        auto* w = static_cast<TfrmAwalProto*>(d);
        w->PageControl1->setCurrentIndex(1);
        typeInto(d, QStringLiteral("edNewPassword"), QStringLiteral("caisse"));
        typeInto(d, QStringLiteral("edConfirm"), QStringLiteral("caisse"));
        clickButton(d, QStringLiteral("btnChange"));
        return -1;
    }});
    EXPECT_EQ(ShowModal(&dlg), 2);
    // The two names differ in case alone, so this check needs a file system that tells them apart.
    EXPECT_FALSE(QFile::exists(ProgramPasswordScope::iniPath()));
    IniFile ini(lower);
    EXPECT_TRUE(CheckPassword(QStringLiteral("CAISSE"),
                              ini.ReadString(QStringLiteral("INSTALLATION"), QStringLiteral("PROGRAM_PASSWORD"))));
    EXPECT_EQ(ini.ReadString(QStringLiteral("INSTALLATION"), QStringLiteral("UNIT_NAME")), QStringLiteral("Magasin"));
    // The scope deletes just the upper case name; left behind, this file could be picked up by a
    // later test that changes the password.
    QFile::remove(lower);
}
