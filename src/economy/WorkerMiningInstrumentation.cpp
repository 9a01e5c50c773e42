#include "economy/WorkerMiningInstrumentation.h"

#include "shell/FrameCounter.h"

#include <BWAPI/Game.h>
#include <BWAPI/Player.h>

namespace WorkerMiningInstrumentation
{
    int minerals100Frame = -1;

    void initialize() { minerals100Frame = -1; }

    void update()
    {
        if (minerals100Frame != -1) return;
        const BWAPI::Player self = BWAPI::BroodwarPtr->self();
        if (self && self->gatheredMinerals() >= 100) minerals100Frame = currentFrame;
    }

    void classifyEvents() {}
}
