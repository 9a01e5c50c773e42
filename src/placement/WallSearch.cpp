/*
 * Answers what a wall search needs to know about the ground: whether a building fits, whether a
 * walk tile is clear and how long the reference path is with the pieces tried so far. It also
 * computes the ends of that path and the obstacle sets. Everything works on the shared state of
 * WallFinder, so the natural and the chokes must be set first. Trial pieces enter placedTiles, and
 * each path query stamps the blocking sets into a grid just before it searches, so it sees the
 * current trial.
 */
#include "placement/WallSearchDetail.h"

#include "map/Base.h"
#include "map/Choke.h"
#include "map/Map.h"
#include "map/PathFinding.h"
#include "map/Walkability.h"
#include "shell/Geo.h"
#include "units/ResourceImpl.h"

#include <BWAPI/Game.h>
#include <BWAPI/Unit.h>
#include <BWEM/Map.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace WallFinder
{
    namespace
    {
        // Does no bounds check; the tile must be on the map, which isTileFree tests first.
        bool walkableNow(BWAPI::TilePosition tile)
        {
            return Walkability::walkable[size_t(tile.x + tile.y * Map::width)];
        }

        bool inMiningArea(BWAPI::TilePosition tile)
        {
            return natural && natural->miningAreaTiles.contains(tile);
        }

        // Null for a tile off the map, so callers can treat it like a tile that belongs to no
        // area.
        const BWEM::Area *areaOf(BWAPI::TilePosition tile)
        {
            return tile.isValid() ? BWEM::Map::Instance().GetArea(tile) : nullptr;
        }

        // The tiles one reference path may not enter besides unwalkable ground: placed, reserved and
        // mining-area tiles. The sets change between the many paths of one wall search, so each path
        // stamps them afresh under a new mark instead of clearing the grid.
        class BlockedTiles
        {
        public:
            void stampCurrentSets()
            {
                const std::size_t size = std::size_t(std::max(0, Map::width * Map::height));
                // The width is compared as well because maps of different shape can have equally
                // many tiles: 128x96 and 96x128 both have 12288, but their indices mean different
                // tiles.
                if (marks.size() != size || width != Map::width)
                {
                    marks.assign(size, 0);
                    width = Map::width;
                    mark = 0;
                }
                // When the counter wraps to 0, old marks could match new ones, so the grid is
                // wiped once and counting resumes at 1. A 0 in the grid thus always means not
                // blocked.
                if (++mark == 0)
                {
                    std::fill(marks.begin(), marks.end(), 0);
                    mark = 1;
                }
                for (const auto &tile : reservedTiles) stamp(tile);
                for (const auto &tile : placedTiles) stamp(tile);
                if (natural)
                    for (const auto &tile : natural->miningAreaTiles) stamp(tile);
            }

            // For tiles on the map only.
            bool passable(int x, int y) const
            {
                const std::size_t index = std::size_t(x + y * width);
                return Walkability::walkable[index] && marks[index] != mark;
            }

        private:
            void stamp(BWAPI::TilePosition tile)
            {
                // A tile beyond the right edge would otherwise mark a tile in the next row, and
                // others would fall outside the grid.
                if (tile.x >= 0 && tile.y >= 0 && tile.x < Map::width && tile.y < Map::height)
                    marks[std::size_t(tile.x + tile.y * width)] = mark;
            }

            std::vector<std::uint32_t> marks;
            int width = 0;
            std::uint32_t mark = 0;
        };

        BlockedTiles blockedTiles;
    }

    bool isTileFree(BWAPI::TilePosition tile)
    {
        return tile.isValid() && walkableNow(tile) && !reservedTiles.contains(tile) && !placedTiles.contains(tile);
    }

    // isTileFree comes first and rejects tiles off the map, so the walkability lookup stays in
    // range. The false passed to isBuildable leaves existing buildings out of that check; occupied
    // ground has to show up in the walkability grid or the tile sets.
    bool canPlace(BWAPI::UnitType type, BWAPI::TilePosition tile)
    {
        const int width = type.tileWidth(), height = type.tileHeight();
        for (int x = tile.x; x < tile.x + width; ++x)
            for (int y = tile.y; y < tile.y + height; ++y)
                if (!isTileFree({x, y}) || !BWAPI::BroodwarPtr->isBuildable(BWAPI::TilePosition(x, y), false)) return false;

        // Mineral fields directly beside the footprint would keep workers from passing; corners are fine.
        for (int y = tile.y; y < tile.y + height; ++y)
            if (naturalMineralTiles.contains({tile.x - 1, y}) || naturalMineralTiles.contains({tile.x + width, y})) return false;
        for (int x = tile.x; x < tile.x + width; ++x)
            if (naturalMineralTiles.contains({x, tile.y - 1}) || naturalMineralTiles.contains({x, tile.y + height})) return false;
        return true;
    }

    void place(BWAPI::TilePosition tile, int width, int height)
    {
        for (int x = tile.x; x < tile.x + width; ++x)
            for (int y = tile.y; y < tile.y + height; ++y) placedTiles.insert({x, y});
    }

    // Erases the whole rectangle, including tiles another piece put there. Where pieces may
    // overlap, TemporaryPlacement is the one that restores the earlier set.
    void unplace(BWAPI::TilePosition tile, int width, int height)
    {
        for (int x = tile.x; x < tile.x + width; ++x)
            for (int y = tile.y; y < tile.y + height; ++y) placedTiles.erase({x, y});
    }

    // Remembers just the tiles that were not in the set yet. If a 2x2 piece overlaps one tile
    // already placed, it records three, and the destructor leaves the fourth to its first owner.
    TemporaryPlacement::TemporaryPlacement(BWAPI::TilePosition tile, int width, int height)
    {
        for (int x = tile.x; x < tile.x + width; ++x)
            for (int y = tile.y; y < tile.y + height; ++y)
                if (placedTiles.insert({x, y}).second) added.emplace_back(x, y);
    }

    TemporaryPlacement::TemporaryPlacement(BWAPI::UnitType type, BWAPI::TilePosition tile)
        : TemporaryPlacement(tile, type.tileWidth(), type.tileHeight())
    {
    }

    TemporaryPlacement::~TemporaryPlacement()
    {
        for (const auto &tile : added) placedTiles.erase(tile);
    }

    // Passing noTile measures from pathStart. A result of 0 means that an end is invalid or that
    // the search returned no tiles, so callers must not read it as a very short path.
    int pathLength(BWAPI::TilePosition tile)
    {
        const BWAPI::TilePosition start = tile == noTile ? pathStart : tile;
        if (!start.isValid() || !pathTarget.isValid()) return 0;
        blockedTiles.stampCurrentSets();
        const auto path =
            PathFinding::findTilePath({}, 500, start, pathTarget, [](int x, int y) { return blockedTiles.passable(x, y); });
        return int(path.size());
    }

    bool pathOpenWithin(int maxLength)
    {
        if (!pathStart.isValid() || !pathTarget.isValid()) return false;
        blockedTiles.stampCurrentSets();
        // The search takes its tiles by rising estimate (the estimate never overstates a step), so
        // once the cheapest open tile's estimate passes 14 x maxLength, any path still to be found
        // costs more and, at 14 or less a step, takes more than maxLength steps.
        const int limit = 14 * maxLength;
        bool gaveUp = false;
        // The callback both stops the search and records that it did. With maxLength 30 the limit
        // is 420, so an entry estimated at 421 ends it.
        const auto path = PathFinding::findTilePath([&](const PathFinding::TileSearchEntry &e) { return gaveUp = e.f > limit; }, 500,
                                                    pathStart, pathTarget, [](int x, int y) { return blockedTiles.passable(x, y); });
        // The length still has to be checked, since a path of cheap steps can stay within the cost
        // limit and yet have more than maxLength tiles. A search that gave up counts as not open,
        // whatever it returned.
        return !gaveUp && !path.empty() && int(path.size()) <= maxLength;
    }

    bool isWalkFree(BWAPI::WalkPosition walk)
    {
        if (walk.x < 0 || walk.y < 0 || walk.x >= Map::width * 4 || walk.y >= Map::height * 4) return false;
        return BWAPI::BroodwarPtr->isWalkable(walk) && !obstacleWalkTiles.contains(walk);
    }

    // Puts the target outside the natural's choke and the start near the main choke. The target is
    // settled first because the fallback for the start measures its distance to it. Free tiles are
    // judged by the reserved and placed sets, so these must already be in their starting state.
    void computePathEndpoints()
    {
        // A start or target left from an earlier search must never steer this one.
        pathStart = noTile;
        pathTarget = noTile;
        if (!natural || !naturalChoke || !mainChoke) return;

        const BWAPI::Position c = naturalChoke->centre;
        const BWAPI::Position n = natural->centre;
        BWAPI::Position beyond;
        // A vertical line has no slope, so it is handled apart to avoid dividing by zero.
        if (c.x == n.x)
            beyond = {c.x, c.y > n.y ? c.y + 160 : c.y - 160};
        else
        {
            // Continues the line from the natural through the choke for another 160 pixels, or 5
            // tiles. With the natural at (1000, 1000) and the choke at (1300, 1400), the slope is
            // 4/3 and the point lies 96 pixels further right and 128 further down, in tile (43,
            // 47).
            const double m = double(n.y - c.y) / double(n.x - c.x);
            const double s = c.x > n.x ? 1.0 : -1.0;
            const double x = c.x + s * 160.0 / std::sqrt(1.0 + m * m);
            const double y = c.y + (x - c.x) * m;
            beyond = {int(x), int(y)};
        }
        const BWAPI::TilePosition target(beyond.x / 32, beyond.y / 32);
        // Stands if no tile in the 10x10 window below qualifies. It may then be blocked or off the
        // map; the path queries check only its validity.
        pathTarget = target;
        double bestDistance = std::numeric_limits<double>::max();
        for (int i = target.x - 5; i <= target.x + 4; ++i)
            for (int j = target.y - 5; j <= target.y + 4; ++j)
            {
                const BWAPI::TilePosition t(i, j);
                if (!isTileFree(t) || inMiningArea(t)) continue;
                const BWEM::Area *area = areaOf(t);
                // The target has to lie in another area than the natural, or the path would not
                // need to leave through the choke.
                if (!area || area == natural->area) continue;
                const double d = t.getDistance(target);
                if (d < bestDistance)
                {
                    bestDistance = d;
                    pathTarget = t;
                }
            }

        // Three quarters of the way from the depot to the main choke, in tiles: with the choke at
        // x = 40 and the depot at x = 60, (120 + 60) / 4 = 45.
        const BWAPI::TilePosition start(((mainChoke->centre.x / 32) * 3 + natural->depotTile.x) / 4,
                                        ((mainChoke->centre.y / 32) * 3 + natural->depotTile.y) / 4);
        // areaOf is null off the map, so this test also guards the grid index after it.
        if (areaOf(start) && Walkability::terrainWalkable[size_t(start.x + start.y * Map::width)])
        {
            pathStart = start;
            return;
        }
        // Falls back to the tile of the natural's area nearest the target within a 4x4 window. If
        // there is none, pathStart stays noTile.
        int bestApprox = std::numeric_limits<int>::max();
        for (int x = start.x - 2; x <= start.x + 1; ++x)
            for (int y = start.y - 2; y <= start.y + 1; ++y)
            {
                const BWAPI::TilePosition t(x, y);
                if (!areaOf(t) || areaOf(t) != natural->area) continue;
                const int d = int(Geo::approxDistance(t.x - pathTarget.x, t.y - pathTarget.y));
                if (d < bestApprox)
                {
                    bestApprox = d;
                    pathStart = t;
                }
            }
    }

    // Rebuilds both sets from nothing, so it can run again for another map or natural. The mineral
    // tiles depend on the natural, which must be set before the call.
    void computeObstacleSets()
    {
        obstacleWalkTiles.clear();
        naturalMineralTiles.clear();
        for (BWAPI::Unit unit : BWAPI::BroodwarPtr->getStaticNeutralUnits())
        {
            const BWAPI::UnitType type = unit->getType();
            // Sizes are in walk tiles of 8 pixels, so a mineral field of 64x32 pixels is 8x4.
            // Other neutral units are skipped and do not block.
            int width = 0, height = 0;
            if (type == BWAPI::UnitTypes::Zerg_Egg || type == BWAPI::UnitTypes::Zerg_Lurker_Egg)
                width = 4, height = 4;
            else if (type.isMineralField())
                width = 8, height = 4;
            else if (type == BWAPI::UnitTypes::Resource_Vespene_Geyser)
                width = 16, height = 8;
            else
                continue;
            const BWAPI::Position position = unit->getPosition();
            // The unit position is its centre, so its extent to the left and above is subtracted
            // first. A mineral field whose left edge is at pixel 320 covers walk columns 40 to 47.
            const int left = (position.x - type.dimensionLeft()) / 8;
            const int top = (position.y - type.dimensionUp()) / 8;
            for (int x = left; x < left + width; ++x)
                for (int y = top; y < top + height; ++y) obstacleWalkTiles.insert({x, y});
        }
        if (!natural) return;
        for (const auto &mineral : natural->minerals)
        {
            naturalMineralTiles.insert(mineral->tile);
            // A mineral field is two tiles wide and its own tile is the left one, so canPlace
            // needs both to notice a field on either side.
            naturalMineralTiles.insert({mineral->tile.x + 1, mineral->tile.y});
        }
    }
}
