/*
 * Ferries units by Shuttle between a base and the ground below it, then passes them to a squad
 * that attacks the enemy main. A unit goes from waitingUnits to loadedUnits to droppedUnits and on
 * to the squad, and update refreshes these sets before it steers the Shuttle, so flight decisions
 * rest on the current cargo. goingToPickup tells which leg of the trip is flown. Once aborted is
 * set, no more units are requested: windDown empties and returns the Shuttle, and the play lasts
 * until its squad is done.
 */
#include "plays/Elevator.h"

#include "combat/AttackBaseSquad.h"
#include "combat/General.h"
#include "map/Base.h"
#include "map/Map.h"
#include "map/PathFinding.h"
#include "map/PlayerBases.h"
#include "plays/Director.h"
#include "plays/PlaySupport.h"
#include "shell/FrameCounter.h"
#include "shell/Geo.h"
#include "strategy/Opponent.h"
#include "units/MyUnitImpl.h"
#include "units/Units.h"

#include <BWAPI/Game.h>
#include <BWAPI/Player.h>
#include <BWAPI/Unit.h>
#include <BWAPI/UnitCommandType.h>

#include <limits>

using namespace BWAPI;

namespace
{
    // A shuttle's Load or Unload that has not taken effect within this many frames is tried afresh.
    constexpr int commandRetryFrames = 12;

    int approx(Position a, Position b) { return a.getApproxDistance(b); }

    Base *enemyMain()
    {
        const Player enemy = PlaySupport::enemy();
        return enemy ? Map::getPlayerBases(enemy).main : nullptr;
    }

    // A move request one long step (163 pixels) toward the point.
    void stepToward(MyUnitImpl &unit, Position point)
    {
        // The step has a fixed length, so a point nearer than 163 pixels is overshot. An invalid
        // step falls back to our main's centre, and a goal off the map to the point itself.
        const Position step = Geo::scaleToLength(163, point.x - unit.position.x, point.y - unit.position.y);
        Position to = step == Positions::Invalid ? Positions::Invalid : unit.position + step;
        if (to == Positions::Invalid) to = PlaySupport::myMainCentre();
        if (!to.isValid()) to = point;
        if (to.isValid()) unit.moveTo(to, false);
    }

    int framesSinceLastCommand(const MyUnitImpl &unit, UnitCommandType type)
    {
        // The -1 for "last command was of another type" lies below commandRetryFrames, so callers
        // that test for a late command treat it as nothing to retry.
        if (!unit.gameUnit || unit.gameUnit->getLastCommand().getType() != type) return -1;
        return currentFrame - unit.lastCommandFrame;
    }

    bool carriesAnything(const MyUnitImpl &shuttle) { return shuttle.gameUnit && !shuttle.gameUnit->getLoadedUnits().empty(); }

    // One more unit delivered, in the game's opponent record; a value from before this game does not count.
    void countElevatoredUnit()
    {
        const char *const key = "elevatoredUnits";
        int before = 0;
        // With 6 left from an earlier game and the key not yet in writtenKeys, the first unit
        // stores 1 and the second 2.
        if (Opponent::writtenKeys.count(key) && Opponent::gameRecord.is_object())
            if (const auto found = Opponent::gameRecord.find(key); found != Opponent::gameRecord.end() && found->is_number_integer())
                before = found->get<int>();
        Opponent::gameRecord[key] = before + 1;
        Opponent::writtenKeys.insert(key);
    }
}

Elevator::Elevator(bool fromMyMain, UnitType unitType) : PlayItem("Elevator"), fromMyMain(fromMyMain), unitType(unitType) {}

// Only a unit still waiting may be taken away; the Shuttle, its cargo and units just dropped are
// kept.
bool Elevator::canReassignUnit(const UnitPtr &unit) const { return unit != shuttle && waitingUnits.count(unit); }

std::shared_ptr<UnitSquad> Elevator::getSquad() const { return squad; }

void Elevator::addUnit(const UnitPtr &unit)
{
    if (unit->type == UnitTypes::Protoss_Shuttle)
    {
        // A second Shuttle would stay with the play and never fly: hand the old one back.
        if (shuttle && shuttle != unit) status.removedUnits.push_back(shuttle);
        shuttle = unit;
        return;
    }
    waitingUnits.insert(unit);
    if (pickupPosition.isValid()) unit->moveTo(pickupPosition, false);
    ++unitCount;
}

// The director drops dead units before the plays update, so losses are judged here.
void Elevator::removeUnit(const UnitPtr &unit)
{
    if (unit == shuttle)
    {
        // Losing the Shuttle ends the play, but a live one taken away only clears the pointer, and
        // requestShuttle may ask for another.
        if (!unit->gameUnit) aborted = true;
        shuttle = nullptr;
    }
    // unitCount is a running total of units taken in, which driveShuttle holds against its limit
    // of 12. Only losses from waitingUnits can lower it, so units carried, dropped or handed over
    // still count.
    if (waitingUnits.erase(unit))
    {
        // One that dies on its way frees its place; one that dies at the pickup does not.
        if (unit->gameUnit || approx(unit->position, pickupPosition) > 400) --unitCount;
    }
    loadedUnits.erase(unit);
    droppedUnits.erase(unit);
    PlayItem::removeUnit(unit);
}

void Elevator::disband(const UnitCallback &releaseCallback, const UnitCallback &moveCallback)
{
    std::set<UnitPtr> released = waitingUnits;
    // Units still in the Shuttle go back too, or they would stay with a play that is gone.
    released.insert(loadedUnits.begin(), loadedUnits.end());
    released.insert(droppedUnits.begin(), droppedUnits.end());
    if (shuttle) releaseCallback(shuttle);
    for (const auto &unit : released) releaseCallback(unit);
    PlayItem::disband(releaseCallback, moveCallback);
}

bool Elevator::findRoute()
{
    const Player owner = fromMyMain ? BroodwarPtr->self() : PlaySupport::enemy();
    if (!owner) return false;
    const auto [inner, outer] = ElevatorRoute::routeTiles(Map::getPlayerBases(owner).main);
    if (!inner.isValid() || !outer.isValid()) return false;
    // The same tile pair serves both directions: out of our main the drop is the outer tile, into
    // the enemy's it is the inner one.
    dropPosition = PlaySupport::tileCentre(fromMyMain ? outer : inner);
    pickupPosition = PlaySupport::tileCentre(fromMyMain ? inner : outer);
    return true;
}

void Elevator::update()
{
    if (!squad)
    {
        Base *target = enemyMain();
        if (!target) return;
        if (!findRoute())
        {
            status.complete = true;
            return;
        }
        squad = std::make_shared<AttackBaseSquad>(target, "Elevator");
        squad->alwaysAttack = !fromMyMain;
        General::addSquad(squad);
    }

    // A drop tile can stop being good during the game, so it is tested on each update and the play
    // aborts only if no new route is found.
    if (!ElevatorRoute::isGoodDropTile(TilePosition(dropPosition.x / 32, dropPosition.y / 32)) && !findRoute()) aborted = true;
    if (shuttle && !shuttle->gameUnit)
    {
        aborted = true;
        shuttle = nullptr;
    }

    updateWaitingUnits();
    moveBetweenSets();
    handOver();

    if (!aborted)
    {
        if (!shuttle) requestShuttle();
        else driveShuttle();
    }
    // Tested again rather than in an else, because requestShuttle and driveShuttle can set aborted
    // themselves.
    if (aborted) windDown();
}

void Elevator::updateWaitingUnits()
{
    // The loop erases from waitingUnits, so it walks a copy.
    const auto waiting = waitingUnits;
    for (const auto &unit : waiting)
    {
        if (!unit->gameUnit)
        {
            waitingUnits.erase(unit);
            if (approx(unit->position, pickupPosition) > 400) --unitCount;
            continue;
        }
        // The enemy found the pickup: the elevator is no secret any more.
        if (PlaySupport::isUnderAttack(*unit) && approx(unit->position, pickupPosition) < 200) aborted = true;
        if (!PlaySupport::isBoarding(*unit)) unit->moveTo(pickupPosition, false);
    }
}

void Elevator::moveBetweenSets()
{
    for (const auto &unit : std::set<UnitPtr>(waitingUnits))
        if (PlaySupport::isLoaded(*unit))
        {
            waitingUnits.erase(unit);
            loadedUnits.insert(unit);
        }
    for (const auto &unit : std::set<UnitPtr>(loadedUnits))
        if (!PlaySupport::isLoaded(*unit))
        {
            loadedUnits.erase(unit);
            droppedUnits.insert(unit);
        }
}

void Elevator::handOver()
{
    if (droppedUnits.empty()) return;
    const bool dropHit = std::any_of(droppedUnits.begin(), droppedUnits.end(), [](const UnitPtr &u) { return PlaySupport::isUnderAttack(*u); });
    // The first group gathers until 8 have landed, unless it is hit, nobody waits any more or the
    // play aborts. Once the squad has units, later arrivals join at once.
    const bool keepWaiting = !aborted && squad->getUnits().empty() && droppedUnits.size() < 8 && !waitingUnits.empty() && !dropHit;
    if (keepWaiting) return;

    for (const auto &unit : droppedUnits)
    {
        squad->addUnit(unit);
        ++handedOver;
        countElevatoredUnit();
    }
    droppedUnits.clear();
}

void Elevator::requestShuttle()
{
    // The frame limit applies only while there is no Shuttle; one already held flies on past it.
    if (currentFrame > 12000)
    {
        aborted = true;
        return;
    }
    if (!fromMyMain)
    {
        // Into the enemy main only while it is shut in behind a Bunker with its natural taken.
        const Player enemy = PlaySupport::enemy();
        const Base *natural = enemy ? Map::getPlayerBases(enemy).natural : nullptr;
        if (!Director::enemyContained || Units::countCompleted(unitType) < 5 || !natural || natural->owner != enemy ||
            Units::enemyUnitCountOfType(UnitTypes::Terran_Bunker) < 1)
            return;
    }
    status.unitRequirements.emplace_back(1, UnitTypes::Protoss_Shuttle, pickupPosition, true);
}

void Elevator::driveShuttle()
{
    if (unitCount < 12)
    {
        const int d = approx(shuttle->position, pickupPosition);
        // Units are called in as the Shuttle nears the pickup. With unitCount 2, a distance of
        // 1000 asks for -2 + 4 = 2 units and one of 300 for -2 + 4 + 8 = 10; from 1280 on nothing
        // is asked.
        int n = -unitCount;
        if (d < 1280) n += 4;
        if (d < 320) n += 8;
        if (n > 0) status.unitRequirements.emplace_back(n, unitType, pickupPosition, true);
    }

    if (goingToPickup) loadAtPickup();
    // Not an else: loadAtPickup may just have cleared goingToPickup, and the flight to the drop
    // then starts in the same update.
    if (!goingToPickup)
    {
        if (loadedUnits.empty() && !carriesAnything(*shuttle))
        {
            goingToPickup = true;
            stepToward(*shuttle, pickupPosition);
        }
        else
            unloadAt(dropPosition);
    }

    for (const auto &unit : droppedUnits) unit->moveTo(dropPosition, false);

    const bool allDelivered = unitCount > 10 && waitingUnits.empty() && loadedUnits.empty() && droppedUnits.empty();
    // Integer division: after 8 units handed over the play ends when unitClusters has 4 entries or
    // fewer, after 3 when it has 1 or none.
    const bool squadSpent = handedOver > 2 && int(squad->unitClusters.size()) <= handedOver / 2;
    if (allDelivered || squadSpent) aborted = true;
}

void Elevator::loadAtPickup()
{
    if (loadedUnits.size() == 2)
    {
        goingToPickup = false;
        return;
    }

    UnitPtr nearest;
    int nearestDistance = std::numeric_limits<int>::max();
    for (const auto &unit : waitingUnits)
    {
        const int d = PathFinding::getGroundDistance(unit->position.x, unit->position.y, pickupPosition.x, pickupPosition.y, unit->type);
        // A distance of -1 marks a unit with no ground path to the pickup; it must not win as the
        // smallest value.
        if (d == -1 || d >= nearestDistance) continue;
        nearest = unit;
        nearestDistance = d;
    }

    if (nearest && nearestDistance <= 63)
    {
        const int sinceLoad = framesSinceLastCommand(*shuttle, UnitCommandTypes::Load);
        // A late Load is followed by a move. Once that move is the last command, the age reads -1
        // and Load can be given again.
        if (sinceLoad >= commandRetryFrames) stepToward(*shuttle, nearest->position);
        else if (shuttle->getDistance(nearest) < 12)
        {
            shuttle->load(nearest->gameUnit);
            nearest->pendingMove.reset(); // its walk to the pickup would call it off the boarding
        }
        else stepToward(*shuttle, nearest->position);
        return;
    }
    // With one unit aboard the Shuttle still waits for a second that is 64 to 500 pixels away;
    // from 501 on it leaves half full.
    if (loadedUnits.empty() || (nearest && nearestDistance < 501)) stepToward(*shuttle, pickupPosition);
    else goingToPickup = false;
}

void Elevator::unloadAt(Position point)
{
    if (!carriesAnything(*shuttle)) return;
    const int sinceUnload = framesSinceLastCommand(*shuttle, UnitCommandTypes::Unload);
    if (sinceUnload >= commandRetryFrames)
    {
        stepToward(*shuttle, point);
        return;
    }
    // One unit is put out per call, so the Shuttle has to stay near the point until its cargo list
    // is empty.
    if (shuttle->getDistanceToPosition(point.x, point.y) < 32) shuttle->unload(*shuttle->gameUnit->getLoadedUnits().begin());
    else stepToward(*shuttle, point);
}

void Elevator::windDown()
{
    for (const auto &unit : waitingUnits) status.removedUnits.push_back(unit);
    waitingUnits.clear();
    // Cargo is still flown to the drop before the Shuttle is given back; the return keeps the play
    // open until then, and handOver passes on those who land.
    if (shuttle && carriesAnything(*shuttle))
    {
        unloadAt(dropPosition);
        return;
    }
    if (shuttle)
    {
        status.removedUnits.push_back(shuttle);
        shuttle = nullptr;
    }
    Base *target = enemyMain();
    // The play stays open for its squad while that has units and the enemy still owns the main.
    const bool stillAttacking = !squad->getUnits().empty() && target && target->owner && target->owner == PlaySupport::enemy();
    if (!stillAttacking) status.complete = true;
}
