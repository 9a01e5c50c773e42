/*
 * Builds tables of ground distances and routes between chokepoints, then answers point-to-point
 * queries from them. An update first searches the tiles inside each area for the direct links
 * between its chokepoints, then runs a shortest path search over those links across areas, and
 * last numbers the groups of areas that open chokepoints join. Both measuring passes write through
 * one function that keeps the shorter value and fills both directions. A query adds straight-line
 * leads at its two ends to a table entry, so the tables and the group numbers must come from the
 * same update.
 */
#include "PathGraph.h"

#include "BWEM/Map.h"
#include "GridSearch.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <queue>

namespace BWEM
{
    namespace
    {
        // Tile steps: 10000 straight, 10000 x sqrt 2 diagonal; a tile is 32 pixels.
        constexpr int64_t straightCost = 10000;
        constexpr int64_t diagonalCost = 14142;

        // Adding half the divisor rounds to the nearest pixel: one diagonal step gives (14142 * 32
        // + 5000) / 10000 = 45, one straight step gives 32.
        int toPixels(int64_t cost) { return int((cost * 32 + 5000) / 10000); }

        int approx(const BWAPI::Position &p, const BWAPI::Position &q) { return p.getApproxDistance(q); }

        // A walk tile is 8 pixels wide and converts to its top left corner, so walk tile (10,20)
        // becomes (80,160) and then (84,164).
        BWAPI::Position centre(BWAPI::WalkPosition w) { return BWAPI::Position(w) + BWAPI::Position(4, 4); }

        // The sign tells on which side of the line from o to p the point q lies, and zero means
        // that the three are in line. The first factor of each product is widened so that the
        // multiplication is done in 64 bits.
        int64_t cross(const BWAPI::Position &o, const BWAPI::Position &p, const BWAPI::Position &q)
        {
            return int64_t(p.x - o.x) * (q.y - o.y) - int64_t(p.y - o.y) * (q.x - o.x);
        }

        // This is a bounding box test, so it answers correctly only for an r already known to be
        // in line with p and q. segmentsCross calls it only where the cross product is zero.
        bool onSegment(const BWAPI::Position &p, const BWAPI::Position &q, const BWAPI::Position &r)
        {
            return std::min(p.x, q.x) <= r.x && r.x <= std::max(p.x, q.x) && std::min(p.y, q.y) <= r.y && r.y <= std::max(p.y, q.y);
        }

        bool segmentsCross(const BWAPI::Position &a, const BWAPI::Position &b, const BWAPI::Position &c, const BWAPI::Position &d)
        {
            const int64_t d1 = cross(c, d, a);
            const int64_t d2 = cross(c, d, b);
            const int64_t d3 = cross(a, b, c);
            const int64_t d4 = cross(a, b, d);
            // A proper crossing has the ends of each segment strictly on opposite sides of the
            // other.
            if (((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0))) return true;
            // What remains is touching: an end of one segment lying on the other, which also
            // covers overlapping segments in one line.
            return (d1 == 0 && onSegment(c, d, a)) || (d2 == 0 && onSegment(c, d, b)) || (d3 == 0 && onSegment(a, b, c)) ||
                   (d4 == 0 && onSegment(a, b, d));
        }
    }

    // The count is taken once and sizes both tables for good, so the map must keep its number of
    // chokepoints. The map and the areas are held by reference and must outlive this object.
    PathGraph::PathGraph(const Map &map_, std::vector<Area> &areas_) : map(map_), areas(areas_), count(map_.ChokePoints().size())
    {
        update();
    }

    void PathGraph::update()
    {
        // Both tables are wiped first because store only accepts improvements: a short length from
        // before would otherwise outlive a change that made the way longer.
        distances.assign(count * count, -1);
        paths.assign(count * count, CPPath{});
        measureInAreas();
        combineAcrossAreas();
        for (size_t i = 0; i < count; ++i)
        {
            // The diagonal is written directly since store refuses a length of 0. It lets path()
            // use one chokepoint as both the way out and the way in, with a route of one entry.
            distances[i * count + i] = 0;
            paths[i * count + i] = {&map.ChokePoints()[i]};
        }
        groupAreas();
    }

    // Keeps the tables symmetric: the length goes into both cells and the route is reversed for
    // the way back. An equal length changes nothing, so with 320 stored an offer of 320 is dropped
    // and one of 300 replaces both directions.
    void PathGraph::store(int i, int j, int length, const CPPath &path)
    {
        int &stored = distances[size_t(i) * count + size_t(j)];
        if (length <= 0 || (stored >= 0 && length >= stored)) return;
        stored = distances[size_t(j) * count + size_t(i)] = length;
        paths[size_t(i) * count + size_t(j)] = path;
        paths[size_t(j) * count + size_t(i)] = CPPath(path.rbegin(), path.rend());
    }

    // Runs Dijkstra's algorithm from each chokepoint of an area to those before it in the area's
    // list. Each pair is thus searched once, and store mirrors the result.
    void PathGraph::measureInAreas()
    {
        const int w = map.Size().x;
        const int h = map.Size().y;
        detail::GridSearch search(w, h);
        // The grid covers the whole map and is shared by all searches. The touched list records
        // which tiles to put back to INT64_MAX, so a reset costs no more than the last search
        // reached.
        std::vector<int64_t> cost(size_t(w) * size_t(h), INT64_MAX);
        std::vector<int> touched;
        using Entry = std::pair<int64_t, int>;

        for (const Area &area : areas)
        {
            const std::vector<const ChokePoint *> &cps = area.ChokePoints();
            if (cps.size() < 2) continue;
            const auto own = [&](int t) { return map.TileAreaId(BWAPI::TilePosition(t % w, t / w)) == area.Id(); };
            // Each chokepoint is entered at the nearest tile of the area from its middle.
            std::vector<int> entry(cps.size());
            for (size_t k = 0; k < cps.size(); ++k)
            {
                const BWAPI::TilePosition from(cps[k]->PosInArea(ChokePoint::middle, &area));
                entry[k] = search.run(from.x, from.y, [](int) { return true; }, own);
            }

            for (size_t k = 1; k < cps.size(); ++k)
            {
                // A negative entry means that no tile was found. Such a chokepoint is passed over
                // here as a source and after the search as a target.
                if (entry[k] < 0) continue;
                for (const int t : touched) cost[size_t(t)] = INT64_MAX;
                touched.clear();
                std::priority_queue<Entry, std::vector<Entry>, std::greater<>> queue;
                cost[size_t(entry[k])] = 0;
                touched.push_back(entry[k]);
                queue.push({0, entry[k]});
                size_t targetsLeft = k;
                std::vector<uint8_t> isTarget(k, 0);
                while (!queue.empty() && targetsLeft > 0)
                {
                    const auto [c, t] = queue.top();
                    queue.pop();
                    // A tile is queued again whenever its cost falls, and the older, dearer
                    // entries stay in the queue until they are dropped here.
                    if (c != cost[size_t(t)]) continue;
                    // Targets are ticked off when their tile leaves the queue, since its cost is
                    // final only then. The loop runs through all of them because several
                    // chokepoints may share an entry tile.
                    for (size_t j = 0; j < k; ++j)
                        if (entry[j] == t && !isTarget[j])
                        {
                            isTarget[j] = 1;
                            --targetsLeft;
                        }
                    const int x = t % w;
                    const int y = t / w;
                    for (int dy = -1; dy <= 1; ++dy)
                        for (int dx = -1; dx <= 1; ++dx)
                        {
                            const int nx = x + dx;
                            const int ny = y + dy;
                            if ((dx == 0 && dy == 0) || nx < 0 || ny < 0 || nx >= w || ny >= h) continue;
                            const Area::id id = map.TileAreaId(BWAPI::TilePosition(nx, ny));
                            // Mixed tiles may be walked as well as the area's own. Any other id
                            // stops the search, so the length measured is that of the way within
                            // this area.
                            if (id != area.Id() && id != Map::mixedTileAreaId) continue;
                            const int n = nx + ny * w;
                            const int64_t nc = c + (dx && dy ? diagonalCost : straightCost);
                            if (nc >= cost[size_t(n)]) continue;
                            // This must come before the new cost is written: INT64_MAX marks a
                            // first visit, which puts each tile on the touched list once.
                            if (cost[size_t(n)] == INT64_MAX) touched.push_back(n);
                            cost[size_t(n)] = nc;
                            queue.push({nc, n});
                        }
                }
                for (size_t j = 0; j < k; ++j)
                {
                    if (entry[j] < 0 || cost[size_t(entry[j])] == INT64_MAX) continue;
                    // Two chokepoints entered from one tile are still two steps of a path.
                    const int length = std::max(1, toPixels(cost[size_t(entry[j])]));
                    // The tables are addressed by the map-wide Index(), while k and j are merely
                    // positions in this area's list.
                    store(cps[k]->Index(), cps[j]->Index(), length, {cps[k], cps[j]});
                }
            }
        }
    }

    // Runs Dijkstra's algorithm over the chokepoints, with the table lengths as edges. If A to B
    // is 300 in one area and B to C is 200 in the next, A to C becomes 500 by way of B, provided B
    // is open. Targets below the start suffice because store fills the other direction.
    void PathGraph::combineAcrossAreas()
    {
        const std::vector<ChokePoint> &cps = map.ChokePoints();
        using Entry = std::pair<int64_t, int>;
        std::vector<int64_t> best(count);
        std::vector<int> previous(count);
        std::vector<uint8_t> settled(count);
        for (size_t start = 1; start < count; ++start)
        {
            std::fill(best.begin(), best.end(), INT64_MAX);
            std::fill(previous.begin(), previous.end(), -1);
            std::fill(settled.begin(), settled.end(), 0);
            std::priority_queue<Entry, std::vector<Entry>, std::greater<>> queue;
            best[start] = 0;
            queue.push({0, int(start)});
            while (!queue.empty())
            {
                const auto [c, u] = queue.top();
                queue.pop();
                if (settled[size_t(u)]) continue;
                settled[size_t(u)] = 1;
                // A blocked chokepoint ends a path; only the start may be blocked and crossed from.
                if (cps[size_t(u)].Blocked() && size_t(u) != start) continue;
                // A chokepoint joins two areas, so its neighbours are the chokepoints of both.
                for (const Area *area : {cps[size_t(u)].GetAreas().first, cps[size_t(u)].GetAreas().second})
                    for (const ChokePoint *v : area->ChokePoints())
                    {
                        const int d = distances[size_t(u) * count + size_t(v->Index())];
                        if (v->Index() == u || d < 0) continue;
                        const int64_t nc = c + d;
                        if (nc < best[size_t(v->Index())])
                        {
                            best[size_t(v->Index())] = nc;
                            previous[size_t(v->Index())] = u;
                            queue.push({nc, v->Index()});
                        }
                    }
            }
            for (size_t target = 0; target < start; ++target)
            {
                // Unreached targets keep their -1, and a length that does not fit an int is left
                // out rather than cut short.
                if (best[target] == INT64_MAX || best[target] > INT_MAX) continue;
                CPPath path;
                // The chain of predecessors leads from the target back to the start, whose own
                // predecessor is -1, and is then turned round.
                for (int k = int(target); k >= 0; k = previous[size_t(k)]) path.push_back(&cps[size_t(k)]);
                std::reverse(path.begin(), path.end());
                store(int(start), int(target), int(best[target]), path);
            }
        }
    }

    // Floods from each area that has no group yet through open chokepoints. Group numbers start at
    // 1, because 0 marks an area not yet visited.
    void PathGraph::groupAreas()
    {
        for (Area &a : areas) a.groupId = 0;
        int next = 0;
        for (Area &a : areas)
        {
            if (a.groupId) continue;
            a.groupId = ++next;
            std::vector<Area *> queue{&a};
            // The list grows while it is walked, which is why it is read by index: push_back may
            // move the elements and would invalidate iterators.
            for (size_t k = 0; k < queue.size(); ++k)
                for (const ChokePoint *cp : queue[k]->ChokePoints())
                {
                    if (cp->Blocked()) continue;
                    const Area *other = cp->GetAreas().first == queue[k] ? cp->GetAreas().second : cp->GetAreas().first;
                    // The lookup relies on areas being stored in id order with ids starting at 1.
                    Area &o = areas[size_t(other->Id() - 1)];
                    if (o.groupId) continue;
                    o.groupId = next;
                    queue.push_back(&o);
                }
        }
    }

    // Gives the route and its length in pixels. Within one area the route is empty and the length
    // is the straight approximation; with no route it is empty too and the length is -1, so
    // callers must tell the two apart by the length. pLength may be null.
    CPPath PathGraph::path(const BWAPI::Position &a, const BWAPI::Position &b, int *pLength) const
    {
        int length = -1;
        CPPath result;
        const Area *from = map.GetNearestArea(BWAPI::WalkPosition(a));
        const Area *to = map.GetNearestArea(BWAPI::WalkPosition(b));
        if (from && to && from == to) length = approx(a, b);
        else if (from && to && from->GroupId() == to->GroupId())
        {
            int64_t best = INT64_MAX;
            const ChokePoint *first = nullptr;
            const ChokePoint *last = nullptr;
            // Tries every pair of open chokepoints, one leaving the first area and one entering
            // the last, and keeps the smallest sum of lead, table distance and final leg.
            for (const ChokePoint *ca : from->ChokePoints())
            {
                if (ca->Blocked()) continue;
                const int lead = approx(a, BWAPI::Position(ca->Pos(ChokePoint::middle)));
                for (const ChokePoint *cb : to->ChokePoints())
                {
                    if (cb->Blocked()) continue;
                    const int d = distance(*ca, *cb);
                    if (d < 0) continue;
                    const int64_t total = int64_t(lead) + d + approx(b, BWAPI::Position(cb->Pos(ChokePoint::middle)));
                    if (total < best)
                    {
                        best = total;
                        first = ca;
                        last = cb;
                    }
                }
            }
            if (first)
            {
                result = cpPath(*first, *last);
                length = int(std::min<int64_t>(best, INT_MAX));
                if (result.size() == 1)
                {
                    // Through a single chokepoint: straight when the line crosses it, else by its nearer end.
                    const BWAPI::Position e1 = centre(first->Pos(ChokePoint::end1));
                    const BWAPI::Position e2 = centre(first->Pos(ChokePoint::end2));
                    // The sum so far bends through the middle of the chokepoint. If the line
                    // misses the opening, going round an end may still be shorter: 120 to an end
                    // and 90 onward gives 210, which replaces a sum of 230.
                    if (segmentsCross(a, b, e1, e2)) length = approx(a, b);
                    else
                        for (const BWAPI::Position &e : {e1, e2}) length = std::min(length, approx(a, e) + approx(b, e));
                }
            }
        }
        if (pLength) *pLength = length;
        return result;
    }
}
