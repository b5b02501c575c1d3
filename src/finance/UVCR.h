#pragma once
// The payments window ("Versements") of one customer (TfrmVCR) or one supplier
// (TfrmVFR, UVFR.h): the party's payment rows one at a time, new payments,
// changes and deletion of the rows entered by hand, the receipt and, for the
// companies that use it, the cheque deposit slip. Rows written by documents
// (their ID not empty) are shown and printed, never changed here.
//
// The caller sets the party, the payment to show first and the name (lNom),
// then shows the window modally.
#include <QDate>
#include <QDialog>
#include <QTime>
#include <vector>
#include "core/RowAsRead.h"
#include "platform/Money.h"

class QAction;
class QCheckBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QStatusBar;
class TRecordFrame;
struct PaymentSide;

class TPaymentWindow : public QDialog {
    Q_OBJECT
public:
    TPaymentWindow(const PaymentSide& side, QWidget* parent);
    ~TPaymentWindow() override;

    const PaymentSide& Side() const { return m_side; }
    qint64 IdParty = -1; // the customer or supplier
    qint64 IdPayment = -1; // the payment shown (-1: none)

    QLabel* lNom = nullptr;
    QLineEdit* edDate = nullptr;
    QPushButton* btnDate = nullptr;
    QLineEdit* edLibelle = nullptr;
    QLineEdit* edMontant = nullptr;
    QCheckBox* chkChq = nullptr;
    QLabel* lChq = nullptr;
    QLineEdit* edChq = nullptr; // customers only
    QLineEdit* edBnq = nullptr;
    QLineEdit* edTireur = nullptr;
    QPushButton* btnPrior = nullptr;
    QPushButton* btnNext = nullptr;
    TRecordFrame* Record = nullptr;
    QMenu* PopMnVrs = nullptr;
    QAction* mnPrintRecu = nullptr;
    QAction* mnPrintBordereau = nullptr; // customers only
    QStatusBar* StatusBar1 = nullptr;

    bool CanWrite() const { return m_canWrite; }
    bool RightFactOld() const { return m_rightOld; }
    QString State() const;

    // Rights and rows read again, the first payment shown; the window runs it
    // when it shows.
    void Prepare();
    void ShowCurrent(qint64 id); // the payment `id` (or the first), browse state
    void Modify();
    void Delete();
    void ChequeClicked(); // the check box or its caption
    void PrintRecu();
    void PrintBordereau();
    // The payment shown was written by a document.
    bool IsGenerated() const { return !m_current.generatedId.isEmpty(); }
    const std::vector<qint64>& Ids() const { return m_ids; }

    void reject() override;

protected:
    void showEvent(QShowEvent* e) override;

private:
    struct Row {
        qint64 id = -1;
        QDate date;
        QTime time;
        Money montant;
        bool cheque = false;
        QString libelle, generatedId, noChq, bnq, tireur;
    };
    QLabel* buildTitle();
    QWidget* buildEntryPanel();
    QHBoxLayout* buildButtons();
    void connectCommands();
    void connectRecord();
    void addSaveSteps();
    void buildMenu();
    void loadIds();
    void clearFields();
    void setEditable(bool editing);
    void setButtons();
    void writeRow();
    QString paymentLabel(bool cheque) const;
    void afterWriteAttempt();
    const PaymentSide& m_side;
    QWidget* m_panel = nullptr;
    std::vector<qint64> m_ids;
    Row m_current;
    qint64 m_savedId = -1;
    RowAsRead m_asRead; // the shown payment's columns as read, checked when it is saved
    bool m_canWrite = false;
    bool m_rightOld = true;
    bool m_prepared = false;
};

class TfrmVCR : public TPaymentWindow {
    Q_OBJECT
public:
    explicit TfrmVCR(QWidget* parent = nullptr);
    qint64& IdClient = IdParty;
    qint64& IdVcr = IdPayment;
};

// Opens the payments window of a customer (customer true) or supplier on the
// payment `id` (-1: the first), modally.
void OpenPaymentWindow(bool customer, QWidget* parent, qint64 idParty, const QString& name, qint64 id);
// Previews the receipt of the payment `id` of the side, with the party's name
// `name`, as the payments window prints it. False when the row is gone.
bool PrintPaymentReceipt(const PaymentSide& side, QWidget* parent, qint64 id, const QString& name);
