#include "TOutboundQueue.h"

#include <gtest/gtest.h>

namespace {
TSharedFrame Bytes(std::size_t size, char fill = 'x')
{
    return ShareFrame(std::string(size, fill));
}

constexpr std::size_t kCost = TOutboundQueue::kEntryCost;

TEST(TOutboundQueueTest, RefusesWhatPassesTheLimitButAlwaysTakesOneFrame)
{
    TOutboundQueue queue(3 * (100 + kCost));
    EXPECT_TRUE(queue.Push(Bytes(100)));
    EXPECT_TRUE(queue.Push(Bytes(100)));
    EXPECT_TRUE(queue.Push(Bytes(100)));
    EXPECT_FALSE(queue.Push(Bytes(1)));
    // Frames in the batch being written still count until it is done.
    EXPECT_EQ(queue.TakeBatch(2).size(), 2u);
    EXPECT_FALSE(queue.Push(Bytes(1)));
    queue.BatchDone();
    EXPECT_TRUE(queue.Push(Bytes(100)));

    TOutboundQueue empty(10);
    EXPECT_TRUE(empty.Push(Bytes(1000)));
    EXPECT_FALSE(empty.Push(Bytes(1)));
}

TEST(TOutboundQueueTest, AWaitingRosterIsReplacedInItsPlace)
{
    TOutboundQueue queue(1 << 20);
    queue.Push(Bytes(1, 'a'));
    queue.PushRoster(Bytes(10, 'r'));
    queue.Push(Bytes(1, 'b'));
    queue.PushRoster(Bytes(20, 'R'));
    EXPECT_EQ(queue.Bytes(), 1 + 1 + 2 * kCost);

    const auto& batch = queue.TakeBatch(10);
    ASSERT_EQ(batch.size(), 3u);
    EXPECT_EQ(*batch[0], "a");
    EXPECT_EQ(*batch[1], std::string(20, 'R'));
    EXPECT_EQ(*batch[2], "b");
    queue.BatchDone();
    EXPECT_EQ(queue.Bytes(), 0u);

    // Once a roster is on its way, the next one waits behind it.
    queue.PushRoster(Bytes(10, 'r'));
    EXPECT_EQ(queue.TakeBatch(10).size(), 1u);
    queue.PushRoster(Bytes(20, 'R'));
    queue.BatchDone();
    ASSERT_TRUE(queue.Waiting());
    EXPECT_EQ(*queue.TakeBatch(10).front(), std::string(20, 'R'));
}

TEST(TOutboundQueueTest, AReservedRosterHoldsBackWhatFollowsUntilItComes)
{
    TOutboundQueue queue(1 << 20);
    queue.Push(Bytes(1, 'w'));
    queue.ReserveRoster();
    queue.Push(Bytes(1, 'e'));
    ASSERT_EQ(queue.TakeBatch(10).size(), 1u);
    queue.BatchDone();
    EXPECT_FALSE(queue.Waiting());
    EXPECT_FALSE(queue.Empty());
    EXPECT_TRUE(queue.RosterReserved());
    queue.PushRoster(Bytes(10, 'r'));
    EXPECT_FALSE(queue.RosterReserved());
    const auto& batch = queue.TakeBatch(10);
    ASSERT_EQ(batch.size(), 2u);
    EXPECT_EQ(*batch[0], std::string(10, 'r'));
    EXPECT_EQ(*batch[1], "e");
    queue.BatchDone();

    // A closing client gets its last word without waiting for a list.
    queue.ReserveRoster();
    queue.Push(Bytes(1, 'e'));
    queue.PushFinal(Bytes(1, 'f'));
    EXPECT_FALSE(queue.RosterReserved());
    EXPECT_EQ(queue.TakeBatch(10).size(), 2u);
}

TEST(TOutboundQueueTest, TheRosterIsChargedApartFromTheLines)
{
    // A list far over the bound is taken and leaves the whole bound to the lines, queued or in a batch.
    TOutboundQueue queue(2 * (100 + kCost));
    queue.Push(Bytes(100));
    queue.PushRoster(Bytes(10000, 'r'));
    EXPECT_TRUE(queue.Push(Bytes(100)));
    EXPECT_FALSE(queue.Push(Bytes(1)));
    EXPECT_EQ(queue.TakeBatch(2).size(), 2u);
    queue.PushRoster(Bytes(20000, 'R'));
    EXPECT_EQ(queue.Bytes(), 2 * (100 + kCost));
    queue.BatchDone();
    EXPECT_EQ(queue.Bytes(), 100 + kCost);
    queue.DiscardWaiting();
    EXPECT_EQ(queue.Bytes(), 0u);
    EXPECT_TRUE(queue.Empty());
}

TEST(TOutboundQueueTest, TheFinalFrameGoesPastTheLimit)
{
    TOutboundQueue queue(100 + kCost);
    queue.Push(Bytes(100));
    queue.PushFinal(Bytes(50));
    EXPECT_EQ(queue.TakeBatch(10).size(), 2u);
}

TEST(TOutboundQueueTest, CopiedFramesStopTheBatchAtTheCapAndTheRestFollowInOrder)
{
    // Sizes queued, copy threshold, cap on copied bytes: the frames of each batch in turn.
    struct TCase
    {
        std::vector<std::size_t> Sizes;
        std::size_t CopyBelow;
        std::size_t Cap;
        std::vector<std::size_t> Batches;
    } cases[] = {
        {{400, 400, 400, 400, 400}, 1000, 1000, {2, 2, 1}},
        {{400, 400, 200, 400}, 1000, 1000, {3, 1}},
        // Large frames are written from their own buffer and never count.
        {{400, 5000, 400, 5000, 400, 400}, 1000, 1000, {4, 2}},
        // A frame over the cap still goes, alone.
        {{3000, 400, 400}, 4000, 1000, {1, 2}},
        {{400, 3000}, 4000, 1000, {1, 1}},
        // No threshold: only the frame count bounds the batch.
        {{400, 400, 400, 400}, 0, 0, {4}},
    };
    for (const TCase& c : cases) {
        TOutboundQueue queue(1 << 20);
        std::size_t n = 0;
        for (std::size_t size : c.Sizes)
            queue.Push(Bytes(size, static_cast<char>('a' + n++)));
        std::vector<std::size_t> batches;
        std::string order;
        while (queue.Waiting()) {
            const auto& batch = queue.TakeBatch(100, c.CopyBelow, c.Cap);
            batches.push_back(batch.size());
            for (const TSharedFrame& frame : batch)
                order.push_back(frame->front());
            queue.BatchDone();
        }
        EXPECT_EQ(batches, c.Batches) << c.Sizes.size() << " frames, cap " << c.Cap;
        EXPECT_EQ(order, std::string("abcdef").substr(0, c.Sizes.size()));
        EXPECT_EQ(queue.Bytes(), 0u);
    }
}
} // namespace
