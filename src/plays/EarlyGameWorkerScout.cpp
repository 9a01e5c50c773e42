// Finding the enemy's main: choosing the scouts, sending each to the nearest start location not
// yet seen, and giving up when a scout dies or makes no progress.
#include "plays/EarlyGameWorkerScout.h"

#include "economy/Builder.h"
#include "economy/Building.h"
#include "economy/Workers.h"
#include "map/Base.h"
#include "map/Choke.h"
#include "map/Map.h"
#include "map/NavGrid.h"
#include "map/PathFinding.h"
#include "map/PlayerBases.h"
#include "map/Walkability.h"
#include "plays/EngineQueries.h"
#include "shell/FrameCounter.h"
#include "shell/Geo.h"
#include "units/MyWorkerImpl.h"
#include "units/Units.h"

#include <BWAPI/Game.h>
#include <BWAPI/Order.h>
#include <BWAPI/Player.h>
#include <BWAPI/Unit.h>

#include <BWEM/Map.h>

using namespace BWAPI;

namespace
{
    bool isLiveCompletedWorker(const std::shared_ptr<MyWorkerImpl> &worker)
    {
        return worker && worker->gameUnit && worker->completed && worker->type.isWorker();
    }

    // False for Zerg, but also while the race is still unknown, so a false answer does not mean
    // Zerg.
    bool enemyIsTerranOrProtoss()
    {
        const Player enemy = BroodwarPtr->enemy();
        return enemy && (enemy->getRace() == Races::Terran || enemy->getRace() == Races::Protoss);
    }

    // Null until the enemy's main is known. It can be known before it is seen, so callers that
    // need it seen also test lastScouted.
    Base *enemyMain()
    {
        const Player enemy = BroodwarPtr->enemy();
        return enemy ? Map::getPlayerBases(enemy).main : nullptr;
    }

    // A worker the economy can spare for scouting: idle, or mining between trips.
    bool canTakeWorker(const std::shared_ptr<MyWorkerImpl> &worker)
    {
        if (!isLiveCompletedWorker(worker)) return false;
        const WorkerJob job = Workers::jobOf(worker);
        if (job == WorkerJob::None) return true;
        // A worker carrying minerals is left to deliver them first.
        if (job != WorkerJob::Minerals || worker->carrying) return false;
        // Once more than 10 frames have passed since the mining timer's frame, the worker stays on
        // its patch, since leaving would throw away the mining already done.
        if (worker->gameUnit->getOrder() == Orders::MiningMinerals && currentFrame - worker->miningTimerFrame > 10) return false;
        return true;
    }

    // Gives the worker back when this play lent it; a builder's worker stays with the builder.
    void giveBack(EarlyGameWorkerScout::ScoutSlot &slot)
    {
        // The job must still be Reserved; if the economy has given the worker another job since,
        // clearing it would undo that.
        if (slot.reserved && isLiveCompletedWorker(slot.worker) && Workers::jobOf(slot.worker) == WorkerJob::Reserved)
            Workers::workerJob[slot.worker] = WorkerJob::None;
    }
}

void EarlyGameWorkerScout::setStatus(Director::WorkerScoutStatus status)
{
    if (Director::workerScoutStatus != status) Director::workerScoutStatus = status;
}

void EarlyGameWorkerScout::update()
{
    // A main that is known but not yet seen still counts as a search, so the scout keeps walking
    // to it through the target choice in updateScoutSlot.
    const Base *main = enemyMain();
    if (main && main->lastScouted != -1)
        scoutEnemyBase();
    else
        lookForEnemyBase();
}

// Returns the workers through their job entries, not through the callbacks. Only the two statuses
// of a scout at work become completed; a blocked or failed result stays as it was.
void EarlyGameWorkerScout::disband(const UnitCallback &, const UnitCallback &)
{
    giveBack(first);
    giveBack(second);
    using Status = Director::WorkerScoutStatus;
    if (Director::workerScoutStatus == Status::EnemyBaseScouted || Director::workerScoutStatus == Status::MonitoringEnemyChoke)
        setStatus(Status::ScoutingCompleted);
}

// Picks the scout by the state of a building type. With fewer than count of them, it is the
// builder of a pending one, or null if none has a builder. Once there are enough, it is the
// completed probe farthest by ground from our main.
std::shared_ptr<MyWorkerImpl> EarlyGameWorkerScout::scoutCandidate(int count, UnitType type,
                                                                  const std::shared_ptr<MyWorkerImpl> &exclude) const
{
    if (Units::countAll(type) >= count)
    {
        const Base *main = Map::getMyMain();
        if (!main) return nullptr;
        std::shared_ptr<MyWorkerImpl> farthest;
        int farthestDistance = 0;
        const auto probes = Units::myCompletedUnitsByType.find(UnitTypes::Protoss_Probe);
        if (probes == Units::myCompletedUnitsByType.end()) return nullptr;
        for (const auto &unit : Units::myUnits)
        {
            if (unit->type != UnitTypes::Protoss_Probe || !probes->second.count(unit) || unit == exclude) continue;
            const int d = PathFinding::getGroundDistance(unit->position.x, unit->position.y, main->centre.x, main->centre.y,
                                                         UnitTypes::Protoss_Probe);
            // Starting at 0 and demanding more also drops probes with no ground route, whose
            // distance is -1. Equal distances keep the first one found.
            if (d <= farthestDistance) continue;
            farthest = std::static_pointer_cast<MyWorkerImpl>(unit);
            farthestDistance = d;
        }
        return farthest;
    }
    for (const auto &building : Builder::pendingBuildings)
        if (building->type == type && building->builder) return building->builder;
    return nullptr;
}

// The timing of the scout follows from the building asked for: the gateway or forge if the main of
// a Terran or Protoss is already known, the second nexus in the fast expansion, else the first
// pylon. A null result leaves the slot empty, and lookForEnemyBase asks again on the next update.
void EarlyGameWorkerScout::chooseFirstScout()
{
    if (enemyMain() && enemyIsTerranOrProtoss())
    {
        first.worker = scoutCandidate(1, UnitTypes::Protoss_Gateway, nullptr);
        if (!first.worker) first.worker = scoutCandidate(1, UnitTypes::Protoss_Forge, nullptr);
    }
    else if (EngineQueries::ourStrategyIs("PvT", "FastExpansion"))
        first.worker = scoutCandidate(2, UnitTypes::Protoss_Nexus, nullptr);
    else
        first.worker = scoutCandidate(1, UnitTypes::Protoss_Pylon, nullptr);
}

void EarlyGameWorkerScout::chooseSecondScout()
{
    // A second scout pays off only while there is something to split: the race gives no early
    // answer, there are at least four start locations and two or more are unseen. The first scout
    // must be under way, so that its target can be avoided.
    if (enemyMain() || enemyIsTerranOrProtoss() || BroodwarPtr->getStartLocations().size() <= 3 ||
        Map::getUnscoutedStartingBases().size() <= 1 || !first.reserved)
        return;
    second.worker = scoutCandidate(1, UnitTypes::Protoss_Gateway, first.worker);
    if (!second.worker) second.worker = scoutCandidate(1, UnitTypes::Protoss_Forge, first.worker);
}

// Takes the worker from the economy when it can be spared, then keeps or picks its target. The
// other slot is only read, to keep the two scouts apart.
void EarlyGameWorkerScout::updateScoutSlot(ScoutSlot &slot, const ScoutSlot &other)
{
    if (!slot.reserved)
    {
        // A busy worker leaves the slot unreserved and without a target. The caller judges only
        // reserved slots, so waiting here is not taken for failure.
        if (!canTakeWorker(slot.worker)) return;
        Workers::reserveWorker(slot.worker);
        slot.reserved = true;
    }

    // The target stands while it is the enemy main, or while nobody owns it and it is unseen.
    // Anything else falls through to a new choice.
    if (slot.target && (slot.target == enemyMain() || (!slot.target->owner && slot.target->lastScouted == -1))) return;

    // Progress belongs to one target. With the costs back at INT_MAX, the first cost measured for
    // the new target counts as progress and the old frames are not held against it.
    slot.target = nullptr;
    slot.closestCost = slot.lastCost = INT_MAX;
    slot.lastProgressFrame = currentFrame;
    Base *nearest = nullptr;
    int nearestFrames = INT_MAX;
    for (Base *base : Map::getUnscoutedStartingBases())
    {
        if (base == other.target) continue;
        const int frames = PathFinding::expectedTravelTime(0, -1, slot.worker->position.x, slot.worker->position.y,
                                                           base->centre.x, base->centre.y, slot.worker->type, 1.1);
        // A travel time of -1 means unreachable and must be skipped, or it would pass as the
        // shortest.
        if (frames == -1 || frames >= nearestFrames) continue;
        nearest = base;
        nearestFrames = frames;
    }
    // The target stays null here, which is how the caller learns that this slot has nowhere left
    // to go.
    if (!nearest) return;
    slot.worker->moveTo(nearest->centre);
    slot.target = nearest;
    using Status = Director::WorkerScoutStatus;
    setStatus(nearest == enemyMain() ? Status::MovingToEnemyBase : Status::LookingForEnemyBase);
}

// Follows the scout's path cost to its target from call to call, so it must run on every update
// even though it only answers a question. It changes the slot and may record the enemy as the
// base's owner.
bool EarlyGameWorkerScout::isScoutBlocked(ScoutSlot &slot) const
{
    if (!slot.reserved || !slot.target || slot.target->lastScouted != -1 || !slot.worker) return false;
    NavGrid *grid = PathFinding::getNavGrid(slot.target->centre.x, slot.target->centre.y);
    if (!grid) return false;

    bool blocked = false;
    const TilePosition at = slot.worker->getTilePosition();
    const NavGrid::GridNode *node = Map::onMap(at.x, at.y) ? grid->nodeAt(at.x, at.y) : nullptr;
    if (node && node->cost != NavGrid::unreached)
    {
        const int cost = node->cost;
        // A new lowest cost is progress. So is a jump of more than 100, which starts the measure
        // anew: with closest 1500 and last 1520, a cost of 1490 or 1640 resets the clock, while
        // 1560 does not.
        if (cost < slot.closestCost || (slot.lastCost != INT_MAX && cost > slot.lastCost + 100))
        {
            slot.closestCost = slot.lastCost = cost;
            slot.lastProgressFrame = currentFrame;
            return false;
        }
        slot.lastCost = cost;
        // Standing still counts as blocked only within a cost of 3000 of the target, and after 121
        // frames without progress.
        blocked = cost <= 3000 && currentFrame - slot.lastProgressFrame >= 121;
    }
    else if (const Base *main = Map::getMyMain())
    {
        NavGrid *home = PathFinding::getNavGrid(main->centre.x, main->centre.y);
        const TilePosition depot = slot.target->depotTile;
        const NavGrid::GridNode *depotNode = home && Map::onMap(depot.x, depot.y) ? home->nodeAt(depot.x, depot.y) : nullptr;
        // The scout's own tile has no cost here, so the question is put from home: the way is
        // blocked if our main's grid does not reach the target's depot tile either.
        blocked = home && (!depotNode || depotNode->cost == NavGrid::unreached);
    }

    // A blocked way is taken as a sign of the enemy, so an unowned target is put down as its base.
    if (blocked && !slot.target->owner && BroodwarPtr->enemy()) Map::setBaseOwner(slot.target, BroodwarPtr->enemy(), nullptr);
    return blocked;
}

// One pass of the search: fill the slots, check that the scouts live, give them targets, drop a
// slot without one, then test for a blocked way. A status set complete ends the play.
void EarlyGameWorkerScout::lookForEnemyBase()
{
    using Status = Director::WorkerScoutStatus;
    if (!first.worker) chooseFirstScout();
    if (!first.worker) return;
    if (!second.worker) chooseSecondScout();

    // A worker whose gameUnit is null is gone. Losing either scout ends the search, even if the
    // other still walks.
    if (!first.worker->gameUnit || (second.worker && !second.worker->gameUnit))
    {
        setStatus(Status::ScoutingFailed);
        status.complete = true;
        return;
    }

    // The first slot goes first, so the second already sees its new target and picks another base.
    updateScoutSlot(first, second);
    if (second.worker) updateScoutSlot(second, first);

    if (first.reserved && !first.target)
    {
        if (!second.reserved || !second.target)
        {
            setStatus(Status::ScoutingFailed);
            status.complete = true;
            return;
        }
        // The worker must go back before the slot is overwritten, since the slot holds the play's
        // only record of having lent it.
        giveBack(first);
        first = second;
        second = ScoutSlot{};
    }
    if (second.reserved && !second.target)
    {
        giveBack(second);
        second = ScoutSlot{};
    }

    // Worked out before the condition below, as the || there would skip the second scout's
    // progress update whenever the first is blocked.
    const bool secondBlocked = second.reserved && second.worker && second.target && second.target->lastScouted == -1 &&
                               isScoutBlocked(second);
    if (isScoutBlocked(first) || secondBlocked)
    {
        setStatus(Status::ScoutingBlocked);
        status.complete = true;
    }
}

// Searches the tiles around the enemy's main choke for the one nearest to the last choke on our
// way there. It needs that choke and our own main to be known.
TilePosition EarlyGameWorkerScout::enemyChokeMonitorPosition() const
{
    const Player enemy = BroodwarPtr->enemy();
    if (!enemy) return noTile;
    const PlayerBases &theirs = Map::getPlayerBases(enemy);
    const Base *main = Map::getMyMain();
    if (!theirs.mainChoke || !main) return noTile;

    const Position chokeCentre = theirs.mainChoke->centre;
    Position reference = main->centre;
    const auto path = PathFinding::getChokePath(main->centre.x, main->centre.y, chokeCentre.x, chokeCentre.y,
                                                UnitTypes::Protoss_Dragoon);
    if (!path.empty())
    {
        Choke *last = Map::chokeOf(path.back());
        // If the path ends in the enemy's main choke itself, the one before it is the reference:
        // for A, B, main choke that is B. With no other choke, our main's centre stays the
        // reference.
        if (last == theirs.mainChoke && path.size() > 1) last = Map::chokeOf(path[path.size() - 2]);
        if (last) reference = last->centre;
    }

    // Without a known natural, any ground level is accepted.
    const bool levelKnown = theirs.natural != nullptr;
    const int level = levelKnown ? BroodwarPtr->getGroundHeight(theirs.natural->depotTile) : 0;
    const TilePosition centreTile(chokeCentre);
    TilePosition best = noTile;
    int bestDistance = INT_MAX;
    for (int dx = -7; dx <= 7; ++dx)
        for (int dy = -7; dy <= 7; ++dy)
        {
            const int x = centreTile.x + dx, y = centreTile.y + dy;
            if (!Map::tileSet(Walkability::walkable, x, y)) continue;
            if (levelKnown && BroodwarPtr->getGroundHeight(TilePosition(x, y)) != level) continue;
            const Position tileCentre(x * 32 + 16, y * 32 + 16);
            // The loops cover a square of 15 by 15 tiles; this cuts it to 256 pixels, or 8 tiles,
            // around the choke and so drops the corners.
            if (int(Geo::approxDistance(tileCentre.x - chokeCentre.x, tileCentre.y - chokeCentre.y)) >= 257) continue;
            const int d = int(Geo::approxDistance(tileCentre.x - reference.x, tileCentre.y - reference.y));
            if (d >= bestDistance) continue;
            best = TilePosition(x, y);
            bestDistance = d;
        }
    // Still noTile when no tile passed, which scoutEnemyBase reads as having no watch post, so it
    // goes on touring the base.
    return best;
}
