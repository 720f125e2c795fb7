/*
 * Tests a curtain that covers and uncovers an area by changing the height of a wall widget. Toggle
 * runs the whole motion before it returns and pumps the event loop between steps, so the spies can
 * be read right after the call. Stepped carries the height of a step, and Finished carries true
 * for down and false for up. Clicks during a motion come from a Stepped handler or from a timer.
 */
#include "TSleepCurtain.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <vector>

namespace {
std::vector<int> Heights(const QSignalSpy& spy)
{
    std::vector<int> heights;
    for (const QList<QVariant>& arguments : spy)
        heights.push_back(arguments.at(0).toInt());
    return heights;
}

// Includes the end value when a step lands on it: 300 to 0 by -15 gives 21 values, the last being
// 0. The step must not be 0.
std::vector<int> Range(int from, int to, int step)
{
    std::vector<int> values;
    for (int v = from; step > 0 ? v <= to : v >= to; v += step)
        values.push_back(v);
    return values;
}
} // namespace

class TSleepCurtainTest : public testing::Test
{
protected:
    // Member order matters: the curtain holds on to the wall, so it is built last and destroyed
    // first, and the area then deletes the wall as its child.
    QWidget Area;
    QWidget* Wall = new QWidget(&Area);
    TSleepCurtain Curtain{*Wall};

    void SetUp() override
    {
        Area.resize(400, 313);
        Wall->setGeometry(0, 0, 400, 0);
    }
};

// 313 is no multiple of 10 or 15: down ends on 310 then 313, up starts at 300.
TEST_F(TSleepCurtainTest, DownInTensUpInFifteens)
{
    QSignalSpy steps(&Curtain, &TSleepCurtain::Stepped);
    QSignalSpy finished(&Curtain, &TSleepCurtain::Finished);
    Curtain.Toggle(313);
    // The closing move to 313 is not among the reported steps; only the wall's height shows it.
    EXPECT_EQ(Heights(steps), Range(0, 310, 10));
    EXPECT_EQ(Wall->height(), 313);
    EXPECT_TRUE(Curtain.IsAsleep());
    ASSERT_EQ(finished.count(), 1);
    EXPECT_TRUE(finished.at(0).at(0).toBool());

    steps.clear();
    Curtain.Toggle(313);
    // The way up starts at the largest multiple of 15 within 313, which is 20 * 15 = 300.
    EXPECT_EQ(Heights(steps), Range(300, 0, -15));
    EXPECT_EQ(Wall->height(), 0);
    EXPECT_FALSE(Curtain.IsAsleep());
    ASSERT_EQ(finished.count(), 2);
    EXPECT_FALSE(finished.at(1).at(0).toBool());
}

// A click while the curtain moves (arriving through the pumped event loop) leaves it fully down.
TEST_F(TSleepCurtainTest, ToggleDuringMotionEndsFullyDownWithOneReport)
{
    QSignalSpy finished(&Curtain, &TSleepCurtain::Finished);
    // The handler runs inside the outer Toggle, so the second call arrives in mid-motion. It must
    // neither turn the curtain round nor add a second report.
    QObject::connect(&Curtain, &TSleepCurtain::Stepped, &Curtain, [this](int height, bool) {
        if (height == 50)
            Curtain.Toggle(313);
    });
    Curtain.Toggle(313);
    EXPECT_EQ(Wall->height(), 313);
    ASSERT_EQ(finished.count(), 1);
    EXPECT_TRUE(finished.at(0).at(0).toBool());
}

// Each motion is seen: its steps spread over about kMotionMs, and a click arriving from the event
// loop between two steps is one more click during the motion.
TEST_F(TSleepCurtainTest, MotionIsPacedAndAClickBetweenStepsIsIgnored)
{
    for (int height : {313, 40}) {
        SCOPED_TRACE(height);
        QElapsedTimer clock;
        std::vector<qint64> at;
        const auto connection = QObject::connect(&Curtain, &TSleepCurtain::Stepped, &Curtain,
                                                 [&](int, bool) { at.push_back(clock.elapsed()); });
        // Set before Toggle blocks, so it fires from the event loop that Toggle pumps, a third of
        // the way through.
        QTimer::singleShot(TSleepCurtain::kMotionMs / 3, &Curtain,
                           [this, height] { Curtain.Toggle(height); });
        clock.start();
        Curtain.Toggle(height);
        // Measured from first to last step, which leaves out any wait before or after them; the
        // limit is therefore below the full time.
        EXPECT_GE(at.back() - at.front(), TSleepCurtain::kMotionMs * 2 / 3);
        EXPECT_TRUE(Curtain.IsAsleep());
        at.clear();
        clock.restart();
        Curtain.Toggle(height);
        EXPECT_GE(at.back() - at.front(), TSleepCurtain::kMotionMs / 2);
        EXPECT_FALSE(Curtain.IsAsleep());
        // The handler refers to locals of this loop pass, so it must be gone before they are.
        QObject::disconnect(connection);
    }
}

// Aborting from the handler at 30 leaves the wall at that height: it neither drops on to 313 nor
// goes back to 0.
TEST_F(TSleepCurtainTest, AbortStopsWithoutReport)
{
    QSignalSpy finished(&Curtain, &TSleepCurtain::Finished);
    QObject::connect(&Curtain, &TSleepCurtain::Stepped, &Curtain, [this](int height, bool) {
        if (height == 30)
            Curtain.Abort();
    });
    Curtain.Toggle(313);
    EXPECT_EQ(finished.count(), 0);
    EXPECT_EQ(Wall->height(), 30);
}
