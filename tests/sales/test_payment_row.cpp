// The payment row of a document: its amount, text and cheque flag by payment
// mode, and the text cut to the column's 40 characters.
#include <gtest/gtest.h>
#include "documents/PaymentRow.h"

// Feeds PaymentRowFor the same document, bank and reference under each payment mode and compares
// the amount, text and cheque flag it returns, then checks the cut of a long text and the row's
// identifier.
TEST(PaymentRow, AmountTextAndFlagFollowThePaymentMode) {
    struct Case {
        int mode;
        const char* paid;
        const char* amount;
        const char* text;
        int chq;
    };
    const Case cases[] = {
        {0, "0", "1190.00", "Pmt Fact. N° 000042 du 11/12/2026", 0},
        {1, "0", "1190.00", "Chq. BDL N° 778899", 1},
        {2, "0", "0", "", 0}, // on account: nothing paid, no row
        {2, "5000", "5000", "Vers. Espèces", 0},
        {3, "0", "1190.00", "Vir. BDL N° 778899", 0},
        {4, "0", "1190.00", "Vrs. BDL N° 778899", 0},
        {-1, "0", "1190.00", "", 0},
    };
    for (const Case& c : cases) {
        PaymentInput in;
        in.mode = c.mode;
        in.number = QStringLiteral("000042");
        in.today = QDate(2026, 12, 11);
        in.bank = QStringLiteral(" BDL ");
        in.reference = QStringLiteral("778899");
        in.paidOnAccount = Money::fromString(QString::fromLatin1(c.paid));
        in.totalToPay = Money::fromString(QStringLiteral("1190"));
        const PaymentRowValue r = PaymentRowFor(in);
        EXPECT_EQ(r.amount, Money::fromString(QString::fromLatin1(c.amount))) << c.mode;
        EXPECT_EQ(r.text, QString::fromUtf8(c.text)) << c.mode;
        EXPECT_EQ(r.chq, c.chq) << c.mode;
    }
}

TEST(PaymentRow, ALongBankAndReferenceAreCutToTheColumn) {
    PaymentInput in;
    in.mode = 1;
    in.bank = QStringLiteral("BANQUE EXTERIEURE ALG"); // 20 characters each, as the fields allow
    in.reference = QStringLiteral("12345678901234567890");
    in.totalToPay = Money(10);
    const PaymentRowValue r = PaymentRowFor(in);
    EXPECT_EQ(r.text.size(), kPaymentTextLength);
    // "Chq. ", the bank and " N° " take 30 characters, so only the first ten digits of the
    // reference fit into the 40; the cut falls on the end of the text.
    EXPECT_EQ(r.text, QStringLiteral("Chq. BANQUE EXTERIEURE ALG N° 1234567890"));
    // The space before the number is dropped, so a padded number gives the same identifier as a
    // plain one.
    EXPECT_EQ(PaymentRowId(QStringLiteral("F"), QStringLiteral(" 000042")), QStringLiteral("F000042"));
}
