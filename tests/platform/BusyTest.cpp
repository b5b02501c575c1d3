/*
 * Checks that the wait cursor lives exactly as long as a BusyCursor object, that loading either
 * keyboard layout succeeds, and that a timed pause keeps events running.
 */
#include <gtest/gtest.h>
#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QTest>
#include <stdexcept>
#include "platform/Busy.h"
#include "platform/KeyboardLayout.h"

TEST(Busy, WaitCursorLastsAsLongAsTheWorkAlsoWhenItFails) {
    ASSERT_EQ(QApplication::overrideCursor(), nullptr);
    {
        BusyCursor busy;
        ASSERT_NE(QApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
        ProcessMessages();
    }
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    try {
        // The throw skips the rest of the block, so only the destructor, run during unwinding, can
        // take the cursor off.
        BusyCursor busy;
        throw std::runtime_error("step failed");
    } catch (const std::runtime_error&) {}
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST(Busy, KeyboardLayoutsAreNoOps) {
    EXPECT_EQ(BarcodeKeyboardLayout, "0000040c");
    EXPECT_TRUE(LoadKeyboardLayout(EnglishKeyboardLayout));
    EXPECT_TRUE(LoadKeyboardLayout(FrenchKeyboardLayout));
}

TEST(Busy, APauseLetsTimersRunForItsWholeLength) {
    for (UserInput input : {UserInput::Allowed, UserInput::Held}) {
        int fired = 0;
        QTimer timer;
        QObject::connect(&timer, &QTimer::timeout, [&fired] { ++fired; });
        timer.start(20);
        QElapsedTimer t;
        t.start();
        ProcessMessagesFor(300, input);
        EXPECT_GE(t.elapsed(), 300);
        // A 20 ms timer could fire about 15 times in 300 ms; asking for 3 leaves room for a loaded
        // machine.
        EXPECT_GE(fired, 3) << "a window's timers and painting go on during the pause";
        const int before = fired;
        // qSleep runs no events, so the timeout that falls due here stays pending until
        // ProcessMessages delivers it.
        QTest::qSleep(50);
        ProcessMessages(input);
        EXPECT_GT(fired, before);
    }
}
