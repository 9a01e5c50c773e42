#include "units/RangeGrid.h"

#include "shell/Geo.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <map>
#include <optional>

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

    // Part of the change a step makes: the rows dyLow to dyHigh of column dx, relative to the
    // walk tile stepped from, lose (sign -1) or gain (sign +1) the footprint.
    struct StepRun
    {
        int dx;
        int dyLow;
        int dyHigh;
        int sign;
    };

    // The change of one step, with the box that holds it, so that a step well inside the map can
    // skip the edge checks.
    struct Step
    {
        std::vector<StepRun> runs;
        int dxLow = 0, dxHigh = -1, dyLow = 0, dyHigh = -1;
    };

    // Steps of up to this many walk tiles along each axis have their change kept: a unit seen
    // every frame steps at most one walk tile each way.
    constexpr int keptStep = 2;
    constexpr int keptSteps = 2 * keptStep + 1;

    // The offsets of one type and range, and the same as columns.
    struct Footprint
    {
        Offsets offsets;
        std::vector<Column> columns;
        // One column for every dx from the first to the last, so columns[dx - first dx] is dx's.
        bool everyColumn = false;
        // The change of each short step (ddx, ddy) at [(ddx + keptStep) x keptSteps + ddy + keptStep],
        // worked out on the step's first use.
        std::array<std::optional<Step>, keptSteps * keptSteps> steps;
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
    // The tiles the footprint covers after a step of (ddx, ddy) and not before lose nothing and
    // gain it; those it covered before and not after lose it. Each column's changes as runs,
    // columns in order.
    Step computeStep(const Offsets &offsets, int ddx, int ddy)
    {
        Step step;
        if (offsets.empty()) return step;
        int dxLow = offsets.front().first, dxHigh = offsets.back().first, dyLow = offsets.front().second, dyHigh = dyLow;
        for (const auto &[dx, dy] : offsets)
        {
            dyLow = std::min(dyLow, dy);
            dyHigh = std::max(dyHigh, dy);
        }
        // A window holding the footprint both before and after the step.
        const int left = dxLow + std::min(0, ddx), top = dyLow + std::min(0, ddy);
        const int columns = dxHigh - dxLow + std::abs(ddx) + 1, rows = dyHigh - dyLow + std::abs(ddy) + 1;
        std::vector<signed char> change(std::size_t(columns) * std::size_t(rows), 0);
        for (const auto &[dx, dy] : offsets)
        {
            change[std::size_t(dx - left) * std::size_t(rows) + std::size_t(dy - top)] -= 1;
            change[std::size_t(dx + ddx - left) * std::size_t(rows) + std::size_t(dy + ddy - top)] += 1;
        }
        for (int c = 0; c < columns; ++c)
            for (int r = 0; r < rows;)
            {
                const int sign = change[std::size_t(c) * std::size_t(rows) + std::size_t(r)];
                int end = r + 1;
                while (end < rows && change[std::size_t(c) * std::size_t(rows) + std::size_t(end)] == sign) ++end;
                if (sign != 0) step.runs.push_back({c + left, r + top, end - 1 + top, sign});
                r = end;
            }
        if (step.runs.empty()) return step;
        step.dxLow = step.runs.front().dx;
        step.dxHigh = step.runs.back().dx;
        step.dyLow = step.runs.front().dyLow;
        step.dyHigh = step.runs.front().dyHigh;
        for (const StepRun &run : step.runs)
        {
            step.dyLow = std::min(step.dyLow, run.dyLow);
            step.dyHigh = std::max(step.dyHigh, run.dyHigh);
        }
        return step;
    }

    Footprint &footprint(BWAPI::UnitType type, int range)
    {
        auto &cache = offsetCache();
        const auto key = std::make_pair(int(type), range);
        if (auto it = cache.find(key); it != cache.end()) return it->second;
        Footprint made{computeOffsets(type, range), {}, false, {}};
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
    Footprint &f = footprint(type, range);
    const int ddx = toCx - fromCx, ddy = toCy - fromCy;
    if (std::abs(ddx) <= keptStep && std::abs(ddy) <= keptStep)
    {
        auto &kept = f.steps[std::size_t((ddx + keptStep) * keptSteps + ddy + keptStep)];
        if (!kept) kept = computeStep(f.offsets, ddx, ddy);
        const Step &step = *kept;
        if (fromCx + step.dxLow >= 0 && fromCx + step.dxHigh < width && fromCy + step.dyLow >= 0 &&
            fromCy + step.dyHigh < height)
        {
            // The runs are short: a cell or two at each end of a column.
            int *origin = data.data() + std::ptrdiff_t(fromCx) * height + fromCy;
            for (const StepRun &run : step.runs)
            {
                int *column = origin + std::ptrdiff_t(run.dx) * height;
                const int value = run.sign * delta;
                for (int dy = run.dyLow; dy <= run.dyHigh; ++dy) column[dy] += value;
            }
            return;
        }
        for (const StepRun &run : step.runs)
        {
            const int wx = fromCx + run.dx;
            if (wx < 0 || wx >= width) continue;
            const int low = std::max(0, fromCy + run.dyLow);
            const int high = std::min(height - 1, fromCy + run.dyHigh);
            addRun(data.data() + std::size_t(wx) * std::size_t(height), low, high, run.sign * delta);
        }
        return;
    }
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
