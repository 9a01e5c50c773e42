#include "combat/CombatSimTargetGrid.h"

#include <algorithm>
#include <cstddef>

namespace
{
    // Buckets are at least this wide (pixels), and a grid at most this many buckets a side, so
    // that a side spread over the whole map still takes few buckets to build.
    constexpr int smallestCell = 64;
    constexpr int mostCellsAcross = 16;

    // Rounds towards minus infinity, for positions left of or above the grid.
    int floorDiv(int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

    long long squared(long long v) { return v * v; }
}

void CombatSimTargetGrid::build(const std::vector<SimUnit> &others, bool flying)
{
    entries.clear();
    starts.clear();
    columns = rows = 0;
    const auto counts = [flying](const SimUnit &e) { return e.health > 0 && !e.untargetable && e.flying == flying; };
    int minX = 0, minY = 0, maxX = 0, maxY = 0;
    bool any = false;
    for (const SimUnit &e : others)
    {
        if (!counts(e)) continue;
        if (!any)
        {
            minX = maxX = e.x;
            minY = maxY = e.y;
            any = true;
            continue;
        }
        minX = std::min(minX, e.x);
        maxX = std::max(maxX, e.x);
        minY = std::min(minY, e.y);
        maxY = std::max(maxY, e.y);
    }
    if (!any) return;

    const long long extent = std::max((long long)maxX - minX, (long long)maxY - minY) + 1;
    cellSize = int(std::max<long long>(smallestCell, (extent + mostCellsAcross - 1) / mostCellsAcross));
    originX = minX;
    originY = minY;
    columns = int(((long long)maxX - minX) / cellSize) + 1;
    rows = int(((long long)maxY - minY) / cellSize) + 1;

    // A counting sort by bucket keeps each bucket's entries in index order.
    const auto bucketOf = [this](const SimUnit &e) {
        return std::size_t((e.y - originY) / cellSize) * std::size_t(columns) + std::size_t((e.x - originX) / cellSize);
    };
    starts.assign(std::size_t(columns) * std::size_t(rows) + 1, 0);
    for (const SimUnit &e : others)
        if (counts(e)) ++starts[bucketOf(e) + 1];
    for (std::size_t b = 1; b < starts.size(); ++b) starts[b] += starts[b - 1];
    entries.resize(starts.back());
    filled.assign(starts.begin(), starts.end() - 1);
    for (std::size_t i = 0; i < others.size(); ++i)
        if (const SimUnit &e = others[i]; counts(e)) entries[filled[bucketOf(e)]++] = {e.x, e.y, std::uint32_t(i)};
}

void CombatSimTargetGrid::searchCell(int gx, int gy, int x, int y, long long minRangeSquared, const SimUnit *skip,
                                     std::vector<SimUnit> &others, SimUnit *&pick, long long &best) const
{
    // The bucket's nearest point first: a bucket wholly beyond best holds nothing to pick.
    const long long left = (long long)originX + (long long)gx * cellSize, top = (long long)originY + (long long)gy * cellSize;
    const long long gapX = std::max({0LL, left - x, x - (left + cellSize - 1)});
    const long long gapY = std::max({0LL, top - y, y - (top + cellSize - 1)});
    if (gapX * gapX + gapY * gapY > best) return;

    const std::size_t b = std::size_t(gy) * std::size_t(columns) + std::size_t(gx);
    for (std::uint32_t k = starts[b]; k < starts[b + 1]; ++k)
    {
        const Entry &entry = entries[k];
        const long long d = squared((long long)entry.x - x) + squared((long long)entry.y - y);
        if (d > best) continue;
        SimUnit &e = others[entry.index];
        if (e.health <= 0 || &e == skip || d < minRangeSquared) continue;
        if (d < best || (pick && pick != skip && &e < pick))
        {
            pick = &e;
            best = d;
        }
    }
}

void CombatSimTargetGrid::nearest(int x, int y, long long minRangeSquared, const SimUnit *skip,
                                  std::vector<SimUnit> &others, SimUnit *&pick, long long &best) const
{
    if (entries.empty()) return;
    const int cx = floorDiv(x - originX, cellSize), cy = floorDiv(y - originY, cellSize);
    // Rings of buckets around the searcher's, from the first that meets the grid to the last.
    const int firstRing = std::max({0, -cx, cx - (columns - 1), -cy, cy - (rows - 1)});
    const int lastRing = std::max({cx, columns - 1 - cx, cy, rows - 1 - cy});
    for (int r = firstRing; r <= lastRing; ++r)
    {
        // Every point of ring r lies more than (r - 1) buckets away along one axis.
        if (r >= 1 && squared((long long)(r - 1) * cellSize) > best) break;
        const int top = cy - r, bottom = cy + r;
        const int from = std::max(0, cx - r), to = std::min(columns - 1, cx + r);
        for (int gy = std::max(0, top); gy <= std::min(rows - 1, bottom); ++gy)
        {
            if (gy == top || gy == bottom)
            {
                for (int gx = from; gx <= to; ++gx) searchCell(gx, gy, x, y, minRangeSquared, skip, others, pick, best);
                continue;
            }
            if (cx - r >= 0) searchCell(cx - r, gy, x, y, minRangeSquared, skip, others, pick, best);
            if (cx + r <= columns - 1) searchCell(cx + r, gy, x, y, minRangeSquared, skip, others, pick, best);
        }
    }
}
