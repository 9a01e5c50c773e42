#include "AreaPartition.h"

#include <algorithm>

namespace BWEM::detail
{
    namespace
    {
        class RegionSets
        {
        public:
            int add(int tile, int16_t altitude)
            {
                parent.push_back(int(parent.size()));
                regions.push_back(Region{tile, altitude, 0});
                return parent.back();
            }

            int find(int r)
            {
                while (parent[r] != r)
                {
                    parent[r] = parent[parent[r]];
                    r = parent[r];
                }
                return r;
            }

            // The older region survives: it was started first, so its top is at least as high.
            int merge(int a, int b)
            {
                if (b < a) std::swap(a, b);
                parent[b] = a;
                regions[a].size += regions[b].size;
                return a;
            }

            bool shouldMerge(int a, int b, int16_t meetingAltitude) const
            {
                const Region &ra = regions[a];
                const Region &rb = regions[b];
                if (std::min(ra.size, rb.size) < minAreaMiniTiles) return true;
                const int lowerTop = std::min(ra.topAltitude, rb.topAltitude);
                if (meetingAltitude >= openPassageRatio * lowerTop) return true;
                return meetingAltitude >= wideAltitude && lowerTop - meetingAltitude <= openPassageDrop;
            }

            std::vector<int> parent;
            std::vector<Region> regions;
        };
    }

    Partition partitionAreas(const std::vector<uint8_t> &walkable, const std::vector<int16_t> &altitudes,
                             int width, int height)
    {
        const int count = width * height;

        // Walkable tiles by descending altitude, then by index (counting sort).
        int16_t highest = 0;
        for (int i = 0; i < count; ++i)
            if (walkable[i]) highest = std::max(highest, altitudes[i]);
        std::vector<int> start(size_t(highest) + 2, 0);
        for (int i = 0; i < count; ++i)
            if (walkable[i]) ++start[size_t(highest - altitudes[i]) + 1];
        for (size_t a = 1; a < start.size(); ++a) start[a] += start[a - 1];
        std::vector<int> order(size_t(start.back()));
        for (int i = 0; i < count; ++i)
            if (walkable[i]) order[size_t(start[size_t(highest - altitudes[i])]++)] = i;

        Partition result;
        result.regionOfTile.assign(size_t(count), -1);
        std::vector<int> &label = result.regionOfTile;
        RegionSets sets;
        std::vector<FrontierTile> frontier;

        for (const int tile : order)
        {
            const int x = tile % width;
            const int y = tile / width;
            const int16_t altitude = altitudes[size_t(tile)];

            int neighbourTiles[4];
            int n = 0;
            if (y > 0) neighbourTiles[n++] = tile - width;
            if (x > 0) neighbourTiles[n++] = tile - 1;
            if (x + 1 < width) neighbourTiles[n++] = tile + 1;
            if (y + 1 < height) neighbourTiles[n++] = tile + width;

            // Distinct neighbouring regions; the first is the one of the highest flooded neighbour.
            int roots[4];
            int rootCount = 0;
            int bestNeighbour = -1;
            for (int k = 0; k < n; ++k)
            {
                const int t = neighbourTiles[k];
                if (label[size_t(t)] < 0) continue;
                if (bestNeighbour < 0 || altitudes[size_t(t)] > altitudes[size_t(bestNeighbour)]) bestNeighbour = t;
            }
            if (bestNeighbour < 0)
            {
                const int r = sets.add(tile, altitude);
                label[size_t(tile)] = r;
                sets.regions[size_t(r)].size = 1;
                continue;
            }
            roots[rootCount++] = sets.find(label[size_t(bestNeighbour)]);
            for (int k = 0; k < n; ++k)
            {
                const int t = neighbourTiles[k];
                if (label[size_t(t)] < 0) continue;
                const int r = sets.find(label[size_t(t)]);
                if (std::find(roots, roots + rootCount, r) == roots + rootCount) roots[rootCount++] = r;
            }

            // Merge every pair that does not meet at a narrowing.
            for (bool merged = true; merged && rootCount > 1;)
            {
                merged = false;
                for (int i = 0; i < rootCount && !merged; ++i)
                    for (int j = i + 1; j < rootCount && !merged; ++j)
                        if (sets.shouldMerge(roots[i], roots[j], altitude))
                        {
                            const int keep = sets.merge(roots[i], roots[j]);
                            roots[i] = keep;
                            roots[j] = roots[--rootCount];
                            merged = true;
                        }
            }

            const int own = roots[0];
            label[size_t(tile)] = own;
            ++sets.regions[size_t(own)].size;
            for (int k = 1; k < rootCount; ++k) frontier.push_back(FrontierTile{tile, own, roots[k]});
        }

        for (int i = 0; i < count; ++i)
            if (label[size_t(i)] >= 0) label[size_t(i)] = sets.find(label[size_t(i)]);
        for (FrontierTile &f : frontier)
        {
            f.region = sets.find(f.region);
            f.other = sets.find(f.other);
            if (f.region != f.other) result.frontier.push_back(f);
        }
        result.regions = std::move(sets.regions);
        return result;
    }
}
