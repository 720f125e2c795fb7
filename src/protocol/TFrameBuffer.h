#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// Reassembles frames across reads: bytes are appended as they arrive, whole frames (ending in US)
// are taken out in order, and an unfinished frame waits for the next read. The result never
// depends on where the reads were cut.
class TFrameBuffer
{
public:
    // A frame longer than this (US not counted) is dropped up to its US; the connection goes on.
    // So at most this much of an unfinished frame is ever held.
    static constexpr std::size_t MaxFrameSize = 1 << 20;

    // Zero bytes are dropped one by one; nothing else of the read is lost.
    void Append(const char* data, std::size_t size);
    void Append(std::string_view data) { Append(data.data(), data.size()); }

    // The next whole frame, US included; valid until the next Append or Clear.
    std::optional<std::string_view> TakeFrame();

    void Clear();
    std::size_t Pending() const { return FData.size() - FStart; }
    bool Discarding() const { return FDiscarding; }

private:
    void Compact();
    void AppendRun(const char* data, std::size_t size);
    void AppendLongRun(const char* data, std::size_t size);

    std::string FData;
    std::size_t FStart = 0;   // first byte not yet taken
    std::size_t FScanned = 0; // bytes from FStart on known to hold no US
    std::size_t FTail = 0;    // bytes of the unfinished frame at the end of FData
    bool FDiscarding = false; // inside an oversized frame, dropping up to its US
};
