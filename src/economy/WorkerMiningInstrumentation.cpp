/*
 * Compares two successive snapshots of the workers' orders and cargo and turns the differences
 * into mining events. update shifts the current snapshot into the previous one and takes a new one
 * of the workers in Workers::workerJob that have a game unit. classifyEvents then reads both, so
 * it has to follow update in the same pass. The events go into a bounded queue that drops its
 * oldest entry when full.
 */
#include "economy/WorkerMiningInstrumentation.h"

#include "economy/Workers.h"
#include "shell/FrameCounter.h"
#include "units/MyWorkerImpl.h"

#include <BWAPI/Game.h>
#include <BWAPI/Player.h>
#include <BWAPI/Unit.h>

namespace WorkerMiningInstrumentation
{
    std::map<std::shared_ptr<MyWorkerImpl>, WorkerMiningState> currentStates;
    std::map<std::shared_ptr<MyWorkerImpl>, WorkerMiningState> previousStates;
    std::deque<MiningEvent> recentEvents;
    int minerals100Frame = -1;

    namespace
    {
        void record(int frame, const std::shared_ptr<MyWorkerImpl> &worker, MiningEventType type)
        {
            recentEvents.push_back({frame, worker, type});
            if (recentEvents.size() > recentEventLimit) recentEvents.pop_front();
        }
    }

    void initialize()
    {
        currentStates.clear();
        previousStates.clear();
        recentEvents.clear();
        minerals100Frame = -1;
    }

    void update()
    {
        previousStates = std::move(currentStates);
        // A map that was moved from is valid but has unspecified contents, so it is emptied
        // explicitly.
        currentStates.clear();
        for (const auto &[worker, job] : Workers::workerJob)
            if (worker->gameUnit) currentStates[worker] = {currentFrame, worker->gameUnit->getOrder(), worker->carrying};

        // Latches the first frame at 100 or more; later passes leave it alone until initialize.
        if (minerals100Frame != -1) return;
        const BWAPI::Player self = BWAPI::BroodwarPtr->self();
        if (self && self->gatheredMinerals() >= 100) minerals100Frame = currentFrame;
    }

    void classifyEvents()
    {
        for (const auto &[worker, now] : currentStates)
        {
            const auto before = previousStates.find(worker);
            // A worker seen for the first time has nothing to compare with and yields no event.
            if (before == previousStates.end()) continue;
            const WorkerMiningState &was = before->second;
            if (now.order == BWAPI::Orders::WaitForMinerals && was.order != BWAPI::Orders::WaitForMinerals)
                record(now.frame, worker, MiningEventType::BeganWaiting);
            if (now.order == BWAPI::Orders::MiningMinerals && was.order != BWAPI::Orders::MiningMinerals)
                record(now.frame, worker, MiningEventType::BeganMining);
            if (was.carrying && !now.carrying) record(now.frame, worker, MiningEventType::Delivered);
        }
    }
}
