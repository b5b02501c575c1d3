#pragma once
// The expenses list ("Dépenses"): the expenses of a period, of one family or
// all, newest first, with their total; opens the expense record, deletes
// (with the write right of "mnListDep", as the record does) and prints the
// expense listing with each expense under its family.
#include <QDate>
#include <QDialog>
#include <memory>
#include "platform/Money.h"

class QAction;
class QComboBox;
class DateField;
class QLabel;
class QPushButton;
class TListFrame;
class TListTotal;

class TfrmListDep : public QDialog {
    Q_OBJECT
public:
    explicit TfrmListDep(QWidget* parent = nullptr);
    ~TfrmListDep() override;

    QComboBox* cmbFam = nullptr; // "Famille": no choice (-1) lists every family
    DateField* edDateD = nullptr; // "Du :"
    DateField* edDateF = nullptr; // "Au :"
    QPushButton* btnOk = nullptr;
    QLabel* lTot = nullptr;
    TListFrame* List = nullptr; // grdRD
    QAction* mnModif = nullptr; // "Ajouter/Modifier"
    QAction* mnDelete = nullptr; // "Supprimer l'enregistrement"
    QAction* mnPrint = nullptr; // "Imprimer le listing"

    void Prepare(); // done when the window shows; idempotent
    qint64 FamilyId() const; // -1: every family
    void LoadList();
    // The total of the list's conditions, read in the background: the last
    // one that arrived, and whether one is on its way.
    Money Total() const { return m_total; }
    bool TotalPending() const;
    void EditCurrent();
    void DeleteCurrent();
    void PrintListing();
    void reject() override;

protected:
    void showEvent(QShowEvent* e) override;

private:
    void loadTotal();
    bool m_prepared = false;
    bool m_canWrite = false;
    Money m_total;
    std::unique_ptr<TListTotal> m_figures;
};
