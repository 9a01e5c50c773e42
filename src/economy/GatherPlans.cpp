// The gather timing's plans from stored observations: started from the summary evaluation, built
// and rebuilt from the detailed one, checked frame by frame against the worker's state, and carried
// out by re-sending at the planned states.
#include "economy/GatherPlans.h"

#include "economy/GatherTiming.h"
#include "shell/FrameCounter.h"
#include "units/MyWorkerImpl.h"
#include "units/UnitUtil.h"

#include <BWAPI/Game.h>

#include <algorithm>
#include <cmath>

namespace WorkerMiningOptimization
{
    namespace
    {
        constexpr double tolerance = 0.000001;
        int latency() { return BWAPI::BroodwarPtr->getLatencyFrames(); }

        // The result refers to the record instead of copying it, so it must not outlive it; the
        // callers use it within one expression. The owner comes from the cursor if there is one,
        // so that new cursors keep alive the same nodes the walk starts from.
        GatherEvaluation evaluationFor(const WorkerGatherTracking &record)
        {
            return GatherEvaluation{record, record.patch->combinedOccupancy(), record.cursor ? record.cursor->owner : record.decodedRoot};
        }

        // Compares node addresses, not positions: two nodes with equal positions are still
        // different states.
        bool sameNode(const GatherObservationCursor &a, const GatherObservationCursor &b)
        {
            return a.gather == b.gather && a.secondResend == b.secondResend;
        }

        // The state of the second re-send: the path's last, unless that is the first re-send's own.
        std::optional<GatherObservationCursor> secondPointOf(const std::deque<GatherObservationCursor> &path,
                                                             const std::optional<GatherObservationCursor> &first)
        {
            if (path.empty() || (first && sameNode(path.back(), *first))) return std::nullopt;
            return path.back();
        }

        // Keeps the plan's expected start from the evaluated offset or delay.
        void takeTiming(WorkerGatherTracking &record, const GatherResendPlan &plan)
        {
            if (plan.resendOffset >= 0)
            {
                record.plannedResendFrame = record.predictedFreeFrame - plan.resendOffset;
                record.expectedMiningStartFrame = -1;
            }
            else
            {
                record.plannedResendFrame = -1;
                record.expectedMiningStartFrame = record.predictedFreeFrame + int(std::lround(plan.expectedDelay)) + 1;
            }
        }
    }

    // Counts the points in the plan, from 0 to 2, whether or not their re-sends have been made.
    int planResendPoints(const WorkerGatherTracking &record)
    {
        return (record.firstResendPoint ? 1 : 0) + (record.secondResendPoint ? 1 : 0);
    }

    // Works only from a gather state that is plausible, for a worker that has moved. Both flags
    // are set before the evaluation and stay set when it finds nothing, so plannedFromObservations
    // alone does not mean that there is a point to re-send at.
    void buildPlan(WorkerGatherTracking &record)
    {
        if (!record.cursor || !record.cursor->gather) return;
        const GatherPositionObservations &n = *record.cursor->gather;
        if (!record.hasMoved || !n.isPlausible()) return;
        record.planAttempted = true;
        record.plannedFromObservations = true;
        GatherResendPlan plan = evaluationFor(record).evaluateGatherState(currentFrame, record.worker->orderTimerEstimate, n);
        if (!plan.firstResendPoint) return;
        // An untimed plan that rests on incomplete data is accepted only if its expected delay is
        // at most half a frame.
        if (plan.resendOffset < 0 && plan.missingResendData && plan.expectedDelay > 0.5) return;
        record.firstResendPoint = plan.firstResendPoint;
        // Must read the path before the next line moves it away.
        record.secondResendPoint = secondPointOf(plan.path, plan.firstResendPoint);
        record.expectedPath = std::move(plan.path);
        record.expectedArrivals = plan.arrivals;
        takeTiming(record, plan);
    }

    // Drops everything derived from the old plan, then plans again by the number of re-sends
    // already made. The first point survives if there was one, because its node holds the
    // observations that the second re-send is judged by.
    bool rebuildPlan(WorkerGatherTracking &record)
    {
        record.secondResendPoint.reset();
        record.expectedPath.clear();
        record.expectedArrivals.clear();
        record.expectedMiningStartFrame = -1;
        record.plannedResendFrame = -1;
        const std::size_t resends = record.resendFrames.size();
        if (resends == 0)
        {
            // buildPlan can return before it sets the flag, so it is cleared here; otherwise the
            // result would report the old plan.
            record.plannedFromObservations = false;
            record.firstResendPoint.reset();
            if (record.cursor && record.cursor->gather) buildPlan(record);
            return record.plannedFromObservations;
        }
        if (resends == 1 && record.cursor && record.firstResendPoint && record.firstResendPoint->gather)
        {
            const int r = *record.resendFrames.begin();
            // Starts in the middle of the recursion, at the worker's present state. The depth is
            // the number of frames since the first re-send: one made at frame 200 gives 4 at frame
            // 204.
            GatherResendPlan plan = evaluationFor(record).evaluateResendState(currentFrame, currentFrame, record.worker->orderTimerEstimate,
                                                                              *record.firstResendPoint->gather, *record.cursor,
                                                                              std::uint8_t(currentFrame - r));
            // A timed start is enough by itself. Without one the plan must have been evaluated,
            // which also rejects a plan that merely waits.
            if (plan.resendOffset < 0 && (!plan.evaluated || (plan.missingResendData && plan.expectedDelay > 0.5)))
            {
                record.plannedFromObservations = false;
                return false;
            }
            record.secondResendPoint = plan.path.empty() ? std::nullopt : std::optional<GatherObservationCursor>(plan.path.back());
            record.expectedPath = std::move(plan.path);
            record.expectedArrivals = plan.arrivals;
            takeTiming(record, plan);
            record.plannedFromObservations = true;
            return true;
        }
        record.plannedFromObservations = false;
        return false;
    }

    // The front of the expected path must be the worker's state at this frame; any difference
    // leads to a new plan. If the state matches, the plan is tested against the present occupancy,
    // which may have changed since it was made. An empty path has nothing to compare and holds.
    bool planHolds(WorkerGatherTracking &record, const PositionAndVelocity &k)
    {
        if (record.expectedPath.empty()) return true;
        if (!(record.expectedPath.front().position() == k)) return rebuildPlan(record);
        const ResourceImpl::Table &occupancy = record.patch->combinedOccupancy();
        const int now = currentFrame;
        if (record.plannedResendFrame == -1)
        {
            if (!record.cursor) return true;
            // The earliest expected arrival limits the search below. With no arrivals at all it
            // stays at INT_MAX, the loop does not run and the plan holds.
            int b = INT_MAX;
            for (const auto &arrival : record.expectedArrivals) b = std::min(b, arrival.first);
            if (record.cursor->gather && !record.cursor->gather->arrivalWeights.empty())
            {
                int smallest = 127;
                for (const auto &entry : record.cursor->gather->arrivalWeights) smallest = std::min<int>(smallest, entry.first);
                // Gather keys are subtracted, so the smallest key is the latest arrival: with l =
                // 6, key -2 gives now + 19 and key 3 gives now + 14.
                b = std::min(b, now + latency() - smallest + 11);
            }
            // The field frees before the worker is expected: a better plan may exist.
            for (int f = std::max(b, now + 1); f < record.predictedFreeFrame && f - now - 1 < ResourceImpl::tableSize; ++f)
                if (occupancy[std::size_t(f - now - 1)] >= 0.8) return rebuildPlan(record);
            return true;
        }
        // The path holds one state per frame with the current one in front, so its last state,
        // where the re-send is due, is size - 1 frames away: four states mean now + 3. The plan
        // holds while the start found from there is no later than the predicted free frame.
        const auto start = freeArrivalFrame(occupancy, now + int(record.expectedPath.size()) - 1, record.expectedArrivals);
        if (start && record.predictedFreeFrame >= *start) return true;
        return rebuildPlan(record);
    }

    // The points are matched by position and not by node, so the worker only has to reach the same
    // state. The first requires that no re-send was made yet, the second that fewer than two were,
    // which keeps a plan from repeating itself when the worker passes a point again.
    void resendDue(WorkerGatherTracking &record, BWAPI::Unit field, const std::shared_ptr<PositionAndVelocity> &k)
    {
        if (!record.plannedFromObservations) return;
        if (record.firstResendPoint && record.firstResendPoint->position() == *k && record.resendFrames.empty()) record.resendGather(field, k);
        if (record.secondResendPoint && record.secondResendPoint->position() == *k && record.resendFrames.size() < 2)
            record.resendGather(field, k);
    }

    // Chooses between the cheapest re-send of the summary evaluation and leaving the worker alone.
    // The second choice is priced by the order timer's delay at the most likely arrival. The flags
    // are set before the check for recorded arrivals, so a state without any still counts as
    // attempted.
    void startPlan(WorkerGatherTracking &record)
    {
        if (!record.cursor || !record.cursor->gather || !record.hasMoved || !record.cursor->gather->isPlausible()) return;
        const GatherPositionObservations &n = *record.cursor->gather;
        record.planAttempted = true;
        record.plannedFromObservations = true;
        if (n.arrivalWeights.empty()) return;

        const int now = currentFrame;
        const int l = latency();
        GatherResendSummary summary = evaluationFor(record).summarizeGatherState(now, n);
        const double lateShare = 9.0 * n.lateDepartureShare / 255;
        const int k0 = n.mostLikelyArrivalKey();
        const int delay = UnitUtil::orderTimerDelay(now, record.worker->orderTimerEstimate, l - k0 + 10);
        double e;
        // With no known timer delay, 4.5 frames are assumed.
        if (delay == -1)
            e = 4.5;
        else
        {
            const int x = now + l - k0 + 11;
            // Finds the last cycle start at or before the arrival x. With equal counters, l = 6
            // and k0 = 0, now = 300 gives x = 317 and a cycle start at 308, still ahead, so 4
            // frames are added. From now = 310 it is still 308, already past, and the delay
            // stands.
            const int lastCycleStart = x - (BWAPI::BroodwarPtr->getFrameCount() - now - 8 + x) % 150;
            e = now < lastCycleStart ? delay + 4 : delay;
        }
        // Both limits include the late departure share. A share of 51 is 9 * 51 / 255 = 1.8
        // frames, so with e = 4.5 a re-send may cost up to 6.3.
        if (summary.firstResendPoint && summary.expectedCost <= lateShare + 9 && summary.expectedCost <= e + lateShare)
        {
            record.firstResendPoint = summary.firstResendPoint;
            record.secondResendPoint = secondPointOf(summary.path, summary.firstResendPoint);
            record.expectedPath = std::move(summary.path);
            record.expectedArrivals = summary.arrivals;
            return;
        }
        record.expectedArrivals.clear();
        // No re-send was worth it, so the arrivals are those of the gather state itself. Its keys
        // are subtracted whole, unlike re-send keys, which are halved and added.
        for (const auto &[key, weight] : n.arrivalWeights) record.expectedArrivals.emplace_back(now + l + 11 - key, weight);
    }

    // The summary counterpart of planHolds: it looks only at whether the worker left the expected
    // path, not at occupancy. Before any re-send the plan is then given up; after one, a second
    // re-send is weighed from the present state.
    void checkPlan(WorkerGatherTracking &record, const PositionAndVelocity &k)
    {
        if (record.expectedPath.empty() || record.expectedPath.front().position() == k) return;
        record.secondResendPoint.reset();
        record.expectedPath.clear();
        record.expectedArrivals.clear();
        const std::size_t resends = record.resendFrames.size();
        if (resends == 0)
        {
            record.plannedFromObservations = false;
            record.firstResendPoint.reset();
            return;
        }
        if (resends != 1 || !record.cursor || !record.firstResendPoint || !record.firstResendPoint->gather) return;
        const int r = *record.resendFrames.begin();
        const GatherPositionObservations &p = *record.firstResendPoint->gather;
        GatherResendSummary summary = evaluationFor(record).summarizeResendState(currentFrame, p, *record.cursor, std::uint8_t(currentFrame - r));
        if (!summary.resends) return;
        // The price of leaving it at the first re-send, counted from the same state p as the
        // summary, so that the two costs can be compared directly.
        const auto first = resendCost(r, p, 0, p.resendArrival);
        // The second re-send is also taken at equal cost, or when the first has no price.
        // Otherwise only the arrivals are restored and the path stays empty, so later calls return
        // at the top.
        if (!first || first->cost + tolerance > summary.expectedCost)
        {
            record.secondResendPoint = summary.path.empty() ? std::nullopt : std::optional<GatherObservationCursor>(summary.path.back());
            record.expectedPath = std::move(summary.path);
            record.expectedArrivals = summary.arrivals;
        }
        else
            record.expectedArrivals = first->arrivals;
    }
}
