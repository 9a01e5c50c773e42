#include "economy/Workers.h"

namespace Workers
{
    int gasWorkerRequest = 0;
    std::map<std::shared_ptr<MyWorkerImpl>, WorkerJob> workerJob;
    std::map<std::shared_ptr<MyWorkerImpl>, Base *> workerBase;
    std::map<Base *, WorkerSet> baseWorkerSet;
    WorkerToResource workerMineralPatch;
    ResourceToWorkers mineralPatchWorkers;
    WorkerToResource workerRefinery;
    ResourceToWorkers refineryWorkers;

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
    }

    void updateAssignments() {}

    void issueOrders() {}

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
}
