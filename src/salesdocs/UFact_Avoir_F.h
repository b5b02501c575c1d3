#pragma once
// The customer financial credit note ("Avoir financier"): an amount granted
// back to a customer, with lines like a sales document (entered with the sign
// -1, so quantities and amounts are stored negative), a percentage discount,
// the payment mode with its references and, in "Espèce", stamp duty. It moves
// no stock. Its payment row in FVCR ("AF" + number, the amount to pay as a
// positive figure) is kept in step with the note like an invoice's: rewritten
// after every change, moved with its number, deleted with the note; so every
// note counts once in the customer's balance.
//
// Opening protocol (the credit-note list): create, set IdFact and FromList,
// show modally, read Modified.
#include "core/CreditNoteTables.h"
#include "salesdocs/DiscountedDocEditor.h"

// FENT_AF / FDET_AF, GEN_ID_FENT_AF, 5 digits, dialogs "P" with sign -1,
// rights object "mnListAvoir_F", payment row "AF", no previous / next.
DocKindConfig CustomerCreditNoteConfig();

class TfrmFact_Avoir_F : public DiscountedDocEditor {
    Q_OBJECT
public:
    explicit TfrmFact_Avoir_F(QWidget* parent = nullptr);

    // Creates the side's missing tables (each object on its own, committed).
    void EnsureTables();
    // Writes the header's totals and the payment row again (the hidden "Passer
    // vrst" and the refresh after a line change): one writing step, with the
    // write right.
    bool BookAsPayment();
    bool RefreshPaymentRow() { return BookAsPayment(); }
    // The hidden "Retirer vrsmt": deletes the payment row after its question.
    void btnDeleteVCRClick();
    // "Avoir Financier": the credit note's layout, modal preview.
    void mnPrintAvoir1Click();

    QPushButton* btnInsertVCR = nullptr; // hidden
    QPushButton* btnDeleteVCR = nullptr; // hidden
    QMenu* PrintMenu = nullptr;

protected:
    TfrmFact_Avoir_F(const DocKindConfig& config, CreditNoteSide side, QWidget* parent);
    void extraHeaderValues(QVariantMap& values, bool creating) override;
    bool checkExtraHeader() override;
    PaymentInput paymentInput() const override;
    PaymentRowValue paymentRow(const PaymentInput& in) const override;
    void afterEditState() override;

    CreditNoteSide m_side;

private:
    void build();
};

// The payment row of a financial credit note: the amount to pay as a positive
// figure whatever the note's sign, in every mode; its text by mode ("Vers.
// Espèces", "Chq <bank> N° <piece>", "Paiement du <today>", "Vir. <bank> N°
// <piece>"), cut to the column's 40 characters; CHQ 1 for a cheque.
PaymentRowValue CreditNotePaymentRow(const PaymentInput& in);
