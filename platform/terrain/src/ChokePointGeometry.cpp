/*
 * Turns a flat list of frontier tiles into separate crossings, each an ordered strip of walk tiles
 * with two ends and a middle. Tiles are grouped by pair of areas and added to either end of a
 * strip, then each strip is searched for its middle. A tile is an index x + y * width, so the
 * width must be that of the altitude grid.
 */
#include "ChokePointGeometry.h"

#include <algorithm>
#include <deque>
#include <map>

namespace BWEM::detail
{
    namespace
    {
        int chebyshev(int p, int q, int width)
        {
            return std::max(std::abs(p % width - q % width), std::abs(p / width - q / width));
        }
    }

    std::vector<CrossingGeometry> findCrossings(const std::vector<FrontierEntry> &frontier,
                                                const std::vector<int16_t> &altitudes, int width)
    {
        std::map<std::pair<int16_t, int16_t>, std::vector<std::deque<int>>> clusters;
        for (const FrontierEntry &f : frontier)
        {
            std::vector<std::deque<int>> &ofPair = clusters[{f.a, f.b}];
            bool placed = false;
            for (std::deque<int> &c : ofPair)
            {
                const int toFront = chebyshev(f.tile, c.front(), width);
                const int toBack = chebyshev(f.tile, c.back(), width);
                if (std::min(toFront, toBack) > crossingReach) continue;
                // A tie goes to the back, as does the second tile of a strip, whose front and back
                // are still the same tile.
                if (toFront < toBack) c.push_front(f.tile);
                else c.push_back(f.tile);
                placed = true;
                break;
            }
            if (!placed) ofPair.emplace_back(1, f.tile);
        }

        std::vector<CrossingGeometry> crossings;
        for (const auto &[pair, ofPair] : clusters)
            for (const std::deque<int> &c : ofPair)
            {
                CrossingGeometry &g = crossings.emplace_back();
                g.areaA = pair.first;
                g.areaB = pair.second;
                g.tiles.assign(c.begin(), c.end());
                g.end1 = g.tiles.front();
                g.end2 = g.tiles.back();
                // With 5 tiles the walk starts at index 2. Only strictly higher ground moves it,
                // so it stops on level ground; once it has moved towards end1, the tile behind is
                // lower and the second walk stays put.
                size_t i = g.tiles.size() / 2;
                const auto altitude = [&](size_t k) { return altitudes[size_t(g.tiles[k])]; };
                while (i > 0 && altitude(i - 1) > altitude(i)) --i;
                while (i + 1 < g.tiles.size() && altitude(i + 1) > altitude(i)) ++i;
                g.middle = g.tiles[i];
            }
        return crossings;
    }
}
