// The builder: requests walked to, placed, linked and dropped, played by the whole module.
#include "EconomyGame.h"

#include "economy/Builder.h"
#include "economy/Workers.h"
#include "map/Base.h"
#include "map/Map.h"
#include "map/PlayerBases.h"
#include "map/TileZones.h"
#include "placement/BuildLocation.h"
#include "placement/BuildingPlacement.h"
#include "shell/FrameCounter.h"
#include "units/MyWorkerImpl.h"
#include "units/Units.h"

#include <BWAPI/Game.h>
#include <BWAPI/Unit.h>

#include <gtest/gtest.h>

using namespace BWAPI;

namespace
{
    constexpr TilePosition pylonTile{20, 21};
    constexpr TilePosition gatewayTile{22, 21};

    Base *ourMain() { return Map::getPlayerBases(BroodwarPtr->self()).main; }

    // The result shares ownership, so a test that keeps it can still read the request's counters
    // and unit after the builder has dropped it from its list. The match is on the exact top-left
    // tile: a request that merely covers `tile` is not found, and null means none starts there.
    std::shared_ptr<Building> pendingAt(TilePosition tile)
    {
        for (const auto &b : Builder::pendingBuildings)
            if (b->tile == tile) return b;
        return nullptr;
    }

    // Asks the host game rather than the module, so a test can confirm that a building really
    // stands there and is not just believed to. Dead units are skipped. The loop sees the units as
    // const, so the hit is looked up again by id to return one the caller may change.
    host::HostUnit *hostBuildingAt(EconomyGame &g, UnitType type, TilePosition tile)
    {
        for (const host::HostUnit &u : g.game.units())
            if (u.alive && u.type == type && u.tilePosition() == tile) return &g.game.unit(u.id);
        return nullptr;
    }

    // The counters are stored row by row, so on this 96-wide map tile (20, 21) is entry 20 + 21 *
    // 96 = 2036. Nothing checks the range here: x and y must lie on the map.
    int reservationAt(int x, int y) { return TileZones::counters[0][std::size_t(x + y * BroodwarPtr->mapWidth())]; }

    class BuilderGame : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            // Enough for several Pylons and a Gateway, so a refused build command comes from what
            // the test sets up and not from the price.
            g.game.player(0).minerals = 2000;
            g.run(5);
        }

        // The worker the builder picks for the site, queued there to start now.
        std::shared_ptr<MyWorkerImpl> request(UnitType type, TilePosition tile, int startFrame = -1)
        {
            // With no worker to be had nothing is queued and null comes back, which is why tests
            // check the result or the pending request before going on. A negative `startFrame`
            // stands for the current frame.
            const auto worker = Builder::chooseBuilder(tile.x, tile.y, type);
            if (worker) Builder::build(type, tile.x, tile.y, worker, startFrame < 0 ? currentFrame : startFrame);
            return worker;
        }

        // The requests of each test are the only buildings: no engine asks for others.
        NoStrategyEngine noEngine;
        // Must stay below `noEngine`: members are built in declaration order, and this constructor
        // already calls the module's onStart(). They are destroyed in reverse, so `noEngine` also
        // outlasts onEnd().
        EconomyGame g{economyMap()};
    };
}

// Follows two requests from choice to completion. The second depends on the first, since a Gateway
// can only be placed in a finished Pylon's power field.
TEST_F(BuilderGame, APylonThenAGatewayAreWalkedToPlacedAndTheProbeGoesBackToMining)
{
    int arrival = 0;
    // Choosing leaves the worker's job alone, as the next check shows; it is build() that takes
    // the worker off the minerals and marks it Reserved.
    const auto chosen = Builder::chooseBuilder(pylonTile.x, pylonTile.y, UnitTypes::Protoss_Pylon, &arrival);
    ASSERT_NE(chosen, nullptr);
    EXPECT_EQ(Workers::jobOf(chosen), WorkerJob::Minerals) << "a mining worker from the economy";
    EXPECT_GT(arrival, currentFrame);
    Builder::build(UnitTypes::Protoss_Pylon, pylonTile.x, pylonTile.y, chosen, currentFrame);
    EXPECT_EQ(Workers::jobOf(chosen), WorkerJob::Reserved);
    ASSERT_EQ(Builder::builderQueues.size(), 1u);

    // Placement sees the pending Pylon, and so the power it will give.
    const auto pylons = BuildingPlacement::pendingBuildingsOfType(UnitTypes::Protoss_Pylon);
    ASSERT_EQ(pylons.size(), 1u);
    EXPECT_EQ(pylons.front().tile, pylonTile);
    EXPECT_FALSE(pylons.front().hasUnit);

    // Taken while the request is still pending; the checks further down read it after it has left
    // the list.
    const auto pylon = pendingAt(pylonTile);
    // runUntil() gives -1 on a timeout, which also counts as true, hence the comparison with 0.
    ASSERT_TRUE(g.runUntil([&] { return pylon->unit != nullptr; }, 600) > 0) << "the Pylon was never placed";
    EXPECT_NE(hostBuildingAt(g, UnitTypes::Protoss_Pylon, pylonTile), nullptr);
    EXPECT_EQ(pylon->builder, nullptr);
    EXPECT_TRUE(Builder::builderQueues.empty());
    EXPECT_GE(pylon->buildCommands, 1) << "repeated while the command travels";
    // runUntil() stops at the first frame on which the unit is linked, and the recorded start is
    // the frame before: linked at 200, started at 199.
    EXPECT_EQ(pylon->startFrame, currentFrame - 1);
    // The release and the new patch need not fall on the same frame, so the Probe gets a few
    // frames to be assigned one.
    ASSERT_TRUE(g.runUntil([&] { return Workers::patchOf(chosen) != nullptr; }, 10) > 0) << "the Probe is not back on minerals";
    EXPECT_EQ(Workers::jobOf(chosen), WorkerJob::Minerals);

    // The Gateway waits for the Pylon's power: its start is the Pylon's completion.
    const int powered = currentFrame + pylon->framesUntilComplete();
    const auto second = request(UnitTypes::Protoss_Gateway, gatewayTile, powered);
    ASSERT_NE(second, nullptr);
    const auto gateway = pendingAt(gatewayTile);
    ASSERT_NE(gateway, nullptr);
    ASSERT_TRUE(g.runUntil([&] { return gateway->unit != nullptr; }, 1500) > 0) << "the Gateway was never placed";
    // A lower bound, as the command may be sent ahead by the latency still to pass. With power at
    // frame 1000 and 3 frames remaining, the Gateway may be seen from frame 996 on, but not
    // before.
    EXPECT_GE(currentFrame, powered - BroodwarPtr->getRemainingLatencyFrames() - 1);
    EXPECT_TRUE(std::find(Builder::pendingBuildings.begin(), Builder::pendingBuildings.end(), pylon) == Builder::pendingBuildings.end())
        << "the completed Pylon leaves the pending list";
    g.run(2);
    EXPECT_EQ(Workers::jobOf(second), WorkerJob::Minerals);
    // The Gateway warps in and leaves the pending list.
    EXPECT_GT(g.runUntil([&] { return Builder::pendingBuildings.empty(); }, 2500), 0);
    EXPECT_TRUE(hostBuildingAt(g, UnitTypes::Protoss_Gateway, gatewayTile)->completed);
}

// The Zealot stays in the way while the builder keeps trying. This separates refused commands from
// accepted ones, and refusals due to the site from those due to missing minerals.
TEST_F(BuilderGame, AUnitOnTheSiteCountsFailuresUntilTheRequestIsDropped)
{
    // The middle of the site's top-left tile, pixel (656, 688). The Pylon would cover 640 to 703
    // across and 672 to 735 down, so the Zealot stands inside its footprint.
    host::HostUnit &zealot = g.game.createUnit(0, UnitTypes::Protoss_Zealot, Position(pylonTile.x * 32 + 16, pylonTile.y * 32 + 16));
    const auto worker = request(UnitTypes::Protoss_Pylon, pylonTile);
    const auto pylon = pendingAt(pylonTile);
    ASSERT_NE(pylon, nullptr);
    ASSERT_TRUE(g.runUntil([&] { return pylon->failedBuildCommands > 0; }, 600) > 0);
    // Refused commands go to the failure count alone; `buildCommands` stays at 0.
    EXPECT_EQ(pylon->buildCommands, 0);

    // Short of minerals, the refusals are not counted.
    g.game.player(0).minerals = 0;
    // Remembered so that 20 frames without minerals can be shown to add nothing. Otherwise a short
    // spell of poverty would use up the attempts of a good site.
    const int failures = pylon->failedBuildCommands;
    g.run(20);
    EXPECT_EQ(pylon->failedBuildCommands, failures);
    g.game.player(0).minerals = 2000;

    // The limit of 400 frames leaves room for the refusals still missing from the 240 at which the
    // request is dropped.
    ASSERT_TRUE(g.runUntil([&] { return pendingAt(pylonTile) == nullptr; }, 400) > 0) << "the hopeless request stays";
    EXPECT_EQ(pylon->failedBuildCommands, 240);
    EXPECT_EQ(hostBuildingAt(g, UnitTypes::Protoss_Pylon, pylonTile), nullptr);
    g.run(2);
    EXPECT_NE(Workers::jobOf(worker), WorkerJob::Reserved) << "the builder went back to the economy";

    // Once the site is clear the same request succeeds.
    zealot.position = Position(40 * 32, 40 * 32);
    request(UnitTypes::Protoss_Pylon, pylonTile);
    const auto again = pendingAt(pylonTile);
    ASSERT_NE(again, nullptr);
    EXPECT_GT(g.runUntil([&] { return again->unit != nullptr; }, 600), 0);
}

// A dead builder takes its request with it instead of passing it on, so the building has to be
// asked for again. The pending list, the queues and placement's own view must all forget it, or
// the site would stay blocked for the second request.
TEST_F(BuilderGame, ABuilderKilledOnTheWayIsDroppedAndANewOneBuilds)
{
    // Some 48 columns from our depot, about 1500 pixels. In the 30 frames before the kill a Probe
    // covers no more than about 150, so it dies well short of the site.
    constexpr TilePosition farTile{60, 40};
    const auto first = request(UnitTypes::Protoss_Pylon, farTile);
    ASSERT_NE(first, nullptr);
    g.run(30);
    // Killed in the host game, so the module has to find out by itself during the next frames.
    g.game.killUnit(g.hostOf(first));
    g.run(2);
    EXPECT_EQ(pendingAt(farTile), nullptr);
    EXPECT_TRUE(Builder::builderQueues.empty());
    EXPECT_TRUE(BuildingPlacement::pendingBuildingsOfType(UnitTypes::Protoss_Pylon).empty());

    const auto second = request(UnitTypes::Protoss_Pylon, farTile);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    const auto pylon = pendingAt(farTile);
    EXPECT_GT(g.runUntil([&] { return pylon->unit != nullptr; }, 1500), 0);
}

// build() and cancel() change the pending list at once, so the counts are checked without running
// a frame in between.
TEST_F(BuilderGame, RequestsOnATakenSiteAreRefused)
{
    const auto worker = g.workers().front();
    Builder::build(UnitTypes::Protoss_Pylon, ourDepot.x, ourDepot.y, worker, currentFrame);
    EXPECT_TRUE(Builder::pendingBuildings.empty()) << "our Nexus stands there";
    Builder::build(UnitTypes::Protoss_Pylon, pylonTile.x, pylonTile.y, nullptr, currentFrame);
    EXPECT_TRUE(Builder::pendingBuildings.empty()) << "no worker";

    // The late start keeps the Gateway unplaced, so the next request can collide with nothing but
    // the pending footprint.
    Builder::build(UnitTypes::Protoss_Gateway, gatewayTile.x, gatewayTile.y, worker, currentFrame + 5000);
    // The Gateway is 4 by 3 tiles and covers columns 22 to 25 and rows 21 to 23. A Pylon at (25,
    // 23) shares just its last corner tile, the smallest possible overlap.
    Builder::build(UnitTypes::Protoss_Pylon, gatewayTile.x + 3, gatewayTile.y + 2, worker, currentFrame);
    EXPECT_EQ(Builder::pendingBuildings.size(), 1u) << "overlaps the unplaced Gateway";
    // Column 26 is the first one to the right of the Gateway, so touching edges are allowed.
    Builder::build(UnitTypes::Protoss_Pylon, gatewayTile.x + 4, gatewayTile.y, worker, currentFrame);
    EXPECT_EQ(Builder::pendingBuildings.size(), 2u) << "just beside it";

    // No request starts at (1, 1), so this must leave both others alone.
    Builder::cancel(1, 1);
    EXPECT_EQ(Builder::pendingBuildings.size(), 2u);
    Builder::cancel(gatewayTile.x, gatewayTile.y);
    EXPECT_EQ(Builder::pendingBuildings.size(), 1u);
    EXPECT_EQ(Workers::jobOf(worker), WorkerJob::Reserved) << "its queue still holds the Pylon";
}

// A worker may hold several requests. It stays Reserved between them, and goes back to the economy
// when its queue runs empty.
TEST_F(BuilderGame, OneWorkerWorksThroughItsQueueAndIsReleasedAfterTheLast)
{
    const auto worker = request(UnitTypes::Protoss_Pylon, pylonTile);
    ASSERT_NE(worker, nullptr);
    constexpr TilePosition secondTile{20, 17};
    Builder::build(UnitTypes::Protoss_Pylon, secondTile.x, secondTile.y, worker, currentFrame);
    ASSERT_EQ(Builder::builderQueues.at(worker).size(), 2u);

    const auto first = pendingAt(pylonTile), second = pendingAt(secondTile);
    ASSERT_GT(g.runUntil([&] { return first->unit != nullptr; }, 600), 0);
    // Releasing the worker after the first Pylon would send it mining with a building still queued
    // on it.
    EXPECT_EQ(Workers::jobOf(worker), WorkerJob::Reserved);
    EXPECT_EQ(second->builder, worker);
    ASSERT_GT(g.runUntil([&] { return second->unit != nullptr; }, 600), 0);
    EXPECT_TRUE(Builder::builderQueues.empty());
    EXPECT_NE(Workers::jobOf(worker), WorkerJob::Reserved);
    // The expected value is the time the placed Pylon still needs. The -5 passed in cannot be
    // mistaken for that, so getting it back would fail the comparison.
    EXPECT_EQ(Builder::framesUntilCompleteAt(secondTile.x, secondTile.y, -5),
              second->unit->estimatedCompletionFrame - currentFrame);
}

// Reservations are counters and not flags, so each one taken has to be given back exactly once.
// The test covers the timing, the reserved area, a repeated cancel and the map's corner.
TEST_F(BuilderGame, SiteTilesAreReservedShortlyBeforeTheStartAndReleasedOnce)
{
    const auto worker = request(UnitTypes::Protoss_Pylon, pylonTile, currentFrame + 2000);
    const auto pylon = pendingAt(pylonTile);
    g.run(5);
    EXPECT_FALSE(pylon->tilesReserved);
    EXPECT_EQ(reservationAt(pylonTile.x - 1, pylonTile.y - 1), 0);

    // With about 1995 frames to go nothing was reserved; with 100 to go one frame is enough. The
    // start is moved closer instead of playing the frames between.
    pylon->desiredStartFrame = currentFrame + 100;
    g.run(1);
    EXPECT_TRUE(pylon->tilesReserved);
    // The Pylon covers columns 20 and 21 and rows 21 and 22. With a ring one tile wide that makes
    // columns 19 to 22 and rows 20 to 23, 16 tiles in all, and column 23 is already outside.
    for (int x = pylonTile.x - 1; x <= pylonTile.x + 2; ++x)
        for (int y = pylonTile.y - 1; y <= pylonTile.y + 2; ++y) EXPECT_EQ(reservationAt(x, y), 1) << x << "," << y;
    EXPECT_EQ(reservationAt(pylonTile.x + 3, pylonTile.y), 0);

    Builder::cancel(pylonTile.x, pylonTile.y);
    // The second cancel finds no request. If it released the tiles again, their counters would no
    // longer be 0.
    Builder::cancel(pylonTile.x, pylonTile.y);
    EXPECT_EQ(reservationAt(pylonTile.x, pylonTile.y), 0);
    EXPECT_NE(Workers::jobOf(worker), WorkerJob::Reserved);

    // At the map's edge only the ring tiles on the map are counted.
    const auto edgeWorker = g.workers().back();
    Builder::build(UnitTypes::Protoss_Pylon, 0, 0, edgeWorker, currentFrame);
    const auto corner = pendingAt({0, 0});
    ASSERT_GT(g.runUntil([&] { return corner->tilesReserved; }, 300), 0);
    // The ring of a Pylon at (0, 0) would run from -1 to 2, of which 0 to 2 is on the map.
    // Counting the rest would hit other tiles: (-1, 1) gives index -1 + 96 = 95, the far end of
    // the top row.
    for (int x = 0; x <= 2; ++x)
        for (int y = 0; y <= 2; ++y) EXPECT_EQ(reservationAt(x, y), 1) << x << "," << y;
    Builder::cancel(0, 0);
    EXPECT_EQ(reservationAt(0, 0), 0);
    EXPECT_EQ(reservationAt(2, 2), 0);
}

// Once a unit exists, forgetting the request is not enough: the game must be told too, or the
// Pylon would go on warping in.
TEST_F(BuilderGame, CancellingAPlacedBuildingCancelsItInTheGame)
{
    request(UnitTypes::Protoss_Pylon, pylonTile);
    const auto pylon = pendingAt(pylonTile);
    ASSERT_GT(g.runUntil([&] { return pylon->unit != nullptr; }, 600), 0);
    // Drops the build commands sent so far, so whatever is logged afterwards comes from the
    // cancel. No frame is run, so the command has to be sent at once.
    g.game.clearCommands();
    Builder::cancel(pylonTile.x, pylonTile.y);
    EXPECT_TRUE(Builder::pendingBuildings.empty());
    ASSERT_FALSE(g.game.commands().empty());
    EXPECT_EQ(g.game.commands().back().command.type, UnitCommandTypes::Cancel_Construction);
}

// A Nexus request given up after many commands without a unit leaves a mark on the base it belongs
// to.
TEST_F(BuilderGame, ANexusThatNeverAppearsMarksItsBase)
{
    const auto worker = g.workers().front();
    Base *main = ourMain();
    // A far spot where nothing is built while the request sits in the queue.
    Builder::build(UnitTypes::Protoss_Nexus, main->depotTile.x, main->depotTile.y + 10, worker, currentFrame + 5000);
    ASSERT_EQ(Builder::pendingBuildings.size(), 1u);
    // Set by hand to stand for 48 commands without a building, which saves playing them out; the
    // next frame then gives up the request.
    Builder::pendingBuildings.front()->buildCommands = 48;
    EXPECT_FALSE(main->depotBuildFailed);
    g.run(1);
    EXPECT_TRUE(Builder::pendingBuildings.empty());
    EXPECT_TRUE(main->depotBuildFailed);
}

// Choosing weighs workers that already have a queue against those mining. The two halves put the
// queued builder first far from the new site, then right beside it.
TEST_F(BuilderGame, AFreshWorkerReplacesAQueuedBuilderOnlyWhenClearlySooner)
{
    // A builder queued for a far site: any mining worker reaches the new site much sooner.
    const auto far = request(UnitTypes::Protoss_Pylon, TilePosition{80, 50}, currentFrame + 5000);
    ASSERT_NE(far, nullptr);
    const auto fresh = Builder::chooseBuilder(pylonTile.x, pylonTile.y, UnitTypes::Protoss_Pylon);
    ASSERT_NE(fresh, nullptr);
    EXPECT_NE(fresh, far);

    // A builder whose queued site is next door keeps the job.
    Builder::cancel(80, 50);
    const auto near = request(UnitTypes::Protoss_Pylon, pylonTile, currentFrame + 5000);
    // The new site at (22, 21) touches the queued Pylon's right edge. The detour is so short that
    // pulling another Probe off the minerals gains nothing.
    EXPECT_EQ(Builder::chooseBuilder(pylonTile.x + 2, pylonTile.y, UnitTypes::Protoss_Pylon), near);
    // This footprint ends at (95, 63), the last tile of the map, so the query is also tried right
    // at the border.
    EXPECT_FALSE(Builder::isFootprintUnderStaticThreat(94, 62, UnitTypes::Protoss_Pylon)) << "no enemy, no threat";
}

// A Pylon that is merely requested already counts in placement: slots it will cover get a time
// until powered, and its own site is taken off the list.
TEST_F(BuilderGame, APendingPylonGivesPlacementItsPowerTiming)
{
    using BuildingPlacement::Neighbourhood;
    // The second index is the building's width in tiles, so 2 holds the sites that fit a Pylon.
    const auto &pylonSites = BuildingPlacement::buildLocations[std::size_t(Neighbourhood::MainBase)][2];
    ASSERT_FALSE(pylonSites.empty());
    // Copied before any frame runs, because the list changes once the site is taken and its front
    // would then be another tile.
    const TilePosition site = pylonSites.front().location.tile;
    // Counts slots 3 and 4 tiles wide that have no power yet but will get it; a value of 0 is not
    // counted.
    auto pendingPowered = [] {
        int count = 0;
        for (const std::size_t width : {std::size_t(3), std::size_t(4)})
            for (const BuildLocation &l : BuildingPlacement::buildLocations[std::size_t(Neighbourhood::MainBase)][width])
                count += l.framesUntilPowered > 0;
        return count;
    };
    EXPECT_EQ(pendingPowered(), 0) << "nothing is waiting for power yet";

    request(UnitTypes::Protoss_Pylon, site);
    // Placement takes the new request into account on the next frame, not inside build().
    g.run(1);
    EXPECT_GT(pendingPowered(), 0) << "the slots the queued Pylon will power";
    for (const BuildLocation &l : BuildingPlacement::buildLocations[std::size_t(Neighbourhood::MainBase)][2])
        EXPECT_NE(l.location.tile, site) << "the queued site is no longer offered";
}

// Here the site is fine and the builder is the problem, so the request must survive and change
// hands, unlike when a builder dies.
TEST_F(BuilderGame, ABuilderBoxedInByBuildingsHandsItsBuildingToAnotherWorker)
{
    constexpr TilePosition farTile{60, 40};
    const auto first = request(UnitTypes::Protoss_Pylon, farTile);
    ASSERT_NE(first, nullptr);
    // Eight Pylons ring the builder's two-by-two hole: it has no way out.
    constexpr TilePosition hole{40, 40};
    // The centre of the hole, pixel (1312, 1312). The hole covers tiles 40 and 41 both ways, and
    // the Pylons fill the rest of the square from 38 to 43.
    g.hostOf(first).position = Position(hole.x * 32 + 32, hole.y * 32 + 32);
    for (const TilePosition at : {TilePosition{38, 38}, TilePosition{40, 38}, TilePosition{42, 38}, TilePosition{38, 40},
                                  TilePosition{42, 40}, TilePosition{38, 42}, TilePosition{40, 42}, TilePosition{42, 42}})
        g.game.createUnit(0, UnitTypes::Protoss_Pylon, Position(at.x * 32 + 32, at.y * 32 + 32));

    const auto pylon = pendingAt(farTile);
    ASSERT_NE(pylon, nullptr);
    ASSERT_GT(g.runUntil([&] { return pylon->builder != first; }, 400), 0) << "the boxed-in builder keeps the building";
    // A builder that was merely cleared would also differ from `first`, so a real successor is
    // asked for.
    ASSERT_NE(pylon->builder, nullptr);
    EXPECT_EQ(Workers::jobOf(pylon->builder), WorkerJob::Reserved);
    EXPECT_FALSE(Builder::builderQueues.count(first)) << "its only building gone, the boxed-in worker leaves the queues";
    EXPECT_NE(Workers::jobOf(first), WorkerJob::Reserved);
    EXPECT_GT(g.runUntil([&] { return pylon->unit != nullptr; }, 1500), 0) << "the new builder never placed it";
}

// Standing still is not enough to be stuck. A builder beside its site with time to spare must keep
// the job, or early requests would change workers again and again.
TEST_F(BuilderGame, ABuilderWaitingAtItsSiteIsNotTakenForStuck)
{
    // Queued to start much later, the builder walks there and waits beside the site.
    const auto worker = request(UnitTypes::Protoss_Pylon, pylonTile, currentFrame + 900);
    const auto pylon = pendingAt(pylonTile);
    ASSERT_NE(pylon, nullptr);
    // Long enough to walk there and then stand idle, yet some 200 frames short of the start.
    g.run(700);
    EXPECT_EQ(pylon->builder, worker);
    EXPECT_FALSE(pylon->isBuilderStuck());
    EXPECT_GT(g.runUntil([&] { return pylon->unit != nullptr; }, 600), 0);
}

// When the site itself is closed off, a new builder fares no better than the last, so handing the
// request on must stop after one try.
TEST_F(BuilderGame, ASiteNoWorkerCanReachTakesOneReplacementOnly)
{
    // Eight Pylons ring the site itself: every builder is stuck at the ring.
    constexpr TilePosition site{50, 30};
    for (const TilePosition at : {TilePosition{48, 28}, TilePosition{50, 28}, TilePosition{52, 28}, TilePosition{48, 30},
                                  TilePosition{52, 30}, TilePosition{48, 32}, TilePosition{50, 32}, TilePosition{52, 32}})
        g.game.createUnit(0, UnitTypes::Protoss_Pylon, Position(at.x * 32 + 32, at.y * 32 + 32));
    // Lets the module see the ring before the request is made.
    g.run(1);
    const auto first = request(UnitTypes::Protoss_Pylon, site);
    ASSERT_NE(first, nullptr);
    const auto pylon = pendingAt(site);
    ASSERT_NE(pylon, nullptr);
    ASSERT_GT(g.runUntil([&] { return pylon->builder != first; }, 600), 0);
    const auto second = pylon->builder;
    ASSERT_NE(second, nullptr);
    // As long as the first replacement was allowed to take, so a second one would have had time to
    // show.
    g.run(600);
    EXPECT_EQ(pylon->builder, second) << "a new Probe is pulled off the minerals every few seconds";
}
