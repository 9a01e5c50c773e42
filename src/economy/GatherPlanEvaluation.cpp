/*
 * Walks the observation trie recursively, one state per frame, and builds the result from the last
 * states back to the first. At each level the successors' results are combined by probability, the
 * current state is put at the front of the path, and the outcome is compared with re-sending in
 * this very state. A gather state hands over to the re-send recursion with depth 0, which follows
 * the states seen after that re-send and weighs a second one there. Frames, countdown and depth
 * travel as arguments, so the recursion shares only the record, the occupancy table and the owner
 * of the decoded nodes.
 */
#include "economy/GatherPlanEvaluation.h"

#include "economy/GatherTiming.h"
#include "shell/FrameCounter.h"
#include "shell/Geo.h"

#include <BWAPI/Game.h>
#include <BWAPI/UnitType.h>

#include <algorithm>
#include <vector>

namespace WorkerMiningOptimization
{
    namespace
    {
        constexpr double tolerance = 0.000001;
        constexpr double freeEnough = 0.8;
        int latency() { return BWAPI::BroodwarPtr->getLatencyFrames(); }

        // Zero means that the edges touch. The re-send evaluations take that, together with a
        // successor that has not moved, as having arrived.
        int distanceToField(const PositionAndVelocity &state, const ResourceImpl &field)
        {
            return Geo::edgeToEdgeDistance(BWAPI::UnitTypes::Protoss_Probe, state.x, state.y, BWAPI::UnitTypes::Resource_Mineral_Field,
                                           field.position.x, field.position.y);
        }

        // A cursor points at either a gather state or a second-resend state. The second pointer is
        // not checked, so a cursor with neither must not get here.
        const GatherResendArrivalObservations &resendOutcomes(const GatherObservationCursor &s)
        {
            return s.gather ? s.gather->resendArrival : s.secondResend->resendArrival;
        }

        // The states after a re-send in s: a gather state's second-resend states, a second-resend
        // state's children.
        std::vector<GatherObservationCursor> statesAfterResend(const GatherObservationCursor &s)
        {
            // The cursors keep addresses of nodes inside the trie, so the loops must bind by
            // reference; the copied owner keeps those nodes alive for as long as a cursor exists.
            std::vector<GatherObservationCursor> next;
            if (s.gather)
                for (const auto &n : s.gather->secondResends) next.push_back({s.owner, nullptr, &n});
            else
                for (const auto &n : s.secondResend->children) next.push_back({s.owner, nullptr, &n});
            return next;
        }

        int probabilityOf(const GatherObservationCursor &s) { return s.gather ? s.gather->probability : s.secondResend->probability; }

        double delayOf(const GatherResendPlan &plan) { return plan.expectedDelay; }
        double delayOf(const GatherResendSummary &summary) { return summary.expectedCost; }
        void setDelay(GatherResendPlan &plan, double delay) { plan.expectedDelay = delay; }
        void setDelay(GatherResendSummary &summary, double delay) { summary.expectedCost = delay; }
        bool evaluatedOf(const GatherResendPlan &plan) { return plan.evaluated; }
        bool evaluatedOf(const GatherResendSummary &summary) { return summary.resends; }

        // The next states' results combined: the most probable leads (ties: an empty path, then the
        // smaller delay, then the smaller first state), with the expected delay over all of them.
        template <class Result> Result combine(std::vector<std::pair<int, Result>> results)
        {
            if (results.empty()) return Result{};
            // A lone successor passes through unchanged: its delay is not scaled by its
            // probability, even if that is below 255.
            if (results.size() == 1) return std::move(results.front().second);
            std::size_t lead = 0;
            for (std::size_t i = 1; i < results.size(); ++i)
            {
                const auto &[p, r] = results[i];
                const auto &[leadP, leader] = results[lead];
                if (p > leadP) lead = i;
                else if (p == leadP)
                {
                    const bool replaces = (r.path.empty() && !leader.path.empty()) ||
                                          (r.path.empty() && leader.path.empty() && delayOf(r) < delayOf(leader)) ||
                                          (!r.path.empty() && !leader.path.empty() && r.path.front().position().before(leader.path.front().position()));
                    if (replaces) lead = i;
                }
            }
            double delay = 0.0;
            // Probabilities are in 255ths: 153 and 102 with delays of 5 and 10 give 0.6 * 5 + 0.4
            // * 10 = 7.
            for (const auto &[p, r] : results)
                if (evaluatedOf(r)) delay += p / 255.0 * delayOf(r);
            // Arrivals, path, wait frame and re-send points come from the leading result alone;
            // only the delay, and for plans the offset, take the other results into account.
            Result combined = results[lead].second;
            setDelay(combined, delay);
            if constexpr (std::is_same_v<Result, GatherResendPlan>)
                if (combined.resendOffset >= 0)
                {
                    double timed = 0.0;
                    for (const auto &[p, r] : results)
                        if (r.resendOffset >= 0) timed += p / 255.0;
                    // A timed start survives only if successors that also have one carry 0.8 of
                    // the probability. If just the leader is timed, with 191 / 255 = 0.75, the
                    // plan becomes untimed and is judged by its delay instead.
                    if (timed < freeEnough) combined.resendOffset = -1;
                }
            return combined;
        }

        int largestKey(const GatherWeights &weights)
        {
            int largest = -128;
            for (const auto &entry : weights) largest = std::max<int>(largest, entry.first);
            return largest;
        }
    }

    GatherResendPlan combineNextStates(std::vector<std::pair<int, GatherResendPlan>> results) { return combine(std::move(results)); }
    GatherResendSummary combineNextStates(std::vector<std::pair<int, GatherResendSummary>> results) { return combine(std::move(results)); }

    // The countdown runs down to 0 and then restarts at 8, a period of nine frames. A re-send
    // taking effect at the next frame sets it to 10, and this is tested first, so it wins over an
    // unknown countdown or a cycle start. A cycle start makes the value unknown (-1) until a
    // re-send sets it again.
    int nextCountdown(int b, int f, int c)
    {
        if (c != -1 && f + 1 == c + latency()) return 10;
        if (b == -1 || isOrderCycleStart(f + 1)) return -1;
        return b - 1 < 0 ? 8 : b - 1;
    }

    // True when the worker is within 10 of the field with its countdown at 0 or unknown, before
    // the predicted free frame, and the table does not show the field free at f. For f equal to
    // the current frame the index is -1, which counts as not free.
    bool GatherEvaluation::waits(const GatherObservationCursor &next, int f, int b) const
    {
        const int index = f - currentFrame - 1;
        const bool free = index >= 0 && index < ResourceImpl::tableSize && occupancy[std::size_t(index)] >= freeEnough;
        return f < record.predictedFreeFrame && b <= 0 && distanceToField(next.position(), *record.patch) <= 10 && !free;
    }

    // Compares going on without a re-send with making the first re-send in this state. A branch
    // that would wait ends at f + 1 instead of being followed further. At a state without children
    // the combined result is unevaluated, so the re-send result replaces it unless one of the
    // checks below returns first.
    GatherResendPlan GatherEvaluation::evaluateGatherState(int f, int b, const GatherPositionObservations &n) const
    {
        const int l = latency();
        const int after = nextCountdown(b, f, -1);
        std::vector<std::pair<int, GatherResendPlan>> results;
        for (const auto &child : n.children)
        {
            const GatherObservationCursor next = cursorOn(child);
            results.emplace_back(child.probability, waits(next, f, b) ? GatherResendPlan::waitAt(f + 1) : evaluateGatherState(f + 1, after, child));
        }
        GatherResendPlan result = combine(std::move(results));
        result.path.push_front(cursorOn(n));
        // A command sent at f takes effect at f + l, so it is useless if the wait begins before
        // that. A frame whose command would land just before a cycle start is left out as well.
        if (result.waitFrame < f + l || framesToOrderCycleStart(f) == l + 1) return result;
        GatherResendPlan resent = evaluateResendState(f, f, b, n, cursorOn(n), 0);
        return better(resent, result) ? resent : result;
    }

    // Here c is the frame of the first re-send, p the gather state it was made in, s the state
    // reached at frame f, and d the number of frames since. With d == 0, s is p itself and the
    // plan made below is the first re-send; with a larger d it is a second one. Each level first
    // follows the successors and then asks whether re-sending in s beats the best of them.
    GatherResendPlan GatherEvaluation::evaluateResendState(int c, int f, int b, const GatherPositionObservations &p,
                                                           const GatherObservationCursor &s, std::uint8_t d) const
    {
        const int l = latency();
        const std::vector<GatherObservationCursor> nextStates = statesAfterResend(s);
        // Where the recorded states end, the worker is taken to wait from the next frame. This
        // comes before the field test, so it also applies to a last state that touches the field.
        if (nextStates.empty()) return GatherResendPlan::waitAt(f + 1);
        const PositionAndVelocity &here = s.position();
        // The worker touches the field and a successor stands on the same spot, so it has arrived.
        // The empty plan is unevaluated and loses to an evaluated re-send at an earlier state.
        if (distanceToField(here, *record.patch) == 0 &&
            std::any_of(nextStates.begin(), nextStates.end(), [&](const auto &t) { return t.position().x == here.x && t.position().y == here.y; }))
            return GatherResendPlan{};

        const int after = nextCountdown(b, f, c);
        std::vector<std::pair<int, GatherResendPlan>> results;
        for (const auto &next : nextStates)
            results.emplace_back(probabilityOf(next), waits(next, f, b) ? GatherResendPlan::waitAt(f + 1)
                                                                        : evaluateResendState(c, f + 1, after, p, next, std::uint8_t(d + 1)));
        GatherResendPlan combined = combine(std::move(results));
        combined.path.push_front(s);

        // Frames at which a re-send cannot be told apart from the order timer's own processing.
        const int cFree = record.predictedFreeFrame;
        const int offset = BWAPI::BroodwarPtr->getFrameCount() - currentFrame;
        // Finds the last cycle start strictly before the free frame. With equal counters, a free
        // frame of 310 gives r = 2 and a = 308; a free frame of 308 gives r = 0, and the extra 150
        // moves a back to 158.
        const int r = (offset - 8 + cFree) % 150;
        const int a = cFree - r - (r == 0 ? 150 : 0);
        const int bFrame = a - l;
        // Shifts by one frame only when the free frame is l + 11 after that cycle start. With l =
        // 6 and a = 308, a free frame of 325 gives 303 instead of 302, which rules out a re-send
        // at frame 297.
        const int sFrame = cFree - l - 11 - bFrame == l ? bFrame + 1 : bFrame;
        const int q = framesToOrderCycleStart(f);
        if (combined.waitFrame < f + l || d == l || q == l + 1 || f == cFree - 2 * l - 11 || f == sFrame - l) return combined;

        const GatherResendArrivalObservations &outcomes = resendOutcomes(s);
        Arrivals arrivals;
        // The key holds two values: the low bit is a flag and the rest is the number of frames
        // beyond f + l + 11. Key 5 at f = 100 with l = 6 gives frame 100 + 6 + 11 + 2 = 119.
        for (const auto &[key, weight] : outcomes.arrivalWeights) arrivals.emplace_back(f + l + 11 + (key >> 1), weight);
        const std::optional<int> x = freeArrivalFrame(occupancy, f, arrivals);
        int resendOffset;
        // A start no later than the predicted free frame makes the plan timed, and a larger offset
        // means an earlier start. Otherwise the offset stays negative, and the re-send is
        // considered only if no cycle start comes before the field frees, or if one falls exactly
        // when the command takes effect.
        if (x && cFree - *x >= 0)
            resendOffset = cFree - *x;
        else
        {
            resendOffset = x ? cFree - *x : -1;
            if (!(f + q >= cFree || q == l)) return combined;
        }
        // Only a state that passed the checks above is marked, so the flag says that data was
        // lacking where a re-send was really possible.
        if (outcomes.arrivalWeights.empty())
        {
            combined.missingResendData = true;
            return combined;
        }

        GatherResendPlan plan;
        plan.resendOffset = resendOffset;
        plan.expectedDelay = resendDelay(f, outcomes).value_or(100.0);
        plan.lateDeparturePenalty = outcomes.lateDepartureShare * 9.0 / 255;
        plan.arrivals = std::move(arrivals);
        plan.missingResendData = combined.missingResendData;
        plan.evaluated = true;
        // The path starts at the re-send state, and the callers put the earlier states in front.
        // Its last element is therefore the state of the last planned re-send, which the plan code
        // relies on to find the second point.
        plan.path = {s};
        plan.firstResendPoint = cursorOn(p);
        return better(plan, combined) ? plan : combined;
    }

    // Measures the frames from the free frame to the start. With l = 6 and a free frame of 300, f
    // = 270 gives c0 = 287, and key 0 costs nothing; f = 290 gives c0 = 307, so the cost begins at
    // 7; f = 278 gives c0 = 295, close to the free frame but before it, and has no answer. One
    // such outcome discards the whole estimate, and the caller then uses 100.
    std::optional<double> GatherEvaluation::resendDelay(int f, const GatherResendArrivalObservations &r) const
    {
        const int c = record.predictedFreeFrame;
        const int c0 = f + latency() + 11;
        double sum = 0.0;
        std::optional<double> single;
        for (const auto &[key, weight] : r.arrivalWeights)
        {
            const int o = key >> 1;
            const int turn = (key & 1) ? 9 : 0;
            double value;
            if (c0 + o > c - 11)
            {
                if (c0 < c) return std::nullopt;
                value = c0 - c + resendArrivalFrames(key, f) + turn;
            }
            else
            {
                if (o > 0) return std::nullopt;
                value = turn;
            }
            single = value;
            sum += weight / 255.0 * value;
        }
        if (r.arrivalWeights.empty()) return std::nullopt;
        // A single outcome counts in full, whatever its weight; the sum would scale it by weight /
        // 255.
        return r.arrivalWeights.size() == 1 ? single : std::optional<double>(sum);
    }

    // A y that waits or was not evaluated loses at once, without a look at x. Otherwise a timed
    // plan beats an untimed one, two timed ones compare offset minus penalty, and two untimed ones
    // compare delay plus penalty. Offsets 2 and 1 with penalties 0.5 and 0 give 1.5 against 1, so
    // x wins. Ties keep y.
    bool GatherEvaluation::better(const GatherResendPlan &x, const GatherResendPlan &y)
    {
        if (y.waitFrame != INT_MAX || !y.evaluated) return true;
        const bool xTimed = x.resendOffset >= 0, yTimed = y.resendOffset >= 0;
        if (!xTimed && !yTimed) return y.expectedDelay + y.lateDeparturePenalty - tolerance > x.expectedDelay + x.lateDeparturePenalty;
        if (!yTimed) return true;
        if (!xTimed) return false;
        return x.resendOffset - x.lateDeparturePenalty > y.resendOffset - y.lateDeparturePenalty;
    }

    GatherResendSummary GatherEvaluation::summarizeGatherState(int f, const GatherPositionObservations &n) const
    {
        // One certain arrival with a key above 5 ends the walk: neither this state nor its
        // children are considered for a re-send.
        if (n.arrivalWeights.size() == 1 && n.arrivalWeights.entries.front().first > 5) return {};
        std::vector<std::pair<int, GatherResendSummary>> results;
        for (const auto &child : n.children) results.emplace_back(child.probability, summarizeGatherState(f + 1, child));
        GatherResendSummary result = combine(std::move(results));
        result.path.push_front(cursorOn(n));
        if (framesToOrderCycleStart(f) == latency() + 1) return result;
        GatherResendSummary resent = summarizeResendState(f, n, cursorOn(n), 0);
        // The re-send must be cheaper by more than the tolerance, so equal costs keep the result
        // found further along the path.
        if (resent.resends && (!result.resends || result.expectedCost > resent.expectedCost + tolerance)) return resent;
        return result;
    }

    // Follows the same states as the detailed recursion, but with no countdown or occupancy. A
    // last state away from the field is not treated as waiting here: a re-send in it is still
    // weighed.
    GatherResendSummary GatherEvaluation::summarizeResendState(int f, const GatherPositionObservations &p, const GatherObservationCursor &s,
                                                               std::uint8_t d) const
    {
        const int l = latency();
        const std::vector<GatherObservationCursor> nextStates = statesAfterResend(s);
        const PositionAndVelocity &here = s.position();
        if (distanceToField(here, *record.patch) == 0 &&
            (nextStates.empty() ||
             std::any_of(nextStates.begin(), nextStates.end(), [&](const auto &t) { return t.position().x == here.x && t.position().y == here.y; })))
            return {};

        std::vector<std::pair<int, GatherResendSummary>> results;
        for (const auto &next : nextStates) results.emplace_back(probabilityOf(next), summarizeResendState(f + 1, p, next, std::uint8_t(d + 1)));
        GatherResendSummary combined = combine(std::move(results));
        combined.path.push_front(s);
        if (d == l || framesToOrderCycleStart(f) == l + 1) return combined;

        const auto cost = resendCost(f, p, d, resendOutcomes(s));
        if (!cost || !(cost->cost < combined.expectedCost - tolerance)) return combined;
        GatherResendSummary summary;
        summary.resends = true;
        summary.expectedCost = cost->cost;
        summary.arrivals = cost->arrivals;
        summary.path = {s};
        summary.firstResendPoint = cursorOn(p);
        return summary;
    }

    // Adds up how much later the worker arrives than without a re-send. Without one, key k in p
    // means p's frame + l + 11 - k; a re-send d frames later counts from p's frame + d + l + 11,
    // so the difference starts at d + k. For d = 4 and k = -1 that is 3, before the frames of the
    // re-send's own outcome and the late departure share are added.
    std::optional<ResendCost> resendCost(int a, const GatherPositionObservations &p, std::uint8_t d, const GatherResendArrivalObservations &r)
    {
        if (p.arrivalWeights.empty() || r.arrivalWeights.empty()) return std::nullopt;
        // If p has several outcomes or successors, at least one arrival key must be -2 or more; a
        // p with a single course is exempt.
        if ((p.arrivalWeights.size() > 1 || p.children.size() > 1 || p.secondResends.size() > 1) && largestKey(p.arrivalWeights) < -2)
            return std::nullopt;

        double frames;
        if (r.arrivalWeights.size() == 1)
            frames = resendArrivalFrames(r.arrivalWeights.entries.front().first, a);
        else
        {
            int heaviest = -1, heaviestWeight = 0;
            for (const auto &[key, weight] : r.arrivalWeights)
                if (weight > heaviestWeight)
                {
                    heaviest = key;
                    heaviestWeight = weight;
                }
            // A heaviest outcome that is odd or above 1 stands for all of them. Averaging is left
            // for the case where the heaviest has neither extra frames nor the flag.
            if (heaviest > 1 || (heaviest & 1))
                frames = resendArrivalFrames(heaviest, a);
            else
            {
                frames = 0.0;
                for (const auto &[key, weight] : r.arrivalWeights) frames += weight / 255.0 * resendArrivalFrames(key, a);
            }
        }
        double arrival;
        if (p.arrivalWeights.size() == 1)
            arrival = p.arrivalWeights.entries.front().first;
        else
        {
            arrival = 0.0;
            // Keys -1 and 1 with weights 153 and 102 average to -0.6 + 0.4 = -0.2.
            for (const auto &[key, weight] : p.arrivalWeights) arrival += weight / 255.0 * key;
        }
        const int l = BWAPI::BroodwarPtr->getLatencyFrames();
        ResendCost result{d + arrival + frames + r.lateDepartureShare * 9.0 / 255, {}};
        for (const auto &[key, weight] : r.arrivalWeights) result.arrivals.emplace_back(a + l + 11 + (key >> 1), weight);
        return result;
    }
}
