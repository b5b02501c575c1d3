// The start-up splash: it stays while the program loads behind it, goes once
// it has been shown the time asked (never that time again after a long
// loading), and gives way at once to a window that opens while it is up.
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QThread>
#include <gtest/gtest.h>
#include "core/USplash.h"
#include "support/TestEnv.h"
#include "ui/Modal.h"

namespace {

TfrmSplash* splashOnScreen() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* s = qobject_cast<TfrmSplash*>(w); s && s->isVisible()) return s;
    return nullptr;
}

} // namespace

TEST(StartupSplash, StaysItsTimeWhateverTheLoadingTookAndNoMore) {
    constexpr int minimum = 600;
    // The fade and the message pump's steps, on a busy machine.
    constexpr int slack = 450;
    struct Case {
        int loadingMs;
    };
    for (const Case k : {Case{0}, Case{250}, Case{1100}}) {
        SCOPED_TRACE(k.loadingMs);
        QElapsedTimer t;
        t.start();
        StartupSplash splash;
        ASSERT_NE(splashOnScreen(), nullptr);
        // The loading, which holds the message pump.
        QThread::msleep(k.loadingMs);
        EXPECT_TRUE(splash.Shown());
        splash.Finish(minimum);
        const qint64 took = t.elapsed();
        const int expected = std::max(minimum, k.loadingMs);
        EXPECT_GE(took, expected);
        EXPECT_LT(took, expected + slack);
        EXPECT_FALSE(splash.Shown());
        QApplication::processEvents();
        EXPECT_EQ(splashOnScreen(), nullptr);
    }
}

TEST(StartupSplash, GivesWayToAWindowThatOpensWhileItIsUp) {
    QElapsedTimer t;
    t.start();
    StartupSplash splash;
    ASSERT_NE(splashOnScreen(), nullptr);
    // A question asked while the program loads (a year to create, a dossier
    // open elsewhere): the splash is gone before the user sees the box.
    bool splashUnderTheBox = true;
    {
        ModalScript modal({[&](QDialog*) {
            splashUnderTheBox = splash.Shown() || splashOnScreen() != nullptr;
            return int(QDialog::Accepted);
        }});
        QDialog question;
        question.setObjectName(QStringLiteral("question"));
        EXPECT_EQ(ShowModal(&question), int(QDialog::Accepted));
        EXPECT_EQ(modal.shown, QStringList{QStringLiteral("question")});
    }
    EXPECT_FALSE(splashUnderTheBox);
    // Once gone it does not come back, nor make the start wait.
    t.restart();
    splash.Finish(2000);
    EXPECT_LT(t.elapsed(), 500);
    EXPECT_EQ(splashOnScreen(), nullptr);
}

TEST(StartupSplash, AWindowShownUnderItLeavesItItsTime) {
    constexpr int minimum = 600;
    QElapsedTimer t;
    t.start();
    StartupSplash splash;
    // The main window, drawn behind the splash while it stays.
    QWidget main;
    main.setObjectName(QStringLiteral("main"));
    splash.ShowUnder(&main, [&] { main.show(); });
    QApplication::processEvents();
    EXPECT_TRUE(main.isVisible());
    EXPECT_TRUE(splash.Shown()) << "the splash gives way to questions, not to the window under it";
    splash.Finish(minimum);
    EXPECT_GE(t.elapsed(), minimum);
    EXPECT_FALSE(splash.Shown());
    QApplication::processEvents();
    EXPECT_EQ(splashOnScreen(), nullptr);
    EXPECT_TRUE(main.isVisible());
}
