#pragma once

#include "host/MapData.h"

#include <optional>
#include <string>
#include <vector>

namespace host
{
    // The synthetic maps the project ships, generated in code so a game needs no map files:
    // "Ridgeway" (two players) and "Crossroads" (four players), both 128 x 128 with mains on high
    // ground behind a ramp, naturals below the ramps and further expansions.
    std::vector<std::string> shippedMapNames();
    // The shipped map of that name (compared without regard to case), or nothing.
    std::optional<MapData> shippedMap(const std::string &name);
}
