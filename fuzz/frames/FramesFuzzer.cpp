// Reassembly and field decoding of arbitrary received bytes, cut into reads at bytes of the input.
#include "Codec.h"
#include "Frames.h"
#include "TFrameBuffer.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    // The first byte picks the read size, so split points vary with the input.
    const std::size_t chunk = 1 + data[0] % 64;
    std::string_view stream(reinterpret_cast<const char*>(data + 1), size - 1);
    TFrameBuffer buffer;
    for (std::size_t pos = 0; pos < stream.size(); pos += chunk) {
        buffer.Append(stream.substr(pos, chunk));
        while (auto frame = buffer.TakeFrame()) {
            std::string_view body = frame->size() > 2 ? frame->substr(2) : std::string_view();
            const int fields = CountSeparators(body, RS);
            for (int i = 1; i <= fields + 1 && i < 64; ++i)
                (void)GetField(GetField(body, RS, i), GS, 2);
            (void)DecodeUserList(body);
            (void)StatusFromLetters(body);
            (void)ReplaceAll(body, "%name", "x%namex");
        }
        if (buffer.Pending() > TFrameBuffer::MaxFrameSize + 64)
            __builtin_trap();
    }
    return 0;
}
