/*
 * Checks the conversion between Windows colour numbers and QColor in both directions, including
 * the numbers with the top bit set, which stand for system colours and are answered from the
 * application's palette.
 */
#include "WinColor.h"

#include <QGuiApplication>
#include <QPalette>

#include <gtest/gtest.h>

namespace {

TEST(WinColorTest, RedSitsInTheLowestByte)
{
    EXPECT_EQ(ColorFromWin(0x000000FF), QColor(255, 0, 0));
    EXPECT_EQ(ColorFromWin(0x00FF0000), QColor(0, 0, 255));
    // From the top, the bytes are blue 0x12, green 0x34 and red 0x56.
    EXPECT_EQ(ColorFromWin(0x00123456), QColor(0x56, 0x34, 0x12));
    EXPECT_EQ(ColorToWin(QColor(0x56, 0x34, 0x12)), 0x00123456);
    // A colour given as HSV has to be converted to RGB before its bytes are taken.
    EXPECT_EQ(ColorToWin(QColor::fromHsv(0, 255, 255)), 0x000000FF);
}

TEST(WinColorTest, SystemColoursComeFromThePalette)
{
    const QPalette palette = QGuiApplication::palette();
    // Combined as unsigned, since 0x80000000 does not fit a 32-bit int; the result is negative.
    const auto system = [](unsigned index) { return static_cast<int>(0x80000000u | index); };
    EXPECT_EQ(ColorFromWin(system(8)), palette.color(QPalette::Active, QPalette::Text));       // window text
    EXPECT_EQ(ColorFromWin(system(5)), palette.color(QPalette::Active, QPalette::Base));       // window
    EXPECT_EQ(ColorFromWin(system(15)), palette.color(QPalette::Active, QPalette::Button));    // button face
    EXPECT_EQ(ColorFromWin(system(13)), palette.color(QPalette::Active, QPalette::Highlight)); // selection
    // An index without a matching palette colour falls back to black.
    EXPECT_EQ(ColorFromWin(system(200)), QColor(Qt::black));
}

} // namespace
