// The per-frame assignment step: every economy worker keeps or finds its base and, by its job, a
// mineral patch or a refinery; the worker counts of the frame are rebuilt on the way.
#include "economy/Workers.h"

#include "map/Base.h"
#include "map/Map.h"
#include "map/PathFinding.h"
#include "map/PlayerBases.h"
#include "shell/FrameCounter.h"
#include "shell/Geo.h"
#include "units/MyWorkerImpl.h"
#include "units/ResourceImpl.h"
#include "units/Units.h"

#include <BWAPI/Game.h>
#include <BWAPI/Player.h>
#include <BWAPI/Unit.h>

#include <climits>
#include <cstdint>

using namespace BWAPI;

namespace Workers
{
    namespace
    {
        // A worker farther than this from its resource stays assigned but is left out of the
        // frame's counts.
        constexpr int countingRange = 200;
        // Measured from the base centre: beyond it a worker keeps its base and job but gets no
        // patch or refinery yet.
        constexpr int patchAssignRange = 300;
        constexpr int farBaseFrames = 500;
        constexpr int fewProbes = 20;

        // Accepts a null patch, because updateWorker passes on whatever assignMineralPatch
        // returned.
        void countMineralWorker(const std::shared_ptr<MyWorkerImpl> &worker, const std::shared_ptr<ResourceImpl> &patch)
        {
            if (patch && !patch->depleted && patch->getDistance(worker) <= countingRange) ++mineralWorkerCount;
        }

        void countGasWorker(const std::shared_ptr<MyWorkerImpl> &worker, const std::shared_ptr<ResourceImpl> &geyser)
        {
            if (!isUsableRefinery(geyser) || geyser->getDistance(worker) > countingRange) return;
            if (geyser->amount > 0) ++liveGasWorkerCount;
            else ++depletedGasWorkerCount;
        }

        // Touches only the set. workerBase still names the base afterwards, so the caller has to
        // erase or overwrite that entry.
        void leaveBaseSet(const std::shared_ptr<MyWorkerImpl> &worker, Base *base)
        {
            if (auto set = baseWorkerSet.find(base); set != baseWorkerSet.end()) set->second.erase(worker);
        }

        // Prefers the game's own figure and falls back to the estimate when no game unit exists. A
        // negative estimate counts as 0, and one already passed is clamped: completion at 1200
        // gives 200 at frame 1000 and 0 at frame 1300.
        int remainingBuildTime(const UnitImpl &depot)
        {
            if (depot.gameUnit && depot.gameUnit->exists()) return depot.gameUnit->getRemainingBuildTime();
            return depot.estimatedCompletionFrame < 0 ? 0 : std::max(0, depot.estimatedCompletionFrame - currentFrame);
        }

        // A far base is worth the walk only early on, or while our army stands well forward and the
        // base is quiet. No main army play exists yet, so only the first holds for now.
        bool farBaseAllowed(Base *base)
        {
            // Twenty completed probes still pass; with the twenty-first, far bases are closed.
            if (Units::countCompleted(UnitTypes::Protoss_Probe) <= fewProbes) return true;
            (void)base;
            return false;
        }

        int freeSlots(Base *base, WorkerJob job)
        {
            return job == WorkerJob::Gas ? availableGasAssignmentsAtBase(base) : availableMineralAssignments(base, 2);
        }

        // Distance used by the geometric patch choice: a Nexus footprint at the base centre.
        int depotDistance(const Base &base, const ResourceImpl &patch)
        {
            return patch.getDistanceToType(UnitTypes::Protoss_Nexus, base.centre.x, base.centre.y);
        }

        int workersOn(const std::shared_ptr<ResourceImpl> &resource, const ResourceToWorkers &map)
        {
            const auto it = map.find(resource);
            return it == map.end() ? 0 : int(it->second.size());
        }

        // Picks the patch with the lowest value, where an empty patch and one with a single worker
        // compete on the same scale. With timings of 60 for one worker and 70 for two, the patch
        // is worth 60 while empty and 4 * 70 - 60 = 220 with one worker on it, so an empty patch
        // worth 100 elsewhere would then win.
        std::shared_ptr<ResourceImpl> observationChoice(const Base &base)
        {
            std::shared_ptr<ResourceImpl> best;
            std::uint32_t bestValue = UINT32_MAX;
            for (const auto &patch : base.minerals)
            {
                const int workers = workersOn(patch, mineralPatchWorkers);
                if (workers >= 2) continue;
                const PatchTimings timings = patchTimings(patch);
                // A negative difference, read unsigned, ranks after every real value.
                const std::uint32_t value = workers == 0 ? std::uint32_t(timings.oneWorker)
                                                         : std::uint32_t(4 * timings.twoWorkers - timings.oneWorker);
                // One value of zero gives up the choice for the whole base, even if a better patch
                // was already found, and assignMineralPatch falls back to geometricChoice.
                if (value == 0) return nullptr;
                // The test for no best yet lets in a first patch whose value is UINT32_MAX itself,
                // which the strict comparison would refuse.
                if (!best || value < bestValue)
                {
                    best = patch;
                    bestValue = value;
                }
            }
            return best;
        }

        // The nearest free patch; when every open patch already has one worker, the farthest of those.
        std::shared_ptr<ResourceImpl> geometricChoice(const Base &base)
        {
            std::shared_ptr<ResourceImpl> nearestEmpty, farthestSingle;
            // The farthest distance starts below zero so that a patch at distance 0 can still be
            // taken. Both comparisons are strict, so the earlier patch wins a tie.
            int nearest = INT_MAX, farthest = -1;
            for (const auto &patch : base.minerals)
            {
                const int workers = workersOn(patch, mineralPatchWorkers);
                const int d = depotDistance(base, *patch);
                if (workers == 0 && d < nearest)
                {
                    nearestEmpty = patch;
                    nearest = d;
                }
                else if (workers == 1 && d > farthest)
                {
                    farthestSingle = patch;
                    farthest = d;
                }
            }
            return nearestEmpty ? nearestEmpty : farthestSingle;
        }

        // Keeps the two directions of the base relation in step. It does not take the worker out
        // of an earlier base's set; updateWorker and placeOnPatch do that themselves.
        void enterBase(const std::shared_ptr<MyWorkerImpl> &worker, Base *base)
        {
            workerBase[worker] = base;
            baseWorkerSet[base].insert(worker);
        }

        // Removes the link in both directions and does nothing for a worker without one. The
        // worker's own entry is erased last, because it holds the key needed to find the
        // resource's set.
        void dropResource(const std::shared_ptr<MyWorkerImpl> &worker, WorkerToResource &toResource, ResourceToWorkers &toWorkers)
        {
            const auto it = toResource.find(worker);
            if (it == toResource.end()) return;
            if (auto set = toWorkers.find(it->second); set != toWorkers.end()) set->second.erase(worker);
            toResource.erase(it);
        }

        void updateWorker(const std::shared_ptr<MyWorkerImpl> &worker)
        {
            WorkerJob &job = workerJob[worker];
            // Reserved workers keep whatever they have and enter no count.
            if (job == WorkerJob::Reserved) return;

            if (job == WorkerJob::Minerals)
            {
                if (const auto patch = patchOf(worker))
                {
                    countMineralWorker(worker, patch);
                    return;
                }
                // A miner without a patch at a full base is cut loose from it, so that the lookup
                // below finds no recorded base and assignBase searches again.
                if (Base *base = baseOf(worker); base && availableMineralAssignments(base, 2) <= 0)
                {
                    leaveBaseSet(worker, base);
                    workerBase.erase(worker);
                }
            }
            else if (job == WorkerJob::Gas)
            {
                if (const auto geyser = refineryOf(worker); isUsableRefinery(geyser))
                {
                    countGasWorker(worker, geyser);
                    return;
                }
            }

            Base *recorded = baseOf(worker);
            Base *base = recorded;
            // The recorded base is kept only if the worker has a job, the depot stands and a
            // mineral slot is free. The mineral test applies to a gas worker that lost its
            // refinery as well.
            if (job == WorkerJob::None || !recorded || !recorded->depot || availableMineralAssignments(recorded, 2) <= 0)
            {
                base = assignBase(worker, job == WorkerJob::Gas ? WorkerJob::Gas : WorkerJob::Minerals);
                // assignBase has set the job to None here, so the search is repeated on the next
                // frame.
                if (!base) return;
                // assignBase has already entered the new base. Without the comparison, a worker
                // given the same base again would be erased from the set it was just put in.
                if (recorded && base != recorded) leaveBaseSet(worker, recorded);
            }

            // The resource is picked only on arrival, so the choice rests on the occupancy of that
            // moment and not on that of the departure.
            if (worker->getDistanceToPosition(base->centre.x, base->centre.y) > patchAssignRange) return;
            // Read again from the map, because assignBase may have stored the other job than the
            // one asked for.
            if (workerJob[worker] == WorkerJob::Minerals)
                countMineralWorker(worker, assignMineralPatch(worker));
            else
                countGasWorker(worker, assignRefinery(worker));
        }
    }

    void updateAssignments()
    {
        mineralWorkerCount = liveGasWorkerCount = depletedGasWorkerCount = 0;
        // Runs before the loop, so the loop already sees and counts the assignments made here.
        if (currentFrame == 0) initialSplit();

        for (const auto &unit : Units::myUnits)
        {
            // The worker type test also guards the static cast below, which makes no check of its
            // own.
            if (!unit->gameUnit || !unit->type.isWorker() || !unit->completed) continue;
            updateWorker(std::static_pointer_cast<MyWorkerImpl>(unit));
        }

        // At most three workers of one refinery count.
        for (const auto &[geyser, workers] : refineryWorkers)
        {
            if (workers.size() <= 3) continue;
            if (geyser->amount > 0) --liveGasWorkerCount;
            else --depletedGasWorkerCount;
        }
    }

    // Takes the base with the shortest time among those with room for the wanted job, and falls
    // back to a base with room for only the other job. If minerals are wanted, a base 300 frames
    // away with a free patch slot replaces one 100 frames away with only gas room. The job
    // actually given is written to workerJob, so callers should read it there.
    Base *assignBase(const std::shared_ptr<MyWorkerImpl> &worker, WorkerJob wantedJob)
    {
        const WorkerJob otherJob = wantedJob == WorkerJob::Gas ? WorkerJob::Minerals : WorkerJob::Gas;
        Base *best = nullptr;
        int bestTime = INT_MAX;
        bool bestWanted = false, bestOther = false;
        for (Base *base : Map::getPlayerBases(BroodwarPtr->self()).ownedBases)
        {
            if (!base->depot) continue;
            const bool wanted = freeSlots(base, wantedJob) > 0;
            // Once a base for the wanted job is held, a nearer one without room for it must not
            // replace it through the time comparison.
            if (best && bestWanted && !wanted) continue;
            const bool other = freeSlots(base, otherJob) > 0;
            if (!wanted && !other) continue;
            int t = PathFinding::expectedTravelTime(1, -1, worker->position.x, worker->position.y, base->centre.x,
                                                    base->centre.y, worker->type, 1.4);
            // Has to be ruled out before the comparisons, where -1 would pass as the shortest
            // time.
            if (t == -1) continue;
            if (t > farBaseFrames && !farBaseAllowed(base)) continue;
            // A worker arriving early has to wait for the depot: 120 frames of travel to a depot
            // with 400 left count as 400. This follows the far base test, so a long build alone
            // never makes a base far.
            if (!base->depot->completed) t = std::max(t, remainingBuildTime(*base->depot));
            if (t < bestTime || (wanted && !bestWanted) || (other && !bestOther))
            {
                best = base;
                bestTime = t;
                bestWanted = wanted;
                bestOther = other;
            }
        }

        if (!best)
        {
            workerJob[worker] = WorkerJob::None;
            return nullptr;
        }
        enterBase(worker, best);
        workerJob[worker] = bestWanted ? wantedJob : otherJob;
        return best;
    }

    // Expects the worker to hold no other patch: only a refinery is dropped here, and an old patch
    // would keep the worker in its set.
    std::shared_ptr<ResourceImpl> assignMineralPatch(const std::shared_ptr<MyWorkerImpl> &worker)
    {
        Base *base = baseOf(worker);
        if (!base) return nullptr;
        std::shared_ptr<ResourceImpl> patch = observationChoice(*base);
        if (!patch) patch = geometricChoice(*base);
        if (!patch) return nullptr;
        // A worker moving over from gas leaves its refinery: it works one resource at a time.
        dropResource(worker, workerRefinery, refineryWorkers);
        workerMineralPatch[worker] = patch;
        mineralPatchWorkers[patch].insert(worker);
        return patch;
    }

    std::shared_ptr<ResourceImpl> assignRefinery(const std::shared_ptr<MyWorkerImpl> &worker)
    {
        Base *base = baseOf(worker);
        if (!base) return nullptr;
        std::shared_ptr<ResourceImpl> best;
        int bestDistance = INT_MAX;
        for (const auto &geyser : base->geysers)
        {
            if (!isUsableRefinery(geyser)) continue;
            if (workersOn(geyser, refineryWorkers) >= gasCapacityOfGeyser(base, geyser->tile.x, geyser->tile.y)) continue;
            if (const int d = geyser->getDistance(worker); d < bestDistance)
            {
                best = geyser;
                bestDistance = d;
            }
        }
        // The old links are dropped only after a refinery is found, so a failed search leaves the
        // worker's resource as it was.
        if (!best) return nullptr;
        dropResource(worker, workerMineralPatch, mineralPatchWorkers);
        dropResource(worker, workerRefinery, refineryWorkers);
        workerRefinery[worker] = best;
        refineryWorkers[best].insert(worker);
        return best;
    }

    // Places the worker without checking range or free slots; the caller answers for both. Old
    // links are cleared first, so the worker never stands in two resource sets.
    void placeOnPatch(const std::shared_ptr<MyWorkerImpl> &worker, Base *base, const std::shared_ptr<ResourceImpl> &patch)
    {
        if (Base *old = baseOf(worker); old && old != base) leaveBaseSet(worker, old);
        dropResource(worker, workerMineralPatch, mineralPatchWorkers);
        dropResource(worker, workerRefinery, refineryWorkers);
        workerJob[worker] = WorkerJob::Minerals;
        enterBase(worker, base);
        workerMineralPatch[worker] = patch;
        mineralPatchWorkers[patch].insert(worker);
    }

    // Searches all pairs of eligible worker and refinery with room for the shortest distance, and
    // moves at most one worker per call.
    void addGasWorker()
    {
        const int now = currentFrame;
        std::shared_ptr<MyWorkerImpl> best;
        int bestDistance = INT_MAX;
        const auto geysers = Units::myRefineryGeysers();
        for (const auto &unit : Units::myUnits)
        {
            if (!unit->gameUnit || !unit->type.isWorker() || !unit->completed) continue;
            const auto worker = std::static_pointer_cast<MyWorkerImpl>(unit);
            const WorkerJob job = jobOf(worker);
            // A miner may be taken if it has no cargo and loses little work: at frame 1000 one
            // that began mining at 992 qualifies, one that began at 985 does not.
            const bool idleMiner = job == WorkerJob::Minerals && !worker->carrying &&
                                   (worker->gameUnit->getOrder() != Orders::MiningMinerals || worker->miningStartFrame >= now - 10);
            if (job != WorkerJob::None && !idleMiner) continue;
            for (const auto &geyser : geysers)
            {
                if (workersOn(geyser, refineryWorkers) >= gasCapacityOfGeyser(baseOf(worker), geyser->tile.x, geyser->tile.y)) continue;
                if (const int d = geyser->getDistance(worker); d < bestDistance)
                {
                    best = worker;
                    bestDistance = d;
                }
            }
        }
        if (!best) return;
        unassignWorker(best, workerMineralPatch, mineralPatchWorkers);
        // assignRefinery reads the base that assignBase has just recorded and chooses there by
        // itself, so the result may differ from the geyser that won the search above.
        if (assignBase(best, WorkerJob::Gas)) assignRefinery(best);
    }

    // Releases the first gas worker whose base has a free mineral slot, and changes nothing if
    // there is none. With the job at None, the next updateAssignments looks for mineral work for
    // it.
    void removeGasWorker()
    {
        for (const auto &[worker, geyser] : workerRefinery)
        {
            Base *base = baseOf(worker);
            if (!base || availableMineralAssignments(base, 2) <= 0) continue;
            const auto moving = worker; // the entry goes away below
            workerJob[moving] = WorkerJob::None;
            unassignWorker(moving, workerRefinery, refineryWorkers);
            // The loop must end here, because its iterator stood on the entry that was just
            // removed.
            return;
        }
    }
}
