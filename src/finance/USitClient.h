#pragma once
// The account statement of one customer (TfrmSitClient, "Situation Client")
// or one supplier (TfrmSitFour, USitFour.h) over a period: computed by the
// engine (StatementBlock, money/Statement.h) and shown in a grid with its
// totals, a sort on a column ordering the rows shown in memory, the rows
// written into the statement work table when the print reads them (a
// customer with many till tickets: his rows read as the grid scrolls and,
// for a sort, whole in the background, his totals in the background, and
// the work table written by the engine), the detail of a row's document,
// the party's payment list, and the print with or without the lines. One
// class; what differs between the sides is the StatementWindowSide it takes.
#include <QDialog>
#include <memory>
#include <optional>
#include "money/Statement.h"

class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class PartyPicker;
class TListFrame;
class UQueryModel;
namespace fb {
class BackgroundWork;
}
struct HeldStatementRows;

struct StatementWindowSide {
    bool customer = true;
    QString objectName, caption;
    QString section; // [SITCLIENT], [SITFOUR]
    QString codeKey, nameKey; // CODECLIENT / CLIENT, CODEFOUR / FOUR
    QString codeName, labelName, findName; // edCd_client, lClient, btnFindClient ...
    QString right; // mnSitClient, mnSitFour: display (write), print
    bool printNeedsWrite = false; // suppliers: printing asks the write right too
    bool printChecksYear = true; // customers: the print checks the exercise year
    QString paymentsRight; // customers: "Vers." also asks the read right on mnListVCR
    QString partyCaption; // "Client : ", "Four.: "
    QString pickCaption, detailCaption;
    QString docsTable, creditsTable; // the detail's editors: FENT / FENT_AF, FENT_H / FENT_AF_FR
};
const StatementWindowSide& CustomerStatementWindow();
const StatementWindowSide& SupplierStatementWindow();

class TStatementWindow : public QDialog {
    Q_OBJECT
public:
    TStatementWindow(const StatementWindowSide& side, QWidget* parent);
    ~TStatementWindow() override;

    const StatementWindowSide& Side() const { return m_side; }
    qint64 IdParty = -1; // read from the settings at creation
    bool FromPaymentList = false; // "Vers." stays off
    // Opened on a party (from his payments, a list): the statement of the
    // period is shown as the window opens.
    bool DisplayAtOpening = false;
    // A customer with this many till tickets in the period gets his statement
    // read as the grid scrolls, its totals read in the background.
    int ReadAsScrolledFrom = 2000;

    QLineEdit* edCode = nullptr; // the party's id, typed (Entrée) or picked
    QLabel* lName = nullptr;
    QLineEdit* DateDeb = nullptr; // "Du", text dates
    QLineEdit* DateFin = nullptr; // "Au"
    QPushButton* btnFind = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnVerse = nullptr;
    QPushButton* btnPrint = nullptr;
    QMenu* PopPrint = nullptr;
    QAction* mnShow = nullptr; // "Afficher la situation"
    QAction* mnFind = nullptr;
    QAction* mnVerse = nullptr; // "Versements"
    QAction* mnPrintSit = nullptr; // "Imprimer la situation"
    QAction* mnPrintSit_D = nullptr; // "... - avec le détail"
    QAction* mnDetail = nullptr;
    TListFrame* grdSit = nullptr;
    QLabel* lDB = nullptr;
    QLabel* lCr = nullptr;
    QLabel* lSolde = nullptr;
    QLabel* lSoldde = nullptr; // customers: the closing balance as plain text

    // The figures of the last build (the totals once shown).
    const Statement& LastStatement() const { return m_last; }
    // The totals are being read in the background.
    bool TotalsPending() const { return m_totalsPending; }
    bool CanWrite() const { return m_canWrite; }

    void Prepare(); // rights and buttons; done when the window shows
    void PickParty();
    void Display(); // "OK"
    // The period's checks, then the build into the grid (its rows ordered on
    // the column the grid is sorted on, if any); false (message shown,
    // nothing touched) on a wrong period.
    bool BuildStatement();
    void OpenPayments();
    void OpenDetail();
    void Print(bool withDetail);
    void SaveSettings();

protected:
    void showEvent(QShowEvent* e) override;
    void done(int r) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    bool checkPeriod(bool checkYear);
    void updateOk();
    void clearGrid();
    // The totals of the rows the grid took from the build, and their order on screen.
    static void takeShownRows(UQueryModel& model, Money& debit, Money& credit);
    // Adds the debit and credit columns of the rows the model holds.
    static void sumShownRows(const UQueryModel& model, Money& debit, Money& credit);
    // Writes the rows the grid shows into the statement work table, when the
    // last display has not yet put them there.
    void writeShownRows();
    // The totals of the last display in the labels ("calcul en cours..."
    // while they are read).
    void showTotals();
    // The totals of every row the grid holds, all read.
    void totalsOfShownRows();
    // Brings every row of a statement read as it scrolls into the grid, for
    // a sort on a column: those the background has read, or read here.
    bool holdAllRows();
    // Lets go of the rows the background reads or has read.
    void dropHeldRows();
    const StatementWindowSide& m_side;
    PartyPicker* m_picker = nullptr;
    bool m_prepared = false;
    bool m_canWrite = false;
    bool m_saved = false;
    // The grid shows the rows of the last display, not yet written into the
    // work table that the print reads.
    bool m_rowsToWrite = false;
    Statement m_last;
    bool m_totalsPending = false;
    // The statement of the last display when its rows come as the grid scrolls.
    std::optional<StatementBlock> m_scrolled;
    int m_totalsAsked = 0; // the display whose totals are read
    std::unique_ptr<fb::BackgroundWork> m_totals;
    // A statement read as it scrolls is also read whole in the background,
    // so that a sort on a column finds every row at hand.
    std::shared_ptr<HeldStatementRows> m_held;
    std::unique_ptr<fb::BackgroundWork> m_rowsWork;
};

class TfrmSitClient : public TStatementWindow {
    Q_OBJECT
public:
    explicit TfrmSitClient(QWidget* parent = nullptr);
    qint64& IdClient = IdParty;
    QLineEdit*& edCd_client = edCode;
    QLabel*& lClient = lName;
};

// The statement of a customer (customer true) or supplier `id` named `name`,
// modally; id -1 keeps the remembered party.
void OpenStatement(bool customer, QWidget* parent, qint64 id, const QString& name, bool fromPaymentList = false);
