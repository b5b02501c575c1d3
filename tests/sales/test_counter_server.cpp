// Two workstations (two processes, each with its data module and its counter
// window) selling over the counter at the same moment through a Firebird
// server: every sale gets a number of its own, and its payment row, written
// when it is paid, follows it.
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>
#include "core/UDM.h"
#include "core/WorkingContext.h"
#include "sales/CounterSale.h"
#include "sales/UFact_V_Comptoir.h"
#include "sales/UReglement.h"
#include "sales/test_tender_step.h"
#include "support/TestEnv.h"
#include "support/Workstations.h"

namespace {

constexpr int kSalesPerWorkstation = 25;

} // namespace

// Run by the test below as a workstation of its own.
TEST(CounterWorkstationChild, SellsThroughTheServer) {
    const Workstation station;
    if (!station.isChild()) GTEST_SKIP() << "only as a child process of the two-workstation test";
    station.login();
    WorkingContext& wc = WC();
    wc.CurrentUserId = 1;
    wc.CurrentUserName = QStringLiteral("MANAGER");
    wc.IsSupervisor = false;
    wc.ExerciseYear = QDate::currentDate().year();
    wc.SessionDayOffset = 0;
    wc.WorkstationDayOffset = 0;
    wc.DocNumberFormat = 0;
    wc.StampFormula.clear();
    wc.AppDir = testHome();
    MsgBoxScript box;
    TDM dm(nullptr, false);
    dm.NARDEX.Open(station.db, wc.DbUser, wc.DbPassword);
    SetDM(&dm);
    {
        TfrmFact_V_Comptoir w;
        w.show();
        station.waitForGo();
        ModalScript modal;
        for (int i = 0; i < kSalesPerWorkstation; ++i) {
            w.NewSale();
            ASSERT_TRUE(w.SaleShown()) << box.texts().join('|').toStdString();
            w.edCode_B->setText(QStringLiteral("111"));
            w.LookupCode();
            // The customer pays: the sale is in the till, and closed.
            modal.push(salestest::PaysWhatIsAsked());
            w.Tender();
            ASSERT_TRUE(w.Paid) << box.texts().join('|').toStdString();
        }
        w.CloseWindow();
    }
    SetDM(nullptr);
    for (const QString& text : box.texts()) EXPECT_EQ(text, QStringLiteral("Quitter ?"));
}

TEST(CounterWorkstations, TwoWorkstationsSellingAtOnceNeverShareANumber) {
    Workstations ws(QStringLiteral("counter.fdb"));
    ASSERT_TRUE(ws.ok()) << ws.error().toStdString();
    for (const char* sql : {"DELETE FROM FVCR", "DELETE FROM FDET", "DELETE FROM FENT", "DELETE FROM FDEPOT",
                            "INSERT INTO FCL (ID_CLIENT, NOM, ID_CAT) VALUES (500, 'VENTE AU COMPTOIR', -1)",
                            "INSERT INTO FART (ID_ART, CODE_B, DESIG, P_VENTE, TVA, QT_ST, VISIBLE) "
                            "VALUES (1, '111', 'PILE AA', 0.98, 19, 1000, 1)"})
        ws.exec(QLatin1String(sql));
    ASSERT_TRUE(ws.start(QStringLiteral("CounterWorkstationChild.SellsThroughTheServer")));
    ws.go();
    ASSERT_TRUE(ws.finish());
    auto scalar = [&ws](const char* sql) { return ws.scalar(QLatin1String(sql)); };
    const qint64 sales = 2 * kSalesPerWorkstation;
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM FENT WHERE ID_CLIENT=500"), sales);
    EXPECT_EQ(scalar("SELECT COUNT(DISTINCT NOFACT) FROM FENT"), sales);
    EXPECT_EQ(scalar("SELECT COUNT(DISTINCT NOFACT1) FROM FENT"), sales);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM FDET"), sales);
    // One payment row per sale, under its own number, for the amount of its header.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM FVCR"), sales);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM FENT A JOIN FVCR V ON V.ID = 'F' || TRIM(A.NOFACT) "
                     "WHERE V.MONTANT = A.MTHT + A.MTTVA + A.MT_TH + A.MTTMB - A.MTREMISE AND V.MONTANT = 1.17"),
              sales);
}
