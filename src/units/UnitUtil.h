#pragma once

#include <BWAPI/TechType.h>
#include <BWAPI/UnitType.h>
#include <BWAPI/UpgradeType.h>
#include <BWAPI/WeaponType.h>

#include <utility>

// An upgrade or a tech research: a tech of None means the upgrade is meant.
struct UpgradeOrTechType
{
    BWAPI::UpgradeType upgradeType;
    BWAPI::TechType techType;

    bool isTech() const { return techType != BWAPI::TechTypes::None; }
    bool operator==(const UpgradeOrTechType &o) const = default;
    bool operator<(const UpgradeOrTechType &o) const
    {
        return int(upgradeType) < int(o.upgradeType) || (upgradeType == o.upgradeType && int(techType) < int(o.techType));
    }
};

// Stateless questions about unit types and the game's order-timer cycle.
namespace UnitUtil
{
    // The game resets every order timer on game frames 8, 158, 308, ...
    bool isOrderTimerResetFrame();

    // The order timer `offset` frames after (or before, when negative) module frame `frame`, where it
    // was `timer` (0..8); -1 when a reset falls in between or the timer is unknown.
    int orderTimerDelay(int frame, int timer, int offset);

    // Whether a Pylon with top-left tile (pylonX, pylonY) powers a building of `type` at top-left tile (x, y).
    bool isInPowerField(int pylonX, int pylonY, int x, int y, BWAPI::UnitType type);

    // Build time in frames; Protoss buildings take 71 frames more to warp in.
    int buildTime(BWAPI::UnitType type);

    // The weapons a type fights with: a Bunker shoots with Marines, a Carrier with Interceptors and a
    // Reaver with Scarabs.
    BWAPI::WeaponType groundWeapon(BWAPI::UnitType type);
    BWAPI::WeaponType airWeapon(BWAPI::UnitType type);

    // Defences that stay put while they fight: cannons, colonies, burrowed Lurkers, turrets,
    // Bunkers and sieged tanks. Their ground threat also goes to the static ground threat grid.
    bool isStaticDefence(BWAPI::UnitType type);

    // Static defence, armed units, detectors, casters and flying transports.
    bool isCombatUnit(BWAPI::UnitType type);

    // The type the game turns into `type` and how many of it are used up; (None, 0) when none.
    std::pair<BWAPI::UnitType, int> morphSource(BWAPI::UnitType type);

    // What a type costs in all, its morph sources included.
    int mineralCost(BWAPI::UnitType type);
    int gasCost(BWAPI::UnitType type);

    // The building that researches the tech or performs the upgrade.
    BWAPI::UnitType researchBuilding(const UpgradeOrTechType &item);
    // The unit type the first level of an upgrade requires; None for techs and free upgrades.
    BWAPI::UnitType upgradeRequirement(const UpgradeOrTechType &item);
}
