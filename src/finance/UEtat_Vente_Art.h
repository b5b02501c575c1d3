#pragma once
// "Etat des ventes par article": per article, the quantity sold, the sales, the
// purchase cost and the margin over a period: till tickets within a daily time
// window (of one operator or all), and the invoices with their discounts when
// asked. One statement gives the grid its figures, one row per origin and
// article; the rows get their designations and their order (origin, then
// designation) in memory.
#include <QDate>
#include <QDialog>
#include <QTime>
#include "platform/Money.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStatusBar;
class TDBGrid;
class UQueryModel;

class TfrmEtat_Vente_Art : public QDialog {
    Q_OBJECT
public:
    explicit TfrmEtat_Vente_Art(QWidget* parent = nullptr);
    ~TfrmEtat_Vente_Art() override;

    QLineEdit* edDateD = nullptr;
    QLineEdit* edDateF = nullptr;
    QLineEdit* edTimeD = nullptr;
    QLineEdit* edTimeF = nullptr;
    QComboBox* cmbVendor = nullptr; // item data: ID_VENDOR, -1 for none
    QCheckBox* chkIncNardex = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnPrint = nullptr;
    TDBGrid* grdEtatVente_Art = nullptr;
    QLabel* pnlV = nullptr;
    QLabel* pnlH = nullptr;
    QLabel* pnlM = nullptr;
    QStatusBar* StatusBar1 = nullptr;

    Money TotVT, TotHA; // the last build's totals

    // "Afficher la récap": the checks, the build, the grid. False when refused.
    bool Display();
    // "Imprimer la récap": the margin question, then the grid's printout.
    void Print();
    int RowCount() const;
    // A row's background, as the grid paints it (invalid: the grid's own).
    QColor RowColor(int row) const;

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void build(const QDate& from, const QDate& to, const QTime& t1, const QTime& t2);
    void saveSettings();
    UQueryModel* m_model = nullptr;
};

void OpenEtatVenteArt(QWidget* parent);
