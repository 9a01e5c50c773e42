#pragma once

#include "combat/SimUnit.h"

#include <cstdint>
#include <vector>

// The other side's targetable units of one layer bucketed by position, so that the nearest-enemy
// search of a unit in open ground reads the buckets near it instead of the whole side. Built
// during a side's turn, in which the other side never moves and only loses health: the buckets
// hold until the next turn and a unit's death is seen at search time.
class CombatSimTargetGrid
{
public:
    // Puts every living, targetable unit of the layer in its bucket.
    void build(const std::vector<SimUnit> &others, bool flying);

    // The search the plain scan in index order makes: among the living units other than skip
    // whose squared distance from (x, y) is at least minRangeSquared, the least distance, then
    // the lowest index, replaces pick when it lies nearer than best; at equal distance it does
    // only when it has a lower index than a pick other than skip (skip, the current target,
    // keeps a tie).
    void nearest(int x, int y, long long minRangeSquared, const SimUnit *skip, std::vector<SimUnit> &others,
                 SimUnit *&pick, long long &best) const;

    bool empty() const { return entries.empty(); }

private:
    struct Entry
    {
        int x;
        int y;
        std::uint32_t index;
    };

    void searchCell(int gx, int gy, int x, int y, long long minRangeSquared, const SimUnit *skip,
                    std::vector<SimUnit> &others, SimUnit *&pick, long long &best) const;

    std::vector<Entry> entries;         // by bucket, in index order within one
    std::vector<std::uint32_t> starts;  // per bucket (row by row), its first entry; one more at the end
    std::vector<std::uint32_t> filled;  // per bucket while building: its next free entry
    int originX = 0;
    int originY = 0;
    int columns = 0;
    int rows = 0;
    int cellSize = 64;
};
