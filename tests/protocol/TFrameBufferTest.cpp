#include "TFrameBuffer.h"

#include "Codec.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
const std::string Gs(1, GS);
const std::string Rs(1, RS);
const std::string Us(1, US);
const std::string Zero(1, '\0');

// Appends `stream` in reads of `chunk` bytes, taking out every whole frame after each read.
std::vector<std::string> FeedInChunks(const std::string& stream, std::size_t chunk, TFrameBuffer& buffer)
{
    std::vector<std::string> frames;
    for (std::size_t pos = 0; pos < stream.size(); pos += chunk) {
        buffer.Append(std::string_view(stream).substr(pos, chunk));
        while (auto frame = buffer.TakeFrame())
            frames.emplace_back(*frame);
    }
    return frames;
}

std::vector<std::string> FeedCut(const std::string& stream, const std::vector<std::size_t>& cuts)
{
    TFrameBuffer buffer;
    std::vector<std::string> frames;
    std::size_t from = 0;
    auto take = [&](std::size_t to) {
        buffer.Append(std::string_view(stream).substr(from, to - from));
        from = to;
        while (auto frame = buffer.TakeFrame())
            frames.emplace_back(*frame);
    };
    for (std::size_t cut : cuts)
        take(cut);
    take(stream.size());
    return frames;
}

const std::string Stream = std::string{4, 1} + "Arial|0|10|" + Gs + "Ann: hi" + Us + std::string{4, 14} +
                           "7" + Rs + "g" + Us + std::string{3, 4} + Us + std::string{4, 9} + "Ann" + Gs +
                           "1" + Rs + "Bob" + Us;

TEST(TFrameBufferTest, EveryCutOfAStreamGivesTheSameFrames)
{
    const std::vector<std::string> whole = FeedCut(Stream, {});
    ASSERT_EQ(whole.size(), 4u);
    EXPECT_EQ(whole[2], std::string({3, 4}) + Us);
    for (std::size_t first = 0; first <= Stream.size(); ++first) {
        for (std::size_t second = first; second <= Stream.size(); ++second)
            ASSERT_EQ(FeedCut(Stream, {first, second}), whole) << "cuts at " << first << " and " << second;
    }
}

TEST(TFrameBufferTest, UnfinishedFrameWaitsForItsUs)
{
    TFrameBuffer buffer;
    buffer.Append(std::string{4, 2} + "half");
    EXPECT_FALSE(buffer.TakeFrame());
    EXPECT_EQ(buffer.Pending(), 6u);
    buffer.Append(" and rest" + Us + "x");
    auto frame = buffer.TakeFrame();
    ASSERT_TRUE(frame);
    EXPECT_EQ(*frame, std::string({4, 2}) + "half and rest" + Us);
    EXPECT_FALSE(buffer.TakeFrame());
    EXPECT_EQ(buffer.Pending(), 1u);
    buffer.Clear();
    EXPECT_EQ(buffer.Pending(), 0u);
}

TEST(TFrameBufferTest, ZeroBytesAreDroppedOneByOne)
{
    struct TCase
    {
        const char* Name;
        std::string Stream;
        std::vector<std::string> Frames;
    };
    const std::vector<TCase> cases = {
        {"inside a frame", "ab" + Zero + "c" + Us, {"abc" + Us}},
        {"between frames", "a" + Us + Zero + "b" + Us, {"a" + Us, "b" + Us}},
        {"a run of them", Zero + Zero + "a" + Zero + Zero + Us + Zero, {"a" + Us}},
        {"only zeros", Zero + Zero + Zero, {}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        for (std::size_t chunk : {std::size_t{1}, std::size_t{2}, c.Stream.size()}) {
            TFrameBuffer buffer;
            EXPECT_EQ(FeedInChunks(c.Stream, chunk, buffer), c.Frames) << "reads of " << chunk;
        }
    }
}

// The cap holds whatever the read size: the same frames come out of one read and of small reads.
TEST(TFrameBufferTest, OversizedFrameIsDroppedUpToItsUs)
{
    constexpr std::size_t max = TFrameBuffer::MaxFrameSize;
    const std::string fits = std::string(max, 'a') + Us;
    const std::string tooLong = std::string(max + 1, 'b') + Us;
    const std::string next = std::string{4, 5} + "7" + Us;
    const std::string stream = next + fits + tooLong + next + tooLong + tooLong + next;
    for (std::size_t chunk : {std::size_t{4096}, std::size_t{32768}, max - 1, stream.size()}) {
        SCOPED_TRACE(chunk);
        TFrameBuffer buffer;
        const std::vector<std::string> frames = FeedInChunks(stream, chunk, buffer);
        ASSERT_EQ(frames.size(), 4u);
        EXPECT_EQ(frames[0], next);
        EXPECT_EQ(frames[1], fits);
        EXPECT_EQ(frames[2], next);
        EXPECT_EQ(frames[3], next);
        EXPECT_FALSE(buffer.Discarding());
        EXPECT_EQ(buffer.Pending(), 0u);
    }
}

TEST(TFrameBufferTest, MemoryStaysBoundedWithoutUs)
{
    constexpr std::size_t chunk = 32768;
    TFrameBuffer buffer;
    const std::string noUs(chunk, 'x');
    for (int i = 0; i < 200; ++i) {
        buffer.Append(noUs);
        ASSERT_FALSE(buffer.TakeFrame());
        ASSERT_LE(buffer.Pending(), TFrameBuffer::MaxFrameSize);
    }
    EXPECT_TRUE(buffer.Discarding());
    // The rest of the runaway frame goes with its US; the connection carries on.
    buffer.Append("tail" + Us + std::string{4, 5} + "9" + Us);
    auto frame = buffer.TakeFrame();
    ASSERT_TRUE(frame);
    EXPECT_EQ(*frame, std::string({4, 5}) + "9" + Us);
}

// A zero-byte flood used to cost a search of the whole unfinished frame per zero byte.
TEST(TFrameBufferTest, ZeroFloodAfterLongTailIsCheap)
{
    TFrameBuffer buffer;
    buffer.Append(std::string(TFrameBuffer::MaxFrameSize - 10, 'x'));
    const std::string zeros(1 << 20, '\0');
    for (int i = 0; i < 4; ++i)
        buffer.Append(zeros);
    buffer.Append(Us);
    auto frame = buffer.TakeFrame();
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->size(), TFrameBuffer::MaxFrameSize - 9);
}
} // namespace
