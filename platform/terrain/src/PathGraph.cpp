#include "PathGraph.h"

#include <algorithm>
#include <array>

namespace BWEM
{
    namespace
    {
        constexpr int straightCost = 10;   // one walk tile (8 pixels) in tenths of a walk tile
        constexpr int diagonalCost = 14;

        int toPixels(int cost) { return (cost * 8 + 5) / 10; }

        BWAPI::Position centre(BWAPI::WalkPosition w) { return BWAPI::Position(w) + BWAPI::Position(4, 4); }

        int approx(const BWAPI::Position &p, const BWAPI::Position &q) { return p.getApproxDistance(q); }

        // Dijkstra over small integer costs: one bucket per pending cost modulo the largest step.
        class BucketQueue
        {
        public:
            void push(int cost, int tile)
            {
                buckets[size_t(cost % buckets.size())].push_back(tile);
                ++size;
            }
            bool empty() const { return size == 0; }
            // Tiles of the cheapest pending cost; the caller skips those already settled.
            std::vector<int> &front(int &cost)
            {
                while (buckets[size_t(current % buckets.size())].empty()) ++current;
                cost = current;
                return buckets[size_t(current % buckets.size())];
            }
            void popped(size_t n) { size -= n; }

        private:
            std::array<std::vector<int>, diagonalCost + 1> buckets;
            int current = 0;
            size_t size = 0;
        };
    }

    PathGraph::PathGraph(const std::vector<Area> &areas, const std::vector<ChokePoint> &chokePoints_,
                         const std::vector<Area::id> &areaIds, int walkWidth, int walkHeight)
        : chokePoints(chokePoints_), count(int(chokePoints_.size()))
    {
        accessFirst.resize(size_t(count));
        accessSecond.resize(size_t(count));
        crossing.assign(size_t(count), 0);
        direct.assign(size_t(count) * size_t(count), unreachable);

        for (const ChokePoint &cp : chokePoints)
        {
            const int i = cp.Index();
            const BWAPI::WalkPosition m = cp.Pos(ChokePoint::middle);
            if (areaIds[size_t(m.x + m.y * walkWidth)] != 0)
            {
                accessFirst[size_t(i)] = accessSecond[size_t(i)] = cp.Pos(ChokePoint::middle);
                continue;
            }
            // A wall: enter it from the tile of each side nearest its middle.
            for (int side = 0; side < 2; ++side)
            {
                const Area::id id = side == 0 ? cp.GetAreas().first->Id() : cp.GetAreas().second->Id();
                BWAPI::WalkPosition best = m;
                long bestDistance = -1;
                for (const BWAPI::WalkPosition &g : cp.Geometry())
                    for (const BWAPI::WalkPosition &d : {BWAPI::WalkPosition(0, -1), BWAPI::WalkPosition(-1, 0),
                                                         BWAPI::WalkPosition(1, 0), BWAPI::WalkPosition(0, 1)})
                    {
                        const BWAPI::WalkPosition n = g + d;
                        if (n.x < 0 || n.y < 0 || n.x >= walkWidth || n.y >= walkHeight) continue;
                        if (areaIds[size_t(n.x + n.y * walkWidth)] != id) continue;
                        const long dx = n.x - m.x;
                        const long dy = n.y - m.y;
                        const long dist = dx * dx + dy * dy;
                        if (bestDistance < 0 || dist < bestDistance || (dist == bestDistance && (n.y < best.y || (n.y == best.y && n.x < best.x))))
                        {
                            bestDistance = dist;
                            best = n;
                        }
                    }
                (side == 0 ? accessFirst : accessSecond)[size_t(i)] = best;
            }
            crossing[size_t(i)] = approx(centre(accessFirst[size_t(i)]), centre(accessSecond[size_t(i)]));
        }

        // Each area is measured within the box of its tiles and of its chokepoints' tiles.
        std::vector<Box> boxes(areas.size() + 1, Box{walkWidth, walkHeight, -1, -1});
        const auto extend = [&](Area::id id, int x, int y) {
            Box &b = boxes[size_t(id)];
            b.left = std::min(b.left, x);
            b.top = std::min(b.top, y);
            b.right = std::max(b.right, x);
            b.bottom = std::max(b.bottom, y);
        };
        for (int y = 0; y < walkHeight; ++y)
            for (int x = 0; x < walkWidth; ++x)
            {
                const Area::id id = areaIds[size_t(x + y * walkWidth)];
                if (id > 0) extend(id, x, y);
            }
        for (const ChokePoint &cp : chokePoints)
            for (const BWAPI::WalkPosition &g : cp.Geometry())
            {
                extend(cp.GetAreas().first->Id(), g.x, g.y);
                extend(cp.GetAreas().second->Id(), g.x, g.y);
            }
        for (const Area &area : areas)
            if (boxes[size_t(area.Id())].right >= 0) measureArea(area, boxes[size_t(area.Id())], areaIds, walkWidth);
        update();
    }

    bool PathGraph::touches(const ChokePoint &cp, const Area &area) const
    {
        return cp.GetAreas().first == &area || cp.GetAreas().second == &area;
    }

    BWAPI::Position PathGraph::access(const ChokePoint &cp, const Area &area) const
    {
        const size_t i = size_t(cp.Index());
        return centre(cp.GetAreas().first == &area ? accessFirst[i] : accessSecond[i]);
    }

    void PathGraph::measureArea(const Area &area, const Box &box, const std::vector<Area::id> &areaIds, int walkWidth)
    {
        const std::vector<const ChokePoint *> &cps = area.ChokePoints();
        if (cps.size() < 2) return;

        // The area's ground within its box, with the open crossings of its chokepoints, framed by one
        // cell of no ground so that steps need no bounds checks.
        const int w = box.right - box.left + 3;
        const int h = box.bottom - box.top + 3;
        const auto local = [&](BWAPI::WalkPosition p) { return (p.x - box.left + 1) + (p.y - box.top + 1) * w; };
        std::vector<uint8_t> ground(size_t(w) * size_t(h), 0);
        for (int y = box.top; y <= box.bottom; ++y)
            for (int x = box.left; x <= box.right; ++x)
                ground[size_t(local({x, y}))] = areaIds[size_t(x + y * walkWidth)] == area.Id();
        for (const ChokePoint *cp : cps)
            for (const BWAPI::WalkPosition &g : cp->Geometry())
                if (areaIds[size_t(g.x + g.y * walkWidth)] != 0) ground[size_t(local(g))] = 1;

        std::vector<int> entryTile(cps.size());
        std::vector<int> targetOf(ground.size(), -1);
        for (size_t k = 0; k < cps.size(); ++k)
        {
            const size_t i = size_t(cps[k]->Index());
            entryTile[k] = local(cps[k]->GetAreas().first == &area ? accessFirst[i] : accessSecond[i]);
            targetOf[size_t(entryTile[k])] = int(k);
        }

        struct Step
        {
            int offset, cost, sideA, sideB;   // sideA/sideB: the two tiles a diagonal step passes
        };
        const Step steps[8] = {{-w, straightCost, 0, 0},         {w, straightCost, 0, 0},
                               {-1, straightCost, 0, 0},         {1, straightCost, 0, 0},
                               {-w - 1, diagonalCost, -w, -1},   {-w + 1, diagonalCost, -w, 1},
                               {w - 1, diagonalCost, w, -1},     {w + 1, diagonalCost, w, 1}};

        // Settled tiles hold -1 - cost; unsettled ones their best cost so far.
        std::vector<int> cost(ground.size());
        std::vector<int> tiles;
        for (size_t from = 0; from + 1 < cps.size(); ++from)
        {
            std::fill(cost.begin(), cost.end(), unreachable);
            size_t targetsLeft = cps.size() - 1 - from;
            BucketQueue queue;
            cost[size_t(entryTile[from])] = 0;
            queue.push(0, entryTile[from]);
            while (!queue.empty() && targetsLeft > 0)
            {
                int c = 0;
                tiles.clear();
                tiles.swap(queue.front(c));
                queue.popped(tiles.size());
                for (const int t : tiles)
                {
                    if (cost[size_t(t)] != c) continue;
                    cost[size_t(t)] = -1 - c;
                    if (targetOf[size_t(t)] > int(from)) --targetsLeft;
                    for (const Step &s : steps)
                    {
                        const int n = t + s.offset;
                        if (!ground[size_t(n)]) continue;
                        // No cutting corners between two walls.
                        if (s.sideA != 0 && (!ground[size_t(t + s.sideA)] || !ground[size_t(t + s.sideB)])) continue;
                        const int nc = c + s.cost;
                        if (nc < cost[size_t(n)])
                        {
                            cost[size_t(n)] = nc;
                            queue.push(nc, n);
                        }
                    }
                }
            }
            for (size_t to = from + 1; to < cps.size(); ++to)
            {
                const int c = cost[size_t(entryTile[to])];
                if (c >= 0) continue;
                const size_t i = size_t(cps[from]->Index());
                const size_t j = size_t(cps[to]->Index());
                const int pixels = toPixels(-1 - c);
                direct[i * size_t(count) + j] = std::min(direct[i * size_t(count) + j], pixels);
                direct[j * size_t(count) + i] = std::min(direct[j * size_t(count) + i], pixels);
            }
        }
    }

    void PathGraph::update()
    {
        const size_t n = size_t(count);
        shortest.assign(n * n, unreachable);
        next.assign(n * n, -1);
        for (size_t i = 0; i < n; ++i)
        {
            if (chokePoints[i].Blocked()) continue;
            shortest[i * n + i] = 0;
            next[i * n + i] = int(i);
            for (size_t j = 0; j < n; ++j)
                if (j != i && !chokePoints[j].Blocked() && direct[i * n + j] < unreachable)
                {
                    shortest[i * n + j] = direct[i * n + j] + crossing[j];
                    next[i * n + j] = int(j);
                }
        }
        for (size_t k = 0; k < n; ++k)
            for (size_t i = 0; i < n; ++i)
            {
                const int ik = shortest[i * n + k];
                if (ik >= unreachable) continue;
                for (size_t j = 0; j < n; ++j)
                {
                    const int through = ik + shortest[k * n + j];
                    if (through < shortest[i * n + j])
                    {
                        shortest[i * n + j] = through;
                        next[i * n + j] = next[i * n + k];
                    }
                }
            }
    }

    CPPath PathGraph::path(const Area &from, const BWAPI::Position &a, const Area &to, const BWAPI::Position &b,
                           int *pLength) const
    {
        const size_t n = size_t(count);
        int best = unreachable;
        const ChokePoint *first = nullptr;
        const ChokePoint *last = nullptr;
        for (const ChokePoint *c1 : from.ChokePoints())
        {
            if (c1->Blocked()) continue;
            const int lead = approx(a, access(*c1, from)) + crossing[size_t(c1->Index())];
            for (const ChokePoint *c2 : to.ChokePoints())
            {
                if (c2->Blocked()) continue;
                const int middle = shortest[size_t(c1->Index()) * n + size_t(c2->Index())];
                if (middle >= unreachable) continue;
                const int total = lead + middle + approx(access(*c2, to), b);
                if (total < best)
                {
                    best = total;
                    first = c1;
                    last = c2;
                }
            }
        }
        if (!first)
        {
            if (pLength) *pLength = -1;
            return {};
        }

        CPPath result{first};
        for (int i = first->Index(); i != last->Index();)
        {
            i = next[size_t(i) * n + size_t(last->Index())];
            result.push_back(&chokePoints[size_t(i)]);
        }
        // A path that would come back into the area it starts from (or leave the one it ends in)
        // only does so because straight lines were compared: go to the later chokepoint directly.
        while (result.size() >= 2 && touches(*result[1], from)) result.erase(result.begin());
        while (result.size() >= 2 && touches(*result[result.size() - 2], to)) result.pop_back();

        if (pLength)
        {
            int length = approx(a, access(*result.front(), from)) + crossing[size_t(result.front()->Index())];
            for (size_t k = 0; k + 1 < result.size(); ++k)
                length += shortest[size_t(result[k]->Index()) * n + size_t(result[k + 1]->Index())];
            *pLength = length + approx(access(*result.back(), to), b);
        }
        return result;
    }
}
