#pragma once
// The purchase-order picker of the purchase invoice ("Listing des BCs"): every
// order of one supplier, several of which may be selected; OK puts the
// selected orders' ids into PickedDocIds (grid order) for the purchase to
// import.
//
// Calling protocol: empty PickedDocIds; set IdFour and lNomFour; ShowModal;
// import the orders PickedDocIds then holds.
#include <QDialog>
#include <QList>

class QAction;
class QLabel;
class QMenu;
class QPushButton;
class QStatusBar;
class QTableWidget;

class TfrmGetBC : public QDialog {
    Q_OBJECT
public:
    explicit TfrmGetBC(QWidget* parent = nullptr);

    qint64 IdFour = -1;
    QLabel* lNomFour = nullptr;

    QTableWidget* grdBC = nullptr; // "No", "Date ", "Montant H.T", "TVA"; ID_FACT in the first cell's data
    QPushButton* btnPrint = nullptr; // "&Imprimer"
    QPushButton* btnOk = nullptr;
    QPushButton* btnCancel = nullptr;
    QStatusBar* StatusBar1 = nullptr;
    QMenu* pmMenu = nullptr;
    QAction* mnPrint = nullptr; // "Imprimer"
    QAction* mnDetail = nullptr; // "Voir le B.L"
    QAction* mnImport = nullptr; // "Importer"
    QAction* mnCancel = nullptr; // "Annuler"

    // Reads the supplier's orders (done when the window shows).
    void Prepare();
    QList<int> SelectedIds() const;
    // OK: refused with its message without a selection (the window stays
    // open); else PickedDocIds gets the selected ids and the window closes.
    void Import();
    // The current row's order: its preview (model 1), its editor.
    void PrintCurrent();
    void mnDetailClick();

    void done(int r) override;

protected:
    void showEvent(QShowEvent* e) override;

private:
    qint64 currentId() const;
    void updateCommands();
    bool m_prepared = false;
};
