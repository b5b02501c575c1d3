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
#include <QString>
#include <vector>
#include "masterdata/StockDocFrame.h"
#include "platform/Money.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The tables and words of one kind of transfer (code constants).
struct TransferKind {
    QString header; // FENT_TR, FENT_TR_ATT
    QString lines; // FDET_TR, FDET_TR_ATT
    bool pending = false;
};
const TransferKind& TransferKindOf(bool pending);
// The menu item whose write right a kind's windows write under.
QString TransferRight(const TransferKind& kind);

// The transfer numbers of a header table, greatest value first among the
// numbers made of digits (others after them, by text): the order of the
// editor's opening, prior and next.
std::vector<std::pair<qint64, QString>> TransferNumbers(const QString& headerTable);

// On the stock documents' frame (StockDocFrame.h): the header's number, date,
// record buttons, prior and next, the line grid (grdLines) and the line deletion.
class TfrmTransfert : public TStockDocFrame {
    Q_OBJECT
public:
    explicit TfrmTransfert(QWidget* parent = nullptr);
    ~TfrmTransfert() override;

    bool Modified = false;
    int LineCount = 0; // taken when a transfer is shown

    const TransferKind& kind() const { return m_kind; }

    // ---------- header ----------
    QComboBox* cbDepotSrc = nullptr;
    QComboBox* cbDepotDst = nullptr;
    QLineEdit* edObs = nullptr;
    // btnPrior "Tarnsfert précédent", btnNext "Tarnsfert suivant"
    QPushButton* btnPrint = nullptr; // "Imprimer le Bon de transfert"
    QPushButton* btnArticles = nullptr; // "A&rticles"
    QPushButton* btnConfirme = nullptr; // pending transfers only: "Confirmer"

    // ---------- lines ----------
    // grdLines: N°, Code, Désignation, Pack, Quantité
    QPushButton* btnAddLine = nullptr; // "insérer une nouvel article" (Insert)
    QPushButton* btnModLine = nullptr; // "Modifier l'article"
    QPushButton* btnDelLine = nullptr; // "Supprimer l'article" (Ctrl+Del)
    QPushButton* btnUp = nullptr; // Ctrl+Up
    QPushButton* btnDown = nullptr; // Ctrl+Down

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

    void ShowTransfer(qint64 id);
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
    void DeleteLine() { deleteSelectedLine(); }
    void MoveLine(int direction);
    void CloseEntryPanel();
    void SortLines(int column);
    void UpdateButtons() override;
    int CurrentLineNum() const; // NUM of the selected line, -1
    void SelectLineNum(int num);

    // Pending transfers: turns the shown pending transfer into a transfer.
    void Confirm();

    void reject() override;

protected:
    TfrmTransfert(const TransferKind& kind, QWidget* parent);
    bool eventFilter(QObject* watched, QEvent* event) override;

    QString headerTable() const override { return m_kind.header; }
    QString generatorName() const override;
    QString writeRight() const override;
    void prepareDocument() override;
    void showDocument(qint64 id) override { ShowTransfer(id); }
    void readLines() override;
    void browse(int direction) override { MoveToNumber(direction); }
    void deleteDocument() override { DeleteTransfer(); }
    void clearForNew() override;
    void headerStateChanged(RecordState s) override;
    void headerValues(QVariantMap& v) override;
    void documentSaved(qint64 id) override;
    bool linesIdle() const override;
    void deleteLineRow(int row) override;

private:
    void build();
    void addLineButtons();
    void addEntryPanel();
    void addKeys();
    void clearEntry();
    void blink(QWidget* w);
    bool stockQuestion(qint64 art, qint64 depot, Money needed, const QString& desig);
    qint64 depotOf(QComboBox* cb) const;
    qint64 storedHeaderDepot(const char* column) const;
    QString lineOrder() const;

    const TransferKind& m_kind;
    bool m_canPrint = false;
    QString m_sortField;
    bool m_sortDesc = false;
    QLabel* m_pnlCount = nullptr;
};
