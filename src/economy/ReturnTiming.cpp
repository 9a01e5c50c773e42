// Return order timing: a worker carrying cargo is followed through the stored return observations,
// and a Return_Cargo is re-sent at the state from which the observations expect the earliest
// delivery, when that is still expected to be quicker than leaving the worker alone.
#include "economy/GatherTiming.h"

#include "shell/FrameCounter.h"
#include "units/MyWorkerImpl.h"
#include "units/ResourceImpl.h"

#include <BWAPI/Game.h>

#include <algorithm>

namespace WorkerMiningOptimization
{
    namespace
    {
        // Slack for rounding in the weighted sums, so that two estimates that are equal on paper
        // do not count as one beating the other.
        constexpr double tolerance = 0.000001;
        int latency() { return BWAPI::BroodwarPtr->getLatencyFrames(); }

        // A plan through a return subtree: whether it re-sends, its expected frames until delivery,
        // the states it expects and the state in which it re-sends.
        struct ReturnPlan
        {
            bool option = false;
            // Counted from the re-send state, not from the start of the path; the steps up to that
            // state have to be added before comparing plans.
            double frames = 0.0;
            std::deque<const ReturnPositionObservations *> path;
            const ReturnPositionObservations *state = nullptr;
        };

        // Expected frames until delivery from the arrival outcomes, with the order processed
        // `offset`-relative as the caller gives: one weight answers alone, several are weighted.
        template <class Frames> double weightedFrames(const ReturnWeights &weights, Frames framesFor)
        {
            // Weights are shares of 255 and are not normalised here: weights 204 and 51 with 10
            // and 20 frames give 0.8 x 10 + 0.2 x 20 = 12.
            if (weights.size() == 1) return framesFor(weights.entries.front().first);
            double sum = 0.0;
            for (const auto &[key, weight] : weights) sum += weight / 255.0 * framesFor(key);
            return sum;
        }

        // Of two children's plans with equal probability, whether the later one leads.
        bool laterLeads(const ReturnPlan &later, const ReturnPlan &best)
        {
            // A plan with an empty path comes from a subtree that evaluate rejected. It leads over
            // one with a path; two empty ones compare by frames, and otherwise the order of the
            // first positions settles the tie.
            if (later.path.empty() != best.path.empty()) return later.path.empty();
            if (later.path.empty()) return later.frames < best.frames;
            return later.path.front()->position.before(best.path.front()->position);
        }

        // Searches the subtree depth first for the best state to re-send in. The offset is the
        // game frame at which the node is expected: plan passes the current frame and each level
        // down adds one. The returned path runs from this node to the re-send state, both
        // included.
        ReturnPlan evaluate(const ReturnPositionObservations &node, int offset)
        {
            const int l = latency();
            const ReturnWeights &weights = node.arrival.arrivalWeights;
            int largest = weights.empty() ? 255 : 0;
            for (const auto &[key, weight] : weights)
            {
                // One outcome this close rejects the node with its whole subtree, even if other
                // outcomes are later. With a latency of 6, a key of 8 is rejected and 9 passes.
                if (key < l + 3) return {};
                largest = std::max<int>(largest, key);
            }
            if (largest <= l) return {};

            ReturnPlan children;
            if (node.children.size() == 1)
                children = evaluate(node.children.front(), offset + 1);
            else if (node.children.size() > 1)
            {
                std::vector<ReturnPlan> plans;
                std::size_t best = 0;
                for (std::size_t i = 0; i < node.children.size(); ++i)
                {
                    plans.push_back(evaluate(node.children[i], offset + 1));
                    const int p = node.children[i].probability, bestP = node.children[best].probability;
                    // The most probable child supplies the path and the re-send state; equal
                    // probabilities go to laterLeads.
                    if (i > 0 && (p > bestP || (p == bestP && laterLeads(plans[i], plans[best])))) best = i;
                }
                // Children without an option are left out and the rest rescaled to sum to one:
                // probabilities 60 and 20 with an option count as 0.75 and 0.25, whatever the
                // third child holds.
                double optionProbability = 0.0;
                for (std::size_t i = 0; i < plans.size(); ++i)
                    if (plans[i].option) optionProbability += node.children[i].probability;
                double frames = 0.0;
                if (optionProbability > 0.0)
                    for (std::size_t i = 0; i < plans.size(); ++i)
                        if (plans[i].option)
                            frames += node.children[i].probability / optionProbability *
                                      (double(plans[best].path.size()) - double(plans[i].path.size()) + plans[i].frames);
                children = std::move(plans[best]);
                children.frames = frames;
            }
            // Added even when no child has an option, so the path is not empty below and its size
            // minus one is the number of steps to the later re-send.
            children.path.push_front(&node);

            const ReturnWeights &resend = node.resendArrival.arrivalWeights;
            if (resend.empty()) return children;
            const double resent = weightedFrames(
                resend, [&](int key) { return node.resendArrival.expectedArrivalFrames(key, key + offset, 0, l + offset); });
            // Waiting costs the steps to the later state plus its frames: a path of 4 nodes with
            // 20 frames costs 23, so re-sending here wins at 22 but not at 23. A tie keeps the
            // later state.
            if (!children.option || double(children.path.size() - 1) + children.frames - tolerance > resent)
                return {true, resent, {&node}, &node};
            return children;
        }

        bool closeToArrival(const ReturnPositionObservations &node)
        {
            const int l = latency();
            // With a latency of 6 the window is 9 to 29 frames, and one outcome inside it is
            // enough. A node without outcomes is not close.
            return std::any_of(node.arrival.arrivalWeights.begin(), node.arrival.arrivalWeights.end(),
                               [&](const auto &entry) { return entry.first >= l + 3 && entry.first <= l + 23; });
        }

        void plan(WorkerReturnTracking &record)
        {
            if (!record.currentNode || !record.hasMoved || !closeToArrival(*record.currentNode)) return;
            // Set before the search, so a search that finds no option also leaves the plan active.
            // Its expected path is then empty, which keeps returnTiming from dropping it and
            // searching again on the next call.
            record.planActive = true;
            record.planAttempted = true;
            if (record.currentNode->arrival.arrivalWeights.empty()) return;
            ReturnPlan best = evaluate(*record.currentNode, currentFrame);
            if (!best.option) return;
            record.plannedNode = best.state;
            record.expectedPath = std::move(best.path);
            record.planCost = best.frames;
        }

        void dropPlan(WorkerReturnTracking &record)
        {
            // The path and plannedNode point into the decoded tree, so they must be cleared
            // together with planActive, which is what allows returnTiming to replace that tree.
            record.planActive = false;
            record.expectedPath.clear();
            record.plannedNode = nullptr;
            record.planCost = 100.0;
        }

        // At the planned state: re-send only when leaving the worker alone is expected to be slower.
        bool sendTest(WorkerReturnTracking &record, const PositionAndVelocity &k)
        {
            if (record.lastSentKey || !record.plannedNode || !(record.plannedNode->position == k)) return false;
            const ReturnArrivalObservations &arrival = record.plannedNode->arrival;
            const int now = currentFrame;
            // Without arrival outcomes, leaving the worker alone is priced at 100 frames, so a
            // cheaper plan goes ahead.
            const double unsent = arrival.arrivalWeights.empty()
                                      ? 100.0
                                      : weightedFrames(arrival.arrivalWeights, [&](int key) {
                                            return arrival.expectedArrivalFrames(key, now + key, record.worker->orderTimerEstimate, now);
                                        });
            if (unsent - tolerance > record.planCost) return true;
            // Forgetting the state makes the refusal final for this plan, which stays active and
            // so is not searched anew.
            record.plannedNode = nullptr;
            return false;
        }
    }

    // Meant to run once per frame for a worker on its way back, since one call advances the tree
    // walk and the expected path by one state.
    void returnTiming(const std::shared_ptr<MyWorkerImpl> &worker, const std::shared_ptr<MyUnitImpl> &depot,
                      const std::shared_ptr<ResourceImpl> &patch)
    {
        if (!timingEnabled) return;
        WorkerReturnTracking &record = getReturnTracking(worker, depot, patch);
        const std::shared_ptr<PositionAndVelocity> k = record.addCurrentPosition();

        // After a re-send from this node the walk through its children ends. Otherwise it moves to
        // the child matching the new position, or to null when none matches, and a fresh root can
        // then be looked up if no plan is active.
        if (record.currentNode && record.lastSentKey && *record.lastSentKey == record.currentNode->position)
            record.currentNode = nullptr;
        else if (record.currentNode)
            record.currentNode = record.currentNode->findChild(*k);
        // The decoded root is replaced only here, when no plan and no node point into it.
        if (!record.planActive && !record.currentNode) record.currentNode = getReturnPositionObservations(*patch, *k, record.decodedRoot);

        // Must come before planning, so that a worker off its expected path can get a new plan in
        // the same call.
        if (record.planActive && !record.expectedPath.empty() && !(record.expectedPath.front()->position == *k)) dropPlan(record);
        if (!record.planActive) plan(record);
        if (!record.planActive) return;

        // The key is recorded only if returnCargo returns true; once set, it makes sendTest refuse
        // further orders.
        if (sendTest(record, *k) && worker->returnCargo()) record.lastSentKey = k;
        // Leaves the state expected next at the front. For a path A, B, C planned at A, this call
        // removes A, the next one checks B, and the send test succeeds at C at the earliest.
        if (!record.expectedPath.empty()) record.expectedPath.pop_front();
    }
}
