/*
 * Builds and holds the terrain analysis of a map and answers queries on its areas, chokepoints and
 * paths. Initialize runs the stages in a fixed order, as later ones read the fields that earlier
 * ones fill. Areas come from flooding the ground that blocking neutrals leave free, and
 * chokepoints from the frontiers between areas plus the spots those neutrals block. Area ids start
 * at 1, and area id stands at id - 1 in the vector. Areas and chokepoints refer to each other by
 * raw pointer, so neither vector may reallocate or be reordered once they are linked.
 */
#include "BWEM/Map.h"

#include "Altitude.h"
#include "AreaPartition.h"
#include "ChokePointDraft.h"
#include "ChokePointGeometry.h"
#include "GridSearch.h"
#include "PathGraph.h"

#include <algorithm>
#include <climits>
#include <map>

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

    // Also frees the destroyed neutrals, which are kept alive until now. The two searches,
    // automaticPathUpdate and baseCreation are left alone; Initialize then replaces the searches
    // with ones of the new map's size.
    void Map::reset()
    {
        game = nullptr;
        tileSize = {};
        walkSize = {};
        startLocations.clear();
        walkable.clear();
        lakes.clear();
        altitudes.clear();
        areaIds.clear();
        tileAreaIds.clear();
        tileNeutrals.clear();
        paths.reset();
        chokePoints.clear();
        areas.clear();
        minerals.clear();
        geysers.clear();
        staticBuildings.clear();
        destroyed.clear();
        baseCount = 0;
    }

    void Map::Initialize(const BWAPI::Game &g)
    {
        reset();
        game = &g;
        tileSize = BWAPI::TilePosition(std::max(0, g.mapWidth()), std::max(0, g.mapHeight()));
        walkSize = BWAPI::WalkPosition(tileSize);
        walkSearch = std::make_unique<detail::GridSearch>(walkSize.x, walkSize.y);
        tileSearch = std::make_unique<detail::GridSearch>(tileSize.x, tileSize.y);
        for (const BWAPI::TilePosition &start : g.getStartLocations()) startLocations.push_back(start);

        walkable = detail::analysisWalkability(g, tileSize.x, tileSize.y);
        const std::vector<detail::Ground> ground = detail::classifyGround(walkable, walkSize.x, walkSize.y);
        lakes.assign(ground.size(), 0);
        for (size_t t = 0; t < ground.size(); ++t) lakes[t] = ground[t] == detail::Ground::lake;
        altitudes = detail::computeAltitudes(ground, walkSize.x, walkSize.y);

        collectNeutrals();
        const std::vector<uint8_t> blocked = findBlockingNeutrals();
        std::vector<uint8_t> floodable(walkable.size(), 0);
        // Ground under a blocking neutral is kept out of the flood, so that two areas do not join
        // through a wall.
        for (size_t t = 0; t < walkable.size(); ++t) floodable[t] = walkable[t] && !blocked[t];
        buildAreas(floodable);
        // Marked only now, because buildAreas replaces areaIds as a whole.
        for (size_t t = 0; t < blocked.size(); ++t)
            if (blocked[t]) areaIds[t] = blockedAreaId;
        computeTileAreaIds();

        paths = std::make_unique<PathGraph>(*this, areas);
        // A baseCreation callback takes over both steps, so it has to assign the resources as well
        // as create the bases.
        if (baseCreation) baseCreation();
        else
        {
            assignResourcesToAreas();
            createBases();
        }
    }

    void Map::buildAreas(const std::vector<uint8_t> &floodable)
    {
        const int width = walkSize.x;
        std::vector<std::pair<int, int>> starts;
        for (const BWAPI::TilePosition &s : startLocations) starts.emplace_back(s.x, s.y);
        detail::Partition partition = detail::partitionAreas(floodable, altitudes, width, walkSize.y, starts);
        areaIds = std::move(partition.ids);
        // The nearest-area lookups in makePseudoChokePoints read both areaIds and areas, so both
        // are filled before it is called.
        areas.reserve(partition.areas.size());
        for (const detail::FloodArea &a : partition.areas)
            areas.emplace_back(this, Area::id(areas.size() + 1), walkOf(a.top, width), a.altitude, a.size);

        std::vector<ChokePointDraft> drafts;
        for (const detail::CrossingGeometry &c : detail::findCrossings(partition.frontier, altitudes, width))
        {
            ChokePointDraft &d = drafts.emplace_back();
            d.a = c.areaA;
            d.b = c.areaB;
            d.nodes[ChokePoint::end1] = walkOf(c.end1, width);
            d.nodes[ChokePoint::middle] = walkOf(c.middle, width);
            d.nodes[ChokePoint::end2] = walkOf(c.end2, width);
            for (const int t : c.tiles) d.geometry.push_back(walkOf(t, width));
        }
        makePseudoChokePoints(drafts);
        buildChokePoints(drafts);
    }

    void Map::buildChokePoints(const std::vector<ChokePointDraft> &drafts)
    {
        // By pair of areas (the higher id outer, the lower inner), passages before pseudo
        // chokepoints, each in the order it was found.
        std::map<std::pair<Area::id, Area::id>, std::vector<const ChokePointDraft *>> byPair;
        for (const ChokePointDraft &d : drafts)
            if (!d.blockingNeutral) byPair[{d.b, d.a}].push_back(&d);
        for (const ChokePointDraft &d : drafts)
            if (d.blockingNeutral) byPair[{d.b, d.a}].push_back(&d);

        // One slot per draft keeps the vector from reallocating; otherwise the &cp stored in the
        // areas below would dangle.
        chokePoints.reserve(drafts.size());
        // The pairs (2,1), (3,1), (3,2), (4,1) come out in that order, and a chokepoint's index is
        // its place in the whole sequence.
        for (const auto &[pair, list] : byPair)
            for (const ChokePointDraft *d : list)
            {
                ChokePoint &cp = chokePoints.emplace_back();
                cp.index = int(chokePoints.size()) - 1;
                cp.areas = {&areas[size_t(d->a - 1)], &areas[size_t(d->b - 1)]};
                for (int n = 0; n < 3; ++n) cp.nodes[n] = d->nodes[n];
                cp.geometry = d->geometry;
                cp.blockingNeutral = d->blockingNeutral;
                cp.blocked = cp.pseudo = d->blockingNeutral != nullptr;
                areas[size_t(pair.first - 1)].chokePoints.push_back(&cp);
                areas[size_t(pair.second - 1)].chokePoints.push_back(&cp);
            }
        setPositionsInAreas();
    }

    // For each node and each of the two areas, finds the nearest walk tile of that area that no
    // neutral covers. The search spreads only over the area itself, so it cannot cut through a
    // third one; for a pseudo chokepoint it may also cross blocked ground and neutrals, as the way
    // from its spot may lead under the wall. Without a hit the node itself is stored.
    void Map::setPositionsInAreas()
    {
        const int width = walkSize.x;
        for (ChokePoint &cp : chokePoints)
            for (int side = 0; side < 2; ++side)
            {
                const Area::id id = (side == 0 ? cp.areas.first : cp.areas.second)->Id();
                for (int n = 0; n < 3; ++n)
                {
                    const BWAPI::WalkPosition node = cp.nodes[n];
                    const int found = walkSearch->run(
                        node.x, node.y,
                        [&](int t) {
                            const Area::id here = areaIds[size_t(t)];
                            if (here == id) return true;
                            return cp.pseudo && (here == blockedAreaId || onNeutralTile(walkOf(t, width)));
                        },
                        [&](int t) { return areaIds[size_t(t)] == id && !onNeutralTile(walkOf(t, width)); });
                    cp.nodesInArea[n][side] = found >= 0 ? walkOf(found, width) : node;
                }
            }
    }

    // Sums up the 4 x 4 walk tiles of each tile in one id, leaving out those of id 0. With 10 of
    // area 3 and 6 of id 0 the tile gets 3; with 10 of area 3, 5 of id 0 and 1 of area 5 it gets
    // mixedTileAreaId.
    void Map::computeTileAreaIds()
    {
        tileAreaIds.assign(size_t(tileSize.x) * size_t(tileSize.y), 0);
        for (int ty = 0; ty < tileSize.y; ++ty)
            for (int tx = 0; tx < tileSize.x; ++tx)
            {
                Area::id id = 0;
                for (int dy = 0; dy < 4 && id != mixedTileAreaId; ++dy)
                    for (int dx = 0; dx < 4; ++dx)
                    {
                        const Area::id here = areaIds[size_t(tx * 4 + dx + (ty * 4 + dy) * walkSize.x)];
                        if (here == 0 || here == id) continue;
                        if (id != 0)
                        {
                            id = mixedTileAreaId;
                            // This leaves only the inner loop; the outer one ends on its own test
                            // for mixedTileAreaId.
                            break;
                        }
                        id = here;
                    }
                tileAreaIds[size_t(tx + ty * tileSize.x)] = id;
            }
        computeAreaTileFacts();
    }

    void Map::computeAreaTileFacts()
    {
        for (Area &a : areas)
        {
            // This runs again when a passage opens, so counts and bounds must start afresh.
            a.tiles = a.buildableTiles = 0;
            a.topLeft = BWAPI::TilePosition(INT_MAX, INT_MAX);
            a.bottomRight = BWAPI::TilePosition(INT_MIN, INT_MIN);
        }
        for (int ty = 0; ty < tileSize.y; ++ty)
            for (int tx = 0; tx < tileSize.x; ++tx)
            {
                const Area::id id = tileAreaIds[size_t(tx + ty * tileSize.x)];
                if (id <= 0) continue;
                Area &a = areas[size_t(id - 1)];
                ++a.tiles;
                if (game->isBuildable(tx, ty)) ++a.buildableTiles;
                a.topLeft = BWAPI::TilePosition(std::min(a.topLeft.x, tx), std::min(a.topLeft.y, ty));
                a.bottomRight = BWAPI::TilePosition(std::max(a.bottomRight.x, tx), std::max(a.bottomRight.y, ty));
            }
        // An area that won no tile, say a small one whose tiles are all mixed, would keep the
        // INT_MAX and INT_MIN bounds, so the tile of its top is used.
        for (Area &a : areas)
            if (a.tiles == 0) a.topLeft = a.bottomRight = BWAPI::TilePosition(a.top);
    }

    const Area *Map::GetArea(Area::id id) const
    {
        return id > 0 && size_t(id) <= areas.size() ? &areas[size_t(id - 1)] : nullptr;
    }

    // Nearest means fewest steps to any of the 8 neighbours, and unwalkable ground does not stop
    // the search, so the area may lie across a cliff. A position off the map is clamped onto it.
    // Though const, this rewrites the marks and queue of the shared search, so calls must not
    // overlap.
    const Area *Map::GetNearestArea(BWAPI::WalkPosition w) const
    {
        if (areas.empty() || !walkSearch) return nullptr;
        const int found = walkSearch->run(w.x, w.y, [](int) { return true; }, [&](int t) { return areaIds[size_t(t)] > 0; });
        return found >= 0 ? GetArea(areaIds[size_t(found)]) : nullptr;
    }

    const Area *Map::GetNearestArea(BWAPI::TilePosition t) const
    {
        if (areas.empty() || !tileSearch) return nullptr;
        const int found = tileSearch->run(t.x, t.y, [](int) { return true; }, [&](int c) { return tileAreaIds[size_t(c)] > 0; });
        if (found >= 0) return GetArea(tileAreaIds[size_t(found)]);
        // Every tile mixed or empty: fall back on the walk tiles.
        return GetNearestArea(BWAPI::WalkPosition(t) + BWAPI::WalkPosition(2, 2));
    }

    CPPath Map::GetPath(const BWAPI::Position &a, const BWAPI::Position &b, int *pLength) const
    {
        if (!paths)
        {
            if (pLength) *pLength = -1;
            return {};
        }
        return paths->path(a, b, pLength);
    }

    int Map::Distance(const ChokePoint &from, const ChokePoint &to) const { return paths ? paths->distance(from, to) : -1; }

    const CPPath &Map::Path(const ChokePoint &from, const ChokePoint &to) const
    {
        // Static, so that the returned reference outlives the call when there are no paths.
        static const CPPath none;
        return paths ? paths->cpPath(from, to) : none;
    }

    // Must run after the bases are created. Each start takes the first base found within 3 tiles
    // on both axes and moves it exactly onto the start: start (7, 10) matches a base at (10, 7)
    // but not one at (11, 7). A start without a base makes the result false, yet the remaining
    // starts are still handled.
    bool Map::FindBasesForStartingLocations()
    {
        if (!game) return false;
        bool everyStartHasBase = true;
        for (const BWAPI::TilePosition &start : startLocations)
        {
            Base *startBase = nullptr;
            for (Area &area : areas)
            {
                for (Base &base : area.bases)
                    if (std::max(std::abs(base.location.x - start.x), std::abs(base.location.y - start.y)) <= 3)
                    {
                        startBase = &base;
                        break;
                    }
                if (startBase) break;
            }
            if (!startBase)
            {
                everyStartHasBase = false;
                continue;
            }
            startBase->location = start;
            startBase->starting = true;
        }
        return everyStartHasBase;
    }
}
