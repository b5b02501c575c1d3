#pragma once
// The list and picker of customers or suppliers, configured by side; the
// customer list (UListClient) and the supplier list (UListFour) are this window
// with their own public names.
//
// Picker contract: the caller sets PickMode and the party to position on (-1
// none), shows the window modally and reads the chosen party back: on the OK
// result the id and name of the row under the cursor (0 and an empty name when
// the list is empty), on any other result -1 and an empty name. A party is
// chosen by OK, a double click, or Enter in the search field; Enter in the grid
// always opens the record.
#include <QDialog>
#include "money/Figures.h"

class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QStatusBar;
class TDBGrid;
class TListFrame;

class TPartyList : public QDialog {
    Q_OBJECT
public:
    TPartyList(PartySide side, QWidget* parent);
    ~TPartyList() override;

    bool PickMode = false;

    TListFrame* List = nullptr;
    TDBGrid* DBGrid1 = nullptr;
    QLineEdit* edSearch = nullptr;
    QPushButton* btnOk = nullptr; // picker only
    QPushButton* btnClose = nullptr;
    QAction* mnEdit = nullptr; // "Ajouter/Modifier"
    QAction* mnDelete = nullptr; // "Supprimer l'enregistrement"
    QAction* mnCancelFilter = nullptr; // "Annuler le filtre"
    QAction* mnPayments = nullptr; // the party's payments list
    QAction* mnSituation = nullptr; // the party's statement (not offered yet)
    QAction* mnPrint = nullptr; // "Imprimer le listing"
    QAction* mnExport = nullptr; // "Envoyer vers MS-Excel"
    QLabel* pnlCount = nullptr;

    PartySide side() const { return m_side; }
    // Re-reads the list and stands on the party (the first row when absent).
    void Refresh(int positionOnId = -1);
    int rowCount() const;
    int currentId() const; // -1 when the list is empty
    // The width the name column takes in a window of that width.
    int NameColumnWidth(int windowWidth) const;

    void EditClick();
    void DeleteClick();
    void CancelFilter();
    void PrintClick();

    void done(int r) override;

protected:
    void showEvent(QShowEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // The party's record opened on the id; returns the id shown when it closed.
    virtual int openRecord(int id) = 0;
    // The printout of the list.
    virtual void printList() = 0;
    // Where the window reads and writes the chosen party.
    virtual int& pickedId() = 0;
    virtual QString& pickedName() = 0;

private:
    void choose();
    void updateStatus();
    void adjustNameColumn();
    PartySide m_side;
    bool m_canWrite = false;
    bool m_shown = false;
};

// Asks a listing's title ("Impression" / "Tapez le titre du rapport SVP");
// Cancel keeps the proposed title.
QString AskReportTitle(QWidget* parent, const QString& proposed);
