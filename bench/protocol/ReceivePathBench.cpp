// The client's receive path without a socket or a GUI: reads of 32 KiB through the frame buffer,
// each frame dispatched as ProcessFrame does, into handlers that only count.
#include "BenchStatistics.h"
#include "Codec.h"
#include "FrameDispatch.h"
#include "Frames.h"
#include "TFrameBuffer.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <string>

namespace {
// 64 MiB is 2048 full reads of 32 KiB; what MakeStream appends past that size goes into a last,
// shorter read.
constexpr std::size_t kStreamSize = 64u << 20;
constexpr std::size_t kReadSize = 32768;

class TCountingSink : public TFrameSink
{
public:
    std::size_t Calls = 0;
    std::size_t Bytes = 0;

    void LoginAccepted(std::string_view reply) override { Count(reply.size()); }
    void CloseOrder() override { Count(0); }
    void ChatLine(std::string_view text, TMessageKind) override { Count(text.size()); }
    void Request(std::string_view id) override { Count(id.size()); }
    void PrivateMessage(std::string_view id, std::string_view text) override
    {
        Count(id.size() + text.size());
    }
    // Adds the number of entries, not their bytes, so Bytes is a sum that depends on each call
    // rather than the volume of the traffic.
    void UserList(const std::vector<TUserRecord>& users) override { Count(users.size()); }
    void UserInfo(std::string_view id, std::string_view avatar, std::string_view nick) override
    {
        Count(id.size() + avatar.size() + nick.size());
    }
    void UserStatus(std::string_view id, TUserStatus status) override { Count(id.size() + status); }
    void ChannelList(const std::vector<std::string_view>& channels) override { Count(channels.size()); }
    void ServerError(std::string_view text) override { Count(text.size()); }

private:
    void Count(std::size_t bytes)
    {
        ++Calls;
        Bytes += bytes;
    }
};

// Mostly chat lines with cp1251 text, some state and info changes, now and then a user list.
std::string MakeStream()
{
    // The fixed seed gives the same sequence in each process, so runs are compared on the same
    // stream.
    std::mt19937 random(2000);
    auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    auto text = [&](int length) {
        std::string t;
        // About a third are spaces; the rest lie in 0xE0 to 0xFF, the small Cyrillic letters of
        // cp1251, so no separator turns up inside the text.
        for (int i = 0; i < length; ++i)
            t.push_back(pick(3) == 0 ? ' ' : static_cast<char>(0xE0 + pick(32)));
        return t;
    };
    auto nick = [&] { return "user" + std::to_string(pick(500)); };
    std::string stream;
    stream.reserve(kStreamSize + 4096);
    // The size is checked before a frame is added, so the stream runs over by at most one frame.
    // The largest, a list of 30 users at about 20 bytes each, fits well within the 4096 bytes
    // reserved for it.
    while (stream.size() < kStreamSize) {
        // The bounds below are cumulative: 70% styled lines, 10% plain lines, 10% status, 5% info,
        // 4% code 6 and 1% user lists. A pick of 92, for example, is past 90 and below 95 and
        // gives a frame of code 13.
        const int kind = pick(100);
        if (kind < 70) {
            stream += BuildFrame(
                4, 1, {"Tahoma|16711680|10|b" + std::string(1, GS) + nick() + ": " + text(20 + pick(100))});
        } else if (kind < 80) {
            stream +=
                BuildFrame(4, static_cast<std::uint8_t>(2 + pick(3)), {nick() + ": " + text(10 + pick(60))});
        } else if (kind < 90) {
            stream += BuildFrame(4, 14, {std::to_string(pick(500)), pick(2) ? "g" : "o"});
        } else if (kind < 95) {
            stream += BuildFrame(4, 13, {std::to_string(pick(500)), nick(), "cat.gif"});
        } else if (kind < 99) {
            stream += BuildFrame(4, 6, {std::to_string(pick(500)), text(10 + pick(60))});
        } else {
            std::string users;
            for (int i = 0; i < 30; ++i) {
                if (i > 0)
                    users.push_back(RS);
                users += nick() + GS + std::to_string(i) + GS + "cat.gif" + GS + "o";
            }
            stream += BuildFrame(4, 9, {users});
        }
    }
    return stream;
}

const std::string& Stream()
{
    // Built once, at the first call, and shared by the benchmarks here. They call this ahead of
    // their timed loops, so the building is not measured.
    static const std::string stream = MakeStream();
    return stream;
}

void BM_ReceivePath(benchmark::State& state)
{
    const std::string& stream = Stream();
    for (auto _ : state) {
        // New for each pass, so that no partial frame or count carries over from the pass before.
        TFrameBuffer buffer;
        TCountingSink sink;
        for (std::size_t pos = 0; pos < stream.size(); pos += kReadSize) {
            buffer.Feed(stream.data() + pos, std::min(kReadSize, stream.size() - pos),
                        [&](std::string_view frame) {
                            // An exception costs only the frame that raised it: it does not pass
                            // through Feed, and the rest of the stream is still measured.
                            try {
                                DispatchFrame(frame, sink);
                            } catch (...) {
                            }
                            return true;
                        });
        }
        benchmark::DoNotOptimize(sink.Bytes);
        // Set anew in each pass, not added up, so it shows the handler calls of one pass over the
        // stream.
        state.counters["frames"] = static_cast<double>(sink.Calls);
    }
    // Every pass reads the whole stream, so passes times its size gives the throughput in bytes
    // per second.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * stream.size()));
}
// AddMinimum yields the BM_ReceivePath_min entry that main looks up by name; renaming the function
// here leaves that ratio not measured.
BENCHMARK(BM_ReceivePath)->Unit(benchmark::kMillisecond)->Apply(AddMinimum);

// Reassembly alone, to show what the dispatch adds.
void BM_Reassembly(benchmark::State& state)
{
    const std::string& stream = Stream();
    for (auto _ : state) {
        TFrameBuffer buffer;
        std::size_t frames = 0;
        for (std::size_t pos = 0; pos < stream.size(); pos += kReadSize) {
            buffer.Feed(stream.data() + pos, std::min(kReadSize, stream.size() - pos),
                        [&](std::string_view frame) {
                            // Summing the sizes uses each frame without looking into it, so the
                            // difference from BM_ReceivePath is the dispatch and the counting.
                            frames += frame.size();
                            return true;
                        });
        }
        benchmark::DoNotOptimize(frames);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * stream.size()));
}
BENCHMARK(BM_Reassembly)->Unit(benchmark::kMillisecond)->Apply(AddMinimum);

// The floor that the receive path is held against: finding each separator in the stream as one
// block, with no reads, no reassembly and no decoding.
void BM_MemchrEveryUs(benchmark::State& state)
{
    const std::string& stream = Stream();
    for (auto _ : state) {
        std::size_t count = 0;
        const char* pos = stream.data();
        const char* end = pos + stream.size();
        // When the last byte is a US, pos reaches end and the search over zero bytes returns null,
        // which ends the loop.
        while (const void* us = std::memchr(pos, US, static_cast<std::size_t>(end - pos))) {
            ++count;
            pos = static_cast<const char*>(us) + 1;
        }
        benchmark::DoNotOptimize(count);
        // Counts separators, where the counter of the same name in BM_ReceivePath counts handler
        // calls.
        state.counters["frames"] = static_cast<double>(count);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * stream.size()));
}
BENCHMARK(BM_MemchrEveryUs)->Unit(benchmark::kMillisecond)->Apply(AddMinimum);
} // namespace
