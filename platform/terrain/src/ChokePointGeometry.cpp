#include "ChokePointGeometry.h"

#include <algorithm>
#include <tuple>

namespace BWEM::detail
{
    namespace
    {
        int64_t squaredDistance(int a, int b, int width)
        {
            const int64_t dx = a % width - b % width;
            const int64_t dy = a / width - b / width;
            return dx * dx + dy * dy;
        }

        void farthestPair(const std::vector<int> &tiles, int width, int &end1, int &end2)
        {
            end1 = end2 = tiles.front();
            int64_t best = -1;
            for (size_t i = 0; i < tiles.size(); ++i)
                for (size_t j = i + 1; j < tiles.size(); ++j)
                {
                    const int64_t d = squaredDistance(tiles[i], tiles[j], width);
                    if (d > best)
                    {
                        best = d;
                        end1 = tiles[i];
                        end2 = tiles[j];
                    }
                }
            if (end2 < end1) std::swap(end1, end2);
        }

        // Follows the altitude down from a crossing's end until the tile lies against a wall, so
        // the two ends measure the passage's full width.
        int carryToWall(int tile, const std::vector<int16_t> &altitudes, int width, int height)
        {
            for (int step = 0; step < 16; ++step)
            {
                const int x = tile % width;
                const int y = tile / width;
                int lowest = tile;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx)
                    {
                        const int nx = x + dx;
                        const int ny = y + dy;
                        if (nx < 0 || ny < 0 || nx >= width || ny >= height) return tile;
                        const int n = ny * width + nx;
                        if (altitudes[size_t(n)] == 0) return tile;
                        if (altitudes[size_t(n)] < altitudes[size_t(lowest)]) lowest = n;
                    }
                if (lowest == tile) return tile;
                tile = lowest;
            }
            return tile;
        }

        CrossingGeometry makeCrossing(int16_t a, int16_t b, std::vector<int> tiles,
                                      const std::vector<int16_t> &altitudes, int width, int height)
        {
            CrossingGeometry c;
            c.areaA = a;
            c.areaB = b;
            farthestPair(tiles, width, c.end1, c.end2);

            // The highest tile; among equals the one nearest the middle of the two ends.
            const int mx2 = c.end1 % width + c.end2 % width;
            const int my2 = c.end1 / width + c.end2 / width;
            const auto offCentre = [&](int t) {
                const int64_t dx = 2 * (t % width) - mx2;
                const int64_t dy = 2 * (t / width) - my2;
                return dx * dx + dy * dy;
            };
            c.middle = tiles.front();
            for (const int t : tiles)
            {
                const auto key = std::make_tuple(-altitudes[size_t(t)], offCentre(t), t);
                const auto best = std::make_tuple(-altitudes[size_t(c.middle)], offCentre(c.middle), c.middle);
                if (key < best) c.middle = t;
            }

            // Geometry ordered along the crossing, from end1 to end2.
            const int64_t ax = c.end2 % width - c.end1 % width;
            const int64_t ay = c.end2 / width - c.end1 / width;
            const auto along = [&](int t) { return (t % width - c.end1 % width) * ax + (t / width - c.end1 / width) * ay; };
            std::sort(tiles.begin(), tiles.end(), [&](int p, int q) {
                const int64_t ap = along(p);
                const int64_t aq = along(q);
                return ap != aq ? ap < aq : p < q;
            });

            c.end1 = carryToWall(c.end1, altitudes, width, height);
            c.end2 = carryToWall(c.end2, altitudes, width, height);
            c.tiles = std::move(tiles);
            return c;
        }
    }

    std::vector<CrossingGeometry> findCrossings(std::vector<AreaFrontierTile> frontier,
                                                const std::vector<int16_t> &altitudes, int width, int height)
    {
        std::sort(frontier.begin(), frontier.end(), [](const AreaFrontierTile &p, const AreaFrontierTile &q) {
            return std::tie(p.areaA, p.areaB, p.tile) < std::tie(q.areaA, q.areaB, q.tile);
        });
        frontier.erase(std::unique(frontier.begin(), frontier.end(),
                                   [](const AreaFrontierTile &p, const AreaFrontierTile &q) {
                                       return p.areaA == q.areaA && p.areaB == q.areaB && p.tile == q.tile;
                                   }),
                       frontier.end());

        std::vector<CrossingGeometry> crossings;
        std::vector<int> mark(altitudes.size(), -1);   // index in the current pair's tiles, or -1
        size_t first = 0;
        while (first < frontier.size())
        {
            size_t last = first;
            while (last < frontier.size() && frontier[last].areaA == frontier[first].areaA &&
                   frontier[last].areaB == frontier[first].areaB)
                ++last;

            for (size_t i = first; i < last; ++i) mark[size_t(frontier[i].tile)] = int(i - first);
            std::vector<bool> taken(last - first, false);
            for (size_t seed = first; seed < last; ++seed)
            {
                if (taken[seed - first]) continue;
                std::vector<int> cluster{frontier[seed].tile};
                taken[seed - first] = true;
                for (size_t k = 0; k < cluster.size(); ++k)
                {
                    const int x = cluster[k] % width;
                    const int y = cluster[k] / width;
                    for (int ny = std::max(0, y - crossingGap); ny <= std::min(height - 1, y + crossingGap); ++ny)
                        for (int nx = std::max(0, x - crossingGap); nx <= std::min(width - 1, x + crossingGap); ++nx)
                        {
                            const int m = mark[size_t(ny * width + nx)];
                            if (m < 0 || taken[size_t(m)]) continue;
                            taken[size_t(m)] = true;
                            cluster.push_back(ny * width + nx);
                        }
                }
                std::sort(cluster.begin(), cluster.end());
                int end1 = 0;
                int end2 = 0;
                farthestPair(cluster, width, end1, end2);
                if (squaredDistance(end1, end2, width) <= crackSquaredSpan) continue;
                crossings.push_back(makeCrossing(frontier[first].areaA, frontier[first].areaB, std::move(cluster),
                                                 altitudes, width, height));
            }
            for (size_t i = first; i < last; ++i) mark[size_t(frontier[i].tile)] = -1;
            first = last;
        }
        return crossings;
    }

    void extremesAndCentre(const std::vector<int> &tiles, int width, int &end1, int &centre, int &end2)
    {
        farthestPair(tiles, width, end1, end2);
        int64_t sx = 0;
        int64_t sy = 0;
        for (const int t : tiles)
        {
            sx += t % width;
            sy += t / width;
        }
        const int64_t n = int64_t(tiles.size());
        centre = tiles.front();
        int64_t best = -1;
        for (const int t : tiles)
        {
            const int64_t dx = n * (t % width) - sx;
            const int64_t dy = n * (t / width) - sy;
            const int64_t d = dx * dx + dy * dy;
            if (best < 0 || d < best)
            {
                best = d;
                centre = t;
            }
        }
    }
}
