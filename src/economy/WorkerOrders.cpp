// The frame's orders of every economy worker: the producer's gas request first, then worker by
// worker out of danger, to its base, and its gather and return orders. Nothing is kept between frames.
#include "economy/Workers.h"

#include "economy/WorkerMiningOptimization.h"
#include "map/Base.h"
#include "map/Map.h"
#include "map/PathFinding.h"
#include "map/PlayerBases.h"
#include "map/TileZones.h"
#include "shell/FrameCounter.h"
#include "shell/Steering.h"
#include "units/MyWorkerImpl.h"
#include "units/ResourceImpl.h"

#include <BWAPI/Game.h>
#include <BWAPI/Player.h>
#include <BWAPI/Unit.h>
#include <BWAPI/UnitCommand.h>

#include <climits>

using namespace BWAPI;

namespace Workers
{
    namespace
    {
        // In pixels. Beyond it a worker with cargo or without a job is walked back with a plain
        // move. Within it the worker can deal with the depot directly, or be freed for a new
        // assignment.
        constexpr int nearBase = 200;
        constexpr int refineryReach = 500;

        int latency() { return BroodwarPtr->getLatencyFrames(); }

        // Lets callers pass a computed target unchecked: one outside the map gives no order at
        // all, and the worker carries on with what it was doing.
        void moveIfValid(MyWorkerImpl &worker, Position target)
        {
            if (target.isValid()) worker.moveTo(target, false);
        }

        // A command sent within the last latency frames is still on its way.
        bool commandInFlight(const MyWorkerImpl &worker) { return worker.lastCommandFrame > currentFrame - latency(); }

        // A mark in layer 1 moves the worker whatever it does. A mark in layer 0 is ignored while
        // the worker is mining, so that a trip is not broken off at the field.
        bool inDangerOrOnSite(const MyWorkerImpl &worker)
        {
            const TilePosition t = worker.getTilePosition();
            if (TileZones::isMarked(1, t.x, t.y)) return true;
            return TileZones::isMarked(0, t.x, t.y) && worker.gameUnit->getOrder() != Orders::MiningMinerals;
        }

        // Null when the base has no depot or its depot is not one of our own unit objects, so
        // callers test the result before timing anything.
        std::shared_ptr<MyUnitImpl> ownDepot(const Base &base) { return std::dynamic_pointer_cast<MyUnitImpl>(base.depot); }

        // Splits on whether the return is already running. A running return goes to the timing
        // code; otherwise the return command is sent, but not while an earlier command is still in
        // flight, as it would then be repeated every frame until the first took effect.
        void returnToCompletedDepot(const std::shared_ptr<MyWorkerImpl> &worker, const Base &base)
        {
            const Order order = worker->gameUnit->getOrder();
            if (order == Orders::ReturnMinerals || order == Orders::ReturnGas || order == Orders::ResetCollision)
            {
                // A gas worker has no patch, so its return order is simply left to run.
                const auto patch = patchOf(worker);
                if (const auto depot = ownDepot(base); patch && depot) WorkerMiningOptimization::returnTiming(worker, depot, patch);
                return;
            }
            if (!commandInFlight(*worker)) worker->returnCargo();
        }

        // Takes the game's own figure while the depot can be seen, else the stored estimate. The
        // estimate is floored at zero: completion expected at frame 5000 and asked for at frame
        // 5200 gives 0, not -200.
        int depotBuildFramesLeft(const UnitImpl &depot)
        {
            if (depot.gameUnit && depot.gameUnit->exists()) return depot.gameUnit->getRemainingBuildTime();
            return std::max(0, depot.estimatedCompletionFrame - currentFrame);
        }

        // Cargo for a depot still building: to another completed base when the trip there and back
        // is quicker than the wait, else the worker waits at its own base.
        void returnWhileDepotBuilds(const std::shared_ptr<MyWorkerImpl> &worker, Base &base)
        {
            Base *other = nullptr;
            int otherTime = INT_MAX;
            for (Base *candidate : Map::getPlayerBases(BroodwarPtr->self()).ownedBases)
            {
                if (candidate == &base || !candidate->depot || !candidate->depot->exists() || !candidate->depot->completed) continue;
                const int t = PathFinding::expectedTravelTime(0, -1, worker->position.x, worker->position.y, candidate->centre.x,
                                                              candidate->centre.y, worker->type, 1.4);
                // A travel time of -1 means no route. Without this test it would win as the
                // smallest value.
                if (t != -1 && t < otherTime)
                {
                    other = candidate;
                    otherTime = t;
                }
            }
            // The way back is measured from base to base, because by then the worker starts from
            // the other depot and no longer from where it stands now.
            const int between = other ? PathFinding::expectedTravelTime(0, -1, base.centre.x, base.centre.y, other->centre.x,
                                                                        other->centre.y, UnitTypes::Protoss_Probe, 1.4)
                                      : -1;
            // A tie keeps the worker at home. With 150 frames there and 200 back, it stays when
            // 350 or fewer build frames are left and leaves at 351.
            if (!other || between == -1 || otherTime + between >= depotBuildFramesLeft(*base.depot))
            {
                moveIfValid(*worker, base.centre);
                return;
            }

            // Three stages: walk to the other base, right-click its depot once near, then time the
            // return. The last stage is also reached while the right-click is still in flight and
            // the order has not changed yet. Gas carriers get no timing.
            const Order order = worker->gameUnit->getOrder();
            if (worker->getDistance(other->depot) > nearBase)
                moveIfValid(*worker, other->centre);
            else if (order != Orders::ReturnMinerals && order != Orders::ReturnGas && !commandInFlight(*worker))
                worker->rightClick(other->depot->gameUnit);
            else if (const auto depot = ownDepot(*other); worker->gameUnit->isCarryingMinerals() && patchOf(worker) && depot)
                WorkerMiningOptimization::returnTiming(worker, depot, patchOf(worker));
        }

        // Sends a fresh gather just when the worker is not already in the mining cycle; during the
        // approach the decision to re-send is left to gatherTiming.
        void mineralOrders(const std::shared_ptr<MyWorkerImpl> &worker, const Base &base, const std::shared_ptr<ResourceImpl> &patch)
        {
            const Order order = worker->gameUnit->getOrder();
            const int now = currentFrame;
            if (order == Orders::MiningMinerals || order == Orders::ReturnMinerals) return;
            // ResetCollision is left alone once the last command has had time to act. With a
            // latency of 3 and a command at frame 100, that is from frame 105 on; earlier frames
            // fall through to the checks below.
            if (order == Orders::ResetCollision && now - worker->lastCommandFrame - 1 > latency()) return;

            // A gather command needs a unit to aim at. Without one the worker walks to the stored
            // position of the field.
            const Unit field = patch->getBwapiUnit();
            if (!field)
            {
                moveIfValid(*worker, patch->position);
                return;
            }
            const auto depot = ownDepot(base);
            if (order == Orders::MoveToMinerals || order == Orders::WaitForMinerals)
            {
                if (depot) WorkerMiningOptimization::gatherTiming(worker, depot, patch);
                return;
            }
            // The last command is old enough to have taken effect, yet the worker is not on its
            // way to minerals, so it is sent again.
            if (worker->lastCommandFrame < now - latency() - 1)
            {
                worker->gather(field);
                return;
            }
            // The command is recent. If it was a gather, its order may just not show yet and the
            // timing takes over; any other command is replaced at once.
            if (worker->gameUnit->getLastCommand().getType() == UnitCommandTypes::Gather)
            {
                if (depot) WorkerMiningOptimization::gatherTiming(worker, depot, patch);
            }
            else
                worker->gather(field);
        }

        // Gas workers, and mineral workers left without a patch.
        void gasOrders(const std::shared_ptr<MyWorkerImpl> &worker, Base &base)
        {
            const auto geyser = refineryOf(worker);
            // A null refinery is caught by isUsableRefinery, so a worker with neither patch nor
            // refinery falls through to the walk home.
            if (isUsableRefinery(geyser) && geyser->getDistance(worker) < refineryReach)
            {
                const Order order = worker->gameUnit->getOrder();
                // These orders belong to a gas trip under way; a new gather would interrupt it.
                if (order == Orders::MoveToGas || order == Orders::WaitForGas || order == Orders::HarvestGas ||
                    order == Orders::Harvest1 || order == Orders::ReturnGas)
                    return;
                if (const Unit refinery = geyser->getBwapiUnit())
                {
                    worker->gather(refinery);
                    return;
                }
            }
            // Nothing to work here: back to the base, where the next assignment step places it anew.
            if (worker->getDistanceToPosition(base.centre.x, base.centre.y) <= nearBase)
            {
                // Both calls are needed, one per resource table. The first already drops the base
                // link, and the second then finds none. The job entry stays, which keeps the loop
                // in issueOrders valid.
                unassignWorker(worker, workerMineralPatch, mineralPatchWorkers);
                unassignWorker(worker, workerRefinery, refineryWorkers);
            }
            moveIfValid(*worker, base.centre);
        }

        // The checks run by priority: safety first, even for a worker without a base, then cargo,
        // then new work. Cargo comes before gathering so that a loaded worker is not sent back to
        // the field.
        void ordersFor(const std::shared_ptr<MyWorkerImpl> &worker, WorkerJob job)
        {
            if (inDangerOrOnSite(*worker))
            {
                moveIfValid(*worker, Steering::nearestSafeTile(*worker));
                return;
            }
            Base *base = baseOf(worker);
            if (!base || !base->depot) return;
            if (job == WorkerJob::None)
            {
                if (worker->getDistanceToPosition(base->centre.x, base->centre.y) > nearBase) moveIfValid(*worker, base->centre);
                return;
            }

            if (worker->gameUnit->isCarryingMinerals() || worker->gameUnit->isCarryingGas())
            {
                if (base->depot->completed) returnToCompletedDepot(worker, *base);
                else returnWhileDepotBuilds(worker, *base);
                return;
            }
            // The patch decides here, not the job, so a mineral worker that lost its patch is
            // handled by gasOrders and freed near the base.
            if (const auto patch = patchOf(worker)) mineralOrders(worker, *base, patch);
            else gasOrders(worker, *base);
        }
    }

    void issueOrders()
    {
        // Copied first, so that a change to the request made inside the calls cannot alter how
        // many of them run. The sign picks the loop: 2 adds two gas workers, -2 removes two, and 0
        // skips both.
        const int request = gasWorkerRequest;
        for (int i = 0; i < request; ++i) addGasWorker();
        for (int i = 0; i < -request; ++i) removeGasWorker();

        // The orders below can unassign workers but never change the job map's keys.
        for (const auto &[worker, job] : workerJob)
        {
            // An entry whose unit has gone is the registry's to drop.
            if (job == WorkerJob::Reserved || !worker->gameUnit) continue;
            ordersFor(worker, job);
        }
    }
}
