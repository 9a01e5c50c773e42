#pragma once

#include "BWAPI/Position.h"
#include "BWEM/Base.h"

#include <cstdint>
#include <vector>

namespace BWEM
{
    class ChokePoint;
    class Map;
    class Mineral;
    class Geyser;

    // A region of walkable ground bounded by walls and chokepoints.
    class Area
    {
    public:
        using id = int16_t;

        Area(const Map *map, id areaId, BWAPI::WalkPosition top, int16_t maxAltitude, int miniTiles);

        id Id() const { return areaId; }
        // The walk tile the area grew from, on its high ground (its highest when it began to grow;
        // ground it absorbed later may stand a little higher), and the altitude there.
        BWAPI::WalkPosition Top() const { return top; }
        int16_t MaxAltitude() const { return maxAltitude; }
        // Areas joined by open chokepoints share a group; ground paths exist only within a group.
        int GroupId() const { return groupId; }
        // The tiles whose walk tiles all lie in this area (or in no area), and their bounding box.
        int Tiles() const { return tiles; }
        int BuildableTiles() const { return buildableTiles; }
        BWAPI::TilePosition TopLeft() const { return topLeft; }
        BWAPI::TilePosition BottomRight() const { return bottomRight; }
        // Number of walk tiles of the area.
        int MiniTiles() const { return miniTiles; }
        // Every chokepoint touching the area, blocked ones included.
        const std::vector<const ChokePoint *> &ChokePoints() const { return chokePoints; }

        // The bases, and the resources of the area: every resource standing mostly in it by default,
        // or the bases' resources when the module installs its own base creation, which fills
        // these lists itself. The base list is reserved before bases are added, so base
        // addresses stay valid for the whole game.
        const std::vector<Base> &Bases() const { return bases; }
        std::vector<Base> &Bases() { return bases; }
        const std::vector<const Mineral *> &Minerals() const { return minerals; }
        std::vector<const Mineral *> &Minerals() { return minerals; }
        const std::vector<const Geyser *> &Geysers() const { return geysers; }
        std::vector<const Geyser *> &Geysers() { return geysers; }

        // Whether a 4 x 3 depot with this top-left tile may stand in this area: on the map, on
        // buildable ground of this area, and on no static neutral except small mineral fields,
        // which are appended to blockingMinerals.
        bool ValidDepotLocation(BWAPI::TilePosition location, std::vector<const Mineral *> &blockingMinerals) const;

        const Map &GetMap() const { return *map; }

    private:
        friend class Map;
        friend class PathGraph;

        const Map *map;
        id areaId;
        BWAPI::WalkPosition top;
        int16_t maxAltitude;
        int miniTiles;
        int groupId = 0;
        int tiles = 0;
        int buildableTiles = 0;
        BWAPI::TilePosition topLeft;
        BWAPI::TilePosition bottomRight;
        std::vector<const ChokePoint *> chokePoints;
        std::vector<Base> bases;
        std::vector<const Mineral *> minerals;
        std::vector<const Geyser *> geysers;
    };
}
