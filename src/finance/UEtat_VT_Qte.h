#pragma once
// "Etat des ventes par quantités": the sales-invoice lines of a period whose
// own quantity (signed) lies between a minimum and a maximum, optionally of
// one article family; printed as the grid shows them.
#include <QDate>
#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;
class QStatusBar;
class TDBGrid;
class UQueryModel;

class TfrmEtat_VT_Qte : public QDialog {
    Q_OBJECT
public:
    explicit TfrmEtat_VT_Qte(QWidget* parent = nullptr);
    ~TfrmEtat_VT_Qte() override;

    QLineEdit* DateDeb = nullptr;
    QLineEdit* DateFin = nullptr;
    QComboBox* cmbFam = nullptr; // item data: ID_FAM, -1 for none
    QLineEdit* edQteMin = nullptr;
    QLineEdit* edQteMax = nullptr; // follows the minimum
    QPushButton* btnOk = nullptr;
    QPushButton* btnPrint = nullptr;
    TDBGrid* grdInventVT_Qte = nullptr;
    QStatusBar* StatusBar1 = nullptr;

    // OK: the checks, then the lines. False when a check refused.
    bool Display();
    void Print();
    int RowCount() const;

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    UQueryModel* m_model = nullptr;
};

void OpenEtatVTQte(QWidget* parent);
