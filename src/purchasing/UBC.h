#pragma once
// The purchase order ("Bon de Commande"): the document frame on FENT_C /
// FDET_C with a driver and a truck registration, the orders' totals (no line
// discount, no oil tax, the unit price cut to 2 decimals in the VAT base), the
// stock panel, the supplier's balance and turnover, three printed models and
// the confirmation into a new purchase invoice.
//
// Opening protocol: create, set IdFact (-1: the greatest number), FromList,
// show modally, read Modified.
#include "purchasing/SupplierDocEditor.h"

class QComboBox;

// The purchase-order kind ("C"): FENT_C / FDET_C, GEN_ID_FENT_C, 5 digits,
// supplier side, rights object "mnBC", no payment row.
DocKindConfig PurchaseOrderConfig();

// DESIG of the order's sub-total line: 14 blanks, then "S/TOTAL".
inline const QString kOrderSubTotalText = QStringLiteral("              S/TOTAL");

class TFrmBC : public SupplierDocEditor {
    Q_OBJECT
public:
    explicit TFrmBC(QWidget* parent = nullptr);

    QComboBox* cmbChauf = nullptr; // "Chauf.: "
    QPushButton* btnChauf = nullptr; // "Sélectionner un chauffeur"
    QLineEdit* edMat = nullptr; // "Matricule : "
    QPushButton* btnConfirm = nullptr; // "Confirmer"
    QWidget* pnlQteStk = nullptr; // "Stocks"
    QLabel* lQteStk = nullptr;
    QAction *mnPrintBC1 = nullptr, *mnPrintBC2 = nullptr, *mnPrintBCRef = nullptr;
    QAction *mnExport = nullptr, *mnImport = nullptr;

    // The purchase invoice created by the last confirmation (-1 none).
    qint64 ConfirmedId = -1;

    // "Confirmer": a new purchase invoice (FENT_H / FDET_H) from the shown
    // order, header and lines in one writing step, then the offer to show it.
    // Returns the new invoice's id, -1 when nothing was written.
    qint64 btnConfirmClick();
    void btnChaufClick();
    // Pseudo-lines at the current line (at the end without one).
    void InsertPseudoLine(bool subTotal);
    // Model 1, 2 (pick-up order) or 3 (with references): the modal preview.
    void PrintModel(int model);
    // The stock panel for the current line.
    void ShowLineStock();

protected:
    void buildExtraHeader(QWidget* panel) override;
    void loadExtraHeader(const QVariantMap& row) override;
    void clearExtraHeader() override;
    void extraHeaderValues(QVariantMap& values, bool creating) override;
    QStringList extraHeaderColumns() const override;
    void afterShow() override;
    void afterEditState() override;
    bool kindKey(int key, Qt::KeyboardModifiers mods) override;

private:
    void fillDrivers();
    bool m_driversRead = false;
};
