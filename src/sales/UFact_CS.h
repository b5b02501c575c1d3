#pragma once
#include <functional>
// "Tickets de caisse": one till ticket of the counter program (FENT_CS and its
// lines FDET_CS), corrected afterwards by an authorised user: customer, cheque
// reference, cheque and cash parts, lines; deletion; the A4 prints; the
// customer's ticket turnover. Every line change keeps the cash part and the
// customer's loyalty points in step, in one writing step.
//
// Calling protocol: create, set IdFact, ShowModal, read Modified, free.
#include <QDate>
#include <QDialog>
#include <QString>
#include <vector>
#include <QVariantMap>
#include "documents/DocStamp.h"
#include "platform/Money.h"
#include "sales/TillLinesModel.h"

class QAction;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QStatusBar;
class QTableView;
class QWidget;
class TRptTicketA4;
struct TicketPrintLine;

class TfrmFact_CS : public QDialog {
    Q_OBJECT
public:
    explicit TfrmFact_CS(QWidget* parent = nullptr);
    ~TfrmFact_CS() override;

    // ---- opening protocol ----
    qint64 IdFact = -1; // in: the ticket to show; -1 after an empty load
    bool Modified = false; // out: something was written

    const QString HeaderTable = QStringLiteral("FENT_CS");
    const QString DetailTable = QStringLiteral("FDET_CS");
    static constexpr const char* RightObject = "mnListTicket";

    // ---- window state ----
    QString State = QStringLiteral("B"); // "B" browse, "E" editing the header, "I" new ticket
    Money Gross; // sum of the line amounts
    Money Discount; // MT_REM as loaded
    Money PrevGross; // the gross before a line change
    qint64 CustomerId = -1; // ID_CLIENT as loaded when numeric, else -1
    int LineCount = 0;
    int DeletedNum = -100; // line under the delete question
    bool CanWriteRight = false;

    // ---- controls ----
    QWidget* pnlHeader = nullptr;
    QLineEdit *edNoFact = nullptr, *edDFact = nullptr, *edCdClient = nullptr, *edNoChq = nullptr, *edMt_Chq = nullptr,
              *edMt_Esp = nullptr;
    QLabel *lClient = nullptr, *lIdCaisse = nullptr, *lVendor = nullptr, *lNbPoint = nullptr;
    QLabel *lTotBrut = nullptr, *lTotRem = nullptr, *lTotNet = nullptr, *lQteStk = nullptr;
    QPushButton *btnFindClient = nullptr, *btnNew = nullptr, *btnEdit = nullptr, *btnDelFact = nullptr,
                *btnSave = nullptr, *btnCancel = nullptr, *btnAddLine = nullptr, *btnModifLine = nullptr,
                *btnDelLine = nullptr, *btnFind = nullptr, *btnPrint = nullptr, *btnClient = nullptr,
                *btnArticle = nullptr, *btnClose = nullptr;
    QAction *mnPrintTicket = nullptr, *mnPrintFact = nullptr, *mnPrintBL = nullptr, *mnTurnover = nullptr,
            *mnListClient = nullptr;
    QTableView* grdFact = nullptr;
    TillLinesModel* qDet = nullptr; // TOTAL: the line amounts the totals count
    QStatusBar* StatusBar = nullptr;
    // status panels: 0 user, 1 year, 2 today, 3 line count, 6 customer turnover
    QLabel *stUser = nullptr, *stYear = nullptr, *stToday = nullptr, *stLines = nullptr, *stTurnover = nullptr;

    // ---- actions (buttons, menu items and keys run these) ----
    void OpenTicket(qint64 id); // reads the header of `id` and loads
    void Load();
    void ComputeTotals();
    void ApplyEnableRule();
    void Edit();
    void NewTicket();
    bool Save(); // true when written
    void CancelChanges();
    void AddLines();
    void ModifyLine();
    void DeleteLine();
    void DeleteTicket();
    void Find();
    void PickClient();
    void ClientTurnover();
    void PrintTicket();
    void PrintInvoice();
    void PrintDeliveryNote();
    void ShowArticles(); // the article list on the current line's article
    void ShowCalendar(); // non-modal, one at a time
    // Hands the ticket's fields and the window's lines to an A4 layout.
    void FillA4Layout(TRptTicketA4& layout);
    // The window's lines as the A4 layouts print them.
    std::vector<TicketPrintLine> PrintLines() const;

    int CurrentRow() const;
    void SetCurrentRow(int row);

    // The points a ticket of loyalty gross `gross` earns, one per `turnover`:
    // both rounded to whole numbers (halves to the even neighbour), the
    // quotient cut toward zero; 0 when the turnover rounds to 0.
    static qint64 TicketPoints(Money gross, Money turnover);
    // Points won or lost when the ticket's loyalty gross moves from prev to
    // now: what it earns now less what it earned, so that a ticket holds the
    // points of its gross whether its lines came or went one by one or at once.
    static qint64 PointsChange(Money now, Money prev, Money turnover);
    // Adds `points` to the customer's NB_POINT, never below zero (points
    // already spent are not owed back).
    static void AddPoints(qint64 customerId, qint64 points);

protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void reject() override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    int customerCategory(); // the ticket customer's price category (0: none)
    void buildUi();
    QHBoxLayout* buildButtonBar();
    void buildButtonMenus();
    QHBoxLayout* buildHeader();
    QTableView* buildLineGrid();
    QHBoxLayout* buildTotals();
    QStatusBar* buildStatusBar();
    void connectCommands();
    void clearHeader();
    void showStock();
    void refreshPoints();
    bool mayWriteLines(QPushButton* button);
    Money loyaltyGross() const; // the lines of articles not excluded from loyalty
    Money lineGross() const;
    void followUp(Money prevLoyalty); // cash part and points, inside the caller's step
    void refreshLines(int num);
    void lineStep(int num, Money prevLoyalty, const std::function<void()>& change);
    // Inside a writing step on the saved ticket: it is still as this window
    // read it or last wrote it (StaleRowError otherwise, nothing written).
    void claimTicket();
    // After a step that claimed the ticket was refused: the user is told, and
    // the ticket is shown as stored when it went or when he asks for it.
    void staleTicket(const StaleRowError& e);
    int rowOfNum(int num) const;
    doc::DocStamp m_stamp;
    QVariantMap m_stampRow; // the change stamp of the ticket as read
    bool m_shown = false;
    bool m_loaded = false; // a ticket is loaded
    qint64 m_idVendor = 0;
    QString m_idCaisse;
    QString m_clientCode;
    QDate m_loadedDate;
};
