/*
 * Checks how buildings, units and upgrades are produced in the host game: what they cost, how long
 * they take, what supply they hold and what a cancel or a death does to them. A test puts
 * buildings and units down directly, gives orders through a player's BWAPI view, then advances
 * frames until a condition holds. Accepted orders act only after the latency. Results are mostly
 * read from HostUnit records whose references are kept while frames pass and units appear or die,
 * so those records must stay in place. Many frame counts are exact, so shifting work by one frame
 * can break them.
 */
#include "Scenario.h"

#include <BWAPI/Player.h>

#include <gtest/gtest.h>

#include <algorithm>

using namespace host;
using namespace hosttest;
namespace UT = BWAPI::UnitTypes;
namespace O = BWAPI::Orders;

namespace
{
    // Counts unfinished units too, so a building under construction or a unit still in training is
    // included.
    int countAlive(const HostGame &game, int player, BWAPI::UnitType type)
    {
        int n = 0;
        for (const HostUnit &u : game.units())
            if (u.alive && u.owner == player && u.type == type) ++n;
        return n;
    }

    int countCompleted(const HostGame &game, int player, BWAPI::UnitType type)
    {
        int n = 0;
        for (const HostUnit &u : game.units())
            if (u.alive && u.completed && u.owner == player && u.type == type) ++n;
        return n;
    }

    // Returns the first living match in the order of the unit list, or null when there is none.
    // The list is walked as const, so the id is used to get the unit again in a form the tests may
    // change.
    HostUnit *findUnit(HostGame &game, int player, BWAPI::UnitType type)
    {
        for (const HostUnit &u : game.units())
            if (u.alive && u.owner == player && u.type == type) return &game.unit(u.id);
        return nullptr;
    }
}

TEST(Production, ProbeWarpsAPylonThatCompletesAfterItsBuildTime)
{
    Scenario s(openMap());
    HostGame &game = s.game;
    game.createBuilding(0, UT::Protoss_Nexus, {10, 10});
    game.createBuilding(1, UT::Zerg_Hatchery, {50, 50});
    HostUnit &probe = game.createUnit(0, UT::Protoss_Probe, {400, 500});
    game.player(0).minerals = 150;
    ASSERT_TRUE(s.view(probe)->build(UT::Protoss_Pylon, {20, 20}));

    // framesUntil advances before it checks and returns -1 on failure, so a result above 0 means
    // that the Pylon appeared. The limit leaves time for the latency and for the Probe's walk.
    ASSERT_GT(s.framesUntil([&] { return findUnit(game, 0, UT::Protoss_Pylon) != nullptr; }, 300), 0);
    HostUnit &pylon = *findUnit(game, 0, UT::Protoss_Pylon);
    EXPECT_EQ(pylon.tilePosition(), BWAPI::TilePosition(20, 20));
    EXPECT_FALSE(pylon.completed);
    // The price is taken once, when the building is placed: 150 - 100 = 50.
    EXPECT_EQ(game.player(0).minerals, 50);
    EXPECT_EQ(probe.order, O::PlayerGuard) << "a Probe only starts the warp";
    // Taken while the Pylon is unfinished, to show below that supply does not arrive when the
    // build time ends but only when the warp-in has ended too.
    const int supplyBefore = game.supplyTotal(0, BWAPI::Races::Protoss);
    // It grows over its build time; its warp-in then ends 71 frames later, when it is complete.
    EXPECT_EQ(s.framesUntil([&] { return pylon.remainingBuildTime == 0; }, 1000), UT::Protoss_Pylon.buildTime());
    EXPECT_EQ(pylon.hitPoints, UT::Protoss_Pylon.maxHitPoints());
    EXPECT_EQ(pylon.shields, UT::Protoss_Pylon.maxShields());
    EXPECT_FALSE(pylon.completed);
    EXPECT_EQ(game.supplyTotal(0, BWAPI::Races::Protoss), supplyBefore);
    EXPECT_EQ(s.framesUntil([&] { return pylon.completed; }, 1000), 71);
    // BWAPI counts supply in halves, so that a Zergling can use a whole number. The Pylon's 8
    // supply is therefore 16 here.
    EXPECT_EQ(game.supplyTotal(0, BWAPI::Races::Protoss), supplyBefore + 16);
}

// The Probe that started a warp stays out of the building's footprint, from wherever it stood when
// it placed the building: it does not walk on to the site it was heading for, also when the same
// build order, given while the site was still free, reaches it after the warp began (orders take
// the game's latency to arrive).
TEST(Production, ProbeStaysOutsideTheBuildingItWarps)
{
    struct Case
    {
        BWAPI::UnitType type;
        BWAPI::TilePosition tile;
        BWAPI::Position probeStart;
        bool orderedAgain;
    };
    const Case cases[] = {
        {UT::Protoss_Pylon, {20, 20}, {400, 500}, false},
        {UT::Protoss_Pylon, {20, 20}, {1000, 700}, false},
        {UT::Protoss_Gateway, {24, 20}, {400, 500}, false},
        {UT::Protoss_Pylon, {20, 20}, {400, 500}, true},
        {UT::Protoss_Gateway, {24, 20}, {1000, 900}, true},
    };
    for (const Case &c : cases)
    {
        const std::string name = c.type.getName() + " from " + std::to_string(c.probeStart.x) + "," +
                                 std::to_string(c.probeStart.y) + (c.orderedAgain ? ", ordered again" : "");
        // Keeps a fresh game and its Probe together. Every case plays two of them with the same
        // map, seed and setup: the first only measures when the building is placed, the second is
        // the one that is judged.
        struct Game
        {
            Scenario s{openMap()};
            HostUnit *probe = nullptr;
        };
        const auto start = [&](Game &g) {
            HostGame &game = g.s.game;
            game.createBuilding(0, UT::Protoss_Nexus, {10, 10});
            game.createBuilding(1, UT::Zerg_Hatchery, {50, 50});
            // A Gateway needs power, so a finished Pylon goes directly to its left: for the tile
            // (24, 20) it stands at (22, 20). The Pylon cases skip this, so countAlive still
            // starts from 0 for the type being built.
            if (c.type.requiresPsi()) game.createBuilding(0, UT::Protoss_Pylon, {c.tile.x - 2, c.tile.y});
            g.probe = &game.createUnit(0, UT::Protoss_Probe, c.probeStart);
            // Enough for two Gateways at 150 each, so a repeated order cannot fail for lack of
            // minerals.
            game.player(0).minerals = 500;
            return g.s.view(*g.probe)->build(c.type, c.tile);
        };
        // Makes the condition for framesUntil. The returned lambda refers to the game it was
        // given, so it must not be used after that game is gone.
        const auto placed = [&](Game &g) { return [&] { return countAlive(g.s.game, 0, c.type) == 1; }; };

        Game first;
        ASSERT_TRUE(start(first)) << name;
        const int placedAfter = first.s.framesUntil(placed(first), 400);
        // Must be above 1 because the repeated order is given placedAfter - 1 frames in, and at
        // least one frame has to pass before that.
        ASSERT_GT(placedAfter, 1) << name;

        Game g;
        ASSERT_TRUE(start(g)) << name;
        if (c.orderedAgain)
        {
            // The condition never holds, so this only runs frames and has to return -1. If the
            // first game placed its building after 50 frames, this one stops after 49: the site is
            // still free when the order is given again, and the latency brings that order in after
            // the warp began. This works only if both games run alike.
            ASSERT_EQ(g.s.framesUntil([] { return false; }, placedAfter - 1), -1);
            ASSERT_TRUE(g.s.view(*g.probe)->build(c.type, c.tile)) << name;
        }
        ASSERT_GE(g.s.framesUntil(placed(g), 400), 0) << name;
        const HostUnit &probe = *g.probe;
        // Turns the Probe's centre from pixels into tiles of 32 and compares it with the
        // footprint. A 2 x 2 Pylon at (20, 20) covers tiles 20 and 21, which is pixels 640 to 703
        // both ways. The Probe's edges are not looked at.
        const auto inside = [&] {
            const int tx = probe.position.x / 32, ty = probe.position.y / 32;
            return tx >= c.tile.x && tx < c.tile.x + c.type.tileWidth() && ty >= c.tile.y && ty < c.tile.y + c.type.tileHeight();
        };
        // Here -1 is the wanted result: the Probe was on the site in none of the 120 frames after
        // the placement, not merely absent at the end.
        EXPECT_EQ(g.s.framesUntil(inside, 120), -1) << name;
    }
}

TEST(Production, DamageToAWarpingBuildingStays)
{
    Scenario s(openMap());
    HostGame &game = s.game;
    game.createBuilding(0, UT::Protoss_Nexus, {10, 10});
    game.createBuilding(1, UT::Zerg_Hatchery, {50, 50});
    HostUnit &probe = game.createUnit(0, UT::Protoss_Probe, {400, 500});
    game.player(0).minerals = 150;
    ASSERT_TRUE(s.view(probe)->build(UT::Protoss_Pylon, {20, 20}));
    ASSERT_GT(s.framesUntil([&] { return findUnit(game, 0, UT::Protoss_Pylon) != nullptr; }, 300), 0);
    HostUnit &pylon = *findUnit(game, 0, UT::Protoss_Pylon);
    // Far enough into the warp for the shields to have grown past the 10 that are taken away
    // below, but before the build time is over.
    game.advanceFrames(200);
    // An attack takes shields and hit points; the warp goes on from what is left.
    const int shields = pylon.shields, hitPoints = pylon.hitPoints;
    ASSERT_GT(shields, 10);
    pylon.shields -= 10;
    game.advanceFrame();
    // One frame of growth must give back less than the 10 points just taken. If shields were
    // worked out anew from the elapsed time, they would jump above the old value here.
    EXPECT_LT(pylon.shields, shields);
    s.framesUntil([&] { return pylon.remainingBuildTime == 0; }, 1000);
    // Growth adds to what is there, so the missing 10 points are still missing at the end. Hit
    // points were left alone and reach their full value.
    EXPECT_EQ(pylon.shields, UT::Protoss_Pylon.maxShields() - 10);
    EXPECT_EQ(pylon.hitPoints, UT::Protoss_Pylon.maxHitPoints());
    EXPECT_GT(pylon.hitPoints, hitPoints);
}

TEST(Production, UnitsOnTheSiteMakeRoomForTheBuilding)
{
    Scenario s(openMap());
    HostGame &game = s.game;
    game.createBuilding(0, UT::Protoss_Nexus, {10, 10});
    game.createBuilding(1, UT::Zerg_Hatchery, {50, 50});
    HostUnit &probe = game.createUnit(0, UT::Protoss_Probe, {400, 500});
    game.player(0).minerals = 100;
    ASSERT_TRUE(s.view(probe)->build(UT::Protoss_Pylon, {20, 20}));
    // Someone walks onto the site after the order was given.
    HostUnit &zealot = game.createUnit(0, UT::Protoss_Zealot, {20 * 32 + 20, 20 * 32 + 20});
    ASSERT_GT(s.framesUntil([&] { return findUnit(game, 0, UT::Protoss_Pylon) != nullptr; }, 300), 0);
    // The Zealot was put at pixel (660, 660), which is tile (20, 20) and so inside the 2 x 2 site.
    // Only its centre is checked after the placement.
    const BWAPI::TilePosition t(zealot.position.x / 32, zealot.position.y / 32);
    EXPECT_FALSE(t.x >= 20 && t.x < 22 && t.y >= 20 && t.y < 22) << "the Zealot stepped off the Pylon";
}

TEST(Production, CancellingAWarpReturnsThreeQuartersOfThePrice)
{
    Scenario s(openMap());
    HostGame &game = s.game;
    game.createBuilding(0, UT::Protoss_Nexus, {10, 10});
    game.createBuilding(1, UT::Zerg_Hatchery, {50, 50});
    // The Probe starts on the corner of the site itself, so it has almost no way to go.
    HostUnit &probe = game.createUnit(0, UT::Protoss_Probe, {640, 640});
    game.player(0).minerals = 100;
    ASSERT_TRUE(s.view(probe)->build(UT::Protoss_Pylon, {20, 20}));
    ASSERT_GT(s.framesUntil([&] { return findUnit(game, 0, UT::Protoss_Pylon) != nullptr; }, 300), 0);
    HostUnit &pylon = *findUnit(game, 0, UT::Protoss_Pylon);
    EXPECT_EQ(game.player(0).minerals, 0);
    ASSERT_TRUE(s.view(pylon)->cancelConstruction());
    // The cancel is an order like the others and needs the latency to arrive. The refund is three
    // quarters of 100, and since the balance was 0 before, 75 shows the refund alone.
    game.advanceFrames(2);
    EXPECT_FALSE(pylon.alive);
    EXPECT_EQ(game.player(0).minerals, 75);
}

TEST(Production, AGatewayWorksOnlyWhilePowered)
{
    Scenario s(openMap());
    HostGame &game = s.game;
    game.createBuilding(0, UT::Protoss_Nexus, {10, 10});
    game.createBuilding(1, UT::Zerg_Hatchery, {50, 50});
    // The Gateway is 4 tiles wide and covers columns 26 to 29, so this Pylon stands directly
    // beside it and is its only source of power.
    HostUnit &pylon = game.createBuilding(0, UT::Protoss_Pylon, {30, 30});
    HostUnit &gateway = game.createBuilding(0, UT::Protoss_Gateway, {26, 30});
    HostUnit &probe = game.createUnit(0, UT::Protoss_Probe, {300, 300});
    game.player(0).minerals = 1000;
    // Placement outside every Pylon's field is refused.
    EXPECT_FALSE(s.view(probe)->build(UT::Protoss_Gateway, {5, 40}));
    // The order is refused in the call itself, before a frame has passed, and the reason is kept
    // for the player who gave it.
    EXPECT_EQ(game.lastError(0), BWAPI::Errors::Unbuildable_Location);

    ASSERT_TRUE(s.view(gateway)->train(UT::Protoss_Zealot));
    game.advanceFrames(102); // latency, then 100 frames of training
    EXPECT_EQ(gateway.remainingTrainTime, UT::Protoss_Zealot.buildTime() - 100);

    game.killUnit(pylon);
    // Without the power check these 200 frames would bring the training 200 frames further. The
    // remaining time has to stand still instead, and the Zealot in the queue has to be kept.
    game.advanceFrames(200);
    EXPECT_FALSE(s.view(gateway)->isPowered());
    EXPECT_EQ(gateway.remainingTrainTime, UT::Protoss_Zealot.buildTime() - 100) << "no progress without power";
    EXPECT_FALSE(s.view(gateway)->train(UT::Protoss_Zealot));

    // A new Pylon within reach powers the Gateway again. Training goes on where it stopped and
    // loses no frame: 100 frames were done before the power went, so exactly the build time less
    // 100 is left.
    game.createBuilding(0, UT::Protoss_Pylon, {30, 34});
    EXPECT_EQ(s.framesUntil([&] { return countCompleted(game, 0, UT::Protoss_Zealot) == 1; }, 1000), UT::Protoss_Zealot.buildTime() - 100);
    // The queue is empty after one Zealot, which also shows that the order refused without power
    // was not stored for later.
    EXPECT_FALSE(gateway.isTraining());
}

TEST(Production, QueueSupplyCancelAndUpgrades)
{
    Scenario s(openMap());
    HostGame &game = s.game;
    game.createBuilding(0, UT::Protoss_Nexus, {10, 10});
    game.createBuilding(1, UT::Zerg_Hatchery, {50, 50});
    game.createBuilding(0, UT::Protoss_Pylon, {30, 30});
    HostUnit &gateway = game.createBuilding(0, UT::Protoss_Gateway, {26, 30});
    HostUnit &forge = game.createBuilding(0, UT::Protoss_Forge, {31, 30});
    game.player(0).minerals = 400;
    game.player(0).gas = 100;

    ASSERT_TRUE(s.view(gateway)->train(UT::Protoss_Zealot));
    ASSERT_TRUE(s.view(gateway)->train(UT::Protoss_Zealot));
    ASSERT_TRUE(s.view(forge)->upgrade(BWAPI::UpgradeTypes::Protoss_Ground_Weapons));
    game.advanceFrames(3);
    EXPECT_EQ(gateway.trainingQueue.size(), 2u);
    // Both Zealots are paid for when they are queued, at 100 each, and the upgrade takes another
    // 100 with 100 gas. Supply is different: the waiting Zealot holds none yet.
    EXPECT_EQ(game.player(0).minerals, 400 - 200 - 100);
    EXPECT_EQ(game.player(0).gas, 0);
    EXPECT_EQ(game.supplyUsed(0, BWAPI::Races::Protoss), 4) << "only the Zealot in training holds supply";
    ASSERT_TRUE(s.view(gateway)->issueCommand(BWAPI::UnitCommand(s.view(gateway), BWAPI::UnitCommandTypes::Cancel_Train, nullptr, 0, 0, 0)));
    game.advanceFrames(3);
    EXPECT_EQ(gateway.trainingQueue.size(), 1u);
    // The cancelled Zealot gives back its full price, 100 + 100 = 200, unlike a cancelled
    // building, which returns only a part.
    EXPECT_EQ(game.player(0).minerals, 200);

    // The upgrade began when its order arrived, after the 2 latency frames.
    const int upgradeTime = BWAPI::UpgradeTypes::Protoss_Ground_Weapons.upgradeTime(1);
    // The upgrade was ordered before any frame had run, so it ends at frame 2 + upgradeTime. Two
    // runs of 3 frames have passed by now, which leaves upgradeTime - 4 frames to wait.
    const int now = game.frame();
    EXPECT_EQ(s.framesUntil([&] { return game.player(0).upgradeLevels[BWAPI::UpgradeTypes::Protoss_Ground_Weapons] == 1; }, upgradeTime + 10),
              2 + upgradeTime - now);
    EXPECT_FALSE(forge.isUpgrading());
}

TEST(Production, ScvConstructsAndDroneMorphsOnCreep)
{
    Scenario s(openMap(), BWAPI::Races::Terran);
    HostGame &game = s.game;
    game.createBuilding(0, UT::Protoss_Nexus, {10, 10});
    game.createBuilding(1, UT::Terran_Command_Center, {50, 50});
    HostUnit &scv = game.createUnit(1, UT::Terran_SCV, {1500, 1500});
    game.player(1).minerals = 100;
    ASSERT_TRUE(s.view(scv)->build(UT::Terran_Supply_Depot, {40, 44}));
    // The wait ends in the frame in which the SCV begins to build, so the build time below is
    // counted from there and the walk to the site is left out.
    ASSERT_GT(s.framesUntil([&] { return scv.constructing; }, 400), 0);
    HostUnit &depot = *findUnit(game, 1, UT::Terran_Supply_Depot);
    EXPECT_EQ(scv.order, O::ConstructingBuilding);
    EXPECT_EQ(scv.buildUnit, &depot);
    // The building is complete as soon as its build time is over; there is no extra phase as after
    // a Protoss warp. The SCV stays bound to the work until then and is released with it.
    EXPECT_EQ(s.framesUntil([&] { return depot.completed; }, 2000), UT::Terran_Supply_Depot.buildTime());
    EXPECT_FALSE(scv.constructing);
    // In halves again: 10 supply from the Command Center is 20 and 8 from the Depot is 16.
    EXPECT_EQ(game.supplyTotal(1, BWAPI::Races::Terran), 20 + 16);
}

TEST(Production, ZergLarvaeHatchTwoZerglingsAndDronesMorphIntoBuildings)
{
    // The last argument places the starting units, which supply the Hatchery, the Drones and the
    // Larvae used here.
    Scenario s(hosttest::openMap(), BWAPI::Races::Zerg, 0, true);
    HostGame &game = s.game;
    HostUnit &hatchery = *findUnit(game, 1, UT::Zerg_Hatchery);
    // Zerglings need a Spawning Pool, so a finished one is put down. It stands three rows above
    // the site chosen below, so the two buildings do not overlap.
    game.createBuilding(1, UT::Zerg_Spawning_Pool, {hatchery.tilePosition().x - 4, hatchery.tilePosition().y - 3}).presentAtStart = false;
    game.player(1).minerals = 250;
    HostUnit &drone = *findUnit(game, 1, UT::Zerg_Drone);
    // Creep surrounds the starting Hatchery; a Drone turns into the building there.
    const BWAPI::TilePosition site(hatchery.tilePosition().x - 4, hatchery.tilePosition().y);
    ASSERT_TRUE(game.hasCreep(site.x, site.y));
    ASSERT_TRUE(s.view(drone)->build(UT::Zerg_Evolution_Chamber, site));
    ASSERT_TRUE(s.view(hatchery)->train(UT::Zerg_Zergling));
    // The Drone turns into the building by changing the type of its own record. The reference
    // therefore stays valid and names the unfinished Evolution Chamber from here on.
    ASSERT_GT(s.framesUntil([&] { return drone.type == UT::Zerg_Evolution_Chamber; }, 400), 0);
    EXPECT_FALSE(drone.completed);
    EXPECT_EQ(countAlive(game, 1, UT::Zerg_Larva), 2);
    // The order given to the Hatchery is carried out by one Larva, which is now the Egg; the other
    // two are untouched.
    EXPECT_EQ(countAlive(game, 1, UT::Zerg_Egg), 1);
    game.advanceFrames(UT::Zerg_Zergling.buildTime());
    // One Egg gives two Zerglings for a single price of 50. With the 75 for the Evolution Chamber,
    // 250 - 75 - 50 = 125 minerals remain.
    EXPECT_EQ(countAlive(game, 1, UT::Zerg_Zergling), 2);
    EXPECT_EQ(game.player(1).minerals, 250 - 75 - 50);
}

// A Drone that morphs into an Extractor is used up: it dies, its supply is freed, the geyser
// becomes the Extractor.
TEST(Production, ADroneIsUsedUpInItsExtractor)
{
    Scenario s(openMap(), BWAPI::Races::Zerg);
    HostGame &game = s.game;
    game.createBuilding(0, UT::Protoss_Nexus, {10, 10});
    game.createBuilding(1, UT::Zerg_Hatchery, {50, 50});
    HostUnit &geyser = game.createBuilding(game.neutralPlayer(), UT::Resource_Vespene_Geyser, {44, 50});
    geyser.presentAtStart = true;
    HostUnit &drone = game.createUnit(1, UT::Zerg_Drone, {1500, 1650});
    HostUnit &other = game.createUnit(1, UT::Zerg_Drone, {1540, 1650});
    game.player(1).minerals = 50;
    const int supplyBefore = game.supplyUsed(1, BWAPI::Races::Zerg);
    ASSERT_TRUE(s.view(drone)->build(UT::Zerg_Extractor, {44, 50}));
    // Taken while the Drone still lives, so that the player's handle can be asked after its death
    // whether the unit exists.
    BWAPI::Unit seen = s.view(drone);
    ASSERT_GT(s.framesUntil([&] { return geyser.type == UT::Zerg_Extractor; }, 400), 0);
    EXPECT_FALSE(drone.alive);
    EXPECT_FALSE(seen->exists());
    EXPECT_TRUE(other.alive);
    // The geyser keeps its record and changes type and owner, while the Drone's record dies. This
    // is the reverse of other Drone buildings, where the Drone's own record becomes the building.
    EXPECT_EQ(geyser.owner, 1);
    EXPECT_FALSE(geyser.completed);
    EXPECT_EQ(countAlive(game, 1, UT::Zerg_Drone), 1);
    // Two Drones hold 2 each in halves, 4 together, and 2 are left. The second Drone shows that
    // only the builder is used up.
    EXPECT_EQ(game.supplyUsed(1, BWAPI::Races::Zerg), supplyBefore - UT::Zerg_Drone.supplyRequired());
    EXPECT_EQ(game.player(1).minerals, 0);
    EXPECT_EQ(s.framesUntil([&] { return geyser.completed; }, 2000), UT::Zerg_Extractor.buildTime());
}

// A refinery that dies, finished or still warping, gives its geyser back with the gas it still held,
// from the next frame on, and a Probe can build on it again.
TEST(Production, ADeadRefineryLeavesItsGeyserToBuildOnAgain)
{
    for (const bool finished : {true, false})
    {
        Scenario s(openMap());
        HostGame &game = s.game;
        game.createBuilding(0, UT::Protoss_Nexus, {10, 10});
        game.createBuilding(1, UT::Zerg_Hatchery, {50, 50});
        HostUnit &geyser = game.createBuilding(game.neutralPlayer(), UT::Resource_Vespene_Geyser, {18, 10});
        geyser.presentAtStart = true;
        geyser.resources = 5000;
        HostUnit &probe = game.createUnit(0, UT::Protoss_Probe, {500, 420});
        // Exactly enough for two Assimilators at 100 each, the one that dies and the one built
        // after it.
        game.player(0).minerals = 200;
        ASSERT_TRUE(s.view(probe)->build(UT::Protoss_Assimilator, {18, 10}));
        ASSERT_GT(s.framesUntil([&] { return geyser.type == UT::Protoss_Assimilator; }, 400), 0);
        if (finished)
        {
            ASSERT_GT(s.framesUntil([&] { return geyser.completed; }, 2000), 0);
        }
        // Differs from the 5000 at the start, so the check below can tell gas carried over from
        // the refinery from gas reset to its first amount.
        geyser.resources = 4200;

        game.killUnit(geyser);
        game.advanceFrame();
        // The geyser is looked up again by type and owner, so the test does not depend on whether
        // it comes back in the old record or in a new one.
        HostUnit *back = findUnit(game, game.neutralPlayer(), UT::Resource_Vespene_Geyser);
        ASSERT_NE(back, nullptr) << (finished ? "finished" : "warping");
        EXPECT_EQ(back->tilePosition(), BWAPI::TilePosition(18, 10));
        EXPECT_EQ(back->resources, 4200);
        // The player must see the geyser again, since the next order is given for that place. The
        // same Probe can do it because starting a warp did not use it up.
        EXPECT_TRUE(s.view(0, *back)->isVisible());

        ASSERT_TRUE(s.view(probe)->build(UT::Protoss_Assimilator, {18, 10}));
        EXPECT_GT(s.framesUntil([&] { return back->type == UT::Protoss_Assimilator && back->owner == 0; }, 400), 0);
    }
}

// A Terran building whose SCV died stands still until another SCV, sent to it with a right click,
// takes the work up: it completes after the build time it still had.
TEST(Production, AnotherScvResumesABuildingWhoseScvDied)
{
    Scenario s(openMap(), BWAPI::Races::Terran);
    HostGame &game = s.game;
    game.createBuilding(0, UT::Protoss_Nexus, {10, 10});
    game.createBuilding(1, UT::Terran_Command_Center, {50, 50});
    HostUnit &scv = game.createUnit(1, UT::Terran_SCV, {1400, 1450});
    HostUnit &second = game.createUnit(1, UT::Terran_SCV, {1700, 1500});
    game.player(1).minerals = 100;
    ASSERT_TRUE(s.view(scv)->build(UT::Terran_Supply_Depot, {40, 44}));
    ASSERT_GT(s.framesUntil([&] { return scv.constructing; }, 400), 0);
    HostUnit &depot = *findUnit(game, 1, UT::Terran_Supply_Depot);
    game.advanceFrames(200);
    game.killUnit(scv);
    // Lets one frame pass after the death before the remaining time is noted, so that the
    // comparison starts from a building already without its SCV.
    game.advanceFrame();
    const int left = depot.remainingBuildTime;
    const int hitPoints = depot.hitPoints;
    game.advanceFrames(100);
    EXPECT_EQ(depot.remainingBuildTime, left) << "no work without an SCV";
    EXPECT_EQ(depot.hitPoints, hitPoints);

    ASSERT_TRUE(s.view(second)->rightClick(s.view(depot)));
    ASSERT_GT(s.framesUntil([&] { return second.constructing; }, 400), 0);
    EXPECT_EQ(second.order, O::ConstructingBuilding);
    EXPECT_EQ(second.buildUnit, &depot);
    // The link has to hold both ways: the new SCV names the Depot and the Depot names its new
    // builder instead of the dead one.
    EXPECT_EQ(depot.buildUnit, &second);
    // The tolerance of one frame leaves open whether the frame in which the second SCV takes over
    // already counts as work.
    EXPECT_NEAR(s.framesUntil([&] { return depot.completed; }, 2000), left, 1);
    EXPECT_EQ(depot.hitPoints, UT::Terran_Supply_Depot.maxHitPoints());
    EXPECT_FALSE(second.constructing);
    EXPECT_EQ(game.supplyTotal(1, BWAPI::Races::Terran), 20 + 16);
}

namespace
{
    // A powered Gateway of ours and a Zerg enemy on the open map.
    struct GatewayScene
    {
        // The Gateway already exists when this body runs, because members are set up first. It is
        // created before its Pylon, which works since createBuilding puts it down without a build
        // order.
        GatewayScene()
        {
            game.createBuilding(0, UT::Protoss_Nexus, {10, 10});
            game.createBuilding(1, UT::Zerg_Hatchery, {50, 50});
            game.createBuilding(0, UT::Protoss_Pylon, {30, 30});
            game.player(0).minerals = 1000;
            // An enemy Zergling beside the Gateway sees all of it.
            game.createUnit(1, UT::Zerg_Zergling, {gateway.position.x, gateway.position.y + 60});
        }

        // Our units of `type` that our view lists, and whether the enemy can reach any of them.
        std::vector<BWAPI::Unit> ours(BWAPI::UnitType type)
        {
            // Goes through the player's own unit list instead of the host's records, so the tests
            // see what a bot would be told.
            std::vector<BWAPI::Unit> result;
            for (BWAPI::Unit u : game.view(0)->self()->getUnits())
                if (u->getType() == type) result.push_back(u);
            return result;
        }

        // Lists the events the viewer has in the current frame that concern this unit, in their
        // order. BWAPI keeps events for one frame only, so this has to be called before the next
        // advance.
        std::vector<BWAPI::EventType::Enum> eventsAbout(int viewer, const HostUnit &unit)
        {
            std::vector<BWAPI::EventType::Enum> result;
            for (const BWAPI::Event &e : game.view(viewer)->getEvents())
                if (e.getUnit() && game.hostUnit(e.getUnit()) == &unit) result.push_back(e.getType());
            return result;
        }

        // The order of these three members matters: game refers to the game inside s, and gateway
        // is created through game.
        Scenario s{openMap()};
        HostGame &game = s.game;
        HostUnit &gateway = game.createBuilding(0, UT::Protoss_Gateway, {26, 30});
    };
}

TEST(Production, AUnitInTrainingExistsForItsOwnerOnlyAndLeavesItsProducerWhenDone)
{
    GatewayScene g;
    HostGame &game = g.game;
    ASSERT_TRUE(g.s.view(g.gateway)->train(UT::Protoss_Zealot));
    ASSERT_TRUE(g.s.view(g.gateway)->train(UT::Protoss_Zealot));
    int created = -1;
    // Stops in the very frame in which the Zealot appears, because its creation event can be read
    // only then. The id is kept, as z ends with the if.
    for (int i = 0; i < 5 && created < 0; ++i)
    {
        game.advanceFrame();
        if (HostUnit *z = findUnit(game, 0, UT::Protoss_Zealot)) created = z->id;
    }
    ASSERT_GE(created, 0) << "the Zealot exists once its training starts";
    HostUnit &zealot = game.unit(created);
    // Its owner hears of it (and finds it, as of any new unit of its own); it is not complete.
    const std::vector<BWAPI::EventType::Enum> born = g.eventsAbout(0, zealot);
    ASSERT_FALSE(born.empty());
    EXPECT_EQ(born.front(), BWAPI::EventType::UnitCreate);
    EXPECT_EQ(std::count(born.begin(), born.end(), BWAPI::EventType::UnitComplete), 0);
    EXPECT_TRUE(g.eventsAbout(1, zealot).empty());
    EXPECT_EQ(game.supplyUsed(0, BWAPI::Races::Protoss), 4) << "held once, by the unit in training";

    const BWAPI::Unit mine = g.s.view(zealot);
    // Two Zealots are queued but only one is listed: a unit exists once its training starts, not
    // when it is paid for.
    ASSERT_EQ(g.ours(UT::Protoss_Zealot), (std::vector{mine}));
    EXPECT_FALSE(mine->isCompleted());
    EXPECT_FALSE(mine->isLoaded());
    EXPECT_EQ(mine->getTransport(), nullptr);
    EXPECT_EQ(mine->getBuildUnit(), g.s.view(g.gateway));
    EXPECT_EQ(g.s.view(g.gateway)->getBuildUnit(), mine);
    EXPECT_GT(mine->getRemainingBuildTime(), 0);
    EXPECT_FALSE(g.s.view(1, zealot)->exists()) << "the enemy cannot see a unit in training";
    EXPECT_FALSE(mine->move({200, 200}));
    EXPECT_EQ(game.lastError(0), BWAPI::Errors::Incompatible_State);
    EXPECT_FALSE(mine->stop());

    const int done = g.s.framesUntil([&] { return zealot.completed; }, UT::Protoss_Zealot.buildTime() + 5);
    ASSERT_GT(done, 0);
    // framesUntil stopped in the frame of completion, so its events are still there. Completion is
    // the only one; the Zealot is not announced as created a second time.
    EXPECT_EQ(g.eventsAbout(0, zealot), (std::vector{BWAPI::EventType::UnitComplete}));
    EXPECT_TRUE(mine->isCompleted());
    EXPECT_EQ(mine->getBuildUnit(), nullptr);
    EXPECT_FALSE(zealot.isLoaded());
    // dimensionDown is the distance from the Gateway's centre to its lower edge, so the Zealot
    // must be farther from the centre than that.
    EXPECT_GT(zealot.position.getApproxDistance(g.gateway.position), g.gateway.type.dimensionDown()) << "it stands beside the Gateway";
    EXPECT_TRUE(g.s.view(1, zealot)->exists());

    // The second Zealot's training starts at once, as a new unit.
    std::vector<BWAPI::Unit> zealots = g.ours(UT::Protoss_Zealot);
    ASSERT_EQ(zealots.size(), 2u);
    // The list's order is not relied on: the new Zealot is whichever of the two is not the first
    // one.
    const BWAPI::Unit next = zealots[0] == mine ? zealots[1] : zealots[0];
    EXPECT_FALSE(next->isCompleted());
    EXPECT_EQ(g.s.view(g.gateway)->getBuildUnit(), next);
    EXPECT_EQ(game.supplyUsed(0, BWAPI::Races::Protoss), 8) << "one done, one in training";
    ASSERT_TRUE(mine->move({200, 200}));
}

TEST(Production, AUnitInTrainingGoesWhenItsTrainingIsCancelledOrItsProducerDies)
{
    struct Case
    {
        const char *name;
        bool killProducer;
        int cancelSlot; // with two queued, which slot to cancel (-1 = the last)
        // Tells whether the Zealot in training at the moment of the cancel or kill is destroyed.
        // It survives only when the waiting one is cancelled.
        bool traineeGoes;
    };
    for (const Case c : {Case{"cancel the last of one", false, -1, true}, Case{"cancel slot 0 of two", false, 0, true},
                         Case{"cancel the queued one", false, 1, false}, Case{"producer dies", true, 0, true}})
    {
        SCOPED_TRACE(c.name);
        GatewayScene g;
        HostGame &game = g.game;
        // The slot also decides the setup: -1 queues one Zealot, 0 or more queues two. The killed
        // producer uses slot 0 only to get two.
        const bool two = c.cancelSlot >= 0;
        ASSERT_TRUE(g.s.view(g.gateway)->train(UT::Protoss_Zealot));
        if (two)
        {
            ASSERT_TRUE(g.s.view(g.gateway)->train(UT::Protoss_Zealot));
        }
        // Enough frames for the orders to arrive and the first training to start, and far too few
        // for a Zealot to be finished.
        game.advanceFrames(10);
        HostUnit *zealot = findUnit(game, 0, UT::Protoss_Zealot);
        ASSERT_NE(zealot, nullptr);
        const int minerals = game.player(0).minerals;
        if (c.killProducer) game.killUnit(g.gateway);
        else
        {
            const auto type = two ? BWAPI::UnitCommandTypes::Cancel_Train_Slot : BWAPI::UnitCommandTypes::Cancel_Train;
            ASSERT_TRUE(g.s.view(g.gateway)->issueCommand(BWAPI::UnitCommand(g.s.view(g.gateway), type, nullptr, 0, 0, c.cancelSlot)));
        }
        // (a producer killed here reports at once; a cancel arrives after the latency)
        bool destroyed = false;
        // Events are read before each advance. The first pass thus catches what a kill reports at
        // once, and the later ones catch a cancel that arrives after the latency.
        for (int i = 0; i < 4; ++i)
        {
            for (BWAPI::EventType::Enum e : g.eventsAbout(0, *zealot)) destroyed |= e == BWAPI::EventType::UnitDestroy;
            game.advanceFrame();
        }
        // The pointer still names the first trainee. When slot 0 is cancelled, that unit dies and
        // the waiting Zealot starts as another unit, so the count below is 1 all the same.
        EXPECT_EQ(!zealot->alive, c.traineeGoes);
        EXPECT_EQ(destroyed, c.traineeGoes);
        // What is left of the queue is in training: one unit, holding its supply once.
        const bool oneLeft = two && !c.killProducer;
        EXPECT_EQ(countAlive(game, 0, UT::Protoss_Zealot), oneLeft ? 1 : 0);
        EXPECT_EQ(countCompleted(game, 0, UT::Protoss_Zealot), 0);
        EXPECT_EQ(game.supplyUsed(0, BWAPI::Races::Protoss), oneLeft ? 4 : 0);
        if (!c.killProducer)
        {
            // One Zealot's full price comes back. With two queued that is 800 + 100 = 900, so the
            // one that moves up is not charged again.
            EXPECT_EQ(game.player(0).minerals, minerals + 100);
        }
    }
}
