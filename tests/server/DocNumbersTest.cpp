// Document numbers through a real Firebird server: two workstations (two
// processes) saving invoices at the same time never store the same number, and
// a number typed by the user that is already taken is refused.
#include <gtest/gtest.h>
#include <cstdio>
#include "core/UDM.h"
#include "core/WorkingContext.h"
#include "support/SavedWorkingContext.h"
#include "support/TestEnv.h"
#include "support/Workstations.h"

namespace {

constexpr int kPerWorkstation = 500;
const QString kTaken = QStringLiteral("Ce N° de facture est déjà attribué !");

// One invoice header as the invoice window saves it: a number the window
// proposed (typed false; empty for the next one) or one the user typed.
QString saveInvoice(TDM& dm, const QString& number = QString(), bool typed = true) {
    QVariantMap v;
    v[QStringLiteral("ID_FACT")] = dm.GenId(QStringLiteral("GEN_ID_FENT"));
    v[QStringLiteral("ID_CLIENT")] = 1;
    v[QStringLiteral("MP")] = 0;
    v[QStringLiteral("AVOIR")] = 1;
    v[QStringLiteral("DFACT")] = QDate(2026, 3, 14);
    return dm.InsertNumberedHeader(QStringLiteral("FENT"), v, number, typed && !number.isEmpty(), 6, kTaken);
}

} // namespace

// Run by the test below as a workstation of its own.
TEST(DocNumbersChild, SavesInvoicesThroughTheServer) {
    const Workstation station;
    if (!station.isChild()) GTEST_SKIP() << "only as a child process of the document number test";
    station.login();
    MsgBoxScript box;
    TDM dm(nullptr, false);
    dm.NARDEX.Open(station.db, WC().DbUser, WC().DbPassword);
    // Both workstations start together.
    station.waitForGo();
    // The window proposes the next number, then saves: how often the other
    // workstation stored that number first, so that the service moved on.
    int movedOn = 0;
    for (int i = 0; i < kPerWorkstation; ++i) {
        const qint64 proposed = dm.NextDocNumber(QStringLiteral("FENT"));
        dm.NARDEX.Commit();
        const QString stored = saveInvoice(dm, QString::number(proposed), false);
        ASSERT_FALSE(stored.isEmpty()) << box.texts().join('|').toStdString();
        if (stored.toLongLong() != proposed) ++movedOn;
    }
    Workstation::report("MOVED_ON", movedOn);
    EXPECT_TRUE(box.calls.empty());
}

TEST(DocNumbers, TwoWorkstationsSavingAtOnceStoreDifferentNumbers) {
    Workstations ws(QStringLiteral("numbers.fdb"));
    ASSERT_TRUE(ws.ok()) << ws.error().toStdString();
    ASSERT_TRUE(ws.start(QStringLiteral("DocNumbersChild.SavesInvoicesThroughTheServer")));
    ws.go();
    ASSERT_TRUE(ws.finish());
    std::printf("Proposed numbers the other workstation stored first (saved under the next one): %lld of %d\n",
                static_cast<long long>(ws.total("MOVED_ON")), 2 * kPerWorkstation);

    EXPECT_EQ(ws.scalar(QStringLiteral("SELECT COUNT(*) FROM FENT")), 2 * kPerWorkstation);
    EXPECT_EQ(ws.scalar(QStringLiteral("SELECT COUNT(DISTINCT NOFACT) FROM FENT")), 2 * kPerWorkstation);
    EXPECT_EQ(ws.scalar(QStringLiteral("SELECT MAX(CAST(NOFACT AS INTEGER)) FROM FENT")), 2 * kPerWorkstation);
    EXPECT_EQ(ws.scalar(QStringLiteral("SELECT MIN(CAST(NOFACT AS INTEGER)) FROM FENT")), 1);

    // A number the user typed that is already taken is refused with the
    // kind's message; a free one is stored as typed, padded.
    SavedWorkingContext savedWc;
    WC().DbUser = ws.user();
    WC().DbPassword = ws.password();
    {
        MsgBoxScript box;
        TDM dm(nullptr, false);
        dm.NARDEX.Open(ws.db(), WC().DbUser, WC().DbPassword);
        EXPECT_EQ(saveInvoice(dm, QStringLiteral("7")), QString());
        EXPECT_EQ(box.texts(), QStringList{kTaken});
        EXPECT_EQ(saveInvoice(dm, QStringLiteral("2000")), QStringLiteral("002000"));
        // The next proposal follows the greatest number.
        EXPECT_EQ(saveInvoice(dm), QStringLiteral("002001"));
        EXPECT_EQ(box.calls.size(), 1u);
    }
    savedWc.restore();
}
