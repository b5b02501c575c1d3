/*
 * Changes a password in one of three modes sharing one dialog: the session user's own by default,
 * the first run's, or the supervisor's. SetFirstRun or SetSupervisor is called before showing; it
 * picks the visible fields and the branch btnOkClick takes. The first run only hands the chosen
 * passwords to the caller, while the other two modes check the old password where one is asked and
 * store the new one here. A wrong old password adds to FailedAttempts, and the third one closes
 * the dialog as cancelled. Other refusals leave it open for another try.
 */
#include "core/UChangePassWord.h"
#include "core/RightsObjects.h"
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include "core/UDM.h"
#include "ui/UEditHelpers.h"
#include "ui/UFormHelpers.h"
#include "ui/UMsgBox.h"
#include "core/USession.h"
#include "core/UStartup.h"
#include "core/WorkingContext.h"
#include "fb/Query.h"

TfrmChangePassWord::TfrmChangePassWord(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmChangePassWord"));
    setWindowTitle(QStringLiteral("Changement du Mot de passe"));
    auto* lay = new QVBoxLayout(this);
    lFirstRun = new QLabel(QStringLiteral("Choisissez le mot de passe de l'administrateur MANAGER"), this);
    lFirstRun->setObjectName(QStringLiteral("lFirstRun"));
    lFirstRun->setVisible(false);
    lay->addWidget(lFirstRun);
    auto* form = new QFormLayout;
    edOldPassWord = PasswordEdit(this, "edOldPassWord");
    edNewPassWord = NewPasswordEdit(this, "edNewPassWord");
    edConfirm = NewPasswordEdit(this, "edConfirm");
    lOldPassWord = new QLabel(QStringLiteral("Ancien mot de passe"), this);
    lOldPassWord->setObjectName(QStringLiteral("lOldPassWord"));
    form->addRow(lOldPassWord, edOldPassWord);
    form->addRow(QStringLiteral("Nouveau mot de passe"), edNewPassWord);
    form->addRow(QStringLiteral("Retapez le nouveau mot"), edConfirm);
    edSuperPassWord = NewPasswordEdit(this, "edSuperPassWord");
    edSuperConfirm = NewPasswordEdit(this, "edSuperConfirm");
    lSuperPassWord = new QLabel(QStringLiteral("Mot de passe du superviseur"), this);
    lSuperPassWord->setObjectName(QStringLiteral("lSuperPassWord"));
    lSuperConfirm = new QLabel(QStringLiteral("Retapez le mot du superviseur"), this);
    lSuperConfirm->setObjectName(QStringLiteral("lSuperConfirm"));
    form->addRow(lSuperPassWord, edSuperPassWord);
    form->addRow(lSuperConfirm, edSuperConfirm);
    // Hidden until SetFirstRun finds they are needed. btnOkClick reads this visibility back to
    // know whether a supervisor's password was asked, so hiding or showing them also changes what
    // OK demands.
    for (QWidget* w : {static_cast<QWidget*>(lSuperPassWord), static_cast<QWidget*>(lSuperConfirm),
                       static_cast<QWidget*>(edSuperPassWord), static_cast<QWidget*>(edSuperConfirm)})
        w->setVisible(false);
    lay->addLayout(form);

    lay->addLayout(OkCancelRow(this, btnOk, btnCancel));

    connect(btnOk, &QPushButton::clicked, this, [this] { RunAction([this] { btnOkClick(); }); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
    edOldPassWord->setFocus();
}

TfrmChangePassWord::~TfrmChangePassWord() = default;

// Swaps the old-password row for the first-run label; false brings the ordinary layout and title
// back.
void TfrmChangePassWord::SetFirstRun(bool on) {
    m_firstRun = on;
    lFirstRun->setVisible(on);
    lOldPassWord->setVisible(!on);
    edOldPassWord->setVisible(!on);
    setWindowTitle(on ? QStringLiteral("Mot de passe de MANAGER") : QStringLiteral("Changement du Mot de passe"));
    // The supervisor's password is chosen here as well while the installation
    // still has the one the program is delivered with.
    const bool askSupervisor = on && SupervisorPasswordIsBuiltIn();
    for (QWidget* w : {static_cast<QWidget*>(lSuperPassWord), static_cast<QWidget*>(lSuperConfirm),
                       static_cast<QWidget*>(edSuperPassWord), static_cast<QWidget*>(edSuperConfirm)})
        w->setVisible(askSupervisor);
    (on ? edNewPassWord : edOldPassWord)->setFocus();
}

// Reuses the first-run label and the old-password row under other texts. Nothing sets m_supervisor
// back to false, so a dialog put in this mode stays in it.
void TfrmChangePassWord::SetSupervisor(bool askCurrent) {
    m_supervisor = true;
    m_askCurrent = askCurrent;
    setWindowTitle(QStringLiteral("Mot de passe du superviseur"));
    lFirstRun->setText(QStringLiteral("Choisissez le nouveau mot de passe du superviseur"));
    lFirstRun->setVisible(true);
    lOldPassWord->setText(QStringLiteral("Mot de passe actuel"));
    lOldPassWord->setVisible(askCurrent);
    edOldPassWord->setVisible(askCurrent);
    (askCurrent ? edOldPassWord : edNewPassWord)->setFocus();
}

// Returns true when the choice is refused, after giving the reason and selecting `field` for
// retyping. The tests run in order and each is skipped once `why` is filled, so the user sees the
// first reason only.
bool TfrmChangePassWord::supervisorChoiceRefused(const QString& pw, const QString& confirm, QLineEdit* field) {
    QString why = SupervisorPasswordRefusal(pw);
    if (why.isEmpty() && pw != confirm) why = QStringLiteral("Vous n'avez pas saisi le même mot de passe !");
    // The same as MANAGER's would make the account MANAGER unreachable: the
    // login takes the supervisor first.
    if (why.isEmpty() && m_firstRun && pw == edNewPassWord->text().trimmed().toUpper())
        why = QStringLiteral("Le mot de passe du superviseur doit être différent de celui de MANAGER !");
    // Outside the first run MANAGER's password is not in a field to compare with, so the candidate
    // is tried as MANAGER's own: if the check passes, the two are the same. It needs an open
    // database.
    if (why.isEmpty() && !m_firstRun && DM() && WC().DbConnected &&
        CheckUserPassword(DM()->NARDEX, QStringLiteral("MANAGER"), pw).passed)
        why = QStringLiteral("Le mot de passe du superviseur doit être différent de celui de MANAGER !");
    if (why.isEmpty()) return false;
    InfoBox(why);
    field->setFocus();
    field->selectAll();
    return true;
}

void TfrmChangePassWord::changeSupervisorPassword(const QString& oldPw, const QString& newPw, const QString& confirm) {
    if (!WC().IsSupervisor) DenyWrite();
    if (m_askCurrent && !CheckSupervisorPassword(oldPw)) {
        InfoBox(QStringLiteral("Mot de Passe incorrect !"));
        // Counted before the test: the first two wrong entries leave the dialog open with the text
        // selected, the third closes it.
        if (++FailedAttempts >= 3) {
            done(mrCancel);
            return;
        }
        edOldPassWord->setFocus();
        edOldPassWord->selectAll();
        return;
    }
    if (supervisorChoiceRefused(newPw, confirm, edNewPassWord)) return;
    // When storing fails the dialog stays open, so the user can try again or cancel.
    if (!SetSupervisorPassword(newPw)) {
        ErrorBox(SupervisorNotKeptMessage());
        return;
    }
    InfoBox(QStringLiteral("Le mot de passe du superviseur a été modifié."));
    done(mrOk);
}

QString TfrmChangePassWord::SupervisorNotKeptMessage() {
    return QStringLiteral(
               "Le mot de passe du superviseur n'a pas pu être enregistré dans le dossier ni dans le "
               "fichier : ") +
        ProgramIniFile();
}

// The account's own password only: no password built into the program is
// taken for another one's.
bool TfrmChangePassWord::CheckCredentials(const QString& user, const QString& password) {
    const QString code = user.trimmed().toUpper();
    // With no open database there is no account to check against, and the answer is a refusal.
    if (!DM() || !WC().DbConnected) return false;
    return CheckUserPassword(DM()->NARDEX, code, password).passed;
}

void TfrmChangePassWord::btnOkClick() {
    // Every password is trimmed and upper-cased before it is compared or stored, so " abc " and
    // "ABC" count as the same one. Code that checks a password elsewhere has to apply the same
    // form.
    const QString oldPw = edOldPassWord->text().trimmed().toUpper();
    const QString newPw = edNewPassWord->text().trimmed().toUpper();
    const QString confirm = edConfirm->text().trimmed().toUpper();
    // Leaves before the tests below: the supervisor's new password has its own rules, applied in
    // supervisorChoiceRefused.
    if (m_supervisor) {
        changeSupervisorPassword(oldPw, newPw, confirm);
        return;
    }
    if (newPw != confirm) {
        InfoBox(QStringLiteral("Vous n'avez pas saisi le même mot de passe !"));
        edNewPassWord->setFocus();
        edNewPassWord->selectAll();
        return;
    }
    if (PasswordTooLong(newPw)) {
        InfoBox(PasswordTooLongMessage(m_firstRun ? QStringLiteral("de MANAGER") : QString()));
        edNewPassWord->setFocus();
        edNewPassWord->selectAll();
        return;
    }
    if (m_firstRun) {
        if (newPw.isEmpty()) {
            InfoBox(QStringLiteral("Veuillez choisir le mot de passe de MANAGER !"));
            edNewPassWord->setFocus();
            return;
        }
        // isVisibleTo tells whether the field is shown within the dialog, whatever the state of
        // the dialog's own window.
        if (edSuperPassWord->isVisibleTo(this)) {
            const QString superPw = edSuperPassWord->text().trimmed().toUpper();
            // Checked before either result is set, so a refusal hands the caller neither password.
            // MANAGER's field is compared here too, which is why its own tests come first.
            if (supervisorChoiceRefused(superPw, edSuperConfirm->text().trimmed().toUpper(), edSuperPassWord)) return;
            NewSupervisorPassword = superPw;
        }
        NewPassword = newPw;
        done(mrOk);
        return;
    }

    WorkingContext& wc = WC();
    const QString code = wc.CurrentUserName.trimmed().toUpper();
    // The session flags are left as the login set them. The old password is
    // the account's own: the supervisor resets another one's in the users'
    // window.
    bool passed = false;
    // Stays -1 unless the check below supplies an account id; the store step refuses a negative
    // one.
    int targetId = -1;
    if (DM() && wc.DbConnected) {
        const UserCheck u = CheckUserPassword(DM()->NARDEX, code, oldPw);
        passed = u.passed;
        targetId = u.id;
    }
    if (!passed) {
        InfoBox(QStringLiteral("Mot de Passe incorrect !"));
        // Counts over the dialog's whole life; no branch sets it back to zero.
        ++FailedAttempts;
        if (FailedAttempts >= 3) {
            done(mrCancel);
            return;
        }
        edOldPassWord->setFocus();
        edOldPassWord->selectAll();
        return;
    }
    // The right to write is looked at only when there is something to write. Retyping the old
    // password as the new one ends with a message and mrOk, without touching the database.
    if (newPw != oldPw) {
        if (!DM()->CanWrite(kObjChangePassWord, wc.CurrentUserId)) DenyWrite();
        // Without an account row there is nothing to update: the user is told so and the dialog
        // stays open.
        if (targetId < 0) {
            InfoBox(QStringLiteral("Aucun compte ") + code +
                    QStringLiteral(" dans la table des utilisateurs : le mot de passe n'a pas été modifié."));
            return;
        }
        // A false result returns before the success message, so the change is announced only once
        // the write step has reported success. The dialog then stays open with the fields as
        // typed.
        if (!DM()->WriteStep([&] { StoreUserPassword(DM()->NARDEX, targetId, newPw); })) return;
        // Said in a box the user closes: a window that vanishes by itself can pass unseen.
        InfoBox(QStringLiteral("Le mot de passe a été modifié."));
    } else {
        InfoBox(QStringLiteral("Le nouveau mot de passe est identique à l'ancien : il n'a pas été modifié."));
    }
    done(mrOk);
}
