#pragma once

// The sizes of the program's own pictures, shared by tools/artgen, which paints them, and the main
// window, which carries them.
namespace Artwork {
inline constexpr int kSplashWidth = 263;
inline constexpr int kSplashHeight = 268;
inline constexpr int kLampSize = 10;
inline constexpr int kTrayFrameCount = 6;
inline constexpr int kCursorSize = 32;
} // namespace Artwork
