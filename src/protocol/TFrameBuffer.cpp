#include "TFrameBuffer.h"

#include "Codec.h"

#include <cstring>

void TFrameBuffer::Append(const char* data, std::size_t size)
{
    Compact();
    const char* end = data + size;
    while (data < end) {
        if (FDiscarding) {
            auto* us = static_cast<const char*>(std::memchr(data, US, static_cast<std::size_t>(end - data)));
            if (!us)
                return;
            FDiscarding = false;
            data = us + 1;
            continue;
        }
        auto* zero = static_cast<const char*>(std::memchr(data, 0, static_cast<std::size_t>(end - data)));
        const char* stop = zero ? zero : end;
        FData.append(data, static_cast<std::size_t>(stop - data));
        data = zero ? zero + 1 : end;
        LimitUnfinished();
    }
}

std::optional<std::string_view> TFrameBuffer::TakeFrame()
{
    const std::size_t from = FStart + FScanned;
    auto* base = FData.data();
    auto* us = static_cast<const char*>(std::memchr(base + from, US, FData.size() - from));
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
    FDiscarding = false;
}

void TFrameBuffer::Compact()
{
    if (FStart == 0)
        return;
    FData.erase(0, FStart);
    FStart = 0;
}

void TFrameBuffer::LimitUnfinished()
{
    // Only the tail after the last US can be unfinished; whole frames before it wait to be taken.
    const std::size_t lastUs = FData.rfind(US);
    const std::size_t tailStart = lastUs == std::string::npos ? FStart : lastUs + 1;
    if (FData.size() - tailStart <= MaxFrameSize)
        return;
    FData.resize(tailStart);
    FScanned = 0;
    FDiscarding = true;
}
