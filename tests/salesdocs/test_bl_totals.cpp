// The delivery note's totals take each line after its discount as the grid
// shows it and as the invoice made of the note counts it (the net unit price
// cut to the cent, times the quantity): the band, the process-wide amounts and
// the header stored by a line change and by a save agree with the grid's
// "Total H.T" column, per rate. The kinds with a discount column keep theirs.
#include <map>
#include "sales/UFact.h"
#include "salesdocs/UBC_Client.h"
#include "salesdocs/UFactProf.h"
#include "salesdocs/UFact_Avoir_F.h"
#include "test_bl_fixture.h"
#include "ui/UDBGrid.h"
#include "ui/UQueryModel.h"

using namespace bltest;

namespace {

// Lines where the discounted unit price is cut to the cent before the
// quantity takes it, as on the invoice: 3 x 3.35 at 10 % is 3 x 3.01 = 9.03
// (the exact product 9.045), 7 x 1.99 at 33.33 % is 7 x 1.32 = 9.24 (the exact
// product 9.287131); a returned line cut toward zero (-4.61575 is -4.61); half
// a cent that counts nothing.
struct NoteLine {
    const char* qte;
    const char* pu;
    const char* tva;
    const char* remise;
    const char* shown; // the grid's amount
};
const NoteLine kLines[] = {{"3", "3.35", "19", "10", "9.03"},
                           {"2.99", "3.35", "19", "0", "10.01"},
                           {"7", "1.99", "9", "33.33", "9.24"},
                           {"-1", "4.99", "19", "7.5", "-4.61"},
                           {"1", "0.01", "9", "50", "0.00"}};

class BLTotals : public BLTest {
protected:
    // The note with kLines from line 1 on, then a sub-total and a text line.
    void discountedNote(qint64 id) {
        addHeader(QStringLiteral("FENT_L"), id, QStringLiteral("00001"), today());
        int num = 0;
        for (const NoteLine& l : kLines) addLine(QStringLiteral("FDET_L"), id, ++num, l.qte, l.pu, l.tva, l.remise);
        exec(QStringLiteral("INSERT INTO FDET_L (ID_FACT, NUM, ID_ART, DESIG, QTE, P_UNIT, TVA, REMISE, AVOIR, CTL) "
                            "VALUES (%1, %2, -1, '            S/TOTAL', 0, 0, 0, 0, 0, '5')")
                 .arg(id)
                 .arg(++num));
        exec(QStringLiteral("INSERT INTO FDET_L (ID_FACT, NUM, ID_ART, DESIG, QTE, P_UNIT, TVA, REMISE, AVOIR, CTL) "
                            "VALUES (%1, %2, -1, 'LIVRE PAR CAMION', 0, 0, 0, 0, 0, '2')")
                 .arg(id)
                 .arg(++num));
    }
    QString stored(qint64 id) {
        return text(QStringLiteral("SELECT MTHT || '|' || MTTVA || '|' || MT_TH FROM FENT_L WHERE ID_FACT=%1").arg(id));
    }
};

// HT, VAT and total to pay as the grid's article rows add up: each rate's VAT
// on the sum of its rows' amounts, cut.
struct GridSums {
    Money ht, vat;
};
GridSums gridSums(UQueryModel* m) {
    std::map<qint64, Money> bases; // rate in ten-thousandths -> base
    GridSums s;
    const int cCtl = m->fieldIndex(QStringLiteral("CTL")), cTot = m->fieldIndex(QStringLiteral("LIB_TOTAL")),
              cTva = m->fieldIndex(QStringLiteral("TVA"));
    for (int r = 0; r < m->rowCount(); ++r) {
        if (m->value(r, cCtl).toString().trimmed() != QLatin1String("1")) continue;
        const Money a = m->value(r, cTot).value<Money>();
        s.ht += a;
        bases[m->value(r, cTva).value<Money>().raw()] += a;
    }
    for (const auto& [rate, base] : bases) s.vat += (base * Money::fromRaw(rate) / Money(100)).truncDecimals(2);
    return s;
}

} // namespace

TEST_F(BLTotals, TheBandAndTheHeaderAgreeWithTheGridsDiscountedAmounts) {
    discountedNote(1001);
    auto w = open(1001);
    UQueryModel* m = w->Grid->queryModel();
    int row = 0;
    for (const NoteLine& l : kLines)
        EXPECT_EQ(m->value(row++, m->fieldIndex(QStringLiteral("LIB_TOTAL"))).value<Money>().toString(2),
                  QLatin1String(l.shown))
            << l.qte << " x " << l.pu << " at " << l.remise << " %";
    const GridSums g = gridSums(m);
    // 19 %: 9.03 + 10.01 - 4.61 = 14.43, VAT 2.74; 9 %: 9.24, VAT 0.83.
    EXPECT_EQ(g.ht.toString(2), QStringLiteral("23.67"));
    EXPECT_EQ(g.vat.toString(2), QStringLiteral("3.57"));
    EXPECT_EQ(w->lblHT->text(), QStringLiteral("23.67"));
    EXPECT_EQ(w->lblTVA->text(), QStringLiteral("3.57"));
    EXPECT_EQ(w->lblTTC->text(), QStringLiteral("27.24"));
    EXPECT_EQ(w->lblTotAPayer->text(), QStringLiteral("27.24"));
    EXPECT_EQ(DocAmountHT, g.ht);
    EXPECT_EQ(DocAmountTVA, g.vat);
    EXPECT_EQ(DocDiscount, Money(0));
    // No discount is counted apart: the note's band has no gross nor discount.
    EXPECT_FALSE(w->lblRem->isVisibleTo(w.get()));
    EXPECT_FALSE(w->lblHTBrut->isVisibleTo(w.get()));

    // Deleting the text line is a change of lines: the header takes the totals.
    w->Grid->setCurrentRowIndex(int(std::size(kLines)) + 1);
    {
        MsgBoxScript box({mrYes});
        w->btnDelLineClick();
    }
    EXPECT_EQ(w->LineCount, int(std::size(kLines)) + 1);
    EXPECT_EQ(stored(1001), QStringLiteral("23.67|3.57|0.00"));

    // A changed header's save writes them too.
    exec(QStringLiteral("UPDATE FENT_L SET MTHT=0, MTTVA=0 WHERE ID_FACT=1001"));
    w->OpenDocument(1001); // read as it now stands: the save is over what it shows
    w->btnEditClick();
    typeInto(w.get(), QStringLiteral("edNB"), QStringLiteral("REMISES"));
    {
        MsgBoxScript box({mrYes});
        ASSERT_TRUE(w->btnSaveClick());
    }
    EXPECT_EQ(stored(1001), QStringLiteral("23.67|3.57|0.00"));
}

TEST_F(BLTotals, TheOilTaxAddsToTheTotalToPayAfterTheDiscountedLines) {
    addHeader(QStringLiteral("FENT_L"), 1001, QStringLiteral("00001"), today());
    addLine(QStringLiteral("FDET_L"), 1001, 1, "10", "9.99", "19", "15");
    exec(QStringLiteral("UPDATE FDET_L SET TX_HUILE=0.35 WHERE ID_FACT=1001"));
    auto w = open(1001);
    // 10 x 8.49 (9.99 less 15 %) is 84.90, VAT 16.13, oil tax 3.50 on the
    // quantity, not discounted.
    EXPECT_EQ(w->lblHT->text(), QStringLiteral("84.90"));
    EXPECT_EQ(w->lblTotAPayer->text(), QStringLiteral("104.53"));
    ASSERT_TRUE(w->WriteTotalsAndPaymentRow());
    EXPECT_EQ(stored(1001), QStringLiteral("84.90|16.13|3.50"));
}

TEST(KindTotals, TheNoteAndTheOrderAskWhatTheInvoiceMadeOfTheirLinesAsks) {
    auto m = [](const char* s) { return Money::fromString(QString::fromLatin1(s)); };
    // 3 x 3.35 at 19 % less 10 %; 7 x 1.99 at 9 % less 33.33 %.
    const std::vector<TotalsLine> lines{{m("3"), m("3.35"), m("10"), m("19"), m("0")},
                                        {m("7"), m("1.99"), m("33.33"), m("9"), m("0")}};
    struct Case {
        const char* kind;
        DocKindConfig cfg;
        const char *ht, *discount, *vat, *toPay;
    };
    // The kinds with a discount column: gross 23.98 less 1.02 + 4.69 (net unit
    // prices 3.01 and 1.32), VAT on 9.03 and 9.24. The others: 9.03 + 9.24
    // with no discount apart, VAT on those: the same amount to pay.
    const Case cases[] = {{"invoice", SalesInvoiceConfig(), "23.98", "5.71", "2.54", "20.81"},
                          {"pro-forma", ProformaConfig(), "23.98", "5.71", "2.54", "20.81"},
                          {"credit note", CustomerCreditNoteConfig(), "23.98", "5.71", "2.54", "20.81"},
                          {"delivery note", DeliveryNoteConfig(), "18.27", "0.00", "2.54", "20.81"},
                          {"customer order", CustomerOrderConfig(), "18.27", "0.00", "2.54", "20.81"}};
    for (const Case& c : cases) {
        TotalsInput in;
        in.lines = lines;
        in.paymentMode = 2;
        in.strategy = c.cfg.totals;
        const DocTotalsValue t = DocTotals(in);
        EXPECT_EQ(t.amountHT.toString(2), QLatin1String(c.ht)) << c.kind;
        EXPECT_EQ(t.discount.toString(2), QLatin1String(c.discount)) << c.kind;
        EXPECT_EQ(t.amountTVA.toString(2), QLatin1String(c.vat)) << c.kind;
        EXPECT_EQ(t.totalToPay().toString(2), QLatin1String(c.toPay)) << c.kind;
    }
}
