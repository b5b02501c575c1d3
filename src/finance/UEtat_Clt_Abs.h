#pragma once
// "Clients absents": the customers who, over a period, bought nothing, paid
// nothing, or did neither; their card, their statement, the printed list, and
// the deletion of a customer that nothing names any more.
#include <QDate>
#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;
class QStatusBar;
class TDBGrid;
class UQueryModel;

class TfrmEtat_Clt_Abs : public QDialog {
    Q_OBJECT
public:
    explicit TfrmEtat_Clt_Abs(QWidget* parent = nullptr);
    ~TfrmEtat_Clt_Abs() override;

    enum Kind { NotBought = 0, NotPaid = 1, Neither = 2, NoKind = 3 };

    QLineEdit* edDate_D = nullptr;
    QLineEdit* edDate_F = nullptr;
    QComboBox* cmbType = nullptr;
    QPushButton* btnDisplay = nullptr;
    QPushButton* btnPrint = nullptr;
    QPushButton* btnDelFact = nullptr;
    TDBGrid* grdClient = nullptr;
    QStatusBar* StatusBar1 = nullptr;

    // "Afficher": the period's checks, then the list of the chosen kind.
    bool Display();
    // The current customer: deleted through the customers' own rule (rights of
    // this window and of the customer list, refusals, the default customer).
    bool DeleteCurrent();
    void OpenCard();
    void OpenStatement();
    void PrintList();
    int RowCount() const;
    qint64 CurrentId() const;

private:
    void run(const QDate& from, const QDate& to, int kind);
    UQueryModel* m_model = nullptr;
    QDate m_from, m_to;
    int m_kind = NoKind;
};

void OpenEtatCltAbs(QWidget* parent);
