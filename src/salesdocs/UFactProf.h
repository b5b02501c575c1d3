#pragma once
// The pro-forma editor ("Facture Proforma"): priced quotations for a customer
// in FENT_P / FDET_P, with a document discount (a percentage, or an amount when
// the dossier counts the global discount as an amount), the payment mode with
// its references (stamp duty in "Espèce"), payment terms and the validity of
// the offer. A pro-forma moves no stock and has no payment row; "Confirmer"
// turns it into a new sales invoice (ProformaConfirm.h) and leaves it as it is.
//
// Opening protocol: create, set IdFact (and FromList), show modally, read
// Modified.
#include "salesdocs/DiscountedDocEditor.h"

// FENT_P / FDET_P, GEN_ID_FENT_P, 5 digits, dialogs "P", rights object
// "mnListProf", no payment row.
DocKindConfig ProformaConfig();

class TFrmFactProf : public DiscountedDocEditor {
    Q_OBJECT
public:
    explicit TFrmFactProf(QWidget* parent = nullptr);

    QLineEdit* edModPmt = nullptr; // "Mod. Pmnt : "
    QLineEdit* edValOffre = nullptr; // "Validité : "
    QPushButton* btnConfirm = nullptr; // "Confirmer"
    QLabel* lProf = nullptr;
    QMenu* PrintMenu = nullptr; // under "&Imprimer"
    QAction *mnConfirm = nullptr, *mnExporte = nullptr, *mnImporte = nullptr;

    // "Confirmer": the pro-forma into a new sales invoice, then the offer to
    // show it. Returns the new invoice's id (0: none made).
    qint64 btnConfirmClick();
    // The customer's name and address fitted into lClient: from 14 points down
    // to 8 while the wrapped text is higher than 48 pixels; at 8 points, top
    // aligned.
    void FitClientLabel();
    // Sorts the lines by a grid field (again: descending) and numbers them
    // 1..n in that order.
    void SortLinesBy(const QString& field);
    // Runs a print entry by its objectName.
    void RunPrintItem(const QString& name);
    // The layout class each print entry hands over to (test aid).
    QString LastLayout;

protected:
    void loadExtraHeader(const QVariantMap& row) override;
    void clearExtraHeader() override;
    void extraHeaderValues(QVariantMap& values, bool creating) override;
    QStringList extraHeaderColumns() const override;
    bool discountAsAmount() const override;
    void afterEditState() override;
    void afterShow() override;

private:
    QString m_sortKey;
};
