#pragma once
// The till recap ("Récapitulation"): the tickets between two dates within a
// time-of-day window (dates and times tested apart), for all till operators or
// one, with their cash, cheque, discount and net amounts and the total. Users
// without the write right on the window are held to periods of at most 7 days
// and to all operators.
#include <QDate>
#include <QDialog>
#include <QTime>
#include <functional>
#include <vector>
#include "ui/DateField.h"
#include "ui/UListFrame.h"

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

class TfrmRecap_Caisse;
// The till profit listing, registered by the report layer: it enables the
// recap's "Etat des bénéfices".
using TillProfitHandler = std::function<void(TfrmRecap_Caisse& recap, const QDate& from, const QDate& to, int vendor)>;
void SetTillProfitHandler(TillProfitHandler handler);

class TfrmRecap_Caisse : public QDialog {
    Q_OBJECT
public:
    explicit TfrmRecap_Caisse(QWidget* parent = nullptr);
    ~TfrmRecap_Caisse() override;

    DateField* edDateD = nullptr; // "Du : "
    QLineEdit* edTimeD = nullptr; // "à : " (starts 00:00)
    DateField* edDateF = nullptr; // "Au : "
    QLineEdit* edTimeF = nullptr; // "à : " (starts 23:59)
    QComboBox* cmbVendor = nullptr; // "Vd.: " the till operator, -1 all
    QPushButton* btnOk = nullptr; // "Afficher la récap"
    QPushButton* btnPrint = nullptr; // the till reports
    QPushButton* btnClose = nullptr;
    QLabel* lTotal = nullptr;
    TListFrame* List = nullptr; // grdTicket
    // The till reports of the report catalogue (each disabled while its
    // listing is not in the program).
    QAction *mnRecapDetail = nullptr, *mnRecapGlobal = nullptr, *mnHisto = nullptr, *mnBenef = nullptr;

    bool CanWrite() const { return m_canWrite; }
    // The profit of the period's tickets ("Etat des bénéfices"): checks the
    // dates and hands them with the operator chosen (-1 all) to the handler
    // the report layer registered. False when a date was refused.
    bool PrintProfit();
    // Checks the criteria and shows the tickets and their total. False when a
    // criterion was refused (its message shown).
    bool Display();
    void OpenTicket();
    // The detailed recap, the recap per vendor and the histogram: the
    // criteria checked (and the vendor question), then the listing previewed.
    void PrintRecap();
    void PrintRecapGlob();
    void PrintHistoVente();
    void reject() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum class CheckFor { Display, Recap, Histogram, Profit };
    int chosenVendor() const;
    bool vendorQuestion();
    void runTillReport(const QString& className, const std::vector<std::pair<QString, QString>>& fields);
    bool checkCriteria(CheckFor what);
    void pickDate(DateField* ed);
    void pickTime(QLineEdit* ed);
    bool m_canWrite = false;
    QDate m_dateD, m_dateF;
    QTime m_timeD, m_timeF;
};
