#pragma once
// The stock statement by period ("Inventaire général", mnInventaire): for every
// article of a family (or all), the quantity at the start, in, out and at the
// end, for all depots or one, computed from the documents and stock moves so
// that any past period can be stated (reports/StockStatement.h). Nothing is
// written to the database. Its print is the listing "TfrmRptInvent", reached
// through the listings' registry.
#include <QDate>
#include <QDialog>
#include <QHash>
#include <QString>
#include <QStringList>
#include <vector>
#include "reports/StockStatement.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStatusBar;
class QTableWidget;
class TfrmInvent : public QDialog {
    Q_OBJECT
public:
    explicit TfrmInvent(QWidget* parent = nullptr);
    ~TfrmInvent() override;

    QLineEdit* DateDeb = nullptr;
    QLineEdit* DateFin = nullptr;
    QComboBox* cmbFam = nullptr;
    QComboBox* cmbDepot = nullptr;
    QLabel* lDepot = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnPrint = nullptr;
    QPushButton* BitBtn1 = nullptr;
    QTableWidget* grdInvent = nullptr;
    QStatusBar* stBar = nullptr;

    // The statement (OK, Enter); false when the criteria were refused.
    bool btnOkClick();
    // The print (Imprimer, F10).
    void btnPrintClick();
    // The family's articles: the status bar's count.
    void cmbFamCloseUp();
    bool Running() const { return m_running; }
    // The depot and family the window uses (-1: all).
    qint64 DepotId() const;
    qint64 FamilyId() const;

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void reject() override;

private:
    void build();
    void setRow(int row, int number, const StockStatementLine& line, const QStringList& texts);
    bool m_running = false;
    QList<QLabel*> m_panels;
};

void OpenInvent(QWidget* parent);
