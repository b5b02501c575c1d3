#include <gtest/gtest.h>
#include <QApplication>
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
