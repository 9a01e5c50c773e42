#pragma once

#include "GridSearch.h"

#include <BWAPI/Position.h>
#include <BWAPI/UnitType.h>

#include <cstdint>
#include <map>
#include <vector>

namespace host
{
    struct MapData;
}

namespace host::dynamics
{
    // The walk cells open to units of one clearance, and which cells connect, for one set of
    // buildings. A cell is open when every walk cell within `clearance` cells of it is walkable and
    // lies on no occupied tile; two open cells connect when a walk from one to the other exists.
    struct FineLayer
    {
        int version = -1;
        std::vector<std::uint8_t> open;
        std::vector<int> piece; // per cell: the connected piece it belongs to, -1 when closed
    };

    // What fine searches keep between calls: a layer per clearance, rebuilt when the buildings
    // (`version`) change, and the search's working memory.
    struct FineGrids
    {
        std::map<int, FineLayer> layers;
        SearchBuffers buffers;
    };

    // Ground paths at walk-cell resolution, for the narrow passages the tile grid closes. A cell is
    // open to a unit when every walk cell within the unit's half width of it is walkable and lies
    // on no tile of `occupiedTiles` (buildings and static neutrals), which are those of `version`.
    // Answers waypoints from start to goal (a goal on a closed cell is moved to the nearest open
    // cell within two tiles), or nothing when no path is found within the search budget.
    std::vector<BWAPI::Position> findFinePath(FineGrids &grids, const MapData &map, const std::vector<std::uint8_t> &occupiedTiles, int version,
                                              BWAPI::UnitType type, BWAPI::Position from, BWAPI::Position to);
}
