// The sales invoice list: the opening limit and order, filters combined and
// cancelled, the typed customer name (apostrophes and case), sort twice,
// totals and counts by user, colours, the basket, opening a document, and the
// event of another workstation re-reading the list on its row.
#include <algorithm>
#include <functional>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>
#include "core/WorkingContext.h"
#include "fb/Connection.h"
#include "money/DocTotalSql.h"
#include "platform/Format.h"
#include "documents/DocOpeners.h"
#include "documents/DocValues.h"
#include "sales/UFact.h"
#include "sales/UListFact.h"
#include "support/SqlHelpers.h"
#include "support/TestEnv.h"
#include "test_doc_fixture.h"
#include "ui/UDBGrid.h"
#include "ui/ListTotal.h"
#include "ui/UMsgBox.h"
#include "ui/UQueryModel.h"

using namespace salestest;

namespace {

class ListFact : public SalesTest {
protected:
    void SetUp() override {
        SalesTest::SetUp();
        exec(QStringLiteral("INSERT INTO FCL (ID_CLIENT, NOM, ADR) VALUES (4, 'L''ETOILE', 'BLIDA')"));
        exec(QStringLiteral("INSERT INTO FCL (ID_CLIENT, NOM, ADR) VALUES (5, 'abc minuscule', 'BLIDA')"));
        // id, number, month, customer, mode, sign, user, amount HT
        struct Doc {
            int id;
            const char* no;
            int month;
            int client;
            int mp;
            int avoir;
            const char* user;
            int ht;
        };
        const Doc docs[] = {
            {1, "000001", 1, 1, 0, 1, "MANAGER", 100}, {2, "000002", 1, 3, 1, 1, "ALI", 200},
            {3, "000003", 2, 4, 2, 1, "ALI", 300},     {4, "000004", 2, 1, 3, -1, "MANAGER", -50},
            {5, "000005", 3, 5, 0, 1, "ALI", 500},     {6, "000006", 3, 2, 0, 1, "MANAGER", 60},
        };
        const int year = QDate::currentDate().year();
        for (const Doc& d : docs) {
            addInvoice(d.id, QLatin1String(d.no), QDate(year, d.month, 10), d.client, d.mp, d.avoir,
                       QLatin1String(d.user));
            exec(QStringLiteral("UPDATE FENT SET MTHT=%1, MTTVA=0, MT_TH=1, MTREMISE=0, MTTMB=0, PRINT_B_CHRG=%2 "
                                "WHERE ID_FACT=%3")
                     .arg(d.ht)
                     .arg(d.id % 2)
                     .arg(d.id));
        }
    }
    std::unique_ptr<TfrmListFact> open() {
        auto w = std::make_unique<TfrmListFact>();
        w->show();
        return w;
    }
    static QStringList numbers(TfrmListFact& w) {
        UQueryModel* m = w.List->model();
        m->fetchAll();
        QStringList out;
        for (int r = 0; r < m->rowCount(); ++r) out << m->fieldValue(r, QStringLiteral("NOFACT")).toString().trimmed();
        return out;
    }
    static QString total(Money m) { return QStringLiteral("Total :  ") + FormatCurrency(m); }
};

TEST_F(ListFact, OpensOnTheHighestNumbersUpToTheLimitWithTheTotalOfEveryDocument) {
    WC().ListRowLimit = 4;
    auto w = open();
    EXPECT_EQ(numbers(*w), (QStringList{"000006", "000005", "000004", "000003"}));
    EXPECT_EQ(w->List->statusPanel(QStringLiteral("pnlCount"))->text(), QStringLiteral("4 Factures"));
    // The total is the sum of the column: each document's oil tax (1) included.
    WaitForBackgroundWork();
    EXPECT_EQ(w->lTotFact->text(), total(Money(1116)));
    EXPECT_EQ(w->List->model()->fieldValue(0, QStringLiteral("TOT")).value<Money>(), Money(61));
    EXPECT_EQ(w->List->model()->fieldValue(0, QStringLiteral("LMP")).toString(), QStringLiteral("Espèce"));
    // Cancelling the filter before any keeps the limit and the order.
    w->CancelFilter();
    EXPECT_EQ(numbers(*w), (QStringList{"000006", "000005", "000004", "000003"}));
}

TEST_F(ListFact, TheTotalIsReadInTheBackgroundAndTheNewestRequestWins) {
    const int year = QDate::currentDate().year();
    auto w = open();
    // The first screen is there before the sum.
    EXPECT_EQ(numbers(*w).size(), 6);
    EXPECT_TRUE(w->TotalPending());
    EXPECT_EQ(w->lTotFact->text(), TListTotal::PendingText());
    // Two filters in a row: only the second one's sum reaches the label, even
    // when the first one's ends after it was asked.
    w->DateD = QDate(year, 1, 1), w->DateF = QDate(year, 1, 31);
    w->ApplyFilter();
    w->DateD = QDate(year, 3, 1), w->DateF = QDate(year, 3, 31);
    w->ApplyFilter();
    EXPECT_EQ(w->lTotFact->text(), TListTotal::PendingText());
    WaitForBackgroundWork();
    EXPECT_FALSE(w->TotalPending());
    EXPECT_EQ(w->lTotFact->text(), total(Money(562)));
    // Closing while a sum is read waits for it and hands nothing to a closed window.
    w->DateD = QDate(year, 1, 1), w->DateF = QDate(year, 12, 31);
    w->ApplyFilter();
    w.reset();
    WaitForBackgroundWork();
    EXPECT_EQ(fb::BackgroundWork::Pending(), 0);
}

// A filter on a period of more documents than the list sorts at once: the
// first screen comes down the numbers' index before the period is counted;
// the count arrives with the sum, and a newer filter's count wins.
TEST_F(ListFact, AManyDocumentPeriodShowsItsFirstScreenAndGetsItsCountWithTheSum) {
    const int year = QDate::currentDate().year();
    exec(QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 101; BEGIN WHILE (I <= 1300) DO BEGIN "
                        "INSERT INTO FENT (ID_FACT, NOFACT, DFACT, ID_CLIENT, MP, AVOIR, MTHT, MTTVA, MT_TH, "
                        "MTREMISE, MTTMB, USERID) VALUES (:I, LPAD(:I, 6, '0'), DATEADD(MOD(:I, 28) DAY TO DATE "
                        "'%1-04-01'), 1, 0, 1, 10 + MOD(:I, 7), 0, 0, 0, 0, 'MANAGER'); I = I + 1; END END")
             .arg(year));
    auto w = open();
    WaitForBackgroundWork();
    w->DateD = QDate(year, 4, 1), w->DateF = QDate(year, 4, 30);
    w->ApplyFilter();
    QLabel* count = w->List->statusPanel(QStringLiteral("pnlCount"));
    EXPECT_EQ(count->text(), QString());
    UQueryModel* m = w->List->model();
    ASSERT_GE(m->rowCount(), 3);
    EXPECT_LT(m->rowCount(), 1200); // the first screen, not the period
    for (int r = 0; r < 3; ++r)
        EXPECT_EQ(m->fieldValue(r, QStringLiteral("NOFACT")).toString().trimmed(),
                  QStringLiteral("%1").arg(1300 - r, 6, 10, QLatin1Char('0')));
    WaitForBackgroundWork();
    EXPECT_EQ(count->text(), QStringLiteral("1200 Factures"));
    const QString sum =
        sqltest::text(conn(),
                      QStringLiteral("SELECT SUM(%1) FROM FENT WHERE DFACT BETWEEN '%2-04-01' AND '%2-04-30'")
                          .arg(DocTotalSqlOf(QStringLiteral("FENT")))
                          .arg(year));
    EXPECT_EQ(w->lTotFact->text(), total(Money::fromString(sum)));
    // Two filters in a row: the count shown is the second one's, whether
    // counted at once (a few documents) or with the sum.
    w->DateD = QDate(year, 1, 1), w->DateF = QDate(year, 12, 31);
    w->ApplyFilter();
    w->DateD = QDate(year, 2, 1), w->DateF = QDate(year, 2, 28);
    w->ApplyFilter();
    EXPECT_EQ(count->text(), QStringLiteral("2 Factures"));
    WaitForBackgroundWork();
    EXPECT_EQ(count->text(), QStringLiteral("2 Factures"));
    w->DateD = QDate(year, 1, 1), w->DateF = QDate(year, 12, 31);
    w->ApplyFilter();
    WaitForBackgroundWork();
    EXPECT_EQ(count->text(), QStringLiteral("1206 Factures"));
    EXPECT_EQ(numbers(*w).size(), 1206);
}

// Once the engine's statistics say how many documents a day holds, a long
// period is read down the numbers' index without being counted first, even
// when it holds few documents; its count comes with the sum. A customer's
// documents, and a period where nothing is dated, are still counted at once.
TEST_F(ListFact, APeriodTheStatisticsSayIsLongIsNotCountedBeforeItsFirstScreen) {
    const int year = QDate::currentDate().year();
    exec(QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 101; BEGIN WHILE (I <= 1300) DO BEGIN "
                        "INSERT INTO FENT (ID_FACT, NOFACT, DFACT, ID_CLIENT, MP, AVOIR, MTHT, MTTVA, MT_TH, "
                        "MTREMISE, MTTMB, USERID) VALUES (:I, LPAD(:I, 6, '0'), DATEADD(MOD(:I, 28) DAY TO DATE "
                        "'%1-04-01'), 1, 0, 1, 10, 0, 0, 0, 0, 'MANAGER'); I = I + 1; END END")
             .arg(year));
    exec(QStringLiteral("SET STATISTICS INDEX PK_FENT"));
    exec(QStringLiteral("SET STATISTICS INDEX FENT_IDX2"));
    auto w = open();
    WaitForBackgroundWork();
    QLabel* count = w->List->statusPanel(QStringLiteral("pnlCount"));
    // About forty documents a day: the first quarter is long, though it holds six.
    w->DateD = QDate(year, 1, 1), w->DateF = QDate(year, 3, 31);
    w->ApplyFilter();
    EXPECT_EQ(count->text(), QString());
    EXPECT_TRUE(w->List->currentSql().endsWith(QStringLiteral("ORDER BY F.NOFACT DESC")));
    EXPECT_EQ(numbers(*w), (QStringList{"000006", "000005", "000004", "000003", "000002", "000001"}));
    WaitForBackgroundWork();
    EXPECT_EQ(count->text(), QStringLiteral("6 Factures"));
    EXPECT_EQ(w->lTotFact->text(), total(Money(1116)));
    struct Case {
        const char* name;
        int client;
        QDate from, to;
        QString count;
    };
    const Case cases[] = {
        {"a customer", 1, QDate(year, 1, 1), QDate(year, 3, 31), QStringLiteral("2 Factures")},
        {"nothing dated in the period", -1, QDate(year, 5, 1), QDate(year, 12, 31), QStringLiteral("0 Factures")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        w->IdClient = c.client;
        w->DateD = c.from, w->DateF = c.to;
        w->ApplyFilter();
        EXPECT_EQ(count->text(), c.count);
        WaitForBackgroundWork();
    }
}

TEST_F(ListFact, FiltersCombineWithBoundValuesAndCancelKeepsThePeriod) {
    const int year = QDate::currentDate().year();
    auto w = open();
    struct Case {
        const char* name;
        std::function<void(TfrmListFact&)> set;
        QStringList expected;
    };
    const std::vector<Case> cases = {
        {"period",
         [&](TfrmListFact& l) { l.DateD = QDate(year, 2, 1), l.DateF = QDate(year, 2, 28); },
         {"000004", "000003"}},
        {"up to a day before the last documents",
         [&](TfrmListFact& l) { l.DateF = QDate(year, 3, 9); },
         {"000004", "000003", "000002", "000001"}},
        {"from the day after the first documents",
         [&](TfrmListFact& l) { l.DateD = QDate(year, 1, 11), l.DateF = QDate(year, 12, 31); },
         {"000006", "000005", "000004", "000003"}},
        {"customer", [](TfrmListFact& l) { l.IdClient = 1; }, {"000004", "000001"}},
        {"mode", [](TfrmListFact& l) { l.PayFilter = 0; }, {"000006", "000005", "000001"}},
        {"credit notes whatever their mode", [](TfrmListFact& l) { l.PayFilter = 4; }, {"000004"}},
        {"amounts with the oil tax",
         [](TfrmListFact& l) { l.MtMin = Money(201), l.MtMax = Money(301); },
         {"000003", "000002"}},
        {"customer and mode", [](TfrmListFact& l) { l.IdClient = 1, l.PayFilter = 3; }, {"000004"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        w->IdClient = -1, w->PayFilter = 255, w->MtMin = w->MtMax = Money(0);
        w->DateD = QDate(1899, 12, 30), w->DateF = QDate::currentDate();
        c.set(*w);
        w->ApplyFilter();
        EXPECT_EQ(numbers(*w), c.expected);
    }
    // Back to the period alone; the customer stays remembered for the next filter.
    w->IdClient = 3, w->PayFilter = 255;
    w->DateD = QDate(year, 1, 1), w->DateF = QDate(year, 1, 31);
    w->ApplyFilter();
    EXPECT_EQ(numbers(*w), QStringList{"000002"});
    w->CancelFilter();
    EXPECT_EQ(numbers(*w), (QStringList{"000002", "000001"}));
    WaitForBackgroundWork();
    EXPECT_EQ(w->lTotFact->text(), total(Money(302)));
    EXPECT_EQ(w->IdClient, 3);
}

TEST_F(ListFact, TypedNamesFindBothCasesAndApostrophesThenBackspaceAndEscapeUndo) {
    auto w = open();
    QWidget* grid = w->List->grid();
    grid->setFocus();
    QTest::keyClicks(grid, QStringLiteral("l'e"));
    EXPECT_EQ(w->NameSearch, QStringLiteral("l'e"));
    EXPECT_EQ(numbers(*w), QStringList{"000003"}); // "L'ETOILE" found through the capitals
    EXPECT_EQ(w->List->statusPanel(QStringLiteral("pnlInfo"))->text(), QStringLiteral("l'e"));
    QTest::keyClick(grid, Qt::Key_Backspace);
    QTest::keyClick(grid, Qt::Key_Backspace);
    QTest::keyClick(grid, Qt::Key_Backspace);
    EXPECT_TRUE(w->NameSearch.isEmpty());
    EXPECT_EQ(numbers(*w).size(), 6);
    QTest::keyClicks(grid, QStringLiteral("abc"));
    EXPECT_EQ(numbers(*w), QStringList{"000005"}); // as typed
    QTest::keyClick(grid, Qt::Key_Escape);
    EXPECT_TRUE(w->NameSearch.isEmpty());
    EXPECT_TRUE(w->isVisible());
    QTest::keyClick(grid, Qt::Key_Escape);
    EXPECT_FALSE(w->isVisible());
}

TEST_F(ListFact, TypedNamesReachEveryMatchingCustomerHoweverManyAndOneAddedMeanwhile) {
    // More customers named alike than are looked for by code: the first and
    // the last of them have a document each.
    exec(
        QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 100; BEGIN WHILE (I <= 350) DO BEGIN "
                       "INSERT INTO FCL (ID_CLIENT, NOM, ADR) VALUES (:I, 'ZED ' || :I, 'ORAN'); I = I + 1; END END"));
    addInvoice(7, QStringLiteral("000007"), QDate(today().year(), 1, 5), 100);
    addInvoice(8, QStringLiteral("000008"), QDate(today().year(), 1, 6), 350);
    exec(QStringLiteral("UPDATE FENT SET MTHT=10, MTTVA=0, MT_TH=0, MTREMISE=0, MTTMB=0 WHERE ID_FACT IN (7, 8)"));
    auto w = open();
    QWidget* grid = w->List->grid();
    grid->setFocus();
    QTest::keyClicks(grid, QStringLiteral("zed"));
    EXPECT_EQ(numbers(*w), (QStringList{"000008", "000007"}));
    WaitForBackgroundWork();
    EXPECT_EQ(w->lTotFact->text(), total(Money(20)));
    QTest::keyClick(grid, Qt::Key_Escape);
    // No customer at all: no document and a nil total.
    QTest::keyClicks(grid, QStringLiteral("qx"));
    EXPECT_TRUE(numbers(*w).isEmpty());
    WaitForBackgroundWork();
    EXPECT_EQ(w->lTotFact->text(), total(Money(0)));
    QTest::keyClick(grid, Qt::Key_Escape);
    // A customer added on another workstation with a document: the typed
    // letters find it when the list follows the other workstation.
    QTest::keyClicks(grid, QStringLiteral("nouv"));
    EXPECT_TRUE(numbers(*w).isEmpty());
    exec(QStringLiteral("INSERT INTO FCL (ID_CLIENT, NOM, ADR) VALUES (400, 'NOUVEAU', 'ORAN')"));
    addInvoice(9, QStringLiteral("000009"), QDate(today().year(), 1, 7), 400);
    EXPECT_TRUE(WaitUntil([&] { return numbers(*w) == QStringList{"000009"}; })) << numbers(*w).join(' ').toStdString();
}

// Many documents of many customers named alike: the list is read down the
// numbers' index, each document's customer looked for by name; it shows
// their documents and theirs only, in the numbers' order, and a sort on the
// dates afterwards keeps them.
TEST_F(ListFact, TypedNamesOfManyCustomersWithManyDocumentsListTheirDocumentsDownTheNumbers) {
    const int year = today().year();
    exec(QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 500; BEGIN WHILE (I <= 539) DO BEGIN "
                        "INSERT INTO FCL (ID_CLIENT, NOM, ADR) VALUES (:I, 'MER ' || :I, 'ORAN'); I = I + 1; END "
                        "I = 1001; WHILE (I <= 2300) DO BEGIN "
                        "INSERT INTO FENT (ID_FACT, NOFACT, DFACT, ID_CLIENT, MP, AVOIR, MTHT, MTTVA, MT_TH, "
                        "MTREMISE, MTTMB, USERID) VALUES (:I, LPAD(:I, 6, '0'), DATEADD(MOD(:I * 7, 60) DAY TO DATE "
                        "'%1-01-01'), IIF(MOD(:I, 5) = 0, 1, 500 + MOD(:I, 40)), 0, 1, 10, 0, 0, 0, 0, 'MANAGER'); "
                        "I = I + 1; END END")
             .arg(year));
    const QStringList theirs = sqltest::column(
        conn(), QStringLiteral("SELECT NOFACT FROM FENT WHERE ID_CLIENT BETWEEN 500 AND 539 ORDER BY NOFACT DESC"));
    ASSERT_EQ(theirs.size(), 1040);
    auto w = open();
    WaitForBackgroundWork();
    QWidget* grid = w->List->grid();
    grid->setFocus();
    QTest::keyClicks(grid, QStringLiteral("mer"));
    EXPECT_EQ(numbers(*w), theirs);
    WaitForBackgroundWork();
    EXPECT_EQ(w->List->statusPanel(QStringLiteral("pnlCount"))->text(), QStringLiteral("1040 Factures"));
    EXPECT_EQ(w->lTotFact->text(), total(Money(10400)));
    w->List->sortBy(QStringLiteral("DFACT"));
    QStringList byDate = numbers(*w);
    std::sort(byDate.begin(), byDate.end(), std::greater<>());
    EXPECT_EQ(byDate, theirs);
}

// Few documents of customers named alike (as many as the list sorts at
// once): they are counted before the first screen (those of many customers
// from the customers, those of a few by their codes), and
// the count shown is that of the rows, whatever other condition the filter
// adds; a chosen customer is counted too, and so are the documents of more
// customers than are looked for by their codes.
TEST_F(ListFact, TypedNamesOfManyCustomersAreCountedAtOnceWithEveryOtherCondition) {
    const int year = today().year();
    exec(QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 600; BEGIN WHILE (I <= 679) DO BEGIN "
                        "INSERT INTO FCL (ID_CLIENT, NOM, ADR) VALUES (:I, 'MER ' || :I, 'ORAN'); I = I + 1; END "
                        "I = 700; WHILE (I <= 950) DO BEGIN "
                        "INSERT INTO FCL (ID_CLIENT, NOM, ADR) VALUES (:I, 'ZED ' || :I, 'ORAN'); I = I + 1; END "
                        "I = 1001; WHILE (I <= 1900) DO BEGIN "
                        "INSERT INTO FENT (ID_FACT, NOFACT, DFACT, ID_CLIENT, MP, AVOIR, MTHT, MTTVA, MT_TH, "
                        "MTREMISE, MTTMB, USERID) VALUES (:I, LPAD(:I, 6, '0'), DATEADD(MOD(:I * 7, 90) DAY TO DATE "
                        "'%1-01-01'), IIF(MOD(:I, 3) = 0, 600 + MOD(:I, 80), IIF(MOD(:I, 3) = 1, 700 + MOD(:I, 251), "
                        "1)), MOD(:I, 4), IIF(MOD(:I, 11) = 0, -1, 1), 10, 0, 0, 0, 0, 'MANAGER'); "
                        "I = I + 1; END END")
             .arg(year));
    auto w = open();
    WaitForBackgroundWork();
    QLabel* count = w->List->statusPanel(QStringLiteral("pnlCount"));
    struct Case {
        const char* name;
        QString typed;
        int client, pay;
        QDate from, to;
        QString where; // the same documents, counted here
    };
    const QDate jan1(year, 1, 1), dec31(year, 12, 31);
    const Case cases[] = {
        {"the year", QStringLiteral("mer"), -1, 255, jan1, dec31, QStringLiteral("C.NOM STARTING WITH 'MER'")},
        {"a payment mode", QStringLiteral("mer"), -1, 1, jan1, dec31,
         QStringLiteral("C.NOM STARTING WITH 'MER' AND F.MP = 1")},
        {"credit notes", QStringLiteral("MER"), -1, 4, jan1, dec31,
         QStringLiteral("C.NOM STARTING WITH 'MER' AND F.AVOIR = -1")},
        {"February", QStringLiteral("mer 6"), -1, 255, QDate(year, 2, 1), QDate(year, 2, 28),
         QStringLiteral("C.NOM STARTING WITH 'MER 6' AND F.DFACT BETWEEN '%1-02-01' AND '%1-02-28'").arg(year)},
        {"a chosen customer", QStringLiteral("mer"), 605, 255, jan1, dec31, QStringLiteral("F.ID_CLIENT = 605")},
        {"a few customers", QStringLiteral("mer 60"), -1, 255, jan1, dec31,
         QStringLiteral("C.NOM STARTING WITH 'MER 60'")},
        {"more customers than codes", QStringLiteral("zed"), -1, 2, jan1, dec31,
         QStringLiteral("C.NOM STARTING WITH 'ZED' AND F.MP = 2")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QStringList expected = sqltest::column(
            conn(),
            QStringLiteral("SELECT F.NOFACT FROM FENT F JOIN FCL C ON C.ID_CLIENT = F.ID_CLIENT WHERE %1 "
                           "AND F.DFACT BETWEEN '%2' AND '%3' ORDER BY F.NOFACT DESC")
                .arg(c.where, c.from.toString(Qt::ISODate), c.to.toString(Qt::ISODate)));
        ASSERT_GT(expected.size(), 3);
        ASSERT_LE(expected.size(), 1000);
        w->IdClient = c.client;
        w->PayFilter = c.pay;
        w->DateD = c.from, w->DateF = c.to;
        w->NameSearch = c.typed;
        w->ApplyFilter();
        EXPECT_EQ(count->text(), QStringLiteral("%1 Factures").arg(expected.size()));
        EXPECT_EQ(numbers(*w), expected);
        WaitForBackgroundWork();
        EXPECT_EQ(count->text(), QStringLiteral("%1 Factures").arg(expected.size()));
        EXPECT_EQ(w->lTotFact->text(),
                  total(Money::fromString(
                      sqltest::text(conn(),
                                    QStringLiteral("SELECT SUM(%1) FROM FENT F JOIN FCL C ON C.ID_CLIENT = F.ID_CLIENT "
                                                   "WHERE %2 AND F.DFACT BETWEEN '%3' AND '%4'")
                                        .arg(DocTotalSqlOf(QStringLiteral("FENT"), QStringLiteral("F")), c.where,
                                             c.from.toString(Qt::ISODate), c.to.toString(Qt::ISODate))))));
    }
}

// Without the engine's statistics, the numbers tell how many documents a day
// holds: a long period of a busy year shows its first screen down the
// numbers before it is counted, and gets its count with the sum; a short
// one is counted at once, and so is any period once a number is more than
// digits.
TEST_F(ListFact, WithoutStatisticsTheNumbersTellALongPeriodFromAShortOne) {
    const int year = today().year();
    exec(QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 101; BEGIN WHILE (I <= 1300) DO BEGIN "
                        "INSERT INTO FENT (ID_FACT, NOFACT, DFACT, ID_CLIENT, MP, AVOIR, MTHT, MTTVA, MT_TH, "
                        "MTREMISE, MTTMB, USERID) VALUES (:I, LPAD(:I, 6, '0'), DATEADD(MOD(:I, 28) DAY TO DATE "
                        "'%1-04-01'), 1, 0, 1, 10, 0, 0, 0, 0, 'MANAGER'); I = I + 1; END END")
             .arg(year));
    ASSERT_EQ(sqltest::scalar(conn(),
                              QStringLiteral("SELECT COUNT(*) FROM RDB$INDICES WHERE "
                                             "RDB$RELATION_NAME = 'FENT' AND RDB$STATISTICS > 0")),
              0);
    QLabel* count = nullptr;
    std::unique_ptr<TfrmListFact> w;
    auto filter = [&](const QDate& from, const QDate& to) {
        w->DateD = from, w->DateF = to;
        w->ApplyFilter();
        return count->text();
    };
    w = open();
    count = w->List->statusPanel(QStringLiteral("pnlCount"));
    WaitForBackgroundWork();
    // 1,300 numbers over the 109 days from 10 January to 28 April: about
    // twelve a day.
    EXPECT_EQ(filter(QDate(year, 1, 1), QDate(year, 12, 31)), QString());
    EXPECT_TRUE(w->List->currentSql().endsWith(QStringLiteral("ORDER BY F.NOFACT DESC")));
    EXPECT_EQ(numbers(*w).size(), 1206);
    WaitForBackgroundWork();
    EXPECT_EQ(count->text(), QStringLiteral("1206 Factures"));
    EXPECT_EQ(filter(QDate(year, 2, 1), QDate(year, 3, 31)), QStringLiteral("4 Factures"));
    WaitForBackgroundWork();
    // Ninety-one days from the first document: long by the numbers, though
    // it holds fewer documents than the list sorts at once.
    const QDate from(year, 1, 1), to(year, 4, 10);
    const int held = int(sqltest::scalar(conn(),
                                         QStringLiteral("SELECT COUNT(*) FROM FENT WHERE DFACT BETWEEN '%1' "
                                                        "AND '%2'")
                                             .arg(from.toString(Qt::ISODate), to.toString(Qt::ISODate))));
    ASSERT_LT(held, 1000);
    EXPECT_EQ(filter(from, to), QString());
    WaitForBackgroundWork();
    EXPECT_EQ(count->text(), QStringLiteral("%1 Factures").arg(held));
    // A number of letters: the numbers tell nothing, the period is counted.
    exec(QStringLiteral("UPDATE FENT SET NOFACT = 'A00001' WHERE ID_FACT = 1"));
    w = open();
    count = w->List->statusPanel(QStringLiteral("pnlCount"));
    WaitForBackgroundWork();
    EXPECT_EQ(filter(from, to), QStringLiteral("%1 Factures").arg(held));
    EXPECT_EQ(numbers(*w).size(), held);
    WaitForBackgroundWork();
}

TEST_F(ListFact, TitleClicksSortAscendingThenDescendingOnTheCodes) {
    auto w = open();
    ASSERT_TRUE(w->List->sortBy(QStringLiteral("NOM")));
    UQueryModel* m = w->List->model();
    m->fetchAll();
    EXPECT_EQ(m->fieldValue(0, QStringLiteral("ID_CLIENT")).toInt(), 1);
    ASSERT_TRUE(w->List->sortBy(QStringLiteral("NOM")));
    m->fetchAll();
    EXPECT_EQ(m->fieldValue(0, QStringLiteral("ID_CLIENT")).toInt(), 5);
    ASSERT_TRUE(w->List->sortBy(QStringLiteral("LMP")));
    ASSERT_TRUE(w->List->sortBy(QStringLiteral("LMP")));
    m->fetchAll();
    EXPECT_EQ(m->fieldValue(0, QStringLiteral("MP")).toInt(), 3);
    // A filter keeps the sort.
    w->PayFilter = 0;
    w->ApplyFilter();
    EXPECT_TRUE(w->List->currentSql().contains(QStringLiteral("ORDER BY F.MP DESC")));
}

// Under the opening's limit, a sort on the totals (no index) covers the
// period of the documents shown, and says so; a sort on the numbers lists
// the limit's documents again.
TEST_F(ListFact, ASortWithoutIndexCoversThePeriodShown) {
    const int year = QDate::currentDate().year();
    WC().ListRowLimit = 4; // documents 6 to 3, from 10 February
    auto w = open();
    QLabel* note = w->List->statusPanel(QStringLiteral("pnlSort"));
    ASSERT_TRUE(w->List->sortBy(QStringLiteral("TOT")));
    // Over every document the four smallest would be 4, 6, 1 and 2.
    EXPECT_EQ(numbers(*w), (QStringList{"000004", "000006", "000003", "000005"}));
    EXPECT_EQ(note->text(), QStringLiteral("Tri limité à la période affichée : du 10/02/%1 au 10/03/%1").arg(year));
    ASSERT_TRUE(w->List->sortBy(QStringLiteral("DFACT")));
    // Documents 1 and 2 share a day, and 3 and 4 another: within a day they
    // come in the date index's order, which the engine does not promise.
    QStringList byDate = numbers(*w);
    ASSERT_EQ(byDate.size(), 4);
    std::sort(byDate.begin(), byDate.begin() + 2);
    std::sort(byDate.begin() + 2, byDate.end());
    EXPECT_EQ(byDate, (QStringList{"000001", "000002", "000003", "000004"}));
    EXPECT_TRUE(note->text().isEmpty());
    // A filtered list sorts its own period, a short one without a word.
    ASSERT_TRUE(w->List->sortBy(QStringLiteral("TOT")));
    w->DateD = QDate(year, 1, 1), w->DateF = QDate(year, 12, 31);
    w->ApplyFilter();
    EXPECT_EQ(numbers(*w), (QStringList{"000004", "000006", "000001", "000002", "000003", "000005"}));
    EXPECT_TRUE(note->text().isEmpty());
}

TEST_F(ListFact, DocumentsByUserLimitRowsAndTotalForAUserOnly) {
    WC().DocsByUser = true;
    for (const char* user : {"ALI", "MANAGER"}) {
        SCOPED_TRACE(user);
        WC().CurrentUserName = QLatin1String(user);
        auto w = open();
        const bool ali = QLatin1String(user) == QLatin1String("ALI");
        const QStringList all{"000006", "000005", "000004", "000003", "000002", "000001"};
        EXPECT_EQ(numbers(*w), ali ? QStringList({"000005", "000003", "000002"}) : all);
        WaitForBackgroundWork();
        EXPECT_EQ(w->lTotFact->text(), total(Money(ali ? 1003 : 1116)));
        w->PayFilter = 0;
        w->ApplyFilter();
        EXPECT_EQ(numbers(*w), ali ? QStringList({"000005"}) : QStringList({"000006", "000005", "000001"}));
        w->CancelFilter();
        EXPECT_EQ(numbers(*w).size(), ali ? 3 : 6);
    }
}

TEST_F(ListFact, RowsAreColouredByModeCreditNoteLoadingNoteAndBasket) {
    auto w = open();
    QAbstractItemModel* view = w->List->grid()->model();
    auto rowOf = [&](const char* no) {
        const QStringList n = numbers(*w);
        return int(n.indexOf(QLatin1String(no)));
    };
    auto fg = [&](const char* no) { return view->index(rowOf(no), 0).data(Qt::ForegroundRole).value<QColor>(); };
    auto bg = [&](const char* no) { return view->index(rowOf(no), 0).data(Qt::BackgroundRole).value<QColor>(); };
    auto font = [&](const char* no) { return view->index(rowOf(no), 0).data(Qt::FontRole).value<QFont>(); };
    EXPECT_EQ(fg("000001"), QColor(Qt::black));
    EXPECT_EQ(fg("000002"), QColor(Qt::darkGreen));
    EXPECT_EQ(fg("000003"), QColor(Qt::red));
    EXPECT_EQ(bg("000004"), QColor(0xFB, 0xE7, 0xAA));
    EXPECT_TRUE(font("000002").bold() && font("000002").underline()); // no loading note printed
    EXPECT_FALSE(view->index(rowOf("000001"), 0).data(Qt::FontRole).isValid());
    // The basket: added once, refused twice, light blue wherever it shows.
    MsgBoxScript boxes;
    w->List->setCurrentRow(rowOf("000004"));
    w->AddToBasket();
    w->AddToBasket();
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("La facture est déjà dans le panier !")});
    EXPECT_EQ(ExportBasket, QStringList{QStringLiteral("4")});
    w->PayFilter = 4;
    w->ApplyFilter();
    EXPECT_EQ(bg("000004"), QColor(0xCA, 0xE9, 0xFF));
    EXPECT_EQ(w->List->statusPanel(QStringLiteral("pnlInfo"))->text(), QStringLiteral("1 facture(s) dans le panier"));
    w->CancelFilter();
    w->AddAllToBasket();
    EXPECT_EQ(ExportBasket.size(), 6);
    boxes.push(mrYes);
    w->RemoveFromBasket();
    EXPECT_EQ(ExportBasket.size(), 5);
    MsgBoxScript no({mrNo});
    w->RemoveAllFromBasket();
    EXPECT_EQ(ExportBasket.size(), 5);
    w.reset();
    EXPECT_TRUE(ExportBasket.isEmpty()); // the basket lives with the list
}

// A credit note is written in the window's text colour whatever its payment
// mode (no colour of its own: the grid paints it with its palette's text or,
// selected, highlighted text), on its light-yellow background; the other
// documents keep their mode's colour.
TEST_F(ListFact, CreditNotesTakeTheWindowsTextColourInEveryMode) {
    const QColor modeColour[] = {QColor(Qt::black), QColor(Qt::darkGreen), QColor(Qt::red), QColor(Qt::darkGreen),
                                 QColor(Qt::darkGreen)};
    for (int mp = 0; mp <= 4; ++mp) {
        SCOPED_TRACE(mp);
        exec(QStringLiteral("UPDATE FENT SET MP=%1 WHERE ID_FACT IN (1, 4)").arg(mp));
        auto w = open();
        QAbstractItemModel* view = w->List->grid()->model();
        const QStringList n = numbers(*w);
        const QModelIndex credit = view->index(int(n.indexOf(QStringLiteral("000004"))), 0);
        const QModelIndex sale = view->index(int(n.indexOf(QStringLiteral("000001"))), 0);
        EXPECT_FALSE(credit.data(Qt::ForegroundRole).isValid())
            << credit.data(Qt::ForegroundRole).value<QColor>().name().toStdString();
        EXPECT_EQ(credit.data(Qt::BackgroundRole).value<QColor>(), QColor(0xFB, 0xE7, 0xAA));
        EXPECT_EQ(sale.data(Qt::ForegroundRole).value<QColor>(), modeColour[mp]);
    }
}

TEST_F(ListFact, DocumentsOpenInTheirEditorAndTheCounterSaleInItsWindow) {
    // A counter sale is told by its header (tax-inclusive lines), not by its
    // customer's name: 6 is the counter's sale.
    exec(QStringLiteral("UPDATE FENT SET PRIX_TTC=1 WHERE ID_FACT=6"));
    qint64 counterOpened = 0;
    RegisterDocOpener(kCounterSaleOpener, [&](QWidget*, qint64 id) {
        counterOpened = id;
        return true;
    });
    auto w = open();
    const QStringList n = numbers(*w);
    w->List->setCurrentRow(int(n.indexOf(QStringLiteral("000006"))));
    w->OpenDocument();
    EXPECT_EQ(counterOpened, 6);
    QString shownNumber;
    ModalScript modals({[&](QDialog* d) {
        auto* f = qobject_cast<TFrmFact*>(d);
        if (f) shownNumber = f->IdFact > 0 ? QString::number(f->IdFact) : QString();
        return int(QDialog::Rejected);
    }});
    w->List->setCurrentRow(int(n.indexOf(QStringLiteral("000004"))));
    w->OpenDocument();
    EXPECT_EQ(shownNumber, QStringLiteral("4"));
    EXPECT_EQ(modals.shown, QStringList{QStringLiteral("FrmFact")});
    // An invoice of the counter customer typed in the invoice editor (pre-tax
    // lines) opens there again, not in the counter window that would read its
    // lines as tax-inclusive.
    exec(QStringLiteral("UPDATE FENT SET PRIX_TTC=0 WHERE ID_FACT=6"));
    counterOpened = 0;
    ModalScript again({[&](QDialog* d) {
        auto* f = qobject_cast<TFrmFact*>(d);
        if (f) shownNumber = QString::number(f->IdFact);
        return int(QDialog::Rejected);
    }});
    w->List->setCurrentRow(int(n.indexOf(QStringLiteral("000006"))));
    w->OpenDocument();
    EXPECT_EQ(counterOpened, 0);
    EXPECT_EQ(shownNumber, QStringLiteral("6"));
}

TEST_F(ListFact, AnotherWorkstationsCommitReReadsTheListOnItsRow) {
    auto w = open();
    w->List->setCurrentRow(int(numbers(*w).indexOf(QStringLiteral("000003"))));
    exec(QStringLiteral("UPDATE FENT SET MTHT=999 WHERE ID_FACT=3"));
    // The event is delivered on the GUI thread shortly after the commit.
    EXPECT_TRUE(WaitUntil([&] { return w->List->currentValue(QStringLiteral("MTHT")).value<Money>() == Money(999); }));
    EXPECT_EQ(w->List->currentKey().toInt(), 3);
}

// Sorted up on the numbers, a period of the middle of the year is read from
// its lowest number on. The rows are those of the period in number order,
// whatever the order in which numbers and dates were given: low numbers
// dated late, a high number dated early, and a document of a lower number
// given a date in the period afterwards (another workstation's commit) all
// show.
TEST_F(ListFact, SortedUpOnTheNumbersAPeriodShowsItsRowsHoweverNumbersAndDatesWereGiven) {
    struct WalkGuard {
        qint64 saved = TListFrame::shortNumberWalk;
        ~WalkGuard() { TListFrame::shortNumberWalk = saved; }
    } walk;
    TListFrame::shortNumberWalk = 0; // bounds looked up among these few numbers
    const int year = QDate::currentDate().year();
    addInvoice(7, QStringLiteral("000010"), QDate(year, 2, 20), 1, 0, 1, QStringLiteral("MANAGER"));
    addInvoice(8, QStringLiteral("000009"), QDate(year, 2, 1), 1, 0, 1, QStringLiteral("MANAGER"));
    addInvoice(9, QStringLiteral("000008"), QDate(year, 3, 1), 1, 0, 1, QStringLiteral("MANAGER"));
    auto w = open();
    WaitForBackgroundWork();
    w->List->sortBy(QStringLiteral("NOFACT"));
    auto inPeriod = [&](const QDate& from, const QDate& to) {
        return sqltest::text(conn(),
                             QStringLiteral("SELECT LIST(TRIM(NOFACT), ' ') FROM (SELECT NOFACT FROM FENT "
                                            "WHERE DFACT BETWEEN '%1' AND '%2' ORDER BY NOFACT)")
                                 .arg(from.toString(Qt::ISODate), to.toString(Qt::ISODate)));
    };
    struct Period {
        QDate from, to;
        bool startsAtANumber; // a period after the first document's date
    };
    const Period periods[] = {{QDate(year, 2, 1), QDate(year, 2, 28), true},
                              {QDate(year, 2, 11), QDate(year, 3, 31), true},
                              {QDate(year, 1, 1), QDate(year, 2, 28), false},
                              {QDate(year, 6, 1), QDate(year, 6, 30), true}};
    // The reading starts at the period's lowest number, or else at the lowest
    // of all.
    auto startsAt = [&] {
        for (const auto& t : w->List->filter())
            for (const auto& [name, value] : t.binds)
                if (name == QLatin1String("NO_FROM")) return value.toString();
        return QStringLiteral("none");
    };
    const QString lowest = sqltest::text(conn(), QStringLiteral("SELECT MIN(NOFACT) FROM FENT"));
    for (const Period& p : periods) {
        SCOPED_TRACE(p.from.toString(Qt::ISODate).toStdString());
        w->DateD = p.from, w->DateF = p.to;
        w->ApplyFilter();
        const QString listed = inPeriod(p.from, p.to);
        EXPECT_EQ(numbers(*w).join(QLatin1Char(' ')), listed);
        EXPECT_EQ(startsAt(), p.startsAtANumber && !listed.isEmpty() ? listed.section(QLatin1Char(' '), 0, 0) : lowest);
    }
    w->DateD = QDate(year, 2, 1), w->DateF = QDate(year, 2, 28);
    w->ApplyFilter();
    ASSERT_EQ(numbers(*w).join(QLatin1Char(' ')), QStringLiteral("000003 000004 000009 000010"));
    WaitForBackgroundWork();
    exec(QStringLiteral("UPDATE FENT SET DFACT='%1-02-05' WHERE ID_FACT=2").arg(year));
    EXPECT_TRUE(WaitUntil([&] {
        return numbers(*w).join(QLatin1Char(' ')) == QLatin1String("000002 000003 000004 000009 000010");
    })) << numbers(*w).join(QLatin1Char(' ')).toStdString();
    // Down the numbers, the period is read from the top as before.
    w->List->sortBy(QStringLiteral("NOFACT"));
    EXPECT_EQ(startsAt(), QStringLiteral("none"));
    EXPECT_EQ(numbers(*w).join(QLatin1Char(' ')), QStringLiteral("000010 000009 000004 000003 000002"));
}

// Sorted on the numbers either way, a period away from the year's ends is
// read from its bound: up from its lowest number, down from its highest. The
// rows are always those of a plain reading of the period in number order:
// numbers given out of date order, a document dated into the period
// afterwards, a document without number. A period holding the newest (or the
// oldest) documents, a long one, one without documents, one that the reading
// from the end of the index reaches after a few numbers and the daily numbers
// read as before.
TEST_F(ListFact, SortedOnTheNumbersEitherWayAPeriodListsTheSameRowsFromItsBound) {
    struct WalkGuard {
        qint64 saved = TListFrame::shortNumberWalk;
        ~WalkGuard() { TListFrame::shortNumberWalk = saved; }
    } walk;
    TListFrame::shortNumberWalk = 100; // the reading passes either none or hundreds of numbers
    const int y = today().year() - 1;
    addInvoice(11, QStringLiteral("000110"), QDate(y, 2, 10)); // before
    addInvoice(12, QStringLiteral("000150"), QDate(y, 2, 20)); // before, above the period's numbers
    addInvoice(13, QStringLiteral("000120"), QDate(y, 3, 5));
    addInvoice(14, QStringLiteral("000105"), QDate(y, 3, 10)); // below every number dated before
    addInvoice(15, QStringLiteral("000130"), QDate(y, 3, 31));
    addInvoice(16, QStringLiteral("000140"), QDate(y, 4, 2)); // after, below a number dated before
    addInvoice(17, QStringLiteral("000101"), QDate(y, 4, 5)); // after, below the period's numbers
    addInvoice(18, QStringLiteral("000900"), QDate(y, 12, 1)); // the highest number
    auto w = open();
    WaitForBackgroundWork();
    auto sortOnNumbers = [&](bool down) {
        while (w->List->sortField() != QLatin1String("NOFACT") || w->List->sortDescending() != down)
            w->List->sortBy(QStringLiteral("NOFACT"));
    };
    auto ids = [&] {
        UQueryModel* m = w->List->model();
        m->fetchAll();
        QStringList out;
        for (int r = 0; r < m->rowCount(); ++r) out << m->fieldValue(r, QStringLiteral("ID_FACT")).toString();
        return out.join(QLatin1Char(' '));
    };
    auto plain = [&](const QDate& from, const QDate& to, bool down) {
        return sqltest::text(
            conn(),
            QStringLiteral("SELECT LIST(ID_FACT, ' ') FROM (SELECT ID_FACT FROM FENT "
                           "WHERE DFACT BETWEEN '%1' AND '%2' ORDER BY NOFACT%3)")
                .arg(from.toString(Qt::ISODate), to.toString(Qt::ISODate), down ? QStringLiteral(" DESC") : QString()));
    };
    // The bound's term as "NAME=value", or empty.
    auto bound = [&] {
        for (const auto& t : w->List->filter())
            for (const auto& [name, value] : t.binds)
                if (name.startsWith(QLatin1String("NO_"))) return name + QLatin1Char('=') + value.toString();
        return QString();
    };
    const QString highest = sqltest::text(conn(), QStringLiteral("SELECT MAX(NOFACT) FROM FENT"));
    const QString lowest = sqltest::text(conn(), QStringLiteral("SELECT MIN(NOFACT) FROM FENT"));
    struct Case {
        QDate from, to;
        bool down;
        const char* bound; // empty: from the index's end
    };
    const Case cases[] = {
        {QDate(y, 3, 1), QDate(y, 3, 31), true, "NO_TO=000130"},
        {QDate(y, 3, 1), QDate(y, 3, 31), false, "NO_FROM=000105"},
        {QDate(y, 2, 11), QDate(y, 3, 31), true, "NO_TO=000150"},
        {QDate(y, 3, 1), QDate(y, 4, 3), true, "NO_TO=000140"},
        {QDate(y, 4, 1), QDate(y, 4, 30), true, ""}, // the next document holds the highest number
        {QDate(y, 6, 1), QDate(y, 6, 30), true, ""}, // no document
        {QDate(y, 3, 1), today(), true, ""}, // the newest documents
        {QDate(y, 1, 1), QDate(y, 3, 31), false, ""}, // the oldest documents
        {QDate(y - 1, 1, 1), QDate(y, 3, 31), true, ""}, // too long to look up day by day
    };
    QString statement;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from.toString(Qt::ISODate).toStdString() + " " + c.to.toString(Qt::ISODate).toStdString() +
                     (c.down ? " down" : " up"));
        sortOnNumbers(c.down);
        w->DateD = c.from, w->DateF = c.to;
        w->ApplyFilter();
        EXPECT_EQ(ids(), plain(c.from, c.to, c.down));
        const QString indexEnd = c.down ? QStringLiteral("NO_TO=") + highest : QStringLiteral("NO_FROM=") + lowest;
        EXPECT_EQ(bound(), *c.bound ? QLatin1String(c.bound) : indexEnd);
        // Down the numbers, the statement is one whatever the period.
        if (c.down && statement.isEmpty()) statement = w->List->currentSql();
        if (c.down) {
            EXPECT_EQ(w->List->currentSql(), statement);
        }
    }
    // Another workstation dates a document of a higher number into the period.
    sortOnNumbers(true);
    w->DateD = QDate(y, 3, 1), w->DateF = QDate(y, 3, 31);
    w->ApplyFilter();
    ASSERT_EQ(ids(), QStringLiteral("15 13 14"));
    WaitForBackgroundWork();
    exec(QStringLiteral("UPDATE FENT SET DFACT='%1' WHERE ID_FACT=16").arg(QDate(y, 3, 20).toString(Qt::ISODate)));
    EXPECT_TRUE(WaitUntil([&] { return ids() == QLatin1String("16 15 13 14"); })) << ids().toStdString();
    // A document without number: read as before, both ways.
    exec(QStringLiteral("UPDATE FENT SET NOFACT=NULL WHERE ID_FACT=13"));
    for (bool down : {true, false}) {
        sortOnNumbers(down);
        w->ApplyFilter();
        EXPECT_EQ(ids(), plain(w->DateD, w->DateF, down));
        EXPECT_TRUE(bound().isEmpty());
    }
    // The daily numbers: no bound.
    exec(QStringLiteral("UPDATE FENT SET NOFACT='000120' WHERE ID_FACT=13"));
    WC().DocNumberFormat = 1;
    sortOnNumbers(true);
    w->ApplyFilter();
    EXPECT_TRUE(bound().isEmpty());
}

TEST_F(ListFact, SearchByNumberStandsOnTheFirstMatch) {
    auto w = open();
    w->SearchNumber(QStringLiteral("00000"));
    EXPECT_EQ(w->List->currentKey().toInt(), 6);
    w->SearchNumber(QStringLiteral("000002"));
    EXPECT_EQ(w->List->currentKey().toInt(), 2);
    w->SearchNumber(QStringLiteral("9"));
    EXPECT_EQ(w->List->currentKey().toInt(), 2);
}

} // namespace
