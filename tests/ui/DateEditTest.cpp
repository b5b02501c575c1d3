// Date fields, both kinds: the program's date field (DateEdit) and a line
// edit of dates (DigitsBecomeDate). What is typed lands as typed, however
// the field was reached; a day that does not exist is refused with its
// message and kept, never made another day; digits alone are the date.
#include <gtest/gtest.h>
#include <QApplication>
#include <QCalendarWidget>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include "support/TestEnv.h"
#include "ui/DateField.h"

namespace {

enum class DateKind { Field, Text };
const char* dateKindName(DateKind k) { return k == DateKind::Field ? "date field" : "line edit of dates"; }

// A field before the date field and one after it; the date field shows
// `shown`; the focus on the field before.
struct DateForm {
    QWidget w;
    QLineEdit* before = new QLineEdit(&w);
    QLineEdit* ed = nullptr;
    QLineEdit* after = nullptr; // made after the date field: the next one by Tab
    DateForm(DateKind kind, const QString& shown = QStringLiteral("14/12/2026")) {
        if (kind == DateKind::Field) {
            ed = DateEdit(&w, "edDate", QDate());
        } else {
            ed = new QLineEdit(&w);
            ed->setObjectName(QStringLiteral("edDate"));
            DigitsBecomeDate(ed);
        }
        ed->setText(shown);
        after = new QLineEdit(&w);
        auto* lay = new QVBoxLayout(&w);
        lay->addWidget(before);
        lay->addWidget(ed);
        lay->addWidget(after);
        w.show();
        QApplication::setActiveWindow(&w);
        before->setFocus();
    }
    QDate date() const { return ReadTypedDate(ed->text()); }
};

// How the keyboard reaches the field.
enum class DateReach { Tab, ShiftTab, SelectAll };
const char* dateReachName(DateReach r) {
    return r == DateReach::Tab ? "Tab" : r == DateReach::ShiftTab ? "Shift+Tab" : "whole text selected";
}
void reachDate(DateForm& f, DateReach r) {
    if (r == DateReach::ShiftTab) {
        f.after->setFocus();
        QTest::keyClick(f.after, Qt::Key_Backtab, Qt::ShiftModifier);
    } else {
        QTest::keyClick(f.before, Qt::Key_Tab);
    }
    ASSERT_TRUE(f.ed->hasFocus());
    if (r == DateReach::SelectAll) {
        f.ed->setCursorPosition(4);
        QTest::keyClick(f.ed, Qt::Key_A, Qt::ControlModifier);
    }
}

} // namespace

TEST(DateEdit, ADateTypedLandsAsTypedHoweverTheFieldWasReached) {
    const struct {
        const char* shown; // before typing
        const char* typed;
        QDate expected;
    } cases[] = {
        {"14/12/2026", "30/11/2026", QDate(2026, 11, 30)}, // the day whole: the month comes by itself
        {"14/12/2026", "05/03/2026", QDate(2026, 3, 5)},
        {"14/12/2026", "01/11/2026", QDate(2026, 11, 1)},
        {"14/12/2026", "1/2/2026", QDate(2026, 2, 1)}, // parts of one digit: the separator moves on
        {"14/12/2026", "31122026", QDate(2026, 12, 31)}, // digits alone
        {"14/12/2026", "3011", QDate(2026, 11, 30)}, // day and month: the year kept
        {"14/12/2026", "31-01-2027", QDate(2027, 1, 31)},
        {"14/02/2026", "3103", QDate(2026, 3, 31)}, // the 31st typed while February shows
        {"14/02/2026", "29/02/2028", QDate(2028, 2, 29)}, // the year makes the day exist
        {"", "05032026", QDate(2026, 3, 5)}, // an empty field: the separators come by themselves
        {"", "5/3/2026", QDate(2026, 3, 5)},
    };
    for (const DateKind kind : {DateKind::Field, DateKind::Text})
        for (const DateReach r : {DateReach::Tab, DateReach::ShiftTab, DateReach::SelectAll})
            for (const auto& c : cases) {
                SCOPED_TRACE(std::string(dateKindName(kind)) + ", " + dateReachName(r) + ", over \"" + c.shown +
                             "\": " + c.typed);
                DateForm f(kind, QString::fromLatin1(c.shown));
                reachDate(f, r);
                QTest::keyClicks(f.ed, QString::fromLatin1(c.typed));
                EXPECT_EQ(f.ed->text(), c.expected.toString(QStringLiteral("dd/MM/yyyy")));
                EXPECT_EQ(f.date(), c.expected);
                // Leaving it is no refusal.
                MsgBoxScript box;
                QTest::keyClick(f.ed, Qt::Key_Tab);
                EXPECT_TRUE(box.texts().isEmpty()) << box.texts().join(QLatin1Char('|')).toStdString();
                EXPECT_TRUE(f.after->hasFocus());
                EXPECT_EQ(CheckedDate(f.ed), std::optional<QDate>(c.expected));
                if (kind == DateKind::Field) {
                    EXPECT_EQ(static_cast<DateField*>(f.ed)->date(), c.expected);
                }
            }
}

// Clicked into a part rather than reached with Tab: typing replaces the part
// clicked, as after Tab.
TEST(DateEdit, ADateTypedAfterAClickLandsAsTyped) {
    struct Case {
        int position; // of the click, in the text "14/12/2026"
        const char* typed;
        QDate expected;
    } cases[] = {
        {1, "30/06/2026", QDate(2026, 6, 30)},
        {0, "01/06/2026", QDate(2026, 6, 1)},
        {4, "06/2025", QDate(2025, 6, 14)},
        {8, "2025", QDate(2025, 12, 14)},
    };
    for (const DateKind kind : {DateKind::Field, DateKind::Text})
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(dateKindName(kind)) + ": " + c.typed);
            DateForm f(kind);
            QLineEdit* line = f.ed;
            const QPoint at(line->contentsRect().left() + line->textMargins().left() + 2 +
                                line->fontMetrics().horizontalAdvance(line->text().left(c.position)) +
                                line->fontMetrics().horizontalAdvance(QLatin1Char('0')) / 2,
                            line->height() / 2);
            QTest::mouseClick(line, Qt::LeftButton, {}, at);
            QApplication::processEvents();
            ASSERT_TRUE(f.ed->hasFocus());
            QTest::keyClicks(f.ed, QString::fromLatin1(c.typed));
            EXPECT_EQ(f.date(), c.expected) << f.ed->text().toStdString();
        }
}

// Tab leaves the date for the next field, Shift+Tab for the one before: the
// parts of the date are typed, not walked with Tab (a name typed after one Tab
// went into the month).
TEST(DateEdit, TabLeavesTheDateForTheNextField) {
    DateForm f(DateKind::Field);
    QTest::keyClick(f.before, Qt::Key_Tab);
    ASSERT_TRUE(f.ed->hasFocus());
    QTest::keyClicks(f.ed, QStringLiteral("16122026"));
    QTest::keyClick(f.ed, Qt::Key_Tab);
    EXPECT_TRUE(f.after->hasFocus());
    QTest::keyClicks(f.after, QStringLiteral("MANAGER"));
    EXPECT_EQ(f.after->text(), QStringLiteral("MANAGER"));
    EXPECT_EQ(f.date(), QDate(2026, 12, 16));
    QTest::keyClick(f.after, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_TRUE(f.ed->hasFocus());
    QTest::keyClick(f.ed, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_TRUE(f.before->hasFocus());
}

// A day that does not exist (or a text that is no whole date) is refused with
// its message, and stays in the field as typed: it was made the month's last
// day, or 09/09/9999 from eight nines. The date field refuses it when it is
// left by Tab, Shift+Tab or Enter, the focus kept; both kinds refuse it when
// the window reads the field (CheckedDate).
TEST(DateEdit, ADateThatDoesNotExistIsRefusedAndKeptNeverCorrected) {
    const struct {
        const char* typed;
        const char* shown; // what the field keeps
        bool impossible; // else not a whole date
    } cases[] = {
        {"31/02/2026", "31/02/2026", true}, {"29/02/2027", "29/02/2027", true},  {"99999999", "99/99/9999", true},
        {"31022026", "31/02/2026", true},   {"31/04/2026", "31/04/2026", true},  {"00/12/2026", "00/12/2026", true},
        {"05/03/20", "05/03/20", false},    {"17/03/0000", "17/03/0000", false},
    };
    for (const DateKind kind : {DateKind::Field, DateKind::Text})
        for (const auto& c : cases)
            for (const Qt::Key leave : {Qt::Key_Tab, Qt::Key_Backtab, Qt::Key_Return}) {
                SCOPED_TRACE(std::string(dateKindName(kind)) + ", " + c.typed + " then key " + std::to_string(leave));
                DateForm f(kind);
                MsgBoxScript box;
                QTest::keyClick(f.before, Qt::Key_Tab);
                ASSERT_TRUE(f.ed->hasFocus());
                QTest::keyClicks(f.ed, QString::fromLatin1(c.typed));
                const QString shown = QString::fromLatin1(c.shown);
                const QString message = c.impossible ? ImpossibleDateMessage(shown) : IncorrectDateMessage(shown);
                QTest::keyClick(f.ed, leave, leave == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
                EXPECT_EQ(f.ed->text(), shown);
                if (kind == DateKind::Field) {
                    EXPECT_EQ(box.texts(), QStringList{message});
                    EXPECT_TRUE(f.ed->hasFocus());
                    EXPECT_EQ(DateEditRefusal(static_cast<DateField*>(f.ed)), message);
                    EXPECT_FALSE(static_cast<DateField*>(f.ed)->date().isValid());
                }
                box.calls.clear();
                f.after->setFocus();
                EXPECT_FALSE(CheckedDate(f.ed).has_value());
                EXPECT_EQ(box.texts(), QStringList{message});
                EXPECT_TRUE(f.ed->hasFocus());
                EXPECT_EQ(f.ed->text(), shown);
            }
}

// A date field left empty is the window's to refuse.
TEST(DateEdit, AnEmptyDateIsRefusedWhereTheWindowReadsIt) {
    DateForm f(DateKind::Field, QString());
    MsgBoxScript box;
    QTest::keyClick(f.before, Qt::Key_Tab);
    QTest::keyClick(f.ed, Qt::Key_Tab);
    EXPECT_TRUE(f.after->hasFocus());
    EXPECT_TRUE(box.texts().isEmpty());
    EXPECT_FALSE(CheckedDate(f.ed).has_value());
    EXPECT_EQ(box.texts(), QStringList{MissingDateMessage()});
}

// The calendar (Alt+Down) puts the day picked in the field.
TEST(DateEdit, TheCalendarPutsTheDayPickedInTheField) {
    DateForm f(DateKind::Field);
    auto* ed = static_cast<DateField*>(f.ed);
    QDate told;
    QObject::connect(ed, &DateField::dateChanged, [&told](const QDate& d) { told = d; });
    ed->setFocus();
    QTest::keyClick(ed, Qt::Key_Down, Qt::AltModifier);
    ASSERT_NE(ed->calendar(), nullptr);
    EXPECT_TRUE(ed->calendar()->isVisible());
    EXPECT_EQ(ed->calendar()->selectedDate(), QDate(2026, 12, 14));
    Q_EMIT ed->calendar()->clicked(QDate(2026, 12, 3));
    EXPECT_FALSE(ed->calendar()->isVisible());
    EXPECT_EQ(ed->text(), QStringLiteral("03/12/2026"));
    EXPECT_EQ(told, QDate(2026, 12, 3));
}

// A date picked: the calendar opens on the field's date, in French whatever
// the machine's language, and the day chosen lands in the field.
TEST(DateEdit, ADatePickedInTheCalendarLandsInTheField) {
    DateField ed;
    ed.setDate(QDate(2026, 12, 17));
    ed.show();
    ed.showCalendar();
    auto* calendar = ed.findChild<QCalendarWidget*>(QStringLiteral("myCalend"));
    ASSERT_TRUE(calendar);
    EXPECT_EQ(calendar->locale().language(), QLocale::French);
    EXPECT_EQ(calendar->selectedDate(), QDate(2026, 12, 17));
    Q_EMIT calendar->activated(QDate(2026, 12, 26));
    EXPECT_EQ(ed.text(), QStringLiteral("26/12/2026"));
    EXPECT_FALSE(calendar->isVisible());
}
