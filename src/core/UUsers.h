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
class TRecordFrame;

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

    TRecordFrame* Record = nullptr;

    QString State() const; // "B", "I" or "E"

    // The commands as their buttons run them, exceptions (a refused right) let through.
    void btnNewClick();
    void btnEditClick();
    void btnDeleteClick();
    void btnCancelClick();
    // Checks and writes; false when a check failed or the write did not reach the
    // database.
    bool btnSaveClick();

    void reject() override;

protected:
    void showEvent(QShowEvent* e) override;

private:
    void setupSaving();
    void clearFields();
    void loadFields();
    int m_loadedType = -1; // TYPE_USER of the loaded user
    int m_savedId = -1;
    bool m_canWrite = false;
    bool m_shown = false;
};

// Deletes a user and every T_SECUR row of his (no commit: the caller's writing
// step commits).
void DeleteUser(int userId);

// Why the user may not be deleted now, empty when he may: the account of the
// session, or the dossier's last administrator (TYPE_USER 0).
QString UserDeletionRefusal(int userId);
// Whether the user is the only one left with the administrator type.
bool IsLastAdministrator(int userId);
// The list's and the record's delete: refuses with its message when the user may
// not go, asks the question, deletes under a writing step. True when deleted.
bool AskAndDeleteUser(int userId);
