#pragma once

// Plans computed from the stored gather observations: from a worker's state in the gather trie,
// which states follow, whether to re-send the Gather in one of them (and once more in a state seen
// after such a re-send), and what that gains. Two evaluations of the same trie: the detailed one
// models the field's occupancy and the worker's order countdown frame by frame and measures a plan by
// the frames the free field waits for the worker; the summary one measures it by the recorded
// arrival times only. Both are pure.
#include "economy/WorkerMiningOptimization.h"
#include "units/ResourceImpl.h"

#include <climits>
#include <cstdint>
#include <deque>
#include <list>
#include <optional>
#include <utility>
#include <vector>

namespace WorkerMiningOptimization
{
    using Arrivals = std::list<std::pair<int, int>>; // (frame, weight 0..255)

    struct GatherResendPlan
    {
        int resendOffset = -1; // the free frame minus the planned mining start; negative: no timed re-send
        double expectedDelay = 100.0;
        double lateDeparturePenalty = 0.0;
        Arrivals arrivals;
        int waitFrame = INT_MAX; // the followed states reach the field while it is taken; INT_MAX: they do not
        bool missingResendData = false;
        bool evaluated = false;
        std::deque<GatherObservationCursor> path;
        std::optional<GatherObservationCursor> firstResendPoint;

        static GatherResendPlan waitAt(int frame)
        {
            GatherResendPlan plan;
            plan.expectedDelay = 0.0;
            plan.waitFrame = frame;
            return plan;
        }
    };

    struct GatherResendSummary
    {
        bool resends = false;
        double expectedCost = 100.0;
        Arrivals arrivals;
        std::deque<GatherObservationCursor> path;
        std::optional<GatherObservationCursor> firstResendPoint;
    };

    struct ResendCost
    {
        double cost;
        Arrivals arrivals;
    };

    // What the evaluations read besides the trie: the record's predicted free frame and field, the
    // field's occupancy table, and the decoded root the cursors they make keep alive.
    struct GatherEvaluation
    {
        const WorkerGatherTracking &record;
        const ResourceImpl::Table &occupancy;
        std::shared_ptr<const void> owner;

        GatherResendPlan evaluateGatherState(int f, int b, const GatherPositionObservations &n) const;
        GatherResendPlan evaluateResendState(int c, int f, int b, const GatherPositionObservations &p, const GatherObservationCursor &s,
                                             std::uint8_t d) const;
        std::optional<double> resendDelay(int f, const GatherResendArrivalObservations &r) const;

        GatherResendSummary summarizeGatherState(int f, const GatherPositionObservations &n) const;
        GatherResendSummary summarizeResendState(int f, const GatherPositionObservations &p, const GatherObservationCursor &s,
                                                 std::uint8_t d) const;

        // Whether plan x beats plan y.
        static bool better(const GatherResendPlan &x, const GatherResendPlan &y);

    private:
        bool waits(const GatherObservationCursor &next, int f, int b) const;
        GatherObservationCursor cursorOn(const GatherPositionObservations &n) const { return {owner, &n, nullptr}; }
    };

    // The results of a state's next states (with their probabilities) combined into the state's.
    GatherResendPlan combineNextStates(std::vector<std::pair<int, GatherResendPlan>> results);
    GatherResendSummary combineNextStates(std::vector<std::pair<int, GatherResendSummary>> results);

    std::optional<ResendCost> resendCost(int a, const GatherPositionObservations &p, std::uint8_t d, const GatherResendArrivalObservations &r);
    // The order countdown at frame f + 1 after countdown b at frame f, with a re-send weighed at frame c (-1: none).
    int nextCountdown(int b, int f, int c);
}
