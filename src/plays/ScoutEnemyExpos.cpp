/*
 * Keeps one scout visiting the places where the enemy may expand, beginning with a worker and
 * changing to an Observer when one is assigned. Each update drops a dead scout, settles the target
 * base, fills the scout's role and gives one move order. Ground scouts walk straight to the
 * target, while flying ones go step by step around anti-air fire. The production goals are derived
 * from the unit requirements that the update leaves in the status, so the update has to run first.
 */
#include "plays/ScoutEnemyExpos.h"

#include "economy/Workers.h"
#include "map/Base.h"
#include "map/Map.h"
#include "map/PathFinding.h"
#include "map/PlayerBases.h"
#include "plays/PlaySupport.h"
#include "shell/FrameCounter.h"
#include "shell/Geo.h"
#include "units/MyUnitImpl.h"
#include "units/MyWorkerImpl.h"
#include "units/Units.h"

#include <BWAPI/Game.h>
#include <BWAPI/Player.h>

#include <limits>

using namespace BWAPI;

namespace
{
    const UnitType observer = UnitTypes::Protoss_Observer;

    // Null for a missing unit and for anything that is not a worker, so callers can use the result
    // as the test for whether the scout belongs to the worker management.
    std::shared_ptr<MyWorkerImpl> asWorker(const std::shared_ptr<MyUnitImpl> &unit)
    {
        return unit && unit->type.isWorker() ? std::dynamic_pointer_cast<MyWorkerImpl>(unit) : nullptr;
    }

    // The type's halt distance in pixels (the type data keeps 256ths), plus 16: 69 for an Observer.
    int stepLength(UnitType type) { return (type.haltDistance() + 128) / 256 + 16; }

    // One step toward the destination, just beyond where the unit would come to a halt.
    void approachStep(MyUnitImpl &unit, Position destination)
    {
        const int length = stepLength(unit.type);
        const Position step = Geo::scaleToLength(length, destination.x - unit.position.x, destination.y - unit.position.y);
        // No step can be scaled when the unit is exactly at the destination, so the destination
        // itself is used. The same happens below when the step would leave the map.
        const Position to = step == Positions::Invalid ? destination : unit.position + step;
        unit.moveTo(to.isValid() ? to : destination, false);
    }

    bool canEnemyHitOrSee(const UnitImpl &unit)
    {
        const UnitType t = unit.type;
        // Detectors are accepted before the disabled test, so a disabled one is still avoided.
        if (t.isDetector()) return true;
        if (unit.disabled) return false;
        // Carriers and Bunkers have no air weapon of their own type; their Interceptors and the
        // infantry inside do the shooting, so they are named here.
        return t.airWeapon() != WeaponTypes::None || t == UnitTypes::Protoss_Carrier || t == UnitTypes::Terran_Bunker;
    }
}

void ScoutEnemyExpos::addUnit(const std::shared_ptr<MyUnitImpl> &unit)
{
    // An Observer takes over from the worker, which goes back to mining.
    if (const auto worker = asWorker(scout)) Workers::releaseWorker(worker);
    scout = unit;
}

void ScoutEnemyExpos::removeUnit(const std::shared_ptr<MyUnitImpl> &unit)
{
    if (scout == unit) scout = nullptr;
}

void ScoutEnemyExpos::disband(const UnitCallback &, const UnitCallback &moveCallback)
{
    // The member is cleared before the callback runs, so the play no longer holds the unit when it
    // is handed on.
    const auto held = scout;
    scout = nullptr;
    if (!held) return;
    if (const auto worker = asWorker(held)) Workers::releaseWorker(worker);
    else moveCallback(held);
}

void ScoutEnemyExpos::releaseScout()
{
    if (!scout) return;
    // A worker goes straight back to the worker management, while another unit is handed back
    // through the status.
    if (const auto worker = asWorker(scout)) Workers::releaseWorker(worker);
    else status.removedUnits.push_back(scout);
    scout = nullptr;
}

// Higher is better, and -1 means unreachable or no starting point. The time since the last visit
// is divided by the rank and by the distance in units of 2000 pixels. With 4000 frames of age,
// rank 2 at 1000 pixels scores 2000 / 0.5 = 4000, while rank 1 at 4000 pixels scores 4000 / 2 =
// 2000.
double ScoutEnemyExpos::scoreBase(Base *base, int rank) const
{
    const double age = double(currentFrame - base->lastScouted) / rank;
    int distance;
    if (scout && scout->flying)
        distance = Geo::edgeToPointDistance(scout->type, scout->position.x, scout->position.y, base->centre.x, base->centre.y);
    else if (scout)
        distance = PathFinding::getGroundDistance(scout->position.x, scout->position.y, base->centre.x, base->centre.y, scout->type);
    else
    {
        // With no scout yet, distances are measured from our main as a Probe would walk them.
        const Position home = PlaySupport::myMainCentre();
        if (!home.isValid()) return -1;
        distance = PathFinding::getGroundDistance(home.x, home.y, base->centre.x, base->centre.y, UnitTypes::Protoss_Probe);
    }
    if (distance == -1) return -1;
    // A scout already over the base would divide by zero: count it as one pixel away.
    return age / (std::max(distance, 1) / 2000.0);
}

void ScoutEnemyExpos::chooseTarget()
{
    // A target is kept until somebody owns it or it has been seen within the last 1000 frames.
    // This stops the scout from turning around as scores shift on the way.
    if (targetBase && !targetBase->owner && currentFrame - targetBase->lastScouted >= 1000) return;
    targetBase = nullptr;
    usePath = true;
    const Player enemy = PlaySupport::enemy();
    if (!enemy) return;
    const PlayerBases &bases = Map::getPlayerBases(enemy);
    // Starting at zero rejects the -1 of unreachable bases, and also a base in view this very
    // frame, whose age is 0.
    double best = 0;
    int rank = 0;
    // The rank runs on from the ground list into the island list, so islands are marked down
    // behind all ground expansions.
    for (const auto *list : {&bases.groundExpansions, &bases.islandExpansions})
        for (Base *base : *list)
        {
            const double score = scoreBase(base, ++rank);
            if (score > best)
            {
                best = score;
                targetBase = base;
            }
        }
}

void ScoutEnemyExpos::update()
{
    if (scout && !scout->gameUnit)
    {
        // Once a worker has died scouting no other is sent, and the play waits for an Observer.
        if (scout->type.isWorker()) workerLost = true;
        scout = nullptr;
    }

    chooseTarget();
    if (!targetBase)
    {
        releaseScout();
        return;
    }

    const Position target = targetBase->centre;
    // The request also stands while a worker scouts, so that an Observer can replace it.
    if (!scout || scout->type != observer) status.unitRequirements.emplace_back(1, observer, target, true);

    if (!scout && !workerLost)
    {
        if (const auto worker = Workers::chooseWorker(false, target.x, target.y))
        {
            Workers::reserveWorker(worker);
            scout = worker;
        }
    }
    if (!scout)
    {
        // Forgetting the target makes the next update choose again, with distances that fit the
        // situation then.
        targetBase = nullptr;
        return;
    }

    if (!scout->flying) scout->moveTo(target, false);
    else moveFlyingScout();
}

void ScoutEnemyExpos::moveFlyingScout()
{
    const Position target = targetBase->centre;
    // Once the path search has been given up, the scout flies straight at this target until
    // another one is chosen.
    if (!usePath)
    {
        approachStep(*scout, target);
        return;
    }

    const TilePosition tile = scout->getTilePosition();
    if (PlaySupport::enemyAirThreat(PlaySupport::tileCentre(tile)) == 0)
    {
        const auto hasNoAirThreat = [](int x, int y) { return PlaySupport::enemyAirThreat(PlaySupport::tileCentre({x, y})) == 0; };
        const auto path = PathFinding::findTilePath({}, 500, tile, TilePosition(target.x / 32, target.y / 32), hasNoAirThreat);
        // A path this short means that the scout is nearly there or that no threat-free route was
        // found. Either way it flies directly from now on.
        if (path.size() < 3)
        {
            usePath = false;
            approachStep(*scout, target);
        }
        else
            approachStep(*scout, PlaySupport::tileCentre(path[2]));
        return;
    }

    // Under fire or watched: back away from the nearest enemy that can hit or see the scout.
    std::shared_ptr<UnitImpl> nearest;
    int nearestDistance = std::numeric_limits<int>::max();
    for (const auto &unit : Units::enemyUnits)
    {
        if (!unit->exists() || !canEnemyHitOrSee(*unit)) continue;
        const int d = scout->getDistance(unit);
        if (d < nearestDistance)
        {
            nearest = unit;
            nearestDistance = d;
        }
    }
    Position escape = Positions::Invalid;
    if (nearest)
    {
        const Position away = Geo::scaleToLength(stepLength(scout->type), scout->position.x - nearest->position.x, scout->position.y - nearest->position.y);
        if (away != Positions::Invalid) escape = scout->position + away;
    }
    // With no enemy to flee from, or an escape point outside the map, the scout heads home.
    if (!escape.isValid()) escape = PlaySupport::myMainCentre();
    if (escape.isValid()) scout->moveTo(escape, false);
}

void ScoutEnemyExpos::addPrioritizedProductionGoals(PrioritizedProductionGoals &goals)
{
    // An Observer needs both buildings, so no goal is stated before they are finished.
    if (Units::countCompleted(UnitTypes::Protoss_Observatory) < 1 || Units::countCompleted(UnitTypes::Protoss_Robotics_Facility) < 1)
        return;
    for (const auto &requirement : status.unitRequirements)
        if (requirement.type == observer && requirement.count > 0)
            goals[80].emplace_back(std::in_place_type<UnitProductionGoal>, label, observer, 1, 1);
}
