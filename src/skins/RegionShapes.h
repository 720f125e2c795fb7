#pragma once

#include "TScanRegion.h"

#include <QList>
#include <QPoint>

#include <cstdint>

// The pixel sets of the Windows region calls, clipped to a box of kRegionClipSize each way from the
// window's corner. As there, the right and bottom edges of a rectangle or bounding box are outside and
// corners are swapped into order. Qt's regions break on huge shapes, and no window comes near this size.
inline constexpr int kRegionClipSize = 4096;

TScanRegion RectRegion(std::int64_t x1, std::int64_t y1, std::int64_t x2, std::int64_t y2);
// Each corner a quarter of an ellipse w wide and h high (clamped to the rectangle).
TScanRegion RoundRectRegion(std::int64_t x1, std::int64_t y1, std::int64_t x2, std::int64_t y2,
                            std::int64_t w, std::int64_t h);
TScanRegion EllipticRegion(std::int64_t x1, std::int64_t y1, std::int64_t x2, std::int64_t y2);
// Winding fill: every area the outline winds around is inside. Pixels count by their centres.
TScanRegion PolygonRegion(const QList<QPoint>& points);
