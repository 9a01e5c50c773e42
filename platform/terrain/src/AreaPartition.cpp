/*
 * Splits the floodable walk tiles into areas by growing them from the highest altitude down.
 * partitionAreas sorts the tiles and hands them one by one to Flood::visit, which starts an area,
 * extends one, merges two or records a frontier tile. Flood works with temporary ids that can be
 * merged away, so final ids are given out only after the last tile, and the tiles and the frontier
 * are then translated. The descending order is what makes an area's first tile its highest.
 */
#include "AreaPartition.h"

#include <algorithm>
#include <climits>
#include <unordered_map>

namespace BWEM::detail
{
    namespace
    {
        // An area during the flood; its index in Flood::temp is its temporary id. An absorbed area
        // keeps its slot with size 0, so ids never shift.
        struct TempArea
        {
            int top = 0;
            int16_t high = 0;
            int size = 0;
        };

        // Keeps every live area 4-connected with its top inside it, since a tile only joins an
        // area it touches; absorb relies on this. The altitudes and start tiles are held by
        // reference and must outlive the object.
        class Flood
        {
        public:
            Flood(const std::vector<int16_t> &altitudes_, int width_, int height_, const std::vector<std::pair<int, int>> &starts)
                : ids(altitudes_.size(), 0), altitudes(altitudes_), width(width_), height(height_), startTiles(starts)
            {
                temp.emplace_back();   // ids start at 1
            }

            void visit(int p)
            {
                const int x = p % width;
                const int y = p / width;
                const int neighbours[4] = {y > 0 ? p - width : -1, x > 0 ? p - 1 : -1, x + 1 < width ? p + 1 : -1,
                                           y + 1 < height ? p + width : -1};
                // a is the first area met in the order up, left, right, down, and b is the lowest
                // id that differs from it: neighbours 7, 5 and 3 give a = 7 and b = 3.
                int a = 0;
                int b = 0;
                for (const int n : neighbours)
                {
                    if (n < 0) continue;
                    const int id = ids[size_t(n)];
                    if (id <= 0) continue;
                    if (a == 0) a = id;
                    else if (id != a && (b == 0 || id < b)) b = id;
                }
                if (a == 0)
                {
                    temp.push_back(TempArea{p, altitudes[size_t(p)], 1});
                    ids[size_t(p)] = int(temp.size()) - 1;
                    return;
                }
                if (b == 0)
                {
                    join(p, a);
                    return;
                }
                const int small = temp[size_t(b)].size < temp[size_t(a)].size ? b : a;
                const int large = small == a ? b : a;
                if (shouldMerge(p, temp[size_t(small)], temp[size_t(large)]))
                {
                    join(p, large);
                    absorb(small, large);
                    return;
                }
                // The frontier tile goes to each of the two areas in turn.
                const int low = std::min(a, b);
                const int high = std::max(a, b);
                // The key puts the lower id first, so the pair shares one count whichever area was
                // met first. The count starts at 0, which gives the first tile to low and the
                // second to high.
                int &turn = turns[(uint64_t(uint32_t(low)) << 32) | uint32_t(high)];
                join(p, turn++ % 2 == 0 ? low : high);
                frontier.push_back({low, high, p});
            }

            std::vector<int> ids;
            std::vector<TempArea> temp;
            std::vector<int> mergedInto;   // per temp id: the id it was merged into, 0 while alive
            struct Entry
            {
                int a, b, tile;
            };
            std::vector<Entry> frontier;

            // Follows merges to the area still alive: if 5 went into 3 and 3 later into 8, 5 gives
            // 8. An absorbed id has no tiles left to be met again, so the chain cannot loop.
            int resolve(int id) const
            {
                while (id < int(mergedInto.size()) && mergedInto[size_t(id)] != 0) id = mergedInto[size_t(id)];
                return id;
            }

        private:
            void join(int p, int id)
            {
                ids[size_t(p)] = id;
                ++temp[size_t(id)].size;
            }

            bool shouldMerge(int p, const TempArea &small, const TempArea &large) const
            {
                if (small.size < mergeMiniTiles || small.high < mergeAltitude) return true;
                const int16_t altitude = altitudes[size_t(p)];
                // The lower top decides, as either test is enough. With tops of 200 and 400,
                // ground at 185 merges them because it is above 180.
                if (altitude >= mergeRatio * large.high || altitude >= mergeRatio * small.high) return true;
                const int tx = (p % width) / 4;
                const int ty = (p / width) / 4;
                for (const auto &[sx, sy] : startTiles)
                {
                    // For a start at (10, 20) the depot's middle tile is (12, 21). Meeting at tile
                    // (14, 23) gives 8 <= 9 and merges; (15, 22) gives 10 and does not.
                    const int dx = tx - (sx + 2);
                    const int dy = ty - (sy + 1);
                    if (dx * dx + dy * dy <= startMergeTiles * startMergeTiles) return true;
                }
                return false;
            }

            // The larger area takes the smaller's tiles; it keeps its own top.
            void absorb(int small, int large)
            {
                // Relabelling each tile as it is queued keeps it from being queued twice.
                std::vector<int> queue{temp[size_t(small)].top};
                ids[size_t(queue[0])] = large;
                for (size_t k = 0; k < queue.size(); ++k)
                {
                    const int t = queue[k];
                    const int x = t % width;
                    const int y = t / width;
                    const int neighbours[4] = {y > 0 ? t - width : -1, x > 0 ? t - 1 : -1, x + 1 < width ? t + 1 : -1,
                                               y + 1 < height ? t + width : -1};
                    for (const int n : neighbours)
                        if (n >= 0 && ids[size_t(n)] == small)
                        {
                            ids[size_t(n)] = large;
                            queue.push_back(n);
                        }
                }
                temp[size_t(large)].size += temp[size_t(small)].size;
                temp[size_t(small)].size = 0;
                if (mergedInto.size() < temp.size()) mergedInto.resize(temp.size(), 0);
                mergedInto[size_t(small)] = large;
            }

            const std::vector<int16_t> &altitudes;
            int width;
            int height;
            const std::vector<std::pair<int, int>> &startTiles;
            std::unordered_map<uint64_t, int> turns;
        };
    }

    Partition partitionAreas(const std::vector<uint8_t> &floodable, const std::vector<int16_t> &altitudes, int width,
                             int height, const std::vector<std::pair<int, int>> &startTiles)
    {
        // Highest altitude first; equal altitudes in walk tile order (a counting sort).
        int16_t maxAltitude = 0;
        for (size_t t = 0; t < floodable.size(); ++t)
            if (floodable[t]) maxAltitude = std::max(maxAltitude, altitudes[t]);
        // Bucket h is counted in start[h + 1], so the running sum turns start[h] into the first
        // slot of bucket h. Altitudes 5, 8, 8 put the two 8s in slots 0 and 1 and the 5 in slot 2.
        // A floodable tile must not have a negative altitude, or its index would pass the end.
        std::vector<int> start(size_t(maxAltitude) + 2, 0);
        for (size_t t = 0; t < floodable.size(); ++t)
            if (floodable[t]) ++start[size_t(maxAltitude - altitudes[t]) + 1];
        for (size_t k = 1; k < start.size(); ++k) start[k] += start[k - 1];
        std::vector<int> order(size_t(start.back()));
        for (size_t t = 0; t < floodable.size(); ++t)
            if (floodable[t]) order[size_t(start[size_t(maxAltitude - altitudes[t])]++)] = int(t);

        Flood flood(altitudes, width, height, startTiles);
        for (const int p : order) flood.visit(p);
        // Ids created after the last merge have no entry yet, and the loop below indexes every id.
        flood.mergedInto.resize(flood.temp.size(), 0);

        // Areas keep the order of their temporary ids; small ones become pockets.
        Partition result;
        std::vector<int16_t> finalId(flood.temp.size(), 0);
        int nextPocket = -2;
        for (size_t id = 1; id < flood.temp.size(); ++id)
        {
            if (flood.mergedInto[id] != 0) continue;
            const TempArea &t = flood.temp[id];
            if (t.size >= minAreaMiniTiles && result.areas.size() < size_t(SHRT_MAX))
            {
                result.areas.push_back(FloodArea{t.top, t.high, t.size});
                finalId[id] = int16_t(result.areas.size());
            }
            else
            {
                finalId[id] = int16_t(nextPocket);
                // Numbering stops at SHRT_MIN + 1, and later pockets share that number, so it
                // cannot wrap round to a positive id.
                if (nextPocket > SHRT_MIN + 1) --nextPocket;
            }
        }
        result.ids.assign(flood.ids.size(), 0);
        for (size_t t = 0; t < flood.ids.size(); ++t)
            if (flood.ids[t] > 0) result.ids[t] = finalId[size_t(flood.ids[t])];

        for (const auto &e : flood.frontier)
        {
            const int16_t a = finalId[size_t(flood.resolve(e.a))];
            const int16_t b = finalId[size_t(flood.resolve(e.b))];
            // Entries hold the ids from when the tile was visited, and either area may have been
            // merged since. Pairs that ended up as one area or that touch a pocket are dropped;
            // the rest are ordered again because a merge can reverse them.
            if (a == b || a <= 0 || b <= 0) continue;
            result.frontier.push_back({std::min(a, b), std::max(a, b), e.tile});
        }
        return result;
    }
}
