#include "economy/WorkerMiningOptimization.h"

namespace WorkerMiningOptimization
{
    std::map<std::shared_ptr<MyWorkerImpl>, WorkerGatherTracking> gatherTracking;

    void initialize() { gatherTracking.clear(); }

    void flushObservations() {}

    void gatherTiming(const std::shared_ptr<MyWorkerImpl> &, const std::shared_ptr<MyUnitImpl> &,
                      const std::shared_ptr<ResourceImpl> &)
    {
    }

    void returnTiming(const std::shared_ptr<MyWorkerImpl> &, const std::shared_ptr<MyUnitImpl> &,
                      const std::shared_ptr<ResourceImpl> &)
    {
    }
}
