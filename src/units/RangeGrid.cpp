#include "units/RangeGrid.h"

#include "shell/Geo.h"

#include <algorithm>
#include <map>

// The offsets of one type and range as columns: for each dx in order, the contiguous dy from low
// to high (walk tiles of one column are adjacent in the grid).
struct RangeGrid::Column
{
    int dx;
    int dyLow;
    int dyHigh;
};

namespace
{
    using Offsets = RangeGrid::Offsets;
    using Column = RangeGrid::Column;

    // The offsets of one type and range, and the same as columns.
    struct Footprint
    {
        Offsets offsets;
        std::vector<Column> columns;
        // One column for every dx from the first to the last, so columns[dx - first dx] is dx's.
        bool everyColumn = false;
    };

    bool hasEveryColumn(const std::vector<Column> &columns)
    {
        for (std::size_t i = 0; i < columns.size(); ++i)
            if (columns[i].dx != columns.front().dx + int(i)) return false;
        return !columns.empty();
    }

    void addRun(int *cells, int low, int high, int delta)
    {
        // Eight cells a step where the column allows, so the compiler adds them at once.
        int wy = low;
        for (; wy + 8 <= high + 1; wy += 8)
            for (int k = 0; k < 8; ++k) cells[wy + k] += delta;
        for (; wy <= high; ++wy) cells[wy] += delta;
    }

    std::map<std::pair<int, int>, Footprint> &offsetCache()
    {
        static std::map<std::pair<int, int>, Footprint> cache;
        return cache;
    }

    std::vector<Column> columnsOf(const Offsets &offsets)
    {
        std::vector<Column> columns;
        for (const auto &[dx, dy] : offsets)
        {
            if (!columns.empty() && columns.back().dx == dx && columns.back().dyHigh + 1 == dy)
                columns.back().dyHigh = dy;
            else
                columns.push_back({dx, dy, dy});
        }
        return columns;
    }

    // Whether some pixel of the block [i0, i1] x [j0, j1] lies within `range` of the type's
    // footprint centred at (0, 0). The pixel closest to the footprint settles most blocks at once:
    // approximate distance is never below 59/64 of the larger gap, so a block whose nearest gaps are
    // beyond that bound holds no pixel in range; only the blocks on the boundary test every pixel.
    bool blockReached(const Geo::UnitDimensions &d, int range, int i0, int i1, int j0, int j1)
    {
        auto gap = [](int from, int to, int low, int high) { return std::max({0, low - to, from - high - 1}); };
        const int gapX = gap(i0, i1, -d.left, d.right);
        const int gapY = gap(j0, j1, -d.up, d.down);
        if (int(Geo::approxDistance(gapX, gapY)) <= range) return true;
        if (59 * std::max(gapX, gapY) > 64 * range) return false;
        // Each pixel's distance from the footprint, as the footprint's edge-to-point distance
        // gives it: the gap along each axis is the pixel's alone, so each is found once a column
        // or a row and the inlined approximation does the rest.
        int rowGaps[8];
        for (int j = j0; j <= j1; ++j) rowGaps[j - j0] = gap(j, j, -d.up, d.down);
        for (int i = i0; i <= i1; ++i)
        {
            const int columnGap = gap(i, i, -d.left, d.right);
            for (int j = j0; j <= j1; ++j)
                if (int(Geo::approxDistance(columnGap, rowGaps[j - j0])) <= range) return true;
        }
        return false;
    }

    // Every pixel offset (i, j) of the reach box within range of the footprint puts the walk tile
    // (i >> 3, j >> 3) in the set; the box is walked one walk tile of pixels at a time.
    Offsets computeOffsets(BWAPI::UnitType type, int range)
    {
        const Geo::UnitDimensions &d = Geo::dimensions(type);
        const int iLow = -(d.left + range), iHigh = d.right + range;
        const int jLow = -(d.up + range), jHigh = d.down + range;
        Offsets offsets;
        if (iLow > iHigh || jLow > jHigh) return offsets;
        for (int ox = iLow >> 3; ox <= iHigh >> 3; ++ox)
            for (int oy = jLow >> 3; oy <= jHigh >> 3; ++oy)
            {
                const int i0 = std::max(ox * 8, iLow), i1 = std::min(ox * 8 + 7, iHigh);
                const int j0 = std::max(oy * 8, jLow), j1 = std::min(oy * 8 + 7, jHigh);
                if (blockReached(d, range, i0, i1, j0, j1)) offsets.emplace_back(ox, oy);
            }
        return offsets;
    }
}

namespace
{
    const Footprint &footprint(BWAPI::UnitType type, int range)
    {
        auto &cache = offsetCache();
        const auto key = std::make_pair(int(type), range);
        if (auto it = cache.find(key); it != cache.end()) return it->second;
        Footprint made{computeOffsets(type, range), {}};
        made.columns = columnsOf(made.offsets);
        made.everyColumn = hasEveryColumn(made.columns);
        return cache.emplace(key, std::move(made)).first->second;
    }
}

const Offsets &RangeGrid::footprintOffsets(BWAPI::UnitType type, int range) { return footprint(type, range).offsets; }

void RangeGrid::forgetFootprintOffsets() { offsetCache().clear(); }

void RangeGrid::resize(int mapWidthTiles, int mapHeightTiles)
{
    width = mapWidthTiles * 4;
    height = mapHeightTiles * 4;
    data = decltype(data)(std::size_t(width) * std::size_t(height));
}

void RangeGrid::add(BWAPI::UnitType type, int range, int delta, int x, int y)
{
    addColumns(footprint(type, range).columns, delta, x, y);
}

void RangeGrid::addColumns(const std::vector<Column> &columns, int delta, int x, int y)
{
    const int cx = x >> 3;
    const int cy = y >> 3;
    for (const Column &column : columns)
    {
        const int wx = cx + column.dx;
        if (wx < 0 || wx >= width) continue;
        const int low = std::max(0, cy + column.dyLow);
        const int high = std::min(height - 1, cy + column.dyHigh);
        addRun(data.data() + std::size_t(wx) * std::size_t(height), low, high, delta);
    }
}

void RangeGrid::move(BWAPI::UnitType type, int range, int delta, int fromX, int fromY, int toX, int toY)
{
    const int fromCx = fromX >> 3, fromCy = fromY >> 3;
    const int toCx = toX >> 3, toCy = toY >> 3;
    if (fromCx == toCx && fromCy == toCy) return;
    const Footprint &f = footprint(type, range);
    // A small footprint (a unit's own occupancy) is cheaper rewritten whole than compared column
    // by column.
    if (!f.everyColumn || f.offsets.size() < 64)
    {
        addColumns(f.columns, -delta, fromX, fromY);
        addColumns(f.columns, delta, toX, toY);
        return;
    }
    const int firstDx = f.columns.front().dx;
    const int lastDx = f.columns.back().dx;
    // The rows one footprint covers in the map's column wx, as [low, high]; empty as high = low - 1,
    // so that the two parts of a difference below never overlap.
    auto rows = [&](int wx, int cx, int cy, int &low, int &high) {
        const int dx = wx - cx;
        if (dx < firstDx || dx > lastDx)
        {
            low = 0;
            high = -1;
            return;
        }
        const Column &column = f.columns[std::size_t(dx - firstDx)];
        low = std::max(0, cy + column.dyLow);
        high = std::min(height - 1, cy + column.dyHigh);
        if (high < low) high = low - 1;
    };
    const int wxLow = std::max(0, std::min(fromCx, toCx) + firstDx);
    const int wxHigh = std::min(width - 1, std::max(fromCx, toCx) + lastDx);
    for (int wx = wxLow; wx <= wxHigh; ++wx)
    {
        int fromLow, fromHigh, toLow, toHigh;
        rows(wx, fromCx, fromCy, fromLow, fromHigh);
        rows(wx, toCx, toCy, toLow, toHigh);
        int *cells = data.data() + std::size_t(wx) * std::size_t(height);
        // The rows left behind lose the footprint, the rows newly reached gain it.
        addRun(cells, fromLow, std::min(fromHigh, toLow - 1), -delta);
        addRun(cells, std::max(fromLow, toHigh + 1), fromHigh, -delta);
        addRun(cells, toLow, std::min(toHigh, fromLow - 1), delta);
        addRun(cells, std::max(toLow, fromHigh + 1), toHigh, delta);
    }
}
