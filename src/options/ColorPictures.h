#pragma once

#include <QImage>

inline constexpr int kPaletteWidth = 384;
inline constexpr int kPaletteHeight = 108;
inline constexpr int kGreyHeight = 24;

// The colour field: hue once around the circle from blue back to blue across the width, white at
// the top row, full strength at row 64, then darker by 4 levels a row.
QImage MakePaletteImage();
// The grey strip: grey 255 at the left edge falling evenly to 67 at the right edge.
QImage MakeGreyImage();
