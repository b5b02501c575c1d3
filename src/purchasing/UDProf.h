#pragma once
// The pro-forma request to a supplier ("Demande de Proforma"): the document
// frame reduced to a list of articles and quantities on FENT_DP / FDET_DP,
// without prices, totals, sub-totals, previous / next or grid configuration.
// Its amounts are written 0; it prints as TfrmRptDProf.
//
// Opening protocol: create, set IdFact (-1: the greatest number), FromList,
// show modally, read Modified.
#include "purchasing/SupplierDocEditor.h"

// The request kind ("D"): FENT_DP / FDET_DP, GEN_ID_FENT_DP, 5 digits,
// supplier side, rights object "mnDProf", no payment row, no oil-tax columns.
DocKindConfig QuoteRequestConfig();

class TfrmDProf : public SupplierDocEditor {
    Q_OBJECT
public:
    explicit TfrmDProf(QWidget* parent = nullptr);

    QAction* mnPrintDProf = nullptr;

    // The blank line at the current line (at the end without one).
    void InsertBlankLine();
    void PrintRequest();

protected:
    void extraHeaderValues(QVariantMap& values, bool creating) override;
    void afterShow() override;
    void afterEditState() override;
    bool kindKey(int key, Qt::KeyboardModifiers mods) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void fixGrid();
};
