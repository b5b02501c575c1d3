// The till recap: criteria checks in order, the time window tested apart from
// the dates, the 7-day limit without the write right, the operator choice, net
// amounts and their total.
#include <gtest/gtest.h>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include "sales/UListFact_CS.h"
#include "sales/URecap_Caisse.h"
#include "test_list_fact_cs_fixture.h"
#include "ui/DateField.h"

namespace {

using tilltest::Ticket;

// Four days in a row; most periods below end on d3, which leaves the ticket of d4 outside.
const QDate d1(2026, 3, 1), d2(2026, 3, 2), d3(2026, 3, 3), d4(2026, 3, 4);

// Two operators and five tickets whose days and hours are spread so that each criterion keeps a
// different set: operator 1 has tickets 1, 3 and 5, operator 2 has 2 and 4. criteria() fills the
// four fields, Display() reads the tickets, and ids() and count() tell what the list then holds.
class Recap : public tilltest::TillTest {
protected:
    void SetUp() override {
        TillTest::SetUp();
        vendor(1, QStringLiteral("AMRANI"), QStringLiteral("ALI"));
        vendor(2, QStringLiteral("BENALI"), QStringLiteral("SARA"));
        // The net is the first two amounts less the third: 200 + 300 - 50 = 450. The time,
        // midnight exactly, tests the lower edge of the window.
        ticket({1, d1, QTime(0, 0), QString(), 1, "200.00", "300.00", "50.00"}); // net 450
        ticket({2, d1, QTime(9, 30), QString(), 2, "0", "100.00", "0"});
        ticket({3, d2, QTime(19, 0), QString(), 1, "0", "60.00", "10.00"}); // net 50
        // Thirty seconds after 23:59, to show that the last minute of the window counts whole.
        ticket({4, d3, QTime(23, 59, 30), QString(), 2, "0", "20.00", "0"});
        ticket({5, d4, QTime(8, 0), QString(), 1, "0", "1000.00", "0"});
    }
    void TearDown() override {
        // The editor set by SetTicketEditor is shared beyond this window, and the last test gives
        // it a function that refers to a local variable. It has to be withdrawn before another
        // test could call it.
        SetTicketEditor(nullptr);
        TillTest::TearDown();
    }
    // Fills the fields as text without displaying anything; the caller decides when to call
    // Display().
    static void criteria(TfrmRecap_Caisse& w, const QDate& from, const QString& tFrom, const QDate& to,
                         const QString& tTo) {
        w.edDateD->setText(from.toString(QStringLiteral("dd/MM/yyyy")));
        w.edTimeD->setText(tFrom);
        w.edDateF->setText(to.toString(QStringLiteral("dd/MM/yyyy")));
        w.edTimeF->setText(tTo);
    }
    // Keeps the order of the list, so comparing the result checks the sort as well as the
    // selection.
    static QStringList ids(TfrmRecap_Caisse& w) {
        QStringList r;
        for (int i = 0; i < w.List->rowCount(); ++i) r << w.List->value(i, QStringLiteral("ID_FACT")).toString();
        return r;
    }
    static QString count(TfrmRecap_Caisse& w) { return w.List->statusPanel(QStringLiteral("pnlCount"))->text(); }
};

TEST_F(Recap, TheTimeWindowIsTestedApartFromTheDates) {
    TfrmRecap_Caisse w;
    EXPECT_EQ(w.List->rowCount(), 0); // empty until the first display
    // The first total is 450 + 100 + 50 + 20 = 620. In the second case only ticket 2, at 09:30,
    // falls between the hours on any of the three days. In the third, a window running past
    // midnight would have kept tickets 1, 3 and 4; none is listed, and no message is shown.
    struct Case {
        const char* from;
        const char* to;
        QStringList ids;
        const char* total;
    } cases[] = {
        {"00:00", "23:59", {"1", "2", "3", "4"}, "620.00"}, // every ticket of the three days, 23:59:30 included
        {"08:00", "12:00", {"2"}, "100.00"}, // the mornings only
        {"18:00", "08:00", {}, "0.00"}, // start time after end time: nothing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from);
        criteria(w, d1, QLatin1String(c.from), d3, QLatin1String(c.to));
        MsgBoxScript box;
        ASSERT_TRUE(w.Display());
        EXPECT_EQ(ids(w), c.ids);
        EXPECT_EQ(w.lTotal->text(), QLatin1String(c.total));
        EXPECT_EQ(count(w), QString::number(c.ids.size()) + QStringLiteral(" Tickets"));
        EXPECT_TRUE(box.calls.empty());
    }
    // The net amount of a ticket: gross minus discount.
    criteria(w, d1, QStringLiteral("00:00"), d1, QStringLiteral("00:00"));
    // With both ends at 00:00 on the same day only ticket 1 is left, so both bounds are included.
    ASSERT_TRUE(w.Display());
    EXPECT_EQ(w.List->value(0, QStringLiteral("TOTAL")).value<Money>(), Money::fromString(QStringLiteral("450")));
    EXPECT_EQ(w.lTotal->text(), QStringLiteral("450.00"));
}

TEST_F(Recap, CriteriaAreCheckedInOrderAndStopBeforeAnyReading) {
    TfrmRecap_Caisse w;
    // Most rows carry further mistakes after the one expected, so the single message proves the
    // order: start date, start time, end date, end time, and last the two dates against each
    // other. An empty date and an unreadable one get different messages.
    struct Case {
        const char* dFrom;
        const char* tFrom;
        const char* dTo;
        const char* tTo;
        QString message;
        const char* focus;
    } cases[] = {
        {"31/02/2026", "xx:xx", "bad", "00:00", ImpossibleDateMessage(QStringLiteral("31/02/2026")), "edDateD"},
        {"", "08:00", "bad", "00:00", QStringLiteral("La date de début période est incorrecte !"), "edDateD"},
        {"01/03/2026", "25:00", "bad", "00:00", QStringLiteral("L'Heure de début période est incorrecte !"), "edTimeD"},
        {"01/03/2026", "08:00", "bad", "99:00", IncorrectDateMessage(QStringLiteral("bad")), "edDateF"},
        {"01/03/2026", "08:00", "", "99:00", QStringLiteral("La date de fin période est incorrecte !"), "edDateF"},
        {"01/03/2026", "08:00", "02/03/2026", "24:10", QStringLiteral("L'Heure de fin période est incorrecte !"),
         "edTimeF"},
        {"05/03/2026", "08:00", "02/03/2026", "09:00",
         QStringLiteral("La date de début période est supérieure à la date de fin !"), "edDateD"},
    };
    w.show();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        w.edDateD->setText(QLatin1String(c.dFrom));
        w.edTimeD->setText(QLatin1String(c.tFrom));
        w.edDateF->setText(QLatin1String(c.dTo));
        w.edTimeF->setText(QLatin1String(c.tTo));
        MsgBoxScript box;
        EXPECT_FALSE(w.Display());
        EXPECT_EQ(box.texts(), QStringList{c.message});
        // focusWidget() gives the child last given the focus inside this window, so the check
        // holds even when the window itself is not active.
        EXPECT_EQ(w.focusWidget() ? w.focusWidget()->objectName() : QString(), QLatin1String(c.focus));
        // The list was never filled, so it has to stay empty through all the refusals.
        EXPECT_EQ(w.List->rowCount(), 0);
    }
}

// The period's dates typed as a user types them: a day that does not exist is
// refused with its message and the list left as it was; digits alone are the date.
TEST_F(Recap, TypedDatesAreReadAsTheDateFieldReadsThem) {
    TfrmRecap_Caisse w;
    w.show();
    criteria(w, d1, QStringLiteral("00:00"), d1, QStringLiteral("23:59"));
    // The cases follow on from each other, since each types into one field and keeps the rest. The
    // end date is refused, then becomes d3 and lists 1 to 4; the start date is refused with those
    // four still listed, then becomes d2 and leaves 3 and 4. Changing their order changes the
    // expected ids.
    struct Case {
        const char* field;
        QString typed;
        QString shown; // the separators come by themselves
        QStringList told;
        QStringList ids;
    } cases[] = {
        {"edDateF",
         QStringLiteral("31/02/2026"),
         QStringLiteral("31/02/2026"),
         {ImpossibleDateMessage(QStringLiteral("31/02/2026"))},
         {}},
        {"edDateF",
         d3.toString(QStringLiteral("ddMMyyyy")),
         d3.toString(QStringLiteral("dd/MM/yyyy")),
         {},
         {"1", "2", "3", "4"}},
        {"edDateD",
         QStringLiteral("30022026"),
         QStringLiteral("30/02/2026"),
         {ImpossibleDateMessage(QStringLiteral("30/02/2026"))},
         {}},
        {"edDateD", d2.toString(QStringLiteral("ddMMyyyy")), d2.toString(QStringLiteral("dd/MM/yyyy")), {}, {"3", "4"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        // Taken before typing, so that a refusal can be compared with the list as it stood.
        const QStringList before = ids(w);
        typeInto(&w, QLatin1String(c.field), c.typed);
        MsgBoxScript box;
        EXPECT_EQ(w.Display(), c.told.isEmpty());
        EXPECT_EQ(box.texts(), c.told);
        EXPECT_EQ(ids(w), c.told.isEmpty() ? c.ids : before); // a refusal lists nothing anew
        auto* ed = w.findChild<QLineEdit*>(QLatin1String(c.field));
        EXPECT_EQ(ed->text(), c.shown); // a refused date kept as typed
    }
    // The end date accepted in the second case was not disturbed by the start date's refusal.
    EXPECT_EQ(w.edDateF->text(), d3.toString(QStringLiteral("dd/MM/yyyy")));
}

// The period's dates are the program's date field: digits alone typed into
// them show as the date at once, and the recap lists that period.
TEST_F(Recap, ThePeriodsDatesAreTheProgramsDateField) {
    TfrmRecap_Caisse w;
    w.show();
    criteria(w, d1, QStringLiteral("00:00"), d1, QStringLiteral("23:59"));
    // The cast gives null for a plain line edit, so replacing either field by one fails here by
    // name.
    for (const char* name : {"edDateD", "edDateF"})
        EXPECT_NE(qobject_cast<DateField*>(w.findChild<QLineEdit*>(QLatin1String(name))), nullptr) << name;
    typeInto(&w, QStringLiteral("edDateD"), QStringLiteral("02032026"));
    typeInto(&w, QStringLiteral("edDateF"), QStringLiteral("03032026"));
    EXPECT_EQ(w.edDateD->text(), QStringLiteral("02/03/2026"));
    EXPECT_EQ(w.edDateF->text(), QStringLiteral("03/03/2026"));
    MsgBoxScript box;
    // Goes through the button, where the other tests call Display() directly.
    clickButton(&w, QStringLiteral("btnOk"));
    EXPECT_EQ(box.texts(), QStringList());
    EXPECT_EQ(ids(w), QStringList({"3", "4"}));
}

TEST_F(Recap, WithoutTheWriteRightPeriodsStopAtSevenDaysAndNoOperatorIsChosen) {
    readOnly(QStringLiteral("mnRecapCaisse"));
    TfrmRecap_Caisse w;
    EXPECT_FALSE(w.CanWrite());
    EXPECT_FALSE(w.cmbVendor->isEnabled());
    MsgBoxScript box;
    // From the 1st to the 9th is a difference of eight days and is refused; to the 8th it is seven
    // and passes. The limit is on the difference, so eight calendar days can be shown.
    criteria(w, d1, QStringLiteral("00:00"), QDate(2026, 3, 9), QStringLiteral("23:59"));
    EXPECT_FALSE(w.Display());
    EXPECT_EQ(box.texts(), QStringList{QStringLiteral("Période trop longue !")});
    criteria(w, d1, QStringLiteral("00:00"), QDate(2026, 3, 8), QStringLiteral("23:59"));
    EXPECT_TRUE(w.Display());
    EXPECT_EQ(ids(w), (QStringList{"1", "2", "3", "4", "5"}));
}

TEST_F(Recap, WithTheWriteRightAYearShowsAndChoosingAnOperatorShowsHisTicketsAtOnce) {
    TfrmRecap_Caisse w;
    ASSERT_TRUE(w.CanWrite());
    // The same right that unlocks the operator choice also lifts the seven-day limit.
    criteria(w, QDate(2026, 1, 1), QStringLiteral("00:00"), QDate(2026, 12, 31), QStringLiteral("23:59"));
    MsgBoxScript box;
    ASSERT_TRUE(w.Display());
    EXPECT_EQ(ids(w).size(), 5);
    const int benali = w.cmbVendor->findText(QStringLiteral("BENALI, SARA"));
    // findText() gives -1 for an absent name, and entry 0 is not an operator either, so a valid
    // position is above 0.
    ASSERT_GT(benali, 0);
    w.cmbVendor->setCurrentIndex(benali);
    // Setting the index from code does not emit activated(), which Qt keeps for a user's choice,
    // so the test emits it. Display() is not called again: the choice alone must refresh the list.
    Q_EMIT w.cmbVendor->activated(benali);
    EXPECT_EQ(ids(w), (QStringList{"2", "4"}));
    // Tickets 2 and 4 of this operator: 100 + 20.
    EXPECT_EQ(w.lTotal->text(), QStringLiteral("120.00"));
    EXPECT_TRUE(box.calls.empty());
}

TEST_F(Recap, TheTillReportsArePresentAndDisabled) {
    TfrmRecap_Caisse w;
    for (QAction* a : {w.mnRecapDetail, w.mnRecapGlobal, w.mnHisto}) EXPECT_FALSE(a->isEnabled());
    // The profit is offered: without its window registered it says so.
    EXPECT_TRUE(w.mnBenef->isEnabled());
    MsgBoxScript box;
    EXPECT_FALSE(w.PrintProfit());
    // Stops the test here when there is no message, since first() below needs a list that is not
    // empty.
    ASSERT_EQ(box.texts().size(), 1);
    EXPECT_TRUE(box.texts().first().startsWith(QStringLiteral("Cette commande n'est pas installée")));
}

TEST_F(Recap, ADoubleClickedTicketOpensInTheEditor) {
    TfrmRecap_Caisse w;
    criteria(w, d1, QStringLiteral("00:00"), d4, QStringLiteral("23:59"));
    ASSERT_TRUE(w.Display());
    // Rows count from 0, so this is the third ticket.
    w.List->setCurrentRow(2);
    // No ticket has this id, so the value stays -1 if the editor is never called.
    qint64 opened = -1;
    SetTicketEditor([&](QWidget*, qint64 id) {
        opened = id;
        return false;
    });
    // Called directly, in place of the double click.
    w.OpenTicket();
    EXPECT_EQ(opened, 3);
}

} // namespace
