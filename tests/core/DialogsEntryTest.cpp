// The small modal dialogs driven as a user does: calendar, time entry, number
// search, list filter.
#include <QAbstractItemView>
#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include "ui/DateField.h"
#include <QLabel>
#include <QTableView>
#include <gtest/gtest.h>
#include "core/UCalendar.h"
#include "core/UGetTime.h"
#include "core/WorkingContext.h"
#include "support/TestEnv.h"
#include "support/SavedWorkingContext.h"

// The month buttons keep the day number where the month has it and cut it down where it does not:
// 31 March 2026 goes back to 28 February, and two steps forward then give 28 April, since the 31
// is not remembered.
TEST(Calendar, SaturdayFirstMonthButtonsAndDoubleClick) {
    TfrmCalendar dlg;
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Calendrier"));
    EXPECT_EQ(dlg.myCalend->firstDayOfWeek(), Qt::Saturday);
    EXPECT_EQ(dlg.myCalend->selectedDate(), QDate::currentDate());

    // Filled in by the script while the dialog runs, and compared after ShowModal has returned.
    QDate picked;
    ModalScript modal({[&](QDialog* d) {
        auto* c = static_cast<TfrmCalendar*>(d);
        c->myCalend->setSelectedDate(QDate(2026, 3, 31));
        clickButton(d, QStringLiteral("btnPrevMonth"));
        EXPECT_EQ(c->myCalend->selectedDate(), QDate(2026, 2, 28));
        clickButton(d, QStringLiteral("btnNextMonth"));
        clickButton(d, QStringLiteral("btnNextMonth"));
        EXPECT_EQ(c->myCalend->selectedDate(), QDate(2026, 4, 28));
        // A double click on the selected day answers OK.
        auto* view = c->myCalend->findChild<QTableView*>();
        EXPECT_NE(view, nullptr);
        // EXPECT_NE records a failure without leaving the lambda, and ASSERT_NE cannot be used in
        // one that returns a value, so a null pointer is stopped by hand.
        if (!view) return -1;
        // visualRect answers in viewport coordinates, which is why both clicks go to the viewport
        // and not to the view.
        const QRect cell = view->visualRect(view->currentIndex());
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, cell.center());
        picked = c->myCalend->selectedDate();
        return -1;
    }});
    EXPECT_EQ(ShowModal(&dlg), 1);
    EXPECT_EQ(picked, QDate(2026, 4, 28));

    TfrmCalendar dlg2;
    // The same script takes a further step for the second dialog; Escape makes it answer 2 where
    // the double click gave 1.
    modal.push([](QDialog* d) {
        QTest::keyClick(d, Qt::Key_Escape);
        return -1;
    });
    EXPECT_EQ(ShowModal(&dlg2), 2);
}

namespace {
struct TimeCase {
    const char* name;
    QTime start;
    // Sent in order; the last key closes the dialog, Return or Enter with answer 1 and Escape with
    // 2.
    std::vector<Qt::Key> keys;
    const char* text;
    int result;
};
} // namespace

// Hour and minute turn independently, with no carry: Up on 23:59 gives 00:59 on the hour and 23:00
// on the minute, and the date stays 4 May. Left and Right both switch between the two parts.
TEST(GetTime, KeysWrapAroundAndTheValueIsSetWhateverTheAnswer) {
    const TimeCase cases[] = {
        {"up on hour wraps", QTime(23, 59, 41, 250), {Qt::Key_Up, Qt::Key_Return}, "00:59", 1},
        {"up on minute wraps", QTime(23, 59, 41, 250), {Qt::Key_Right, Qt::Key_Up, Qt::Key_Return}, "23:00", 1},
        {"down on hour wraps", QTime(0, 0), {Qt::Key_Down, Qt::Key_Enter}, "23:00", 1},
        {"down on minute wraps", QTime(0, 0), {Qt::Key_Left, Qt::Key_Down, Qt::Key_Return}, "00:59", 1},
        {"left and right toggle", QTime(8, 0), {Qt::Key_Right, Qt::Key_Right, Qt::Key_Up, Qt::Key_Return}, "09:00", 1},
        {"escape keeps the typed time", QTime(8, 0), {Qt::Key_Up, Qt::Key_Up, Qt::Key_Escape}, "10:00", 2},
    };
    for (const TimeCase& c : cases) {
        SCOPED_TRACE(c.name);
        TfrmGetTime dlg;
        EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Heure"));
        dlg.TimeValue = QDateTime(QDate(2026, 5, 4), c.start);
        ModalScript modal({[&](QDialog* d) {
            // The keys act on the selected part, so the cases count on a new dialog starting with
            // the hour.
            EXPECT_TRUE(static_cast<TfrmGetTime*>(d)->hourSelected());
            for (Qt::Key k : c.keys) QTest::keyClick(d, k);
            return -1;
        }});
        EXPECT_EQ(ShowModal(&dlg), c.result);
        EXPECT_EQ(dlg.TimeText, QString::fromLatin1(c.text));
        const QTime want = QTime::fromString(QString::fromLatin1(c.text), QStringLiteral("HH:mm"));
        EXPECT_EQ(dlg.TimeValue.date(), QDate(2026, 5, 4));
        // Seconds and milliseconds come through from the start value: 23:59:41.250 with Up on the
        // hour ends as 00:59:41.250.
        EXPECT_EQ(dlg.TimeValue.time(), QTime(want.hour(), want.minute(), c.start.second(), c.start.msec()));
    }
}

TEST(GetTime, ButtonsAndClicksSelectTheirPart) {
    TfrmGetTime dlg;
    dlg.TimeValue = QDateTime(QDate(2026, 1, 1), QTime(12, 30));
    ModalScript modal({[](QDialog* d) {
        auto* t = static_cast<TfrmGetTime*>(d);
        EXPECT_EQ(t->btnHourUp->toolTip(), QStringLiteral("Augmenter l'heure"));
        EXPECT_EQ(t->btnMinDown->toolTip(), QStringLiteral("Diminuer les minutes"));
        clickButton(d, QStringLiteral("btnMinUp")); // 12:31, minute selected
        EXPECT_FALSE(t->hourSelected());
        QTest::keyClick(d, Qt::Key_Up); // 12:32
        clickButton(d, QStringLiteral("btnHourDown")); // 11:32, hour selected
        EXPECT_TRUE(t->hourSelected());
        // A click changes the label it hits, even with the other part selected: the right button
        // takes one off, the left adds one.
        QTest::mouseClick(t->lMinute, Qt::RightButton); // 11:31
        QTest::mouseClick(t->lMinute, Qt::RightButton); // 11:30
        QTest::mouseClick(t->lHour, Qt::LeftButton); // 12:30
        QTest::mouseClick(t->lHour, Qt::LeftButton); // 13:30
        EXPECT_EQ(t->lHour->text(), QStringLiteral("13"));
        clickButton(d, QStringLiteral("btnHourUp")); // 14:30
        QTest::keyClick(d, Qt::Key_Return);
        return -1;
    }});
    EXPECT_EQ(ShowModal(&dlg), 1);
    EXPECT_EQ(dlg.TimeText, QStringLiteral("14:30"));
}
