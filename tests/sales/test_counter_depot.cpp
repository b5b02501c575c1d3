// The counter's depot and the till tickets' depot follow one rule, read when
// the sale is made: after another workstation changes the default depot, this
// workstation's counter and the till program's tickets leave the same depot.
#include "sales/CounterSale.h"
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
        exec(QStringLiteral("INSERT INTO FENT_CS (ID_FACT, DFACT, MT_ESP) VALUES (%1, CURRENT_DATE, 100)").arg(id));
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
