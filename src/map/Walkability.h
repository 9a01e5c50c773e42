#pragma once

#include <BWAPI/Forward.h>

// Walkability of the map's tiles, kept current as buildings and blockers come and go.
namespace Walkability
{
    // A unit-discovered event of the frame.
    void onUnitDiscover(BWAPI::Unit unit);
}
