// The counter's depot and the till tickets' depot follow one rule, read when
// the sale is made: after another workstation changes the default depot, this
// workstation's counter and the till program's tickets leave the same depot.
#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include "sales/CounterSale.h"
#include "sales/UAddArt.h"
#include "sales/UQte.h"
#include "sales/UQte_Code_B.h"
#include "ui/UListFrame.h"
#include "ui/UQueryModel.h"
#include "test_doc_fixture.h"

using namespace salestest;

namespace {

class CounterDepotRule : public SalesTest {
protected:
    void SetUp() override {
        SalesTest::SetUp();
        exec(QStringLiteral("INSERT INTO FDEPOT (ID_DEPOT, LIBELLE) VALUES (1, 'MAGASIN')"));
        exec(QStringLiteral("INSERT INTO FDEPOT (ID_DEPOT, LIBELLE) VALUES (2, 'DEPOT NORD')"));
        // The depots' ids come from a generator: numbered 1 and 2 here.
        exec(QStringLiteral("UPDATE FDEPOT SET ID_DEPOT=IIF(LIBELLE='MAGASIN', 1, 2)"));
        DossierSettings().SeedParams(conn()); // the settings' row, when the dossier has none yet
        exec(QStringLiteral("UPDATE T_PARAMS SET ID_DEPOT_DEF=1"));
        WC().DefaultDepotId = 1; // as this workstation read it at login
    }
    // A ticket of the till program, written on the other workstation's
    // attachment as the till writes it (the line names no depot): the depot
    // its trigger gave the line.
    qint64 ticketDepot(qint64 id) {
        rows::Ticket(conn(), id, QDate::currentDate(), {{"MT_ESP", "100"}});
        exec(QStringLiteral("INSERT INTO FDET_CS (ID_FACT, NUM, ID_ART, QTE, P_UNIT) VALUES (%1, 1, 7, 1, 100)")
                 .arg(id));
        return scalar(QStringLiteral("SELECT ID_DEPOT FROM FDET_CS WHERE ID_FACT=%1").arg(id));
    }
};

} // namespace

TEST_F(CounterDepotRule, AfterAnotherWorkstationChangesTheDefaultTheCounterAndTheTicketsLeaveTheSameDepot) {
    EXPECT_EQ(CounterDepot(DM()->NARDEX), 1);
    EXPECT_EQ(ticketDepot(501), 1);
    // The other workstation's options window sets the default depot to 2.
    exec(QStringLiteral("UPDATE T_PARAMS SET ID_DEPOT_DEF=2"));
    EXPECT_EQ(ticketDepot(502), 2);
    EXPECT_EQ(CounterDepot(DM()->NARDEX), 2);
    EXPECT_EQ(WC().DefaultDepotId, 1); // the login's reading, which no longer decides
    // No default among several depots: neither sells.
    exec(QStringLiteral("UPDATE T_PARAMS SET ID_DEPOT_DEF=-1"));
    EXPECT_EQ(CounterDepot(DM()->NARDEX), -1);
    EXPECT_EQ(CounterDepotRefusal(DM()->NARDEX), kCounterDepotMissing);
}

// The barcode entry and the article picker propose for a new line the depot
// the counter sells from, read as the dossier holds it now: on one
// workstation, every road takes the same default depot.
TEST_F(CounterDepotRule, TheBarcodeEntryAndThePickerProposeTheDepotTheCounterSellsFrom) {
    addInvoice(1001, QStringLiteral("000001"), today());
    exec(QStringLiteral("UPDATE FART SET CODE_B='1001' WHERE ID_ART=%1").arg(article));
    // The other workstation's options window sets the default depot to 2.
    exec(QStringLiteral("UPDATE T_PARAMS SET ID_DEPOT_DEF=2"));
    ASSERT_EQ(CounterDepot(DM()->NARDEX), 2);
    {
        TfrmQte_Code_B w;
        w.DocKind = QStringLiteral("V");
        w.DetailTable = QStringLiteral("FDET");
        w.IdFact = 1001;
        w.IdParty = 1;
        w.show();
        typeInto(&w, QStringLiteral("edCode"), QStringLiteral("1001"));
        QTest::keyClick(w.edCode, Qt::Key_Return);
        ASSERT_TRUE(w.cmbDepot->isVisibleTo(&w));
        EXPECT_EQ(w.cmbDepot->currentData().toInt(), 2);
    }
    {
        TfrmAddArt picker;
        picker.DocKind = QStringLiteral("V");
        picker.DetailTable = QStringLiteral("FDET");
        picker.IdFact = 1001;
        picker.IdParty = 1;
        UQueryModel lines(DM()->NARDEX, QStringLiteral("SELECT * FROM FDET WHERE ID_FACT=1001"));
        lines.open();
        picker.DetailQuery = &lines;
        picker.Prepare();
        picker.List->refresh(QVariant(article));
        TfrmQte q;
        picker.FillQuantityDialog(q, picker.List->currentRow());
        EXPECT_EQ(q.IdDepot, 2);
    }
}
