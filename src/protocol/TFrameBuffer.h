#pragma once

#include "Codec.h"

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
    // A frame longer than its limit (US not counted) is dropped up to its US; the connection goes
    // on. So at most MaxUserListSize of an unfinished frame is ever held.
    static constexpr std::size_t kMaxFrameSize = 1 << 20;
    // The user list carries the whole roster: 100,000 users take about 3 MB.
    static constexpr std::size_t kMaxUserListSize = 16 << 20;
    static constexpr std::size_t LimitOf(char frameClass, char code)
    {
        return frameClass == 4 && code == 9 ? kMaxUserListSize : kMaxFrameSize;
    }

    // Zero bytes are dropped one by one; nothing else of the read is lost.
    void Append(const char* data, std::size_t size);
    void Append(std::string_view data) { Append(data.data(), data.size()); }

    // The next whole frame, US included; valid until the next Append or Clear.
    std::optional<std::string_view> TakeFrame();

    // Append and TakeFrame in one, handing each whole frame to `onFrame` in order; frames that lie
    // whole within `data` are handed over in place, without a copy. When `onFrame` returns false
    // the rest of `data` is dropped (the caller is about to Clear).
    template <class TOnFrame> void Feed(const char* data, std::size_t size, TOnFrame&& onFrame);

    void Clear();
    std::size_t Pending() const { return FData.size() - FStart; }
    bool Discarding() const { return FDiscarding; }

private:
    template <class TOnFrame> bool TakeAll(TOnFrame& onFrame);
    void Compact();
    void AppendRun(const char* data, std::size_t size);
    void AppendLongRun(const char* data, std::size_t size);
    std::size_t LimitOfCurrent(const char* data, std::size_t size) const;

    std::string FData;
    std::size_t FStart = 0;   // first byte not yet taken
    std::size_t FScanned = 0; // bytes from FStart on known to hold no US
    std::size_t FTail = 0;    // bytes of the unfinished frame at the end of FData
    bool FDiscarding = false; // inside an oversized frame, dropping up to its US
};

template <class TOnFrame> bool TFrameBuffer::TakeAll(TOnFrame& onFrame)
{
    while (const auto frame = TakeFrame())
        if (!onFrame(*frame))
            return false;
    return true;
}

template <class TOnFrame> void TFrameBuffer::Feed(const char* data, std::size_t size, TOnFrame&& onFrame)
{
    if (!TakeAll(onFrame))
        return;
    const char* end = data + size;
    while (data < end) {
        // One pass finds the frame's end and any zero byte in it.
        const char* stop = FindEither(data, end, US, '\0');
        if (stop == end || *stop != US)
            break;
        const auto length = static_cast<std::size_t>(stop - data);
        if (Pending() > 0 || FDiscarding) {
            // The end of a frame begun in an earlier read.
            Append(data, length + 1);
            if (!TakeAll(onFrame))
                return;
        } else if (length <= (length < 2 ? kMaxFrameSize : LimitOf(data[0], data[1])) &&
                   !onFrame(std::string_view(data, length + 1))) {
            return;
        }
        data = stop + 1;
    }
    // An unfinished frame waits in the buffer; a zero byte has to be cut out, which needs the copy.
    if (data < end) {
        Append(data, static_cast<std::size_t>(end - data));
        TakeAll(onFrame);
    }
}
