/*
 * Holds the map's record types for neutrals, resources, bases and areas, along with the test of
 * whether a depot fits on given tiles. The constructors mostly store what they are given, while a
 * base also sorts its resources by kind. The depot test reads the neutrals and tiles of the map
 * the area points to, so that map must be filled in before the test is used.
 */
#include "BWEM/Area.h"
#include "BWEM/Base.h"
#include "BWEM/Map.h"
#include "BWEM/Neutral.h"

#include <algorithm>

namespace BWEM
{
    Neutral::Neutral(BWAPI::Unit unit_, BWAPI::UnitType type_, BWAPI::TilePosition topLeft_, BWAPI::TilePosition size_)
        : unit(unit_), type(type_), topLeft(topLeft_), size(size_)
    {
    }

    BWAPI::Position Neutral::Pos() const
    {
        // Tile positions convert to pixels at 32 per tile, so a 2 by 1 field at tile (10,5) has
        // its middle at (320,160) + (32,16) = (352,176).
        return BWAPI::Position(topLeft) + BWAPI::Position(size) / 2;
    }

    Ressource::Ressource(BWAPI::Unit unit_, BWAPI::UnitType type_, BWAPI::TilePosition topLeft_,
                         BWAPI::TilePosition size_, int initialAmount_)
        : Neutral(unit_, type_, topLeft_, size_), initialAmount(initialAmount_)
    {
    }

    Base::Base(const Area *area_, BWAPI::TilePosition location_, const std::vector<const Ressource *> &assignedResources,
               const std::vector<const Mineral *> &blockingMinerals_)
        : area(area_), location(location_), blockingMinerals(blockingMinerals_)
    {
        for (const Ressource *r : assignedResources)
        {
            // The resources come as one mixed list, and the dynamic type decides which list each
            // joins, in the order given.
            if (const auto *m = dynamic_cast<const Mineral *>(r)) minerals.push_back(m);
            else if (const auto *g = dynamic_cast<const Geyser *>(r)) geysers.push_back(g);
        }
    }

    Area::Area(const Map *map_, id areaId_, BWAPI::WalkPosition top_, int16_t maxAltitude_, int miniTiles_)
        : map(map_), areaId(areaId_), top(top_), maxAltitude(maxAltitude_), miniTiles(miniTiles_)
    {
    }

    namespace
    {
        // The right and bottom edges are exclusive, so rectangles that merely touch do not
        // overlap: a depot at x 10 with width 4 leaves x 14 free.
        bool overlaps(BWAPI::TilePosition aTopLeft, BWAPI::TilePosition aSize, const Neutral &n)
        {
            return aTopLeft.x < n.TopLeft().x + n.Size().x && n.TopLeft().x < aTopLeft.x + aSize.x &&
                   aTopLeft.y < n.TopLeft().y + n.Size().y && n.TopLeft().y < aTopLeft.y + aSize.y;
        }
    }

    // Tells whether a 4 by 3 depot can stand at the location within this area, and which small
    // mineral fields would have to be mined out first.
    bool Area::ValidDepotLocation(BWAPI::TilePosition location, std::vector<const Mineral *> &blockingMinerals) const
    {
        const BWAPI::TilePosition depotSize(4, 3);
        const BWAPI::TilePosition mapSize = map->Size();
        // Comes first so that the tile queries below stay on the map. On a map 128 tiles wide, x
        // 124 is the last column that fits.
        if (location.x < 0 || location.y < 0 || location.x + depotSize.x > mapSize.x || location.y + depotSize.y > mapSize.y)
            return false;

        for (const auto &g : map->Geysers())
            if (overlaps(location, depotSize, *g)) return false;
        for (const auto &b : map->StaticBuildings())
            if (overlaps(location, depotSize, *b)) return false;
        std::vector<const Mineral *> small;
        for (const auto &m : map->Minerals())
        {
            if (!overlaps(location, depotSize, *m)) continue;
            // A field above the small amount rules the location out, while a smaller one is noted
            // as an obstacle that can be removed.
            if (m->InitialAmount() > smallMineralAmount) return false;
            small.push_back(m.get());
        }

        // Ground under a small mineral field that blocks a passage belongs to no area until the
        // field is mined out.
        const auto underSmallMineral = [&](BWAPI::TilePosition t) {
            return std::any_of(small.begin(), small.end(), [&](const Mineral *m) {
                return overlaps(t, BWAPI::TilePosition(1, 1), *m);
            });
        };
        for (int dy = 0; dy < depotSize.y; ++dy)
            for (int dx = 0; dx < depotSize.x; ++dx)
            {
                const BWAPI::TilePosition t = location + BWAPI::TilePosition(dx, dy);
                // Buildable ground is required under small minerals too; they excuse a tile only
                // from belonging to this area.
                if (!map->GetGame().isBuildable(t)) return false;
                if (map->GetArea(t) != this && !underSmallMineral(t)) return false;
            }
        // The caller's list is extended only on success, so a refused location leaves it as it
        // was. Entries already in it are kept.
        blockingMinerals.insert(blockingMinerals.end(), small.begin(), small.end());
        return true;
    }
}
