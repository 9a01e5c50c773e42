// The trip tracking, the gather and return order timing and the mining they give, played by the
// whole module on a host game.
#include "EconomyGame.h"
#include "ShellTestSupport.h"

#include "economy/GatherTiming.h"
#include "economy/ObservationCoding.h"
#include "economy/WorkerMiningInstrumentation.h"
#include "economy/Workers.h"
#include "map/Base.h"
#include "map/Map.h"
#include "map/PlayerBases.h"
#include "shell/FrameCounter.h"
#include "shell/Geo.h"
#include "units/MyWorkerImpl.h"
#include "units/ResourceImpl.h"
#include "units/Units.h"

#include <BWAPI/Game.h>
#include <BWAPI/Player.h>
#include <BWAPI/Unit.h>

#include <gtest/gtest.h>

#include <zstd.h>

using namespace BWAPI;
using namespace WorkerMiningOptimization;

namespace
{
    // Reads the module's own map data, not the host game's, so the callers here run three frames
    // before they ask for it.
    Base *ourMain() { return Map::getPlayerBases(BroodwarPtr->self()).main; }

    // Makes the Probe in the host game, then plays one frame so that the module registers it and
    // its id can be looked up. Each call therefore moves the game on by a frame, which callers
    // that count frames must allow for. The lookup throws if the module has not seen the unit.
    std::shared_ptr<MyWorkerImpl> addProbe(EconomyGame &g, Position at)
    {
        host::HostUnit &probe = g.game.createUnit(0, UnitTypes::Protoss_Probe, at);
        g.run(1);
        return std::static_pointer_cast<MyWorkerImpl>(Units::unitIdToMyUnit.at(probe.id));
    }

    // Gives null when the base has no depot or when the depot is not one of our own units, because
    // the cast is checked at run time.
    std::shared_ptr<MyUnitImpl> depotOf(const Base &base) { return std::dynamic_pointer_cast<MyUnitImpl>(base.depot); }

    // States walking straight at the field from the right, one pixel a frame, ending touching it.
    std::vector<PositionAndVelocity> approach(const ResourceImpl &field, int statesBeforeArrival, int after = 0)
    {
        // The search starts clear of the field and steps left until the edge distance is no longer
        // positive, so touchX is the rightmost position where the Probe touches the field.
        int touchX = field.position.x + 60;
        while (Geo::edgeToEdgeDistance(UnitTypes::Protoss_Probe, touchX, field.position.y, UnitTypes::Resource_Mineral_Field,
                                       field.position.x, field.position.y) > 0)
            --touchX;
        std::vector<PositionAndVelocity> states;
        // Here i is the number of pixels still to go. With 40 states before arrival, indices 0 to
        // 39 hold touchX + 40 down to touchX + 1, and index 40 is the arrival.
        for (int i = statesBeforeArrival; i >= 1; --i) states.emplace_back(std::int16_t(touchX + i), std::int16_t(field.position.y), -25, 0, 128);
        // The bound is inclusive, so there is one arrival state even when after is 0. The path has
        // statesBeforeArrival + 1 + after states in all.
        for (int i = 0; i <= after; ++i) states.emplace_back(std::int16_t(touchX), std::int16_t(field.position.y), 0, 0, 128);
        return states;
    }

    // A record on the given path, the worker standing at its last state.
    WorkerGatherTracking &tracked(const std::shared_ptr<MyWorkerImpl> &worker, Base &base, const std::shared_ptr<ResourceImpl> &patch,
                                  const std::vector<PositionAndVelocity> &states)
    {
        // The reference points at the shared record for this worker, so a later call for the same
        // worker overwrites the path that an earlier call set up.
        WorkerGatherTracking &record = getGatherTracking(worker, depotOf(base), patch);
        record.reset();
        for (const auto &s : states) record.path.push_back(std::make_shared<PositionAndVelocity>(s));
        record.hasMoved = true;
        // Only the module's copy of the position is changed; the host unit stays where it is.
        worker->position = Position(states.back().x, states.back().y);
        return record;
    }

    // Minerals gathered in `frames` frames with the order timing on or off; `extraPerPatch` more
    // Probes are made beside the base first, so fields are shared.
    // Minerals our Probes gather, with no engine training more of them.
    int gathered(bool timing, int frames, int extraProbes)
    {
        // The switch is global. It is set before the first frame of the game and turned on again
        // at the end, so that a run without timing does not leak into later tests.
        timingEnabled = timing;
        // Declared before the game, so it is in force when the game starts and is destroyed after
        // it.
        NoStrategyEngine noEngine;
        EconomyGame g(economyMap());
        g.run(3);
        Base *main = ourMain();
        for (int i = 0; i < extraProbes; ++i) addProbe(g, Position(main->centre.x + 80, main->centre.y + 40 + (i % 4) * 12));
        // The setup frames count towards the total. With 12 extra Probes, the three opening frames
        // and the 12 from addProbe come off, so runs with the same arguments end on the same
        // frame.
        g.run(frames - g.game.frame());
        timingEnabled = true;
        return g.game.player(0).gatheredMinerals;
    }
}

// The value 3 in timingState serves as a marker: reading it back shows the old record was kept,
// and reading 0 shows that it was started again.
TEST(TripTracking, ARecordNotUpdatedInThePreviousFrameStartsAfresh)
{
    EconomyGame g(economyMap());
    g.run(3);
    const auto worker = g.workers().front();
    const auto patch = Workers::patchOf(worker);
    const auto depot = depotOf(*ourMain());
    WorkerGatherTracking &record = getGatherTracking(worker, depot, patch);
    record.lastUpdateFrame = currentFrame - 1;
    record.timingState = 3;
    EXPECT_EQ(getGatherTracking(worker, depot, patch).timingState, 3) << "updated last frame: kept";
    record.lastUpdateFrame = currentFrame - 2;
    EXPECT_EQ(getGatherTracking(worker, depot, patch).timingState, 0) << "a frame skipped: fresh";
    // The stamp and the marker are put back to the state that was kept above, so only the change
    // of field can explain a fresh record.
    record.lastUpdateFrame = currentFrame - 1;
    record.timingState = 3;
    // Takes the last field of the base, or the first if the last is the worker's own, so the field
    // asked for differs from the tracked one.
    EXPECT_EQ(getGatherTracking(worker, depot, ourMain()->minerals.back() == patch ? ourMain()->minerals.front() : ourMain()->minerals.back())
                  .timingState,
              0)
        << "another field: fresh";
}

// The limit depends on the latency: with a latency of 2, 13 states before arrival are enough and
// 12 are not.
TEST(TripTracking, ApproachAnalysisNeedsEnoughStatesAndMatchedResends)
{
    EconomyGame g(economyMap());
    g.run(3);
    const int l = BroodwarPtr->getLatencyFrames();
    const auto worker = g.workers().front();
    const auto patch = Workers::patchOf(worker);
    Base &main = *ourMain();

    struct Case
    {
        int before;
        bool analysed;
    };
    for (const Case &c : {Case{l + 11, true}, Case{l + 10, false}, Case{1, false}})
    {
        WorkerGatherTracking &record = tracked(worker, main, patch, approach(*patch, c.before));
        const auto analysis = record.analyseApproach();
        EXPECT_EQ(analysis.has_value(), c.analysed) << c.before << " states before arrival";
        // The arrival is an index into the path, so it equals the number of states that come
        // before the first touching one.
        if (analysis) { EXPECT_EQ(analysis->arrival, std::size_t(c.before)); }
    }

    // A long approach keeps only the last 100 states before arrival, and those after it.
    WorkerGatherTracking &longOne = tracked(worker, main, patch, approach(*patch, 140, 3));
    // The path starts with 140 + 1 + 3 = 144 states. The analysis itself shortens it by the oldest
    // 40, which leaves 104 and moves the arrival from index 140 to 100.
    const auto trimmed = longOne.analyseApproach();
    ASSERT_TRUE(trimmed);
    EXPECT_EQ(trimmed->arrival, 100u);
    EXPECT_EQ(longOne.path.size(), 104u);

    // A re-send recorded in a state the path does not hold fails the analysis.
    WorkerGatherTracking &resent = tracked(worker, main, patch, approach(*patch, 30));
    // The state (1, 1) lies nowhere on the approach, so the re-send cannot be matched to a path
    // index.
    resent.resendPositions.push_back(std::make_shared<PositionAndVelocity>(1, 1, 0, 0, 0));
    EXPECT_FALSE(resent.analyseApproach());

    // An unmoved worker that starts at the depot has no approach to analyse.
    WorkerGatherTracking &still = tracked(worker, main, patch, approach(*patch, 30));
    // Both flags are needed for this case: the path is the same 30-state approach that is
    // otherwise long enough, so the refusal comes from the flags and not from the length.
    still.hasMoved = false;
    still.startsAtDepot = true;
    EXPECT_FALSE(still.analyseApproach());
}

TEST(TripTracking, TheTenDistanceStateIsLearnedLatencyPlusOneStatesBeforeComingClose)
{
    EconomyGame g(economyMap());
    g.run(3);
    const int l = BroodwarPtr->getLatencyFrames();
    const auto worker = g.workers().front();
    const auto patch = Workers::patchOf(worker);
    // A reference to the set kept for this field, so clearing it here empties what
    // learnFromApproach adds to.
    auto &learned = getTenDistancePositions(*patch);
    learned.clear();

    // Straight at the field one pixel a frame: within 10 px 10 states before arrival.
    const auto states = approach(*patch, 40);
    WorkerGatherTracking &record = tracked(worker, *ourMain(), patch, states);
    record.learnFromApproach();
    ASSERT_EQ(learned.size(), 1u);
    // Arrival is at index 40 and the worker is 10 px away at index 30. Going back latency + 1
    // states more gives, with a latency of 2, index 27, which is 13 px short of the field.
    EXPECT_EQ(*learned.begin(), states[std::size_t(40 - 10 - l - 1)]);

    // Close from the start: the state would lie before the path, so nothing is learned.
    learned.clear();
    // With 8 states before arrival the worker is already within 10 px at index 0, so latency + 1
    // states earlier would be a negative index.
    auto close = approach(*patch, 8);
    // Standing states are added at the end, so the path is long as a whole while its approach
    // stays short.
    for (int i = 0; i < l + 11; ++i) close.push_back(close.back());
    tracked(worker, *ourMain(), patch, close).learnFromApproach();
    EXPECT_TRUE(learned.empty());
}

TEST(TripTracking, TheFlushDropsTheRecordsOfDeadAndMiningWorkers)
{
    EconomyGame g(economyMap());
    g.run(3);
    const auto workers = g.workers();
    const auto depot = depotOf(*ourMain());
    // Each worker gets a record stamped with the present frame, so the flush has something to drop
    // for the dead worker and for any that is mining.
    for (const auto &w : workers) getGatherTracking(w, depot, Workers::patchOf(w)).lastUpdateFrame = currentFrame;
    g.game.killUnit(g.hostOf(workers.front()));
    // The module learns of the death in this frame. The local list still holds the worker object,
    // so it can be used as a key afterwards.
    g.run(1);
    flushObservations();
    EXPECT_FALSE(gatherTracking.contains(workers.front())) << "dead";
    // The dead worker is in this list too, and its game unit may be gone, so the pointer is tested
    // before the order is read.
    for (const auto &w : workers)
        if (w->gameUnit && w->gameUnit->getOrder() == Orders::MiningMinerals) { EXPECT_FALSE(gatherTracking.contains(w)) << "mining"; }
}

// A worker mines for about 81 frames, but when the field becomes free also depends on where the
// game's 150-frame order cycle falls, so the cases place the cycle start at chosen distances
// before s + 81.
TEST(GatherTiming, TheFreeFrameFollowsTheOtherWorkersMiningStartAndTheOrderCycle)
{
    EconomyGame g(economyMap());
    g.run(3);
    // The cycle follows the game's frame count while predictions use currentFrame, so startFor
    // removes the difference between the two. With an offset of 0 and rem 100 it gives s = 327: s
    // + 81 is 408, and 100 frames earlier is 308, a cycle start. Adding 300 before the second
    // remainder keeps a negative value from going through.
    const int offset = BroodwarPtr->getFrameCount() - currentFrame;
    // A mining start s for which the last cycle start before s + 81 lies at s + 81 - rem.
    const auto startFor = [&](int rem) { return ((rem - 73 - offset) % 150 + 300) % 150 + 300; };
    struct Case
    {
        int rem;
        bool late;
        int free; // after s
    };
    // With the cycle start 100 frames back the field is free after 81 frames, and late access adds
    // one. The closer the cycle start, the longer the wait: 82 at 15 frames, 83 at 11 and 86 at 6,
    // where late access makes no further difference.
    for (const Case &c : {Case{100, false, 81}, Case{100, true, 82}, Case{15, false, 82}, Case{15, true, 83}, Case{11, false, 83},
                          Case{6, false, 86}, Case{6, true, 86}})
    {
        const int s = startFor(c.rem);
        EXPECT_EQ(predictedFreeFrame(s, c.late) - s, c.free) << "cycle start at s + " << 81 - c.rem << (c.late ? ", late access" : "");
    }
}

TEST(GatherTiming, AFreshWorkerWaitsAndAWorkerAloneOnItsFieldIsLeftToTheGame)
{
    EconomyGame g(economyMap());
    g.run(30);
    const auto worker = g.workers().front();
    const auto patch = Workers::patchOf(worker);
    const auto depot = depotOf(*ourMain());
    // The last part of the test relies on this: with a second worker on the field, a re-send could
    // be right.
    ASSERT_EQ(Workers::otherWorkerOnPatch(patch, worker), nullptr);

    // Standing where it was made, never having carried: left alone for 12 frames.
    worker->completedPosition = worker->position;
    // The value -1 stands for never having carried, which together with the unchanged position
    // makes the worker count as fresh.
    worker->carryChangeFrame = -1;
    gatherTracking.erase(worker);
    const int start = currentFrame;
    for (int i = 0; i < 12; ++i)
    {
        // Only the module's clock is moved. The game is not run, so the worker stays exactly where
        // it was made.
        currentFrame = start + i;
        gatherTiming(worker, depot, patch);
        // Looking the record up with at() also shows that it exists during the wait, although no
        // state is added to it.
        ASSERT_TRUE(gatherTracking.at(worker).path.empty()) << "frame " << i;
    }
    currentFrame = start + 12;
    const int lastCommand = worker->lastCommandFrame;
    gatherTiming(worker, depot, patch);
    // Frame 12 is the first one past the wait, so the path gets its first state here.
    EXPECT_EQ(gatherTracking.at(worker).path.size(), 1u);
    EXPECT_EQ(gatherTracking.at(worker).timingState, 0);
    EXPECT_EQ(worker->lastCommandFrame, lastCommand) << "alone on its field: no re-send";
    // The clock was moved by hand, so it is put back in step with the game.
    currentFrame = start;
}

// Twelve more Probes bring the base to 16, more than it has fields, so workers have to wait for
// one another.
TEST(GatherTiming, WorkersSharingAFieldPredictItsFreeFrameAndReSentTheirGather)
{
    EconomyGame g(economyMap());
    g.run(3);
    Base *main = ourMain();
    for (int i = 0; i < 12; ++i) addProbe(g, Position(main->centre.x + 80, main->centre.y + 40 + (i % 4) * 12));
    int predicted = 0, resent = 0, tracked = 0;
    for (int frame = 0; frame < 600; ++frame)
    {
        g.run(1);
        for (const auto &[worker, record] : gatherTracking)
        {
            // After run(1) the counter has moved on, so records stamped currentFrame - 1 belong to
            // the frame just played. Older ones are left from trips that ended and would be
            // counted again each frame.
            if (record.lastUpdateFrame != currentFrame - 1) continue;
            ++tracked;
            if (record.predictedFreeFrame != -1) ++predicted;
            if (record.resendFrames.count(currentFrame - 1)) ++resent;
        }
    }
    // Checked first, so that a failure of the two counts below can be told from a game in which
    // nothing was tracked.
    EXPECT_GT(tracked, 0);
    EXPECT_GT(predicted, 0) << "no worker ever waited for a shared field";
    EXPECT_GT(resent, 0);
}

TEST(MiningComparison, TheFourStartingProbesMineAtLeastAsMuchWithTheTiming)
{
    // Two separate games of equal length, which differ only in the switch.
    const int with = gathered(true, 6000, 0);
    const int without = gathered(false, 6000, 0);
    RecordProperty("with", with);
    RecordProperty("without", without);
    std::printf("four starting Probes, 6000 frames: %d minerals with the timing, %d without\n", with, without);
    // Equal totals pass. The timing must not cost minerals, but it need not gain any with so few
    // workers.
    EXPECT_GE(with, without);

    // The shared-field totals are printed and recorded for comparison only; no expectation is set
    // on them.
    const int sharedWith = gathered(true, 6000, 12);
    const int sharedWithout = gathered(false, 6000, 12);
    std::printf("sixteen Probes, 6000 frames: %d minerals with the timing, %d without\n", sharedWith, sharedWithout);
    RecordProperty("sharedWith", sharedWith);
    RecordProperty("sharedWithout", sharedWithout);
}

TEST(ReturnTiming, APlannedReturnIsReSentOnlyWhereItBeatsLeavingTheWorkerAlone)
{
    EconomyGame g(economyMap());
    g.run(3);
    const int l = BroodwarPtr->getLatencyFrames();
    const auto worker = g.workers().front();
    // The return timing needs a worker with cargo, so the game runs until the first worker has
    // picked some up, for at most 400 frames.
    ASSERT_GT(g.runUntil([&] { return worker->carrying; }, 400), 0);
    const auto patch = Workers::patchOf(worker);
    const auto depot = depotOf(*ourMain());

    // The worker's present state is a root whose outcomes say a re-send arrives sooner.
    const PositionAndVelocity here(std::int16_t(worker->position.x), std::int16_t(worker->position.y), worker->velocityXByte,
                                   worker->velocityYByte, worker->angleByte);
    // Fills the table with a single root in which each outcome has one arrival key at full weight.
    // The comparison is then simply unsentKey against resentKey, without any averaging.
    const auto table = [&](int unsentKey, int resentKey) {
        ReturnPositionObservations root;
        root.position = here;
        root.probability = 255;
        root.arrival.arrivalWeights.insert(std::uint8_t(unsentKey), 255);
        root.arrival.departureSpeeds.extraFramesCode = 78;
        root.arrival.directDepartureSpeeds.extraFramesCode = 78;
        root.resendArrival.arrivalWeights.insert(std::uint8_t(resentKey), 255);
        root.resendArrival.departureSpeeds.extraFramesCode = 78;
        root.resendArrival.directDepartureSpeeds.extraFramesCode = 78;
        // Cleared first, so the root for the present state is the only one that can be found.
        returnObservations.clear();
        returnObservations[tileOf(*patch)][here] = root;
    };

    // Move the worker off its first spot so the record has moved, then follow the return.
    const auto step = [&] {
        WorkerReturnTracking &record = getReturnTracking(worker, depot, patch);
        // An earlier state 5 px to the left gives the path a beginning, so the present state is
        // not the first of the trip.
        if (record.path.empty()) record.path.push_back(std::make_shared<PositionAndVelocity>(here.x - 5, here.y, 0, 0, 0));
        record.hasMoved = true;
        // Stamped with the previous frame, so the record looks as if it had been followed without
        // a gap.
        record.lastUpdateFrame = currentFrame - 1;
        returnTiming(worker, depot, patch);
        // The pointer leads into returnTracking and dies when that map is cleared, so the test
        // takes a new one from step() after each clear.
        return &returnTracking.at(worker);
    };

    // Left alone the worker arrives at latency + 20, after a re-send at latency + 3. The re-send
    // wins by 17 frames and goes out in the present state.
    table(l + 20, l + 3);
    returnTracking.clear();
    const WorkerReturnTracking *record = step();
    EXPECT_TRUE(record->planActive);
    EXPECT_TRUE(record->lastSentKey) << "re-sent: the re-send is expected " << record->planCost << " frames";
    if (record->lastSentKey) { EXPECT_EQ(*record->lastSentKey, here); }

    // Far from arrival (every key beyond L + 23): no plan yet.
    table(l + 40, l + 3);
    returnTracking.clear();
    record = step();
    EXPECT_FALSE(record->planActive);

    // A re-send slower than leaving it alone: planned, but not sent.
    table(l + 5, l + 20);
    // The re-send would now arrive 15 frames later than leaving the worker alone. The plan stays
    // active but has no node, so nothing is sent.
    returnTracking.clear();
    record = step();
    EXPECT_TRUE(record->planActive);
    EXPECT_FALSE(record->lastSentKey);
    EXPECT_EQ(record->plannedNode, nullptr) << "the plan is given up for this trip";
    // Both tables are global, so the made-up root must not reach the next test.
    returnObservations.clear();
    returnTracking.clear();
}

TEST(MiningInstrumentation, NamesTheWorkersMiningEventsAndTheFirstHundredMinerals)
{
    EconomyGame g(economyMap());
    g.run(3);
    // The value -1 means that the first hundred has not been reached.
    EXPECT_EQ(WorkerMiningInstrumentation::minerals100Frame, -1);
    EXPECT_EQ(WorkerMiningInstrumentation::currentStates.size(), 4u);
    g.runUntil([&] { return BroodwarPtr->self()->gatheredMinerals() >= 100; }, 3000);
    // The condition is tested between frames, so one more frame gives the module a turn after the
    // total has passed 100.
    g.run(1);
    const int reached = WorkerMiningInstrumentation::minerals100Frame;
    EXPECT_GT(reached, 0);
    std::map<WorkerMiningInstrumentation::MiningEventType, int> counts;
    for (const auto &event : WorkerMiningInstrumentation::recentEvents) ++counts[event.type];
    // Each of the four starting Probes should have begun mining at least once by now.
    EXPECT_GE(counts[WorkerMiningInstrumentation::MiningEventType::BeganMining], 4);
    // A full load is 8 minerals. The integer division gives 12, slightly below the 13 loads that
    // 100 minerals take.
    EXPECT_GE(counts[WorkerMiningInstrumentation::MiningEventType::Delivered], 100 / 8);
    g.run(10);
    EXPECT_EQ(WorkerMiningInstrumentation::minerals100Frame, reached) << "the first time only";

    WorkerMiningInstrumentation::initialize();
    EXPECT_TRUE(WorkerMiningInstrumentation::recentEvents.empty());
    EXPECT_TRUE(WorkerMiningInstrumentation::currentStates.empty());
    EXPECT_EQ(WorkerMiningInstrumentation::minerals100Frame, -1);
}

TEST(ObservationLookups, CompactRootsAreDecodedIntoTheHolderAndCursorsOutliveThem)
{
    EconomyGame g(economyMap());
    g.run(3);
    const auto field = ourMain()->minerals.front();
    // The name is qualified because both namespaces in use here have a TilePosition.
    const WorkerMiningOptimization::TilePosition tile = tileOf(*field);
    // Encodes a root with one child, whose x coordinate carries the child number. That number
    // later tells which root a cursor is reading.
    const auto encoded = [](const PositionAndVelocity &key, int child) {
        GatherPositionObservations node;
        node.position = key;
        node.children.emplace_back().position = PositionAndVelocity(std::int16_t(child), 0, 0, 0, 0);
        ObservationWriter w;
        writeGatherNode(w, RecordForm::Compact, node);
        return w.out;
    };
    const PositionAndVelocity a(1, 1, 0, 0, 0), b(2, 2, 0, 0, 0), missing(3, 3, 0, 0, 0);
    // Both tables are emptied, so a lookup can only be answered from the compact records added
    // here.
    gatherObservations.clear();
    compactGatherObservations.clear();
    compactGatherObservations[tile][a] = encoded(a, 10);
    compactGatherObservations[tile][b] = encoded(b, 20);

    std::shared_ptr<GatherPositionObservations> holder;
    const GatherPositionObservations *first = getGatherPositionObservations(*field, a, holder);
    ASSERT_NE(first, nullptr);
    // The result is not a separate copy: it points at the object the holder owns and lives only as
    // long as some owner remains.
    EXPECT_EQ(first, holder.get());
    // The cursor takes its own share of the holder's object. Without it, the next lookup would
    // free the root that the cursor still points into.
    const GatherObservationCursor cursor{holder, first, nullptr};
    // The child of root a was given x = 10, so this state matches it and the cursor moves one
    // level down.
    const auto child = cursor.advance(PositionAndVelocity(10, 0, 0, 0, 0), nullptr);
    ASSERT_TRUE(child);

    // Reusing the holder replaces root a with root b, which is the moment when a cursor without
    // ownership would dangle.
    const GatherPositionObservations *second = getGatherPositionObservations(*field, b, holder);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->position, b);
    EXPECT_EQ(child->position(), PositionAndVelocity(10, 0, 0, 0, 0)) << "the cursor still reads the replaced root";

    EXPECT_EQ(getGatherPositionObservations(*field, missing, holder), nullptr);
    EXPECT_EQ(holder.get(), second) << "a miss leaves the holder alone";

    // An unknown field gets an empty entry and stays unknown.
    const auto other = ourMain()->minerals.back();
    // The entry is removed first, so the first lookup has to create it and the second one meets
    // the empty entry.
    compactGatherObservations.erase(tileOf(*other));
    EXPECT_EQ(getGatherPositionObservations(*other, a, holder), nullptr);
    EXPECT_TRUE(compactGatherObservations.contains(tileOf(*other)));
    EXPECT_EQ(getGatherPositionObservations(*other, a, holder), nullptr);
    compactGatherObservations.clear();
}

TEST(GatherTiming, AStateWhoseWorkersCameEarlyKeepsTheWorkerFromReSendingWhileTheOtherMines)
{
    EconomyGame g(economyMap());
    g.run(3);
    Base *main = ourMain();
    for (int i = 0; i < 12; ++i) addProbe(g, Position(main->centre.x + 80, main->centre.y + 40 + (i % 4) * 12));
    const auto depot = depotOf(*main);

    // A worker on its way to a field that another began mining moments ago.
    std::shared_ptr<MyWorkerImpl> approaching;
    g.runUntil(
        [&] {
            for (const auto &w : g.workers())
            {
                const auto patch = Workers::patchOf(w);
                const auto other = patch ? Workers::otherWorkerOnPatch(patch, w) : nullptr;
                // The worker must have carried before, or the wait for fresh workers would hide
                // the result. The other worker must be mining and have begun less than 90 frames
                // ago, and the distance above 12 leaves some of the approach to go.
                if (w->carryChangeFrame != -1 && !w->carrying && w->gameUnit->getOrder() == Orders::MoveToMinerals && other &&
                    other->gameUnit->getOrder() == Orders::MiningMinerals && currentFrame - other->miningStartFrame < 90 &&
                    patch->getDistance(w) > 12)
                {
                    approaching = w;
                    return true;
                }
            }
            return false;
        },
        3000);
    // The search may run out after 3000 frames, so the result is checked before it is used.
    ASSERT_TRUE(approaching);
    const auto patch = Workers::patchOf(approaching);

    GatherPositionObservations early;
    // The root must match the worker's state in position, velocity and angle, because it is found
    // by the whole state.
    early.position = PositionAndVelocity(std::int16_t(approaching->position.x), std::int16_t(approaching->position.y),
                                         approaching->velocityXByte, approaching->velocityYByte, approaching->angleByte);
    early.probability = 255;
    // One outcome at full weight with a negative arrival, so every worker recorded from this state
    // came early.
    early.arrivalWeights.insert(-13, 255);
    gatherObservations.clear();
    gatherObservations[tileOf(*patch)][early.position] = early;

    // Without the old record the trip starts at this very state, which lets the cursor start on
    // the root placed above.
    gatherTracking.erase(approaching);
    gatherTiming(approaching, depot, patch);
    const WorkerGatherTracking &record = gatherTracking.at(approaching);
    ASSERT_TRUE(record.cursor);
    EXPECT_EQ(record.cursor->gather->position, early.position);
    EXPECT_EQ(record.timingState, 1);
    EXPECT_NE(record.predictedFreeFrame, -1);
    EXPECT_TRUE(record.resendFrames.empty()) << "no re-send while the other mines";
    EXPECT_FALSE(record.plannedFromObservations);
    gatherObservations.clear();
}
