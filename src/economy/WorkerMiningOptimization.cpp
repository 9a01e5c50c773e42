#include "economy/WorkerMiningOptimization.h"

namespace WorkerMiningOptimization
{
    void initialize() {}

    void flushObservations() {}
}
