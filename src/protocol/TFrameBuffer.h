#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// Reassembles frames across reads: bytes are appended as they arrive, whole frames (ending in US)
// are taken out in order, and an unfinished frame waits for the next read.
class TFrameBuffer
{
public:
    // An unfinished frame longer than this is dropped up to its next US; the connection goes on.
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
    void LimitUnfinished();

    std::string FData;
    std::size_t FStart = 0;   // first byte not yet taken
    std::size_t FScanned = 0; // bytes from FStart on known to hold no US
    bool FDiscarding = false; // inside an oversized frame, dropping up to its US
};
