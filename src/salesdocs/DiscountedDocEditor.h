#pragma once
// The header fields the pro-forma and the financial credit notes share on top
// of the document frame: the payment mode ("Espèce", "Chèque", "Terme",
// "Virement"), the bank and piece number used only by "Chèque" and "Virement",
// and the document discount. Every change of mode or discount recomputes the
// totals (the stamp duty follows the mode).
#include "sales/DocumentEditor.h"

class PaymentFields;
class QComboBox;

class DiscountedDocEditor : public DocumentEditor {
    Q_OBJECT
public:
    PaymentFields* Payment = nullptr; // the four fields below
    QComboBox* cmbMP = nullptr; // "M.P : "
    QLineEdit* edChq = nullptr; // "N° Pce : "
    QLineEdit* edBnq = nullptr; // "Banque : "
    QLineEdit* edRemise = nullptr; // "Remise  % : "

    // A change of payment mode: totals again; bank and piece number open for
    // "Chèque" and "Virement" only.
    void cmbMPChange();

protected:
    explicit DiscountedDocEditor(const DocKindConfig& config, QWidget* parent = nullptr);
    // Builds the shared fields into pnlExtra; returns the grid for the kind's own
    // fields (rows from 2 on).
    class QGridLayout* buildDiscountHeader();

    void loadExtraHeader(const QVariantMap& row) override;
    void clearExtraHeader() override;
    void extraHeaderValues(QVariantMap& values, bool creating) override;
    bool checkExtraHeader() override;
    QStringList extraHeaderColumns() const override;
    Money totalsDiscount() const override;
    int totalsPaymentMode() const override { return currentMode(); }
    void newDocumentProposals() override;
    void showDiscountKind() override;
    int paymentModeForLines() const override { return currentMode(); }

    int currentMode() const;
    // Bank and piece number emptied unless the mode uses them.
    void clearUnusedReferences();
    bool m_loading = false;
};
