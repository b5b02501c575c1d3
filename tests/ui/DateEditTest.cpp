// Date fields: a date typed whole, with or without its separators, over the
// date the field shows, lands as typed.
#include <gtest/gtest.h>
#include <QApplication>
#include <QDateEdit>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include "support/TestEnv.h"
#include "ui/UEditHelpers.h"

namespace {
// A field before the date field, which shows 14/12/2026; the focus on the
// field before.
struct Form {
    QWidget w;
    QLineEdit* before = new QLineEdit(&w);
    QDateEdit* ed = DateEdit(&w, "edDate", QDate(2026, 12, 14));
    Form() {
        auto* lay = new QVBoxLayout(&w);
        lay->addWidget(before);
        lay->addWidget(ed);
        w.show();
        QApplication::setActiveWindow(&w);
        before->setFocus();
    }
};
} // namespace

TEST(DateEdit, ADateTypedWholeLandsAsTyped) {
    struct Case {
        const char* typed;
        QDate expected;
    };
    const Case cases[] = {
        {"30/11/2026", QDate(2026, 11, 30)}, // the day complete: the edit moves to the month by itself
        {"01/11/2026", QDate(2026, 11, 1)},  {"15/03/2025", QDate(2025, 3, 15)},
        {"1/2/2026", QDate(2026, 2, 1)}, // parts of one digit: the separator moves on
        {"3011", QDate(2026, 11, 30)}, // no separators
        {"31/01/2027", QDate(2027, 1, 31)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        Form f;
        QLineEdit* before = f.before;
        QDateEdit* ed = f.ed;
        // Reached with Tab, as the keyboard does: the day part is selected.
        QTest::keyClick(before, Qt::Key_Tab);
        ASSERT_TRUE(ed->hasFocus());
        QTest::keyClicks(ed, QString::fromLatin1(c.typed));
        EXPECT_EQ(ed->date(), c.expected) << ed->text().toStdString();
        EXPECT_EQ(ed->objectName(), QStringLiteral("edDate"));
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
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        Form f;
        QDateEdit* ed = f.ed;
        auto* line = ed->findChild<QLineEdit*>();
        ASSERT_NE(line, nullptr);
        const QPoint at(line->contentsRect().left() + line->textMargins().left() + 2 +
                            line->fontMetrics().horizontalAdvance(line->text().left(c.position)) +
                            line->fontMetrics().horizontalAdvance(QLatin1Char('0')) / 2,
                        line->height() / 2);
        QTest::mouseClick(line, Qt::LeftButton, {}, at);
        QApplication::processEvents();
        ASSERT_TRUE(ed->hasFocus());
        QTest::keyClicks(ed, QString::fromLatin1(c.typed));
        EXPECT_EQ(ed->date(), c.expected) << ed->text().toStdString();
    }
}

// Tab leaves the date for the next field, Shift+Tab for the one before: the
// parts of the date are typed, not walked with Tab (a name typed after one Tab
// went into the month).
TEST(DateEdit, TabLeavesTheDateForTheNextField) {
    Form f;
    auto* after = new QLineEdit(&f.w);
    f.w.layout()->addWidget(after);
    after->show();
    QTest::keyClick(f.before, Qt::Key_Tab);
    ASSERT_TRUE(f.ed->hasFocus());
    QTest::keyClicks(f.ed, QStringLiteral("16122026"));
    QTest::keyClick(f.ed, Qt::Key_Tab);
    EXPECT_TRUE(after->hasFocus());
    QTest::keyClicks(after, QStringLiteral("MANAGER"));
    EXPECT_EQ(after->text(), QStringLiteral("MANAGER"));
    EXPECT_EQ(f.ed->date(), QDate(2026, 12, 16));
    QTest::keyClick(after, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_TRUE(f.ed->hasFocus());
    QTest::keyClick(f.ed, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_TRUE(f.before->hasFocus());
}

// A date field of text takes the digits alone as the date fields do.
TEST(DateEdit, ADateOfTextTakesItsDigitsAlone) {
    struct Case {
        const char* typed;
        const char* shown;
    };
    const Case cases[] = {
        {"16122026", "16/12/2026"},
        {"16/12/2026", "16/12/2026"}, // typed with its separators, kept
        {"31022026", "31022026"}, // no such day: left for the field's refusal
        {"1612202", "1612202"}, // not yet whole
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        QLineEdit ed;
        DigitsBecomeDate(&ed);
        QTest::keyClicks(&ed, QString::fromLatin1(c.typed));
        EXPECT_EQ(ed.text(), QString::fromLatin1(c.shown));
    }
}

// A day that does not exist is refused with the field's message when the user
// leaves the field or presses Enter, and stays in the field as typed, the
// focus with it: it was made the month's last day, or 09/09/9999 from eight
// nines. A day that exists lands as typed, without a word.
TEST(DateEdit, AnImpossibleDateIsRefusedAndKeptNeverCorrected) {
    const struct {
        const char* typed;
        const char* shown; // what the field keeps
        QDate date; // invalid: refused
    } cases[] = {
        {"31/02/2026", "31/02/2026", QDate()},
        {"29/02/2027", "29/02/2027", QDate()},
        {"99999999", "99/99/9999", QDate()},
        {"31022026", "31/02/2026", QDate()},
        {"31/04/2026", "31/04/2026", QDate()},
        {"29/02/2028", "29/02/2028", QDate(2028, 2, 29)},
        {"01122026", "01/12/2026", QDate(2026, 12, 1)},
    };
    for (const auto& c : cases) {
        for (const bool enter : {false, true}) {
            SCOPED_TRACE(std::string(c.typed) + (enter ? " + Enter" : " + Tab"));
            Form f;
            MsgBoxScript box;
            QTest::keyClick(f.before, Qt::Key_Tab);
            ASSERT_TRUE(f.ed->hasFocus());
            QTest::keyClicks(f.ed, QString::fromLatin1(c.typed));
            QTest::keyClick(f.ed, enter ? Qt::Key_Return : Qt::Key_Tab);
            EXPECT_EQ(f.ed->findChild<QLineEdit*>()->text(), QString::fromLatin1(c.shown));
            if (c.date.isValid()) {
                EXPECT_EQ(f.ed->date(), c.date);
                EXPECT_TRUE(box.texts().isEmpty()) << box.texts().join(QLatin1Char('|')).toStdString();
                EXPECT_TRUE(DateEditRefusal(f.ed).isEmpty());
            } else {
                EXPECT_EQ(box.texts(), QStringList{ImpossibleDateMessage(QString::fromLatin1(c.shown))});
                EXPECT_TRUE(f.ed->hasFocus());
                EXPECT_EQ(DateEditRefusal(f.ed), ImpossibleDateMessage(QString::fromLatin1(c.shown)));
            }
        }
    }
}
