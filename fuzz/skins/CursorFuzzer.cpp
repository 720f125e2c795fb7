// The Windows cursor readers (".cur" and animated ".ani") over arbitrary file bytes.
#include "FuzzCheck.h"
#include "FuzzGuiApp.h"
#include "TSkinCursor.h"

#include <cstddef>
#include <cstdint>

namespace {
// Frames of an animation, and a picture side no cursor file can reasonably ask for.
constexpr qsizetype kMaxFrames = 1000;
constexpr int kMaxSide = 1024;

void CheckCursor(const std::optional<TSkinCursor>& cursor)
{
    if (!cursor)
        return;
    Check(!cursor->Frames.isEmpty() && cursor->Frames.size() <= kMaxFrames);
    for (const TSkinCursor::TFrame& frame : cursor->Frames) {
        Check(!frame.Image.isNull());
        Check(frame.Image.width() <= kMaxSide && frame.Image.height() <= kMaxSide);
        Check(frame.DelayMs >= 0);
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    EnsureGuiApp();
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    CheckCursor(TSkinCursor::FromCur(bytes));
    CheckCursor(TSkinCursor::FromAni(bytes));
    CheckCursor(TSkinCursor::FromFile(QStringLiteral("x.cur"), bytes));
    return 0;
}
