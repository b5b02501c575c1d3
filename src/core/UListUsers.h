#pragma once
// The users list (T_USERS): add or change a user in the record window, delete a
// user with his rights. Built on the list frame.
#include <QDialog>

class QAction;
class QMenu;
class QPushButton;
class QStatusBar;
class TDBGrid;
class TListFrame;

class TfrmListUsers : public QDialog {
    Q_OBJECT
public:
    // Reads the rights and the list at once (the list is usable before it shows).
    explicit TfrmListUsers(QWidget* parent = nullptr);
    ~TfrmListUsers() override;

    TDBGrid* DBGrid1 = nullptr; // NOM, PRENOM, USER_ID
    QPushButton* btnEdit = nullptr; // "Ajouter/Modifier"
    QPushButton* btnDelete = nullptr; // "Supprimer l'enregistrement"
    QPushButton* btnMenu = nullptr; // "&Menu..."
    QPushButton* btnClose = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QAction* mnEdit = nullptr;
    QAction* mnDelete = nullptr;
    QStatusBar* StatusBar1 = nullptr;
    TListFrame* List = nullptr;

    // Re-reads the users by name and positions on the user with that id (the
    // first row when absent).
    void Refresh(int positionOnId = -1);
    int rowCount() const;
    int currentId() const; // -1 when the list is empty
    bool CanWriteUsers() const { return m_canWrite; }

    // The commands as their buttons run them, exceptions let through.
    void btnEditClick();
    void btnDeleteClick();

private:
    void editUser();
    void deleteUser();
    bool m_canWrite = false;
};
