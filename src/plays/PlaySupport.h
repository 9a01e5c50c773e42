#pragma once

// Small queries and look-ups the plays share: where our bases are, route filters, fixed sites, the
// enemy's grids, and the state of units on their way into or out of transports.
#include "placement/BuildLocation.h"
#include "plays/UnitRequirement.h"

#include <BWAPI/Forward.h>
#include <BWAPI/Position.h>

#include <memory>

class Base;
class MyUnitImpl;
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

    // Our main's centre; the no-position value before our main is known.
    BWAPI::Position myMainCentre();
    // The enemy player, or null when there is none.
    BWAPI::Player enemy();
    // The enemy's grid values at a pixel position; 0 off the map or without an enemy.
    int enemyAirThreat(BWAPI::Position p);
    int enemyDetection(BWAPI::Position p);
    int enemyGroundThreat(BWAPI::Position p);
    // Ground threat of the enemy's mobile units: all ground threat less the static part.
    int enemyMobileGroundThreat(BWAPI::Position p);
    // The centre pixel of a tile.
    inline BWAPI::Position tileCentre(BWAPI::TilePosition t) { return {t.x * 32 + 16, t.y * 32 + 16}; }
    // The unit's building tile when it has one, else the tile under it.
    BWAPI::TilePosition unitTile(const MyUnitImpl &unit);
    // The unit is inside a transport (or bunker).
    bool isLoaded(const MyUnitImpl &unit);
    // On its way into a transport: a move request now would cancel the boarding.
    bool isBoarding(const MyUnitImpl &unit);
    // Hit by something on its way, or damaged within the last 48 frames.
    bool isUnderAttack(const MyUnitImpl &unit);
}
