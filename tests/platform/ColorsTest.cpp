/*
 * Pins down the conversions between 32-bit colour integers, QColor and stored text. Plain colours
 * are laid out as 0xBBGGRR, while system colours are special values looked up in the application's
 * palette. Text is parsed to an integer first or refused, and written back as a dollar sign and
 * eight hex digits.
 */
#include <gtest/gtest.h>
#include <QGuiApplication>
#include <QPalette>
#include "platform/Colors.h"

TEST(Colors, WindowsIntegersHoldRedInTheLowByte) {
    struct Case {
        int32_t win;
        QColor color;
    };
    // 0x563412 tells the channels apart: low byte 0x12 is red, 0x34 green, 0x56 blue. Greys such
    // as 0xF2F2F2 would pass even with red and blue swapped.
    const Case cases[] = {
        {0x000000, QColor(0, 0, 0)},    {0x0000FF, QColor(255, 0, 0)},        {0x00FF00, QColor(0, 255, 0)},
        {0xFF0000, QColor(0, 0, 255)},  {0xF2F2F2, QColor(0xF2, 0xF2, 0xF2)}, {0x563412, QColor(0x12, 0x34, 0x56)},
        {0x800000, QColor(0, 0, 0x80)}, {0xFFFFFF, QColor(255, 255, 255)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ColorFromWin(c.win), c.color) << std::hex << c.win;
        EXPECT_EQ(ColorToWin(c.color), c.win) << std::hex << c.win;
    }
    EXPECT_EQ(ColorToWin(QColor(0x12, 0x34, 0x56, 0x80)), 0x563412); // alpha is not stored
    // An invalid QColor is written as clNone. Since clDefault also reads as invalid, it does not
    // survive a round trip.
    EXPECT_EQ(ColorToWin(QColor()), wincolor::clNone);
    EXPECT_FALSE(ColorFromWin(wincolor::clNone).isValid());
    EXPECT_FALSE(ColorFromWin(wincolor::clDefault).isValid());
}

TEST(Colors, SystemColoursComeFromThePalette) {
    const QPalette pal = QGuiApplication::palette();
    EXPECT_EQ(ColorFromWin(wincolor::clBtnFace), pal.color(QPalette::Active, QPalette::Button));
    EXPECT_EQ(ColorFromWin(wincolor::clWindow), pal.color(QPalette::Active, QPalette::Base));
    EXPECT_EQ(ColorFromWin(wincolor::clWindowText), pal.color(QPalette::Active, QPalette::Text));
}

TEST(Colors, StoredTexts) {
    struct Case {
        const char* text;
        // An empty optional means the text is refused, which keeps it distinct from 0, a valid
        // black.
        std::optional<int32_t> value;
    };
    // "-16777201" and "$FF00000F" are the same 32 bits: 0xFF00000F is 4278190095, and subtracting
    // 4294967296 gives -16777201. Nine hex digits or 99999999999 do not fit in 32 bits and are
    // refused.
    const Case cases[] = {
        {"$00F2F2F2", 0xF2F2F2},
        {"$00f2f2f2", 0xF2F2F2},
        {" $0000FFFF ", 0x00FFFF},
        {"0x00C0C0C0", 0xC0C0C0},
        {"15921906", 0xF2F2F2},
        {"-16777201", wincolor::clBtnFace},
        {"$FF00000F", wincolor::clBtnFace},
        {"clWhite", 0xFFFFFF},
        {"CLBLACK", 0x000000},
        {"clRed", 0x0000FF},
        {"clLime", 0x00FF00},
        {"clSilver", 0xC0C0C0},
        {"clYellow", 0x00FFFF},
        {"clBlue", 0xFF0000},
        {"clNavy", 0x800000},
        {"clMaroon", 0x000080},
        {"clGreen", 0x008000},
        {"clBtnFace", wincolor::clBtnFace},
        {"clWindow", wincolor::clWindow},
        {"", std::nullopt},
        {"$", std::nullopt},
        {"$GG0000", std::nullopt},
        {"$123456789", std::nullopt},
        {"clPink", std::nullopt},
        {"12abc", std::nullopt},
        {"99999999999", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(ParseWinColor(QString::fromUtf8(c.text)), c.value) << c.text;

    EXPECT_EQ(WinColorToText(0xF2F2F2), "$00F2F2F2");
    EXPECT_EQ(WinColorToText(wincolor::clBtnFace), "$FF00000F");
    EXPECT_EQ(ColorToText(QColor(0xF2, 0xF2, 0xF2)), "$00F2F2F2");
    EXPECT_EQ(ColorToText(QColor(255, 0, 0)), "$000000FF");
    EXPECT_EQ(ColorFromText("$00F2F2F2"), QColor(0xF2, 0xF2, 0xF2));
    EXPECT_EQ(ColorFromText("clRed"), QColor(Qt::red));
    // The second argument is what unreadable text gives.
    EXPECT_EQ(ColorFromText("rubbish", QColor(Qt::green)), QColor(Qt::green));
}
