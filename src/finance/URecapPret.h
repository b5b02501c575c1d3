#pragma once
// The balance of every loan (Emprunt false) or borrowing party at a date
// ("Récap. des Prêts"): the recap statement (money/Loans.h) put into the recap
// work table by the engine, parties whose balance is 0 left out; the print
// reads the last display.
#include <QDialog>
#include "platform/Money.h"

class QLabel;
class QLineEdit;
class QPushButton;
class TListFrame;

class TfrmRecapPret : public QDialog {
    Q_OBJECT
public:
    explicit TfrmRecapPret(QWidget* parent = nullptr);
    ~TfrmRecapPret() override;

    bool Emprunt = false;
    QLineEdit* DateFin = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnPrint = nullptr;
    TListFrame* grdRecapPret = nullptr;
    QLabel* lSolde = nullptr;

    Money Solde() const { return m_solde; }
    void Prepare();
    void Display();
    void Print();

protected:
    void showEvent(QShowEvent* e) override;

private:
    bool checkDate();
    bool m_prepared = false;
    bool m_canWrite = false;
    Money m_solde;
};

void OpenLoanRecap(bool emprunt, QWidget* parent);
