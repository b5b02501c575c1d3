// Two workstations (two processes, each with its data module and its purchase
// editor) saving new purchases at the same moment through a Firebird server:
// every purchase gets a number of its own.
#include <gtest/gtest.h>
#include "core/UDM.h"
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
    station.login();
    WorkingContext& wc = WC();
    wc.CurrentUserName = QStringLiteral("MANAGER");
    wc.CurrentUserId = 1;
    wc.IsSupervisor = true;
    wc.ExerciseYear = QDate::currentDate().year();
    wc.DefaultSupplierId = 1;
    MsgBoxScript box({}, mrYes);
    TDM dm(nullptr, false);
    dm.NARDEX.Open(station.db, wc.DbUser, wc.DbPassword);
    SetDM(&dm);
    station.waitForGo();
    {
        TFrmHA w;
        w.MayWrite = true;
        // A proposed number the other workstation saved first is refused at the
        // save, as a typed one would be; New proposes the next one.
        int saved = 0;
        for (int attempt = 0; saved < kPerWorkstation && attempt < 20 * kPerWorkstation; ++attempt) {
            w.btnNewClick();
            if (w.btnSaveClick()) ++saved;
        }
        EXPECT_EQ(saved, kPerWorkstation);
    }
    SetDM(nullptr);
    for (const QString& m : box.texts())
        EXPECT_TRUE(m == QStringLiteral("Enregistrer l'achat ?") ||
                    m == QStringLiteral("Ce N° de facture est déjà attribué !"))
            << m.toStdString();
}

TEST(PurchaseNumbers, TwoWorkstationsSavingAtOnceGetDifferentNumbers) {
    Workstations ws(QStringLiteral("purchases.fdb"));
    ASSERT_TRUE(ws.ok()) << ws.error().toStdString();
    ASSERT_TRUE(ws.start(QStringLiteral("PurchaseNumbersChild.SavesPurchasesThroughTheServer")));
    ws.go();
    ASSERT_TRUE(ws.finish());
    EXPECT_EQ(ws.scalar(QStringLiteral("SELECT COUNT(*) FROM FENT_H")), 2 * kPerWorkstation);
    EXPECT_EQ(ws.scalar(QStringLiteral("SELECT COUNT(DISTINCT NOFACT) FROM FENT_H")), 2 * kPerWorkstation);
}
