#pragma once

// Small queries the defensive and attacking plays share.
#include "placement/BuildLocation.h"
#include "plays/UnitRequirement.h"

#include <BWAPI/Position.h>

class Base;
struct Building;

namespace PlaySupport
{
    // Whether the position lies in one of the areas of our main base; false before our main is known.
    bool isInMyMainAreas(BWAPI::Position position);
    // Our main and natural, the two bases the plays treat as home.
    bool isMyMainOrNatural(const Base *base);
    // The first pending building of the builder whose top-left tile is this tile, of any type.
    Building *pendingBuildingAt(BWAPI::TilePosition tile);

    // Route filters of requirements: units whose grid route stays near the target (cost below 1200),
    // and units whose route is near the target or out of the enemy's ground threat.
    UnitRequirement::GridNodeFilter nearFilter();
    UnitRequirement::GridNodeFilter safeFilter();

    // A site of exactly this tile, as plays and engines hand fixed-site goals to the producer.
    BuildLocation fixedSite(BWAPI::TilePosition tile, int builderFrames, int framesUntilPowered);
}
