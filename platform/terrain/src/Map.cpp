#include "BWEM/Map.h"

#include "Altitude.h"
#include "AreaPartition.h"
#include "ChokePointGeometry.h"
#include "PathGraph.h"

#include <algorithm>
#include <climits>

namespace BWEM
{
    namespace
    {
        std::unique_ptr<Map> instance;

        BWAPI::WalkPosition walkOf(int index, int width) { return BWAPI::WalkPosition(index % width, index / width); }
    }

    Map::Map() = default;
    Map::~Map() = default;

    Map &Map::Instance()
    {
        if (!instance) instance = std::make_unique<Map>();
        return *instance;
    }

    void Map::Destroy() { instance.reset(); }

    void Map::reset()
    {
        game = nullptr;
        tileSize = {};
        walkSize = {};
        altitudes.clear();
        areaIds.clear();
        nearestAreaIds.clear();
        tileAreaIds.clear();
        paths.reset();
        chokePoints.clear();
        areas.clear();
        walls.clear();
        blockers.clear();
        minerals.clear();
        geysers.clear();
        staticBuildings.clear();
        baseCount = 0;
    }

    void Map::Initialize(const BWAPI::Game &g)
    {
        reset();
        game = &g;
        tileSize = BWAPI::TilePosition(g.mapWidth(), g.mapHeight());
        walkSize = BWAPI::WalkPosition(tileSize);

        collectNeutrals();
        const std::vector<uint8_t> walkable = analysisWalkability();
        altitudes = detail::computeAltitudes(walkable, walkSize.x, walkSize.y);
        // Areas are flooded over altitudes that ignore small blots, which narrow nothing.
        const std::vector<uint8_t> withoutBlots = detail::withoutBlots(walkable, walkSize.x, walkSize.y);
        buildAreasAndChokePoints(walkable, detail::computeAltitudes(withoutBlots, walkSize.x, walkSize.y));
        buildLookups();
        paths = std::make_unique<PathGraph>(areas, chokePoints, areaIds, walkSize.x, walkSize.y);

        if (baseCreation) baseCreation();
    }

    std::vector<uint8_t> Map::analysisWalkability() const
    {
        std::vector<uint8_t> walkable(size_t(walkSize.x) * size_t(walkSize.y), 0);
        for (int y = 0; y < walkSize.y; ++y)
            for (int x = 0; x < walkSize.x; ++x)
                walkable[size_t(x + y * walkSize.x)] = game->isWalkable(x, y) ? 1 : 0;

        // Walls of small mineral fields and static buildings stand on the ground until destroyed.
        for (const Neutral *n : blockers)
        {
            const BWAPI::WalkPosition from(n->TopLeft());
            const BWAPI::WalkPosition to(n->TopLeft() + n->Size());
            for (int y = std::max(0, from.y); y < std::min(walkSize.y, to.y); ++y)
                for (int x = std::max(0, from.x); x < std::min(walkSize.x, to.x); ++x)
                    walkable[size_t(x + y * walkSize.x)] = 0;
        }
        return walkable;
    }

    void Map::buildAreasAndChokePoints(const std::vector<uint8_t> &walkable, const std::vector<int16_t> &floodAltitudes)
    {
        const int width = walkSize.x;
        const detail::Partition partition = detail::partitionAreas(walkable, floodAltitudes, width, walkSize.y);

        // Regions that meet another region, or that are big enough on their own, are areas; the
        // rest are pockets. Ids follow the regions' order, which is by descending top altitude.
        std::vector<uint8_t> meetsOther(partition.regions.size(), 0);
        for (const detail::FrontierTile &f : partition.frontier) meetsOther[size_t(f.region)] = meetsOther[size_t(f.other)] = 1;
        std::vector<uint8_t> live(partition.regions.size(), 0);
        for (const int r : partition.regionOfTile)
            if (r >= 0) live[size_t(r)] = 1;

        std::vector<Area::id> idOfRegion(partition.regions.size(), 0);
        int nextArea = 1;
        int nextPocket = -1;
        for (size_t r = 0; r < partition.regions.size(); ++r)
        {
            if (!live[r]) continue;
            const detail::Region &region = partition.regions[r];
            if (meetsOther[r] || region.size >= detail::minAreaMiniTiles)
            {
                idOfRegion[r] = Area::id(nextArea++);
                areas.emplace_back(this, idOfRegion[r], walkOf(region.top, width), region.topAltitude, region.size);
            }
            else
            {
                idOfRegion[r] = Area::id(nextPocket);
                if (nextPocket > SHRT_MIN) --nextPocket;
            }
        }

        areaIds.assign(partition.regionOfTile.size(), 0);
        for (size_t t = 0; t < areaIds.size(); ++t)
            if (partition.regionOfTile[t] >= 0) areaIds[t] = idOfRegion[size_t(partition.regionOfTile[t])];

        // The flood ran on altitudes that ignore blots; an area's top is its highest true altitude.
        std::vector<int> topOfArea(areas.size(), -1);
        for (size_t t = 0; t < areaIds.size(); ++t)
        {
            const Area::id id = areaIds[t];
            if (id <= 0) continue;
            int &top = topOfArea[size_t(id - 1)];
            if (top < 0 || altitudes[t] > altitudes[size_t(top)]) top = int(t);
        }
        for (Area &area : areas)
        {
            const int top = topOfArea[size_t(area.Id() - 1)];
            area.top = walkOf(top, width);
            area.maxAltitude = altitudes[size_t(top)];
        }

        std::vector<detail::AreaFrontierTile> frontier;
        frontier.reserve(partition.frontier.size());
        for (const detail::FrontierTile &f : partition.frontier)
        {
            const Area::id a = idOfRegion[size_t(f.region)];
            const Area::id b = idOfRegion[size_t(f.other)];
            if (a > 0 && b > 0) frontier.push_back({f.tile, std::min(a, b), std::max(a, b)});
        }
        const std::vector<detail::CrossingGeometry> crossings =
            detail::findCrossings(std::move(frontier), altitudes, width, walkSize.y);

        chokePoints.reserve(crossings.size() + blockers.size());
        for (const detail::CrossingGeometry &c : crossings)
        {
            ChokePoint &cp = chokePoints.emplace_back();
            cp.index = int(chokePoints.size()) - 1;
            cp.areas = {&areas[size_t(c.areaA - 1)], &areas[size_t(c.areaB - 1)]};
            cp.nodes[ChokePoint::end1] = walkOf(c.end1, width);
            cp.nodes[ChokePoint::middle] = walkOf(c.middle, width);
            cp.nodes[ChokePoint::end2] = walkOf(c.end2, width);
            for (const int t : c.tiles) cp.geometry.push_back(walkOf(t, width));
        }
        buildWalls(walkable);

        for (const ChokePoint &cp : chokePoints)
        {
            areas[size_t(cp.areas.first->Id() - 1)].chokePoints.push_back(&cp);
            areas[size_t(cp.areas.second->Id() - 1)].chokePoints.push_back(&cp);
        }
    }

    void Map::buildLookups()
    {
        // Nearest area of every walk tile: a breadth-first flood from all area tiles at once.
        const int width = walkSize.x;
        const int height = walkSize.y;
        nearestAreaIds.assign(areaIds.size(), 0);
        std::vector<int> queue;
        queue.reserve(areaIds.size());
        for (size_t t = 0; t < areaIds.size(); ++t)
            if (areaIds[t] > 0)
            {
                nearestAreaIds[t] = areaIds[t];
                queue.push_back(int(t));
            }
        for (size_t k = 0; k < queue.size(); ++k)
        {
            const int t = queue[k];
            const int x = t % width;
            const int y = t / width;
            const int neighbours[4] = {y > 0 ? t - width : -1, x > 0 ? t - 1 : -1, x + 1 < width ? t + 1 : -1,
                                       y + 1 < height ? t + width : -1};
            for (const int n : neighbours)
                if (n >= 0 && nearestAreaIds[size_t(n)] == 0)
                {
                    nearestAreaIds[size_t(n)] = nearestAreaIds[size_t(t)];
                    queue.push_back(n);
                }
        }

        // The area of a tile: the one most of its 16 walk tiles belong to, the lower id among equals.
        tileAreaIds.assign(size_t(tileSize.x) * size_t(tileSize.y), 0);
        for (int ty = 0; ty < tileSize.y; ++ty)
            for (int tx = 0; tx < tileSize.x; ++tx)
            {
                Area::id ids[16];
                int n = 0;
                for (int dy = 0; dy < 4; ++dy)
                    for (int dx = 0; dx < 4; ++dx)
                    {
                        const Area::id id = areaIds[size_t(tx * 4 + dx + (ty * 4 + dy) * width)];
                        if (id > 0) ids[n++] = id;
                    }
                std::sort(ids, ids + n);
                Area::id best = 0;
                int bestCount = 0;
                for (int i = 0; i < n;)
                {
                    int j = i;
                    while (j < n && ids[j] == ids[i]) ++j;
                    if (j - i > bestCount)
                    {
                        bestCount = j - i;
                        best = ids[i];
                    }
                    i = j;
                }
                tileAreaIds[size_t(tx + ty * tileSize.x)] = best;
            }
    }

    const Area *Map::GetArea(Area::id id) const
    {
        return id > 0 && size_t(id) <= areas.size() ? &areas[size_t(id - 1)] : nullptr;
    }

    const Area *Map::GetArea(BWAPI::TilePosition t) const
    {
        if (t.x < 0 || t.y < 0 || t.x >= tileSize.x || t.y >= tileSize.y) return nullptr;
        return GetArea(tileAreaIds[size_t(t.x + t.y * tileSize.x)]);
    }

    const Area *Map::GetNearestArea(BWAPI::WalkPosition w) const
    {
        if (areas.empty()) return nullptr;
        w.x = std::clamp(w.x, 0, walkSize.x - 1);
        w.y = std::clamp(w.y, 0, walkSize.y - 1);
        return GetArea(nearestAreaIds[size_t(index(w))]);
    }

    const Area *Map::GetNearestArea(BWAPI::TilePosition t) const
    {
        if (const Area *area = GetArea(t)) return area;
        return GetNearestArea(BWAPI::WalkPosition(t) + BWAPI::WalkPosition(2, 2));
    }

    CPPath Map::GetPath(const BWAPI::Position &a, const BWAPI::Position &b, int *pLength) const
    {
        const Area *from = GetNearestArea(BWAPI::WalkPosition(a));
        const Area *to = GetNearestArea(BWAPI::WalkPosition(b));
        if (!from || !to)
        {
            if (pLength) *pLength = -1;
            return {};
        }
        if (from == to)
        {
            if (pLength) *pLength = a.getApproxDistance(b);
            return {};
        }
        return paths->path(*from, a, *to, b, pLength);
    }

    bool Map::FindBasesForStartingLocations()
    {
        if (!game) return false;
        bool everyStartHasBase = true;
        for (const BWAPI::TilePosition &start : game->getStartLocations())
        {
            Base *exact = nullptr;
            Base *nearest = nullptr;
            int nearestDistance = INT_MAX;
            for (Area &area : areas)
                for (Base &base : area.bases)
                {
                    if (base.location == start) exact = &base;
                    const int dx = std::abs(base.location.x - start.x);
                    const int dy = std::abs(base.location.y - start.y);
                    const int d = dx * dx + dy * dy;
                    if (!base.starting && std::max(dx, dy) <= 3 && d < nearestDistance)
                    {
                        nearestDistance = d;
                        nearest = &base;
                    }
                }
            // A base found a tile or two off the start depot is the start base.
            if (!exact && nearest) nearest->location = start;
            Base *startBase = exact ? exact : nearest;
            if (startBase) startBase->starting = true;
            else everyStartHasBase = false;
        }
        return everyStartHasBase;
    }
}
