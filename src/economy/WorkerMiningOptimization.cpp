#include "economy/WorkerMiningOptimization.h"

#include "shell/FrameCounter.h"
#include "units/MyWorkerImpl.h"
#include "units/ResourceImpl.h"

#include <BWAPI/Game.h>
#include <BWAPI/Unit.h>

namespace WorkerMiningOptimization
{
    // Without the planned gather timing the game's own order is kept, as long as it heads for the
    // worker's own field: a worker sent elsewhere (a pulled worker that stepped back to another
    // patch) is given its field again once no command is on its way.
    void gatherTiming(const std::shared_ptr<MyWorkerImpl> &worker, const std::shared_ptr<MyUnitImpl> &,
                      const std::shared_ptr<ResourceImpl> &patch)
    {
        const BWAPI::Unit field = patch->getBwapiUnit();
        if (!field || !worker->gameUnit || worker->gameUnit->getOrderTarget() == field) return;
        if (worker->lastCommandFrame > currentFrame - BWAPI::BroodwarPtr->getLatencyFrames()) return;
        worker->gather(field);
    }
}
