#pragma once
// The user record window: browse ("B"), insert ("I") and edit ("E") one T_USERS
// row. Opened from the users list, which sets UserId (-1 for none).
#include <QDialog>

class QLineEdit;
class QComboBox;
class QCheckBox;
class QPushButton;
class QStatusBar;
class QAction;

class TfrmUsers : public QDialog {
    Q_OBJECT
public:
    explicit TfrmUsers(QWidget* parent = nullptr);
    ~TfrmUsers() override;

    // The user shown, -1 for none; set before showing. After a save it holds the
    // saved user's id (a new user's too).
    int UserId = -1;

    QLineEdit* edNom = nullptr; // upper case
    QLineEdit* edPrenom = nullptr; // upper case
    QLineEdit* edUserId = nullptr; // login code, upper case, [A-Z0-9_], 10 characters
    // Upper case, 10 characters, masked. A stored password is never shown: in the
    // edit state an empty field keeps the password as it is.
    QLineEdit* edPassWord = nullptr;
    QComboBox* cmbTypeUser = nullptr; // "MANAGER", "SIMPLE USER"
    QCheckBox* chkBloquer = nullptr; // "Bloquer"
    QPushButton* btnNew = nullptr; // "&Nouveau"
    QPushButton* btnEdit = nullptr; // "Modifier"
    QPushButton* btnDelete = nullptr; // "&Supprimer"
    QPushButton* btnCancel = nullptr; // "&Annuler"
    QPushButton* btnSave = nullptr; // "&Enregistrer"
    QPushButton* btnClose = nullptr; // "&Fermer"
    QStatusBar* StatusBar1 = nullptr;
    QAction* mnNew = nullptr; // "&Nouveau", key Insert

    QString State() const { return m_state; } // "B", "I" or "E"

    void btnNewClick();
    void btnEditClick();
    void btnDeleteClick();
    void btnCancelClick();
    // Checks and writes; false when a check failed or the write did not reach the
    // database.
    bool btnSaveClick();

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void reject() override;

private:
    void setState(const QString& s);
    void loadFields();
    bool askCloseOk();
    QString m_state = QStringLiteral("B");
    bool m_canWrite = false;
    bool m_shown = false;
};

// Deletes a user and every T_SECUR row of his (no commit: the caller's writing
// step commits).
void DeleteUser(int userId);
