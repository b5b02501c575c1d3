// The floating running total of the document being entered.
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QTimer>
#include <QWindow>
#include <QtTest/QTest>
#include <gtest/gtest.h>
#include "core/WorkingContext.h"
#include "core/global.h"
#include "documents/UTotFact.h"
#include "platform/IniFile.h"
#include "support/TestEnv.h"

namespace {
// Clicks "F10 : Fermer" as the user does: through the window system, where a
// modal dialog blocks the windows that are not its own.
void clickF10Label(TfrmTotFact* w) {
    QWindow* win = w->windowHandle();
    ASSERT_NE(win, nullptr);
    const QPoint at = win->mapFromGlobal(w->lF10->mapToGlobal(w->lF10->rect().center()));
    QTest::mouseClick(win, Qt::LeftButton, Qt::NoModifier, at);
    QCoreApplication::processEvents();
}
} // namespace

TEST(RunningTotal, ShowsTogglesAndKeepsItsPosition) {
    WC().DossierSettingsDir = testHome() + QStringLiteral("D01/");
    QDir().mkpath(WC().DossierSettingsDir);
    WC().AmountDecimals = 2;
    WC().ShowRunningTotalOn = true;
    FreeRunningTotal();
    ASSERT_EQ(RunningTotalWindow(), nullptr);

    ShowRunningTotal(Money::fromString(QStringLiteral("1234.5")));
    TfrmTotFact* w = RunningTotalWindow();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Total"));
    EXPECT_EQ(w->lTot->text(), QStringLiteral("1 234.50"));
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(w->findChild<QLabel*>(QStringLiteral("lF10"))->text() == QStringLiteral("F10 : Fermer"));

    // The same window is reused.
    ShowRunningTotal(Money(250000));
    EXPECT_EQ(RunningTotalWindow(), w);
    EXPECT_EQ(w->lTot->text(), QStringLiteral("250 000.00"));

    // F10 hides it and turns the option off; again shows it with the kept amount.
    QTest::keyClick(w, Qt::Key_F10);
    EXPECT_FALSE(WC().ShowRunningTotalOn);
    EXPECT_FALSE(w->isVisible());
    ShowRunningTotal(Money(7));
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(w->lTot->text(), QStringLiteral("7.00"));
    QTest::keyClick(w, Qt::Key_F10);
    EXPECT_TRUE(WC().ShowRunningTotalOn);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->lTot->text(), QStringLiteral("7.00"));

    // Clicking "F10 : Fermer" turns it off.
    QTest::mouseClick(w->lF10, Qt::LeftButton);
    EXPECT_FALSE(WC().ShowRunningTotalOn);
    EXPECT_FALSE(w->isVisible());

    // The position is saved when it is freed and restored by the next one.
    WC().ShowRunningTotalOn = true;
    ShowRunningTotal(Money(1));
    w->move(123, 77);
    const QPoint saved = w->pos();
    // The file keeps the window's inside (without the frame), so that the
    // place does not creep by the frame's height at each saving.
    const QPoint inside = w->geometry().topLeft();
    FreeRunningTotal();
    EXPECT_EQ(RunningTotalWindow(), nullptr);
    IniFile ini(WC().DossierSettingsDir + QStringLiteral("NARDEX.INI"));
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("frmTotFact"), QStringLiteral("LEFT"), -1), inside.x());
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("frmTotFact"), QStringLiteral("TOP"), -1), inside.y());
    ShowRunningTotal(Money(2));
    EXPECT_EQ(RunningTotalWindow()->pos(), saved);
    // Hidden with F10 after a move, shown again where it was left.
    RunningTotalWindow()->move(140, 90);
    QTest::keyClick(RunningTotalWindow(), Qt::Key_F10);
    QTest::keyClick(RunningTotalWindow(), Qt::Key_F10);
    EXPECT_EQ(RunningTotalWindow()->pos(), QPoint(140, 90));
    FreeRunningTotal();
}

// Lines are entered in modal dialogs: the total shown from one still takes the
// click on "F10 : Fermer" and F10.
TEST(RunningTotal, AnswersWhileALineEntryDialogIsModal) {
    WC().DossierSettingsDir = testHome() + QStringLiteral("D01/");
    QDir().mkpath(WC().DossierSettingsDir);
    WC().ShowRunningTotalOn = true;
    FreeRunningTotal();

    QDialog dlg;
    bool ran = false;
    QTimer::singleShot(0, &dlg, [&] {
        ran = true;
        ASSERT_EQ(QApplication::activeModalWidget(), &dlg);
        ShowRunningTotal(Money(1500));
        TfrmTotFact* w = RunningTotalWindow();
        ASSERT_NE(w, nullptr);
        EXPECT_TRUE(w->isVisible());
        EXPECT_TRUE(w->isWindow());
        EXPECT_TRUE(w->windowFlags() & Qt::WindowStaysOnTopHint);
        EXPECT_EQ(w->windowType(), Qt::Tool);
        clickF10Label(w);
        EXPECT_FALSE(WC().ShowRunningTotalOn);
        EXPECT_FALSE(w->isVisible());

        WC().ShowRunningTotalOn = true;
        ShowRunningTotal(Money(1600));
        EXPECT_TRUE(w->isVisible());
        QTest::keyClick(w->windowHandle(), Qt::Key_F10);
        EXPECT_FALSE(WC().ShowRunningTotalOn);
        EXPECT_FALSE(w->isVisible());
        dlg.done(0);
    });
    dlg.exec();
    EXPECT_TRUE(ran);
    FreeRunningTotal();
    EXPECT_EQ(RunningTotalWindow(), nullptr);
}

// The dialog it floats over goes away: the total stays, whole, where it was.
TEST(RunningTotal, OutlivesTheDialogItFloatsOver) {
    WC().DossierSettingsDir = testHome() + QStringLiteral("D01/");
    QDir().mkpath(WC().DossierSettingsDir);
    WC().ShowRunningTotalOn = true;
    FreeRunningTotal();

    // The dialogs stand clear of the total (which would move beside them).
    auto* first = new QDialog;
    first->setModal(true);
    first->setGeometry(420, 320, 200, 150);
    first->show();
    ShowRunningTotal(Money(10));
    TfrmTotFact* w = RunningTotalWindow();
    ASSERT_NE(w, nullptr);
    w->move(150, 60);
    const QPoint where = w->pos();

    // A second line-entry dialog takes it over, then both go.
    auto* second = new QDialog;
    second->setModal(true);
    second->setGeometry(440, 340, 200, 150);
    second->show();
    ShowRunningTotal(Money(20));
    EXPECT_EQ(RunningTotalWindow(), w);
    EXPECT_EQ(w->pos(), where);
    delete first;
    EXPECT_EQ(RunningTotalWindow(), w);
    EXPECT_EQ(w->parentWidget(), second);
    EXPECT_TRUE(w->isVisible());
    delete second;
    ASSERT_EQ(RunningTotalWindow(), w);
    EXPECT_EQ(w->parentWidget(), nullptr);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->pos(), where);
    EXPECT_EQ(w->lTot->text(), QStringLiteral("20.00"));

    // Without any modal dialog it still answers.
    clickF10Label(w);
    EXPECT_FALSE(w->isVisible());
    FreeRunningTotal();
    EXPECT_EQ(RunningTotalWindow(), nullptr);
}

// The first showing: the total at its own small size in the top right-hand
// corner of where the windows open (here the 800x600 screen), never over the
// middle where the pickers open.
TEST(RunningTotal, FirstShownSmallInTheTopRightCorner) {
    WC().DossierSettingsDir = testHome() + QStringLiteral("D07/");
    QDir(WC().DossierSettingsDir).removeRecursively();
    QDir().mkpath(WC().DossierSettingsDir);
    WC().ShowRunningTotalOn = true;
    FreeRunningTotal();
    ShowRunningTotal(Money(5));
    TfrmTotFact* w = RunningTotalWindow();
    ASSERT_NE(w, nullptr);
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    // Against the right-hand edge, at the top (the platform may push the
    // inside down by the frame it draws above it).
    EXPECT_EQ(w->geometry().right(), area.right());
    EXPECT_LE(w->geometry().top() - area.top(), 8);
    EXPECT_LT(w->width(), area.width() / 2);
    EXPECT_LT(w->height(), area.height() / 3);
    FreeRunningTotal();
    QDir(WC().DossierSettingsDir).removeRecursively();
}

// The total never covers the window the user types in: an old stored size
// (a whole form, 640 x 480) gives way to its own small size, and it moves
// beside the picker, then beside the quantity dialog opened over the picker.
TEST(RunningTotal, NeverCoversThePickerNorTheQuantityDialog) {
    WC().DossierSettingsDir = testHome() + QStringLiteral("D08/");
    QDir(WC().DossierSettingsDir).removeRecursively();
    QDir().mkpath(WC().DossierSettingsDir);
    {
        IniFile ini(WC().DossierSettingsDir + QStringLiteral("NARDEX.INI"));
        ini.WriteInteger(QStringLiteral("frmTotFact"), QStringLiteral("LEFT"), 100);
        ini.WriteInteger(QStringLiteral("frmTotFact"), QStringLiteral("TOP"), 100);
        ini.WriteInteger(QStringLiteral("frmTotFact"), QStringLiteral("WIDTH"), 640);
        ini.WriteInteger(QStringLiteral("frmTotFact"), QStringLiteral("HEIGHT"), 480);
    }
    WC().ShowRunningTotalOn = true;
    FreeRunningTotal();

    QDialog picker;
    picker.setObjectName(QStringLiteral("frmAddArt"));
    picker.setModal(true);
    picker.setGeometry(150, 120, 420, 360);
    picker.show();
    QApplication::setActiveWindow(&picker);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&picker));
    ShowRunningTotal(Money(1044));
    TfrmTotFact* w = RunningTotalWindow();
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->isVisible());
    EXPECT_LT(w->width(), 640);
    EXPECT_LT(w->height(), 480);
    EXPECT_FALSE(w->frameGeometry().intersects(picker.frameGeometry()))
        << w->frameGeometry().x() << "," << w->frameGeometry().y() << " " << w->frameGeometry().width() << "x"
        << w->frameGeometry().height();
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_TRUE(screen.contains(w->frameGeometry()));

    // The quantity dialog over the picker, where the total now stands.
    QDialog qte(&picker);
    qte.setObjectName(QStringLiteral("frmQte"));
    qte.setModal(true);
    qte.setGeometry(w->frameGeometry().adjusted(-20, -10, 60, 40).intersected(screen));
    qte.show();
    QApplication::setActiveWindow(&qte);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&qte));
    QApplication::processEvents();
    EXPECT_FALSE(w->frameGeometry().intersects(qte.frameGeometry()));
    EXPECT_TRUE(screen.contains(w->frameGeometry()));
    qte.hide();
    picker.hide();
    FreeRunningTotal();
    QDir(WC().DossierSettingsDir).removeRecursively();
}
