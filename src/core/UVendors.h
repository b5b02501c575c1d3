#pragma once
// The till operators of the separate till program (T_VENDORS, their rights in
// T_SECUR_CS): the list, with the forced log-off, and the record window.
// Passwords keep their stored form because the till program reads them, but no
// window shows them: the password field is write-only, with a confirmation.
#include <QDialog>
#include <QVector>

class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QStatusBar;
class QTableWidget;
class TDBGrid;
class TListFrame;
class TRecordFrame;

// One till operator as the windows show it (never its password).
struct VendorRow {
    int idVendor = -1;
    QString userId, nom, prenom, infos;
    bool loggedOn = false;
    bool blocked = false;
    bool hasPassword = false;
};

// Reads "SELECT * FROM T_VENDORS ORDER BY NOM, PRENOM" without the password.
QVector<VendorRow> ReadVendors();

class TfrmListVendor : public QDialog {
    Q_OBJECT
public:
    // Reads the rights and the list at once (the list is usable before it shows).
    explicit TfrmListVendor(QWidget* parent = nullptr);
    ~TfrmListVendor() override;

    TDBGrid* DBGrid1 = nullptr; // NOM, PRENOM, USER_ID, LOGGED_ON
    QPushButton* btnEdit = nullptr; // "Ajouter/Modifier"
    QPushButton* btnDelete = nullptr; // "Supprimer l'enregistrement"
    QPushButton* btnDisconnect = nullptr; // "Déconnecter"
    QPushButton* btnPrint = nullptr; // "Imprimer le listing" (hidden)
    QPushButton* btnMenu = nullptr; // "&Menu..."
    QPushButton* btnClose = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QAction* mnEdit = nullptr;
    QAction* mnDelete = nullptr;
    QAction* mnDisconnect = nullptr;
    QAction* mnPrint = nullptr;
    QStatusBar* StatusBar1 = nullptr;
    TListFrame* List = nullptr;

    // Re-reads the list and positions on that operator (the first row when absent).
    void Refresh(int positionOnId = -1);
    int rowCount() const;
    int currentId() const; // -1 when the list is empty
    bool CanWriteVendors() const { return m_canWrite; }

    // The commands as their buttons run them, exceptions let through.
    void btnEditClick();
    void btnDeleteClick();
    void btnDisconnectClick();

private:
    void editVendor();
    void deleteVendor();
    void disconnectVendor();
    bool m_canWrite = false;
};

class TfrmVendor : public QDialog {
    Q_OBJECT
public:
    explicit TfrmVendor(QWidget* parent = nullptr);
    ~TfrmVendor() override;

    // Set by the list before showing; the operator shown when the window closes.
    int VendorId = -1;

    QLineEdit* edNom = nullptr; // "Nom : "
    QLineEdit* edPrenom = nullptr; // "Prénom : "
    QLineEdit* edInfos = nullptr; // "Autres infos.: "
    QLineEdit* edCode = nullptr; // "Code Vendeur : "
    QLineEdit* edPassword = nullptr; // "Mot de passe : " (write-only)
    QLineEdit* edPassword2 = nullptr; // "Confirmation : "
    QLabel* lPassword = nullptr; // whether a password is stored
    QCheckBox* cbBloquer = nullptr; // "Bloquer"
    QPushButton* btnNew = nullptr; // "&Nouveau"
    QPushButton* btnEdit = nullptr; // "Modifier"
    QPushButton* btnDelete = nullptr; // "&Supprimer"
    QPushButton* btnSave = nullptr; // "&Enregistrer"
    QPushButton* btnCancel = nullptr; // "&Annuler"
    QPushButton* btnClose = nullptr; // "Fermer"
    QStatusBar* StatusBar1 = nullptr;

    TRecordFrame* Record = nullptr;

    // "B" browse, "I" insert, "E" edit.
    QString State() const;
    const VendorRow* currentRow() const;
    bool CanWriteVendors() const { return m_canWrite; }

    // The commands as their buttons run them, exceptions (a refused right) let through.
    void btnNewClick();
    void btnEditClick();
    void btnDeleteClick();
    bool btnSaveClick(); // true when saved
    void btnCancelClick();
    void MoveTo(int row); // browse: go to a row of the list

    void reject() override;

protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void FormShow();
    void setupSaving();
    void ReadRows(int positionOnId);
    void ShowRow();
    bool isManagerShown() const;

    QVector<VendorRow> m_rows;
    int m_current = -1;
    int m_savedId = -1;
    bool m_canWrite = false;
    bool m_shown = false;
};
