// The counter after the day's last second number (MMdd + 3 digits): F7 is
// refused in clear words and the unpaid sale on screen is put away, so the
// next customer's scans never go into it; each scan then asks for a new sale
// and is refused as F7 was, before anything is written.
#include "test_counter_fixture.h"

using namespace countertest;

namespace {
class CounterLastNumber : public CounterTest {};
} // namespace

TEST_F(CounterLastNumber, TheUnpaidSaleOnScreenNeverTakesTheNextCustomersScans) {
    const QString day = QDate::currentDate().toString(QStringLiteral("MMdd"));
    // The day's 998th sale is stored: the next one is the day's last.
    insert(QStringLiteral("FENT"),
           {{QStringLiteral("ID_FACT"), 900},
            {QStringLiteral("NOFACT"), QStringLiteral("000900")},
            {QStringLiteral("NOFACT1"), day + QStringLiteral("998")},
            {QStringLiteral("DFACT"), QDate::currentDate()},
            {QStringLiteral("ID_CLIENT"), 77}});
    const QString refusal =
        QStringLiteral("Les 999 numéros de facture du jour sont utilisés !\rLa facture ne peut pas être enregistrée.");
    for (int format : {0, 1}) {
        SCOPED_TRACE(format);
        exec(QStringLiteral("DELETE FROM FDET"));
        exec(QStringLiteral("DELETE FROM FENT WHERE ID_FACT <> 900"));
        WC().DocNumberFormat = format;
        open();
        MsgBoxScript box;
        // The day's 999th customer: two articles, not paid.
        scan(QStringLiteral("111"));
        scan(QStringLiteral("222"));
        ASSERT_TRUE(box.texts().isEmpty()) << box.texts().join(QLatin1Char('|')).toStdString();
        const qint64 last = w->IdFact;
        ASSERT_EQ(text(QStringLiteral("SELECT NOFACT1 FROM FENT WHERE ID_FACT=%1").arg(last)).trimmed(),
                  day + QStringLiteral("999"));
        // The next customer: F7 is refused, and the sale is put away.
        QTest::keyClick(w->edCode_B, Qt::Key_F7);
        EXPECT_EQ(box.texts(), QStringList{refusal});
        EXPECT_EQ(w->State, QStringLiteral("B"));
        EXPECT_NE(w->IdFact, last);
        EXPECT_TRUE(w->edNoFact1->text().isEmpty());
        // Its scans are refused in the same words, never added to the sale before.
        for (const char* code : {"333", "111", "333"}) {
            box.calls.clear();
            scan(QString::fromLatin1(code));
            EXPECT_EQ(box.texts(), QStringList{refusal}) << code;
        }
        EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM FDET WHERE ID_FACT=%1").arg(last)), 2);
        EXPECT_EQ(scalar(QStringLiteral("SELECT COALESCE(SUM(QTE), 0) FROM FDET WHERE ID_FACT=%1").arg(last)), 2);
        EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM FENT")), 2);
        // The sale put away is still there to be paid or printed.
        QTest::keyClick(w->edCode_B, Qt::Key_Left);
        EXPECT_EQ(w->IdFact, last);
        MsgBoxScript closing({}, mrYes);
        w->CloseWindow();
        w.reset();
    }
}
