#pragma once
// "Vente au comptoir": the till-style screen for selling over the counter with a
// barcode scanner. Every counter sale is a sales document (FENT/FDET) of the
// counter customer "VENTE AU COMPTOIR"; the header is written as soon as a sale
// starts and every scanned or changed line is written at once, together with
// the header totals and the sale's payment row, in one writing step.
//
// Lines hold tax-inclusive unit prices (see sales/CounterSale.h). What the sale
// holds and writes is its state (sales/CounterState.h): the window shows it,
// asks the cashier's questions and tells the refusals.
//
// Calling protocol: create, optionally set IdFact (and FromList), ShowModal,
// read Modified, free.
#include <QDate>
#include <QTime>
#include <QDialog>
#include <QString>
#include <functional>
#include "platform/Money.h"
#include "sales/CounterSale.h"
#include "sales/CounterState.h"
#include "sales/CounterSheet.h"
#include "sales/TillLinesModel.h"
#include "documents/DocTotals.h"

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
class StaleRowError;

class TfrmFact_V_Comptoir : public QDialog {
    Q_OBJECT
public:
    explicit TfrmFact_V_Comptoir(QWidget* parent = nullptr);
    ~TfrmFact_V_Comptoir() override;

    // The sale shown, apart from the window: the window shows it and drives it.
    CounterSaleState Sale{this};

    // ---- opening protocol ----
    qint64& IdFact = Sale.idFact; // the sale to show; 0 or below at opening: the last counter sale
    bool FromList = false;
    bool& Modified = Sale.modified; // something was written or deleted

    static constexpr const char* RightObject = CounterSaleState::RightObject;

    // ---- the state shown, by the window's established names (the state's own fields) ----
    QString& State = Sale.state; // "B" browse, "I" new sale, "E" header edited
    CounterClient& Client = Sale.client;
    QString& StoredNumber = Sale.storedNumber; // NOFACT as loaded or last saved
    QDate& StoredDate = Sale.storedDate; // DFACT as loaded
    QTime& StoredTime = Sale.storedTime; // HFACT as loaded
    bool& CanWriteRight = Sale.canWrite;
    bool& RightFactOldFV = Sale.rightFactOldFV; // FACT_OLD_FV: older sales may be changed
    bool& RightFactOnceFV = Sale.rightFactOnceFV; // FACT_ONCE_FV: a saved sale may be changed
    bool& IsOwnLatest = Sale.isOwnLatest;
    int& LineCount = Sale.lineCount;
    bool& Paid = Sale.paid; // paid at the tender: closed until reopened
    Money& PaidAmount = Sale.paidAmount; // what the till received for it
    DocTotalsValue& Totals = Sale.totals;
    Money& AmountToPay = Sale.amountToPay;
    int DeletedNum = -100; // the line under the deletion question

    // ---- controls ----
    QTableView* grdFact_V_Cpt = nullptr;
    TillLinesModel* qDet = Sale.lines(); // the sale's lines (TOTAL: the amounts the totals count)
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
    bool IsCurrentSale() const { return Sale.IsCurrent(); }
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
    bool SaleShown() const { return Sale.Shown(); }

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
    // Shows the state as it now holds: header, lines, total, controls.
    void showState();
    // Shows the lines read again, the line numbered `num` current (the
    // nearest row when it is gone).
    void showLines(int num);
    void showTotals();
    void showClock();
    bool handleKey(QKeyEvent* k, QObject* target);
    void openSale();
    // Sizes the grid's rows `first` to `last` to their contents.
    void fitLineRows(int first, int last);
    // Refusals shared by the line commands: the write right, the document rights.
    void checkLineRights();
    // A line step of the state, then the lines and totals shown.
    bool lineStep(const std::function<bool()>& step);
    // A writing step of the state on the shown sale; false when it was not
    // written (a refusal from an old screen is told here).
    bool saleStep(const std::function<bool()>& step);
    // After a step on the shown sale was refused: the user is told, and the
    // sale is shown as stored when it went or when he asks for it.
    void staleSale(const StaleRowError& e);
    void followSerials(int before); // the serial window of each new line of an article with serials
    void clearHeaderFields();
    bool m_shown = false;
    bool m_closing = false;
    bool m_basketExisted = false;
    QTimer* m_hideDesig = nullptr; // hides the designation panel after a scan
};

// The sheet of the sale the window shows (its totals as last computed).
CounterSheet CounterSheetFromWindow(TfrmFact_V_Comptoir& w);

// The "vers MS Excel" command: written into the temporary folder (or `dir`) and
// opened with the desktop's application. Returns the file, or empty after
// showing why not.
QString ExportCounterSheet(TfrmFact_V_Comptoir& w, const QString& dir = QString(), bool open = true);
