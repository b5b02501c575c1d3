#pragma once
// The document lists: one list window for every kind of document, configured
// by a table of members (DocListConfig). A list shows the kind's documents of a
// period (the current month, widened back towards January while it holds too
// few rows), filters them through the filter dialog, sorts on a clicked title,
// finds a number by its first characters, opens the kind's editor on a row
// (through its document opener) and re-reads itself afterwards and on the
// kind's database event, keeping its row. Some kinds collect documents into the
// export basket, paint their rows, print documents and a listing.
//
// The WHERE clause is built from fixed fragments with bound values: period,
// party, payment mode, amounts; the sort keys are the grid's own columns.
#include <QDate>
#include <QDialog>
#include <functional>
#include <memory>
#include <optional>
#include <vector>
#include "platform/Money.h"
#include "ui/UListFrame.h"

class QAction;
class QLabel;
class TListTotal;
class QLineEdit;
class QMenu;
class QPushButton;
class QVBoxLayout;
namespace fb {
class EventListener;
class Query;
} // namespace fb

// The filter state of a list (the filter dialog's fields), reset at each opening.
struct DocListFilter {
    int IdParty = -1; // -1 no party
    QString PartyName;
    int MPIndex = 255; // 255 no payment mode
    QDate DateD, DateF;
    Money MtMin, MtMax; // 0 no bound
};

// What the listing of a list receives: the listed rows as the list reads them.
struct DocListingRequest {
    QString title; // "Listing des B.Ls"
    QString headerTable, detailTable;
    QString sql; // the list's statement, parameters unbound
    std::vector<TListFrame::FilterTerm> terms; // their values
    QDate dateD, dateF;
    QString periodText; // "Période du " + start + "  au " + end
};
// A listing registers how it prints the rows of the lists of one header table
// ("FENT_BL", "FENT_H", ...); every list with a listing title has one
// (RegistryTest), and its listing command says so when it has none. A null
// printer removes the registration.
using DocListingPrinter = std::function<void(QWidget* parent, const DocListingRequest& request)>;
void SetDocListingPrinter(const QString& headerTable, DocListingPrinter printer);
bool HasDocListingPrinter(const QString& headerTable);
// The exchange-file export of the basket: opens the export window for the kind
// ("L", "P", "H", "C") and returns whether the file was written (a slot that
// RegistryTest finds filled).
using BasketExporter = std::function<bool(QWidget* parent, const QString& kind)>;
void SetBasketExporter(BasketExporter exporter);
// The creation of a kind's tables when the database lacks them (the credit-note
// editors register theirs under their header table).
void RegisterDocTablesCheck(const QString& headerTable, std::function<void()> ensure);

// A document print offered in the list's "Imprimer ..." menu.
struct DocListPrint {
    QString name; // the menu item's objectName
    QString caption;
    bool skipWhenEmpty = false; // nothing happens on an empty list (else the id 0 is handed over)
    std::function<void(QWidget* parent, qint64 idFact)> print;
};

struct DocListConfig {
    QString objectName; // "frmListBL"
    QString caption; // "Listing des BLs"
    QString headerTable, detailTable;
    // The statement without WHERE nor ORDER BY, with the columns the grid and
    // the filter use; NOM is the party's name (the "Client" column sorts by it).
    QString select;
    QString amountExpr; // the filter's amount bounds: the kind's DocTotalSqlOf()
    QString gridName; // "grdListBL"
    std::vector<TListFrame::Column> columns;
    QMap<QString, QString> sortKeys; // LMP sorts by MP
    bool resizableColumns = false;
    int nomMargin = 270; // NOM takes the grid's width minus this; 0 not adjusted
    bool savedLayout = false; // the user's column layout is kept
    int widenBelow = 1; // widen the opening period while fewer rows; 0 never
    std::function<void()> ensureTables; // before the first query
    QString countSuffix; // " BLs"
    // Items enabled only while rows are listed.
    bool printNeedsRows = true, basketNeedsRows = true;
    bool applyPaymentMode = false; // MP 0 to 3 of the filter applied
    bool creditNoteChoice = false; // the fifth payment choice lists credit notes (AVOIR=-1)
    bool filterAmounts = true; // the amount bounds are offered
    bool filterPaymentMode = true; // the payment-mode choice is offered
    // The party: customer (ID_CLIENT, FCL, "V") or supplier (ID_FOUR, FFR, "H").
    bool supplierSide = false;
    QString editCaption; // "Mise à jour BL"
    std::vector<DocListPrint> prints;
    QString listingCaption; // the listing's menu item; empty: the button only
    QString listingTitle; // "Listing des B.Ls"; empty: no listing
    // Export basket: the kind's letter, empty for none, and its words.
    QString basketKind;
    QString basketCount; // " B.L(s) dans le panier"
    QString basketAlready; // "Le B.L est déjà dans le panier !"
    QString basketTooMany; // "Trop de B.L à exporter !"
    QString basketRemoveOne; // "Etes-vous de vouloir retirer ce B.L ?"
    QString basketRemoveAll; // "Etes-vous de vouloir retirer toutes ces B.Ls ?"
    bool basketRemoveEnabledAtCreation = false;
    bool basketFreedOnClose = false; // else when the window is destroyed
    int basketLimit = 2000;
    QString eventName; // "FENT_L UPDATED"; empty none
    // Row painting.
    enum class Paint { NegativeAndBasket, Negative, PaymentMode, Alternating };
    Paint paint = Paint::NegativeAndBasket;
    // A running total of the period in the top panel ("Total : "): the summed
    // expression over the header table; empty none.
    QString runningTotalExpr;
    // Restriction by the first letters of the party name typed into the grid.
    bool partyNameTyping = false;
    bool searchField = true;
    int rowLimit = 0; // the statement reads at most this many rows ("SELECT FIRST n"); 0 all
};

class TfrmDocList : public QDialog {
    Q_OBJECT
public:
    explicit TfrmDocList(DocListConfig config, QWidget* parent = nullptr);
    ~TfrmDocList() override;
    // The sum under the rows is still being read.
    bool TotalPending() const;

    DocListFilter ListFilter;

    TListFrame* List = nullptr;
    QLineEdit* edSearch = nullptr;
    QLabel* lTotFact = nullptr; // running total (lists that keep one)
    QPushButton *btnEdit = nullptr, *btnFilter = nullptr, *btnPrint = nullptr, *btnClose = nullptr;
    QAction *mnDetailsFacture = nullptr, *mnClient = nullptr, *mnFilter = nullptr, *mnCancelFilter = nullptr;
    QMenu *mnExport = nullptr, *mnPrint = nullptr;
    QAction *mnAdd = nullptr, *mnAddAll = nullptr, *mnRetire = nullptr, *mnRetireAll = nullptr, *mnExporter = nullptr,
            *mnPrintListing = nullptr;
    std::vector<QAction*> mnPrints; // the document prints, in the menu's order
    QString PartySearchText; // typed into the grid (lists that restrict by party name)

    const DocListConfig& config() const { return m_cfg; }
    // The rows of the statement in force (at most the row limit).
    qint64 RowCount() const { return m_rows; }
    QLabel* panel(int index) const; // status panels 0..3

    // ---------- commands (as their buttons and menu items run them) ----------
    void btnEditClick();
    void btnFilterClick(); // the dialog, then ApplyFilter on OK
    void ApplyFilter();
    void mnCancelFilterClick();
    void SortBy(const QString& field);
    void SearchNumber(const QString& text);
    void mnClientClick();
    void mnAddClick();
    void mnAddAllClick();
    void mnRetireClick();
    void mnRetireAllClick();
    void mnExporterClick();
    void PopMenuPopup(); // what the context menu checks when it opens
    void btnPrintClick(); // the listing
    void PrintDocument(int index);
    void UpdateCount();
    // The count of the statement in force, when one is still due (it follows
    // the first screen of every opening, filter and cancelling).
    void FinishCount();
    void EventReread(); // the kind's event: the rows again, on the same document
    void TypePartyName(QChar c); // a character typed into the grid (0: Backspace)

    // The conditions in force and those of the period alone.
    std::vector<TListFrame::FilterTerm> FilterTerms() const;
    std::vector<TListFrame::FilterTerm> PeriodTerms() const;

protected:
    void showEvent(QShowEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void done(int r) override;
    bool eventFilter(QObject* o, QEvent* e) override;
    bool event(QEvent* e) override;

private:
    // The list's statement again, standing on `key`, then its count and total.
    void rereadAndCount(const QVariant& key);
    // The window's parts, built in this order by the constructor.
    void buildSearchBar(QVBoxLayout* lay);
    void buildList(QVBoxLayout* lay);
    void buildCommands();
    void buildButtons();
    void paintRows();
    void addShortcuts();
    DocListingPrinter listingPrinter() const; // the one registered for this list's header table
    void openFirst();
    // Whether the filter's period holds every document: both ends through the
    // date index.
    void readPeriodSpan();
    void openTerms(const std::vector<TListFrame::FilterTerm>& terms, bool count);
    qint64 countRows(const std::vector<TListFrame::FilterTerm>& terms, qint64 limit) const;
    int rowsAtLeast(int wanted);
    void scheduleCount();
    // A list with a running total counts its rows in the total's pass, off
    // the window's thread (not while a typed supplier name narrows the rows,
    // which the total leaves aside).
    bool countWithTotal() const;
    void showTotal(const std::vector<TListFrame::FilterTerm>& terms);
    // "pnlSort": the period a sort without index covers, when it holds many rows.
    void showSortNote();
    void showBasketCount();
    void fitNameColumn();
    void closeList();
    std::vector<TListFrame::FilterTerm> withPartyName(std::vector<TListFrame::FilterTerm> terms) const;
    // Sorted on the numbers (the default order is down them), a period that
    // ends before the last document or starts after the first is read from
    // the period's highest (or from its lowest) number on, rather than from
    // the end of the numbers' index: readNumberBound looks it up.
    void readNumberBound();
    // Looked up again where a bound is in force (a document written may have
    // a number past it), and the list given it.
    void readNumberBoundAgain();
    // The conditions the list reads: those in force, the bound on the numbers,
    // the party's name typed.
    std::vector<TListFrame::FilterTerm> listTerms() const;

    DocListConfig m_cfg;
    std::vector<TListFrame::FilterTerm> m_terms; // the conditions of the statement in force
    std::unique_ptr<fb::EventListener> m_events;
    std::unique_ptr<TListTotal> m_total; // the sum under the rows, read in the background
    qint64 m_rows = 0;
    bool m_shown = false;
    bool m_closed = false;
    // The list read its rows since its window last lost the keyboard (the
    // re-reading after the editor, or on the kind's event while the editor
    // stood in front): back in front it need not read them again.
    bool m_readSinceLeft = false;
    bool m_basketMade = false; // a basket operation of this list made the basket
    bool m_countPending = false;
    // The period holds every document of the header table (readPeriodSpan).
    bool m_periodHoldsAll = false;
    QDate m_firstDate; // of the oldest document, as readPeriodSpan found it
    bool m_nothingAfter = false; // readPeriodSpan found no document after the period
    std::optional<TListFrame::FilterTerm> m_numberBound; // readNumberBound's
};

// ---- pieces of the members' configurations ----

// The statement's head: `columns`, then the party's name NOM by a sub-select
// (the customer's, or the supplier's), from `table`. Every other column name
// stays the header table's own, so the filter's fragments and the sort keys
// need no table prefix.
QString DocListSelect(const QString& columns, const QString& table, bool supplier = false);
// LMP: the payment-mode name of MP 0..4, "???" for anything else.
QString DocListPaymentModeColumn();
// "No Fact.", "Date", the party's column, then "Total T.T.C" and "Paiement"
// when asked.
std::vector<TListFrame::Column> DocListColumns(const QString& party, bool total = true, bool paymentMode = false);
// The basket's words of the invoices ("facture") or of the delivery notes ("B.L").
void DocListBasketWords(DocListConfig& c, bool invoiceWords);
// A print of the list's menu: the layout's preview of the document.
template <class Layout>
std::function<void(QWidget*, qint64)> DocListPreview() {
    return [](QWidget* parent, qint64 id) {
        Layout rpt;
        rpt.IdFact = id;
        rpt.Preview(parent);
    };
}
// "l'Avoir Financier": the financial credit note of side "C" (customer) or
// "F" (supplier), nothing on an empty list.
DocListPrint CreditNotePrint(const QString& side);

// The members of the four customer-side lists.
DocListConfig ListBLConfig();
DocListConfig ListFactProfConfig();
DocListConfig ListBC_ClientConfig();
DocListConfig ListFact_Avoir_FConfig();

class TfrmListBL : public TfrmDocList {
    Q_OBJECT
public:
    explicit TfrmListBL(QWidget* parent = nullptr) : TfrmDocList(ListBLConfig(), parent) {}
};
class TfrmListFactProf : public TfrmDocList {
    Q_OBJECT
public:
    explicit TfrmListFactProf(QWidget* parent = nullptr) : TfrmDocList(ListFactProfConfig(), parent) {}
};
class TfrmListBC_Client : public TfrmDocList {
    Q_OBJECT
public:
    explicit TfrmListBC_Client(QWidget* parent = nullptr) : TfrmDocList(ListBC_ClientConfig(), parent) {}
};
class TfrmListFact_Avoir_F : public TfrmDocList {
    Q_OBJECT
public:
    explicit TfrmListFact_Avoir_F(QWidget* parent = nullptr) : TfrmDocList(ListFact_Avoir_FConfig(), parent) {}
};
