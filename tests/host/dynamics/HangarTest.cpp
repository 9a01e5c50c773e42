/*
 * Checks units that carry their own ammunition or fighters: Reavers with Scarabs and Carriers with
 * Interceptors. Training fills a count on the holder, and an attack order then draws on it. The
 * tests often set that count directly to skip the training, step the game until a count, a bullet
 * or hit points change, and compare the damage with weapon values less armour. Bullets and units
 * are held by reference while frames pass, and are still read after they die.
 */
#include "Scenario.h"

#include <gtest/gtest.h>

using namespace host;
using namespace hosttest;
namespace UT = BWAPI::UnitTypes;
namespace UP = BWAPI::UpgradeTypes;

namespace
{
    // Protoss against Terran on the open map, both seeing everything.
    struct Field
    {
        Field() : s(openMap(), BWAPI::Races::Terran)
        {
            s.game.createBuilding(0, UT::Protoss_Nexus, {2, 2});
            s.game.createBuilding(1, UT::Terran_Command_Center, {56, 56});
            s.game.revealAll(0);
            s.game.revealAll(1);
        }
        Scenario s;
    };
}

TEST(Hangar, ReaverAndCarrierBuildIntoTheirHangarUpToItsCapacity)
{
    struct Case
    {
        BWAPI::UnitType holder, fighter;
        BWAPI::UpgradeType capacityUpgrade;
        int capacity, upgradedCapacity;
    };
    const Case cases[] = {
        {UT::Protoss_Reaver, UT::Protoss_Scarab, UP::Reaver_Capacity, 5, 10},
        {UT::Protoss_Carrier, UT::Protoss_Interceptor, UP::Carrier_Capacity, 4, 8},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.holder.getName());
        // Each combination gets a new Field, so minerals, upgrades and supply start afresh.
        for (bool upgraded : {false, true})
        {
            Field f;
            HostGame &game = f.s.game;
            game.player(0).minerals = 1000;
            if (upgraded) game.player(0).upgradeLevels[c.capacityUpgrade] = 1;
            HostUnit &holder = game.createUnit(0, c.holder, {1000, 1000});
            // A reference to the field this holder uses, so the checks below watch the live count
            // for both kinds of holder.
            int &count = c.fighter == UT::Protoss_Scarab ? holder.scarabCount : holder.interceptorCount;
            // One short of full, so exactly one more fits: a Reaver starts with 4 of 5, or 9 of 10
            // with the upgrade.
            count = (upgraded ? c.upgradedCapacity : c.capacity) - 1;
            ASSERT_TRUE(f.s.view(holder)->train(c.fighter));
            game.advanceFrames(game.latencyFrames());
            EXPECT_FALSE(f.s.view(holder)->train(c.fighter)) << "the last free place is taken by the one in training";
            EXPECT_EQ(game.lastError(0), BWAPI::Errors::Insufficient_Space);
            // The build time of the type data, after the command's latency; the unit keeps its order.
            const int frames = f.s.framesUntil([&] { return count == (upgraded ? c.upgradedCapacity : c.capacity); }, 1000);
            // Counting began after the latency had passed, so that term cancels out and the wait
            // must equal the build time exactly.
            EXPECT_EQ(frames + game.latencyFrames(), game.latencyFrames() + c.fighter.buildTime());
            // One price only: the refused second order costs nothing.
            EXPECT_EQ(game.player(0).minerals, 1000 - c.fighter.mineralPrice());
            EXPECT_EQ(holder.order, BWAPI::Orders::PlayerGuard);
            EXPECT_FALSE(holder.isTraining());
            EXPECT_EQ(game.supplyUsed(0, BWAPI::Races::Protoss), c.holder.supplyRequired()) << "fighters need no supply";
        }
    }
}

TEST(Hangar, ScarabTravelsAndSplashesEnemiesOnly)
{
    // Scarab: 100 normal damage, enemy splash 20 / 40 / 60 pixels at 100 / 50 / 25 percent. A
    // Supply Depot has 1 armour; the second depot's edge is 96 - 38 = 58 pixels from the impact.
    Field f;
    HostGame &game = f.s.game;
    HostUnit &reaver = game.createUnit(0, UT::Protoss_Reaver, {1100, 1100});
    reaver.scarabCount = 2;
    HostUnit &target = game.createBuilding(1, UT::Terran_Supply_Depot, {40, 30});
    HostUnit &beside = game.createBuilding(1, UT::Terran_Supply_Depot, {43, 30});
    // 40 pixels below the target's centre, inside the 60 pixel splash, so its full shields show
    // that the Reaver's own side is spared.
    HostUnit &ownProbe = game.createUnit(0, UT::Protoss_Probe, {target.position.x, target.position.y + 40});
    // The 58 pixel distance above rests on this width. The two depots are 3 tiles, 96 pixels,
    // apart between centres.
    ASSERT_EQ(UT::Terran_Supply_Depot.dimensionLeft(), 38);
    ASSERT_TRUE(f.s.view(reaver)->attack(f.s.view(0, target)));
    ASSERT_GT(f.s.framesUntil([&] { return reaver.scarabCount == 1; }, 20), 0);
    ASSERT_FALSE(game.bullets().empty());
    const HostBullet &scarab = game.bullets().back();
    EXPECT_EQ(target.hitPoints, 500) << "the damage lands with the Scarab";
    // More than one frame must pass, which shows that the Scarab travels instead of hitting at
    // once.
    ASSERT_GT(f.s.framesUntil([&] { return !scarab.alive; }, 30), 1);
    EXPECT_EQ(target.hitPoints, 500 - 99);
    // A quarter of 100 is 25, less 1 armour is 24. Taking the armour first gives 24.75 and leaves
    // 475.25, which is 476 too when rounded up.
    EXPECT_EQ(beside.hitPoints, 500 - 24);
    EXPECT_EQ(ownProbe.shields, UT::Protoss_Probe.maxShields());

    // With Scarab Damage, 125.
    game.player(0).upgradeLevels[UP::Scarab_Damage] = 1;
    // The attack order still stands, so no new one is given. The count must reach 0 first, since
    // until the second Scarab leaves, the last bullet can be the spent first one.
    ASSERT_GT(f.s.framesUntil([&] { return reaver.scarabCount == 0 && !game.bullets().back().alive; }, 120), 0);
    EXPECT_EQ(target.hitPoints, 500 - 99 - 124);
}

TEST(Hangar, ScarabWhoseTargetDiesIsADud)
{
    Field f;
    HostGame &game = f.s.game;
    HostUnit &reaver = game.createUnit(0, UT::Protoss_Reaver, {1000, 1000});
    reaver.scarabCount = 1;
    HostUnit &marine = game.createUnit(1, UT::Terran_Marine, {1200, 1000});
    // 10 pixels from the target, within the full damage radius of 20, so a Scarab that still
    // exploded there would hurt this Marine.
    HostUnit &nearby = game.createUnit(1, UT::Terran_Marine, {1210, 1000});
    ASSERT_TRUE(f.s.view(reaver)->attack(f.s.view(0, marine)));
    ASSERT_GT(f.s.framesUntil([&] { return reaver.scarabCount == 0; }, 20), 0);
    // The kill comes after the launch, while the Scarab is on its way; any earlier and the Reaver
    // would have no target to fire at.
    game.killUnit(marine);
    f.s.framesUntil([&] { return !game.bullets().back().alive; }, 100);
    EXPECT_FALSE(game.bullets().back().alive);
    EXPECT_EQ(nearby.hitPoints, UT::Terran_Marine.maxHitPoints());
    EXPECT_EQ(reaver.scarabCount, 0) << "the Scarab is spent";
}

TEST(Hangar, InterceptorsLaunchOneByOneAndStrikeEach)
{
    // Pulse Cannon: 6 normal damage per Interceptor, less the depot's 1 armour. Nothing hits before
    // the Interceptors are out; each run of all four does 4 x 5, every 30 frames.
    Field f;
    HostGame &game = f.s.game;
    HostUnit &carrier = game.createUnit(0, UT::Protoss_Carrier, {1000, 1000});
    HostUnit &depot = game.createBuilding(1, UT::Terran_Supply_Depot, {37, 30});
    ASSERT_TRUE(f.s.view(carrier)->attack(f.s.view(0, depot)));
    game.advanceFrames(100);
    EXPECT_EQ(depot.hitPoints, 500) << "a Carrier without Interceptors does no damage";

    // The attack order from above is still in force, so filling the hangar is enough to start the
    // launches.
    carrier.interceptorCount = 4;
    game.advanceFrames(60); // all four are out by now
    int before = depot.hitPoints;
    ASSERT_GT(f.s.framesUntil([&] { return depot.hitPoints < before; }, 100), 0);
    // The wait stops on the first frame with a loss, so a drop of exactly 20 means that all four
    // Interceptors struck in the same frame.
    EXPECT_EQ(depot.hitPoints, before - 20);
    before = depot.hitPoints;
    // Counted from the frame of the previous hit, so this is the full gap between two runs.
    const int runFrames = f.s.framesUntil([&] { return depot.hitPoints < before; }, 100);
    EXPECT_EQ(depot.hitPoints, before - 20);
    EXPECT_EQ(runFrames, 30);

    // Air weapons upgrades add 1 per level to each Interceptor.
    game.player(0).upgradeLevels[UP::Protoss_Air_Weapons] = 1;
    before = depot.hitPoints;
    ASSERT_GT(f.s.framesUntil([&] { return depot.hitPoints < before; }, 100), 0);
    // Each hit is now 6 + 1 - 1 = 6, and four of them make 24.
    EXPECT_EQ(depot.hitPoints, before - 24);
}
