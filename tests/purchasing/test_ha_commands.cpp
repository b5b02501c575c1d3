// The purchase editor's supplier commands and prints: the balance taken at the
// end of the stored document date, the turnover at the typed date, and the
// fields each print hands its layout from the stored header.
#include <QLabel>
#include "platform/Format.h"
#include "printing/RptLayout.h"
#include "test_ha_fixture.h"

using namespace hatest;

namespace {
class HaCommands : public HaTest {};
} // namespace

TEST_F(HaCommands, SupplierBalanceAtTheStoredDateAndTurnoverAtTheTypedDate) {
    const int y = today().year();
    addPurchase(11, QStringLiteral("00001"), QDate(y, 2, 1));
    exec(QStringLiteral("UPDATE FENT_H SET MTHT=100, HFACT='18:00:00' WHERE ID_FACT=11"));
    addPurchase(12, QStringLiteral("00002"), QDate(y, 3, 1));
    exec(QStringLiteral("UPDATE FENT_H SET MTHT=50 WHERE ID_FACT=12"));
    exec(QStringLiteral("UPDATE FFR SET OLDSOLDE=5 WHERE ID_FOUR=1"));
    exec(QStringLiteral("INSERT INTO FVFR (ID_VFR, ID_FOUR, DATE_VFR, TIME_VFR, MONTANT, ID) VALUES (1, 1, '%1', "
                        "'23:00:00', 30, 'X1')")
             .arg(d(QDate(y, 2, 1))));
    auto w = open(11);
    w->btnEditClick();
    w->edDFact->setText(FormatDate(QDate(y, 3, 5)));
    MsgBoxScript box;
    // The whole stored day counts (the payment of 23:00 too), not the later purchase.
    EXPECT_EQ(w->ShowSupplierBalance(), Money(75));
    EXPECT_EQ(w->ShowSupplierTurnover(), Money(150));
    EXPECT_EQ(box.texts(),
              (QStringList{QStringLiteral("Le Solde du fournisseur, au 05/03/%1, est de : ****  75.00").arg(y),
                           QStringLiteral("Le chiffre d'affaire du Fournisseur, au 05/03/%1, est de : "
                                          "\r150.00")
                               .arg(y)}));
    EXPECT_EQ(w->lblBalance->text(), QStringLiteral("75.00"));
    EXPECT_EQ(w->lblTurnover->text(), QStringLiteral("150.00"));
    // Without a supplier code that is a number: nothing.
    w->edCdClient->clear();
    box.calls.clear();
    w->ShowSupplierBalance();
    w->ShowSupplierTurnover();
    EXPECT_TRUE(box.calls.empty());
}

TEST_F(HaCommands, PrintsHandTheStoredHeaderToTheirLayouts) {
    const int y = today().year();
    WC().DocNumberFormat = 1; // the vouchers print NOFACT whatever the numbering
    addPurchase(11, QStringLiteral("00042"), QDate(y, 4, 2), 2, 1, -1, QStringLiteral("MANAGER"), "12.5");
    exec(
        QStringLiteral("UPDATE FENT_H SET MTHT=100, MTTVA=19, MTREMISE=3, MT_TH=4, MTTMB=1, NB='urgent' WHERE "
                       "ID_FACT=11"));
    auto w = open(11, -1);
    w->btnEditClick();
    w->edNB->setText(QStringLiteral("typed, not saved"));
    // The layouts read what they need.
    for (auto [print, layout] :
         {std::pair{PurchasePrint::ReceiptNote, "TfrmRptBR"}, std::pair{PurchasePrint::Invoice, "TfrmRptFact_HA"}}) {
        auto rpt = w->PrintLayout(print);
        ASSERT_TRUE(rpt);
        EXPECT_EQ(QLatin1String(rpt->metaObject()->className()), QLatin1String(layout));
        EXPECT_EQ(rpt->FieldText(QStringLiteral("IdFact")), QStringLiteral("11"));
    }
    // The vouchers: the stored header, by the voucher's field table.
    auto voucher = w->PrintLayout(PurchasePrint::VoucherA5);
    ASSERT_TRUE(voucher);
    EXPECT_EQ(QLatin1String(voucher->metaObject()->className()), QLatin1String("TfrmRptFact2A5_HA"));
    QStringList got;
    for (const char* name : {"IdFact", "NoFact", "PricesTTC", "DFact", "HFact", "IdFour", "SupplierName", "MP", "NB",
                             "MtHT", "MtTVA", "MtRemise", "MtTH", "MtTmb", "MtVerse", "Avoir"})
        got << QLatin1String(name) + QLatin1Char('=') +
                voucher->FieldText(QLatin1String(name)).value_or(QStringLiteral("(none)"));
    EXPECT_EQ(got,
              (QStringList{QStringLiteral("IdFact=11"), QStringLiteral("NoFact=00042"), QStringLiteral("PricesTTC=0"),
                           QStringLiteral("DFact=02/04/%1").arg(y), QStringLiteral("HFact=10:00:00"),
                           QStringLiteral("IdFour=2"), QStringLiteral("SupplierName=FOURNISSEUR DEUX"),
                           QStringLiteral("MP=1"), QStringLiteral("NB=urgent"), QStringLiteral("MtHT=100"),
                           QStringLiteral("MtTVA=19"), QStringLiteral("MtRemise=3"), QStringLiteral("MtTH=4"),
                           QStringLiteral("MtTmb=1"), QStringLiteral("MtVerse=12.5"), QStringLiteral("Avoir=-1")}));
    EXPECT_EQ(QLatin1String(w->PrintLayout(PurchasePrint::VoucherA4)->metaObject()->className()),
              QLatin1String("TfrmRptFact2A4_HA"));
    // Every layout of the print menu finds its document.
    for (PurchasePrint p :
         {PurchasePrint::Invoice, PurchasePrint::ReceiptNote, PurchasePrint::VoucherA4, PurchasePrint::VoucherA5}) {
        auto rpt = w->PrintLayout(p);
        ASSERT_TRUE(rpt);
        EXPECT_TRUE(rpt->DocumentExists());
    }
    // Printing waits for the browse state.
    ModalScript modal;
    w->PrintDocument(PurchasePrint::ReceiptNote);
    EXPECT_TRUE(modal.shown.isEmpty());
    EXPECT_FALSE(w->btnPrint->isEnabled());
}
