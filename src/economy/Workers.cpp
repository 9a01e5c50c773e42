/*
 * Holds the tables that tie each worker to a job, a base and a mineral field or refinery, and
 * answers questions from them: whom to borrow for a task, how many workers a base can still take,
 * how many could switch between gas and minerals. Base and resource links are stored in both
 * directions, so both sides must change together; unassignWorker removes them in pairs. Base
 * counts start from the base's worker set and then filter by job, so a worker counts when both
 * tables agree. Reserving a worker strips its links, and releasing it does not bring them back.
 */
#include "economy/Workers.h"

#include "economy/WorkerMiningOptimization.h"
#include "map/Base.h"
#include "map/Map.h"
#include "map/PathFinding.h"
#include "map/PlayerBases.h"
#include "units/MyWorkerImpl.h"
#include "units/ResourceImpl.h"
#include "units/Units.h"

#include <BWAPI/Game.h>
#include <BWAPI/Player.h>
#include <BWAPI/Unit.h>

#include <algorithm>
#include <climits>

using namespace BWAPI;

namespace Workers
{
    // Signed: a positive value asks for that many more gas workers, a negative one for that many
    // fewer. issueOrders reads it each time it runs.
    int gasWorkerRequest = 0;
    std::map<std::shared_ptr<MyWorkerImpl>, WorkerJob> workerJob;
    // This and the next table are two directions of one link. The Base pointers are plain and own
    // nothing.
    std::map<std::shared_ptr<MyWorkerImpl>, Base *> workerBase;
    std::map<Base *, WorkerSet> baseWorkerSet;
    WorkerToResource workerMineralPatch;
    ResourceToWorkers mineralPatchWorkers;
    WorkerToResource workerRefinery;
    ResourceToWorkers refineryWorkers;
    // Apart from reset, nothing in the functions below updates these three counts; the per-base
    // figures are counted afresh from the tables.
    int mineralWorkerCount = 0;
    int liveGasWorkerCount = 0;
    int depletedGasWorkerCount = 0;

    namespace
    {
        // The owner is tested for null first, since self() is null in a replay and an unowned base
        // would otherwise match it.
        bool isOurs(const Base *base) { return base && base->owner && base->owner == BroodwarPtr->self(); }

        bool isCompletedWorker(const std::shared_ptr<MyWorkerImpl> &worker)
        {
            return worker && worker->gameUnit && worker->type.isWorker() && worker->completed;
        }

        // Uses find, so asking about an unknown base gives 0 without adding an empty entry for it.
        int countJob(Base *base, WorkerJob job)
        {
            const auto workers = baseWorkerSet.find(base);
            if (workers == baseWorkerSet.end()) return 0;
            return int(std::count_if(workers->second.begin(), workers->second.end(),
                                     [&](const auto &worker) { return jobOf(worker) == job; }));
        }

        int usableGasCapacity(Base *base)
        {
            int capacity = 0;
            for (const auto &geyser : base->geysers)
                if (isUsableRefinery(geyser)) capacity += gasCapacityOfGeyser(base, geyser->tile.x, geyser->tile.y);
            return capacity;
        }

        // The bases of the worker sets that are ours and have a depot.
        std::vector<Base *> ownBasesWithWorkers()
        {
            // A base of ours that has no entry in the worker table is left out, even if it has a
            // depot.
            std::vector<Base *> bases;
            for (const auto &[base, workers] : baseWorkerSet)
                if (isOurs(base) && base->depot) bases.push_back(base);
            return bases;
        }
    }

    void reset()
    {
        gasWorkerRequest = 0;
        workerJob.clear();
        workerBase.clear();
        baseWorkerSet.clear();
        workerMineralPatch.clear();
        mineralPatchWorkers.clear();
        workerRefinery.clear();
        refineryWorkers.clear();
        mineralWorkerCount = liveGasWorkerCount = depletedGasWorkerCount = 0;
    }

    // A missing worker reads as None. The lookup does not insert, so it can be called while
    // workerJob is being looped over.
    WorkerJob jobOf(const std::shared_ptr<MyWorkerImpl> &worker)
    {
        const auto it = workerJob.find(worker);
        return it == workerJob.end() ? WorkerJob::None : it->second;
    }

    Base *baseOf(const std::shared_ptr<MyWorkerImpl> &worker)
    {
        const auto it = workerBase.find(worker);
        return it == workerBase.end() ? nullptr : it->second;
    }

    std::shared_ptr<ResourceImpl> patchOf(const std::shared_ptr<MyWorkerImpl> &worker)
    {
        const auto it = workerMineralPatch.find(worker);
        return it == workerMineralPatch.end() ? nullptr : it->second;
    }

    std::shared_ptr<ResourceImpl> refineryOf(const std::shared_ptr<MyWorkerImpl> &worker)
    {
        const auto it = workerRefinery.find(worker);
        return it == workerRefinery.end() ? nullptr : it->second;
    }

    // Picks the lowest score: travel frames, plus 72 for a worker at or waiting for minerals,
    // minus 96 for one without a job. A jobless worker 150 frames away scores 54 and beats a
    // mineral worker walking 60 frames away; one mining 40 frames away scores 112.
    std::shared_ptr<MyWorkerImpl> chooseWorker(bool allowCarrying, int x, int y, int *frames)
    {
        std::shared_ptr<MyWorkerImpl> best;
        int bestScore = INT_MAX;
        int bestFrames = INT_MAX;
        for (const auto &unit : Units::myUnits)
        {
            // The type test must come before the cast below, which is unchecked.
            if (!unit->gameUnit || !unit->type.isWorker() || !unit->completed) continue;
            const auto worker = std::static_pointer_cast<MyWorkerImpl>(unit);
            const WorkerJob job = jobOf(worker);
            if (job != WorkerJob::None && job != WorkerJob::Minerals) continue;
            const bool carryingMinerals = worker->gameUnit->isCarryingMinerals();
            // Applies to mineral workers; one without a job stays a candidate even with gas in
            // hand.
            if (job == WorkerJob::Minerals && worker->gameUnit->isCarryingGas()) continue;
            if (job == WorkerJob::Minerals && carryingMinerals && !allowCarrying) continue;

            const int f = PathFinding::expectedTravelTime(1, -1, worker->position.x, worker->position.y, x, y, worker->type, 1.4);
            // A mineral carrier more than 100 frames away is ruled out even when carrying is
            // allowed. -1 means there is no route.
            if (f == -1 || (carryingMinerals && f > 100)) continue;
            const Order order = worker->gameUnit->getOrder();
            int score = f;
            if (order == Orders::MiningMinerals || order == Orders::WaitForMinerals) score += 72;
            if (job == WorkerJob::None) score -= 96;
            // On a tie the worker met first is kept.
            if (score < bestScore)
            {
                best = worker;
                bestScore = score;
                bestFrames = f;
            }
        }
        // Reports the plain travel time, not the score. It is INT_MAX when nobody was found.
        if (frames) *frames = bestFrames;
        return best;
    }

    void reserveWorker(const std::shared_ptr<MyWorkerImpl> &worker)
    {
        if (!isCompletedWorker(worker) || jobOf(worker) == WorkerJob::Reserved) return;
        workerJob[worker] = WorkerJob::Reserved;
        // Both calls are made because the worker may be in either resource table. They also remove
        // it from its base, so it no longer counts there.
        unassignWorker(worker, workerMineralPatch, mineralPatchWorkers);
        unassignWorker(worker, workerRefinery, refineryWorkers);
    }

    // Sets the job back to None and nothing more: base and field remain empty until a new
    // assignment fills them.
    void releaseWorker(const std::shared_ptr<MyWorkerImpl> &worker)
    {
        if (!isCompletedWorker(worker) || jobOf(worker) != WorkerJob::Reserved) return;
        workerJob[worker] = WorkerJob::None;
    }

    // Returns a copy, so a caller can unassign workers while going through the list.
    std::vector<std::shared_ptr<MyWorkerImpl>> baseWorkers(Base *base)
    {
        const auto workers = baseWorkerSet.find(base);
        if (workers == baseWorkerSet.end()) return {};
        return {workers->second.begin(), workers->second.end()};
    }

    int baseMineralWorkerCount(Base *base) { return countJob(base, WorkerJob::Minerals); }

    int baseGasWorkerCount(Base *base) { return countJob(base, WorkerJob::Gas); }

    // Can be negative when a base is overfull: 8 fields at 2 each with 18 mineral workers gives
    // -2.
    int availableMineralAssignments(Base *base, int workersPerPatch)
    {
        if (!isOurs(base) || !base->depot) return 0;
        return workersPerPatch * int(base->minerals.size()) - baseMineralWorkerCount(base);
    }

    // Also negative when more workers are on gas than the usable refineries hold, for example
    // after one is lost.
    int availableGasAssignmentsAtBase(Base *base)
    {
        if (!isOurs(base) || !base->depot) return 0;
        return usableGasCapacity(base) - baseGasWorkerCount(base);
    }

    // A null base asks for all of our bases together; an overfull one lowers the sum.
    int availableGasAssignments(Base *base)
    {
        if (base) return availableGasAssignmentsAtBase(base);
        int sum = 0;
        for (Base *own : Map::getPlayerBases(BroodwarPtr->self()).ownedBases) sum += availableGasAssignmentsAtBase(own);
        return sum;
    }

    int gasCapacityOfGeyser(Base *base, int tileX, int tileY)
    {
        if (!base || !base->hasGeyserAt(tileX, tileY)) return 3;
        // Tile rows grow downwards. With the depot at row 10, a geyser at row 16 takes 4 workers
        // and one at row 15 takes 3.
        return tileY - base->depotTile.y >= 6 ? 4 : 3;
    }

    bool isUsableRefinery(const std::shared_ptr<ResourceImpl> &geyser)
    {
        if (!geyser || geyser->isMinerals || !geyser->refinery) return false;
        const auto &refinery = geyser->refinery;
        return refinery->exists() && refinery->completed && refinery->owner == BroodwarPtr->self();
    }

    // Counts the free gas places that mineral workers could fill, at each base first from its own
    // and, where those fall short, from bases nearby.
    int assignableGasWorkers()
    {
        struct Slots
        {
            Base *base;
            int freeGas;
            int mineral;
        };
        std::vector<Slots> slots;
        // Free places are floored at zero, so an overfull base neither lowers the total nor seems
        // to have extra workers to lend.
        for (Base *base : ownBasesWithWorkers())
            slots.push_back({base, std::max(0, usableGasCapacity(base) - baseGasWorkerCount(base)), baseMineralWorkerCount(base)});

        int total = 0;
        for (const Slots &s : slots)
        {
            if (s.freeGas <= 0) continue;
            if (s.mineral >= s.freeGas)
            {
                total += s.freeGas;
                continue;
            }
            // Short of mineral workers here: nearby bases with spare ones can send theirs.
            int available = s.mineral;
            // A neighbour lends what is left after its own free gas places. With 3 places and 1
            // mineral worker here, and 10 workers and 3 places there, 1 + 7 = 8 are at hand and
            // all 3 places count.
            for (const Slots &p : slots)
            {
                if (p.base == s.base || p.mineral <= p.freeGas) continue;
                const int t = PathFinding::expectedTravelTime(0, -1, s.base->centre.x, s.base->centre.y, p.base->centre.x,
                                                              p.base->centre.y, UnitTypes::Protoss_Probe, 1.4);
                // Bases 400 frames away or more, or without a route, are too far to help.
                if (t != -1 && t < 400) available += p.mineral - p.freeGas;
            }
            total += std::min(s.freeGas, available);
        }
        return total;
    }

    // Counts gas workers that would find room on minerals at their own base, at two per field.
    // With 8 fields, 14 mineral workers and 3 gas workers, 2 can be released.
    int releasableGasWorkers()
    {
        int total = 0;
        for (Base *base : ownBasesWithWorkers())
        {
            if (base->minerals.empty()) continue;
            const int freeMinerals = std::max(0, 2 * int(base->minerals.size()) - baseMineralWorkerCount(base));
            total += std::min(baseGasWorkerCount(base), freeMinerals);
        }
        return total;
    }

    int unassignedWorkerCount()
    {
        // Counts entries that say None. A worker missing from the table is not counted, although
        // jobOf reports None for it too.
        return int(std::count_if(workerJob.begin(), workerJob.end(), [](const auto &entry) { return entry.second == WorkerJob::None; }));
    }

    // Skips the given worker and those without a game unit; null means no one else is on the
    // field.
    std::shared_ptr<MyWorkerImpl> otherWorkerOnPatch(const std::shared_ptr<ResourceImpl> &patch,
                                                     const std::shared_ptr<MyWorkerImpl> &worker)
    {
        const auto workers = mineralPatchWorkers.find(patch);
        if (workers == mineralPatchWorkers.end()) return nullptr;
        for (const auto &other : workers->second)
            if (other != worker && other->gameUnit) return other;
        return nullptr;
    }

    // Drops the base link whichever resource tables are passed, so a second call for the other
    // resource is harmless. The job is left as it is. The worker reference is used again after an
    // erase, so it must not refer to a key inside the tables changed here.
    void unassignWorker(const std::shared_ptr<MyWorkerImpl> &worker, WorkerToResource &workerToResource,
                        ResourceToWorkers &resourceToWorkers)
    {
        if (auto it = workerBase.find(worker); it != workerBase.end())
        {
            if (auto set = baseWorkerSet.find(it->second); set != baseWorkerSet.end()) set->second.erase(worker);
            workerBase.erase(it);
        }
        if (auto it = workerToResource.find(worker); it != workerToResource.end())
        {
            if (auto set = resourceToWorkers.find(it->second); set != resourceToWorkers.end()) set->second.erase(worker);
            workerToResource.erase(it);
        }
    }

    PatchTimings patchTimings(const std::shared_ptr<ResourceImpl> &patch)
    {
        WorkerMiningOptimization::ResourceObservations &observations = WorkerMiningOptimization::getResourceObservations(*patch);
        PatchTimings timings;
        timings.oneWorker = observations.oneWorker.frames;
        timings.twoWorkers = observations.twoWorkers.frames;
        for (int k = 0; k < 4; ++k)
        {
            const WorkerMiningOptimization::ResourceTiming first = observations.initialWorkerTiming(k);
            // The margin is added for the starting workers, while the two figures above are passed
            // on without one.
            timings.startingWorker[std::size_t(k)] = first.frames + first.framesMargin;
        }
        return timings;
    }
}
