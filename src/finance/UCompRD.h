#pragma once
// Receipts and expenses side by side ("Recettes et Dépenses"): for a month of
// the open year, two dates, or the whole year, the expenses and supplier
// payments against the customer payments (cheques only when asked), every
// movement by date, and the three totals. Opens the expense record.
#include <QDate>
#include <QDialog>
#include "money/TillFigures.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TListFrame;

class TfrmCompRD : public QDialog {
    Q_OBJECT
public:
    explicit TfrmCompRD(QWidget* parent = nullptr);
    ~TfrmCompRD() override;

    QComboBox* cmbMois = nullptr; // "Mois : " (item 0 empty)
    QLineEdit* DateDeb = nullptr; // "Du : "
    QLineEdit* DateFin = nullptr; // "Au : "
    QCheckBox* chkWithChq = nullptr; // "Inclure les chèques"
    QPushButton* btnOk = nullptr;
    QPushButton* btnEdit = nullptr; // "Mise à jour des dépenses"
    QLabel* lRec = nullptr;
    QLabel* lDep = nullptr;
    QLabel* lSolde = nullptr;
    TListFrame* List = nullptr; // grdRD

    // The period of the last display.
    QDate DateD, DateF;
    const till::ReceiptsExpensesTotals& Totals() const { return m_totals; }

    // Reads the period (false after a refused date, its message shown), builds
    // the comparison and shows it.
    bool Display();
    void OpenExpenses();
    // Double click on a date edit: the calendar, and the question before
    // replacing a date already there.
    void PickDate(QLineEdit* ed);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void periodControls();
    void build();
    till::ReceiptsExpensesTotals m_totals;
};
