#include "economy/WorkerMiningOptimization.h"

namespace WorkerMiningOptimization
{
    std::map<std::shared_ptr<MyWorkerImpl>, WorkerGatherTracking> gatherTracking;

    void initialize() { gatherTracking.clear(); }

    void flushObservations() {}
}
