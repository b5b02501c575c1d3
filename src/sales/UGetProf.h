#pragma once
// The pro-forma and delivery-note picker of the sales invoice: the pro-formas
// (FENT_P) or delivery notes (FENT_L) of one client, several of which may be
// selected; OK puts the selected documents' ids into PickedDocIds (grid order)
// for the invoice to import.
//
// Calling protocol: empty PickedDocIds; set Kind, IdClient and lNomClient;
// ShowModal; import the documents PickedDocIds then holds.
//
// The current row's document is previewed in its layout and opened in its
// editor through the document openers (documents/DocOpeners.h), which the
// editors' subsystems fill at start-up.
#include <QDialog>
#include <QString>

class QAction;
class QLabel;
class QMenu;
class QPushButton;
class QTableWidget;

class TfrmGetProf : public QDialog {
    Q_OBJECT
public:
    explicit TfrmGetProf(QWidget* parent = nullptr);

    QString Kind = QStringLiteral("P"); // "P" pro-formas; anything else delivery notes
    qint64 IdClient = -1;
    QLabel* lNomClient = nullptr;

    QTableWidget* grdDocs = nullptr; // "No", "Date ", "Montant H.T", "TVA"; ID_FACT in the first cell's data
    QPushButton* btnPrint = nullptr; // "&Imprimer"
    QPushButton* btnOk = nullptr; // "Importer"
    QPushButton* btnCancel = nullptr; // "Annuler"
    QMenu* pmMenu = nullptr;
    QAction* mnPrint = nullptr; // "Imprimer"
    QAction* mnView = nullptr; // "Voir la proforma" / "Voir le B.L"
    QAction* mnImport = nullptr; // "Importer"
    QAction* mnCancel = nullptr; // "Annuler"

    // Reads the documents (done when the window shows; idempotent).
    void Prepare();
    // The window kept to be shown again (another kind, customer or moment):
    // its documents are read again at its next showing.
    void ReadAgain() { m_prepared = false; }
    // The ids of the selected rows, in the grid's order.
    QList<int> SelectedIds() const;
    // OK: refused with its message without a selection (the window stays open);
    // else PickedDocIds gets the selected ids and the window closes with OK.
    bool Import();
    void PrintCurrent();
    void ViewCurrent();

    void done(int r) override;

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool isProforma() const { return Kind == QLatin1String("P"); }
    qint64 currentId() const;
    void updateCommands();
    bool m_prepared = false;
};
