#pragma once

// Small look-ups the harass, scouting and transport plays share.
#include <BWAPI/Forward.h>
#include <BWAPI/Position.h>

#include <memory>

class MyUnitImpl;

namespace PlaySupport
{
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
