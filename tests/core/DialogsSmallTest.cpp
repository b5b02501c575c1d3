// The non-modal small windows: information window, year banner, running total,
// and the about box.
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QWindow>
#include <QElapsedTimer>
#include <QLabel>
#include <QProgressBar>
#include <QTimer>
#include <gtest/gtest.h>
#include "core/UAbout.h"
#include "core/UInfos.h"
#include "core/UShowExer.h"
#include "core/UTotFact.h"
#include "core/WorkingContext.h"
#include "core/global.h"
#include "platform/IniFile.h"
#include "support/TestEnv.h"

namespace {
bool waitCursorUp() {
    const QCursor* c = QGuiApplication::overrideCursor();
    return c && c->shape() == Qt::WaitCursor;
}
int overrideDepth() {
    int n = 0;
    QList<QCursor> saved;
    while (QGuiApplication::overrideCursor()) {
        saved.prepend(*QGuiApplication::overrideCursor());
        QGuiApplication::restoreOverrideCursor();
        ++n;
    }
    for (const QCursor& c : saved) QGuiApplication::setOverrideCursor(c);
    return n;
}
} // namespace

TEST(Infos, HourglassEscapeAndHeight) {
    ASSERT_EQ(overrideDepth(), 0);
    {
        TfrmInfos w;
        EXPECT_EQ(w.windowTitle(), QStringLiteral("Informations"));
        EXPECT_FALSE(w.Cancelled);
        EXPECT_TRUE(w.lEsc->isHidden());
        EXPECT_EQ(w.lEsc->text(), QStringLiteral("Appuyer sur ESC pour annuler"));
        EXPECT_TRUE(w.windowFlags() & Qt::WindowStaysOnTopHint);
        w.lInfos->setText(QStringLiteral("Recalcul des stocks ..."));
        w.pBar->setMaximum(10);
        w.pBar->setVisible(true);
        w.lEsc->setVisible(true);
        w.show();
        QCoreApplication::processEvents();
        EXPECT_TRUE(waitCursorUp());
        EXPECT_EQ(w.height(), 150);
        // Escape only raises the flag; the window stays for the caller to close.
        QTest::keyClick(&w, Qt::Key_Escape);
        EXPECT_TRUE(w.Cancelled);
        EXPECT_TRUE(w.isVisible());
        w.close();
        EXPECT_EQ(overrideDepth(), 0);
    }
    {
        TfrmInfos w; // no progress bar
        w.show();
        QCoreApplication::processEvents();
        EXPECT_EQ(w.height(), 135);
    } // freed while shown (a step failed): the cursor is put back
    EXPECT_EQ(overrideDepth(), 0);
}

TEST(Infos, KeepsTheCallersHourglass) {
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    {
        TfrmInfos w;
        w.show();
        QCoreApplication::processEvents();
        EXPECT_EQ(overrideDepth(), 1);
    }
    EXPECT_TRUE(waitCursorUp()); // still the caller's
    QGuiApplication::restoreOverrideCursor();
    EXPECT_EQ(overrideDepth(), 0);
}

TEST(ExerciseBanner, ShownForASecondOnlyWhenTheOptionIsOn) {
    WC().ExerciseYear = 2026;
    auto findBanner = [] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* b = qobject_cast<TfrmShowExer*>(w); b && b->isVisible()) return b;
        return static_cast<TfrmShowExer*>(nullptr);
    };

    WC().ShowExerciseBannerOn = false;
    QElapsedTimer t;
    t.start();
    bool seen = false;
    QTimer probe;
    QObject::connect(&probe, &QTimer::timeout, [&] { seen = seen || findBanner(); });
    probe.start(50);
    ShowExerciseBanner();
    EXPECT_LT(t.elapsed(), 200);
    EXPECT_FALSE(seen);

    WC().ShowExerciseBannerOn = true;
    QString text;
    probe.stop();
    QObject::disconnect(&probe, nullptr, nullptr, nullptr);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        if (auto* b = findBanner()) text = b->Panel1->text();
    });
    probe.start(100);
    t.restart();
    ShowExerciseBanner();
    EXPECT_GE(t.elapsed(), 1000);
    EXPECT_EQ(text, QStringLiteral("EXERCICE  2026"));
    EXPECT_EQ(findBanner(), nullptr);
    WC().ShowExerciseBannerOn = false;
}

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
    FreeRunningTotal();
    EXPECT_EQ(RunningTotalWindow(), nullptr);
    IniFile ini(WC().DossierSettingsDir + QStringLiteral("NARDEX.INI"));
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("frmTotFact"), QStringLiteral("LEFT"), -1), saved.x());
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("frmTotFact"), QStringLiteral("TOP"), -1), saved.y());
    ShowRunningTotal(Money(2));
    EXPECT_EQ(RunningTotalWindow()->pos(), saved);
    // Hidden with F10 after a move, shown again where it was left.
    RunningTotalWindow()->move(140, 90);
    QTest::keyClick(RunningTotalWindow(), Qt::Key_F10);
    QTest::keyClick(RunningTotalWindow(), Qt::Key_F10);
    EXPECT_EQ(RunningTotalWindow()->pos(), QPoint(140, 90));
    FreeRunningTotal();
}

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

    auto* first = new QDialog;
    first->setModal(true);
    first->show();
    ShowRunningTotal(Money(10));
    TfrmTotFact* w = RunningTotalWindow();
    ASSERT_NE(w, nullptr);
    w->move(150, 60);
    const QPoint where = w->pos();

    // A second line-entry dialog takes it over, then both go.
    auto* second = new QDialog;
    second->setModal(true);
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

TEST(About, ShowsTheProgramNameAndVersion) {
    WC().AppVersion = QStringLiteral("1.0.0.1");
    TfrmSplashEx dlg;
    EXPECT_EQ(dlg.lTitle->text(), QStringLiteral("Nardex 1.0.0.1"));
    EXPECT_EQ(dlg.lVersion->text(), QStringLiteral("Version : 1.0.0.1"));
    EXPECT_EQ(dlg.lSlogan->text(), QStringLiteral("La Gestion commerciale simplifiée"));
    ModalScript modal({[](QDialog* d) {
        QTest::keyClick(d, Qt::Key_Escape);
        return -1;
    }});
    ShowModal(&dlg);
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(modal.shown, (QStringList{"frmSplashEx"}));
}
