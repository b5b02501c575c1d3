// Two workstations (two processes, each with its data module and its purchase
// editor) saving new purchases at the same moment through a Firebird server:
// every purchase gets a number of its own, a proposal the other workstation
// stored first moving on to the next free number without a refusal.
#include <gtest/gtest.h>
#include "core/WorkingContext.h"
#include "purchasing/UHA.h"
#include "support/TestEnv.h"
#include "support/Workstations.h"

namespace {

constexpr int kPerWorkstation = 40;

} // namespace

// Run by the test below as a workstation of its own.
TEST(PurchaseNumbersChild, SavesPurchasesThroughTheServer) {
    const Workstation station;
    if (!station.isChild()) GTEST_SKIP() << "only as a child process of the two-workstation test";
    MsgBoxScript box({}, mrYes);
    {
        const WorkstationSession session(station, true);
        WC().DefaultSupplierId = 1;
        station.waitForGo();
        TFrmHA w;
        w.MayWrite = true;
        // A proposed number the other workstation saved first moves on to the
        // next free one at the save: every save succeeds the first time.
        for (int i = 0; i < kPerWorkstation; ++i) {
            w.btnNewClick();
            ASSERT_TRUE(w.btnSaveClick()) << box.texts().join('|').toStdString();
        }
    }
    for (const QString& m : box.texts()) EXPECT_EQ(m, QStringLiteral("Enregistrer l'achat ?"));
}

TEST(PurchaseNumbers, TwoWorkstationsSavingAtOnceGetDifferentNumbers) {
    Workstations ws(QStringLiteral("purchases.fdb"));
    ASSERT_TRUE(ws.ok()) << ws.error().toStdString();
    // The supplier the purchases name.
    ws.exec(QStringLiteral("INSERT INTO FFR (ID_FOUR, NOM) VALUES (1, 'FOURNISSEUR UN')"));
    ASSERT_TRUE(ws.start(QStringLiteral("PurchaseNumbersChild.SavesPurchasesThroughTheServer")));
    ws.go();
    ASSERT_TRUE(ws.finish());
    EXPECT_EQ(ws.scalar(QStringLiteral("SELECT COUNT(*) FROM FENT_H")), 2 * kPerWorkstation);
    EXPECT_EQ(ws.scalar(QStringLiteral("SELECT COUNT(DISTINCT NOFACT) FROM FENT_H")), 2 * kPerWorkstation);
}
