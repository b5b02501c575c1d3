#pragma once
// The sales invoices and credit notes ("Listing des factures"): FENT documents
// with their customer, total and payment mode. It opens on the documents with
// the highest numbers (ListRowLimit of them); the filter (period, customer,
// payment mode or credit notes only, amounts) and the customer-name prefix
// typed into the grid list a period without a limit. Sort by a clicked column,
// find by number, the total of the documents listed, the export basket, the
// grid to .xlsx, and a document opened in its editor (the counter sale's in
// the counter-sale window). It follows the other workstations through the
// event "FENT UPDATED".
//
// Every condition is a fixed fragment with bound values; with DocsByUser a
// user other than MANAGER and the supervisor sees and totals his own
// documents only.
#include <QDate>
#include <QDialog>
#include <functional>
#include <memory>
#include <optional>
#include <vector>
#include "platform/Money.h"
#include "ui/UListFrame.h"

class QAction;
class QHBoxLayout;
class QLabel;
class TListTotal;
class QLineEdit;
class QPushButton;
namespace fb {
class EventListener;
}

// The opener key under which the counter-sale window registers (its documents
// are FENT rows of the counter customer).
inline const QString kCounterSaleOpener = QStringLiteral("FENT_V_COMPTOIR");

// What the listing of the invoice list receives: the listed rows as the list
// reads them (the same form as a document list's listing request).
struct InvoiceListingRequest {
    QString title; // "Listing des Ventes" from the button, "Listing des Factures" from the menu
    QString headerTable, detailTable; // "FENT", "FDET"
    QString sql; // the list's statement, parameters unbound
    std::vector<TListFrame::FilterTerm> terms; // their values
    QDate dateD, dateF; // the list's period (DateD 30/12/1899: none)
    QString periodText; // "Période du " + start + "  au " + end
};
// The listing registers how it prints the list's rows; until then the list's
// print command stays disabled. A null printer removes the registration.
using InvoiceListingPrinter = std::function<void(QWidget* parent, const InvoiceListingRequest& request)>;
void SetInvoiceListingPrinter(InvoiceListingPrinter printer);

class TfrmListFact : public QDialog {
    Q_OBJECT
public:
    explicit TfrmListFact(QWidget* parent = nullptr);
    ~TfrmListFact() override;
    // The sum under the rows is still being read.
    bool TotalPending() const;

    // ---------- filter state (reset with every window) ----------
    QString UserCode; // the user whose documents only are listed; empty: all
    int IdClient = -1; // -1 none
    QString ClientName;
    int PayFilter = 255; // 255 none; 0..3 a payment mode; 4 credit notes only
    QDate DateD = QDate(1899, 12, 30), DateF;
    Money MtMin, MtMax; // 0 none
    QString NameSearch; // customer-name prefix typed into the grid
    bool Filtered = false; // a filter or name search replaced the opening shape

    TListFrame* List = nullptr;
    QLineEdit* edSearch = nullptr; // "Chercher": a number's first characters
    QLabel* lTotFact = nullptr;
    QPushButton *btnEdit = nullptr, *btnFilter = nullptr, *btnPrint = nullptr, *btnClose = nullptr;
    QAction *mnEdit = nullptr, *mnFilter = nullptr, *mnCancelFilter = nullptr, *mnClient = nullptr, *mnPrint = nullptr,
            *mnExcel = nullptr, *mnAddBasket = nullptr, *mnAddAll = nullptr, *mnRemoveBasket = nullptr,
            *mnRemoveAll = nullptr, *mnExport = nullptr, *mnResetGrid = nullptr;

    // ---------- commands ----------
    void ShowFilterDialog();
    void ApplyFilter(); // the filter state: period and conditions, no limit
    void CancelFilter(); // the period alone (the remembered choices stay)
    void SearchNumber(const QString& text);
    // A key typed into the grid: letters build the name prefix, Backspace takes
    // one back, Enter opens. True when taken.
    bool NameKey(int key, const QString& text);
    void OpenDocument();
    void ShowClient();
    void AddToBasket();
    void AddAllToBasket();
    void RemoveFromBasket(); // asks first
    void RemoveAllFromBasket(); // asks first
    // Reads the list again on the row shown (the event of another workstation).
    void FentUpdated();
    // "Total :  " + the sum of the documents the conditions list.
    void ShowTotal(const std::vector<TListFrame::FilterTerm>& terms);
    // The listing of the rows shown, through the registered printer; the
    // button's title differs from the menu item's.
    void PrintListing(bool fromButton);
    void reject() override;

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    QHBoxLayout* buildSearchRow();
    TListFrame* buildList();
    void addCommands();
    void buildButtons();
    void addStatusPanels();
    void connectCommands();
    std::vector<TListFrame::FilterTerm> userTerms() const;
    std::vector<TListFrame::FilterTerm> periodTerms() const;
    std::vector<TListFrame::FilterTerm> filterTerms() const;
    // The customers whose names start with NameSearch (none when it is
    // empty); nothing when there are too many to list by code.
    std::optional<std::vector<qint64>> namedClients() const;
    TListFrame::FilterTerm nameTerm(const std::optional<std::vector<qint64>>& clients) const;
    // `terms` as the list reads them down an index, each document checked in
    // turn: many named customers looked for by name rather than by their codes.
    std::vector<TListFrame::FilterTerm> walkTerms(std::vector<TListFrame::FilterTerm> terms) const;
    // Where the period DateD..DateF stands among the documents: the oldest
    // document's date, whether any is dated after it, whether it holds them all.
    void readPeriodSpan();
    // The documents the filter's period holds by the engine's statistics of
    // the date index (documents per day), else by its numbers; none when
    // neither tells, or when a customer condition narrows the period (then
    // its own index decides, and the rows are counted).
    std::optional<qint64> estimatedPeriodRows();
    // Without the engine's statistics: the documents a day holds by the
    // numbers' and the dates' ends.
    std::optional<double> numbersPerDay() const;
    // The number of documents `terms` list, within the row limit (or at most
    // `atMost` when given).
    qint64 countRows(const std::vector<TListFrame::FilterTerm>& terms, qint64 atMost = 0) const;
    // countRows for the choice of the list's order; the documents of the
    // customers named by the typed letters are counted by their codes a
    // block at a time in one statement kept prepared, or from the customers
    // when there are too many to list.
    qint64 countFew(const std::vector<TListFrame::FilterTerm>& terms, qint64 atMost) const;
    // Opens the list on `terms` in the order that suits their number of rows.
    void openCounted(const std::vector<TListFrame::FilterTerm>& terms);
    void openWith(const std::vector<TListFrame::FilterTerm>& terms, const QVariant& key = QVariant());
    // `terms` as a sort without index reads them: under the row limit, from
    // the date of the oldest document the limit keeps (the period shown) on.
    std::vector<TListFrame::FilterTerm> sortTerms(const std::vector<TListFrame::FilterTerm>& terms);
    // `terms` read along the numbers' index: from the lowest number of the
    // filter's period on when the list is sorted up on the numbers, from its
    // highest down when it is read down them.
    std::vector<TListFrame::FilterTerm> numberBoundTerms(const std::vector<TListFrame::FilterTerm>& terms) const;
    // Before a sort: the conditions for the new order, and the status text.
    void prepareSort();
    // "pnlSort": the period a sort without index covers, when it is long or
    // narrowed to the period shown; empty otherwise.
    void showSortNote();
    void showBasketCount();
    bool m_periodHoldsAll = false;
    QDate m_firstDate; // of the oldest document, as readPeriodSpan found it
    bool m_nothingAfter = false; // no document dated after the period, as readPeriodSpan found it
    std::optional<std::optional<double>> m_docsPerDay; // read once: none without statistics nor numbers
    bool m_printFromButton = false;
    std::vector<TListFrame::FilterTerm> m_terms; // the conditions before a sort narrowed them
    QDate m_sortFrom, m_sortTo; // the period shown, when a sort without index narrowed the conditions
    bool m_numberBound = false; // the conditions read from the period's lowest (or highest) number
    std::optional<qint64> m_listRows; // counted by openCounted for the next ShowTotal
    bool m_countWithTotal = false; // the next ShowTotal counts the list's rows with their sum
    std::optional<std::vector<qint64>> m_namedClients; // as last read for NameSearch
    // FENT's indexes of one column that the list's choices look at.
    struct FentIndexes {
        double keySelectivity = 0, dateSelectivity = 0; // the engine's statistics; 0: unknown
        QString clientIndex; // the name of an ascending index on ID_CLIENT; empty: none
    };
    const FentIndexes& fentIndexes() const; // read once
    mutable std::optional<FentIndexes> m_indexes;
    std::unique_ptr<fb::EventListener> m_listener;
    std::unique_ptr<TListTotal> m_total; // the sum under the rows, read in the background
};
