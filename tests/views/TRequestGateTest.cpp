/*
 * Checks that a request gate admits one request, refuses more while its timer runs, and admits
 * again once the timer has ticked and stopped.
 */
#include "TRequestGate.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

constexpr int kShortInterval = 50;
constexpr int kTickTimeoutMs = 2000;

TEST(RequestGateTest, AdmitsOneRequestPerInterval)
{
    EXPECT_EQ(TRequestGate().TimerRequest.interval(), 6000);

    TRequestGate gate(kShortInterval);
    EXPECT_FALSE(gate.TimerRequest.isActive());
    EXPECT_TRUE(gate.Admit());
    EXPECT_FALSE(gate.Admit());
    EXPECT_FALSE(gate.Admit());
    // The tick can't slip by before the spy is attached, because the timer fires from the event
    // loop, which runs inside wait.
    QSignalSpy tick(&gate.TimerRequest, &QTimer::timeout);
    ASSERT_TRUE(tick.wait(kTickTimeoutMs));
    EXPECT_FALSE(gate.TimerRequest.isActive());
    EXPECT_TRUE(gate.Admit());
}

} // namespace
