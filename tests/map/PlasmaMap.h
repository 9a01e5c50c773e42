#pragma once

#include "host/MapData.h"

#include <BWAPI/Position.h>

// A small stand-in for the egg-walled tournament map, under its hash. Three rooms: our main in the
// west, a middle room east of it and the other start north of that. Each pair of rooms is joined by
// one narrow passage closed by neutral eggs on the tiles the map's table names, with a 32-mineral
// field on either side for mineral walking, so that every base is cut off from the others.
namespace PlasmaMap
{
    inline constexpr BWAPI::TilePosition ourMain{12, 96};
    inline constexpr BWAPI::TilePosition middleBase{56, 96};
    inline constexpr BWAPI::TilePosition theirMain{50, 40};
    // The passages: west-east between our main and the middle room, south-north from there.
    inline constexpr BWAPI::TilePosition firstPassage{36, 99};
    inline constexpr BWAPI::TilePosition secondPassage{53, 64};
    // The 32-mineral fields by each passage: the first of each pair on the side we come from.
    inline constexpr BWAPI::TilePosition firstPassageFields[] = {{26, 95}, {44, 104}};
    inline constexpr BWAPI::TilePosition secondPassageFields[] = {{58, 71}, {46, 58}};
    host::MapData build(bool withEggs = true);
}
