#pragma once
// The loan movements of one side (T_PRET): loans given (Emprunt false, "Prêts")
// or borrowings received ("Emprunts"). The list opens the movement window
// (UPret.h), narrows its rows with the filter dialog (UFilterPret.h), prints
// its grid and opens the party's situation. Every movement is reached by its
// id, party and side: the carried rows of the year closing share id 0.
#include <QDate>
#include <QDialog>
#include "platform/Money.h"

class QAction;
class QLabel;
class QPushButton;
class TListFrame;

struct LoanFilter {
    qint64 idTiers = -1; // -1: every party
    QString tiersName;
    int typeIndex = -1; // -1: every type
    QDate dateD, dateF;
    Money mtMin, mtMax; // 0: no bound
};

class TfrmListPret : public QDialog {
    Q_OBJECT
public:
    explicit TfrmListPret(QWidget* parent = nullptr);
    ~TfrmListPret() override;

    bool Emprunt = false;
    LoanFilter Filter; // reset at each opening

    QLabel* lType = nullptr; // the banner
    TListFrame* List = nullptr;
    QAction* mnEdit = nullptr;
    QAction* mnNew = nullptr; // "Nouveau mouvement" (Insert)
    QAction* mnDelete = nullptr;
    QAction* mnFilter = nullptr;
    QAction* mnPrintList = nullptr;
    QAction* mnSit_Tiers = nullptr;

    void Prepare(); // done when the window shows
    void EditCurrent(); // a new movement on an empty list
    void EditNew();
    void DeleteCurrent();
    void ShowFilter();
    void ApplyFilter(const LoanFilter& f);
    void OpenSituation();
    int side() const { return Emprunt ? 1 : 0; }

protected:
    void showEvent(QShowEvent* e) override;
    void done(int r) override;

private:
    bool m_prepared = false;
    bool m_canWrite = false;
};

// The right of a side's movements: "mnPrets", "mnEmPrunts".
QString LoanRight(bool emprunt);
void OpenLoanList(bool emprunt, QWidget* parent);
