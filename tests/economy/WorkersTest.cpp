// Worker jobs, assignment and orders, played by the whole module on a host game.
#include "EconomyGame.h"

#include "economy/Workers.h"
#include "map/Base.h"
#include "map/Map.h"
#include "map/PlayerBases.h"
#include "map/TileZones.h"
#include "shell/FrameCounter.h"
#include "shell/Geo.h"
#include "units/MyWorkerImpl.h"
#include "units/ResourceImpl.h"
#include "units/Units.h"

#include <BWAPI/Game.h>
#include <BWAPI/Unit.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>

using namespace BWAPI;

namespace
{
    // Looked up anew on each call and possibly null, which is why tests that depend on it assert
    // it first.
    Base *ourMain() { return Map::getPlayerBases(BroodwarPtr->self()).main; }

    // Orders a copy of the base's minerals by their edge distance to a Nexus standing on the
    // base's centre, leaving the base's own list as it was. Fewer than count patches come back
    // when the base has fewer.
    std::vector<std::shared_ptr<ResourceImpl>> nearestPatches(const Base &base, std::size_t count)
    {
        auto patches = base.minerals;
        auto gap = [&](const std::shared_ptr<ResourceImpl> &p) {
            return Geo::edgeToEdgeDistance(UnitTypes::Resource_Mineral_Field, p->position.x, p->position.y, UnitTypes::Protoss_Nexus,
                                           base.centre.x, base.centre.y);
        };
        std::stable_sort(patches.begin(), patches.end(), [&](const auto &a, const auto &b) { return gap(a) < gap(b); });
        patches.resize(std::min(count, patches.size()));
        return patches;
    }

    // Counts entries over all patches, so a worker left behind in an old patch's set is counted
    // twice. Together with patchOf this exposes bookkeeping whose two directions disagree.
    std::size_t patchedWorkers()
    {
        std::size_t n = 0;
        for (const auto &[patch, workers] : Workers::mineralPatchWorkers) n += workers.size();
        return n;
    }

    // A completed own unit the registry picks up in the next frame.
    std::shared_ptr<MyWorkerImpl> addProbe(EconomyGame &g, Position at)
    {
        host::HostUnit &probe = g.game.createUnit(0, UnitTypes::Protoss_Probe, at);
        // The record does not exist until the module has run a frame. That frame also lets the
        // economy act on the Probe, so callers may find it already assigned.
        g.run(1);
        // at() throws if the registry missed the unit, where operator[] would insert an empty
        // record and hide it.
        const auto record = Units::unitIdToMyUnit.at(probe.id);
        return std::static_pointer_cast<MyWorkerImpl>(record);
    }
}

TEST(InitialSplit, ChoosesThePatchesWhoseLatestFirstTripIsSoonest)
{
    // Patch 4 is quickest for every worker but one patch can take only one; the latest of the
    // chosen times decides, then the smaller sum of the single-worker times.
    const std::vector<std::array<int, 4>> times = {
        {50, 50, 50, 50}, {40, 40, 40, 40}, {45, 45, 45, 45}, {60, 60, 60, 60}, {10, 10, 10, 10}};
    // Rows are patches and columns are workers. Patches 4, 1 and 2 take 10, 40 and 45; for the
    // fourth place patch 0 makes the latest trip 50 and patch 3 would make it 60, so patch 0 is
    // in.
    const auto choice = Workers::chooseInitialPatches(times, {1, 1, 1, 1, 1});
    ASSERT_TRUE(choice);
    // All workers have equal times here, so only the set of chosen patches is checked, not who
    // gets which.
    std::array<int, 4> sorted = *choice;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, (std::array<int, 4>{0, 1, 2, 4}));

    // Same latest time either way: patch 3's smaller single-worker time wins over patch 0's.
    const std::vector<std::array<int, 4>> tied = {{50, 50, 50, 50}, {40, 40, 40, 40}, {45, 45, 45, 45}, {50, 50, 50, 50}, {10, 10, 10, 10}};
    // Patches 0 and 3 both give a latest time of 50. The single-worker times then add up to 30 + 1
    // + 1 + 1 = 33 with patch 0 and 1 + 1 + 20 + 1 = 23 with patch 3.
    const auto tieChoice = Workers::chooseInitialPatches(tied, {30, 1, 1, 20, 1});
    ASSERT_TRUE(tieChoice);
    EXPECT_EQ(std::count(tieChoice->begin(), tieChoice->end(), 3), 1);
    EXPECT_EQ(std::count(tieChoice->begin(), tieChoice->end(), 0), 0);

    // Each worker has its own time per patch: worker 2 alone is quick on patch 1.
    const std::vector<std::array<int, 4>> personal = {{10, 10, 90, 10}, {90, 90, 10, 90}, {10, 10, 90, 10}, {10, 10, 90, 10}};
    // The answer is indexed by worker: worker 2 gets patch 1, and any other arrangement would have
    // a trip of 90. The other three tie on the remaining patches and get them in ascending order.
    EXPECT_EQ(Workers::chooseInitialPatches(personal, {1, 1, 1, 1}), (std::array<int, 4>{0, 2, 1, 3}));
}

TEST(InitialSplit, FallsBackWithoutCompleteObservationsOrPatches)
{
    // A time of 0 means no observation, not an instant trip. The result must be empty so that the
    // caller can split the workers another way.
    const std::vector<std::array<int, 4>> oneMissing = {{50, 50, 50, 50}, {40, 0, 40, 40}, {45, 45, 45, 45}, {60, 60, 60, 60}};
    EXPECT_FALSE(Workers::chooseInitialPatches(oneMissing, {1, 1, 1, 1}));
    // Three patches cannot give four workers one each, however complete the times are.
    const std::vector<std::array<int, 4>> three = {{50, 50, 50, 50}, {40, 40, 40, 40}, {45, 45, 45, 45}};
    EXPECT_FALSE(Workers::chooseInitialPatches(three, {1, 1, 1}));
}

TEST(WorkersInGame, FirstFrameSplitPutsOneWorkerOnEachNearPatchAndSurvivesItsSecondRun)
{
    EconomyGame g(economyMap());
    g.run(2); // module frame 0 lasts two passes: the split runs twice
    // Confirms that both passes of module frame 0 are over; otherwise the checks below would not
    // cover the second split.
    ASSERT_EQ(currentFrame, 1);
    Base *main = ourMain();
    ASSERT_NE(main, nullptr);
    const auto near = nearestPatches(*main, 4);
    // A second split that added entries without clearing the first ones would raise this above
    // four.
    EXPECT_EQ(patchedWorkers(), 4u);
    std::set<std::shared_ptr<ResourceImpl>> used;
    for (const auto &worker : g.workers())
    {
        const auto patch = Workers::patchOf(worker);
        ASSERT_NE(patch, nullptr);
        EXPECT_NE(std::find(near.begin(), near.end(), patch), near.end());
        EXPECT_TRUE(used.insert(patch).second) << "two workers on one patch";
        EXPECT_EQ(Workers::jobOf(worker), WorkerJob::Minerals);
        EXPECT_EQ(Workers::baseOf(worker), main);
    }
    EXPECT_EQ(Workers::baseWorkers(main).size(), 4u);

    // Every worker is mining its own patch within 120 frames.
    std::map<std::shared_ptr<MyWorkerImpl>, int> miningFrom;
    // Two frames have already run, so 118 more make the 120. As the condition looks at every
    // worker each frame, the workers need not be mining at the same moment.
    g.runUntil(
        [&] {
            for (const auto &worker : g.workers())
            {
                const host::HostUnit &u = g.hostOf(worker);
                const auto patch = Workers::patchOf(worker);
                if (!miningFrom.contains(worker) && u.order == Orders::MiningMinerals && patch && u.orderTarget &&
                    u.orderTarget->id == patch->id)
                    miningFrom[worker] = g.game.frame();
            }
            return miningFrom.size() == 4;
        },
        118);
    EXPECT_EQ(miningFrom.size(), 4u);
    EXPECT_GT(Workers::mineralWorkerCount, 0);
}

// Two patches equally far from a Probe must be told apart by id. Ordering by pointer would depend
// on where the allocator put the records, so the test builds a tie in which address order gives
// the opposite answer.
TEST(WorkersInGame, ATieOfTheNearestPairsSplitGoesByIdWhereverTheRecordsLie)
{
    EconomyGame g(economyMap());
    Base *main = ourMain();
    ASSERT_NE(main, nullptr);

    // A free spot between the main's minerals and its depot as far from two of the near patches and
    // farther from the other two.
    const auto near = nearestPatches(*main, 4);
    const auto gap = [](const ResourceImpl &patch, Position at) {
        return Geo::edgeToEdgeDistance(UnitTypes::Resource_Mineral_Field, patch.position.x, patch.position.y, UnitTypes::Protoss_Probe, at.x, at.y);
    };
    const auto isFree = [&](Position at) {
        // Checks every mineral patch of the main, not just the four near ones, as the spot must
        // not touch any of them.
        for (const auto &patch : main->minerals)
            if (gap(*patch, at) <= 0) return false;
        return Geo::edgeToEdgeDistance(UnitTypes::Protoss_Nexus, main->centre.x, main->centre.y, UnitTypes::Protoss_Probe, at.x, at.y) > 0;
    };
    Position seam = Positions::Invalid;
    std::shared_ptr<ResourceImpl> first, second;
    // Scans pixel by pixel, up to 240 to the left of the centre and 160 above and below it. Both
    // loops also test first, so the earliest fitting spot ends the search.
    for (int y = main->centre.y - 160; y <= main->centre.y + 160 && !first; ++y)
        for (int x = main->centre.x - 240; x < main->centre.x && !first; ++x)
        {
            const Position at(x, y);
            if (!isFree(at)) continue;
            auto byGap = near;
            std::sort(byGap.begin(), byGap.end(), [&](const auto &a, const auto &b) { return gap(*a, at) < gap(*b, at); });
            // Exactly two patches may tie for nearest. A third at the same distance would bring
            // another id into the contest.
            if (gap(*byGap[0], at) != gap(*byGap[1], at) || gap(*byGap[1], at) == gap(*byGap[2], at)) continue;
            seam = at;
            // From here on first is the tied patch with the lower id, whichever of the two the
            // sort put in front.
            first = byGap[0]->id < byGap[1]->id ? byGap[0] : byGap[1];
            second = first == byGap[0] ? byGap[1] : byGap[0];
        }
    ASSERT_TRUE(first) << "no spot ties two near patches";

    // Fresh records for the two, the one with the lower id at the higher address, so an address order
    // and the id order disagree.
    auto high = std::make_shared<ResourceImpl>(*first), low = std::make_shared<ResourceImpl>(*second);
    if (high.get() < low.get())
    {
        // Swapping only the pointers would leave the contents the wrong way round, so both records
        // are then written again: high ends up with first's data at the higher address.
        std::swap(high, low);
        *high = *first;
        *low = *second;
    }
    ASSERT_GT(high.get(), low.get());
    // The base's list and the tile index must both lead to the new records. If one kept the old
    // pointer, the module would handle two records for the same patch.
    for (auto &patch : main->minerals)
        if (patch == first) patch = high;
        else if (patch == second) patch = low;
    Units::resourcesByTile[first->tile] = high;
    Units::resourcesByTile[second->tile] = low;

    // One Probe on the spot, the other three far off, so its pair with the two is met first.
    std::vector<host::HostUnit *> probes;
    for (const host::HostUnit &u : g.game.units())
        if (u.owner == 0 && u.type == UnitTypes::Protoss_Probe) probes.push_back(&g.game.unit(u.id));
    ASSERT_EQ(probes.size(), 4u);
    probes[0]->position = seam;
    // The others stand at x 1920 and y 704, 768 and 832, away from the minerals.
    for (std::size_t i = 1; i < probes.size(); ++i) probes[i]->position = Position(60 * 32, 20 * 32 + int(i) * 64);
    const Unit probe = g.game.unitView(0, *probes[0]);
    // Repeats the tie with the records' own distance method, since the spot was found with the
    // test's gap function.
    ASSERT_EQ(high->getDistance(probe), low->getDistance(probe));

    // One pass is enough, because the split happens in the module's first frame.
    g.run(1);
    const auto worker = std::static_pointer_cast<MyWorkerImpl>(Units::unitIdToMyUnit.at(probes[0]->id));
    EXPECT_EQ(Workers::patchOf(worker), high) << "the tie goes to the lower id";
}

TEST(WorkersInGame, GeyserCapacityFollowsItsRowBelowTheDepot)
{
    EconomyGame g(economyMap());
    g.run(1);
    Base *main = ourMain();
    ASSERT_NE(main, nullptr);
    ASSERT_EQ(main->geysers.size(), 1u);
    const TilePosition geyser = main->geysers.front()->tile;
    // States the layout the expected capacity of 4 rests on, so a changed test map fails here and
    // not at the capacity.
    ASSERT_EQ(geyser.y - main->depotTile.y, 6);
    EXPECT_EQ(Workers::gasCapacityOfGeyser(main, geyser.x, geyser.y), 4);
    // The tile has to match a geyser of the base: one row higher there is none, and the answer is
    // the ordinary 3. A missing base gives the same 3.
    EXPECT_EQ(Workers::gasCapacityOfGeyser(main, geyser.x, geyser.y - 1), 3) << "not one of the base's geysers";
    EXPECT_EQ(Workers::gasCapacityOfGeyser(nullptr, geyser.x, geyser.y), 3);
}

TEST(WorkersInGame, ReservedWorkersLeaveTheEconomyAndComeBackOnlyByRelease)
{
    EconomyGame g(economyMap());
    g.run(3);
    const auto worker = g.workers().front();
    Base *main = ourMain();
    Workers::releaseWorker(worker);
    EXPECT_EQ(Workers::jobOf(worker), WorkerJob::Minerals) << "releasing a worker that is not lent changes nothing";

    // Reserving undoes the whole assignment, base and patch included, so the main is left with
    // three workers. Repeating it changes nothing.
    Workers::reserveWorker(worker);
    EXPECT_EQ(Workers::jobOf(worker), WorkerJob::Reserved);
    EXPECT_EQ(Workers::baseOf(worker), nullptr);
    EXPECT_EQ(Workers::patchOf(worker), nullptr);
    EXPECT_EQ(Workers::baseWorkers(main).size(), 3u);
    Workers::reserveWorker(worker);
    EXPECT_EQ(Workers::jobOf(worker), WorkerJob::Reserved);

    // A lent worker gets no orders and no assignment from the economy.
    g.game.clearCommands();
    g.run(30);
    EXPECT_EQ(Workers::jobOf(worker), WorkerJob::Reserved);
    for (const auto &c : g.game.commands()) EXPECT_NE(c.unit, &g.hostOf(worker)) << c.command.type;

    Workers::releaseWorker(worker);
    // Release does not restore the old job. The worker stays at None until the economy's next
    // frame assigns it like any other free worker.
    EXPECT_EQ(Workers::jobOf(worker), WorkerJob::None);
    g.run(1);
    EXPECT_EQ(Workers::jobOf(worker), WorkerJob::Minerals);
    EXPECT_NE(Workers::patchOf(worker), nullptr);
}

TEST(WorkersInGame, ChooseWorkerSkipsLentAndGasWorkersAndPrefersUnassignedOnes)
{
    EconomyGame g(economyMap());
    g.run(3);
    const auto workers = g.workers();
    ASSERT_EQ(workers.size(), 4u);
    const Position target = ourMain()->centre;

    // Writes the job table directly and leaves bases and patches as they were. With three workers
    // Reserved and one on Gas, nobody is eligible.
    for (const auto &w : workers) Workers::workerJob[w] = WorkerJob::Reserved;
    Workers::workerJob[workers[0]] = WorkerJob::Gas;
    int frames = 0;
    EXPECT_EQ(Workers::chooseWorker(true, target.x, target.y, &frames), nullptr);
    EXPECT_EQ(frames, INT_MAX);

    // The mining workers stand together; the one without a job wins by its 96-frame preference.
    for (const auto &w : workers) Workers::workerJob[w] = WorkerJob::Minerals;
    Workers::workerJob[workers[2]] = WorkerJob::None;
    EXPECT_EQ(Workers::chooseWorker(true, target.x, target.y, &frames), workers[2]);
    // frames still held INT_MAX from the failed search, so these bounds show that the successful
    // one wrote a travel time.
    EXPECT_GE(frames, 0);
    EXPECT_LT(frames, INT_MAX);
}

TEST(WorkersInGame, AFarWorkerWalksToItsBaseBeforeItGetsAPatch)
{
    EconomyGame g(economyMap());
    g.run(3);
    const auto far = addProbe(g, Position(50 * 32, 24 * 32));
    // Job and base are given at once, but the patch is held back until the worker is close. Until
    // then it takes no place in any patch's worker set.
    EXPECT_EQ(Workers::jobOf(far), WorkerJob::Minerals);
    EXPECT_EQ(Workers::baseOf(far), ourMain());
    EXPECT_EQ(Workers::patchOf(far), nullptr);
    const int frames = g.runUntil([&] { return Workers::patchOf(far) != nullptr; }, 600);
    ASSERT_GT(frames, 0) << "it never got a patch";
    EXPECT_LE(far->getDistanceToPosition(ourMain()->centre.x, ourMain()->centre.y), 300 + 8);
}

TEST(WorkersInGame, ASaturatedBaseLeavesTheNextWorkerUnassigned)
{
    EconomyGame g(economyMap());
    g.run(3);
    Base *main = ourMain();
    // Two workers a patch fill a base: eight patches would mean 16 workers, so 12 added to the
    // starting four.
    const int capacity = 2 * int(main->minerals.size());
    // addProbe runs a frame each time, so the Probes are assigned one after another and each sees
    // the places taken before it. The offset cycles through four spots 12 pixels apart.
    for (int i = int(g.workers().size()); i < capacity; ++i) addProbe(g, Position(main->centre.x + 80, main->centre.y + 40 + (i % 4) * 12));
    g.run(2);
    // No free place and no worker left over: the base is filled exactly, which the extra Probe
    // below depends on.
    EXPECT_EQ(Workers::availableMineralAssignments(main, 2), 0);
    EXPECT_EQ(Workers::unassignedWorkerCount(), 0);
    for (const auto &[patch, workers] : Workers::mineralPatchWorkers) EXPECT_LE(workers.size(), 2u);

    const auto extra = addProbe(g, Position(main->centre.x + 80, main->centre.y + 60));
    EXPECT_EQ(Workers::jobOf(extra), WorkerJob::None) << "no base has a free mineral or gas slot";
    EXPECT_EQ(Workers::unassignedWorkerCount(), 1);
    EXPECT_EQ(Workers::patchOf(extra), nullptr);
}

TEST(WorkersInGame, GasRequestsMoveWorkersToTheRefineryAndBack)
{
    // The test's requests are the only ones: no engine's goals make the producer ask for gas.
    NoStrategyEngine noEngine;
    EconomyGame g(economyMap());
    Base *main = nullptr;
    g.run(3);
    main = ourMain();
    // Makes ten workers, so that minerals still have some after four have gone to gas.
    for (int i = 0; i < 6; ++i) addProbe(g, Position(main->centre.x + 60 + (i % 3) * 14, main->centre.y + 30 + (i / 3) * 14));
    const auto geyser = main->geysers.front();
    // As in the game, the geyser itself becomes our refinery.
    host::HostUnit *found = nullptr;
    for (const host::HostUnit &u : g.game.units())
        if (u.alive && u.type == UnitTypes::Resource_Vespene_Geyser && u.tilePosition() == geyser->tile) found = &g.game.unit(u.id);
    ASSERT_NE(found, nullptr);
    host::HostUnit &assimilator = *found;
    // The unit is changed in place and keeps its id and tile, by which the module must recognise
    // the geyser it already knows.
    assimilator.owner = 0;
    assimilator.type = UnitTypes::Protoss_Assimilator;
    assimilator.hitPoints = UnitTypes::Protoss_Assimilator.maxHitPoints();
    assimilator.completed = true;
    g.run(2);
    ASSERT_TRUE(Workers::isUsableRefinery(geyser));
    EXPECT_EQ(Workers::availableGasAssignmentsAtBase(main), 4);
    EXPECT_EQ(Workers::assignableGasWorkers(), 4);

    Workers::gasWorkerRequest = 3;
    g.run(1);
    // The request is cleared by hand after its one frame, so that the later frames carry none from
    // the test.
    Workers::gasWorkerRequest = 0;
    EXPECT_EQ(Workers::refineryWorkers[geyser].size(), 3u);
    EXPECT_EQ(Workers::availableGasAssignmentsAtBase(main), 1);

    Workers::gasWorkerRequest = 2; // one slot left: the second move finds no refinery
    g.run(1);
    Workers::gasWorkerRequest = 0;
    // Of the two moves asked for only one fits: 3 + 1 = 4, the geyser's capacity.
    EXPECT_EQ(Workers::refineryWorkers[geyser].size(), 4u);
    g.run(300);
    EXPECT_GT(g.game.player(0).gatheredGas, 0);
    EXPECT_EQ(Workers::liveGasWorkerCount, 3) << "a fourth worker at one refinery does not count";
    // A gas worker can be released only if a mineral place is free for it, so the smaller of the
    // two numbers decides.
    EXPECT_EQ(Workers::releasableGasWorkers(), std::min(4, Workers::availableMineralAssignments(main, 2)));

    // A negative request sends workers back to minerals: 4 - 2 leaves 2.
    Workers::gasWorkerRequest = -2;
    g.run(1);
    Workers::gasWorkerRequest = 0;
    EXPECT_EQ(Workers::refineryWorkers[geyser].size(), 2u);

    // Without the refinery the gas workers go back to minerals.
    g.game.killUnit(assimilator);
    // Gives the two remaining gas workers time to notice the loss. Both the refinery link and the
    // Gas job have to go, or they would keep heading for a building that no longer exists.
    g.run(200);
    for (const auto &worker : g.workers())
    {
        EXPECT_EQ(Workers::refineryOf(worker), nullptr);
        EXPECT_NE(Workers::jobOf(worker), WorkerJob::Gas);
    }
}

TEST(WorkersInGame, ReservedTilesMoveWalkingWorkersButNotMiningOnes)
{
    EconomyGame g(economyMap());
    std::shared_ptr<MyWorkerImpl> walker, miner;
    g.runUntil(
        [&] {
            // Cleared every frame, because both workers must be found in the same frame; a walker
            // remembered from earlier might be mining by now.
            walker = miner = nullptr;
            for (const auto &w : g.workers())
            {
                const Order o = g.hostOf(w).order;
                if (o == Orders::MoveToMinerals && g.hostOf(w).moving) walker = w; // walking, not standing at its field
                if (o == Orders::MiningMinerals) miner = w;
            }
            return walker && miner;
        },
        400);
    ASSERT_TRUE(walker && miner);
    const int width = BroodwarPtr->mapWidth();
    // The tiles around each worker too: the walker may cross into the next tile in the frame.
    for (const auto &w : {walker, miner})
    {
        const TilePosition t = w->getTilePosition();
        // Marks up to nine tiles around the worker, clamped to the map so that the row-by-row
        // index x + y * width stays inside the table.
        for (int y = std::max(0, t.y - 1); y <= std::min(BroodwarPtr->mapHeight() - 1, t.y + 1); ++y)
            for (int x = std::max(0, t.x - 1); x <= std::min(width - 1, t.x + 1); ++x) TileZones::counters[0][std::size_t(x + y * width)] = 1;
    }
    g.game.clearCommands();
    g.run(1);
    bool walkerMoved = false;
    for (const auto &c : g.game.commands())
    {
        // One Move among the walker's commands is enough, whatever else it was sent in that frame.
        if (c.unit == &g.hostOf(walker)) walkerMoved |= c.command.type == UnitCommandTypes::Move;
        // Any command at all counts as a failure here, since a new order would interrupt the
        // mining.
        if (c.unit == &g.hostOf(miner)) ADD_FAILURE() << "the mining worker got " << c.command.type;
    }
    EXPECT_TRUE(walkerMoved);
}

TEST(WorkersInGame, ADeadWorkerLeavesTheBookkeeping)
{
    EconomyGame g(economyMap());
    g.run(10);
    const auto victim = g.workers().front();
    g.game.killUnit(g.hostOf(victim));
    g.run(5);
    // contains() looks without inserting, while operator[] would put the dead worker back into the
    // table.
    EXPECT_FALSE(Workers::workerJob.contains(victim));
    EXPECT_FALSE(Workers::workerMineralPatch.contains(victim));
    EXPECT_EQ(Workers::baseWorkers(ourMain()).size(), 3u);
    // Three in the base's set and three over the patches: the place of the dead worker is free
    // again in both.
    EXPECT_EQ(patchedWorkers(), 3u);
}

TEST(WorkersInGame, CargoForADepotStillWarpingGoesToACompletedBaseWhenThatIsQuicker)
{
    EconomyGame g(economyMap());
    g.run(3);
    Base *main = ourMain();
    host::HostUnit &nexus = g.game.createBuilding(0, UnitTypes::Protoss_Nexus, {80, 24});
    // Turned back into an unfinished building with 3000 frames to go, a wait meant to be much
    // longer than the trip to the main.
    nexus.completed = false;
    nexus.remainingBuildTime = 3000;
    g.run(2);
    Base *second = nullptr;
    for (Base *b : Map::getPlayerBases(BroodwarPtr->self()).ownedBases)
        if (b != main) second = b;
    ASSERT_NE(second, nullptr) << "our warping Nexus makes the base ours";

    // A worker of the new base, carrying minerals beside the main's Nexus with no command on its way.
    const auto worker = addProbe(g, Position(main->centre.x + 90, main->centre.y));
    // Reserving and releasing wipes whatever assignment addProbe's frame produced. Without it the
    // worker would remain in its old base and patch sets next to the entries written below.
    Workers::reserveWorker(worker);
    Workers::releaseWorker(worker);
    // The assignment is written in both directions, worker to base and patch and each of those
    // back to the worker, because the module reads either side.
    Workers::workerJob[worker] = WorkerJob::Minerals;
    Workers::workerBase[worker] = second;
    Workers::baseWorkerSet[second].insert(worker);
    Workers::workerMineralPatch[worker] = second->minerals.front();
    Workers::mineralPatchWorkers[second->minerals.front()].insert(worker);
    // The game would start the return itself; held idle, the worker is ordered by the economy.
    host::HostUnit &probe = g.hostOf(worker);
    probe.carryingMinerals = true;
    g.game.clearCommands();
    for (int i = 0; i < 6; ++i)
    {
        // Set again before every frame, as the host may have started an order of its own in the
        // frame before.
        probe.order = Orders::PlayerGuard;
        probe.orderTarget = nullptr;
        g.run(1);
    }
    bool clickedMainDepot = false;
    for (const auto &c : g.game.commands())
        if (c.unit == &g.hostOf(worker) && c.command.type == UnitCommandTypes::Right_Click_Unit && c.command.target &&
            c.command.target->type == UnitTypes::Protoss_Nexus && c.command.target->completed)
            clickedMainDepot = true;
    EXPECT_TRUE(clickedMainDepot) << "with no command on its way the worker delivers to the completed Nexus";

    // When the wait is shorter than the trip, it waits at its own base instead.
    nexus.remainingBuildTime = 100;
    g.run(2);
    // The cargo must still be on board: once it is delivered, the move target would say nothing
    // about where the worker waits with it.
    ASSERT_TRUE(g.hostOf(worker).carryingMinerals);
    EXPECT_EQ(worker->moveTarget, second->centre);
}
