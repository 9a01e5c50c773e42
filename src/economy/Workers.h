#pragma once

#include <array>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

class Base;
class MyWorkerImpl;
class ResourceImpl;

enum class WorkerJob
{
    None = 0,     // unassigned; the next assignment step gives it a base and a job
    Minerals = 1, // mines minerals at its base
    Gas = 2,      // harvests gas at a refinery of its base
    Reserved = 3  // lent out (builder, play, scout, worker defence); the economy leaves it alone
};

// Our workers that nobody else has claimed: their jobs, their bases, mineral patches and refineries,
// the per-frame worker counts production planning reads, and the lending of workers to others.
namespace Workers
{
    using WorkerSet = std::set<std::shared_ptr<MyWorkerImpl>>;
    using WorkerToResource = std::map<std::shared_ptr<MyWorkerImpl>, std::shared_ptr<ResourceImpl>>;
    using ResourceToWorkers = std::map<std::shared_ptr<ResourceImpl>, WorkerSet>;

    // Workers to move to gas this frame; negative to move them back.
    extern int gasWorkerRequest;

    extern std::map<std::shared_ptr<MyWorkerImpl>, WorkerJob> workerJob;
    extern std::map<std::shared_ptr<MyWorkerImpl>, Base *> workerBase;
    extern std::map<Base *, WorkerSet> baseWorkerSet;
    extern WorkerToResource workerMineralPatch;
    extern ResourceToWorkers mineralPatchWorkers;
    extern WorkerToResource workerRefinery; // keyed on the geyser's resource, never the refinery unit
    extern ResourceToWorkers refineryWorkers;

    // Rebuilt by every assignment step.
    extern int mineralWorkerCount;
    extern int liveGasWorkerCount;
    extern int depletedGasWorkerCount;

    // Start of a game: no gas request and empty assignment maps.
    void reset();
    // Every full pass, before the director.
    void updateAssignments();
    // Every full pass, after the builder's orders.
    void issueOrders();

    // A worker without an entry counts as unassigned.
    WorkerJob jobOf(const std::shared_ptr<MyWorkerImpl> &worker);
    Base *baseOf(const std::shared_ptr<MyWorkerImpl> &worker);
    std::shared_ptr<ResourceImpl> patchOf(const std::shared_ptr<MyWorkerImpl> &worker);
    std::shared_ptr<ResourceImpl> refineryOf(const std::shared_ptr<MyWorkerImpl> &worker);

    // The economy worker that reaches (x, y) soonest, or null; `frames` gets its travel frames,
    // INT_MAX when none.
    std::shared_ptr<MyWorkerImpl> chooseWorker(bool allowCarrying, int x, int y, int *frames = nullptr);
    // Lends the worker out: it leaves its base, patch and refinery.
    void reserveWorker(const std::shared_ptr<MyWorkerImpl> &worker);
    // Takes a lent worker back; the next assignment step places it.
    void releaseWorker(const std::shared_ptr<MyWorkerImpl> &worker);

    std::vector<std::shared_ptr<MyWorkerImpl>> baseWorkers(Base *base);
    int baseMineralWorkerCount(Base *base);
    int baseGasWorkerCount(Base *base);
    // Free mineral slots at workersPerPatch a patch (may be negative); 0 for a base not ours or without depot.
    int availableMineralAssignments(Base *base, int workersPerPatch);
    int availableGasAssignmentsAtBase(Base *base);
    // For null: summed over the bases we own.
    int availableGasAssignments(Base *base);
    // 4 for a geyser of the base lying 6 or more tile rows below the depot, else 3.
    int gasCapacityOfGeyser(Base *base, int tileX, int tileY);
    // The geyser's refinery is ours, exists and is completed.
    bool isUsableRefinery(const std::shared_ptr<ResourceImpl> &geyser);
    int assignableGasWorkers();
    int releasableGasWorkers();
    int unassignedWorkerCount();
    std::shared_ptr<MyWorkerImpl> otherWorkerOnPatch(const std::shared_ptr<ResourceImpl> &patch,
                                                     const std::shared_ptr<MyWorkerImpl> &worker);

    // Takes the worker off its base and off its resource in the given pair of maps.
    void unassignWorker(const std::shared_ptr<MyWorkerImpl> &worker, WorkerToResource &workerToResource,
                        ResourceToWorkers &resourceToWorkers);

    // Assignment steps, also used by the gas moves and the first-frame split.
    Base *assignBase(const std::shared_ptr<MyWorkerImpl> &worker, WorkerJob wantedJob);
    std::shared_ptr<ResourceImpl> assignMineralPatch(const std::shared_ptr<MyWorkerImpl> &worker);
    std::shared_ptr<ResourceImpl> assignRefinery(const std::shared_ptr<MyWorkerImpl> &worker);
    // Job Minerals at the base on that patch, leaving any patch or refinery it had.
    void placeOnPatch(const std::shared_ptr<MyWorkerImpl> &worker, Base *base, const std::shared_ptr<ResourceImpl> &patch);

    // One gas move each: a worker to gas, or a gas worker back to minerals.
    void addGasWorker();
    void removeGasWorker();

    // The frames one patch's stored mining observations give: the first arrival alone, the pair's
    // time, and the four starting workers' first trips. 0 means no observation.
    struct PatchTimings
    {
        int oneWorker = 0;
        int twoWorkers = 0;
        std::array<int, 4> startingWorker{};
    };
    // The stored observations of a patch (an empty record is entered for a patch without one).
    PatchTimings patchTimings(const std::shared_ptr<ResourceImpl> &patch);

    // First frame: the four starting workers over the main's patches.
    void initialSplit();
    bool optimalInitialSplit();
    void nearestPairsSplit();
    // Patch indices for starting workers 0..3 that minimise the latest of their first-trip times
    // (ties: the smaller sum of the single-worker times); none with a 0 time or under four patches.
    std::optional<std::array<int, 4>> chooseInitialPatches(const std::vector<std::array<int, 4>> &startTimes,
                                                          const std::vector<int> &singleTimes);
}
