#include "Scenario.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace host;
using namespace hosttest;
namespace UT = BWAPI::UnitTypes;
namespace UP = BWAPI::UpgradeTypes;

namespace
{
    // Both players own a building so the game goes on, and see the whole map.
    struct Arena
    {
        Arena() : s(openMap())
        {
            s.game.createBuilding(0, UT::Protoss_Nexus, {2, 2});
            s.game.createBuilding(1, UT::Zerg_Hatchery, {58, 58});
            s.game.revealAll(0);
            s.game.revealAll(1);
        }
        Scenario s;
    };

    bool sawDestroy(const HostGame &game, int viewer, BWAPI::Unit unit)
    {
        const auto &events = game.events(viewer);
        return std::any_of(events.begin(), events.end(), [&](const BWAPI::Event &e) { return e.getType() == BWAPI::EventType::UnitDestroy && e.getUnit() == unit; });
    }
}

TEST(Combat, ZealotBeatsZerglingWithShieldsToSpare)
{
    // The Zealot strikes twice for 8 every 22 frames: the Zergling's 35 hit points last three attacks,
    // 44 frames, in which the Zergling strikes 6 times for 5, all taken by the 60 shields.
    Arena a;
    HostGame &game = a.s.game;
    HostUnit &zealot = game.createUnit(0, UT::Protoss_Zealot, {1000, 1000});
    HostUnit &zergling = game.createUnit(1, UT::Zerg_Zergling, {1040, 1000});
    const int supplyBefore = game.supplyUsed(1, BWAPI::Races::Zerg);
    BWAPI::Unit seen = a.s.view(0, zergling);
    bool destroyEvent = false;
    a.s.framesUntil([&] {
        destroyEvent = destroyEvent || sawDestroy(game, 0, seen);
        return !zergling.alive;
    }, 200);
    EXPECT_FALSE(zergling.alive);
    EXPECT_TRUE(destroyEvent);
    EXPECT_TRUE(zealot.alive);
    EXPECT_EQ(zealot.hitPoints, 100);
    EXPECT_NEAR(zealot.shields, 30, 5);
    EXPECT_EQ(game.supplyUsed(1, BWAPI::Races::Zerg), supplyBefore - 1);
    EXPECT_FALSE(seen->exists());
}

TEST(Combat, DragoonShotAgainstArmourSizeAndShields)
{
    // Phase Disruptor: 20 explosive damage, 50% against small, 75% against medium, full against large;
    // armour comes off first; shields take it whole.
    struct Case
    {
        BWAPI::UnitType target;
        int carapace;    // the target's armour upgrade level
        int shieldsLeft; // -1 = full
        int hitPoints, shields;
    };
    const Case cases[] = {
        {UT::Zerg_Zergling, 0, -1, 25, 0},       // 35 - 20 x 0.5
        {UT::Zerg_Zergling, 1, -1, 26, 0},       // 35 - 19 x 0.5 = 25.5, shown rounded up
        {UT::Zerg_Hydralisk, 0, -1, 65, 0},      // 80 - 20 x 0.75
        {UT::Zerg_Ultralisk, 0, -1, 381, 0},     // 400 - (20 - 1)
        {UT::Protoss_Zealot, 0, -1, 100, 40},    // shields absorb it
        {UT::Protoss_Zealot, 0, 5, 93, 0},       // 5 on shields, then (15 - 1) x 0.5
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.target.getName());
        Arena a;
        HostGame &game = a.s.game;
        if (c.carapace) game.player(1).upgradeLevels[UP::Zerg_Carapace] = c.carapace;
        HostUnit &dragoon = game.createUnit(0, UT::Protoss_Dragoon, {1000, 1000});
        HostUnit &target = game.createUnit(1, c.target, {1000 + 16 + 110 + c.target.dimensionLeft(), 1000});
        if (c.shieldsLeft >= 0) target.shields = c.shieldsLeft;
        ASSERT_TRUE(a.s.view(dragoon)->attack(a.s.view(0, target)));
        ASSERT_GT(a.s.framesUntil([&] { return !game.bullets().empty(); }, 20), 0);
        const HostBullet &bullet = game.bullets().back();
        EXPECT_EQ(bullet.type, BWAPI::BulletTypes::Phase_Disruptor);
        EXPECT_TRUE(game.isBulletVisible(1, bullet)) << "the enemy sees the bullet in flight";
        EXPECT_EQ(target.hitPoints, c.target.maxHitPoints()) << "the damage lands with the bullet";
        ASSERT_GT(a.s.framesUntil([&] { return !bullet.alive; }, 20), 0);
        EXPECT_TRUE(target.underAttack);
        EXPECT_EQ(target.lastAttackingPlayer, 0);
        EXPECT_EQ(target.hitPoints, c.hitPoints);
        EXPECT_EQ(target.shields, c.shields);
        EXPECT_EQ(dragoon.groundWeaponCooldown > 0, true);
    }
}

TEST(Combat, SiegeTankSplashFallsOffWithDistanceAndHitsFriends)
{
    // Arclite Shock Cannon: 70 explosive, radial splash 10 / 25 / 40 pixels at 100 / 50 / 25 percent;
    // a Zergling is small, so each takes half of that.
    Arena a;
    HostGame &game = a.s.game;
    HostUnit &tank = game.createUnit(0, UT::Terran_Siege_Tank_Siege_Mode, {700, 1000});
    HostUnit &target = game.createUnit(1, UT::Zerg_Zergling, {1000, 1000});
    HostUnit &median = game.createUnit(1, UT::Zerg_Zergling, {1028, 1000}); // 20 px from the impact
    HostUnit &friendly = game.createUnit(0, UT::Zerg_Zergling, {1000, 1041}); // 37 px, the tank's own side
    HostUnit &outside = game.createUnit(1, UT::Zerg_Zergling, {947, 1000});  // 45 px
    ASSERT_TRUE(a.s.view(tank)->attack(a.s.view(0, target)));
    ASSERT_GT(a.s.framesUntil([&] { return !target.alive; }, 10), 0);
    EXPECT_EQ(median.hitPoints, 18);   // 35 - 17.5
    EXPECT_EQ(friendly.hitPoints, 27); // 35 - 8.75
    EXPECT_EQ(outside.hitPoints, 35);
}

TEST(Combat, CloakedUnitIsIgnoredUntilDetected)
{
    Arena a;
    HostGame &game = a.s.game;
    HostUnit &observer = game.createUnit(0, UT::Protoss_Observer, {1000, 1000});
    HostUnit &hydralisk = game.createUnit(1, UT::Zerg_Hydralisk, {1060, 1000});
    game.advanceFrames(60);
    EXPECT_TRUE(observer.cloaked);
    EXPECT_FALSE(observer.detected);
    EXPECT_EQ(observer.shields, UT::Protoss_Observer.maxShields());
    EXPECT_FALSE(a.s.view(hydralisk)->attack(a.s.view(1, observer)));
    EXPECT_EQ(game.lastError(1), BWAPI::Errors::Unable_To_Hit);

    game.createUnit(1, UT::Zerg_Overlord, {1100, 1100});
    ASSERT_GT(a.s.framesUntil([&] { return observer.shields < UT::Protoss_Observer.maxShields(); }, 40), 0);
    EXPECT_TRUE(observer.detected);
}
