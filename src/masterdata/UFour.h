#pragma once
// The supplier record ("Fiche Fournisseur"): one FFR row at a time in name
// order; new, modify, delete, the balance on request. The caller sets IdFour
// (-1 none) and shows it modally.
#include <QDialog>
#include "core/RowAsRead.h"
#include "ui/URecordFrame.h"

class PartyBlock;
class QComboBox;
class QLineEdit;
class QPushButton;
class QStatusBar;

class TfrmFour : public QDialog {
    Q_OBJECT
public:
    explicit TfrmFour(QWidget* parent = nullptr);
    ~TfrmFour() override;

    int IdFour = -1;

    PartyBlock* Party = nullptr; // the fields shared with the other side's record

    QLineEdit* edCode = nullptr; // the id, read-only
    QLineEdit* edCodeClt = nullptr; // CODE_CLT: our code at the supplier's
    QLineEdit* edNom = nullptr;
    QLineEdit* edContact = nullptr;
    QLineEdit* edActivite = nullptr;
    QLineEdit* edAdr = nullptr;
    QComboBox* cmbWil = nullptr;
    QLineEdit* edTel = nullptr;
    QLineEdit* edFax = nullptr;
    QLineEdit* edEmail = nullptr;
    QLineEdit* edSite = nullptr;
    QLineEdit* edRC = nullptr;
    QLineEdit* edMF = nullptr;
    QLineEdit* edAI = nullptr;
    QLineEdit* edOldSolde = nullptr; // "Antérieur : "
    QLineEdit* edCurSolde = nullptr; // "Actuel : " read-only; double click: the balance today
    QPushButton* btnPrior = nullptr;
    QPushButton* btnNext = nullptr;
    QPushButton* btnWil = nullptr;
    QStatusBar* StatusBar1 = nullptr;
    TRecordFrame* Record = nullptr;

    QString State() const;
    void btnNewClick();
    void btnEditClick();
    bool btnPostClick();
    void btnCancelClick();
    void btnDeleteClick();
    void Prior();
    void Next();
    void ShowBalance();

    void reject() override;

protected:
    void showEvent(QShowEvent* e) override;

private:
    void setupSaving();
    void clearFields();
    void ShowSupplier();
    void moveTo(RecordMove to);
    bool m_canWrite = false;
    bool m_shown = false;
    qint64 m_savedId = -1;
    RowAsRead m_asRead; // the shown row's columns as read, checked when it is saved
    qint64 m_beforeNewId = -1;
};
