#pragma once
// The customer record ("Fiche Client"): one FCL row at a time in name order;
// new, modify, delete, the balance on request, the invoice and ticket history,
// the loyalty points of one customer or of all. The caller sets IdClient (the
// customer to show, -1 none), shows it modally and may read IdClient and
// ClientName back (a new customer's too, once saved). Another program (the
// till) may post "TRANS UPDATED": the window then re-reads the customer shown.
#include <QDialog>
#include "core/RowAsRead.h"
#include "ui/URecordFrame.h"
#include <memory>
#include "platform/Money.h"

class QAction;
class PartyBlock;
class QComboBox;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QStatusBar;
class QTableWidget;
class QTabWidget;
class QWidget;
namespace fb {
class EventListener;
}

class TfrmClient : public QDialog {
    Q_OBJECT
public:
    explicit TfrmClient(QWidget* parent = nullptr);
    ~TfrmClient() override;

    int IdClient = -1;
    QString ClientName; // the name field's text, set on closing

    PartyBlock* Party = nullptr; // the fields shared with the other side's record

    QLineEdit* edNom = nullptr; // "Nom/R.Soc.: " (upper-cased and trimmed on saving)
    QLineEdit* edCode = nullptr; // CODE_B
    QLineEdit* edActivite = nullptr;
    QComboBox* cmbFam = nullptr; // FFAM_FCL
    QComboBox* cmbCom = nullptr; // FCOM
    QComboBox* cmbCat = nullptr; // the price category: index = ID_CAT
    QLineEdit* edAdr = nullptr;
    QComboBox* cmbWil = nullptr; // FWIL
    QLineEdit* edTel = nullptr;
    QLineEdit* edFax = nullptr;
    QLineEdit* edRC = nullptr;
    QLineEdit* edMF = nullptr;
    QLineEdit* edAI = nullptr;
    QLineEdit* edNIS = nullptr;
    QLineEdit* edCreditMax = nullptr;
    QLineEdit* edOldSolde = nullptr; // "Antérieur : "
    QLineEdit* edCurSolde = nullptr; // "Actuel : " read-only; double click: the balance today
    QLabel* lPoints = nullptr; // NB_POINT, or its estimate when empty
    QLabel* lIdClient = nullptr; // the id, grey under the code
    QPushButton* btnPrior = nullptr;
    QPushButton* btnNext = nullptr;
    QPushButton* btnFactures = nullptr; // "Factures" toggle: the history
    QPushButton* btnFam = nullptr;
    QPushButton* btnCom = nullptr;
    QPushButton* btnWil = nullptr;
    QPushButton* btnMenu = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QAction* mnRecalcPoint = nullptr;
    QAction* mnRecalcPointOfAll = nullptr;
    QAction* mnPrintName = nullptr;
    QWidget* pnlHistory = nullptr;
    QTabWidget* pcHistory = nullptr; // "Factures" / "Tickets de caisse"
    QTableWidget* grdFact = nullptr;
    QTableWidget* grdTickets = nullptr;
    QLabel* lTotFact = nullptr; // "Total : ..."
    QLabel* lTotTickets = nullptr;
    QStatusBar* StatusBar1 = nullptr;
    TRecordFrame* Record = nullptr;

    QString State() const; // "B", "I", "E"

    // The commands as their buttons and menu items run them (exceptions let through).
    void btnNewClick();
    void btnEditClick();
    bool btnPostClick();
    void btnCancelClick();
    void btnDeleteClick();
    void First();
    void Prior();
    void Next();
    void Last();
    void ShowBalance(); // double click on "Actuel"
    void SetHistoryShown(bool shown);
    // A click on a column title of a history grid: sorts that grid by the
    // column's field, downwards when it already sorted by exactly that field;
    // the current row stays current. A column the grid does not have is ignored.
    void SortHistory(QTableWidget* grid, int column);
    QString InvoiceOrder() const { return m_factOrder; }
    QString TicketOrder() const { return m_ticketOrder; }
    // "TRANS UPDATED": the customer re-read from the database, staying on the
    // same one (and the history with it); an entry in progress is left alone.
    void TransUpdated();
    void mnRecalcPointClick();
    void mnRecalcPointOfAllClick();

    // The customer's points shown when NB_POINT is empty: the till turnover over
    // the turnover of one point, cut to two decimals (never written here).
    static Money InitialPoints(qint64 idClient);

    void reject() override;
    void done(int r) override;

protected:
    void showEvent(QShowEvent* e) override;

private:
    QHBoxLayout* buildNavigation();
    QGridLayout* buildFields();
    QWidget* buildHistory();
    QHBoxLayout* buildRecordButtons();
    void buildMenu();
    QStatusBar* buildStatusBar();
    void connectCommands();
    void connectRecord();
    void setupSaving();
    void clearFields();
    void ShowClient();
    void reloadLookups();
    void openReferenceList(const QString& menuItem);
    void moveTo(RecordMove to);
    void ShowHistoryTotals();
    void LoadInvoices();
    void LoadTickets();
    QString m_factOrder = QStringLiteral("NOFACT DESC, DFACT");
    QString m_ticketOrder = QStringLiteral("ID_FACT DESC, DFACT");
    std::unique_ptr<fb::EventListener> m_listener;
    bool m_canWrite = false;
    bool m_shown = false;
    qint64 m_savedId = -1;
    RowAsRead m_asRead; // the shown row's columns as read, checked when it is saved
    qint64 m_beforeNewId = -1;
};

// The loyalty points of every customer recomputed and stored in one step; the
// information window shows the progress. False (nothing written) when a
// setting is 0 (after its message) or the step failed.
bool RecalcAllLoyaltyPoints(QWidget* parent);
