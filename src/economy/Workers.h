#pragma once

#include <map>
#include <memory>
#include <set>

class Base;
class MyWorkerImpl;
class ResourceImpl;

enum class WorkerJob
{
    None = 0,
    Minerals = 1,
    Gas = 2,
    Reserved = 3
};

// Worker jobs, their assignment to bases, mineral patches and refineries, and their orders.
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

    // Start of a game: no gas request and empty assignment maps.
    void reset();
    // Every full pass, before the director.
    void updateAssignments();
    // Every full pass, after the builder's orders.
    void issueOrders();

    // Takes the worker off its base and off its resource in the given pair of maps.
    void unassignWorker(const std::shared_ptr<MyWorkerImpl> &worker, WorkerToResource &workerToResource,
                        ResourceToWorkers &resourceToWorkers);
}
