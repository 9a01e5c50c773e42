// The gather plan evaluations over hand-built tries, on a host game's mineral field.
#include "EconomyGame.h"

#include "economy/GatherPlanEvaluation.h"
#include "economy/GatherTiming.h"
#include "economy/Workers.h"
#include "shell/FrameCounter.h"

#include <BWAPI/Game.h>

#include <gtest/gtest.h>

using namespace WorkerMiningOptimization;

namespace
{
    // Gives the evaluations a real worker, its patch and the game's latency, while each test fills
    // in the observations by hand.
    struct EvaluationGame : testing::Test
    {
        EconomyGame g{economyMap()};
        WorkerGatherTracking record;
        ResourceImpl::Table occupancy{};
        int l = 0;

        void SetUp() override
        {
            // The workers need a few frames to be given a patch, which the record takes from the
            // first of them.
            g.run(3);
            const auto worker = g.workers().front();
            record.worker = worker;
            record.patch = Workers::patchOf(worker);
            l = BWAPI::BroodwarPtr->getLatencyFrames();
        }
        // Built anew on each call, so a test can change `record` and ask again.
        GatherEvaluation evaluation() const { return GatherEvaluation{record, occupancy, nullptr}; }

        // A frame f > now at which q(f) is not L + 1, so re-sends may be weighed there.
        int weighableFrame() const
        {
            // Starts well ahead of the current frame and steps past any frame that lies exactly
            // latency + 1 before an order cycle start.
            int f = currentFrame + 100;
            while (framesToOrderCycleStart(f) == l + 1) ++f;
            return f;
        }
    };

    // Each pair is an arrival key and its weight out of 255, so {0, 255} means certain. The casts
    // limit keys to -128 to 127 and weights to 255.
    GatherResendArrivalObservations outcomes(std::vector<std::pair<int, int>> weights)
    {
        GatherResendArrivalObservations r;
        for (auto [k, w] : weights) r.arrivalWeights.insert(std::int8_t(k), std::uint8_t(w));
        return r;
    }

    // `x` is also the index into the ten nodes, so it must be 0 to 9, and plans with the same `x`
    // share a node. An offset of -1 means no timed re-send. The path keeps pointers, which is why
    // the nodes outlive the call.
    GatherResendPlan evaluated(double delay, int offset, std::int16_t x)
    {
        GatherResendPlan plan;
        plan.evaluated = true;
        plan.expectedDelay = delay;
        plan.resendOffset = offset;
        // Path states whose first position is (x, 0); they live for the whole test run.
        static std::vector<GatherPositionObservations> nodes(10);
        nodes[std::size_t(x)].position = PositionAndVelocity(x, 0, 0, 0, 0);
        plan.path.push_back({nullptr, &nodes[std::size_t(x)], nullptr});
        return plan;
    }
}

// An empty result means that the re-send cannot be used, which is different from 0.0, a re-send
// that loses nothing.
TEST_F(EvaluationGame, ResendDelayByWhereTheReSentWorkerArrives)
{
    const int f = currentFrame + 10;
    record.predictedFreeFrame = f + l + 24;
    const GatherEvaluation e = evaluation();
    EXPECT_EQ(e.resendDelay(f, outcomes({{0, 255}})), 0.0);
    EXPECT_EQ(e.resendDelay(f, outcomes({{1, 255}})), 9.0) << "turned away: 9 frames more";
    EXPECT_FALSE(e.resendDelay(f, outcomes({{4, 255}}))) << "late without reaching the free frame";
    // Nine frames earlier than before, and the arrival that cost nothing at + 24 now has no usable
    // delay.
    record.predictedFreeFrame = f + l + 15;
    EXPECT_FALSE(evaluation().resendDelay(f, outcomes({{0, 255}})));
}

TEST_F(EvaluationGame, ResendCostNeedsOutcomesAndNoEarlyArrivalAmongSeveralNextStates)
{
    GatherPositionObservations p;
    p.arrivalWeights.insert(-3, 255);
    const auto r = outcomes({{0, 255}});
    EXPECT_TRUE(resendCost(currentFrame, p, 0, r));
    // An early arrival is harmless while there is no branching; with two next states the same key
    // of -3 rules the re-send out.
    p.children.resize(2);
    EXPECT_FALSE(resendCost(currentFrame, p, 0, r)) << "two children and the largest key -3";
    // Fresh observations hold no arrival weights, so there is nothing to work out a cost from.
    EXPECT_FALSE(resendCost(currentFrame, GatherPositionObservations{}, 0, r));
    p.children.clear();
    const auto cost = resendCost(currentFrame, p, 2, r);
    ASSERT_TRUE(cost);
    // The 2 passed in plus the largest key, -3, gives -1, to which the frames of the re-sent
    // arrival are added.
    EXPECT_DOUBLE_EQ(cost->cost, 2 - 3 + resendArrivalFrames(0, currentFrame));
    ASSERT_EQ(cost->arrivals.size(), 1u);
    EXPECT_EQ(cost->arrivals.front(), std::make_pair(currentFrame + l + 11, 255));
}

// Each delay counts by its weight out of 255, while the path and the wait frame come from one
// leading state.
TEST_F(EvaluationGame, NextStatesCombineUnderTheMostProbable)
{
    // 200 with an offset and 55 without: 200/255 is below 0.8, so no offset survives.
    const auto combined = combineNextStates(std::vector<std::pair<int, GatherResendPlan>>{{200, evaluated(2, 5, 1)}, {55, evaluated(4, -1, 2)}});
    EXPECT_EQ(combined.resendOffset, -1);
    // (200 * 2 + 55 * 4) / 255 is about 2.43.
    EXPECT_NEAR(combined.expectedDelay, 200 / 255.0 * 2 + 55 / 255.0 * 4, 1e-12);
    EXPECT_EQ(combined.path.front().position().x, 1);

    // Equal probabilities: a wait plan (empty path) leads over a state evaluated further.
    const auto waiting = combineNextStates(std::vector<std::pair<int, GatherResendPlan>>{{128, evaluated(2, -1, 1)}, {128, GatherResendPlan::waitAt(7)}});
    EXPECT_EQ(waiting.waitFrame, 7);
    EXPECT_TRUE(waiting.path.empty());
    EXPECT_NEAR(waiting.expectedDelay, 128 / 255.0 * 2, 1e-12) << "only evaluated results count";

    // Equal probabilities, both evaluated: the smaller first state leads.
    const auto smaller = combineNextStates(std::vector<std::pair<int, GatherResendPlan>>{{128, evaluated(2, -1, 3)}, {128, evaluated(2, -1, 2)}});
    EXPECT_EQ(smaller.path.front().position().x, 2);
}

// The tolerance lies between the two gains tried: 0.0000005 is too little and 0.00001 is enough.
// It keeps rounding noise from replacing a plan.
TEST_F(EvaluationGame, ABetterPlanMustGainMoreThanTheTolerance)
{
    GatherResendPlan incumbent = evaluated(5.0, -1, 1), challenger = evaluated(5.0 - 0.0000005, -1, 2);
    EXPECT_FALSE(GatherEvaluation::better(challenger, incumbent));
    challenger.expectedDelay = 5.0 - 0.00001;
    EXPECT_TRUE(GatherEvaluation::better(challenger, incumbent));
    // The kind of plan is compared before the delay: a timed re-send with delay 9 wins over a plan
    // without one at 5.
    EXPECT_TRUE(GatherEvaluation::better(evaluated(9, 3, 1), incumbent)) << "a timed re-send beats none";
    EXPECT_FALSE(GatherEvaluation::better(incumbent, evaluated(9, 3, 1)));
    EXPECT_TRUE(GatherEvaluation::better(incumbent, GatherResendPlan::waitAt(4))) << "anything beats a wait";
}

TEST_F(EvaluationGame, AReSendStateWithoutNextStatesWaitsInDetailButIsWeighedInSummary)
{
    GatherPositionObservations p;
    // 200 pixels to the right of the patch, level with it.
    p.position = PositionAndVelocity(std::int16_t(record.patch->position.x + 200), std::int16_t(record.patch->position.y), 0, 0, 0);
    p.arrivalWeights.insert(0, 255);
    p.resendArrival = outcomes({{0, 255}});
    const GatherObservationCursor s{nullptr, &p, nullptr};
    const int f = weighableFrame();
    record.predictedFreeFrame = f + 60;

    const GatherResendPlan detailed = evaluation().evaluateResendState(f, f, 5, p, s, 0);
    // With no next state to follow, the detailed evaluation puts the decision off to the next
    // frame.
    EXPECT_EQ(detailed.waitFrame, f + 1);

    const GatherResendSummary summary = evaluation().summarizeResendState(f, p, s, 0);
    EXPECT_TRUE(summary.resends);
    ASSERT_TRUE(summary.firstResendPoint);
    // Compared by address: the summary points at the very observations passed in, so these have to
    // outlive it.
    EXPECT_EQ(summary.firstResendPoint->gather, &p);

    // Never weighed latency frames after the first re-send.
    EXPECT_FALSE(evaluation().summarizeResendState(f, p, s, std::uint8_t(l)).resends);
}

TEST_F(EvaluationGame, TheOrderCountdownRestartsAfterAReSendAndAtACycleStart)
{
    // Picks a frame whose successor is no cycle start, as that would override the plain countdown
    // checked next.
    int f = currentFrame + 10;
    while (isOrderCycleStart(f + 1)) ++f;
    EXPECT_EQ(nextCountdown(5, f, -1), 4);
    // After 0 comes 8, so an undisturbed countdown repeats every nine frames; an unknown one, -1,
    // stays unknown.
    EXPECT_EQ(nextCountdown(0, f, -1), 8);
    EXPECT_EQ(nextCountdown(-1, f, -1), -1);
    // Sent at f + 1 - latency, the command takes effect at f + 1, the very frame asked about, and
    // the old 5 no longer matters.
    EXPECT_EQ(nextCountdown(5, f, f + 1 - l), 10) << "the re-send lands";
    int start = currentFrame + 1;
    while (!isOrderCycleStart(start)) ++start;
    // The frame after start - 1 is the cycle start, where even a known countdown becomes unknown.
    EXPECT_EQ(nextCountdown(5, start - 1, -1), -1);
}
