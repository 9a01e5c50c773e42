/*
 * Keeps one target and one chaser between updates and settles on each update whether to ask for a
 * Dragoon, attack with it or give it back. update first drops a stale target, then scans the enemy
 * units in our main, and acts only after that. Requests and releases go out through status, while
 * addUnit and removeUnit set and clear the chaser.
 */
#include "plays/EjectEnemyScout.h"

#include "map/Base.h"
#include "map/Map.h"
#include "plays/PlaySupport.h"
#include "shell/FrameCounter.h"
#include "units/MyUnitImpl.h"
#include "units/Units.h"

#include <BWAPI/UnitType.h>
#include <BWAPI/WeaponType.h>

namespace
{
    // Requirements farther than this from our main leave the scout alone.
    constexpr int chaserMaxDistance = 1500;
    // The scout may have come and gone unnoticed by then.
    constexpr int finishedWithoutScoutFrame = 5000;
    constexpr int completeWithoutScoutFrame = 10000;

    bool isScout(BWAPI::UnitType type) { return type.isWorker() || type == BWAPI::UnitTypes::Zerg_Overlord; }

    // A unit that means the main is attacked rather than scouted.
    bool isFighter(const UnitImpl &unit)
    {
        using namespace BWAPI::UnitTypes;
        const BWAPI::UnitType t = unit.type;
        if (isScout(t) || unit.disabled) return false;
        // Carriers, Reavers, Science Vessels and Bunkers have no ground weapon of their own in
        // BWAPI, so the weapon test alone would miss them.
        return t.groundWeapon() != BWAPI::WeaponTypes::None || t == Protoss_Carrier || t == Protoss_Reaver ||
               t == Terran_Science_Vessel || t == Terran_Bunker;
    }
}

EjectEnemyScout::EjectEnemyScout() : PlayItem("EjectEnemyScout") {}

void EjectEnemyScout::addUnit(const std::shared_ptr<MyUnitImpl> &unit) { chaser = unit; }

void EjectEnemyScout::removeUnit(const std::shared_ptr<MyUnitImpl> &) { chaser = nullptr; }

bool EjectEnemyScout::isInMyMain(const std::shared_ptr<UnitImpl> &unit)
{
    return unit && unit->exists() && PlaySupport::isInMyMainAreas(unit->position);
}

// With no scout seen this turns true at frame 5001, while update sets complete only from 10001, so
// a scout arriving in between is still chased.
bool EjectEnemyScout::isFinished() const { return !target && (hadScout || currentFrame > finishedWithoutScoutFrame); }

void EjectEnemyScout::update()
{
    if (target && (!target->gameUnit || !isInMyMain(target))) target = nullptr;

    bool fighterPresent = false;
    std::shared_ptr<UnitImpl> candidate;
    for (const auto &unit : Units::enemyUnits)
    {
        if (!unit->gameUnit || !isInMyMain(unit)) continue;
        if (isFighter(*unit))
        {
            fighterPresent = true;
            // One fighter settles the matter, so candidate may stay empty here; the code below
            // checks fighterPresent before it asks for or uses a Dragoon.
            break;
        }
        if (isScout(unit->type)) candidate = unit;
    }

    if (!target)
    {
        target = candidate;
        if (target) hadScout = true;
    }
    if (!target && currentFrame > completeWithoutScoutFrame)
    {
        status.complete = true;
        return;
    }

    if (!chaser)
    {
        if (target && !fighterPresent)
        {
            Base *main = Map::getMyMain();
            if (!main) return;
            auto &requirement = status.unitRequirements.emplace_back(1, BWAPI::UnitTypes::Protoss_Dragoon, main->centre, true);
            requirement.maxDistance = chaserMaxDistance;
        }
        return;
    }
    if (fighterPresent || !target)
    {
        // The chaser stays set here; removeUnit is what clears it.
        status.removedUnits.push_back(chaser);
        return;
    }
    if (!chaser->unstick() && chaser->isReady()) chaser->attack(target);
}

void EjectEnemyScout::disband(const UnitCallback &, const UnitCallback &moveCallback)
{
    if (chaser) moveCallback(chaser);
}
