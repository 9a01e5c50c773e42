/*
 * Plays out unit abilities frame by frame and compares hit points, energy, timers and prices with
 * values worked out by hand. Each test builds a Field, sets research, energy or hit points
 * directly on the host's objects, gives orders through the owner's view and then advances frames
 * until an effect shows. Orders wait out the game's latency first, so the expected times add it or
 * leave room for it.
 */
#include "Scenario.h"

#include <gtest/gtest.h>

using namespace host;
using namespace hosttest;
namespace UT = BWAPI::UnitTypes;
namespace TT = BWAPI::TechTypes;
namespace UC = BWAPI::UnitCommandTypes;

namespace
{
    // Any first race against any second one on the open map, both seeing everything.
    struct Field
    {
        Field(BWAPI::Race first, BWAPI::Race second)
            : game(openMap(), {PlayerSetup{"Us", first, 0}, PlayerSetup{"Them", second, 1}})
        {
            // Both sides own a building, in opposite corners, so that the game goes on and the
            // depots stay away from the units under test.
            game.createBuilding(0, depot(first), {2, 2});
            game.createBuilding(1, depot(second), {56, 56});
            game.revealAll(0);
            game.revealAll(1);
            installDynamics(game);
        }
        static BWAPI::UnitType depot(BWAPI::Race r)
        {
            return r == BWAPI::Races::Zerg ? UT::Zerg_Hatchery : r == BWAPI::Races::Terran ? UT::Terran_Command_Center : UT::Protoss_Nexus;
        }
        BWAPI::Unit view(const HostUnit &u) { return game.unitView(u.owner, u); }
        BWAPI::Unit view(int viewer, const HostUnit &u) { return game.unitView(viewer, u); }
        // Issues the command as the unit's owner, and looks the target up in that same player's
        // view. `extra` carries the tech's id for Use_Tech. The result tells whether the command
        // was accepted, not whether it has taken effect.
        bool order(const HostUnit &u, BWAPI::UnitCommandType type, const HostUnit *target = nullptr, int extra = 0)
        {
            return view(u)->issueCommand(BWAPI::UnitCommand(view(u), type, target ? view(u.owner, *target) : nullptr,
                                                            BWAPI::Positions::None.x, BWAPI::Positions::None.y, extra));
        }
        // Returns how many frames were advanced when `done` first held, or -1 when the limit ran
        // out. The test comes after the advance, so a condition that already holds gives 1, and
        // callers treat a result above 0 as success.
        template <class Done> int framesUntil(Done done, int limit)
        {
            for (int i = 1; i <= limit; ++i)
            {
                game.advanceFrame();
                if (done()) return i;
            }
            return -1;
        }
        HostGame game;
    };
}

TEST(Abilities, SiegeAndBurrowTakeTheirTimeAndNeedResearch)
{
    struct Case
    {
        BWAPI::UnitType type;
        BWAPI::UnitCommandType command;
        BWAPI::TechType tech;
        int frames;
    };
    const Case cases[] = {
        {UT::Terran_Siege_Tank_Tank_Mode, UC::Siege, TT::Tank_Siege_Mode, 65},
        {UT::Zerg_Hydralisk, UC::Burrow, TT::Burrowing, 12},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.type.getName());
        // A fresh game for each case, with the first race taken from the unit, so no research
        // carries over.
        Field f(c.type.getRace(), BWAPI::Races::Protoss);
        HostUnit &u = f.game.createUnit(0, c.type, {1000, 1000});
        EXPECT_FALSE(f.order(u, c.command));
        EXPECT_EQ(f.game.lastError(0), BWAPI::Errors::Insufficient_Tech);
        f.game.player(0).researched[c.tech] = true;
        ASSERT_TRUE(f.order(u, c.command));
        // One condition serves both cases: burrowing sets a flag, while sieging changes the type
        // of the same unit object.
        const int frames = f.framesUntil([&] { return u.burrowed || u.type == UT::Terran_Siege_Tank_Siege_Mode; }, 200);
        EXPECT_EQ(frames, f.game.latencyFrames() + c.frames);
    }
}

TEST(Abilities, LurkerFightsOnlyBurrowedAndItsSpinesHitAlongTheLine)
{
    // Subterranean Spines: 20 normal damage to every enemy ground unit along the line; Marines have 40.
    Field f(BWAPI::Races::Zerg, BWAPI::Races::Terran);
    HostGame &game = f.game;
    HostUnit &lurker = game.createUnit(0, UT::Zerg_Lurker, {1000, 1000});
    HostUnit &near = game.createUnit(1, UT::Terran_Marine, {1060, 1000});
    HostUnit &behind = game.createUnit(1, UT::Terran_Marine, {1120, 1000});
    HostUnit &aside = game.createUnit(1, UT::Terran_Marine, {1060, 1080});
    // Holding position keeps the Marines from walking, so the first two stay on the Lurker's line,
    // y = 1000, and the third 80 pixels off it.
    for (HostUnit *m : {&near, &behind, &aside}) ASSERT_TRUE(f.order(*m, UC::Hold_Position));
    game.advanceFrames(3);
    for (HostUnit *m : {&near, &behind, &aside}) m->hitPoints = 40; // the Marines shot first
    EXPECT_FALSE(f.view(lurker)->attack(f.view(0, near))) << "an unburrowed Lurker cannot attack";
    ASSERT_TRUE(f.order(lurker, UC::Burrow));
    // Stops on the frame the nearer Marine is first hurt. The Marine behind it must have lost its
    // 20 by that same frame, so one attack has to strike both.
    ASSERT_GT(f.framesUntil([&] { return near.hitPoints < 40; }, 60), 0);
    EXPECT_EQ(near.hitPoints, 20);
    EXPECT_EQ(behind.hitPoints, 20);
    EXPECT_EQ(aside.hitPoints, 40);
}

TEST(Abilities, StimPacksCostTenHitPointsAndHalveTheCooldown)
{
    for (bool stimmed : {false, true})
    {
        Field f(BWAPI::Races::Terran, BWAPI::Races::Zerg);
        HostGame &game = f.game;
        game.player(0).researched[TT::Stim_Packs] = true;
        HostUnit &marine = game.createUnit(0, UT::Terran_Marine, {1000, 1000});
        HostUnit &target = game.createBuilding(1, UT::Zerg_Spawning_Pool, {36, 30});
        if (stimmed)
        {
            ASSERT_TRUE(f.order(marine, UC::Use_Tech, nullptr, TT::Stim_Packs));
            // One frame past the latency, so the order has just taken effect.
            game.advanceFrames(game.latencyFrames() + 1);
            EXPECT_EQ(marine.hitPoints, 30);
            EXPECT_LE(marine.stimTimer, 37 * 8);
            // 37 * 8 is 296; the range from 294 lets the timer have run for up to two frames.
            EXPECT_GE(marine.stimTimer, 37 * 8 - 2);
        }
        ASSERT_TRUE(f.view(marine)->attack(f.view(0, target)));
        ASSERT_GT(f.framesUntil([&] { return marine.attackFrame; }, 200), 0);
        // Read on the very frame of the attack, before the cooldown runs down. Integer division
        // makes the halved value 7.
        EXPECT_EQ(marine.groundWeaponCooldown, stimmed ? 15 / 2 : 15);
    }
    Field f(BWAPI::Races::Terran, BWAPI::Races::Zerg);
    f.game.player(0).researched[TT::Stim_Packs] = true;
    HostUnit &weak = f.game.createUnit(0, UT::Terran_Marine, {1000, 1000});
    // Exactly the price of ten: paying it would leave no hit points, so the order must be refused.
    weak.hitPoints = 10;
    EXPECT_FALSE(f.order(weak, UC::Use_Tech, nullptr, TT::Stim_Packs));
}

TEST(Abilities, MedicHealsOrganicUnitsForEnergy)
{
    // 200/256 hit points a frame: 30 hit points take 39 frames.
    Field f(BWAPI::Races::Terran, BWAPI::Races::Zerg);
    HostGame &game = f.game;
    HostUnit &medic = game.createUnit(0, UT::Terran_Medic, {1000, 1000});
    HostUnit &marine = game.createUnit(0, UT::Terran_Marine, {1020, 1000});
    HostUnit &vulture = game.createUnit(0, UT::Terran_Vulture, {980, 1000});
    marine.hitPoints = 10;
    vulture.hitPoints = 10;
    medic.energy = 50;
    ASSERT_TRUE(f.view(medic)->useTech(TT::Healing, f.view(marine)));
    const int frames = f.framesUntil([&] { return marine.hitPoints == 40; }, 200);
    EXPECT_GE(frames, 39);
    // The upper bound allows for the latency and one more frame.
    EXPECT_LE(frames, 39 + game.latencyFrames() + 1);
    EXPECT_LT(medic.energy, 50);
    // The 30 hit points may cost at most 6 energy, net of what regenerates meanwhile.
    EXPECT_GE(medic.energy, 50 - 6);
    // The Vulture stands as close to the Medic as the Marine did, so distance cannot be why it
    // stays at 10.
    game.advanceFrames(100);
    EXPECT_EQ(vulture.hitPoints, 10) << "machines are not healed";

    // An idle Medic finds the wounded near it by itself.
    marine.hitPoints = 20;
    EXPECT_GT(f.framesUntil([&] { return marine.hitPoints == 40; }, 200), 0);
}

TEST(Abilities, ScvRepairTakesTheBuildTimeAndAThirdOfThePrice)
{
    // Siege Tank: 150 hit points, 750 frames, 150 minerals and 100 gas. Half its hit points back
    // take 375 frames and cost 50/2 = 25 minerals and 33 - 16 = 17 gas.
    Field f(BWAPI::Races::Terran, BWAPI::Races::Zerg);
    HostGame &game = f.game;
    game.player(0).minerals = 500;
    game.player(0).gas = 500;
    HostUnit &scv = game.createUnit(0, UT::Terran_SCV, {1000, 1000});
    HostUnit &tank = game.createUnit(0, UT::Terran_Siege_Tank_Tank_Mode, {1040, 1000});
    tank.hitPoints = 75;
    ASSERT_TRUE(f.order(scv, UC::Repair, &tank));
    const int frames = f.framesUntil([&] { return tank.hitPoints == 150; }, 1000);
    EXPECT_GE(frames, 374);
    // The ten extra frames leave time to cover the 40 pixels between the two units' centres.
    EXPECT_LE(frames, 375 + game.latencyFrames() + 10);
    EXPECT_EQ(game.player(0).minerals, 500 - 25);
    EXPECT_EQ(game.player(0).gas, 500 - 17);
    game.advanceFrames(5);
    EXPECT_NE(scv.order, BWAPI::Orders::Repair) << "done when whole";
}

TEST(Abilities, CloakDrainsEnergyAndDetectorsReveal)
{
    Field f(BWAPI::Races::Terran, BWAPI::Races::Protoss);
    HostGame &game = f.game;
    game.player(0).researched[TT::Cloaking_Field] = true;
    HostUnit &wraith = game.createUnit(0, UT::Terran_Wraith, {1000, 1000});
    // Cloaking takes 25 at once, which leaves 5 to drain.
    wraith.energy = 30;
    ASSERT_TRUE(f.order(wraith, UC::Cloak));
    game.advanceFrames(game.latencyFrames() + 1);
    EXPECT_TRUE(wraith.cloaked);
    EXPECT_EQ(wraith.energy, 30 - 25);
    // 5 energy at 1 every 20 frames (less what comes back at 1 every 32): out of energy, it shows.
    ASSERT_GT(f.framesUntil([&] { return !wraith.cloaked; }, 400), 0);
    EXPECT_EQ(wraith.energy, 0);
}

TEST(Abilities, ArbiterCloaksItsSideAndAScannerSweepDetectsForAWhile)
{
    Field f(BWAPI::Races::Protoss, BWAPI::Races::Terran);
    HostGame &game = f.game;
    HostUnit &arbiter = game.createUnit(0, UT::Protoss_Arbiter, {1000, 1000});
    HostUnit &zealot = game.createUnit(0, UT::Protoss_Zealot, {1100, 1000});
    game.advanceFrame();
    EXPECT_TRUE(zealot.cloaked);
    EXPECT_FALSE(arbiter.cloaked) << "an Arbiter does not cloak itself";
    // Asked through the enemy's view, since detection matters to the side looking at the Zealot.
    EXPECT_FALSE(f.view(1, zealot)->isDetected());

    HostUnit &comsat = game.createBuilding(1, UT::Terran_Comsat_Station, {10, 50});
    // Exactly the price of one sweep, so the energy must read 0 afterwards.
    comsat.energy = 50;
    ASSERT_TRUE(f.view(comsat)->useTech(TT::Scanner_Sweep, BWAPI::Position(1100, 1000)));
    game.advanceFrames(game.latencyFrames() + 1);
    EXPECT_EQ(comsat.energy, 0);
    EXPECT_TRUE(zealot.detected);
    // The sweep is already running when the count starts, so slightly fewer than 262 frames
    // remain. A timeout gives -1 and fails as well.
    ASSERT_GT(f.framesUntil([&] { return !zealot.detected; }, 300), 250) << "the sweep lasts 262 frames";

    // Setting the position moves the Arbiter 700 pixels from the Zealot at once; the next frame
    // has to work out the cloaking anew.
    arbiter.position = BWAPI::Position(400, 1000);
    game.advanceFrame();
    EXPECT_FALSE(zealot.cloaked) << "out of the field";
}

TEST(Abilities, ShieldsHitPointsAndEnergyRegenerate)
{
    // Shields 7/256, Zerg hit points 4/256 and energy 8/256 a frame: over 640 frames about 17, 10 and 20.
    Field f(BWAPI::Races::Protoss, BWAPI::Races::Zerg);
    HostGame &game = f.game;
    HostUnit &zealot = game.createUnit(0, UT::Protoss_Zealot, {1000, 1000});
    HostUnit &templar = game.createUnit(0, UT::Protoss_High_Templar, {1100, 1000});
    HostUnit &hydralisk = game.createUnit(1, UT::Zerg_Hydralisk, {1000, 1400});
    // The starting values sit far enough below the maximum that no cap cuts the gain short: the
    // Hydralisk goes from 40 to about 50 of its 80.
    zealot.shields = 0;
    templar.energy = 0;
    hydralisk.hitPoints = 40;
    game.advanceFrames(640);
    // 640 * 7 / 256 is 17.5, and the tolerance of 1 covers the fraction that whole shield points
    // cannot show.
    EXPECT_NEAR(zealot.shields, 17, 1);
    EXPECT_NEAR(hydralisk.hitPoints, 50, 1);
    EXPECT_NEAR(templar.energy, 20, 1);
}
