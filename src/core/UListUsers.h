#pragma once
// The users list (T_USERS): add or change a user in the record window, delete a
// user with his rights.
#include <QDialog>
#include <QVector>

class QTableWidget;
class QPushButton;
class QMenu;
class QStatusBar;
class QAction;

class TfrmListUsers : public QDialog {
    Q_OBJECT
public:
    explicit TfrmListUsers(QWidget* parent = nullptr);
    ~TfrmListUsers() override;

    QTableWidget* DBGrid1 = nullptr; // NOM, PRENOM, USER_ID
    QPushButton* btnEdit = nullptr; // "Ajouter/Modifier"
    QPushButton* btnDelete = nullptr; // "Supprimer l'enregistrement"
    QPushButton* btnMenu = nullptr; // "&Menu..."
    QPushButton* btnClose = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QAction* mnEdit = nullptr;
    QAction* mnDelete = nullptr;
    QStatusBar* StatusBar1 = nullptr;

    // One row of the list (the query's current row is the grid's current row).
    struct Row {
        int idUser = -1;
        QString userId, pw, nom, prenom;
        int typeUser = 1;
        bool blocked = false;
    };
    // Re-reads "SELECT * FROM T_USERS ORDER BY NOM, PRENOM" and positions on the
    // user with that id (the first row when absent).
    void Refresh(int positionOnId = -1);
    const QVector<Row>& rows() const { return m_rows; }
    // The current row, or nullptr when the list is empty.
    const Row* currentRow() const;
    bool CanWriteUsers() const { return m_canWrite; }

    void btnEditClick();
    void btnDeleteClick();

private:
    void updateButtons();
    QVector<Row> m_rows;
    bool m_canWrite = false;
};
