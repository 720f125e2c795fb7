/*
 * Checks how TFrameBuffer cuts a byte stream into frames that end in US, whatever the sizes of the
 * reads. Read puts a piece in by either way and collects the finished frames; FeedInChunks and
 * FeedCut build on it with equal pieces and with chosen cut points, so both ways face the same
 * expectations. Bytes without a US stay pending between reads, zero bytes vanish, and a frame over
 * the limit of its kind is dropped up to its US.
 */
#include "TFrameBuffer.h"

#include "Codec.h"
#include "Separators.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
// Built by count, because a "\0" literal would convert to an empty string.
const std::string kZero(1, '\0');

// The two ways in: Append then TakeFrame, or Feed, which hands frames over in place.
enum class TWay
{
    Append,
    Feed
};
constexpr TWay kWays[] = {TWay::Append, TWay::Feed};

// Leaves no whole frame behind: Feed goes on while the callback returns true, and TakeFrame is
// called until it has nothing to give. Frames are copied into strings, so the results don't depend
// on the buffer's memory.
void Read(TFrameBuffer& buffer, std::string_view data, TWay way, std::vector<std::string>& frames)
{
    if (way == TWay::Feed) {
        buffer.Feed(data.data(), data.size(), [&](std::string_view frame) {
            frames.emplace_back(frame);
            return true;
        });
        return;
    }
    buffer.Append(data);
    while (auto frame = buffer.TakeFrame())
        frames.emplace_back(*frame);
}

// Reads `stream` in pieces of `chunk` bytes, taking out every whole frame after each read.
std::vector<std::string> FeedInChunks(const std::string& stream, std::size_t chunk, TFrameBuffer& buffer,
                                      TWay way)
{
    std::vector<std::string> frames;
    // The last piece may be shorter, as substr clamps it. A chunk of 0 would loop forever.
    for (std::size_t pos = 0; pos < stream.size(); pos += chunk)
        Read(buffer, std::string_view(stream).substr(pos, chunk), way, frames);
    return frames;
}

std::vector<std::string> FeedCut(const std::string& stream, const std::vector<std::size_t>& cuts, TWay way)
{
    TFrameBuffer buffer;
    std::vector<std::string> frames;
    std::size_t from = 0;
    // Cuts must ascend and stay within the stream, or to - from wraps around. Equal cuts give an
    // empty read: {5, 5} reads bytes 0 to 4, then nothing, then the rest.
    auto take = [&](std::size_t to) {
        Read(buffer, std::string_view(stream).substr(from, to - from), way, frames);
        from = to;
    };
    for (std::size_t cut : cuts)
        take(cut);
    take(stream.size());
    return frames;
}

const std::string kStream = std::string{4, 1} + "Arial|0|10|" + Gs + "Ann: hi" + Us + std::string{4, 14} +
                            "7" + Rs + "g" + Us + std::string{3, 4} + Us + std::string{4, 9} + "Ann" + Gs +
                            "1" + Rs + "Bob" + Us;

TEST(TFrameBufferTest, EveryCutOfAStreamGivesTheSameFrames)
{
    const std::vector<std::string> whole = FeedCut(kStream, {}, TWay::Append);
    ASSERT_EQ(whole.size(), 4u);
    EXPECT_EQ(whole[2], std::string({3, 4}) + Us);
    // With a zero byte in the stream as well, which Feed handles by copying.
    const std::string withZero = kStream.substr(0, 20) + kZero + kStream.substr(20);
    for (TWay way : kWays) {
        for (const std::string& stream : {kStream, withZero}) {
            for (std::size_t first = 0; first <= stream.size(); ++first) {
                for (std::size_t second = first; second <= stream.size(); ++second)
                    ASSERT_EQ(FeedCut(stream, {first, second}, way), whole)
                        << "cuts at " << first << " and " << second << ", way " << int(way);
            }
        }
    }
}

TEST(TFrameBufferTest, UnfinishedFrameWaitsForItsUs)
{
    TFrameBuffer buffer;
    buffer.Append(std::string{4, 2} + "half");
    EXPECT_FALSE(buffer.TakeFrame());
    // The two head bytes count as pending too: 2 + 4 = 6.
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

TEST(TFrameBufferTest, FeedStopsWhenTold)
{
    TFrameBuffer buffer;
    // These two unfinished bytes must join the first frame fed, which is kStream up to its first
    // US. The callback's false ends the delivery there, so the three later frames are not handed
    // over.
    buffer.Append(std::string{4, 5});
    std::vector<std::string> frames;
    buffer.Feed(kStream.data(), kStream.size(), [&](std::string_view frame) {
        frames.emplace_back(frame);
        return false;
    });
    EXPECT_EQ(frames,
              std::vector<std::string>{std::string({4, 5}) + kStream.substr(0, kStream.find(US) + 1)});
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
        {"inside a frame", "ab" + kZero + "c" + Us, {"abc" + Us}},
        {"between frames", "a" + Us + kZero + "b" + Us, {"a" + Us, "b" + Us}},
        {"a run of them", kZero + kZero + "a" + kZero + kZero + Us + kZero, {"a" + Us}},
        {"only zeros", kZero + kZero + kZero, {}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        for (TWay way : kWays) {
            for (std::size_t chunk : {std::size_t{1}, std::size_t{2}, c.Stream.size()}) {
                TFrameBuffer buffer;
                EXPECT_EQ(FeedInChunks(c.Stream, chunk, buffer, way), c.Frames) << "reads of " << chunk;
            }
        }
    }
}

// The cap holds whatever the read size: the same frames come out of one read and of small reads.
TEST(TFrameBufferTest, OversizedFrameIsDroppedUpToItsUs)
{
    constexpr std::size_t kMax = TFrameBuffer::kMaxFrameSize;
    // The limit leaves out the US: kMax bytes and a US pass, one byte more is dropped.
    const std::string fits = std::string(kMax, 'a') + Us;
    const std::string tooLong = std::string(kMax + 1, 'b') + Us;
    const std::string next = std::string{4, 5} + "7" + Us;
    // Two oversized frames in a row check that discarding ends at the first US and starts afresh.
    // Of the seven frames four come out: next three times, and fits.
    const std::string stream = next + fits + tooLong + next + tooLong + tooLong + next;
    for (auto [way, chunk] :
         {std::pair{TWay::Append, std::size_t{4096}}, std::pair{TWay::Append, kMax - 1},
          std::pair{TWay::Append, stream.size()}, std::pair{TWay::Feed, std::size_t{32768}},
          std::pair{TWay::Feed, kMax - 1}, std::pair{TWay::Feed, stream.size()}}) {
        SCOPED_TRACE(testing::Message() << "reads of " << chunk << ", way " << int(way));
        TFrameBuffer buffer;
        const std::vector<std::string> frames = FeedInChunks(stream, chunk, buffer, way);
        ASSERT_EQ(frames.size(), 4u);
        EXPECT_EQ(frames[0], next);
        EXPECT_EQ(frames[1], fits);
        EXPECT_EQ(frames[2], next);
        EXPECT_EQ(frames[3], next);
        // The stream ends with a whole frame, so nothing may be left over.
        EXPECT_FALSE(buffer.Discarding());
        EXPECT_EQ(buffer.Pending(), 0u);
    }
}

// The user list may carry the whole roster, up to its own limit.
TEST(TFrameBufferTest, UserListHasItsOwnLimit)
{
    const std::string head{4, 9};
    const std::string roster = head + std::string(3 << 20, 'u') + Us;
    // The head counts towards the limit: 2 + (kMaxUserListSize - 1) is one byte over, so this list
    // is dropped. The frame below, with code 1, is held to kMaxFrameSize instead.
    const std::string tooLong = head + std::string(TFrameBuffer::kMaxUserListSize - 1, 'u') + Us;
    const std::string otherClass = std::string{4, 1} + std::string(TFrameBuffer::kMaxFrameSize + 1, 'x') + Us;
    const std::string next = std::string{4, 5} + "7" + Us;
    const std::string stream = roster + next + tooLong + next + otherClass + next;
    for (TWay way : kWays) {
        for (std::size_t chunk : {std::size_t{4096}, std::size_t{32768}, stream.size()}) {
            SCOPED_TRACE(testing::Message() << "reads of " << chunk << ", way " << int(way));
            TFrameBuffer buffer;
            const std::vector<std::string> frames = FeedInChunks(stream, chunk, buffer, way);
            ASSERT_EQ(frames.size(), 4u);
            EXPECT_EQ(frames[0].size(), roster.size());
            EXPECT_EQ(frames[1], next);
            EXPECT_EQ(frames[2], next);
            EXPECT_EQ(frames[3], next);
        }
    }
}

TEST(TFrameBufferTest, MemoryStaysBoundedWithoutUs)
{
    constexpr std::size_t kChunk = 32768;
    TFrameBuffer buffer;
    const std::string noUs(kChunk, 'x');
    // 200 reads of 32 KiB make 6.25 MiB, which passes the cap on the way. From then on the buffer
    // must hold nothing while it waits for the US.
    for (int i = 0; i < 200; ++i) {
        buffer.Append(noUs);
        ASSERT_FALSE(buffer.TakeFrame());
        ASSERT_LE(buffer.Pending(), TFrameBuffer::kMaxFrameSize);
        ASSERT_FALSE(buffer.Discarding() && buffer.Pending() > 0);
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
    buffer.Append(std::string(TFrameBuffer::kMaxFrameSize - 10, 'x'));
    // Zeros don't count towards the limit: all 4 MiB of them disappear, and the US completes a
    // frame of kMaxFrameSize - 10 + 1 bytes.
    const std::string zeros(1 << 20, '\0');
    for (int i = 0; i < 4; ++i)
        buffer.Append(zeros);
    buffer.Append(Us);
    auto frame = buffer.TakeFrame();
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->size(), TFrameBuffer::kMaxFrameSize - 9);
}
} // namespace
