/*
 * Computes the colour dialog's two pictures pixel by pixel with integer arithmetic. For the colour
 * field, HueAt gives the pure hue of a column and Shade then whitens or darkens each channel by
 * row.
 */
#include "ColorPictures.h"

#include <QColor>

#include <algorithm>
#include <array>

namespace {

constexpr int kSixth = 64;
constexpr int kFullRow = 64;
constexpr int kDarkenPerRow = 4;
constexpr int kGreyRight = 67;

// Each sixth moves one channel from 0 to 255 or back: blue, magenta, red, yellow, green, cyan, blue.
struct TRamp
{
    int Channel; // 0 red, 1 green, 2 blue
    bool Rising;
};
constexpr std::array<TRamp, 6> kRamps = {
    {{0, true}, {2, false}, {1, true}, {0, false}, {2, true}, {1, false}}};

std::array<int, 3> HueAt(int x)
{
    // Starts from blue, applies the end state of each finished sixth, then moves the current
    // channel part of the way. For x = 100, sixth 0 leaves red at 255 and step is 36 * 255 / 64 =
    // 143, giving (255, 0, 112). x must stay below 384, or kRamps is read past its end.
    std::array<int, 3> rgb = {0, 0, 255};
    const int sixth = x / kSixth;
    for (int i = 0; i < sixth; ++i)
        rgb[static_cast<std::size_t>(kRamps[static_cast<std::size_t>(i)].Channel)] =
            kRamps[static_cast<std::size_t>(i)].Rising ? 255 : 0;
    const TRamp& ramp = kRamps[static_cast<std::size_t>(sixth)];
    const int step = (x % kSixth) * 255 / kSixth;
    rgb[static_cast<std::size_t>(ramp.Channel)] = ramp.Rising ? step : 255 - step;
    return rgb;
}

int Shade(int channel, int row)
{
    // Multiplying before dividing keeps the precision: channel 0 at row 32 gives 255 - 127 = 128.
    if (row <= kFullRow)
        return 255 + (channel - 255) * row / kFullRow;
    // The last row, 107, has level 255 - 4 * 43 = 83.
    const int level = std::max(0, 255 - kDarkenPerRow * (row - kFullRow));
    return channel * level / 255;
}

} // namespace

QImage MakePaletteImage()
{
    QImage image(kPaletteWidth, kPaletteHeight, QImage::Format_RGB888);
    for (int x = 0; x < kPaletteWidth; ++x) {
        const std::array<int, 3> hue = HueAt(x);
        for (int y = 0; y < kPaletteHeight; ++y)
            image.setPixelColor(x, y, QColor(Shade(hue[0], y), Shade(hue[1], y), Shade(hue[2], y)));
    }
    return image;
}

QImage MakeGreyImage()
{
    QImage image(kPaletteWidth, kGreyHeight, QImage::Format_RGB888);
    for (int x = 0; x < kPaletteWidth; ++x) {
        const int grey = 255 - (255 - kGreyRight) * x / (kPaletteWidth - 1);
        for (int y = 0; y < kGreyHeight; ++y)
            image.setPixelColor(x, y, QColor(grey, grey, grey));
    }
    return image;
}
