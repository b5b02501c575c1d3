#pragma once
// The packaging-note editor ("Bons d'Emballage"): the returnable packaging a
// customer gave back (Side "C") or that was returned to a supplier (any other
// letter). A note has a number unique within its side, a date, the party, a
// driver and a vehicle, and one line per packaging type returned.
//
// The caller sets Side and IdFact (-1: the note with the oldest date; an id that
// does not exist: the newest) and shows the window modally.
#include <QString>
#include <vector>
#include "masterdata/StockDocFrame.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;

// The menu item whose write right governs the notes of a side.
QString PackagingNoteRight(const QString& side);

// On the stock documents' frame (StockDocFrame.h): the header's number, date,
// record buttons, prior and next, the line grid (grdLines) and the line deletion.
class TFrmEmballage : public TStockDocFrame {
    Q_OBJECT
public:
    explicit TFrmEmballage(QWidget* parent = nullptr);
    ~TFrmEmballage() override;

    QString Side = QStringLiteral("C");

    QLineEdit* edCode = nullptr; // the party's code, read-only
    QLabel* lNom = nullptr;
    QPushButton* btnParty = nullptr;
    QComboBox* cbChauf = nullptr;
    QComboBox* cbCamion = nullptr;
    QPushButton* btnChauf = nullptr;
    QPushButton* btnCamion = nullptr;
    // grdLines: Code, Désignation, Qté Rendue, Prix
    QLabel* lNoEmb = nullptr; // "Aucun emballage"
    QPushButton* btnFind = nullptr; // "Chercher un Bon"
    QPushButton* btnRendu = nullptr; // "Saisir l'emballage rendu"
    QPushButton* btnDelLine = nullptr; // "Supprimer l'enregistrement courant"
    QPushButton* btnPrint = nullptr;
    QPushButton* btnEmballages = nullptr; // "Mise à jour des Emballages"
    QMenu* mnPrint = nullptr;

    void ShowNote(qint64 id);
    void PickParty();
    void EnterReturned();
    void DeleteLine() { deleteSelectedLine(); }
    void FindNote();
    void PrintNote();
    void PrintListing();
    void UpdateButtons() override;
    int LineCount() const;
    void reject() override;

protected:
    QString headerTable() const override;
    QString generatorName() const override;
    QString writeRight() const override { return PackagingNoteRight(Side); }
    void prepareDocument() override;
    void showDocument(qint64 id) override { ShowNote(id); }
    void readLines() override;
    void browse(int direction) override;
    void deleteDocument() override;
    void clearForNew() override;
    void headerStateChanged(RecordState s) override;
    void headerValues(QVariantMap& v) override;
    void documentSaved(qint64 id) override;
    void deleteLineRow(int row) override;

private:
    bool customers() const { return Side == QLatin1String("C"); }
    QString lineTable() const;
    QString partyColumn() const;
    void loadIds();
    void fillLookups();
    int m_typeCount = 0;
    std::vector<qint64> m_ids; // newest first
};
