// Gather order timing: a worker approaching a mineral field that another worker mines gets its
// Gather re-sent so that the game processes it just as the field frees, on the game's 150-frame
// order-timer cycle. The free frame is predicted from the other worker's mining start.
#include "economy/GatherTiming.h"

#include "economy/GatherPlans.h"

#include "economy/Workers.h"
#include "shell/FrameCounter.h"
#include "units/MyWorkerImpl.h"
#include "units/ResourceImpl.h"
#include "units/UnitUtil.h"

#include <BWAPI/Game.h>
#include <BWAPI/Unit.h>

#include <algorithm>

namespace WorkerMiningOptimization
{
    bool timingEnabled = true;

    namespace
    {
        constexpr int spawnWaitLength = 12;
        int latency() { return BWAPI::BroodwarPtr->getLatencyFrames(); }

        bool resendAt(const WorkerGatherTracking &record, int frame) { return record.resendFrames.count(frame) > 0; }

        // The other worker's record, when it is current and its field still stands.
        WorkerGatherTracking *currentRecordOf(const std::shared_ptr<MyWorkerImpl> &other, const ResourceImpl &field)
        {
            // The other worker may be handled before or after this one within a frame, so a record
            // stamped on the previous frame still counts: at frame 500 a stamp of 499 passes and
            // 498 does not.
            const auto found = gatherTracking.find(other);
            if (found == gatherTracking.end() || found->second.lastUpdateFrame < currentFrame - 1 || !other->gameUnit || field.depleted)
                return nullptr;
            return &found->second;
        }

        // State 0 means no prediction, 1 predicting, 2 following a plan from observations, and 3
        // predicting again after a plan ended or failed following a re-send. The higher values 14,
        // 15 and 20 are final for decide, which then leaves the worker alone.
        bool predicting(int state) { return state >= 1 && state <= 3; }

        // Whether a re-send now is expected to help, from what the observations say of this state.
        bool resendEligible(const WorkerGatherTracking &record, int d)
        {
            if (d == 0) return true;
            if (record.depot->getDistance(record.worker) == 0) return false;
            if (record.resendFrames.size() >= 2) return true;
            // Without observations to ask, a known reference frame is enough.
            if (!record.cursor) return record.referenceFrame != -1;
            // A cursor without a gather node must carry a second re-send node, which is
            // dereferenced unchecked.
            const GatherResendArrivalObservations &resend =
                record.cursor->gather ? record.cursor->gather->resendArrival : record.cursor->secondResend->resendArrival;
            if (!resend.arrivalWeights.empty())
            {
                // Adds the weights of the even keys below 2, negative ones included. Weights of
                // 120 at key 0, 80 at key 1 and 55 at key -2 give 120 + 55 = 175, which passes the
                // limit of 170.
                int onTime = 0;
                for (const auto &[key, weight] : resend.arrivalWeights)
                    if (key < 2 && (key & 1) == 0) onTime += weight;
                return onTime >= 170;
            }
            if (!record.cursor->gather) return record.referenceFrame != -1;
            const GatherPositionObservations &node = *record.cursor->gather;
            // No re-send has been observed from here, so the plain arrivals decide: some must have
            // a key of 0 or more, and no second re-sends may be recorded.
            if (node.arrivalWeights.empty()) return false;
            int largest = -128;
            for (const auto &entry : node.arrivalWeights) largest = std::max<int>(largest, entry.first);
            return largest >= 0 && node.secondResends.empty();
        }

        // Lives for one call of decide: it holds references to the caller's objects and fixes the
        // frame and latency when it is built.
        struct Timing
        {
            WorkerGatherTracking &record;
            BWAPI::Unit field;
            const std::shared_ptr<PositionAndVelocity> &k;
            int now = currentFrame;
            int l = latency();

            bool resend() { return record.resendGather(field, k); }

            // Steps the re-send frame m by a, unless that lands on another re-send or at latency distance.
            bool shift(int a, int &m, int d1, int d0) const
            {
                // A conflict is a re-send made exactly one latency before the candidate frame.
                // With latency 5 at frame 1000 and m = 3, that is a re-send at 998. Without one, m
                // stays as it is and the search ends.
                if (!resendAt(record, now + m - l)) return true;
                if (m + a < 0 || resendAt(record, now + m + a - l) || d1 + a - m == l || d0 + a - m == l) return false;
                m += a;
                return true;
            }

            // The re-send timing towards the predicted free frame p. Always handles the worker.
            void time(int p, int d)
            {
                // Translates module frames into the game's frame count, on which the 150-frame
                // cycle runs.
                const int offset = BWAPI::BroodwarPtr->getFrameCount() - now;
                const int r = (offset - 8 + p) % 150;
                // The cycle start at or before p. With offset 0, latency 5 and p = 1000, r is 992
                // % 150 = 92 and the start is 908; the command for it must go out at 903, and the
                // one that acts 11 frames before p at 984.
                const int a = p - r;
                const int g = p - l - 11;
                // When p is itself a cycle start, the one before it is used.
                const int b = (r != 0 ? a : a - 150) - l;
                // The two sends must not lie exactly one latency apart, so the earlier moves up a
                // frame. For p = 924 with offset 0 and latency 5, they would be 903 and 908, and
                // 903 becomes 904.
                const int s = g - b == l ? b + 1 : b;
                const int d0 = g - now;
                int d1 = d0;
                // Aims at the send for the cycle start while that is still ahead and the reference
                // frame is known, otherwise at the later one.
                if (now <= s && s < g && record.referenceFrame != -1)
                {
                    d1 = s - now;
                    if (d1 == 0)
                    {
                        resend();
                        return;
                    }
                }
                if (d1 > 0)
                {
                    // Tries an immediate re-send, taken only if freeArrivalFrame finds a start for
                    // an arrival at now + l + 10. State 15 then ends the decisions for this
                    // approach.
                    if (!resendAt(record, now) && !resendAt(record, now - l) && resendEligible(record, d))
                        if (const auto start = freeArrivalFrame(record.patch->combinedOccupancy(), now, {{now + l + 10, 255}}))
                        {
                            record.plannedResendFrame = *start;
                            record.timingState = 15;
                            resend();
                            return;
                        }
                    if (record.referenceFrame == -1) return;
                    if (!record.resendFrames.empty() &&
                        (record.timingState == 1 || int(record.resendFrames.size()) > planResendPoints(record)))
                    {
                        // Further re-sends fall on multiples of seven frames before the aim: 23
                        // frames ahead gives m = 2, so the next is due in two frames. The loop
                        // tries the smallest steps first to dodge a conflict, and m keeps its
                        // value if none fits.
                        int m = d1 % 7;
                        for (const int step : {-1, 1, -2, 2, -3, 3})
                            if (shift(step, m, d1, d0)) break;
                        if (m == 0) resend();
                        return;
                    }
                    const int delay = UnitUtil::orderTimerDelay(now, record.worker->orderTimerEstimate, record.referenceFrame + l - now);
                    // Earliest frame for the next re-send: ten frames after the last one, or else
                    // the reference frame, moved by the order timer's delay if that is known.
                    const int j = !record.resendFrames.empty() ? *record.resendFrames.rbegin() + 10
                                  : delay == -1               ? record.referenceFrame
                                                              : record.referenceFrame + delay;
                    if (d1 <= j - now) return;
                    const int base = std::max(j - now, 0);
                    int chosen = base;
                    // Takes the nearest wait that does not put the re-send exactly one latency
                    // before an aim. With latency 5, both aims 20 frames ahead and a base of 15,
                    // the gap would be 5, so 14 is chosen. This is worked out anew each frame, and
                    // the re-send goes out when the wait reaches 0.
                    for (const int candidate : {base, base - 1, base - 2, base + 1, base + 2})
                        if (candidate >= 0 && d1 - candidate != l && d0 - candidate != l)
                        {
                            chosen = candidate;
                            break;
                        }
                    if (chosen <= 0) resend();
                    return;
                }
                // The aim is reached or past. A re-send made one latency ago takes effect now, so
                // another would only disturb it.
                if (resendAt(record, now - l)) return;
                if (resendEligible(record, d) && resend()) record.timingState = 15;
            }
        };

        // Returns -128 for a node without arrivals, so callers have to test for an empty list
        // first.
        int largestArrivalKey(const GatherPositionObservations &n)
        {
            int largest = -128;
            for (const auto &entry : n.arrivalWeights) largest = std::max<int>(largest, entry.first);
            return largest;
        }

        // Following a plan from observations: true when that handles the worker this frame; false
        // (the state set back to predicting) when the plan failed or its re-sends are all made.
        bool followPlan(WorkerGatherTracking &record, BWAPI::Unit field, const std::shared_ptr<PositionAndVelocity> &k)
        {
            const int now = currentFrame;
            const int l = latency();
            if (!planHolds(record, *k))
            {
                // Only state 1 lets decide build another plan, so a worker that has already
                // re-sent goes to 3 and just keeps predicting.
                record.timingState = record.resendFrames.empty() ? 1 : 3;
                return false;
            }
            resendDue(record, field, k);
            if (!record.expectedPath.empty()) record.expectedPath.pop_front();
            const int made = int(record.resendFrames.size());
            if (made != planResendPoints(record)) return true;
            if (record.plannedResendFrame != -1)
            {
                record.timingState = 15;
                return true;
            }
            const int last = made ? *record.resendFrames.rbegin() : -1;
            // The last re-send already acts no earlier than 11 frames before the field frees, so
            // no more are needed. For a free frame of 1000 and latency 5 this means a re-send at
            // 984 or later.
            if (last >= record.predictedFreeFrame - l - 11)
            {
                record.timingState = 14;
                return true;
            }
            int v = last, threshold = now - 11;
            if (!record.expectedArrivals.empty())
            {
                // Waits for the most likely arrival, the earlier entry winning a tie. With weights
                // of 100 at 990 and 155 at 992 and latency 5, the plan is held until frame 987.
                v = -1;
                int heaviest = 0;
                for (const auto &[frame, weight] : record.expectedArrivals)
                    if (weight > heaviest)
                    {
                        heaviest = weight;
                        v = frame;
                    }
                threshold = now + l;
            }
            if (v > threshold) return true;
            record.timingState = 3;
            // If a re-send went out on this very frame the worker counts as handled, so the timing
            // below cannot send a second one.
            return last == now;
        }

        // The decision of the frame; true when the worker is handled.
        bool decide(const std::shared_ptr<MyWorkerImpl> &worker, WorkerGatherTracking &record, BWAPI::Unit field,
                    const std::shared_ptr<PositionAndVelocity> &k)
        {
            const ResourceImpl &patch = *record.patch;
            const int now = currentFrame;
            const int l = latency();
            const int d = patch.getDistance(worker);
            if (record.referenceFrame == -1)
            {
                // The reference frame is set once per approach. A worker already within distance
                // 10 that was not seen at a known position gets a backdated one: frame 500 with
                // latency 5 gives 494.
                if (getTenDistancePositions(patch).count(*k)) record.referenceFrame = now;
                else if (d <= 10)
                {
                    record.referenceFromDistance = true;
                    record.referenceFrame = now - l - 1;
                }
            }

            const auto other = Workers::otherWorkerOnPatch(record.patch, worker);
            // With nobody to wait for, the prediction is cleared and gatherTiming goes on to its
            // plans for a free field.
            if (!other)
            {
                if (record.timingState != 0)
                {
                    record.plannedFromObservations = false;
                    record.predictedFreeFrame = -1;
                    record.timingState = 0;
                }
                return false;
            }
            WorkerGatherTracking *otherRecord = currentRecordOf(other, patch);
            if (predicting(record.timingState) && otherRecord && predicting(otherRecord->timingState))
            {
                // Two workers predicting for the same field: the other one gives way.
                otherRecord->timingState = 0;
                otherRecord->predictedFreeFrame = -1;
                otherRecord->offRecord = true;
                otherRecord->plannedFromObservations = false;
            }
            if (record.timingState > 3) return true;
            if (record.timingState == 0)
            {
                // Prediction begins only if the other worker will hold the field first: it carries
                // nothing, and it either started mining less than 100 frames ago or is nearer to
                // the field.
                if (other->carrying) return false;
                const bool otherMining = other->miningStartFrame != -1 && now - other->miningStartFrame < 100;
                if (!otherMining && patch.getDistance(other) >= d) return false;
                record.timingState = 1;
            }
            else if (record.timingState == 2 && followPlan(record, field, k))
                return true;

            const int s = other->miningStartFrame;
            // Computed once and then kept, so the aim does not drift while the worker approaches.
            if (record.predictedFreeFrame == -1 && s != -1 && now - s < 100)
                record.predictedFreeFrame = predictedFreeFrame(s, other->availableFrom <= worker->availableFrom);
            const int p = record.predictedFreeFrame != -1 ? record.predictedFreeFrame : 7 * (now / 7) + 80;

            if (d == 0 && now >= p)
            {
                record.timingState = 20;
                return true;
            }
            if (!record.plannedFromObservations && record.timingState == 1 && !record.offRecord && record.predictedFreeFrame != -1 &&
                record.resendFrames.empty() && record.cursor && record.cursor->gather)
            {
                const GatherPositionObservations &n = *record.cursor->gather;
                // Workers in this state came early and waited: no re-send while the other mines.
                if (!n.arrivalWeights.empty() && largestArrivalKey(n) < -12)
                {
                    if (!other->carrying) return true;
                    record.predictedFreeFrame = -1;
                    record.timingState = 0;
                    return false;
                }
                buildPlan(record);
                // If no plan with a first re-send point came out, control falls through to the
                // computed timing below.
                if (record.plannedFromObservations && record.firstResendPoint)
                {
                    record.timingState = 2;
                    // The first re-send may be due on the frame the plan is made, so it is checked
                    // at once.
                    resendDue(record, field, k);
                    if (!record.expectedPath.empty()) record.expectedPath.pop_front();
                    return true;
                }
            }
            Timing{record, field, k}.time(p, d);
            return true;
        }
    }

    // Predicts the free frame from the mining start s. With offset 0 and no late access, s = 1000
    // gives a cycle start t = 1058 and a free frame of 1083. For s = 1060, t = 1058 lies before
    // mining began, so the plain s + 81 = 1141 stands.
    int predictedFreeFrame(int s, bool lateAccess)
    {
        const int u = lateAccess ? 1 : 0;
        int free = s + 81 + u;
        const int offset = BWAPI::BroodwarPtr->getFrameCount() - currentFrame;
        const int rem = (offset + s + 73) % 150;
        const int t = s + 81 - rem - (rem == 0 ? 150 : 0); // the last cycle start before s + 81
        if (t >= s)
        {
            const int l = t <= s + 75 && (s + 75 - t) % 9 == 0 ? 1 : 0;
            free = std::max(s - l + 83, t + 8) + u;
        }
        // A cycle start close to the end pushes the free frame back. With offset 0, s = 978 gives
        // t = 1058 and first 1066; since 1058 is later than 1055, the result becomes 1069.
        if (t > free - 11) free = t + 11;
        return free;
    }

    // Runs once a frame for a worker heading to its patch. Early returns deal with waiting, fresh
    // and diverted workers; the rest get their position recorded, then decide handles a contested
    // field and the observation plans a free one.
    void gatherTiming(const std::shared_ptr<MyWorkerImpl> &worker, const std::shared_ptr<MyUnitImpl> &depot,
                      const std::shared_ptr<ResourceImpl> &patch)
    {
        if (!worker->gameUnit) return;
        const BWAPI::Order order = worker->gameUnit->getOrder();
        const int now = currentFrame;
        const int l = latency();
        if (!timingEnabled)
        {
            // The game's own order, as long as it heads for the worker's own field.
            const BWAPI::Unit field = patch->getBwapiUnit();
            // Waits one latency after the last command, so the order is not repeated before it can
            // show.
            if (field && worker->gameUnit->getOrderTarget() != field && worker->lastCommandFrame <= now - l) worker->gather(field);
            return;
        }
        if (order == BWAPI::Orders::WaitForMinerals)
        {
            const auto other = Workers::otherWorkerOnPatch(patch, worker);
            if (!other || other->gameUnit->getOrder() != BWAPI::Orders::MiningMinerals) return;
        }

        WorkerGatherTracking &record = getGatherTracking(worker, depot, patch);
        const BWAPI::Unit field = patch->getBwapiUnit();
        if (!field)
        {
            record.reset();
            return;
        }

        if (record.path.empty())
        {
            // A freshly made worker is left alone for its first frames. The record is stamped so it
            // lives through the wait.
            if (record.spawnWait)
            {
                if (record.spawnWaitFrames > 0)
                {
                    --record.spawnWaitFrames;
                    record.lastUpdateFrame = now;
                    return;
                }
            }
            else if (worker->carryChangeFrame == -1 && worker->position == worker->completedPosition)
            {
                record.spawnWait = true;
                // The current frame is the first of the twelve, so eleven remain.
                record.spawnWaitFrames = spawnWaitLength - 1;
                record.lastUpdateFrame = now;
                return;
            }
        }

        // The game switched the worker to another field: one corrective re-send, and off the record.
        const BWAPI::Unit target = worker->gameUnit->getOrderTarget();
        if (target && target->exists() && target->getResources() > 0 && target != field && worker->lastCommandFrame < now - l)
        {
            // Learns from the approach only once: later corrections find the record already
            // marked.
            if (!record.offRecord) record.learnFromApproach();
            const auto k = record.addCurrentPosition();
            record.resendGather(field, k);
            if (record.referenceFrame == -1) record.referenceFrame = now - l;
            record.offRecord = true;
            record.cursor.reset();
            return;
        }

        if (order == BWAPI::Orders::WaitForMinerals)
        {
            record.lastUpdateFrame = now;
            // Keeps the first frame of the wait; later frames only renew the stamp.
            if (record.waitStartFrame == -1) record.waitStartFrame = now;
            return;
        }

        const auto k = record.addCurrentPosition();
        if (record.cursor)
        {
            const PositionAndVelocity *firstResend = record.resendPositions.empty() ? nullptr : record.resendPositions.front().get();
            record.cursor = record.cursor->advance(*k, firstResend);
        }
        else if (!record.plannedFromObservations)
        {
            if (const GatherPositionObservations *node = getGatherPositionObservations(*patch, *k, record.decodedRoot))
            {
                std::shared_ptr<const void> owner;
                // A node inside the decoded root needs shared ownership of that root, so the
                // cursor's pointer stays valid even if the record lets go of it.
                if (node == record.decodedRoot.get()) owner = record.decodedRoot;
                record.cursor = GatherObservationCursor{owner, node, nullptr};
            }
        }
        if (decide(worker, record, field, k)) return;
        if (record.plannedFromObservations) checkPlan(record, *k);
        // Tested again after checkPlan, so that a plan given up there can be replaced on the same
        // frame.
        if (!record.plannedFromObservations) startPlan(record);
        if (record.plannedFromObservations)
        {
            resendDue(record, field, k);
            if (!record.expectedPath.empty()) record.expectedPath.pop_front();
        }
    }
}
