// A day at the counter as the cashier lives it (sales paid, one tendered
// short, one abandoned and taken up again, one return, one left unpaid at the
// closing) and as the manager reads it that evening: the daily till, the
// receipts against expenses, the sales journal, the counter customer's
// balance, the stock and the tickets all hold the cash handed over.
#include <QAction>
#include "core/USession.h"
#include "money/Figures.h"
#include "money/TillFigures.h"
#include "reports/URptEcatv.h"
#include "sales/test_counter_fixture.h"
#include "support/ListingRun.h"

namespace {

class CounterDay : public countertest::CounterTest {
public:
    static Money printed(const report::ReportPages& pages, const char* name) {
        QString t = countertest::CounterTest::textOf(pages, name);
        t.remove(QLatin1Char(' '));
        return Money::fromString(t);
    }
    Money stock(int art) { return amount(QStringLiteral("SELECT QT_ST FROM FART WHERE ID_ART=%1").arg(art)); }
};

TEST_F(CounterDay, TheTillTheJournalTheStockAndTheTicketsHoldTheCashHandedOver) {
    using countertest::M;
    const QDate today = SessionToday();
    open();
    MsgBoxScript box({}, mrYes);
    Money drawer; // what the customers left in the till
    Money ticketsToPay; // what each sale's last ticket asks
    auto pay = [&](const char* handed, Money expectedDue) {
        SCOPED_TRACE(handed);
        EXPECT_TRUE(payAtTender(QString::fromLatin1(handed)));
        const Money cash = printed(lastTicket, "vEspeces"), change = printed(lastTicket, "vRendu");
        EXPECT_EQ(cash - change, printed(lastTicket, "vAPayer"));
        EXPECT_EQ(Money::fromString(QString::fromLatin1(handed)) - change, expectedDue);
        drawer += expectedDue;
    };

    // Two batteries... one battery and a copybook, paid with 20.00.
    scan(QStringLiteral("111"));
    scan(QStringLiteral("222"));
    pay("20", M("11.92"));
    // The bread, tendered 2.00 for 2.50: refused, then paid.
    scan(QStringLiteral("333"));
    box.calls.clear();
    EXPECT_FALSE(payAtTender(QStringLiteral("2.00")));
    EXPECT_EQ(box.texts(),
              QStringList{QStringLiteral("Le montant reçu (2.00) est inférieur au montant à payer (2.50) !")});
    pay("2.50", M("2.50"));
    ticketsToPay += printed(lastTicket, "vAPayer");
    // A copybook abandoned: put aside when the next customer comes.
    scan(QStringLiteral("222"));
    QTest::keyClick(w->edCode_B, Qt::Key_F7);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM T_VENTE_ATTENTE")), 1);
    // Two breads, paid with 5.00.
    scan(QStringLiteral("333"));
    scan(QStringLiteral("333"));
    pay("5", M("5.00"));
    ticketsToPay += printed(lastTicket, "vAPayer");
    // The copybook's customer comes back: his sale taken up again and paid.
    w->findChild<QAction*>(QStringLiteral("mnResume"))->trigger();
    EXPECT_EQ(w->AmountToPay, M("10.75"));
    pay("10.75", M("10.75"));
    ticketsToPay += printed(lastTicket, "vAPayer");
    // The first customer returns his battery: 1.17 given back.
    for (int i = 0; i < 3; ++i) QTest::keyClick(w->edCode_B, Qt::Key_Left);
    ASSERT_EQ(w->ShownNumber(), QStringLiteral("000001"));
    w->findChild<QAction*>(QStringLiteral("mnReopen"))->trigger();
    w->SetCurrentRow(0);
    QTest::keyClick(w->grdFact_V_Cpt, Qt::Key_Delete);
    pay("0", M("-1.17"));
    ticketsToPay += printed(lastTicket, "vAPayer");
    // A battery left unpaid at the closing: put aside.
    scan(QStringLiteral("111"));
    w->CloseWindow();
    ASSERT_FALSE(w->isVisible());
    w.reset();

    const Money expected = M("11.92") + M("2.50") + M("5.00") + M("10.75") - M("1.17");
    EXPECT_EQ(drawer, expected);
    EXPECT_EQ(ticketsToPay, expected);
    conn().Commit();
    // The till and the cash book.
    const std::vector<till::TillDay> days = till::DailyTill(conn(), today, today);
    ASSERT_EQ(days.size(), 1u);
    EXPECT_EQ(days[0].in, expected);
    EXPECT_EQ(days[0].out, Money());
    EXPECT_EQ(till::ReceiptsExpenses(conn(), today, today, false).receipts, expected);
    // The counter customer owes nothing: he paid every sale the documents hold.
    Figures figures(conn(), WC().ExerciseYear);
    EXPECT_EQ(figures.PartyBalanceAt(PartySide::Customer, CounterClientId(conn()), today, QTime()), Money());
    conn().Commit();
    // The sales journal: the sales paid, none other.
    {
        MsgBoxScript quiet;
        TfrmRptEcatv journal(&conn());
        journal.DateD = today;
        journal.DateF = today;
        journal.Unattended = true;
        const auto pages = RunListingHeadless(journal);
        ASSERT_TRUE(pages.has_value());
        EXPECT_EQ(printed(*pages, "lTotTTCG"), expected);
    }
    conn().Commit();
    // The stock: the battery returned and the one put aside are on the shelf.
    EXPECT_EQ(stock(1), M("100"));
    EXPECT_EQ(stock(2), M("98"));
    EXPECT_EQ(stock(3), M("97"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM T_VENTE_ATTENTE")), 1);
}

} // namespace
