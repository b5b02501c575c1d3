#pragma once
// The packaging opening balances ("Soldes emballages"): for each customer (Side
// "C") or supplier (any other letter), the pieces of each packaging type
// outstanding at the opening of the exercise (SLD_EMB). The caller sets Side and
// RightName (the menu item whose write right governs the window) and shows it
// modally. The balance grid's column widths live in [SLD_EMB] of the program
// folder's NARDEX.INI.
#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

class TfrmSld_Emballage : public QDialog {
    Q_OBJECT
public:
    explicit TfrmSld_Emballage(QWidget* parent = nullptr);
    ~TfrmSld_Emballage() override;

    QString Side = QStringLiteral("C");
    QString RightName = QStringLiteral("mnSI_Emb_Clt");

    QTableWidget* grdParties = nullptr; // Code, Nom/Raison sociale
    QTableWidget* grdBalances = nullptr; // No, Code, Désignation, Quantité
    QLineEdit* edCherche = nullptr;
    QPushButton* btnEdit = nullptr; // "Modifier les informations"
    QPushButton* btnSave = nullptr; // "Valider les informations"
    QPushButton* btnCancel = nullptr; // "Annuler les modifications"
    QPushButton* btnEmballage = nullptr;
    QPushButton* btnClose = nullptr;
    QLabel* pnlCount = nullptr;

    bool Editing() const { return m_editing; }
    qint64 CurrentParty() const;
    void Prepare(); // done when the window shows; idempotent
    void LoadBalances();
    void EditBalances();
    // Saves the shown party's balances; false (nothing written) when a cell is refused.
    bool SaveBalances();
    void CancelEdit();
    void Search(const QString& text);
    void SelectParty(int row);
    void reject() override;

protected:
    void showEvent(QShowEvent* e) override;

private:
    void setEditing(bool on);
    void requireWrite();
    void writeWidths();
    bool customers() const { return Side == QLatin1String("C"); }
    QString typeLetter() const { return customers() ? QStringLiteral("C") : QStringLiteral("F"); }
    bool m_prepared = false;
    bool m_canWrite = false;
    bool m_editing = false;
    bool m_moving = false;
    int m_shownRow = -1;
};
