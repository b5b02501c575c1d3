#pragma once
// The password change of the session's user (CurrentUserName, CurrentUserId).
// With FirstRun set it asks the new password of the first-run account MANAGER
// only (no old password) and leaves it in NewPassword for the caller to store;
// while the installation's supervisor password is still the delivered one, the
// supervisor's is asked beside it (NewSupervisorPassword).
// With Supervisor set it changes the supervisor's own password (the
// installation's setting, kept hashed).
#include <QDialog>

class QLineEdit;
class QLabel;
class QPushButton;

class TfrmChangePassWord : public QDialog {
    Q_OBJECT
public:
    explicit TfrmChangePassWord(QWidget* parent = nullptr);
    ~TfrmChangePassWord() override;

    QLabel* lFirstRun = nullptr; // what the first run's box is for
    QLabel* lOldPassWord = nullptr;
    QLineEdit* edOldPassWord = nullptr; // "Ancien mot de passe"
    QLineEdit* edNewPassWord = nullptr; // "Nouveau mot de passe", masked
    QLineEdit* edConfirm = nullptr; // "Retapez le nouveau mot", masked
    QLabel* lSuperPassWord = nullptr;
    QLabel* lSuperConfirm = nullptr;
    QLineEdit* edSuperPassWord = nullptr; // first run: the supervisor's password, masked
    QLineEdit* edSuperConfirm = nullptr; // first run: typed again
    QPushButton* btnOk = nullptr;
    QPushButton* btnCancel = nullptr;

    // First run: choose MANAGER's password (set before showing).
    void SetFirstRun(bool on);
    bool FirstRun() const { return m_firstRun; }
    QString NewPassword; // the chosen password (first run)
    QString NewSupervisorPassword; // the supervisor's chosen password (first run), empty when not asked

    // The supervisor's own password: `askCurrent` asks the current one first
    // (not when the login has just checked it).
    void SetSupervisor(bool askCurrent);
    bool Supervisor() const { return m_supervisor; }

    // A T_USERS code with its own password. Changes no session flag.
    bool CheckCredentials(const QString& user, const QString& password);
    // Said when the supervisor's new password could be stored nowhere.
    static QString SupervisorNotKeptMessage();
    int FailedAttempts = 0;

    void btnOkClick();

private:
    bool supervisorChoiceRefused(const QString& pw, const QString& confirm, QLineEdit* field);
    void changeSupervisorPassword(const QString& oldPw, const QString& newPw, const QString& confirm);
    bool m_firstRun = false;
    bool m_supervisor = false;
    bool m_askCurrent = true;
};
