// The keyboard path on a small window whose fields were created out of screen
// order: Enter and Tab follow the screen, read-only fields are passed by, and
// Enter keeps its own meaning in a grid, a multi-line edit and on a button.
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QGridLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>
#include "ui/KeyboardPath.h"

namespace {

// Row 0: code, "..." ; row 1: name (created first), city ; row 2: a read-only
// balance, a combo ; row 3: notes (multi-line) ; row 4: a grid ; row 5: a button.
class PathWindow : public QDialog {
public:
    PathWindow() {
        auto* g = new QGridLayout(this);
        edName = edit("edName");
        edCity = edit("edCity");
        edCode = edit("edCode");
        btnPick = new QPushButton(QStringLiteral("..."), this);
        btnPick->setObjectName(QStringLiteral("btnPick"));
        btnPick->setAutoDefault(false);
        edBalance = edit("edBalance");
        edBalance->setReadOnly(true);
        cmbKind = new QComboBox(this);
        cmbKind->setObjectName(QStringLiteral("cmbKind"));
        cmbKind->addItems({QStringLiteral("A"), QStringLiteral("B")});
        memo = new QPlainTextEdit(this);
        grid = new QTableWidget(2, 2, this);
        btnGo = new QPushButton(QStringLiteral("Go"), this);
        btnGo->setAutoDefault(false);
        connect(btnGo, &QPushButton::clicked, this, [this] { ++goClicks; });
        connect(btnPick, &QPushButton::clicked, this, [this] { ++pickClicks; });
        g->addWidget(edCode, 0, 0);
        g->addWidget(btnPick, 0, 1);
        g->addWidget(edName, 1, 0);
        g->addWidget(edCity, 1, 1);
        g->addWidget(edBalance, 2, 0);
        g->addWidget(cmbKind, 2, 1);
        g->addWidget(memo, 3, 0, 1, 2);
        g->addWidget(grid, 4, 0, 1, 2);
        g->addWidget(btnGo, 5, 1);
        InstallKeyboardPath(this);
    }
    QLineEdit* edit(const char* name) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
        return e;
    }
    void showActive() {
        show();
        QApplication::setActiveWindow(this);
        ASSERT_TRUE(QTest::qWaitForWindowActive(this));
    }
    QLineEdit *edName, *edCity, *edCode, *edBalance;
    QPushButton *btnPick, *btnGo;
    QComboBox* cmbKind;
    QPlainTextEdit* memo;
    QTableWidget* grid;
    int goClicks = 0;
    int pickClicks = 0;
};

QString focusName() { return QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString(); }

TEST(KeyboardPath, TabAndEnterFollowTheScreenAndPassReadOnlyFields) {
    PathWindow w;
    w.showActive();
    const std::vector<QWidget*> chain = TabChain(&w);
    const std::vector<QWidget*> screen{w.edCode, w.btnPick, w.edName, w.edCity, w.cmbKind, w.memo, w.grid, w.btnGo};
    EXPECT_EQ(chain, screen);

    // Enter from field to field, typed text staying where it was typed; the
    // "..." button beside a field is on Tab's way, not on Enter's.
    w.edCode->setFocus();
    QTest::keyClicks(w.edCode, QStringLiteral("C1"));
    QTest::keyClick(w.edCode, Qt::Key_Return);
    EXPECT_EQ(focusName(), QStringLiteral("edName"));
    EXPECT_EQ(w.pickClicks, 0);
    w.edCode->setFocus();
    QTest::keyClick(w.edCode, Qt::Key_Tab);
    EXPECT_EQ(focusName(), QStringLiteral("btnPick"));
    w.edName->setFocus();
    QTest::keyClicks(w.edName, QStringLiteral("DUPONT"));
    QTest::keyClick(w.edName, Qt::Key_Return);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("ORAN"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(w.edCode->text(), QStringLiteral("C1"));
    EXPECT_EQ(w.edName->text(), QStringLiteral("DUPONT"));
    EXPECT_EQ(w.edCity->text(), QStringLiteral("ORAN"));
    EXPECT_EQ(QApplication::focusWidget(), w.cmbKind); // the read-only balance passed by
    QTest::keyClick(w.cmbKind, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), w.memo);

    // The balance comes back into the chain when it can be typed into, and
    // leaves it again.
    w.edBalance->setReadOnly(false);
    auto withBalance = TabChain(&w);
    EXPECT_NE(std::find(withBalance.begin(), withBalance.end(), w.edBalance), withBalance.end());
    w.edBalance->setReadOnly(true);
    EXPECT_EQ(TabChain(&w), screen);
}

TEST(KeyboardPath, EnterKeepsItsMeaningInMultiLineEditsGridsAndOnButtons) {
    PathWindow w;
    w.showActive();
    w.memo->setFocus();
    QTest::keyClicks(w.memo, QStringLiteral("a"));
    QTest::keyClick(w.memo, Qt::Key_Return);
    QTest::keyClicks(w.memo, QStringLiteral("b"));
    EXPECT_EQ(w.memo->toPlainText(), QStringLiteral("a\nb"));
    EXPECT_EQ(QApplication::focusWidget(), w.memo);

    w.grid->setFocus();
    w.grid->setCurrentCell(0, 0);
    QTest::keyClick(w.grid, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), w.grid);

    // A button with the focus is pressed by Enter, and the focus stays on it.
    w.btnPick->setFocus();
    QTest::keyClick(w.btnPick, Qt::Key_Return);
    EXPECT_EQ(w.pickClicks, 1);
    EXPECT_EQ(QApplication::focusWidget(), w.btnPick);
}

TEST(KeyboardPath, AFieldsOwnEnterHandlerDecidesWhereTheFocusGoes) {
    PathWindow w;
    // A refused code keeps the focus; a handler that sends the focus elsewhere
    // is not followed by a second move.
    QObject::connect(w.edCode, &QLineEdit::returnPressed, &w, [&w] {
        if (w.edCode->text() == QStringLiteral("BAD")) StayOnThisEnter();
    });
    QObject::connect(w.edName, &QLineEdit::returnPressed, &w, [&w] { w.cmbKind->setFocus(); });
    w.showActive();

    w.edCode->setFocus();
    QTest::keyClicks(w.edCode, QStringLiteral("BAD"));
    QTest::keyClick(w.edCode, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), w.edCode);
    w.edCode->setText(QStringLiteral("GOOD"));
    QTest::keyClick(w.edCode, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), w.edName);

    w.edName->setFocus();
    QTest::keyClick(w.edName, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), w.cmbKind);
}

} // namespace
