#pragma once
// The packaging-note editor ("Bons d'Emballage"): the returnable packaging a
// customer gave back (Side "C") or that was returned to a supplier (any other
// letter). A note has a number unique within its side, a date, the party, a
// driver and a vehicle, and one line per packaging type returned.
//
// The caller sets Side and IdFact (-1: the note with the oldest date; an id that
// does not exist: the newest) and shows the window modally.
#include <QDialog>
#include <QString>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTableWidget;
class TRecordFrame;

// The menu item whose write right governs the notes of a side.
QString PackagingNoteRight(const QString& side);

class TFrmEmballage : public QDialog {
    Q_OBJECT
public:
    explicit TFrmEmballage(QWidget* parent = nullptr);
    ~TFrmEmballage() override;

    QString Side = QStringLiteral("C");
    qint64 IdFact = -1;

    QLineEdit* edNoFact = nullptr;
    QLineEdit* edDate = nullptr;
    QPushButton* btnCalendar = nullptr;
    QLineEdit* edCode = nullptr; // the party's code, read-only
    QLabel* lNom = nullptr;
    QPushButton* btnParty = nullptr;
    QComboBox* cbChauf = nullptr;
    QComboBox* cbCamion = nullptr;
    QPushButton* btnChauf = nullptr;
    QPushButton* btnCamion = nullptr;
    QWidget* pnlHeader = nullptr;
    QTableWidget* grdLines = nullptr; // Code, Désignation, Qté Rendue, Prix
    QLabel* lNoEmb = nullptr; // "Aucun emballage"
    TRecordFrame* Record = nullptr;
    QPushButton* btnPrior = nullptr;
    QPushButton* btnNext = nullptr;
    QPushButton* btnFind = nullptr; // "Chercher un Bon"
    QPushButton* btnRendu = nullptr; // "Saisir l'emballage rendu"
    QPushButton* btnDelLine = nullptr; // "Supprimer l'enregistrement courant"
    QPushButton* btnPrint = nullptr;
    QPushButton* btnEmballages = nullptr; // "Mise à jour des Emballages"
    QMenu* mnPrint = nullptr;
    QMenu* popup = nullptr;

    QString State() const;
    void Prepare(); // done when the window shows; idempotent
    void ShowNote(qint64 id);
    void PickParty();
    void EnterReturned();
    void DeleteLine();
    void FindNote();
    void PrintNote();
    void PrintListing();
    void UpdateButtons();
    int LineCount() const;
    void reject() override;

protected:
    void showEvent(QShowEvent* e) override;

private:
    bool customers() const { return Side == QLatin1String("C"); }
    QString headerTable() const;
    QString lineTable() const;
    QString partyColumn() const;
    void loadIds();
    void fillLookups();
    void readLines();
    void requireWrite();
    bool m_prepared = false;
    bool m_canWrite = false;
    int m_typeCount = 0;
    std::vector<qint64> m_ids; // newest first
    QString m_proposed;
    qint64 m_savedId = -1;
};
