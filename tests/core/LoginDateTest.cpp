// The login's date typed with the keyboard only, as a user does: the field
// reached by Shift+Tab from the password, the whole field selected, then
// Alt+O. A day that does not exist opens no session; a day typed is the
// session's day, never another.
#include <gtest/gtest.h>
#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include "LoginTestUtil.h"
#include "core/UPassWord.h"
#include "core/USession.h"
#include "support/UserRows.h"
#include "ui/Modal.h"
#include "ui/UEditHelpers.h"

using namespace logintest;

namespace {

class LoginDate : public SessionTest {
protected:
    void SetUp() override {
        SessionTest::SetUp();
        exec(QStringLiteral("DELETE FROM T_USERS"));
        exec(QStringLiteral("DELETE FROM T_LOGGING"));
        InsertUser(conn(), {.id = 21, .code = QStringLiteral("LINA"), .password = QString(), .type = 0});
        ASSERT_TRUE(EnsureUserPasswordColumn(conn()));
        StoreUserPassword(conn(), 21, QStringLiteral("PW"));
        conn().Commit();
    }
    static int year() { return WC().ExerciseYear > 0 ? WC().ExerciseYear : QDate::currentDate().year(); }

    struct Outcome {
        int result = 0;
        QStringList said;
        QString shown; // the date field's text when the login stayed open
    };
    // The login with its password typed, the user's code after a Shift+Tab,
    // the date field reached with one more (and its whole text selected with
    // Ctrl+A when `selectAll`),
    // `typed` typed there and Alt+O pressed. A login still open then is
    // cancelled.
    Outcome login(const QString& typed, bool selectAll) {
        Outcome out;
        MsgBoxScript box;
        TfrmPassWord dlg;
        ModalScript modal({[&](QDialog* d) {
            QApplication::setActiveWindow(d);
            EXPECT_TRUE(QTest::qWaitForWindowActive(d));
            auto focused = [] { return QApplication::focusWidget(); };
            EXPECT_EQ(focused(), dlg.edPassWord);
            QTest::keyClicks(focused(), QStringLiteral("pw"));
            QTest::keyClick(focused(), Qt::Key_Backtab, Qt::ShiftModifier);
            EXPECT_EQ(focused(), dlg.edUser);
            QTest::keyClicks(focused(), QStringLiteral("lina"));
            QTest::keyClick(focused(), Qt::Key_Backtab, Qt::ShiftModifier);
            QWidget* date = d->findChild<QWidget*>(QStringLiteral("dtpDate"));
            EXPECT_TRUE(date && (focused() == date || date->isAncestorOf(focused())));
            if (selectAll) QTest::keyClick(focused(), Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(focused(), typed);
            QTest::keyClick(focused(), Qt::Key_O, Qt::AltModifier);
            // The button's letter clicks it a moment later.
            for (int i = 0; i < 50 && d->result() == 0 && box.calls.empty(); ++i) QTest::qWait(20);
            if (d->result() == 0) {
                auto* line = qobject_cast<QLineEdit*>(date);
                if (!line && date) line = date->findChild<QLineEdit*>();
                out.shown = line ? line->text() : QString();
            }
            return d->result() == 0 ? int(mrCancel) : -1;
        }});
        out.result = ShowModal(&dlg);
        out.said = box.texts();
        return out;
    }
};

} // namespace

// "31/02" was made 28/02 and the session opened on it; every document of the
// session then took that day.
TEST_F(LoginDate, ADayThatDoesNotExistOpensNoSessionAndStaysAsTyped) {
    const QString typed = QStringLiteral("31/02/%1").arg(year());
    for (const bool selectAll : {true, false}) {
        SCOPED_TRACE(selectAll ? "whole field selected" : "reached by Shift+Tab");
        WC().WorkstationDayOffset = 0;
        const Outcome o = login(typed, selectAll);
        EXPECT_NE(o.result, mrOk);
        EXPECT_EQ(o.said, QStringList{ImpossibleDateMessage(typed)});
        EXPECT_EQ(o.shown, typed);
        EXPECT_NE(SessionToday(), QDate(year(), 2, 28));
        EXPECT_EQ(WC().WorkstationDayOffset, 0);
    }
}

// With the whole field selected the day keys were dropped (17/03 for
// 05/03); reached by Shift+Tab the year took them (17/03/0000).
TEST_F(LoginDate, TheDayTypedIsTheSessionsDay) {
    const QDate day(year(), 3, 5);
    const struct {
        const char* typed;
        bool selectAll;
    } cases[] = {
        {"05/03/", true}, {"05/03/", false}, {"0503", true}, {"0503", false}, {"5/3/", false},
    };
    for (const auto& c : cases) {
        const QString typed = QString::fromLatin1(c.typed) + QString::number(year());
        SCOPED_TRACE(typed.toStdString() + (c.selectAll ? " (whole field selected)" : " (Shift+Tab)"));
        WC().WorkstationDayOffset = 0;
        const Outcome o = login(typed, c.selectAll);
        EXPECT_EQ(o.result, mrOk) << o.said.join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(o.said.isEmpty()) << o.said.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(SessionToday(), day);
        WC().WorkstationDayOffset = 0;
        WC().SessionDayOffset = 0;
        dm->LogOff(21);
    }
}
