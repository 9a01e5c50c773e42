/*
 * Drives the island expansion from the current game state, which each update examines afresh.
 * Until a building stands on depotTile, update obtains a Shuttle, loads a builder, flies it over,
 * clears the depot spot and asks for the Nexus; afterwards it gives the builder back and lets
 * transferWorkersStep ferry miners. Both trips share deliverByShuttle. Results leave through
 * status as unit requirements, removed units and the complete flag, and
 * addPrioritizedProductionGoals turns an unfilled Shuttle requirement into a production goal.
 */
#include "plays/TakeExpansion.h"

#include "economy/Builder.h"
#include "economy/Building.h"
#include "economy/Workers.h"
#include "map/Base.h"
#include "map/Choke.h"
#include "map/Map.h"
#include "map/PathFinding.h"
#include "map/Walkability.h"
#include "shell/FrameCounter.h"
#include "shell/Geo.h"
#include "units/MyWorkerImpl.h"
#include "units/Units.h"

#include <BWAPI/Game.h>
#include <BWAPI/Player.h>
#include <BWAPI/Unit.h>

#include <climits>

using namespace BWAPI;

namespace
{
    // A unit without a gameUnit counts as not loaded, so callers may pass a dead one.
    bool inTransport(const std::shared_ptr<MyUnitImpl> &unit) { return unit->gameUnit && unit->gameUnit->isLoaded(); }

    // Lets callers skip an order that was already given, since repeating it on each update would
    // restart it. Without a target, a command of the right kind matches whatever it was aimed at.
    bool lastCommandIs(const std::shared_ptr<MyUnitImpl> &unit, UnitCommandType kind, Unit target = nullptr)
    {
        if (!unit->gameUnit) return false;
        const UnitCommand last = unit->gameUnit->getLastCommand();
        return last.getType() == kind && (!target || last.getTarget() == target);
    }

    bool isMineralField(UnitType type) { return type.getID() >= 176 && type.getID() <= 178; }

    bool anyInTransport(const std::vector<std::shared_ptr<MyWorkerImpl>> &workers)
    {
        for (const auto &worker : workers)
            if (inTransport(worker)) return true;
        return false;
    }
}

// Starting in state 2 skips the ferrying, so the shuttle is handed back as soon as the builder has
// landed.
TakeIslandExpansion::TakeIslandExpansion(Base *base, bool cancellable, bool transferWorkers)
    : TakeExpansion(base, 0), cancellable(cancellable), transferState(transferWorkers ? 0 : 2)
{
}

void TakeIslandExpansion::addUnit(const std::shared_ptr<MyUnitImpl> &unit)
{
    if (unit->type == UnitTypes::Protoss_Shuttle) shuttle = unit;
}

void TakeIslandExpansion::removeUnit(const std::shared_ptr<MyUnitImpl> &unit)
{
    if (unit != shuttle) return;
    // The director drops a dead shuttle before the update runs; the update still has to know.
    if (!unit->gameUnit) shuttleLost = true;
    // A shuttle removed while still alive was merely reassigned: shuttleLost stays unset and
    // update can ask for another one.
    shuttle = nullptr;
}

void TakeIslandExpansion::dropArrivedTransferWorkers()
{
    std::erase_if(transferWorkers, [this](const std::shared_ptr<MyWorkerImpl> &worker) {
        const bool gone = !worker->gameUnit;
        // Being loaded rules out arrival, so a worker still aboard above the base is kept. On the
        // ground, 300 pixels from the centre counts as arrived and 301 does not.
        const bool arrived = !gone && !inTransport(worker) && worker->getDistanceToPosition(base->centre.x, base->centre.y) < 301;
        if (arrived) Workers::releaseWorker(worker);
        return gone || arrived;
    });
}

void TakeIslandExpansion::update()
{
    const auto depot = Units::myBuildingAt(depotTile.x, depotTile.y);
    // A dead builder is forgotten before its position or orders are used; a later step can then
    // choose a new one.
    if (builder && !builder->gameUnit) builder = nullptr;
    // Runs before the ferrying step, which passes the workers' gameUnit to the shuttle and must
    // not meet dead ones.
    dropArrivedTransferWorkers();

    // The loss shows in two ways: the play still holds the dead shuttle, or removeUnit has already
    // cleared it and left the flag.
    if ((shuttle && !shuttle->gameUnit) || shuttleLost)
    {
        shuttle = nullptr;
        shuttleLost = false;
        const bool builderThere = builder && builder->getDistanceToPosition(base->centre.x, base->centre.y) < 301;
        // Losing the transport ends the play only while no depot stands and no builder is within
        // 300 pixels of the centre.
        if (!depot && !builderThere)
        {
            status.complete = true;
            return;
        }
    }

    if (base->owner && base->owner == BroodwarPtr->enemy())
    {
        // With the builder aboard, the play stays open and flies it home; an update that finds it
        // unloaded completes the play. Without a main base there is nowhere to return to, so the
        // play ends at once.
        Base *main = Map::getMyMain();
        if (shuttle && builder && inTransport(builder) && main)
            deliverByShuttle(main->mineralLinePoint);
        else
            status.complete = true;
        return;
    }

    if (!depot)
    {
        Base *main = Map::getMyMain();
        if (!shuttle)
        {
            // The final true lets the assignment take a Shuttle even out of a fight. Distance is
            // measured to the main base's centre.
            if (main) status.unitRequirements.emplace_back(1, UnitTypes::Protoss_Shuttle, main->centre, true);
            return;
        }
        if (!builder)
        {
            // A worker is reserved only once a Shuttle is held, so none stands idle while the
            // Shuttle is still awaited. If none is found, the next update tries again.
            builder = Workers::chooseWorker(false, shuttle->position.x, shuttle->position.y);
            if (!builder) return;
            Workers::reserveWorker(builder);
            builder->moveTo(shuttle->position);
            shuttle->load(builder->gameUnit);
        }
        if (inTransport(builder))
        {
            deliverByShuttle(base->centre);
            return;
        }
        // On foot and more than 128 pixels away, the builder has yet to board; nearer than that it
        // has landed and may start work.
        if (builder->getDistanceToPosition(base->centre.x, base->centre.y) > 128)
        {
            // A load that was cut short is asked for again, or the builder would wait for ever.
            builder->moveTo(shuttle->position);
            shuttle->load(builder->gameUnit);
            return;
        }

        // In state 0 the shuttle is kept for the miners instead.
        if (transferState == 2) status.removedUnits.push_back(shuttle);
        // Blockers are dealt with one at a time: the return below holds the Nexus back until none
        // of them exists. Minerals are gathered because they cannot be attacked.
        for (const Unit neutral : base->depotSpotBlockers)
        {
            if (!neutral || !neutral->exists()) continue;
            if (isMineralField(neutral->getType()))
            {
                if (!lastCommandIs(builder, UnitCommandTypes::Gather, neutral)) builder->gather(neutral);
            }
            else if (!lastCommandIs(builder, UnitCommandTypes::Attack_Unit, neutral))
                builder->attackUnit(neutral);
            return;
        }
        Builder::build(UnitTypes::Protoss_Nexus, depotTile.x, depotTile.y, builder, 0);
        return;
    }

    // A Protoss worker is not needed once the building has been placed, so it returns to the
    // economy while the Nexus warps in.
    if (builder)
    {
        Workers::releaseWorker(builder);
        builder = nullptr;
    }
    // No replacement Shuttle is requested at this stage; the play just waits for the Nexus to
    // finish.
    if (!shuttle)
    {
        if (depot->completed) status.complete = true;
        return;
    }
    transferWorkersStep(depot);
}

void TakeIslandExpansion::transferWorkersStep(const std::shared_ptr<MyUnitImpl> &depot)
{
    if (transferState == 1)
    {
        deliverByShuttle(base->mineralLinePoint);
        // Also true when the passengers have died, so the shuttle is not held for an empty trip.
        if (!anyInTransport(transferWorkers))
        {
            status.removedUnits.push_back(shuttle);
            transferState = 2;
        }
        return;
    }
    if (transferState != 0) return;

    // The source: a well-staffed base of ours near the shuttle.
    Base *source = nullptr;
    int bestScore = INT_MAX;
    for (Base *owned : Map::getPlayerBases(BroodwarPtr->self()).ownedBases)
    {
        if (owned->island) continue;
        const int workers = Workers::baseMineralWorkerCount(owned);
        if (workers <= 7) continue;
        // The lowest score wins, and each worker outweighs 200 pixels of distance: 10 workers at
        // 1000 pixels score -1000, while 16 workers at 2000 pixels score -1200 and are preferred.
        const int score = shuttle->getDistanceToPosition(owned->centre.x, owned->centre.y) - 200 * workers;
        if (score < bestScore)
        {
            bestScore = score;
            source = owned;
        }
    }
    if (!source) return;
    // Checked only before the first worker is reserved, so the shuttle does not fly off while
    // others are walking to it.
    if (transferWorkers.empty() &&
        shuttle->getDistanceToPosition(source->mineralLinePoint.x, source->mineralLinePoint.y) > 320)
    {
        shuttle->moveTo(source->mineralLinePoint);
        return;
    }
    // Leave only when the Nexus will be done about when the workers arrive.
    if (!depot->completed && transferWorkers.empty())
    {
        const int flight = PathFinding::expectedTravelTime(0, -1, base->centre.x, base->centre.y, source->centre.x,
                                                           source->centre.y, UnitTypes::Protoss_Shuttle, 1.4);
        // With a flight of 900 frames, loading begins once at most 1500 frames of construction
        // remain.
        if (depot->estimatedCompletionFrame - currentFrame > flight + 600) return;
    }

    // Adding the reserved workers keeps the target steady as they leave the base's count: 12
    // miners give 6, and 6 left plus 6 reserved give 6 again. Eight Probes fill a Shuttle.
    const int target = std::min(8, (Workers::baseMineralWorkerCount(source) + int(transferWorkers.size())) / 2);
    while (int(transferWorkers.size()) < target)
    {
        const auto worker = Workers::chooseWorker(false, shuttle->position.x, shuttle->position.y);
        if (!worker || worker->getDistance(shuttle) > 500) break;
        Workers::reserveWorker(worker);
        transferWorkers.push_back(worker);
    }
    bool loadedOne = false, allLoaded = true;
    for (const auto &worker : transferWorkers)
    {
        if (inTransport(worker)) continue;
        allLoaded = false;
        worker->moveTo(shuttle->position);
        // The shuttle follows one load order at a time, so a second one in the same update would
        // replace the first.
        if (!loadedOne)
        {
            shuttle->load(worker->gameUnit);
            loadedOne = true;
        }
    }
    // The source has at least 8 miners, which makes the target at least 4, so an empty list cannot
    // count as a full load.
    if (allLoaded && int(transferWorkers.size()) == target) transferState = 1;
}

void TakeIslandExpansion::deliverByShuttle(Position position)
{
    const TilePosition start(position.x / 32, position.y / 32);
    TilePosition tile = start;
    // The loop has no bound of its own: it ends at the first walkable tile or at the first step
    // off the map.
    for (SpiralIterator spiral;; spiral.next())
    {
        const TilePosition t(start.x + spiral.dx, start.y + spiral.dy);
        if (t.x < 0 || t.y < 0 || t.x >= Map::width || t.y >= Map::height) break;  // left the map: keep the start
        if (Walkability::walkable[std::size_t(t.x + t.y * Map::width)])
        {
            tile = t;
            break;
        }
    }
    // Aims at the middle of the tile: tile 10 becomes pixel 336.
    const Position destination(tile.x * 32 + 16, tile.y * 32 + 16);
    if (Geo::edgeToPointDistance(shuttle->type, shuttle->position.x, shuttle->position.y, destination.x, destination.y) <= 127)
    {
        if (!lastCommandIs(shuttle, UnitCommandTypes::Unload_All_Position)) shuttle->unloadAll(destination);
    }
    else
        shuttle->moveTo(destination);
}

void TakeIslandExpansion::addPrioritizedProductionGoals(PrioritizedProductionGoals &goals)
{
    // The assignment lowers count for Shuttles it finds or earmarks, so a goal arises only for a
    // real shortage.
    for (const auto &requirement : status.unitRequirements)
        if (requirement.count > 0 && requirement.type == UnitTypes::Protoss_Shuttle &&
            Units::countAll(UnitTypes::Protoss_Shuttle) == 0)
            goals[80].emplace_back(std::in_place_type<UnitProductionGoal>, label, UnitTypes::Protoss_Shuttle, requirement.count, 1);
}

bool TakeIslandExpansion::isCancellable() const
{
    if (!cancellable) return false;
    // Once a builder or transfer workers are committed to a held shuttle, the play has to run on.
    return !shuttle || (!builder && transferWorkers.empty());
}

void TakeIslandExpansion::disband(const UnitCallback &releaseCallback, const UnitCallback &)
{
    // A builder with a Nexus still queued stays with the builder; the economy gets it back from there.
    if (builder && builder->gameUnit && !Builder::builderQueues.count(builder)) Workers::releaseWorker(builder);
    if (shuttle) releaseCallback(shuttle);
}
