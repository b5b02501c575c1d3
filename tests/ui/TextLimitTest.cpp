// A full text field says so: typed or pasted, what goes beyond the field's
// room is answered beside it, never cut without a word.
#include <gtest/gtest.h>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include "ui/TextLimit.h"

TEST(TextLimit, AFullFieldSaysSoWhenMoreIsTypedOrPasted) {
    InstallTextLimitWord();
    QWidget w;
    auto* code = new QLineEdit(&w);
    code->setMaxLength(6);
    auto* free = new QLineEdit(&w); // Qt's default room: no word
    auto* lay = new QVBoxLayout(&w);
    lay->addWidget(code);
    lay->addWidget(free);
    w.show();
    QApplication::setActiveWindow(&w);
    code->setFocus();

    QTest::keyClicks(code, QStringLiteral("CLT001"));
    EXPECT_EQ(LastTextLimitField(), nullptr) << "a field filled to its room is not full beyond it";
    QTest::keyClicks(code, QStringLiteral("7"));
    EXPECT_EQ(code->text(), QStringLiteral("CLT001"));
    EXPECT_EQ(LastTextLimitWord(), QStringLiteral("Ce champ contient au plus 6 caractères."));
    EXPECT_EQ(LastTextLimitField(), code);

    // A paste that does not fit is told too; one that replaces a selection and
    // fits is not.
    QLineEdit other;
    other.setMaxLength(6);
    other.show();
    QApplication::setActiveWindow(&other);
    other.setFocus();
    QApplication::clipboard()->setText(QStringLiteral("ABCDEFGHIJ"));
    QTest::keyClick(&other, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(other.text(), QStringLiteral("ABCDEF"));
    EXPECT_EQ(LastTextLimitField(), &other);

    free->setFocus();
    QTest::keyClicks(free, QString(300, QLatin1Char('x')));
    EXPECT_EQ(LastTextLimitField(), &other);
}
