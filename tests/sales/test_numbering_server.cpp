// Two workstations (two processes, each with its data module) saving new
// invoices at the same moment through a Firebird server: every invoice gets a
// number of its own and, with the daily numbering, a second number of its own.
#include <gtest/gtest.h>
#include "core/UDM.h"
#include "core/WorkingContext.h"
#include "documents/DocModel.h"
#include "support/TestEnv.h"
#include "support/Workstations.h"

namespace {

constexpr int kPerWorkstation = 200;

} // namespace

// Run by the test below as a workstation of its own.
TEST(InvoiceNumbersChild, SavesInvoicesThroughTheServer) {
    const Workstation station;
    if (!station.isChild()) GTEST_SKIP() << "only as a child process of the two-workstation test";
    station.login();
    MsgBoxScript box;
    TDM dm(nullptr, false);
    dm.NARDEX.Open(station.db, WC().DbUser, WC().DbPassword);
    station.waitForGo();
    const NumberingRule rule{QStringLiteral("FENT"), QStringLiteral("GEN_ID_FENT"), 6, true, QStringLiteral("facture")};
    const QVariantMap values{{QStringLiteral("DFACT"), QDate(2026, 12, 11)},
                             {QStringLiteral("ID_CLIENT"), 1},
                             {QStringLiteral("MP"), 0},
                             {QStringLiteral("AVOIR"), 1}};
    for (int i = 0; i < kPerWorkstation; ++i) {
        QString refusal;
        const auto h = InsertNumberedDocHeader(dm, rule, values, QDate(2026, 12, 11), &refusal);
        ASSERT_TRUE(h) << refusal.toStdString() << box.texts().join('|').toStdString();
    }
    EXPECT_TRUE(box.calls.empty());
}

TEST(InvoiceNumbers, TwoWorkstationsSavingAtOnceGetDifferentNumbers) {
    Workstations ws(QStringLiteral("invoices.fdb"));
    ASSERT_TRUE(ws.ok()) << ws.error().toStdString();
    ASSERT_TRUE(ws.start(QStringLiteral("InvoiceNumbersChild.SavesInvoicesThroughTheServer")));
    ws.go();
    ASSERT_TRUE(ws.finish());
    auto scalar = [&ws](const char* sql) { return ws.scalar(QLatin1String(sql)); };
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM FENT"), 2 * kPerWorkstation);
    EXPECT_EQ(scalar("SELECT COUNT(DISTINCT NOFACT) FROM FENT"), 2 * kPerWorkstation);
    EXPECT_EQ(scalar("SELECT COUNT(DISTINCT NOFACT1) FROM FENT"), 2 * kPerWorkstation);
    // Consecutive: no number skipped.
    EXPECT_EQ(scalar("SELECT MAX(CAST(NOFACT AS INTEGER)) FROM FENT"), 2 * kPerWorkstation);
    EXPECT_EQ(scalar("SELECT MAX(CAST(SUBSTRING(NOFACT1 FROM 5 FOR 3) AS INTEGER)) FROM FENT"), 2 * kPerWorkstation);
}
