// Account statements through a real Firebird server: two workstations building
// the statement of a customer each at the same moment, over and over, each
// find exactly their own customer's rows in the statement work table (a
// temporary table is private to its attachment).
#include <gtest/gtest.h>
#include "core/UDM.h"
#include "core/WorkingContext.h"
#include "fb/Query.h"
#include "money/Statement.h"
#include "reports/URptSitClient.h"
#include "reports/WorkTable.h"
#include "support/TestEnv.h"
#include "support/Workstations.h"

namespace {

constexpr int kPaymentsEach = 300;
constexpr int kBuilds = 20;

} // namespace

// Run by the test below as a workstation of its own: customer 1 or 2.
TEST(StatementsChild, BuildsItsCustomersStatement) {
    const Workstation station;
    if (!station.isChild()) GTEST_SKIP() << "only as a child process of the statement test";
    WorkstationSession session(station);
    fb::Connection& c = session.dm().NARDEX;
    const qint64 customer = station.number;
    const QString own = QStringLiteral("C%1 ").arg(customer);
    station.waitForGo();
    int wrong = 0;
    for (int i = 0; i < kBuilds; ++i) {
        const Statement st =
            BuildStatement(c, CustomerStatementRules(false), customer, QDate(2026, 1, 1), QDate(2026, 12, 31));
        ASSERT_EQ(int(st.rows.size()), kPaymentsEach);
        WriteStatementTable(c, st.rows, true);
        fb::Query q(c,
                    QStringLiteral("SELECT LIBELLE, MT_SLD FROM ") + StatementTable().name +
                        QStringLiteral(" ORDER BY DATE_SIT, TIME_SIT, TYPE_REC, NUM"));
        q.Open();
        int rows = 0;
        Money last;
        while (!q.Eof()) {
            if (!q.FieldByName(QStringLiteral("LIBELLE")).AsString().startsWith(own)) ++wrong;
            last = q.FieldByName(QStringLiteral("MT_SLD")).AsDecimal();
            ++rows;
            q.Next();
        }
        c.Commit();
        EXPECT_EQ(rows, kPaymentsEach);
        EXPECT_EQ(last, st.closing());
    }
    Workstation::report("WRONG_ROWS", wrong);
}

TEST(StatementsServer, TwoWorkstationsEachReadTheirOwnRows) {
    Workstations ws(QStringLiteral("statements.fdb"));
    ASSERT_TRUE(ws.ok()) << ws.error().toStdString();
    // Customers 1 and 2 paid alternately through the year; each payment's
    // label names its customer.
    ws.conn().ExecuteImmediate(
        QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= %1) DO BEGIN "
                       "INSERT INTO FVCR (ID_VCR, ID_CLIENT, DATE_VCR, TIME_VCR, MONTANT, LIBELLE) VALUES "
                       "(900000 + :I, 1 + MOD(:I, 2), DATEADD(MOD(:I, 360) DAY TO DATE '2026-01-01'), "
                       "TIME '10:00:00', :I, 'C' || (1 + MOD(:I, 2)) || ' ' || :I); I = I + 1; END END")
            .arg(2 * kPaymentsEach));
    ws.conn().Commit();
    ASSERT_TRUE(ws.start(QStringLiteral("StatementsChild.BuildsItsCustomersStatement")));
    ws.go();
    ASSERT_TRUE(ws.finish());
    EXPECT_EQ(ws.total("WRONG_ROWS"), 0);
}
