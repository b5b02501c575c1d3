#pragma once
// The user record window: browse ("B"), insert ("I") and edit ("E") one T_USERS
// row. Opened from the users list, which sets UserId (-1 for none).
#include <QDialog>

class QLineEdit;
class QComboBox;
class QCheckBox;
class QPushButton;
class QStatusBar;
class TfrmListUsers;

class TfrmUsers : public QDialog {
    Q_OBJECT
public:
    // The list whose current row the window shows; may be null (no user loaded).
    explicit TfrmUsers(TfrmListUsers* list = nullptr, QWidget* parent = nullptr);
    ~TfrmUsers() override;

    int UserId = -1;                    // the user shown, -1 for none

    QLineEdit* edNom = nullptr;         // upper case
    QLineEdit* edPrenom = nullptr;      // upper case
    QLineEdit* edUserId = nullptr;      // login code, upper case, 15 characters
    QLineEdit* edPassWord = nullptr;    // upper case, 10 characters, masked
    QComboBox* cmbTypeUser = nullptr;   // "MANAGER", "SIMPLE USER"
    QCheckBox* chkBloquer = nullptr;    // "Bloquer"
    QPushButton* btnNew = nullptr;      // "&Nouveau"
    QPushButton* btnEdit = nullptr;     // "Modifier"
    QPushButton* btnDelete = nullptr;   // "&Supprimer"
    QPushButton* btnCancel = nullptr;   // "&Annuler"
    QPushButton* btnSave = nullptr;     // "&Enregistrer"
    QPushButton* btnClose = nullptr;    // "&Fermer"
    QStatusBar* StatusBar1 = nullptr;

    QString State() const { return m_state; }   // "B", "I" or "E"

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
    TfrmListUsers* m_list = nullptr;
    QString m_state = QStringLiteral("B");
    bool m_canWrite = false;
    bool m_closing = false;
};
