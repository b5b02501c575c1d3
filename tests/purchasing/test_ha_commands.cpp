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
    EXPECT_TRUE(w->PrintFields(QStringLiteral("TfrmRptBR")).size() == 1); // the layouts read what they need
    const auto fields = w->PrintFields(QStringLiteral("TfrmRptFact2A5_HA"));
    QStringList got;
    for (const auto& f : fields) got << f.first + QLatin1Char('=') + f.second;
    EXPECT_EQ(
        got,
        (QStringList{QStringLiteral("IdFact=11"), QStringLiteral("NoFact=00042"), QStringLiteral("PricesTTC=0"),
                     QStringLiteral("DFact=02/04/%1").arg(y), QStringLiteral("HFact=10:00:00"),
                     QStringLiteral("IdFour=2"), QStringLiteral("SupplierName=FOURNISSEUR DEUX"),
                     QStringLiteral("MP=1"), QStringLiteral("NB=urgent"), QStringLiteral("MtHT=100.0000"),
                     QStringLiteral("MtTVA=19.0000"), QStringLiteral("MtRemise=3.0000"), QStringLiteral("MtTH=4.0000"),
                     QStringLiteral("MtTmb=1.0000"), QStringLiteral("MtVerse=12.5000"), QStringLiteral("Avoir=-1")}));
    // Every layout of the print menu takes every field it is handed.
    for (const char* layout : {"TfrmRptFact_HA", "TfrmRptBR", "TfrmRptFact2A4_HA", "TfrmRptFact2A5_HA"}) {
        SCOPED_TRACE(layout);
        auto rpt = CreatePurchaseLayout(QLatin1String(layout));
        ASSERT_TRUE(rpt);
        for (const auto& f : w->PrintFields(QLatin1String(layout)))
            EXPECT_TRUE(rpt->SetField(f.first, f.second)) << f.first.toStdString();
        EXPECT_TRUE(rpt->DocumentExists());
    }
    // Printing waits for the browse state.
    ModalScript modal;
    w->PrintDocument(QStringLiteral("TfrmRptBR"));
    EXPECT_TRUE(modal.shown.isEmpty());
    EXPECT_FALSE(w->btnPrint->isEnabled());
}
