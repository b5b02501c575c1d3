#pragma once
// The company window ("Dossier"): edits the single FDOS row of the dossier (the
// names, address, registration numbers and free lines printed on documents),
// then keeps the dossier list file and the company identity values in step.
#include <QDialog>
#include <QString>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;
namespace fb {
class Connection;
}

// Loads the company identity values of the working context from the first FDOS
// row of the connection, trimmed (CompanyName from NOM, unless NOM is empty; the
// other columns into CompanyActivity ... CompanyLine3). CompanyStatut stays the
// installation's registered name. Values are emptied when FDOS has no row.
void LoadCompanyIdentity(fb::Connection& c);

// The company's name on paper: the installation's registered name
// (CompanyStatut), or the dossier's company name (CompanyName) while the
// registered name is empty, as on a new installation.
QString PrintedCompanyName();

// What the dossier window says under the registered name: where it comes
// from, and that the papers print the dossier's name while it is empty.
extern const QString kStatutSourceText;

class TfrmDossier : public QDialog {
    Q_OBJECT
public:
    explicit TfrmDossier(QWidget* parent = nullptr);
    ~TfrmDossier() override;

    // "B" browse, "E" edit.
    QString State() const { return m_state; }
    bool RowExists() const { return m_rowExists; }

    QWidget* pnlFields = nullptr;
    QLineEdit *edNom = nullptr, *edStatut = nullptr, *edActivite = nullptr, *edCapital = nullptr, *edAdr = nullptr,
              *edVille = nullptr, *edTel = nullptr, *edFax = nullptr, *edEmail = nullptr, *edWeb = nullptr,
              *edRC = nullptr, *edMF = nullptr, *edAI = nullptr, *edRIB = nullptr, *edNIS = nullptr, *edLib1 = nullptr,
              *edLib2 = nullptr, *edLib3 = nullptr;
    QComboBox* cmbWil = nullptr;
    QLabel* lStatutSource = nullptr;
    QLabel *lTicket = nullptr, *lLib1 = nullptr, *lLib2 = nullptr, *lLib3 = nullptr;
    QPushButton *btnClose = nullptr, *btnModifier = nullptr, *btnValider = nullptr, *btnAnnuler = nullptr;

    void btnModifierClick();
    void btnValiderClick();
    void btnAnnulerClick();

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void done(int r) override;

private:
    void FormShow();
    void LoadWilayas();
    void ReadRow(); // the FDOS row into the fields
    void SetState(const QString& state);
    void Save();
    QList<QLineEdit*> edits() const;

    QString m_state = QStringLiteral("B");
    bool m_canWrite = false;
    bool m_rowExists = false;
    bool m_closed = false;
};
