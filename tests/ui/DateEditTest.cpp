// Date fields: a date typed whole, with or without its separators, over the
// date the field shows, lands as typed.
#include <gtest/gtest.h>
#include <QApplication>
#include <QDateEdit>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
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
