#pragma once

#include <QList>
#include <QRegion>

#include <cstdint>

// The pixel sets of the Windows region calls, clipped to kRegionClip. As there, the right and bottom
// edges of a rectangle or bounding box are outside; corners are swapped into order.
// Qt's regions break on huge shapes, and no window is anywhere near this big, so every shape is clipped.
inline constexpr int kRegionClipSize = 4096;

QRegion RectRegion(std::int64_t x1, std::int64_t y1, std::int64_t x2, std::int64_t y2);
// Each corner a quarter of an ellipse w wide and h high (clamped to the rectangle).
QRegion RoundRectRegion(std::int64_t x1, std::int64_t y1, std::int64_t x2, std::int64_t y2, std::int64_t w,
                        std::int64_t h);
QRegion EllipticRegion(std::int64_t x1, std::int64_t y1, std::int64_t x2, std::int64_t y2);
// Winding fill: every area the outline winds around is inside. Pixels count by their centres.
QRegion PolygonRegion(const QList<QPoint>& points);
