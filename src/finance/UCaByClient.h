#pragma once
// "Etat du CA/Clients": a set of chosen customers, kept in T_CA_CLIENT for the
// whole dossier, each with its invoiced turnover over a period, and the total
// of the set. Every change needs the write right of "mnCaClient".
#include <QDate>
#include <QDialog>
#include <QPoint>
#include "platform/Money.h"

class DateField;
struct DatePeriod;
class QLabel;
class QLineEdit;
class QPushButton;
class TDBGrid;
class UQueryModel;

class TfrmCaByClient : public QDialog {
    Q_OBJECT
public:
    explicit TfrmCaByClient(QWidget* parent = nullptr);
    ~TfrmCaByClient() override;

    TDBGrid* grdClient = nullptr; // available customers
    TDBGrid* grdCaClient = nullptr; // chosen customers
    QLabel* lTotal = nullptr;
    QLineEdit* rNom = nullptr;
    DateField* edDateD = nullptr;
    DateField* edDateF = nullptr;
    QPushButton* btnAdd = nullptr;
    QPushButton* btnAddAll = nullptr;
    QPushButton* btnRetire = nullptr;
    QPushButton* btnRetireAll = nullptr;
    QPushButton* btnOk = nullptr;

    // The actions; each checks the write right first (DenyWrite).
    void AddCustomer();
    void AddAll();
    void RemoveCustomer();
    void RemoveAll();
    void NewPeriod();
    // Positions the available list on the first name starting with `text`.
    void SearchName(const QString& text);

    int AvailableCount() const;
    int ChosenCount() const;
    Money Total() const { return m_total; }

protected:
    // Dragging a customer onto the other list moves it, as the buttons do.
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void checkWrite();
    void refresh();
    void updateButtons();
    Money turnover(qint64 client, const DatePeriod& period);
    UQueryModel* m_available = nullptr;
    UQueryModel* m_chosen = nullptr;
    Money m_total;
    QPoint m_pressPos;
    QObject* m_pressOn = nullptr;
};

void OpenCaByClient(QWidget* parent);
