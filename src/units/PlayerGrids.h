#pragma once

#include "units/RangeGrid.h"

#include <BWAPI/UnitType.h>
#include <BWAPI/WeaponType.h>

#include <memory>

class UpgradeTracker;

// One player's walk-tile grids: where its units stand, where and how hard their weapons reach,
// where they detect and where its siege tanks are. Kept incrementally by the unit records.
// The point accessors take pixels inside the map: grids.groundThreat(x, y).
struct PlayerGrids
{
    std::shared_ptr<UpgradeTracker> tracker;
    int margin = 0; // added to every weapon and detection range: -16 for ourselves, +48 for others

    RangeGrid groundOccupancy;
    RangeGrid groundThreat;
    RangeGrid staticGroundThreat;
    RangeGrid airThreat;
    RangeGrid detection;
    RangeGrid siegeTankVicinity;

    // Threat and detection of a completed unit.
    void addUnit(BWAPI::UnitType type, bool burrowed, bool disabled, int x, int y);
    // Everything the unit added: occupancy, tank vicinity and, when completed, threat and detection.
    void removeUnit(BWAPI::UnitType type, int x, int y, bool completed, bool burrowed, bool disabled);
    // Everything a unit adds where it stands: occupancy, tank vicinity and, when completed, threat
    // and detection.
    void addPresence(BWAPI::UnitType type, bool completed, bool burrowed, bool disabled, int x, int y);
    // A unit whose position or flags changed; threats are moved only for a completed unit.
    void moveUnit(BWAPI::UnitType newType, bool newBurrowed, bool newDisabled, BWAPI::UnitType oldType, bool oldBurrowed,
                  bool oldDisabled, int newX, int newY, int oldX, int oldY, bool completed = true);

    // Keep a unit's threat in step with a damage or range upgrade of `weapon`.
    // Only the contributions the unit has are changed (a burrowed unit has none but a Lurker's).
    void applyDamageChange(BWAPI::UnitType type, BWAPI::WeaponType weapon, int oldDamage, int newDamage, int x, int y,
                           bool burrowed = false);
    void applyRangeChange(BWAPI::UnitType type, BWAPI::WeaponType weapon, int oldRange, int newRange, int x, int y,
                          bool burrowed = false);
    // Move a detector's detection from one range to another (sight upgrades).
    void applySightChange(BWAPI::UnitType type, int oldSight, int newSight, int x, int y);

private:
    void threats(BWAPI::UnitType type, bool burrowed, bool disabled, int x, int y, int sign);
    void occupancy(BWAPI::UnitType type, bool burrowed, bool disabled, int x, int y, int sign);
};

// The type whose weapons a unit fights with: a Bunker shoots as Marines, a Carrier with its
// Interceptors, a Reaver with its Scarabs.
BWAPI::UnitType weaponSourceType(BWAPI::UnitType type);
