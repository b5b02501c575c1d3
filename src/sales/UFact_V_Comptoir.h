#pragma once
// "Vente au comptoir": the till-style screen for selling over the counter with a
// barcode scanner. Every counter sale is a sales document (FENT/FDET) of the
// counter customer "VENTE AU COMPTOIR"; the header is written as soon as a sale
// starts and every scanned or changed line is written at once, together with
// the header totals and the sale's payment row, in one writing step.
//
// Lines hold tax-inclusive unit prices (see sales/CounterSale.h).
//
// Calling protocol: create, optionally set IdFact (and FromList), ShowModal,
// read Modified, free.
#include <QDate>
#include <QTime>
#include <QDialog>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>
#include "platform/Money.h"
#include "sales/CounterSale.h"
#include "sales/CounterSheet.h"
#include "sales/TillLinesModel.h"
#include <QVariantMap>
#include "documents/DocStamp.h"
#include "documents/DocTotals.h"
#include "documents/LineWriter.h"

class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QStatusBar;
class QTableView;
class QTimer;
class QWidget;
class VariantRows;
namespace fb {
class Query;
}

class TfrmFact_V_Comptoir : public QDialog {
    Q_OBJECT
public:
    explicit TfrmFact_V_Comptoir(QWidget* parent = nullptr);
    ~TfrmFact_V_Comptoir() override;

    // ---- opening protocol ----
    qint64 IdFact = -1; // the sale to show; 0 or below at opening: the last counter sale
    bool FromList = false;
    bool Modified = false; // something was written or deleted

    static constexpr const char* RightObject = "mnV_Comptoir";

    // ---- window state ----
    QString State = QStringLiteral("B"); // "B" browse, "I" new sale, "E" header edited
    CounterClient Client;
    QString StoredNumber; // NOFACT as loaded or last saved
    QDate StoredDate; // DFACT as loaded
    QTime StoredTime; // HFACT as loaded
    bool CanWriteRight = false;
    bool RightFactOldFV = true; // FACT_OLD_FV: older sales may be changed
    bool RightFactOnceFV = true; // FACT_ONCE_FV: a saved sale may be changed
    bool IsOwnLatest = true;
    int LineCount = 0;
    int DeletedNum = -100; // the line under the deletion question
    // The shown sale was paid at the tender (its ticket printed): it is closed,
    // the next scan starts the next sale and its lines change only after
    // ReopenSale.
    bool Paid = false;
    // What the till received for the shown sale (its payment row): the
    // tender asks for the rest. A paid sale reopened and changed (a return)
    // owes or is owed the difference.
    Money PaidAmount;
    DocTotalsValue Totals;
    Money AmountToPay;

    // ---- controls ----
    QTableView* grdFact_V_Cpt = nullptr;
    TillLinesModel* qDet = nullptr; // TOTAL: the line amounts the totals count
    QWidget* pnlDesig = nullptr;
    QLabel* lDesig = nullptr;
    QWidget* pnlSaisie = nullptr;
    QLineEdit *edNoFact = nullptr, *edNoFact1 = nullptr, *edDFact = nullptr, *edNB = nullptr;
    QPushButton* btnCalend = nullptr;
    QPushButton *btnNew = nullptr, *btnEdit = nullptr, *btnSave = nullptr, *btnCancel = nullptr, *btnDelFact = nullptr,
                *btnFind = nullptr, *btnPrior = nullptr, *btnNext = nullptr;
    QLabel* lTot = nullptr;
    QLabel* lPaid = nullptr; // "Vente réglée", while the shown sale is paid
    QLineEdit* edCode_B = nullptr;
    QPushButton* btnCode_B = nullptr;
    QLineEdit* edQte = nullptr;
    QPushButton *btnAddLine = nullptr, *btnModifLine = nullptr, *btnDelLine = nullptr, *btn_Plus = nullptr,
                *btn_Minus = nullptr;
    QLabel *lDate = nullptr, *lTime = nullptr;
    QPushButton *btnPrint = nullptr, *btnMenu = nullptr, *btnClose = nullptr;
    QMenu* PopMnFact = nullptr;
    QMenu* PopMenuPrint = nullptr;
    QAction *mnTender = nullptr, *mnTicketScreen = nullptr, *mnTicketPrinter = nullptr, *mnVoucher = nullptr,
            *mnVoucherTTC = nullptr, *mnExcel = nullptr, *mnExport = nullptr, *mnPrintMenu = nullptr,
            *mnReopen = nullptr, *mnResume = nullptr;
    QStatusBar* StatusBar = nullptr;
    QLabel *stUser = nullptr, *stYear = nullptr, *stToday = nullptr, *stArticles = nullptr, *stLines = nullptr,
           *stDatabase = nullptr;
    QTimer* TimerTime = nullptr;

    // ---- operations ----
    void ShowSale(); // loads IdFact
    void UpdateControls();
    void ComputeTotals(); // from the lines as stored; shows the amount to pay
    void NewSale(); // F7: starts and saves a new sale at once
    bool Save(); // F9: saves the header (states I and E)
    void CancelEdit(); // F8: reloads the shown sale
    void EditHeader(); // F12
    void DeleteSale(); // F11
    void FindSale();
    void Prior();
    void Next();
    void LookupCode(); // Enter in the barcode field
    // Adds one unit of the article to the sale (the scan's work after the lookup).
    void AddScannedArticle(const ScannedArticle& art);
    // +1 / -1 on the current line, or the typed quantity.
    void StepLineQuantity(int step);
    // False when the quantity was refused (told) or not written.
    bool SetLineQuantity(Money qte);
    void ShowQuantityEntry(); // keypad *
    void QuantityEntered(); // Enter in edQte
    void AddLines(); // the article picker
    void ModifyLine(); // the quantity dialog
    void DeleteLine();
    void Tender(); // F10; a tender that printed its ticket pays and closes the sale
    void ReopenSale(); // "Rouvrir la vente": a paid sale may change again (asks first)
    // The shown sale is not paid (or owes the difference since it was
    // reopened): it is neither in the till nor closed.
    bool Unsettled() const;
    // The shown sale is the one this window's scans go to: started here,
    // taken up again or reopened by the cashier.
    bool IsCurrentSale() const { return SaleShown() && IdFact == m_current; }
    // Leaving an unsettled sale (F7, closing): asks to put it aside; false
    // when the cashier stays on it (or it cannot be put aside).
    bool LeaveUnsettled();
    // Puts the shown unpaid sale aside: its lines are kept apart, out of the
    // documents, the stock and the till, and the sale is gone.
    bool PutAside();
    // "Reprendre une vente en attente": offers each sale put aside, oldest
    // first, to take up again (a new sale receives its lines) or cancel.
    void ResumeHeld();
    // Takes up the sale put aside under `idAtt` as a new sale.
    bool ResumeHeldSale(qint64 idAtt);
    // A scan on a sale this window did not start: an unpaid one is offered
    // to take up again (true: the scan joins it), to cancel or to put aside
    // (the scan then starts the next sale); a paid one reopened joins only by
    // the cashier's word.
    bool TakeUpShownSale();
    void PrintTicket(bool direct); // screen, or F5 straight to the printer
    void PrintVoucher(bool ttc);
    QString ExportSheet(const QString& dir = QString(), bool open = true); // "vers MS Excel"
    void ExportSale(); // exchange-file export
    void CloseWindow(); // F2

    // Numbers.
    QString NextDailyNumber(const QDate& day);
    QLineEdit* NumberField() const; // edNoFact1 with daily numbering, else edNoFact
    QString ShownNumber() const; // the number the prints show

    // The window's lines as the 80 mm ticket prints them (tax-inclusive prices,
    // line amounts).
    void TicketRows(VariantRows& rows) const;
    int CurrentRow() const;
    void SetCurrentRow(int row);
    int CurrentNum() const;
    bool SaleShown() const { return IdFact > 0 && m_loaded; }

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void reject() override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void buildUi();
    QWidget* buildLinesPanel();
    QWidget* buildToolPanel();
    void buildMenus(); // the print menu and the window's menu, with their own entries' commands
    void buildStatusBar();
    void connectCommands();
    void showTotals(const DocTotalsValue& totals);
    void showClock();
    bool handleKey(QKeyEvent* k, QObject* target);
    void openSale();
    void refreshLines(int num);
    // Makes the line numbered `num` the current one (the nearest row when it
    // is gone).
    void showLine(int num);
    // The first row whose NUM is `num` or greater (the rows go by number).
    int rowAtOrAbove(int num) const;
    int rowOfNum(int num) const;
    // Tells which lines the running line step writes: first..last (last -1:
    // every line from first on).
    void noteChangedLines(int first, int last);
    // Inside the line step: reads the noted lines again into the grid, with
    // the other lines of their articles (the stock they show). False when
    // nothing was noted or the grid cannot be patched: it is then read whole.
    bool patchChangedLines();
    // Sizes the grid's rows `first` to `last` to their contents.
    void fitLineRows(int first, int last);
    // Whether the grid's rows are the stored lines numbered `nums`, in that
    // order, with their quantities and prices.
    bool gridHoldsLines(const std::vector<int>& nums, const std::vector<TotalsLine>& lines) const;
    // The grid's rows as lines for the totals.
    std::vector<TotalsLine> gridLines() const;
    // Inside the line step: takes the sale's header row and tells whether it
    // is still as this window's last step on the sale left it; `transaction`
    // gets the step's transaction.
    bool headerAsLeft(qint64* transaction);
    // Lines first..last read again in place of the `count` rows from `row`.
    bool readLinesInto(int first, int last, int row, int count);
    int rowOfArt(qint64 idArt) const;
    bool isOwnLatest();
    // Refusals shared by the line commands: the write right, the document rights.
    void checkLineRights();
    // One line change with its header totals and payment row, in one writing step.
    bool lineStep(const std::function<void()>& change);
    // Inside a writing step on the shown sale: it is still as this window read
    // it or last wrote it (StaleRowError otherwise, nothing written).
    void claimSale();
    // A writing step on the shown sale that claims it first; false when it
    // was not written (a refusal from an old screen is told here).
    bool saleStep(const std::function<void()>& step);
    // After a step on the shown sale was refused: the user is told, and the
    // sale is shown as stored when it went or when he asks for it.
    void staleSale(const StaleRowError& e);
    CounterSaleRef saleRef() const;
    // What every line write of the sale shares: kind, table, rights, document.
    doc::LineWrite counterLineWrite() const;
    void followSerials(int before); // the serial window of each new line of an article with serials
    void clearHeaderFields();
    qint64 m_current = -1; // the sale the scans go to (IsCurrentSale)
    bool m_shown = false;
    bool m_loaded = false;
    bool m_closing = false;
    bool m_basketExisted = false;
    int m_lastNum = -1;
    int m_saleDepot = -1; // the depot of the shown sale's scanned lines (CounterDepot)
    std::optional<std::pair<int, int>> m_changedLines;
    std::unique_ptr<fb::Query> m_qLineRange; // the grid's statement for a range of numbers
    std::unique_ptr<fb::Query> m_qStoredLines; // the sale's lines as stored, for the totals
    std::unique_ptr<fb::Query> m_qHeaderAsLeft;
    // The sale and the transaction of this window's last line step committed.
    qint64 m_stepSale = -1;
    qint64 m_stepTransaction = 0;
    doc::DocStamp m_stamp;
    QVariantMap m_stampRow; // the change stamp of the shown sale as read
    QTimer* m_hideDesig = nullptr; // hides the designation panel after a scan
};

// The sheet of the sale the window shows (its totals as last computed).
CounterSheet CounterSheetFromWindow(TfrmFact_V_Comptoir& w);

// The "vers MS Excel" command: written into the temporary folder (or `dir`) and
// opened with the desktop's application. Returns the file, or empty after
// showing why not.
QString ExportCounterSheet(TfrmFact_V_Comptoir& w, const QString& dir = QString(), bool open = true);
