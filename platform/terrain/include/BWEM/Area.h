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
        // The walk tile of the area's highest altitude.
        BWAPI::WalkPosition Top() const { return top; }
        int16_t MaxAltitude() const { return maxAltitude; }
        // Number of walk tiles of the area.
        int MiniTiles() const { return miniTiles; }
        // Every chokepoint touching the area, blocked ones included.
        const std::vector<const ChokePoint *> &ChokePoints() const { return chokePoints; }

        // Filled by the map's base creation. The base list is reserved before bases are added,
        // so base addresses stay valid for the whole game.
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

        const Map *map;
        id areaId;
        BWAPI::WalkPosition top;
        int16_t maxAltitude;
        int miniTiles;
        std::vector<const ChokePoint *> chokePoints;
        std::vector<Base> bases;
        std::vector<const Mineral *> minerals;
        std::vector<const Geyser *> geysers;
    };
}
