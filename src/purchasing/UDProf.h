#pragma once
// The pro-forma request to a supplier ("Demande de Proforma"): the document
// frame reduced to a list of articles and quantities on FENT_DP / FDET_DP,
// without prices, totals, sub-totals, previous / next or grid configuration.
// Its amounts are written 0; it prints as TfrmRptDProf.
//
// Opening protocol: create, set IdFact (-1: the greatest number), FromList,
// show modally, read Modified.
#include "sales/DocumentEditor.h"

class QMenu;

// The request kind ("D"): FENT_DP / FDET_DP, GEN_ID_FENT_DP, 5 digits,
// supplier side, rights object "mnDProf", no payment row, no oil-tax columns.
DocKindConfig QuoteRequestConfig();

class TfrmDProf : public DocumentEditor {
    Q_OBJECT
public:
    explicit TfrmDProf(QWidget* parent = nullptr);

    QLabel* lblCA = nullptr; // status: the supplier's turnover
    QLabel* lblSolde = nullptr; // status: the supplier's balance
    QMenu* mnPrintMenu = nullptr;
    QAction *mnPrintDProf = nullptr, *mnToExcel = nullptr, *mnInsBlankLine = nullptr;
    QAction *mnCAFour = nullptr, *mnSoldeFour = nullptr, *mnSitFour = nullptr, *mnMajFour = nullptr;

    // The blank line at the current line (at the end without one).
    void InsertBlankLine();
    void PrintRequest();
    void ShowSupplierBalance();
    void mnCAFourClick();

protected:
    void extraHeaderValues(QVariantMap& values, bool creating) override;
    void afterShow() override;
    void afterEditState() override;
    bool kindKey(int key, Qt::KeyboardModifiers mods) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void fixGrid();
    bool supplierCode(qint64& id) const;
};
