/*
 * Builds pixel regions row by row, each row a list of half-open [begin, end) spans inside the clip
 * box. Rectangles and rounded rectangles give at most one span per row, and the ellipse is a
 * rounded rectangle whose corners fill its whole box; polygons can give several. Curves and slopes
 * are computed from unclipped coordinates, so a shape partly outside the box keeps its true
 * outline.
 */
#include "RegionShapes.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace {

using TSpans = TScanRegion::TSpans;

int Clamp(std::int64_t v)
{
    return int(std::clamp<std::int64_t>(v, 0, kRegionClipSize));
}

// First pixel of row d of an ellipse w by h (its box from 0 to w): pixels count by their centres.
int EllipseInset(double w, double h, int d)
{
    const double t = (d + 0.5 - h / 2) / (h / 2);
    const double half = w / 2 * std::sqrt(std::max(0.0, 1 - t * t));
    // Finds the first pixel whose centre is inside. For w = h = 10 and d = 0, half is about 2.18,
    // so 5 - 2.18 - 0.5 = 2.32 rounds up to 3. The 1e-9 keeps a rounding error from pushing an
    // exact integer up by one.
    return int(std::ceil(w / 2 - half - 0.5 - 1e-9));
}

} // namespace

TScanRegion RectRegion(std::int64_t x1, std::int64_t y1, std::int64_t x2, std::int64_t y2)
{
    const int left = Clamp(std::min(x1, x2));
    const int right = Clamp(std::max(x1, x2));
    const int top = Clamp(std::min(y1, y2));
    const int bottom = Clamp(std::max(y1, y2));
    TScanRegion region(kRegionClipSize);
    if (left < right)
        for (int y = top; y < bottom; ++y)
            region.Row(y) = {{left, right}};
    return region;
}

TScanRegion RoundRectRegion(std::int64_t x1, std::int64_t y1, std::int64_t x2, std::int64_t y2,
                            std::int64_t w, std::int64_t h)
{
    const std::int64_t left = std::min(x1, x2);
    const std::int64_t right = std::max(x1, x2);
    const std::int64_t top = std::min(y1, y2);
    const std::int64_t bottom = std::max(y1, y2);
    w = std::min(std::abs(w), right - left);
    h = std::min(std::abs(h), bottom - top);
    // Too small to round anything; this also keeps a zero h out of the division in EllipseInset.
    if (w < 2 || h < 2)
        return RectRegion(left, top, right, bottom);
    TScanRegion region(kRegionClipSize);
    for (int y = Clamp(top); y < Clamp(bottom); ++y) {
        // The distance to the nearer of the top and bottom edges, so one formula serves both ends.
        const std::int64_t d = std::min(y - top, bottom - 1 - y);
        const std::int64_t inset = 2 * d + 1 < h ? EllipseInset(double(w), double(h), int(d)) : 0;
        const int begin = Clamp(left + inset);
        const int end = Clamp(right - inset);
        if (begin < end)
            region.Row(y) = {{begin, end}};
    }
    return region;
}

TScanRegion EllipticRegion(std::int64_t x1, std::int64_t y1, std::int64_t x2, std::int64_t y2)
{
    return RoundRectRegion(x1, y1, x2, y2, std::abs(x2 - x1), std::abs(y2 - y1));
}

TScanRegion PolygonRegion(const QList<QPoint>& points)
{
    TScanRegion region(kRegionClipSize);
    if (points.isEmpty())
        return region;
    int minY = points.front().y();
    int maxY = minY;
    for (const QPoint& p : points) {
        minY = std::min(minY, p.y());
        maxY = std::max(maxY, p.y());
    }
    std::vector<std::pair<double, int>> crossings;
    for (int y = Clamp(minY); y < Clamp(maxY); ++y) {
        const double yc = y + 0.5; // never a vertex row, so no edge case at the vertices
        crossings.clear();
        for (qsizetype i = 0; i < points.size(); ++i) {
            const QPoint a = points[i];
            // The remainder joins the last point to the first and closes the outline.
            const QPoint b = points[(i + 1) % points.size()];
            // A horizontal edge has both ends on one side and is skipped, so the division below
            // never meets zero.
            if ((a.y() < yc) != (b.y() < yc)) {
                const double x = a.x() + (yc - a.y()) * (double(b.x()) - a.x()) / (double(b.y()) - a.y());
                crossings.emplace_back(x, b.y() > a.y() ? 1 : -1);
            }
        }
        std::sort(crossings.begin(), crossings.end());
        TSpans spans;
        int winding = 0;
        double start = 0;
        for (const auto& [x, direction] : crossings) {
            const int before = winding;
            winding += direction;
            // A span opens when winding leaves 0 and closes when it returns, so an inner loop in
            // the same direction (1, 2, 1, 0) leaves no hole.
            if (before == 0 && winding != 0) {
                start = x;
            } else if (before != 0 && winding == 0) {
                // Edges at 2.3 and 5.5 give begin 2 and end 5: pixels 2 to 4 have their centres
                // inside.
                const int begin = Clamp(std::int64_t(std::ceil(start - 0.5)));
                const int end = Clamp(std::int64_t(std::ceil(x - 0.5)));
                if (begin >= end)
                    continue;
                // Spans that touch after rounding are joined, so those of a row stay sorted and
                // apart.
                if (!spans.empty() && spans.back().second >= begin)
                    spans.back().second = std::max(spans.back().second, end);
                else
                    spans.emplace_back(begin, end);
            }
        }
        region.Row(y) = std::move(spans);
    }
    return region;
}
