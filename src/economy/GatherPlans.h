#pragma once

// The plan steps of the gather order timing (see GatherPlans.cpp).
#include "economy/GatherPlanEvaluation.h"

#include <BWAPI/Forward.h>

namespace WorkerMiningOptimization
{
    // How many re-sends the plan in force makes (0, 1 or 2).
    int planResendPoints(const WorkerGatherTracking &record);
    // A plan from the detailed evaluation of the cursor's state.
    void buildPlan(WorkerGatherTracking &record);
    // After a deviation or a changed outlook; true when a plan is in force afterwards.
    bool rebuildPlan(WorkerGatherTracking &record);
    // Whether the plan followed still holds at state k (rebuilding it when not).
    bool planHolds(WorkerGatherTracking &record, const PositionAndVelocity &k);
    // The first plan of an approach, from the summary evaluation.
    void startPlan(WorkerGatherTracking &record);
    // A deviation from the expected states: the plan is cut back to what still fits.
    void checkPlan(WorkerGatherTracking &record, const PositionAndVelocity &k);
    // Re-sends the Gather when k is a planned re-send state not yet used.
    void resendDue(WorkerGatherTracking &record, BWAPI::Unit field, const std::shared_ptr<PositionAndVelocity> &k);
}
