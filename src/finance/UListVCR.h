#pragma once
// The payments of one customer (TfrmListVCR) or one supplier (TfrmListVFR,
// UListVFR.h) over a period: the count and total, the payments window, delete,
// balance and turnover, the receipt and the payments listing. One class, the
// side (PaymentSide.h) says which.
#include <QDate>
#include <QDialog>
#include "platform/Money.h"

class QAction;
class DateField;
class QLabel;
class QMenu;
class QPushButton;
class PartyPicker;
class TListFrame;
struct PaymentSide;

class TPaymentList : public QDialog {
    Q_OBJECT
public:
    TPaymentList(const PaymentSide& side, QWidget* parent);
    ~TPaymentList() override;

    const PaymentSide& Side() const { return m_side; }
    qint64 IdParty = -1; // -1: none chosen yet
    bool FromStatement = false; // opened from the party's statement

    QLabel* lNom = nullptr;
    DateField* edDateD = nullptr;
    DateField* edDateF = nullptr;
    QPushButton* btnPost = nullptr; // "Afficher les versements"
    QPushButton* btnFind = nullptr;
    QLabel* lTotal = nullptr;
    TListFrame* List = nullptr;
    QAction* mnModif = nullptr;
    QAction* mnDelete = nullptr;
    QAction* mnSituation = nullptr;
    QAction* mnSolde = nullptr;
    QAction* mnCA = nullptr;
    QAction* mnPrintRecu = nullptr;
    QAction* mnPrintList = nullptr;
    QPushButton* btnPrint = nullptr;
    QMenu* PopPrint = nullptr; // customers: the receipt and the listing

    // The figures of the last run.
    int Count() const { return m_count; }
    Money Total() const { return m_total; }
    bool CanWrite() const { return m_canWrite; }

    void Prepare(); // rights, then the list; done when the window shows
    void RunList();
    // The count and total of the period listed, read again (after a change).
    void ShowFigures();
    void PickParty();
    void OpenPayment();
    void DeletePayment();
    QString BalanceMessage();
    QString TurnoverMessage();
    void PrintRecu();
    void PrintListing();

protected:
    void showEvent(QShowEvent* e) override;

private:
    bool partyChosen() const { return IdParty != -1; }
    const PaymentSide& m_side;
    PartyPicker* m_picker = nullptr;
    bool m_prepared = false;
    bool m_canWrite = false;
    bool m_rightOld = true;
    int m_count = 0;
    Money m_total;
    QDate m_listedFrom, m_listedTo; // the period of the last run
};

class TfrmListVCR : public TPaymentList {
    Q_OBJECT
public:
    explicit TfrmListVCR(QWidget* parent = nullptr);
    qint64& IdClient = IdParty;
};

// Shows the one-party payments list of a customer (customer true) or supplier,
// modally; `id` -1 lets the user choose.
void OpenPaymentList(bool customer, QWidget* parent, qint64 id, const QString& name, bool fromStatement = false);
