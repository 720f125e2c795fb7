#include "HotKeyValue.h"

#include <gtest/gtest.h>

namespace {

TEST(HotKeyValueTest, TextToShortcutForm)
{
    struct Case
    {
        const char* Text;
        int Expected;
    };
    const Case cases[] = {
        {"Ctrl+C", 16451}, // the default grab
        {" Ctrl+c ", 16451},
        {"Ctrl+Shift+K", 0x4000 | 0x2000 | 'K'},
        {"Alt+9", 0x8000 | '9'},
        {"Ctrl+Alt+F12", 0x4000 | 0x8000 | 0x7B},
        {"F5", 0x74},          // a function key alone takes nothing from typing
        {"", 0},               // none
        {"C", 0},              // a bare letter would eat typing everywhere
        {"Shift+C", 0},        // so would a capital
        {"Meta+C", 0},         // no Windows-key modifier in the shortcut form
        {"Ctrl+Space", 0},     // no code for it in the grab
        {"Ctrl+C, Ctrl+D", 0}, // chords cannot be grabbed
        {"garbage+++", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Text);
        EXPECT_EQ(HotKeyFromText(QString::fromLatin1(c.Text)), c.Expected);
        if (c.Expected != 0) {
            EXPECT_EQ(HotKeyFromText(HotKeyToText(c.Expected)), c.Expected);
        }
    }
    EXPECT_EQ(HotKeyToText(16451), "Ctrl+C");
    EXPECT_EQ(HotKeyToText(0), "");
}

} // namespace
