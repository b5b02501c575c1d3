#pragma once
// The password change of the session's user (CurrentUserName, CurrentUserId).
// With FirstRun set it asks the new password of the first-run account MANAGER
// only (no old password) and leaves it in NewPassword for the caller to store.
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
    QPushButton* btnOk = nullptr;
    QPushButton* btnCancel = nullptr;

    // First run: choose MANAGER's password (set before showing).
    void SetFirstRun(bool on);
    bool FirstRun() const { return m_firstRun; }
    QString NewPassword; // the chosen password (first run)

    // "MANAGER" with the supervisor's second password, or a T_USERS code with
    // its password. Changes no session flag.
    bool CheckCredentials(const QString& user, const QString& password);
    int FailedAttempts = 0;

    void btnOkClick();

private:
    bool m_firstRun = false;
};
