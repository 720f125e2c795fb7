#include "TFrameBuffer.h"

#include "Codec.h"

#include <cstring>

namespace {
const char* FindByte(const char* from, const char* end, char byte)
{
    return static_cast<const char*>(std::memchr(from, byte, static_cast<std::size_t>(end - from)));
}
} // namespace

void TFrameBuffer::Append(const char* data, std::size_t size)
{
    Compact();
    const char* end = data + size;
    while (data < end) {
        const char* zero = FindByte(data, end, 0);
        const char* stop = zero ? zero : end;
        AppendRun(data, static_cast<std::size_t>(stop - data));
        data = zero ? zero + 1 : end;
    }
}

// A run holds no zero byte.
void TFrameBuffer::AppendRun(const char* data, std::size_t size)
{
    if (FDiscarding || FTail + size > kMaxFrameSize) {
        AppendLongRun(data, size);
        return;
    }
    FData.append(data, size);
    // Only the part after the run's last US is unfinished; it is short in a stream of frames.
    const char* end = data + size;
    const char* last = end;
    while (last > data && last[-1] != US)
        --last;
    FTail = last == data ? FTail + size : static_cast<std::size_t>(end - last);
}

// Frame by frame, so that an oversized frame is dropped whether or not its US came in this read.
void TFrameBuffer::AppendLongRun(const char* data, std::size_t size)
{
    const char* end = data + size;
    while (data < end) {
        const char* us = FindByte(data, end, US);
        const char* stop = us ? us : end;
        const auto length = static_cast<std::size_t>(stop - data);
        if (!FDiscarding && FTail + length > LimitOfCurrent(data, length)) {
            FData.resize(FData.size() - FTail);
            FTail = 0;
            FScanned = 0;
            FDiscarding = true;
        }
        if (FDiscarding) {
            FDiscarding = !us;
        } else {
            FData.append(data, static_cast<std::size_t>(us ? us + 1 - data : length));
            FTail = us ? 0 : FTail + length;
        }
        data = us ? us + 1 : end;
    }
}

// The limit of the frame that the unfinished tail and then `data` make up.
std::size_t TFrameBuffer::LimitOfCurrent(const char* data, std::size_t size) const
{
    const char* tail = FData.data() + FData.size() - FTail;
    char head[2];
    std::size_t known = 0;
    for (std::size_t i = 0; i < FTail && known < 2; ++i)
        head[known++] = tail[i];
    for (std::size_t i = 0; i < size && known < 2; ++i)
        head[known++] = data[i];
    return known < 2 ? kMaxFrameSize : LimitOf(head[0], head[1]);
}

std::optional<std::string_view> TFrameBuffer::TakeFrame()
{
    const std::size_t from = FStart + FScanned;
    const char* base = FData.data();
    const char* us = FindByte(base + from, base + FData.size(), US);
    if (!us) {
        FScanned = FData.size() - FStart;
        return std::nullopt;
    }
    const std::size_t length = static_cast<std::size_t>(us - (base + FStart)) + 1;
    std::string_view frame(base + FStart, length);
    FStart += length;
    FScanned = 0;
    return frame;
}

void TFrameBuffer::Clear()
{
    FData.clear();
    FStart = 0;
    FScanned = 0;
    FTail = 0;
    FDiscarding = false;
}

void TFrameBuffer::Compact()
{
    if (FStart == 0)
        return;
    FData.erase(0, FStart);
    FStart = 0;
}
