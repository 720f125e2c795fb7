/*
 * Checks the tray icon's frames, menu and clicks from inside the program: menu actions are
 * triggered and the icon's activation signal is emitted directly. The animation advances only
 * while events are processed, so NextFrames waits on FrameShown and collects the numbers;
 * ShowFrame ends the animation. Menu items are told apart by position, with open first and exit
 * last.
 */
#include "TTrayIcon.h"

#include "TLanguage.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <vector>

namespace {
constexpr int kTickTimeoutMs = 2000;

// Counts only frames shown after the call. If none comes within the timeout, the shorter list is
// returned, so the caller's comparison fails instead of hanging.
std::vector<int> NextFrames(TTrayIcon& tray, int count)
{
    QSignalSpy shown(&tray, &TTrayIcon::FrameShown);
    while (shown.count() < count)
        if (!shown.wait(kTickTimeoutMs))
            break;
    std::vector<int> frames;
    for (const QList<QVariant>& arguments : shown)
        frames.push_back(arguments.at(0).toInt());
    return frames;
}
} // namespace

TEST(TTrayIcon, StartsDisconnectedWithHintAndMenu)
{
    TTrayIcon tray;
    EXPECT_EQ(tray.Frame(), 1);
    EXPECT_EQ(tray.Icon().toolTip(), QStringLiteral("Quillo 2000"));
    QStringList items;
    for (QAction* action : tray.Menu().actions())
        items << action->text();
    EXPECT_EQ(items, (QStringList{QStringLiteral("Открыть"), QStringLiteral("Настройки"),
                                  QStringLiteral("О программе ..."), QStringLiteral("Выход")}));
}

TEST(TTrayIcon, MenuActsOnlyOnceEnabledAndMiddleItemsDoNothing)
{
    TTrayIcon tray;
    QSignalSpy clicked(&tray, &TTrayIcon::Clicked);
    QSignalSpy exit(&tray, &TTrayIcon::ExitChosen);
    const QList<QAction*> items = tray.Menu().actions();
    items[0]->trigger();
    EXPECT_EQ(clicked.count(), 0);
    tray.Enable();
    // All four items are triggered, yet one click and one exit result: the first and last items
    // account for them.
    for (QAction* item : items)
        item->trigger();
    EXPECT_EQ(clicked.count(), 1);
    EXPECT_EQ(exit.count(), 1);
    emit tray.Icon().activated(QSystemTrayIcon::Trigger);
    // A context activation is not a click, so the count goes from 1 to 2 only through the Trigger
    // before it.
    emit tray.Icon().activated(QSystemTrayIcon::Context);
    EXPECT_EQ(clicked.count(), 2);
}

// The Tag starts at 2 and is kept between attempts: the second attempt continues the cycle.
TEST(TTrayIcon, AnimationRunsThreeFourFiveTwoAndContinuesAcrossAttempts)
{
    TTrayIcon tray;
    tray.StartAnimation();
    EXPECT_EQ(NextFrames(tray, 5), (std::vector<int>{3, 4, 5, 2, 3}));
    tray.ShowFrame(0);
    EXPECT_FALSE(tray.IsAnimating());
    EXPECT_EQ(tray.Frame(), 0);
    tray.StartAnimation();
    // The first attempt ended on 3, so this one goes on with 4 and 5 instead of beginning at 3
    // again.
    EXPECT_EQ(NextFrames(tray, 2), (std::vector<int>{4, 5}));
    tray.ShowFrame(1);
    EXPECT_EQ(tray.Frame(), 1);
}

// A language file that lacks a caption key keeps the built-in word for that item only.
TEST(TTrayIcon, MenuCaptionsComeFromTheLanguageWithTheBuiltInWordsForMissingKeys)
{
    QTemporaryDir dir;
    QFile file(dir.filePath("Partial.lng"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[main]\r\ntray_open=Open\r\ntray_about=About ...\r\n");
    // Closing flushes the text to disk before the language object reads the file.
    file.close();
    TLanguage language(dir.path());
    language.Load("Partial.lng");
    TTrayIcon tray;
    tray.SetCaptions(language);
    QStringList items;
    for (QAction* action : tray.Menu().actions())
        items << action->text();
    EXPECT_EQ(items,
              (QStringList{"Open", QStringLiteral("Настройки"), "About ...", QStringLiteral("Выход")}));
}
