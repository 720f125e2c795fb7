/*
 * Combines regions kept as rows of horizontal spans and turns them into a QRegion. Combine goes
 * row by row, settles rows where one side is empty by itself and leaves the rest to CombineRow.
 * Spans are half open, with the end just outside, and run from left to right within a row.
 */
#include "TScanRegion.h"

#include <algorithm>
#include <limits>

namespace {

bool Inside(bool a, bool b, TScanRegion::TOp op)
{
    switch (op) {
    case TScanRegion::TOp::And:
        return a && b;
    case TScanRegion::TOp::Or:
        return a || b;
    case TScanRegion::TOp::Xor:
        break;
    }
    return a != b;
}

// Boundary k of a row: the begin of span k/2 when k is even, its end when odd.
int Boundary(const TScanRegion::TSpans& row, std::size_t k)
{
    return k % 2 == 0 ? row[k / 2].first : row[k / 2].second;
}

} // namespace

// Walks the boundaries of both rows in ascending order and flips inA or inB at each one. For 0 to
// 10 Xor 5 to 15, the result is inside from 0, outside from 5, inside from 10 and outside from 15,
// which gives 0 to 5 and 10 to 15. out is cleared first, so it must not be one of the inputs.
void TScanRegion::CombineRow(const TSpans& a, const TSpans& b, TOp op, TSpans& out)
{
    out.clear();
    const std::size_t na = 2 * a.size();
    const std::size_t nb = 2 * b.size();
    std::size_t i = 0;
    std::size_t j = 0;
    bool inA = false;
    bool inB = false;
    bool was = false;
    int start = 0;
    while (i < na || j < nb) {
        // A finished row reports the largest int, so the other row's boundaries come first.
        const int xa = i < na ? Boundary(a, i) : std::numeric_limits<int>::max();
        const int xb = j < nb ? Boundary(b, j) : std::numeric_limits<int>::max();
        const int x = std::min(xa, xb);
        if (xa == x) {
            inA = !inA;
            ++i;
        }
        // Not an else: a boundary both rows share flips both at once, so 0 to 5 Or 5 to 9 gives
        // the single span 0 to 9.
        if (xb == x) {
            inB = !inB;
            ++j;
        }
        const bool inside = Inside(inA, inB, op);
        if (inside && !was)
            start = x;
        else if (!inside && was)
            out.emplace_back(start, x);
        was = inside;
    }
}

void TScanRegion::Combine(const TScanRegion& other, TOp op)
{
    // Rows only the other region has start empty here, so Or and Xor copy them and And leaves them
    // empty.
    if (other.RowCount() > RowCount())
        FRows.resize(other.FRows.size());
    TSpans scratch;
    static const TSpans kNone;
    for (int y = 0; y < RowCount(); ++y) {
        TSpans& row = Row(y);
        const TSpans& b = y < other.RowCount() ? other.Row(y) : kNone;
        // Against an empty row, And gives nothing, while Or and Xor keep this row as it is.
        if (b.empty()) {
            if (op == TOp::And)
                row.clear();
            continue;
        }
        if (row.empty()) {
            if (op != TOp::And)
                row = b;
            continue;
        }
        CombineRow(row, b, op, scratch);
        // The swap hands the old row's storage to scratch for the next round.
        row.swap(scratch);
    }
}

// Runs of identical rows become one band of rectangles, the form QRegion::setRects wants.
QRegion TScanRegion::ToRegion() const
{
    std::vector<QRect> rects;
    int y = 0;
    while (y < RowCount()) {
        int next = y + 1;
        while (next < RowCount() && Row(next) == Row(y))
            ++next;
        // Rows 3 to 7 that each hold the span 2 to 9 become one rectangle at (2, 3), 7 wide and 5
        // high. An empty row adds none.
        for (const auto& [begin, end] : Row(y))
            rects.emplace_back(begin, y, end - begin, next - y);
        y = next;
    }
    QRegion region;
    if (!rects.empty())
        region.setRects(rects.data(), int(rects.size()));
    return region;
}
