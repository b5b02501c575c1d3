#pragma once
// The order proposal editor ("Proposition de commande"): the document frame on
// FENT_PC / FDET_PC. A proposal lists articles and quantities for a customer:
// no price, no VAT, no total, no payment row. Ids come from the delivery
// notes' generator, numbers follow a sequence of their own. Lines come from
// the article picker or from the barcode entry, where a repeated scan of an
// article adds to its line. It prints with the barcode numbers.
//
// Opening protocol: create, set IdFact (not above 0: the greatest number),
// show modally, read Modified.
#include <functional>
#include "sales/DocumentEditor.h"

class QMenu;

// The proposal kind ("W"): FENT_PC / FDET_PC, GEN_ID_FENT_L, 5 digits, rights
// object "mnFactPC", quantities only.
DocKindConfig OrderProposalConfig();

class TfrmPropCmd : public DocumentEditor {
    Q_OBJECT
public:
    explicit TfrmPropCmd(QWidget* parent = nullptr);

    QLabel* lBanner = nullptr; // "PROPOSITION DE COMMANDE"
    QPushButton* btnAddLine_CB = nullptr; // the barcode line entry
    QMenu* PrintMenu = nullptr; // under btnPrint
    QAction *mnPrintBL = nullptr, *mnPrintExcel = nullptr;

    // The barcode entry: scans add lines (a repeated article adds to its line)
    // until the window is closed; the lines are read again whatever happened.
    void btnAddLine_CBClick();
    // The proposal's print in the preview.
    void mnPrintBLClick();
    // How the print hands the layout over (tests replace the preview).
    std::function<void(qint64 idFact)> PreviewProposal;

protected:
    void afterShow() override;
    void afterEditState() override;

private:
    void showLineCount();
};
