#pragma once
// The article picker of the document editors ("Ajout d'Articles"): a searchable,
// filterable list of the visible articles; choosing one runs the document's
// checks, then opens the quantity dialog (TfrmQte) for a new line with the
// proposed prices. The picker stays open for the next article until closed.
//
// Calling protocol: set the fields below; ShowModal; then re-read the line
// query and recompute the document's totals. Nothing is read back: every line
// is written by the quantity dialog.
#include <QDialog>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>
#include "documents/DocTotals.h"
#include "masterdata/ArticleSearchPanel.h"
#include "platform/Money.h"
#include "documents/LinePrice.h"

class QAction;
class QComboBox;
class QHBoxLayout;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QWidget;
class TListFrame;
class TfrmQte;
class UQueryModel;

class TfrmAddArt : public QDialog {
    Q_OBJECT
public:
    explicit TfrmAddArt(QWidget* parent = nullptr);
    ~TfrmAddArt() override;

    // ---- set by the caller ----
    QString DocKind; // the document kind's letter, passed on to the quantity dialog
    QString DetailTable; // the document's line table
    QString RightObject; // the editor's menu item ("mnFact", ...), passed on to the quantity dialog
    UQueryModel* DetailQuery = nullptr; // the caller's lines (articles already in, running total)
    qint64 IdFact = -1;
    qint64 IdParty = 0; // client or supplier; -1 none
    QString PartyName;
    int Avoir = 1; // document sign 1 / -1
    bool IsCreditNote = false; // kept for the callers; the picker does not use it
    int MP = 0; // payment mode of the document
    int ClientCategory = 0; // the client's price category (ID_CAT)
    Money CreditMax; // the client's credit ceiling
    Money PartyBalance; // the client's balance for the ceiling check
    Money DocTotal; // the document's total, shown in the running-total window
    // How the document totals its lines (strategy, header discount, payment
    // mode, stamp rule): the running-total window shows what DocTotals gives
    // for the lines as they stand. Unset: the line table's rule, payment mode MP.
    std::optional<TotalsInput> Totals;

    // ---- search state ----
    enum MatchMode { Begin, Has, End };
    QString SearchField = QStringLiteral("DESIG");
    QString SearchText;
    MatchMode Match = Has;
    qint64 FamilyId = -1; // the family box's choice; -1 none
    qint64 SupplierId = -1; // the supplier filter's supplier; -1 off

    // ---- controls ----
    TListFrame* List = nullptr;
    QWidget* pnlSearch = nullptr;
    QComboBox* cbSearchField = nullptr; // titles of the grid's visible columns
    QLineEdit* edSearch = nullptr;
    QRadioButton* rbBegin = nullptr;
    QRadioButton* rbHas = nullptr;
    QRadioButton* rbEnd = nullptr;
    QPushButton* btnOtherCodes = nullptr; // "Autres Codes B"
    QComboBox* cbFamille = nullptr;
    QPushButton* btnFour = nullptr; // "Par Fournis."
    QPushButton* btnOk = nullptr;
    QPushButton* btnClose = nullptr;
    QAction *mnEdit = nullptr, *mnDelete = nullptr, *mnQteInDepot = nullptr, *mnFilterFour = nullptr,
            *mnCancelFilter = nullptr, *mnClose = nullptr;

    // What the picker hands the quantity dialog for a new line of one article.
    struct Proposal {
        QStringList prices; // the price box's items, the first one selected
        bool clientPrice = false; // the first item is the client's own price
    };
    // The price proposals for an article row of the list, after the document's
    // kind, the client's own prices and category.
    Proposal ProposePrices(int row);
    // The price rule's question for a sales line of the article in `row`.
    doc::PriceQuery priceQuery(int row) const;
    // Fills a quantity dialog for a new line of the article in `row`.
    void FillQuantityDialog(TfrmQte& dlg, int row);

    void Prepare(); // done when the window shows; idempotent
    // Chooses the current article: the checks, then the quantity dialog.
    void ChooseCurrent();
    void SetSearchText(const QString& text);
    void SetSearchField(const QString& field); // a visible column's field; empties the text
    void SetMatchMode(MatchMode m);
    void SetFamily(qint64 idFam); // -1 none; re-queries
    void SearchOtherCodes(); // articles by their extra barcodes
    void FilterBySupplier(); // the supplier picker, then its articles only
    void CancelFilter(); // supplier filter off, search emptied, panel hidden
    // The running total: the document's lines totalled into the document
    // amounts, and the window's figure.
    void RefreshRunningTotal();
    bool RunningTotalOffered() const;
    // Ids of the articles the document's lines already hold.
    QSet<qint64> ArticlesInDocument() const;

    void done(int r) override;
    void reject() override; // Escape

protected:
    void showEvent(QShowEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildSearchPanel();
    QHBoxLayout* buildFamilyRow();
    TListFrame* buildList();
    void addCommands();
    void buildButtons();
    void connectSearch();
    void addKeys();
    bool salesKind() const;
    bool purchaseKind() const;
    void applySearch();
    void applyStarFilter();
    void rebuildSearchFields();
    void resizeDesig();
    void loadFamilies();
    void editCurrent();
    void findArticle(qint64 id);
    bool m_prepared = false;
    bool m_canWrite = false;
    bool m_rowsHidden = false;
    bool m_otherCodes = false;
    ArticleSearchWalk m_walk; // the designation walk's choice, kept from one keystroke to the next
    QSet<qint64> m_inDocument;
};
