#pragma once

#include "BWAPI/Position.h"

#include <vector>

namespace BWEM
{
    class Area;
    class Mineral;
    class Geyser;
    class Ressource;

    // A place for a resource depot, with the mineral fields and geysers a depot there would mine.
    class Base
    {
    public:
        // The assigned resources are split into mineral fields and geysers, in the given order.
        Base(const Area *area, BWAPI::TilePosition location, const std::vector<const Ressource *> &assignedResources,
             const std::vector<const Mineral *> &blockingMinerals);

        const Area *GetArea() const { return area; }
        // Top-left tile of the 4 x 3 depot.
        BWAPI::TilePosition Location() const { return location; }
        // Centre of the depot in pixels.
        BWAPI::Position Center() const { return BWAPI::Position(location) + BWAPI::Position(64, 48); }
        const std::vector<const Mineral *> &Minerals() const { return minerals; }
        const std::vector<const Geyser *> &Geysers() const { return geysers; }
        // Small mineral fields standing on the depot spot.
        const std::vector<const Mineral *> &BlockingMinerals() const { return blockingMinerals; }
        // The depot spot is a start location of the map.
        bool Starting() const { return starting; }

    private:
        friend class Map;

        const Area *area;
        BWAPI::TilePosition location;
        std::vector<const Mineral *> minerals;
        std::vector<const Geyser *> geysers;
        std::vector<const Mineral *> blockingMinerals;
        bool starting = false;
    };
}
