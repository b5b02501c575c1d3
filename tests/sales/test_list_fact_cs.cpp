// The till ticket list: the current month by default, newest first, net amounts
// and their total (read in the background); the net-amount filter and its
// cancelling; colours of negative nets; customer codes that are not numbers;
// opening a ticket.
#include <gtest/gtest.h>
#include <QLabel>
#include <QLineEdit>
#include <memory>
#include "fb/Background.h"
#include "core/MenuRegistry.h"
#include "documents/UFilterFact.h"
#include "sales/RegisterTill.h"
#include "sales/UListFact_CS.h"
#include "test_list_fact_cs_fixture.h"
#include "ui/ListTotal.h"
#include "ui/UDBGrid.h"
#include "ui/UQueryModel.h"

namespace {

using tilltest::Ticket;

class ListFactCs : public tilltest::TillTest {
protected:
    void SetUp() override {
        TillTest::SetUp();
        today = SessionToday();
        first = QDate(today.year(), today.month(), 1);
        client(7, QStringLiteral("BOUZID"));
        // Inside the month (first day and today), before it and after today.
        ticket({101, first, QTime(9, 0), QStringLiteral("7"), 1, "200.00", "300.00", "50.00"}); // net 450
        ticket({102, today, QTime(10, 0), QStringLiteral("ABC"), 1, "0", "1500.00", "0"}); // net 1500
        ticket({103, today, QTime(11, 0), QString(), 1, "0", "100.00", "150.00"}); // net -50
        ticket({90, first.addDays(-1), QTime(12, 0), QString(), 1, "0", "999.00", "0"});
        ticket({110, today.addDays(1), QTime(12, 0), QString(), 1, "0", "888.00", "0"});
    }
    static QStringList ids(TfrmListFact_CS& w) {
        QStringList r;
        for (int i = 0; i < w.List->rowCount(); ++i) r << w.List->value(i, QStringLiteral("ID_FACT")).toString();
        return r;
    }
    static QString panel(TfrmListFact_CS& w) { return w.List->statusPanel(QStringLiteral("pnlCount"))->text(); }
    void TearDown() override {
        SetTicketEditor(nullptr);
        TillTest::TearDown();
    }
    QDate today, first;
};

TEST_F(ListFactCs, OpensOnTheCurrentMonthNewestFirstWithTheNetTotal) {
    if (today.day() == 1) GTEST_SKIP() << "the month's first day is today";
    TfrmListFact_CS w;
    EXPECT_EQ(w.DateD, first);
    EXPECT_EQ(w.DateF, today);
    EXPECT_EQ(ids(w), (QStringList{"103", "102", "101"}));
    WaitForBackgroundWork();
    EXPECT_EQ(w.lTotFact->text(), QStringLiteral("Total : 1 900.00"));
    EXPECT_EQ(panel(w), QStringLiteral("3 Tickets"));
    // The customer's name for a numeric code; none (and no failure) otherwise.
    EXPECT_EQ(w.List->value(2, QStringLiteral("NOM")).toString().trimmed(), QStringLiteral("BOUZID"));
    EXPECT_FALSE(w.List->value(1, QStringLiteral("NOM")).isValid());
    EXPECT_EQ(w.List->value(2, QStringLiteral("TOT")).value<Money>(), Money::fromString(QStringLiteral("450")));
}

TEST_F(ListFactCs, NetAmountFilterKeepsTheTicketsWithinItAndCancellingBringsBackThePeriod) {
    TfrmListFact_CS w;
    ModalScript modal;
    modal.push([](QDialog* d) {
        auto* f = static_cast<TfrmFilterFact*>(d);
        EXPECT_EQ(f->DocKind, QStringLiteral("V"));
        f->MtMin = Money::fromString(QStringLiteral("1000"));
        return 1;
    });
    ASSERT_TRUE(w.List->trigger(w.mnFilter));
    EXPECT_EQ(ids(w), QStringList{"102"});
    WaitForBackgroundWork();
    EXPECT_EQ(w.lTotFact->text(), QStringLiteral("Total : 1 500.00"));
    // A maximum alone: the negative ticket and the 450.00 one.
    modal.push([](QDialog* d) {
        auto* f = static_cast<TfrmFilterFact*>(d);
        EXPECT_EQ(f->MtMin, Money::fromString(QStringLiteral("1000"))); // the state is kept
        f->MtMin = Money();
        f->MtMax = Money::fromString(QStringLiteral("450"));
        return 1;
    });
    ASSERT_TRUE(w.List->trigger(w.mnFilter));
    EXPECT_EQ(ids(w), (QStringList{"103", "101"}));
    WaitForBackgroundWork();
    EXPECT_EQ(w.lTotFact->text(), QStringLiteral("Total : 400.00"));
    // Cancel in the dialog changes nothing.
    modal.push([](QDialog*) { return 2; });
    ASSERT_TRUE(w.List->trigger(w.mnFilter));
    EXPECT_EQ(ids(w), (QStringList{"103", "101"}));
    ASSERT_TRUE(w.List->trigger(w.mnCancelFilter));
    EXPECT_EQ(ids(w), (QStringList{"103", "102", "101"}));
    WaitForBackgroundWork();
    EXPECT_EQ(w.lTotFact->text(), QStringLiteral("Total : 1 900.00"));
    EXPECT_EQ(w.MtMax, Money::fromString(QStringLiteral("450"))); // kept for the next dialog
}

TEST_F(ListFactCs, CustomerFilterBindsTheCodeAsTheCounterProgramStoresIt) {
    TfrmListFact_CS w;
    w.IdClient = 7;
    w.ApplyFilter();
    EXPECT_EQ(ids(w), QStringList{"101"});
    WaitForBackgroundWork();
    EXPECT_EQ(w.lTotFact->text(), QStringLiteral("Total : 450.00"));
}

TEST_F(ListFactCs, NegativeNetsAreDrawnOnLightYellow) {
    TfrmListFact_CS w;
    QAbstractItemModel* m = w.List->grid()->model();
    for (int row = 0; row < m->rowCount(); ++row) {
        const bool negative = w.List->value(row, QStringLiteral("ID_FACT")).toInt() == 103;
        const QVariant bg = m->data(m->index(row, 0), Qt::BackgroundRole);
        EXPECT_EQ(bg.isValid() && bg.value<QBrush>().color() == QColor(0xFB, 0xE7, 0xAA), negative) << row;
    }
}

TEST_F(ListFactCs, ClientOfANonNumericCodeSaysTheCodeIsMissing) {
    TfrmListFact_CS w;
    w.List->setCurrentRow(1); // ticket 102, customer "ABC"
    MsgBoxScript box;
    ModalScript modal;
    EXPECT_TRUE(w.List->trigger(w.mnClient));
    EXPECT_EQ(box.texts(), QStringList{QStringLiteral("Le code client est manquant !")});
    EXPECT_TRUE(modal.shown.isEmpty());
    // A numeric code opens the customer's record.
    w.List->setCurrentRow(2);
    EXPECT_TRUE(w.List->trigger(w.mnClient));
    EXPECT_EQ(modal.shown, QStringList{QStringLiteral("frmClient")});
}

TEST_F(ListFactCs, OpeningATicketGoesThroughTheEditorAndRefreshesWhenItChanged) {
    TfrmListFact_CS w;
    w.List->setCurrentRow(1);
    {
        // No editor registered: the command says so and opens nothing.
        MsgBoxScript box;
        ASSERT_TRUE(w.List->trigger(w.mnEdit));
        ASSERT_EQ(box.texts().size(), 1);
        EXPECT_TRUE(box.texts().first().startsWith(QStringLiteral("Cette commande n'est pas installée")));
    }
    EXPECT_EQ(ids(w).size(), 3);
    qint64 opened = -1;
    SetTicketEditor([&](QWidget*, qint64 id) {
        opened = id;
        exec(QStringLiteral("DELETE FROM FENT_CS WHERE ID_FACT=102"));
        return true;
    });
    ASSERT_TRUE(w.List->trigger(w.mnEdit));
    EXPECT_EQ(opened, 102);
    EXPECT_EQ(ids(w), (QStringList{"103", "101"}));
}

TEST_F(ListFactCs, SearchStandsOnTheFirstTicketWhoseNumberStartsWithTheText) {
    TfrmListFact_CS w;
    w.SearchNumber(QStringLiteral("10"));
    EXPECT_EQ(w.List->currentKey().toInt(), 103);
    w.SearchNumber(QStringLiteral("101"));
    EXPECT_EQ(w.List->currentKey().toInt(), 101);
    w.SearchNumber(QStringLiteral("55"));
    EXPECT_EQ(w.List->currentKey().toInt(), 101); // nothing found: stays
    EXPECT_FALSE(w.edSearch->isReadOnly());
}

// With no ticket dated after the period, the list reads down the numbers and
// checks the dates row by row: the same tickets as under the date index, among
// them a low number dated inside the period and not a high number dated before
// it; a ticket whose date the editor moves into the period joins the list.
TEST_F(ListFactCs, WithNoTicketAfterThePeriodTheListHoldsTheSameTickets) {
    ticket({120, first.addDays(-3), QTime(8, 0), QString(), 1, "0", "70.00", "0"}); // high number, before
    ticket({50, today, QTime(8, 0), QString(), 1, "0", "30.00", "0"}); // low number, inside
    ticket({40, first.addDays(-2), QTime(8, 0), QString(), 1, "0", "20.00", "0"}); // lowest, before
    const QStringList period{"103", "102", "101", "50"};
    for (bool after : {true, false}) {
        SCOPED_TRACE(after ? "a ticket after the period" : "none after the period");
        if (!after) exec(QStringLiteral("DELETE FROM FENT_CS WHERE ID_FACT=110"));
        TfrmListFact_CS w;
        EXPECT_EQ(w.List->currentSql().contains(QLatin1String("DFACT+0")), !after);
        w.List->model()->fetchAll();
        EXPECT_EQ(ids(w), period);
        WaitForBackgroundWork();
        EXPECT_EQ(w.lTotFact->text(), QStringLiteral("Total : 1 930.00"));
        EXPECT_EQ(panel(w), QStringLiteral("4 Tickets"));
        w.CancelFilter();
        w.List->model()->fetchAll();
        EXPECT_EQ(ids(w), period);
    }
    TfrmListFact_CS w;
    w.List->setCurrentRow(3);
    SetTicketEditor([&](QWidget*, qint64) {
        exec(QStringLiteral("UPDATE FENT_CS SET DFACT='%1' WHERE ID_FACT=40").arg(today.toString(Qt::ISODate)));
        return true;
    });
    ASSERT_TRUE(w.List->trigger(w.mnEdit));
    w.List->model()->fetchAll();
    EXPECT_EQ(ids(w), (QStringList{"103", "102", "101", "50", "40"}));
    EXPECT_EQ(w.List->currentKey().toInt(), 50);
}

// The first screen comes before its count and total, which a later request
// (another filter, a ticket saved) supersedes; the figures that arrive are
// those of the conditions in force.
TEST_F(ListFactCs, TheCountAndTotalFollowTheFirstScreenAndTheNewestRequestWins) {
    auto w = std::make_unique<TfrmListFact_CS>();
    EXPECT_EQ(ids(*w), (QStringList{"103", "102", "101"}));
    EXPECT_TRUE(w->TotalPending());
    EXPECT_EQ(w->lTotFact->text(), TListTotal::PendingText());
    EXPECT_EQ(panel(*w), QString());
    EXPECT_TRUE(w->mnFilter->isEnabled()); // the rows shown stand for the count meanwhile
    // Two filters in a row: only the second one's figures reach the labels.
    w->MtMin = Money::fromString(QStringLiteral("1000"));
    w->ApplyFilter();
    w->MtMin = Money();
    w->MtMax = Money::fromString(QStringLiteral("450"));
    w->ApplyFilter();
    EXPECT_EQ(w->lTotFact->text(), TListTotal::PendingText());
    WaitForBackgroundWork();
    EXPECT_FALSE(w->TotalPending());
    EXPECT_EQ(w->lTotFact->text(), QStringLiteral("Total : 400.00"));
    EXPECT_EQ(panel(*w), QStringLiteral("2 Tickets"));
    // A ticket saved through the list before its figures arrive: they count
    // it as saved, also when it leaves the period.
    w->CancelFilter();
    w->List->setCurrentRow(1); // 102
    SetTicketEditor([&](QWidget*, qint64) {
        exec(QStringLiteral("UPDATE FENT_CS SET MT_ESP=1000 WHERE ID_FACT=102"));
        return true;
    });
    ASSERT_TRUE(w->List->trigger(w->mnEdit));
    WaitForBackgroundWork();
    EXPECT_EQ(w->lTotFact->text(), QStringLiteral("Total : 1 400.00"));
    EXPECT_EQ(panel(*w), QStringLiteral("3 Tickets"));
    w->List->setCurrentRow(0); // 103
    SetTicketEditor([&](QWidget*, qint64) {
        exec(QStringLiteral("UPDATE FENT_CS SET DFACT='%1' WHERE ID_FACT=103")
                 .arg(first.addDays(-1).toString(Qt::ISODate)));
        return true;
    });
    ASSERT_TRUE(w->List->trigger(w->mnEdit));
    EXPECT_EQ(ids(*w), (QStringList{"102", "101"}));
    WaitForBackgroundWork();
    EXPECT_EQ(w->lTotFact->text(), QStringLiteral("Total : 1 450.00"));
    EXPECT_EQ(panel(*w), QStringLiteral("2 Tickets"));
    // Closed while its figures are read: nothing reaches a closed window.
    w->CancelFilter();
    w.reset();
    WaitForBackgroundWork();
    EXPECT_EQ(fb::BackgroundWork::Pending(), 0);
}

// A period without tickets and none after it: no lowest number to bound the
// walk down the numbers, so the date index answers (at once) with nothing.
TEST_F(ListFactCs, APeriodWithoutTicketsIsEmptyWithZeroFigures) {
    TfrmListFact_CS w;
    w.DateD = today.addDays(2);
    w.DateF = today.addDays(9);
    w.CancelFilter();
    EXPECT_FALSE(w.List->currentSql().contains(QLatin1String("LOWEST_ID")));
    EXPECT_TRUE(ids(w).isEmpty());
    WaitForBackgroundWork();
    EXPECT_EQ(w.lTotFact->text(), QStringLiteral("Total : 0.00"));
    EXPECT_EQ(panel(w), QStringLiteral("0 Tickets"));
    EXPECT_FALSE(w.mnFilter->isEnabled());
    // The day after: the one ticket there, with its number as the bound.
    w.DateD = w.DateF = today.addDays(1);
    w.CancelFilter();
    EXPECT_TRUE(w.List->currentSql().contains(QLatin1String("LOWEST_ID")));
    w.List->model()->fetchAll();
    EXPECT_EQ(ids(w), QStringList{"110"});
    // The bound day by day and, for a long period, through the date index.
    const struct {
        QDate from, to;
        std::optional<qint64> lowest;
    } bounds[] = {{first, today, 101},
                  {first.addDays(-1), today, 90},
                  {today.addDays(2), today.addDays(9), std::nullopt},
                  {today, first.addDays(-1), std::nullopt},
                  {first.addDays(-500), today, 90},
                  {first.addDays(-500), first.addDays(-2), std::nullopt}};
    for (const auto& b : bounds)
        EXPECT_EQ(ReadLowestTicketId(b.from, b.to), b.lowest)
            << qPrintable(b.from.toString(Qt::ISODate)) << " " << qPrintable(b.to.toString(Qt::ISODate));
}

} // namespace


TEST(TillMenu, TheFourTillItemsGetTheirWindows) {
    RegisterTillMenu();
    for (const char* item : {"mnListTicket", "mnRecapCaisse", "mnNet_R", "mnRaccourcis"})
        EXPECT_TRUE(bool(RegisteredMenuHandler(QLatin1String(item)))) << item;
}
