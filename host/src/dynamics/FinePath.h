#pragma once

#include <BWAPI/Position.h>
#include <BWAPI/UnitType.h>

#include <cstdint>
#include <vector>

namespace host
{
    struct MapData;
}

namespace host::dynamics
{
    // Ground paths at walk-cell resolution, for the narrow passages the tile grid closes. A cell is
    // open to a unit when every walk cell within the unit's half width of it is walkable and lies
    // on no tile of `occupiedTiles` (buildings and static neutrals). Answers waypoints from start to
    // goal (a goal on a closed cell is moved to the nearest open cell within two tiles), or nothing
    // when no path is found within the search budget.
    std::vector<BWAPI::Position> findFinePath(const MapData &map, const std::vector<std::uint8_t> &occupiedTiles,
                                              BWAPI::UnitType type, BWAPI::Position from, BWAPI::Position to);
}
