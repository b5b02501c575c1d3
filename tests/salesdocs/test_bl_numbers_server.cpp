// Two workstations (two processes, each with its data module and its
// delivery-note window) saving new notes at the same moment through a Firebird
// server: each keeps the number its window proposed unless the other stored it
// first, and then takes the next free one, so every note has a number of its own.
#include <gtest/gtest.h>
#include "core/UDM.h"
#include "core/WorkingContext.h"
#include "salesdocs/UBL.h"
#include "support/TestEnv.h"
#include "support/Workstations.h"

namespace {

constexpr int kPerWorkstation = 60;

} // namespace

// Run by the test below as a workstation of its own.
TEST(DeliveryNoteNumbersChild, SavesNotesThroughTheServer) {
    const Workstation station;
    if (!station.isChild()) GTEST_SKIP() << "only as a child process of the two-workstation test";
    station.login();
    WorkingContext& wc = WC();
    // One user per workstation, each with the rights of the manager.
    wc.CurrentUserName = QStringLiteral("POSTE") + QString::number(station.number);
    wc.CurrentUserId = 1;
    wc.ExerciseYear = QDate::currentDate().year();
    TDM dm(nullptr, false);
    dm.NARDEX.Open(station.db, wc.DbUser, wc.DbPassword);
    SetDM(&dm);
    station.waitForGo();
    {
        TFrmBL w;
        w.show();
        for (int i = 0; i < kPerWorkstation; ++i) {
            MsgBoxScript box({mrYes});
            {
                ModalScript modal; // the customer picker, cancelled
                w.btnNewClick();
            }
            ASSERT_EQ(w.EditState, QStringLiteral("I")) << box.texts().join('|').toStdString();
            w.edCdClient->setText(QStringLiteral("1"));
            ASSERT_TRUE(w.btnSaveClick()) << box.texts().join('|').toStdString();
            ASSERT_EQ(box.texts(), QStringList{QStringLiteral("Enregistrer le B.L ?")});
        }
    }
    SetDM(nullptr);
}

TEST(DeliveryNoteNumbers, TwoWorkstationsSavingAtOnceGetDifferentNumbers) {
    Workstations ws(QStringLiteral("delivery-notes.fdb"));
    ASSERT_TRUE(ws.ok()) << ws.error().toStdString();
    ws.exec(QStringLiteral("INSERT INTO FCL (ID_CLIENT, NOM, ADR) VALUES (1, 'CLIENT UN', 'ALGER')"));
    ASSERT_TRUE(ws.start(QStringLiteral("DeliveryNoteNumbersChild.SavesNotesThroughTheServer")));
    ws.go();
    ASSERT_TRUE(ws.finish(240000));
    auto scalar = [&ws](const char* sql) { return ws.scalar(QLatin1String(sql)); };
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM FENT_L"), 2 * kPerWorkstation);
    EXPECT_EQ(scalar("SELECT COUNT(DISTINCT NOFACT) FROM FENT_L"), 2 * kPerWorkstation);
    // Consecutive: no number skipped.
    EXPECT_EQ(scalar("SELECT MAX(CAST(NOFACT AS INTEGER)) FROM FENT_L"), 2 * kPerWorkstation);
}
