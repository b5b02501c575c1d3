#pragma once
// The situation of the loans (Emprunt false) or borrowings of one party or of
// every party over a period ("Situation des Prêts"): an opening row with what
// is outstanding, the movements and the running balance, built by
// BuildLoanSituation (money/Loans.h) into the statement work table; the print
// reads the rows of the last display.
#include <QDialog>
#include "money/Statement.h"

class QAction;
class PartyPicker;
class QLabel;
class QLineEdit;
class QPushButton;
class TListFrame;

class TfrmSitPret : public QDialog {
    Q_OBJECT
public:
    explicit TfrmSitPret(QWidget* parent = nullptr);
    ~TfrmSitPret() override;

    bool Emprunt = false;
    qint64 IdTiers = -1; // -1: every party
    bool FromList = false;

    QPushButton* btnFindClient = nullptr;
    QLineEdit* edIdTiers = nullptr;
    QLabel* lTiers = nullptr;
    QLineEdit* DateDeb = nullptr;
    QLineEdit* DateFin = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnPrint = nullptr;
    TListFrame* grdSitPret = nullptr;
    QLabel* lDB = nullptr;
    QLabel* lCr = nullptr;
    QLabel* lSolde = nullptr;

    const Statement& LastSituation() const { return m_last; }
    Money Solde() const { return m_solde; }

    // Loads the side's remembered criteria (after Emprunt is set); a party set
    // by the caller replaces the remembered one.
    void LoadSettings();
    void Prepare(); // done when the window shows
    void PickTiers();
    void Display();
    void Print();

protected:
    void showEvent(QShowEvent* e) override;
    void done(int r) override;

private:
    PartyPicker* m_picker = nullptr;
    bool checkPeriod();
    void updateOk();
    bool m_prepared = false;
    bool m_loaded = false;
    bool m_canWrite = false;
    Statement m_last;
    Money m_solde;
};

// The situation of `emprunt`'s side on the party `id` (-1: the remembered one).
void OpenLoanSituation(bool emprunt, QWidget* parent, qint64 id = -1, const QString& name = QString(),
                       bool fromList = false);
