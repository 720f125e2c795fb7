#include "RegionShapes.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace {

using TSpans = std::vector<std::pair<int, int>>; // [begin, end) on one row

int Clamp(std::int64_t v)
{
    return int(std::clamp<std::int64_t>(v, 0, kRegionClipSize));
}

// Collects rows top to bottom and merges runs of identical rows into bands, the form setRects wants.
class TBandBuilder
{
public:
    void AddRow(int y, TSpans spans)
    {
        if (y != FBandTop + FBandHeight || spans != FSpans) {
            Flush();
            FBandTop = y;
            FBandHeight = 0;
            FSpans = std::move(spans);
        }
        ++FBandHeight;
    }

    QRegion Finish()
    {
        Flush();
        QRegion region;
        if (!FRects.empty()) {
            region.setRects(FRects.data(), int(FRects.size()));
        }
        return region;
    }

private:
    void Flush()
    {
        for (const auto& [begin, end] : FSpans) {
            FRects.emplace_back(begin, FBandTop, end - begin, FBandHeight);
        }
        FSpans.clear();
    }

    std::vector<QRect> FRects;
    TSpans FSpans;
    int FBandTop = 0;
    int FBandHeight = 0;
};

// First pixel of row d of an ellipse w by h (its box from 0 to w): pixels count by their centres.
int EllipseInset(double w, double h, int d)
{
    const double t = (d + 0.5 - h / 2) / (h / 2);
    const double half = w / 2 * std::sqrt(std::max(0.0, 1 - t * t));
    return int(std::ceil(w / 2 - half - 0.5 - 1e-9));
}

} // namespace

QRegion RectRegion(std::int64_t x1, std::int64_t y1, std::int64_t x2, std::int64_t y2)
{
    const int left = Clamp(std::min(x1, x2));
    const int right = Clamp(std::max(x1, x2));
    const int top = Clamp(std::min(y1, y2));
    const int bottom = Clamp(std::max(y1, y2));
    if (left >= right || top >= bottom) {
        return {};
    }
    return QRegion(left, top, right - left, bottom - top);
}

QRegion RoundRectRegion(std::int64_t x1, std::int64_t y1, std::int64_t x2, std::int64_t y2, std::int64_t w,
                        std::int64_t h)
{
    const std::int64_t left = std::min(x1, x2);
    const std::int64_t right = std::max(x1, x2);
    const std::int64_t top = std::min(y1, y2);
    const std::int64_t bottom = std::max(y1, y2);
    w = std::min(std::abs(w), right - left);
    h = std::min(std::abs(h), bottom - top);
    if (w < 2 || h < 2) {
        return RectRegion(left, top, right, bottom);
    }
    TBandBuilder bands;
    for (int y = Clamp(top); y < Clamp(bottom); ++y) {
        const std::int64_t d = std::min(y - top, bottom - 1 - y);
        const std::int64_t inset = 2 * d + 1 < h ? EllipseInset(double(w), double(h), int(d)) : 0;
        const int begin = Clamp(left + inset);
        const int end = Clamp(right - inset);
        bands.AddRow(y, begin < end ? TSpans{{begin, end}} : TSpans{});
    }
    return bands.Finish();
}

QRegion EllipticRegion(std::int64_t x1, std::int64_t y1, std::int64_t x2, std::int64_t y2)
{
    return RoundRectRegion(x1, y1, x2, y2, std::abs(x2 - x1), std::abs(y2 - y1));
}

QRegion PolygonRegion(const QList<QPoint>& points)
{
    if (points.isEmpty()) {
        return {};
    }
    int minY = points.front().y();
    int maxY = minY;
    for (const QPoint& p : points) {
        minY = std::min(minY, p.y());
        maxY = std::max(maxY, p.y());
    }
    TBandBuilder bands;
    std::vector<std::pair<double, int>> crossings;
    for (int y = Clamp(minY); y < Clamp(maxY); ++y) {
        const double yc = y + 0.5; // never a vertex row, so no edge case at the vertices
        crossings.clear();
        for (qsizetype i = 0; i < points.size(); ++i) {
            const QPoint a = points[i];
            const QPoint b = points[(i + 1) % points.size()];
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
            if (before == 0 && winding != 0) {
                start = x;
            } else if (before != 0 && winding == 0) {
                const int begin = Clamp(std::int64_t(std::ceil(start - 0.5)));
                const int end = Clamp(std::int64_t(std::ceil(x - 0.5)));
                if (begin >= end) {
                    continue;
                }
                if (!spans.empty() && spans.back().second >= begin) {
                    spans.back().second = std::max(spans.back().second, end);
                } else {
                    spans.emplace_back(begin, end);
                }
            }
        }
        bands.AddRow(y, std::move(spans));
    }
    return bands.Finish();
}
