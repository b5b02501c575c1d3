#pragma once
// The financial credit note, customer side (FENT_AF / FDET_AF, FCL) or supplier
// side (FENT_AF_FR / FDET_AF_FR, FFR), chosen by Side.
#include "printing/DocNote.h"

// Sides of the financial credit note.
inline constexpr char CreditSideCustomer = 'C';
inline constexpr char CreditSideSupplier = 'F';

class TfrmRptFact_Avoir_F : public TDocNoteLayout {
    Q_OBJECT
public:
    explicit TfrmRptFact_Avoir_F(QObject* owner = nullptr);
    // "F" prints the supplier side, any other value the customer side.
    QString Side = QString(QLatin1Char(CreditSideCustomer));
    bool DocumentExists() override;

protected:
    void prepare() override;

private:
    void chooseSide();
};
