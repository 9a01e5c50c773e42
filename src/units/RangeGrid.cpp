#include "units/RangeGrid.h"

#include "shell/Geo.h"

#include <map>
#include <set>
#include <utility>

namespace
{
    using Offsets = std::vector<std::pair<int, int>>;

    // Walk-tile offsets reached by a type's footprint at a range; they depend only on type and
    // range, so they are kept for the whole process.
    const Offsets &offsetsFor(BWAPI::UnitType type, int range)
    {
        static std::map<std::pair<int, int>, Offsets> cache;
        const auto key = std::make_pair(int(type), range);
        if (auto it = cache.find(key); it != cache.end()) return it->second;

        const Geo::UnitDimensions &d = Geo::dimensions(type);
        std::set<std::pair<int, int>> found;
        for (int i = -(d.left + range); i <= d.right + range; ++i)
            for (int j = -(d.up + range); j <= d.down + range; ++j)
                if (Geo::edgeToPointDistance(type, 0, 0, i, j) <= range) found.emplace(i >> 3, j >> 3);
        return cache.emplace(key, Offsets(found.begin(), found.end())).first->second;
    }
}

void RangeGrid::resize(int mapWidthTiles, int mapHeightTiles)
{
    width = mapWidthTiles * 4;
    height = mapHeightTiles * 4;
    data.assign(std::size_t(width) * std::size_t(height), 0);
}

void RangeGrid::add(BWAPI::UnitType type, int range, int delta, int x, int y)
{
    const int cx = x >> 3;
    const int cy = y >> 3;
    for (const auto &[ox, oy] : offsetsFor(type, range))
    {
        const int wx = cx + ox;
        const int wy = cy + oy;
        if (wx < 0 || wy < 0 || wx >= width || wy >= height) continue;
        data[std::size_t(wx * height + wy)] += delta;
    }
}

