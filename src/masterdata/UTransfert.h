#pragma once
// The inter-depot transfer editor ("Transfert inter-dépôt"): a numbered header
// (number, date, source and destination depots, observation) saved before its
// lines, then one line per article. Saved lines move the per-depot stock through
// the line table's triggers; the window never writes a stock quantity itself.
//
// The pending-transfer editor (UTransfert_Att.h) is this same window on the
// pending tables, which no trigger watches, with a confirmation that turns the
// pending transfer into a transfer.
//
// The caller sets IdFact (below 1: the transfer with the greatest number) and
// shows the window modally; afterwards Modified says whether a header was saved
// or a transfer deleted.
#include <QDialog>
#include <QString>
#include <vector>
#include "platform/Money.h"

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTableWidget;
class QWidget;
class TRecordFrame;

// The tables and words of one kind of transfer (code constants).
struct TransferKind {
    QString header; // FENT_TR, FENT_TR_ATT
    QString lines; // FDET_TR, FDET_TR_ATT
    bool pending = false;
};
const TransferKind& TransferKindOf(bool pending);

// F6 of the stock windows: the calendar, shown without blocking, unless one is open.
void ShowCalendarOnce(QWidget* parent);

// The transfer numbers of a header table, greatest value first among the
// numbers made of digits (others after them, by text): the order of the
// editor's opening, prior and next.
std::vector<std::pair<qint64, QString>> TransferNumbers(const QString& headerTable);

class TfrmTransfert : public QDialog {
    Q_OBJECT
public:
    explicit TfrmTransfert(QWidget* parent = nullptr);
    ~TfrmTransfert() override;

    qint64 IdFact = -1;
    bool Modified = false;
    int LineCount = 0; // taken when a transfer is shown

    const TransferKind& kind() const { return m_kind; }

    // ---------- header ----------
    QLineEdit* edNoFact = nullptr;
    QLineEdit* edDate = nullptr;
    QPushButton* btnCalendar = nullptr;
    QComboBox* cbDepotSrc = nullptr;
    QComboBox* cbDepotDst = nullptr;
    QLineEdit* edObs = nullptr;
    QWidget* pnlHeader = nullptr;
    TRecordFrame* Record = nullptr; // btnNew, btnEdit, btnDelete, btnSave, btnCancel, btnClose
    QPushButton* btnPrior = nullptr; // "Tarnsfert précédent"
    QPushButton* btnNext = nullptr; // "Tarnsfert suivant"
    QPushButton* btnPrint = nullptr; // "Imprimer le Bon de transfert"
    QPushButton* btnArticles = nullptr; // "A&rticles"
    QPushButton* btnConfirme = nullptr; // pending transfers only: "Confirmer"

    // ---------- lines ----------
    QTableWidget* grdLines = nullptr; // N°, Code, Désignation, Pack, Quantité
    QPushButton* btnAddLine = nullptr; // "insérer une nouvel article" (Insert)
    QPushButton* btnModLine = nullptr; // "Modifier l'article"
    QPushButton* btnDelLine = nullptr; // "Supprimer l'article" (Ctrl+Del)
    QPushButton* btnUp = nullptr; // Ctrl+Up
    QPushButton* btnDown = nullptr; // Ctrl+Down
    QMenu* popup = nullptr;

    // ---------- line entry panel ----------
    QWidget* pnlEntry = nullptr;
    QLineEdit* edCode = nullptr;
    QLabel* lDesig = nullptr;
    QPushButton* btnPickArt = nullptr; // "Sélectionner un article"
    QLineEdit* edPacks = nullptr;
    QLineEdit* edQte = nullptr;
    QPushButton* btnValidLine = nullptr;
    bool EntryModifying = false;
    qint64 EntryArt = -1;
    Money EntryPack = Money(1);
    Money EntryPrevQte;

    QString State() const; // "B", "I", "E"

    void Prepare(); // done when the window shows; idempotent
    void ShowTransfer(qint64 id);
    QString NextNumber(); // the proposed number, padded
    void MoveToNumber(int direction); // -1 prior, +1 next
    void DeleteTransfer();
    void Print();
    void OpenArticles();

    void AddLine();
    void LookupArticle();
    void PickArticle();
    void ValidateLine();
    bool SaveLine(Money qte);
    void ModifyLine();
    void DeleteLine();
    void MoveLine(int direction);
    void CloseEntryPanel();
    void SortLines(int column);
    void UpdateButtons();
    int CurrentLineNum() const; // NUM of the selected line, -1
    void SelectLineNum(int num);

    // Pending transfers: turns the shown pending transfer into a transfer.
    void Confirm();

    void reject() override;

protected:
    TfrmTransfert(const TransferKind& kind, QWidget* parent);
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build();
    void readLines();
    void requireWrite();
    void clearEntry();
    void blink(QWidget* w);
    bool stockQuestion(qint64 art, qint64 depot, Money needed, const QString& desig);
    qint64 depotOf(QComboBox* cb) const;
    qint64 storedHeaderDepot(const char* column) const;
    QString lineOrder() const;

    const TransferKind& m_kind;
    bool m_prepared = false;
    bool m_canWrite = false;
    bool m_canPrint = false;
    QString m_proposed; // the number proposed by New
    qint64 m_savedId = -1;
    QString m_sortField;
    bool m_sortDesc = false;
    int m_redLine = -1; // line awaiting the deletion question
    QLabel* m_pnlCount = nullptr;
    std::vector<QAction*> m_keys;
};
