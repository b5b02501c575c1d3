#pragma once
// The follow-up of the customers (IsSupplier false) or suppliers ("Clients"):
// the party list with its search and sort, and for the party under the cursor
// its figures at the chosen date, its documents and its payments up to that
// date; the document's editor, the party's statement and payment list, and the
// print of the documents grid with the figures.
#include <QDialog>
#include <memory>
#include "money/FollowUp.h"

class QAction;
class DateField;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;
class TListFrame;

class TfrmSuivi_Tiers : public QDialog {
    Q_OBJECT
public:
    explicit TfrmSuivi_Tiers(QWidget* parent = nullptr);
    ~TfrmSuivi_Tiers() override;

    bool IsSupplier = false;

    DateField* edDateF = nullptr;
    TListFrame* grdSuivi = nullptr; // the parties
    TListFrame* grdListFact = nullptr; // documents up to the date
    TListFrame* grdVrs = nullptr; // payments up to the date
    QLabel* lOldSolde = nullptr;
    QLabel* lOldSoldeNote = nullptr; // the opening is provisional (empty otherwise)
    QLabel* lCA = nullptr;
    QLabel* lVrs = nullptr;
    QLabel* lSolde = nullptr;
    QLabel* lLastDate = nullptr;
    QWidget* pnlSearch = nullptr; // "Rechercher ....", hidden until a search starts
    QLineEdit* edSearch = nullptr;
    QAction* mnShowFact = nullptr; // "Voir le détail de la facture"
    QAction* mnVCR = nullptr; // the party's payments
    QAction* mnSitClient = nullptr; // the party's statement
    QAction* mnPrintList = nullptr;

    const FollowUpFigures& Figures() const { return m_figures; }
    void Prepare(); // done when the window shows
    void ShowParty();
    void OpenDocument();
    void OpenPayments();
    void OpenStatement();
    void PrintList();

protected:
    void showEvent(QShowEvent* e) override;
    void done(int r) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build();
    // The window's keys: Escape, F3, the arrows from the search box and the
    // typing that starts a search in the party grid. True when used.
    bool handleKey(QKeyEvent* e, bool inPartyGrid);
    void openSearch(const QString& typed);
    void cancelSearch();
    PartySide side() const { return IsSupplier ? PartySide::Supplier : PartySide::Customer; }
    bool m_prepared = false;
    std::unique_ptr<FollowUp> m_followUp;
    FollowUpFigures m_figures;
    qint64 m_shown = -2; // the party last shown
};
