#pragma once

#include <QRegion>

#include <utility>
#include <vector>

// A pixel set inside the clip box as sorted spans per row. Combining row by row stays linear in the
// spans, where Qt's own region operations grow far slower on shapes of thousands of rows.
class TScanRegion
{
public:
    using TSpans = std::vector<std::pair<int, int>>; // [begin, end), sorted, apart

    enum class TOp
    {
        And,
        Or,
        Xor,
    };

    explicit TScanRegion(int rows = 0) : FRows(std::size_t(rows)) {}

    int RowCount() const { return int(FRows.size()); }
    TSpans& Row(int y) { return FRows[std::size_t(y)]; }
    const TSpans& Row(int y) const { return FRows[std::size_t(y)]; }

    // This region becomes this op other.
    void Combine(const TScanRegion& other, TOp op);
    QRegion ToRegion() const;

private:
    static void CombineRow(const TSpans& a, const TSpans& b, TOp op, TSpans& out);

    std::vector<TSpans> FRows;
};
